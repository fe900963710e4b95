// The whole game state: the player's economy and progress, the current selection, settings,
// first-time flags, server bookkeeping, the board geometry and the fixed tables of the
// rules. Plain globals read and written by every screen on the main thread; the saved game
// stores most of them. InitGlobals (GameStart.h) builds them at start-up.
#pragma once

#include <cstdint>
#include <string>

class CKvSound;
class CKvAnalytics;
class CKvGameNetwork;
class CDataServer;

constexpr int kNumCategories = 14;    // 0 daily challenge, 1 to 13 phrase categories
constexpr int kNumCategorySlots = 16; // category slots of the level records
constexpr int kLevelSlotsPerCategory = 60;
constexpr int kNumLevelRecords = kNumCategorySlots * kLevelSlotsPerCategory;
constexpr int kMaxPuzzlesPerLevel = 5;
constexpr int kNumBoosterTypes = 6; // 0 bomb, 1 cannon, 2 dynamite, 3 hammer, 4 mallet, 5 quad cannon
constexpr int kNumBoosterPacks = 4; // packs of 1, 3, 6 and 12
constexpr int kNumTutorials = 5;
constexpr int kNumCommonSounds = 23;
constexpr int kBoardColumns = 9;
constexpr int kBoardRows = 9;
constexpr int kBoardCells = kBoardColumns * kBoardRows;
// Board cells are numbered row by row from the top left: cell = row * kBoardColumns + column.
constexpr int Cell(int column, int row)
{
    return row * kBoardColumns + column;
}
constexpr int ColumnOf(int cell)
{
    return cell % kBoardColumns;
}
constexpr int RowOf(int cell)
{
    return cell / kBoardColumns;
}
constexpr int kMaxLives = 5;
constexpr int kStartCoins = 91;
constexpr int kMaxCoins = 999999999; // the most coins a player can hold (and the save stores)
constexpr int kMaxPreloadAssets = 64;
constexpr const char* kSaveFileName = "tquill1.dat";
constexpr const char* kErrorFileName = "error.dat";

// Progress of one level; level l of category k is g_sLevelInfo[k * 60 + l].
struct SLevelInfo
{
    int32_t nNumPuzzles;
    bool bUnlocked;
    uint8_t nStars[kMaxPuzzlesPerLevel]; // 0 = not solved, else 1 to 3
    int32_t nScores[kMaxPuzzlesPerLevel];

    void Init();
    // Puzzles with stars among the first nNumPuzzles; 0 when the level has none.
    int GetSolvedCount() const;
    bool IsSolved() const;
    // Sum of stars x 100 / puzzles (300 = three stars everywhere); 0 without puzzles.
    int GetAverageStars() const;
    int GetAverageScore() const;
};

// One file the loading screen preloads: an asset-directory kind (GetAssetPath) and a name.
struct SAssetFile
{
    int nKind;
    const char* szFile; // null ends the list
};

// A point in design units (768 x 1024, origin top-left).
struct SDesignPoint
{
    int x;
    int y;
};

// Player economy and progress.
extern int g_nNumCoins;
extern int g_nNumLives;
extern uint32_t g_dwNextLifeTime;
extern int g_nBoosterCounts[kNumBoosterTypes];
extern bool g_bCategoryUnlocked[kNumCategories];
extern bool g_bNewCategory[kNumCategorySlots];
extern bool g_bSeenCategoryComplete[kNumCategorySlots];
extern SLevelInfo g_sLevelInfo[kNumLevelRecords];
extern int g_nDailyChallengeSolved;
extern uint32_t g_dwLastChallengeTime;

// Current selection.
extern int g_nCurrentCategory;
extern int g_nCurrentLevel;
extern int g_nCurrentPuzzle;  // -1: the level's puzzles in order; else replay that puzzle
extern int g_nCurrentBooster; // booster being placed, -1 for none

// Settings.
extern bool g_bMuteMusic;
extern bool g_bMuteAudio;
extern int g_nVolumeMusic;
extern int g_nVolumeSfx;

// First-time flags.
extern bool g_bSeenTutorial[kNumTutorials];
extern bool g_bFirstTimeHelpShown;
extern bool g_bFirstTimeBoosterShown;

// Server bookkeeping.
extern uint32_t g_dwCheckForUpdateTime;
extern uint32_t g_dwRatePopupTime;
extern int g_nDataBuildNum;
extern int g_nLastNewsNum;
extern char g_szSupportGUID[64];

// Run-time state.
extern bool g_bSafeToSaveData;
extern int g_nWhichPercentTable;
extern bool g_bEnableRestoreFromCloud;
extern bool g_bLoadFromCloudDone;
extern int g_nOSMajor;
extern int g_nOSMinor;
extern int g_nOSRevision;
extern char g_szVersion[20];
extern char g_szBuildVersion[20];
extern char g_szGameName[32];
extern char g_szAppDataDir[256];
extern CKvSound* g_pSoundList[kNumCommonSounds];
extern CDataServer* g_pDataServer;
extern CKvAnalytics* g_pAnalytics;
extern CKvGameNetwork* g_pGameNetwork;

// Board geometry in screen pixels (y grows upward).
extern int g_nBoardX;
extern int g_nBoardY;
extern int g_nBoardXOffset;
extern int g_nBoardYOffset;
extern int g_nScaledTileWidth;
extern int g_nScaledTileHeight;
extern int g_nGoalDisplayScale; // percent, 75 to 100
extern int g_nGoalDisplayY;
extern int g_nGameBoard[kBoardCells]; // layout of the current level, by Cell(column, row)

// Fixed tables.
extern const int g_nMaxLevelPerCategory[kNumCategorySlots];
extern const float g_fPercentThresholds[3][3];
extern const int g_nPercentPosX[3][3];
extern const int g_nScorePosX[3];
extern const int g_nBoosterCoinCost[kNumBoosterTypes][kNumBoosterPacks];
extern const int g_nBoosterPackSize[kNumBoosterPacks];
extern const char* const g_szCommonSounds[kNumCommonSounds];
extern const char* const g_pMapImageFiles[kNumCategories];
extern const SAssetFile g_pPreloadAssetFiles[kMaxPreloadAssets];
extern const char* const g_szLeaderboardIds[kNumCategorySlots];
extern const SDesignPoint g_sBoosterMenuButtonPos[kNumBoosterTypes];

// Clears every level record and gives it its puzzle count (GetNumPuzzlesForLevel); the
// first level of each category is unlocked.
void InitLevelRecords();
// Puts every saved global back to its first-start value (keeps the daily-challenge
// counter and the support id). The argument is not used.
void ResetGlobalData(bool bAll);
// Sets g_nNumCoins to value held within 0 and kMaxCoins; returns the balance. Every change
// that can raise the balance goes through it, so no grant or award passes the cap.
int SetCoins(int64_t value);
// Adds delta (negative spends) to g_nNumCoins with the same hold; returns the balance.
int AddCoins(int64_t delta);
// Fills the asset directories from the base "assets" and the resolution word.
void SetupAssetDirectories();
// Phrase-display scale and board geometry from the library's scale factors and height.
void SetupBoardGeometry();
