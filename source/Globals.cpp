// Definitions of the game state and its tables, the reset to first-start values and the
// level-record helpers.

#include "Globals.h"

#include "Categories.h"
#include "KvUtils.h"
#include "Rules.h"
#include "VeRev.h"

#include <cstdio>
#include <cstring>
#include <string>

// Holds the state that the screens, the rules and the saved game share, with its start values, and
// the constant tables looked up by category, level or booster type. The functions derive the rest:
// directories and board geometry from the library's resolution flag, scale factors and height,
// level records from the number of loaded categories. InitLevelRecords therefore has to run after
// CCategories::Load, and SetupBoardGeometry once the scale factors are set. SetCoins and AddCoins
// hold the balance in its range.
int g_nNumCoins = kStartCoins;
int g_nNumLives = kMaxLives;
uint32_t g_dwNextLifeTime = 0;
int g_nBoosterCounts[kNumBoosterTypes] = {};
bool g_bCategoryUnlocked[kNumCategories] = {true};
bool g_bNewCategory[kNumCategorySlots] = {false, false, false, false, false, false, false,
                                          false, false, false, false, false, false, true};
bool g_bSeenCategoryComplete[kNumCategorySlots] = {};
SLevelInfo g_sLevelInfo[kNumLevelRecords] = {};
int g_nDailyChallengeSolved = 0;
uint32_t g_dwLastChallengeTime = 0;

int g_nCurrentCategory = 0;
int g_nCurrentLevel = 0;
int g_nCurrentPuzzle = -1;
int g_nCurrentBooster = -1;

bool g_bMuteMusic = false;
bool g_bMuteAudio = false;
int g_nVolumeMusic = 30;
int g_nVolumeSfx = 80;

bool g_bSeenTutorial[kNumTutorials] = {};
bool g_bFirstTimeHelpShown = false;
bool g_bFirstTimeBoosterShown = false;

uint32_t g_dwCheckForUpdateTime = 0;
uint32_t g_dwRatePopupTime = 0;
int g_nDataBuildNum = 0;
int g_nLastNewsNum = 0;
char g_szSupportGUID[64] = "";

bool g_bSafeToSaveData = false;
int g_nWhichPercentTable = 0;
bool g_bEnableRestoreFromCloud = false;
bool g_bLoadFromCloudDone = false;
int g_nOSMajor = 0;
int g_nOSMinor = 0;
int g_nOSRevision = 0;
char g_szVersion[20] = "1.5.9";
char g_szBuildVersion[20] = "???";
char g_szGameName[32] = "Tilequill";
char g_szAppDataDir[256] = "assets/data";
CKvSound* g_pSoundList[kNumCommonSounds] = {};
CDataServer* g_pDataServer = nullptr;
CKvAnalytics* g_pAnalytics = nullptr;
CKvGameNetwork* g_pGameNetwork = nullptr;

int g_nBoardX = 4;
int g_nBoardY = 934;
int g_nBoardXOffset = 0;
int g_nBoardYOffset = 0;
int g_nScaledTileWidth = 84;
int g_nScaledTileHeight = 84;
int g_nGoalDisplayScale = 100;
int g_nGoalDisplayY = 172;
// 1 is an open cell, the value GetNumBoardCells counts, so the full board is spelled out;
// zero-filling would leave no cell to count.
int g_nGameBoard[kBoardCells] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Category 0 declares 200 levels but has 60 records like the other slots, so code that walks the
// records must cap the count, as RecordedLevels does. Slots 14 and 15 hold 0, which the rules test
// for before dividing.
const int g_nMaxLevelPerCategory[kNumCategorySlots] = {200, 60, 60, 60, 60, 60, 30, 30,
                                                       30,  30, 30, 30, 30, 30, 0,  0};

// Row by percent table, column by star: the share of the target score that earns the first, second
// and third star. Column 0 also sets the lowest score GetStarsForPuzzle leaves a puzzle with.
const float g_fPercentThresholds[3][3] = {
    {0.20f, 0.50f, 0.98f},
    {0.30f, 0.60f, 0.98f},
    {0.40f, 0.70f, 0.98f},
};

const int g_nPercentPosX[3][3] = {
    {383, 487, 653},
    {418, 522, 653},
    {452, 556, 653},
};

const int g_nScorePosX[3] = {570, 587, 383};

const int g_nBoosterCoinCost[kNumBoosterTypes][kNumBoosterPacks] = {
    {30, 88, 171, 334}, // bomb
    {16, 46, 87, 166},  // cannon
    {20, 58, 111, 214}, // dynamite
    {10, 28, 51, 94},   // hammer
    {12, 34, 63, 118},  // mallet
    {25, 73, 141, 274}, // quad cannon
};

const int g_nBoosterPackSize[kNumBoosterPacks] = {1, 3, 6, 12};

const char* const g_szCommonSounds[kNumCommonSounds] = {
    "music_01.ogg",         "music_02.ogg",    "button_01.ogg",       "button_02.ogg",
    "button_03.ogg",        "applause_01.ogg", "explosion_01.ogg",    "explosion_02.ogg",
    "glass_break_01.ogg",   "swoosh_01.ogg",   "swoosh_02.ogg",       "falling_tiles_01.ogg",
    "falling_tiles_02.ogg", "hammer_01.ogg",   "mallet_01.ogg",       "cash_register_01.ogg",
    "coin_01.ogg",          "coin_02.ogg",     "coin_loop.ogg",       "lightning_01.ogg",
    "lightning_02.ogg",     "great_01.ogg",    "super_genius_01.ogg",
};

const char* const g_pMapImageFiles[kNumCategories] = {
    "random",    "actors", "athletes",  "books",       "events",  "foods", "historic_people",
    "locations", "movies", "musicians", "occupations", "phrases", "tv",    "technology",
};

// Kind 5 is the sheet directory of the current resolution (see GetAssetPath). The null name ends
// the list, so new files go before it.
const SAssetFile g_pPreloadAssetFiles[kMaxPreloadAssets] = {
    {5, "fx_bomb.plist"},
    {5, "fx_bomb_action.plist"},
    {5, "fx_bomb_preview.plist"},
    {5, "fx_cannon_action.plist"},
    {5, "fx_cannon_blast.plist"},
    {5, "fx_cannon_preview.plist"},
    {5, "fx_cannon_rays.plist"},
    {5, "fx_dynamite_action.plist"},
    {5, "fx_dynamite_preview.plist"},
    {5, "fx_explode_black_tile.plist"},
    {5, "fx_explode_caged_tile.plist"},
    {5, "fx_explode_locked_tile.plist"},
    {5, "fx_hammer_action.plist"},
    {5, "fx_hammer_preview.plist"},
    {5, "fx_lightning.plist"},
    {5, "fx_lightning_tile.plist"},
    {5, "fx_mallet_action.plist"},
    {5, "fx_mallet_preview.plist"},
    {5, "fx_particles.plist"},
    {5, "fx_quad_cannon_action.plist"},
    {5, "fx_quad_cannon_preview.plist"},
    {5, "fx_sparks.plist"},
    {5, "fx_unlock.plist"},
    {5, "fx_unlock_caged_tile.plist"},
    {5, "tile_disappear.plist"},
    {5, "tile_disappear_blue.plist"},
    {5, "tile_disappear_green.plist"},
    {5, "tile_disappear_orange.plist"},
    {5, "tile_disappear_pink.plist"},
    {5, "tile_disappear_red.plist"},
    {5, "tile_disappear_yellow.plist"},
    {0, nullptr},
};

// The ids skip a number between slots 9 and 10, so they cannot be computed from the category. The
// last three slots have an empty id.
const char* const g_szLeaderboardIds[kNumCategorySlots] = {
    "0920201600", "0920201601", "0920201602", "0920201603", "0920201604", "0920201605",
    "0920201606", "0920201607", "0920201608", "0920201609", "0920201611", "0920201612",
    "0920201613", "",           "",           "",
};

const SDesignPoint g_sBoosterMenuButtonPos[kNumBoosterTypes] = {
    {483, 352}, {67, 516}, {483, 516}, {67, 352}, {275, 352}, {275, 516},
};

// --- SLevelInfo ---

static int PuzzleCount(const SLevelInfo& info)
{
    // A record never holds more than five puzzles, whatever its count says.
    if (info.nNumPuzzles <= 0)
        return 0;
    return info.nNumPuzzles < kMaxPuzzlesPerLevel ? info.nNumPuzzles : kMaxPuzzlesPerLevel;
}

void SLevelInfo::Init()
{
    // Works because the struct holds only plain numbers and flags. Zero means locked, unsolved and
    // without puzzles, so the caller sets the puzzle count afterwards.
    std::memset(this, 0, sizeof(*this));
}

int SLevelInfo::GetSolvedCount() const
{
    int solved = 0;
    for (int i = 0; i < PuzzleCount(*this); ++i)
        if (nStars[i] != 0)
            ++solved;
    return solved;
}

bool SLevelInfo::IsSolved() const
{
    // Compares with the stored count, not the capped one, so a record that claims more than five
    // puzzles is never solved; nor is one without puzzles.
    return nNumPuzzles > 0 && GetSolvedCount() == nNumPuzzles;
}

int SLevelInfo::GetAverageStars() const
{
    int n = PuzzleCount(*this);
    if (n == 0)
        return 0;
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += nStars[i];
    // Multiplies before dividing to keep two decimals in an int: stars 3, 2 and 3 give 800 / 3 =
    // 266. Unsolved puzzles count as 0.
    return sum * 100 / n;
}

int SLevelInfo::GetAverageScore() const
{
    int n = PuzzleCount(*this);
    if (n == 0)
        return 0;
    // Five 32-bit scores can add up past the int range; their average fits again.
    int64_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += nScores[i];
    return static_cast<int>(sum / n);
}

// --- start-up ---

void InitLevelRecords()
{
    int numCategories = CCategories::GetInstance()->GetNumCategories();
    for (int k = 0; k < numCategories && k < kNumCategorySlots; ++k)
    {
        for (int l = 0; l < kLevelSlotsPerCategory; ++l)
        {
            SLevelInfo& info = g_sLevelInfo[k * kLevelSlotsPerCategory + l];
            info.Init();
            info.nNumPuzzles = GetNumPuzzlesForLevel(k, l);
        }
        // Has to follow the loop, whose Init call clears the flag.
        g_sLevelInfo[k * kLevelSlotsPerCategory].bUnlocked = true;
    }
}

// dst = base + tail [+ res], cut to the directory size.
static void SetDir(char* dst, const char* base, const char* tail, const char* res = "")
{
    std::string dir = std::string(base) + tail + res;
    std::snprintf(dst, VeRev::kAssetDirSize, "%s", dir.c_str());
}

void SetupAssetDirectories()
{
    using namespace VeRev;
    static const char* kBase = "assets";
    std::snprintf(g_szAssetBaseDir, sizeof(g_szAssetBaseDir), "%s", kBase);
    // Must come before the SetDir calls that append this word, as in assets/images/hi or
    // assets/images/lo.
    std::snprintf(g_szResDir, sizeof(g_szResDir), "%s", g_bIsLowRes ? "lo" : "hi");
    SetDir(g_szAppFontDir, kBase, "/fonts");
    SetDir(g_szAppImageCommonDir, kBase, "/images/co");
    SetDir(g_szAppImageResDir, kBase, "/images/", g_szResDir);
    SetDir(g_szAppSheetCommonDir, kBase, "/sheets/co");
    SetDir(g_szAppSheetResDir, kBase, "/sheets/", g_szResDir);
    SetDir(g_szAppSoundDir, kBase, "/sounds");
    SetDir(g_szAppVideoCommonDir, kBase, "/videos");
    SetDir(g_szAppVideoResDir, kBase, "/videos/", g_szResDir);
    SetDir(g_szAppDataDir, kBase, "/data");
}

void SetupBoardGeometry()
{
    const float sx = VeRev::g_fPosScaleX;
    const float sy = VeRev::g_fPosScaleY;
    const int h = VeRev::g_nHeight;

    // The largest phrase-display scale whose two rows fit above the board; 100 when none does.
    g_nGoalDisplayScale = 100;
    static const int kScales[] = {100, 95, 90, 85, 80, 75};
    for (int s : kScales)
    {
        int a = s * 80 / 100;
        // Two rows of a plus 44 units must fit into 172. With both factors at 1, scale 85 needs 2
        // * 68 + 44 = 180 and fails; 80 needs 172 and is taken. The rows scale with the width, so
        // a narrower screen leaves room for a larger scale.
        if (KvRound(sy * 172.0f) - KvRound(static_cast<float>(2 * a + 44) * sx) >= 0)
        {
            g_nGoalDisplayScale = s;
            break;
        }
    }

    // Design positions count down from the top, screen positions up from the bottom: 1024 - 852 =
    // 172 at factor 1.
    g_nGoalDisplayY = h - KvRound(sy * 852.0f);
    g_nBoardX = KvRound(sx * 4.0f);
    // Tiles scale with the width but the top margin with the height; the second part shifts the
    // board by the difference. At factor 1 and height 1024 this is 936 - 2 = 934, the global's
    // start value.
    g_nBoardY = (h - KvRound(sy * 88.0f)) + (KvRound(sx * 380.0f) - KvRound(sy * 382.0f));
    g_nBoardXOffset = 0;
    g_nBoardYOffset = 0;
    g_nScaledTileWidth = KvRound(sx * 84.0f);
    // Taken from the width, so tiles stay square when the two factors differ.
    g_nScaledTileHeight = g_nScaledTileWidth;
}

// Changes memory only; saving is up to the caller. The category lists must be loaded by then,
// since InitLevelRecords reads their number.
void ResetGlobalData(bool /*bAll*/)
{
    g_nCurrentCategory = 0;
    g_nCurrentLevel = 0;
    g_nCurrentPuzzle = -1;

    g_nVolumeSfx = 80;
    g_nVolumeMusic = 30;
    g_bMuteAudio = false;
    g_bMuteMusic = false;

    g_bFirstTimeHelpShown = false;
    g_bFirstTimeBoosterShown = false;
    for (bool& b : g_bSeenTutorial)
        b = false;

    for (bool& b : g_bCategoryUnlocked)
        b = false;
    g_bCategoryUnlocked[0] = true;

    InitLevelRecords();

    for (int& n : g_nBoosterCounts)
        n = 0;
    for (int i = 0; i < kNumCategorySlots; ++i)
    {
        g_bSeenCategoryComplete[i] = false;
        g_bNewCategory[i] = false;
    }

    g_nNumCoins = kStartCoins;
    g_nNumLives = kMaxLives;

    g_dwLastChallengeTime = 0;
    g_dwRatePopupTime = 0;
    g_dwNextLifeTime = KvGetTimeInSeconds();
    g_dwCheckForUpdateTime = 0;

    g_nDataBuildNum = 0;
    g_nLastNewsNum = 0;
}

int SetCoins(int64_t value)
{
    // Clamped while still 64 bits wide, so the cast to int cannot lose anything.
    g_nNumCoins = static_cast<int>(value < 0 ? 0 : value > kMaxCoins ? kMaxCoins : value);
    return g_nNumCoins;
}

int AddCoins(int64_t delta)
{
    // Widened first, so adding a large int grant cannot overflow. Overspending is not refused: 91
    // coins less 100 leave 0, so the price has to be checked beforehand.
    return SetCoins(static_cast<int64_t>(g_nNumCoins) + delta);
}
