// Paths of the game screen's pictures (the resolution image folder) and bitmap fonts.
#pragma once

#include <string>

#include "VeRev.h"

inline std::string ImagePath(const char* name)
{
    return std::string(VeRev::g_szAppImageResDir) + "/" + name;
}

inline std::string FontPath(const char* name)
{
    return std::string(VeRev::g_szAppFontDir) + "/" + name;
}
