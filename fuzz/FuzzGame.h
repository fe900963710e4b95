// Shared by the fuzz targets that read the saved game.
#pragma once

#include "Globals.h"
#include "Rules.h"

namespace fuzz
{

// Gives every level record its puzzle count, as start-up does, so the unlock rules run.
inline bool GiveLevelsTheirPuzzles()
{
    for (int k = 0; k < kNumCategorySlots; ++k)
        for (int l = 0; l < kLevelSlotsPerCategory; ++l)
            g_sLevelInfo[k * kLevelSlotsPerCategory + l].nNumPuzzles = GetNumPuzzlesForLevel(k, l);
    return true;
}

} // namespace fuzz
