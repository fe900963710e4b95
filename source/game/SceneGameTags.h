// Node tags of the game screen's buttons and labels, and the common sounds it plays. One
// table, so no two buttons a player can see at the same time share a tag.
#pragma once

// Common sounds the screen plays (indices of g_pSoundList).
constexpr int kSoundButton1 = 2;
constexpr int kSoundButton3 = 4;
constexpr int kSoundApplause = 5;
constexpr int kSoundSwoosh1 = 9;
constexpr int kSoundSwoosh2 = 10;
constexpr int kSoundCoin2 = 17;
constexpr int kSoundCoinLoop = 18;

// The menu rollout's toggles.
constexpr int kTagSoundOn = 1;
constexpr int kTagSoundOff = 2;
constexpr int kTagMusicOn = 3;
constexpr int kTagMusicOff = 4;
// The tutorial's board mask: + Cell(column, row).
constexpr int kTagTutorialMask = 100;
// The out-of-moves popup.
constexpr int kTagBuyMoves = 200;
constexpr int kTagRetry = 201;
constexpr int kTagBuyMovesClose = 202;
// The top bar.
constexpr int kTagHudMenu = 300;
constexpr int kTagHudCancel = 301;
constexpr int kTagHudActivate = 302;
constexpr int kTagHudFreeBooster = 303;
// The level-complete popup.
constexpr int kTagReplay = 400;
constexpr int kTagShare = 401;
constexpr int kTagLevelClose = 402;
constexpr int kTagLevelNext = 403;
// The quit question.
constexpr int kTagQuitOkay = 500;
constexpr int kTagQuitClose = 501;
// The out-of-moves popup's coin balance.
constexpr int kTagBuyMovesCoins = 600;
// The new-player tutorial's buttons.
constexpr int kTagTutorialSkip = 700;
constexpr int kTagTutorialOkay = 701;
// The solve-another popup and the first-booster notice.
constexpr int kTagNextPuzzle = 800;
constexpr int kTagHelpClose = 801;
// The menu rollout's booster buttons and the booster store.
constexpr int kTagMenuBooster = 0x1000;      // + booster type
constexpr int kTagMenuBoosterBadge = 0x1010; // + booster type
constexpr int kTagMenuBoosterCount = 0x1020; // + booster type
constexpr int kTagMenuBoosterPlus = 0x1030;  // + booster type
constexpr int kTagDashBooster = 0x1040;      // + booster type: the top bar's booster pictures
constexpr int kTagStorePack = 0x1500;        // + pack
constexpr int kTagStoreClose = 0x1510;
constexpr int kTagStoreCoins = 0x1511;
