// The board model's plain parts: the tile record, cell geometry and the booster table.
#include "GameBoard.h"

#include "KvUtils.h"
#include "VeRev.h"

namespace
{

const int kTilePitch = 84;

const char* const kColorNames[6] = {"blue", "green", "orange", "pink", "red", "yellow"};

const SBoosterInfo kBoosters[kNumBoosterTypes] = {
    {"bomb", "STRIPED BOMB", "Use a striped bomb to remove\nall tiles of the same color!", 1.0f, 0, 8, 19, 0,
     8},
    {"cannon", "CANNON", "Use a cannon to remove an\nentire column of tiles!", 1.25f, 5, 10, 7, 0, 8},
    {"dynamite", "DYNAMITE", "Use dynamite to remove\n25 tiles in one move!", 2.0f, 5, 10, 7, 2, 6},
    {"hammer", "HAMMER", "Use a hammer to remove\nany single tile!", 1.0f, 3, 8, 13, 0, 8},
    {"mallet", "MALLET", "Use a mallet to remove\n9 tiles in one move!", 1.25f, 3, 8, 14, 1, 7},
    {"quad_cannon", "QUAD CANNON", "Use a quad cannon to remove an\nentire row and column of tiles!", 1.0f, 5,
     10, 7, 0, 8},
};

} // namespace

void STileInfo::Init()
{
    nKind = -1;
    nNextKind = -1;
    nFlags = 0;
    nX = 0;
    nY = 0;
    nState = 0;
    cLetter = 0;
    pSprite = nullptr;
    pAction = nullptr;
}

const eng::Vec2& GetPositionFromTilePos(int column, int row)
{
    static eng::Vec2 s_pos;
    const float sx = VeRev::g_fPosScaleX;
    s_pos.x = static_cast<float>(g_nBoardX + g_nBoardXOffset +
                                 KvRound(static_cast<float>(kTilePitch * column + 44) * sx));
    s_pos.y = static_cast<float>(g_nBoardY + g_nBoardYOffset -
                                 KvRound(static_cast<float>(kTilePitch * row + 44) * sx));
    return s_pos;
}

const char* GetColorName(int colourIndex)
{
    return (colourIndex >= 0 && colourIndex < 6) ? kColorNames[colourIndex] : kColorNames[0];
}

const SBoosterInfo* FindBoosterInfo(int type)
{
    return (type >= 0 && type < kNumBoosterTypes) ? &kBoosters[type] : nullptr;
}

const char* GetBoosterKeyWord(int type)
{
    const SBoosterInfo* info = FindBoosterInfo(type);
    return info ? info->szKey : kBoosters[0].szKey;
}
