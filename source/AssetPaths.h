// Paths of the screens' pictures (the resolution image folder) and bitmap fonts, and the
// room a coin balance has in the "YOUR COINS" box the popups share.
#pragma once

#include <string>

#include "KvScreen.h"
#include "VeRev.h"

inline std::string ImagePath(const char* name)
{
    return std::string(VeRev::g_szAppImageResDir) + "/" + name;
}

inline std::string FontPath(const char* name)
{
    return std::string(VeRev::g_szAppFontDir) + "/" + name;
}

// A balance label in window_your_coins.png (in box units, at the content scale of its popup):
// scaled down where the number would run past the box's well; returns the label.
template <class L> L* FitCoinWell(L* label)
{
    const float kCoinWellWidth = 160.f;
    if (label)
        KvFitNodeWidth(label, 1.f, kCoinWellWidth);
    return label;
}

// The menu rollout's balance (a layer child at the common scale) within its coin window's
// well, 210 design units; the booster store's (in box units) between its coin and the store's
// rim, 116 units round its place at 506.
template <class L> L* FitRolloutCoins(L* label)
{
    if (label)
        KvFitNodeWidth(label, VeRev::g_fCommonScaleX, 210.f * VeRev::g_fPosScaleX);
    return label;
}
template <class L> L* FitStoreCoins(L* label)
{
    if (label)
        KvFitNodeWidth(label, 1.f, 116.f);
    return label;
}
