// Progression rules and the level-layout reader.

#include "Rules.h"

#include "Globals.h"
#include "KvFile.h"
#include "KvUtils.h"
#include "Settings.h"
#include "VeRev.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Works out moves, score targets, stars, lives and daily-challenge waits from the globals, and
// turns a layout file into g_nGameBoard. GetStarsForPuzzle grades a score against a target such as
// GetPointsForPuzzle gives, StorePuzzleResult keeps the best stars and score, and the category
// queries read them back from the level records. The timed rules take the clock in seconds as an
// argument and compare it with a stored stamp. Changes stay in memory until SaveGame writes them.
static const int kLayoutLineMax = 255;

static bool IsCategoryIndex(int category)
{
    return category >= 0 && category < kNumCategorySlots;
}

static SLevelInfo* LevelRecord(int category, int level)
{
    if (!IsCategoryIndex(category) || level < 0 || level >= kLevelSlotsPerCategory)
        return nullptr;
    return &g_sLevelInfo[category * kLevelSlotsPerCategory + level];
}

// Levels of a category that have level records (category 0 declares more than it stores).
static int RecordedLevels(int category)
{
    // Indexes the table unchecked, so callers test the category first. Category 0 gives 60 of its
    // 200.
    int max = g_nMaxLevelPerCategory[category];
    return max < kLevelSlotsPerCategory ? max : kLevelSlotsPerCategory;
}

const char* GetAssetPath(int kind)
{
    static const char* const kDirs[7] = {
        VeRev::g_szAppImageCommonDir, VeRev::g_szAppImageResDir, VeRev::g_szAppSoundDir,
        VeRev::g_szAppSheetCommonDir, VeRev::g_szAppSheetResDir, VeRev::g_szAppVideoCommonDir,
        VeRev::g_szAppVideoResDir,
    };
    if (kind < 1 || kind > 14)
        return nullptr;
    // Kinds 8 to 14 name the game's own data directories, which are the same folders here.
    return kDirs[(kind - 1) % 7];
}

// Takes the next line from text at pos: up to 255 characters are kept, the line break
// included when it fits. False at the end of the text.
static bool NextLayoutLine(const char* text, size_t size, size_t& pos, std::string& line)
{
    line.clear();
    if (pos >= size)
        return false;
    while (pos < size)
    {
        char c = text[pos++];
        // Characters past 255 are read but dropped, so the next call still begins at the start of
        // a line.
        if (static_cast<int>(line.size()) < kLayoutLineMax)
            line += c;
        if (c == '\n')
            break;
    }
    return true;
}

static void CutComment(std::string& line)
{
    size_t pos = line.find("//");
    if (pos != std::string::npos)
        line.erase(pos);
}

void ParseLevelLayout(const char* text, size_t size)
{
    // Filled first, so cells the text does not give stay open, and a null or empty text means a
    // full board.
    for (int& cell : g_nGameBoard)
        cell = 1;
    if (!text)
        return;

    size_t pos = 0;
    std::string line;
    int columns = 0;
    int rows = 0;
    bool haveHeader = false;
    while (NextLayoutLine(text, size, pos, line))
    {
        CutComment(line);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (line.empty())
            continue;
        if (std::sscanf(line.c_str(), "%d,%d", &columns, &rows) != 2)
            columns = rows = 0;
        haveHeader = true;
        break;
    }

    // A header that declares more columns or rows than the board has, or a row with more
    // values than its declared width, never writes outside the 81 cells.
    int zero = -1;
    int row = 0;
    while (haveHeader && row < rows && NextLayoutLine(text, size, pos, line))
    {
        CutComment(line);
        // A line that starts with a comment is empty by now and does not use up a row.
        if (line.empty())
            continue;
        const char* p = line.c_str();
        for (int j = 0;; ++j)
        {
            const char* comma = std::strchr(p, ',');
            std::string value = comma ? std::string(p, comma) : std::string(p);
            long v = std::strtol(value.c_str(), nullptr, 10);
            long index = static_cast<long>(row) * columns + j;
            if (j < columns && index >= 0 && index < kBoardCells)
            {
                // Zeros are numbered -1, -2, -3 in reading order, so each closed cell has its own
                // value: 0,1,0 is stored as -1, 1, -2. Other values are kept as read.
                if (v == 0)
                    g_nGameBoard[index] = zero--;
                else
                    g_nGameBoard[index] = static_cast<int>(v);
            }
            if (!comma)
                break;
            p = comma + 1;
        }
        ++row;
    }
}

bool LoadLevel(int n)
{
    char name[VeRev::kAssetDirSize + 32];
    std::snprintf(name, sizeof(name), "%s/levels/level_%03d.txt", VeRev::g_szAssetBaseDir, n);
    const std::string path = CKvFile::GetFileWithResPath(name);

    std::string text;
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (f)
    {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
            text.append(chunk, got);
        std::fclose(f);
    }
    // A missing or empty file gives the full board.
    ParseLevelLayout(text.data(), text.size());
    return true;
}

int GetLayoutForLevel(int level)
{
    // Thirty layouts repeat: levels 0 and 30 both use file 1, level 29 uses file 30.
    return level % 30 + 1;
}

void LoadLevelLayout(int level)
{
    if (!g_bSeenTutorial[4])
    {
        for (int& cell : g_nGameBoard)
            cell = 1;
        return;
    }
    LoadLevel(GetLayoutForLevel(level));
}

int GetNumBoardCells()
{
    int cells = 0;
    for (int cell : g_nGameBoard)
        if (cell == 1)
            ++cells;
    return cells;
}

int GetNumPuzzlesForLevel(int category, int /*level*/)
{
    // Must stay within kMaxPuzzlesPerLevel, the size of the record's arrays.
    return category == 0 ? 5 : 3;
}

int GetMaxLevelColors(int category, int level)
{
    return (level >= 20 || (category == 0 && level >= 15)) ? 6 : 5;
}

int GetMovesForLevel(int category, int level, int letters, int cells)
{
    // Slots 14 and 15 have 0 levels and would divide by zero below.
    if (!IsCategoryIndex(category) || g_nMaxLevelPerCategory[category] <= 0)
        return 0;
    int max = g_nMaxLevelPerCategory[category];
    int colours = GetMaxLevelColors(category, level);
    // Moves per hundred letters, falling as the level rises. For category 1, level 30 of 60, 20
    // letters and 75 cells: 280 + 40 - 50 = 270 gives 54 moves, and 6 / 3 = 2 for the closed cells
    // makes 56.
    int f = 280 + (colours == 6 ? 40 : 0) + (-100 * level) / max;
    int moves = letters * f / 100 + (81 - cells) / 3;
    return moves > 99 ? 99 : moves;
}

int GetPointsForPuzzle(int category, int level, int letters, int cells)
{
    if (!IsCategoryIndex(category) || g_nMaxLevelPerCategory[category] <= 0)
        return 0;
    int max = g_nMaxLevelPerCategory[category];
    int d = GetMovesForLevel(category, level, letters, cells);
    int a = 120 * d;
    // b is 7.5 times a, so the target climbs from a at level 0 towards 8.5 times a. For 56 moves
    // at level 30 of 60: 6720 + 30 * 50400 / 60 = 31920.
    int b = a * 85 / 10 - a;
    return a + level * b / max;
}

int GetEarnedBoosterType(int level)
{
    static const int kByFiveLevels[5] = {3, 4, 1, 5, 2};
    if (level < 0)
        return kByFiveLevels[0];
    // Levels 0 to 4 give type 3, 5 to 9 type 4, and from 25 on type 0, the bomb.
    int band = level / 5;
    return band < 5 ? kByFiveLevels[band] : 0;
}

int GetPercentTableForLevel(int level)
{
    int row = level / 10;
    if (row < 0)
        return 0;
    return row < 2 ? row : 2;
}

int GetCurrentPercentTable()
{
    return KvClamp(g_nWhichPercentTable, 0, 2);
}

int GetStarsForPuzzle(int target, int* score, int row)
{
    if (row < 0 || row > 2)
        row = 0;
    int s = score ? *score : 0;
    // Taken before the score is raised, so the lift earns no star: at target 1000 in row 0, a
    // score of 150 becomes 200 while the ratio stays 0.15. A target of 0 counts as fully met.
    float ratio = target != 0 ? static_cast<float>(s) / static_cast<float>(target) : 1.0f;
    int minimum = static_cast<int>(static_cast<float>(target) * g_fPercentThresholds[row][0]);
    if (s < minimum && score)
        *score = minimum;
    int stars = 0;
    for (int i = 0; i < 3; ++i)
        if (ratio >= g_fPercentThresholds[row][i])
            ++stars;
    // 0 stars means unsolved in the level record, so a graded puzzle gets at least 1.
    return stars == 0 ? 1 : stars;
}

void StorePuzzleResult(int category, int level, int puzzle, int stars, int score)
{
    SLevelInfo* info = LevelRecord(category, level);
    if (category == 0 || !info || puzzle < 0 || puzzle >= kMaxPuzzlesPerLevel)
        return;
    // Stars and score are compared separately, so the best of each may come from different plays:
    // 2 stars with 900, then 3 with 800, leaves 3 and 900.
    if (stars > info->nStars[puzzle])
        info->nStars[puzzle] = static_cast<uint8_t>(stars);
    if (score > info->nScores[puzzle])
        info->nScores[puzzle] = score;
}

void UnlockNextLevel(int category, int level)
{
    if (category <= 0 || !IsCategoryIndex(category))
        return;
    if (level + 1 >= g_nMaxLevelPerCategory[category])
        return;
    if (SLevelInfo* next = LevelRecord(category, level + 1))
        next->bUnlocked = true;
}

int GetHighestLevelCompleted(int category)
{
    if (!IsCategoryIndex(category))
        return -1;
    int levels = RecordedLevels(category);
    // Stops at the first gap: with levels 0, 1 and 3 solved the result is 1, and with level 0
    // unsolved it is -1.
    for (int i = 0; i < levels; ++i)
        if (!g_sLevelInfo[category * kLevelSlotsPerCategory + i].IsSolved())
            return i - 1;
    return levels - 1;
}

int GetCategoryScore(int category)
{
    if (!IsCategoryIndex(category))
        return 0;
    int total = 0;
    int levels = RecordedLevels(category);
    for (int i = 0; i < levels; ++i)
    {
        const SLevelInfo& info = g_sLevelInfo[category * kLevelSlotsPerCategory + i];
        int n = info.nNumPuzzles < kMaxPuzzlesPerLevel ? info.nNumPuzzles : kMaxPuzzlesPerLevel;
        for (int p = 0; p < n; ++p)
            total += info.nScores[p];
        // The first unsolved level still counts with the scores it has; levels after it add
        // nothing.
        if (!info.IsSolved())
            break;
    }
    return total;
}

bool UpdateLives(uint32_t now)
{
    // A stamp ahead of the clock (the clock set back, a save from another machine) would hold
    // the next life back for as long: it comes back to now, so a life never takes more than
    // its 900 s from now.
    if (now < g_dwNextLifeTime)
        g_dwNextLifeTime = now;
    if (g_nNumLives >= kMaxLives)
        return false;
    uint32_t elapsed = now - g_dwNextLifeTime;
    if (elapsed < kSecondsPerLife)
        return false;
    uint32_t gained = elapsed / kSecondsPerLife;
    uint32_t lives = static_cast<uint32_t>(g_nNumLives) + gained;
    g_nNumLives = lives > static_cast<uint32_t>(kMaxLives) ? kMaxLives : static_cast<int>(lives);
    // The wait starts afresh and the remainder is dropped: 2000 seconds add two lives, and the
    // other 200 do not count towards a third.
    g_dwNextLifeTime = now;
    return true;
}

void FormatNextLifeTime(char* buffer, int size, uint32_t now)
{
    if (!buffer || size <= 0)
        return;
    // Asked first, because GetSecondsToNextLife returns 0 for full lives as well as for a life
    // that is due.
    if (g_nNumLives >= kMaxLives)
    {
        std::snprintf(buffer, static_cast<size_t>(size), "  Full");
        return;
    }
    uint32_t left = GetSecondsToNextLife(now);
    std::snprintf(buffer, static_cast<size_t>(size), "%d:%02d", static_cast<int>(left / 60),
                  static_cast<int>(left % 60));
}

int GetLivesRefillCost()
{
    return g_nNumLives >= kMaxLives ? 0 : kLifePrice * (kMaxLives - g_nNumLives);
}

bool CanRefillLives()
{
    const int cost = GetLivesRefillCost();
    return cost > 0 && g_nNumCoins >= cost;
}

uint32_t GetSecondsToNextLife(uint32_t now)
{
    if (g_nNumLives >= kMaxLives)
        return 0;
    // A stamp ahead of the clock counts as set now (UpdateLives brings it back).
    const uint32_t elapsed = now > g_dwNextLifeTime ? now - g_dwNextLifeTime : 0;
    return elapsed < kSecondsPerLife ? kSecondsPerLife - elapsed : 0;
}

bool RefillLives()
{
    if (!CanRefillLives())
        return false;
    // Paid before the lives are set, because the cost comes from the missing lives and would be 0
    // afterwards. CanRefillLives has made sure the balance cannot go below 0.
    g_nNumCoins -= GetLivesRefillCost();
    g_nNumLives = kMaxLives;
    return true;
}

bool IsDailyChallengeAvailable(uint32_t now)
{
    return GetDailyChallengeWait(now) == 0;
}

uint32_t GetDailyChallengeWait(uint32_t now)
{
    // A stamp of 0 means no challenge has been finished yet; one ahead of the clock does not hold
    // the challenge back either.
    if (g_dwLastChallengeTime == 0 || now < g_dwLastChallengeTime)
        return 0;
    uint32_t elapsed = now - g_dwLastChallengeTime;
    return elapsed >= kDailyChallengePeriod ? 0 : kDailyChallengePeriod - elapsed;
}

void CompleteDailyChallenge(int level, uint32_t now)
{
    // The counter stays below the table's 200: finishing level 199 leaves it unchanged, while the
    // stamp below still starts the next wait.
    if (level + 1 < g_nMaxLevelPerCategory[0])
        g_nDailyChallengeSolved = level + 1;
    g_dwLastChallengeTime = now;
}

bool SaveGame()
{
    CSettings settings;
    // The backup is tried only after the save itself has succeeded, and its own result does not
    // change the return value.
    if (!settings.SaveBinary(kSaveFileName))
        return false;
    settings.SaveBackup(kSaveFileName);
    return true;
}
