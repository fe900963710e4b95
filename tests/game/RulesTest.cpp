// Progression rules: colours, moves, target points, boosters earned, stars, lives, unlocking,
// the daily challenge and the category summaries.

#include "GameTestSupport.h"

#include "Globals.h"
#include "Rules.h"
#include "VeRev.h"

#include <cstring>

namespace
{

using tqtest::GameTest;

// The expected moves are letters x f / 100 plus a third of the holes, each division rounding down.
// f is 280, plus 40 with six colours, minus the level's percentage of the category's level count:
// level 19 of 60 gives 31, so f = 249 and 12 x 249 / 100 = 29.
TEST(Rules, MovesForLevel)
{
    const struct
    {
        int category, level, letters, cells, moves;
    } cases[] = {
        {0, 199, 26, 81, 57}, // colours 6: f = 280 + 40 - 99 = 221
        {0, 15, 26, 24, 99},  // 81 + 19 clamped to 99
        {1, 0, 12, 81, 33},   // 12 x 280 / 100
        {1, 19, 12, 81, 29},  // f = 280 - 31 = 249
        {1, 30, 12, 81, 32},  // six colours from level 20: f = 280 + 40 - 50 = 270
        {1, 0, 12, 72, 36},   // nine holes add three moves
        {1, 0, 12, 79, 33},   // two holes add none
        {6, 29, 10, 81, 22},  // f = 280 + 40 - 96 = 224 (level 29 of 30 has six colours)
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMovesForLevel(c.category, c.level, c.letters, c.cells), c.moves)
            << "category " << c.category << " level " << c.level;
}

// Slots 14 and 15 have no levels to divide by, and -1 and 16 lie just outside the slots; both
// kinds must give 0.
TEST(Rules, CategoriesWithoutLevelsGiveNothingInsteadOfDividingByZero)
{
    for (int category : {14, 15, -1, 16})
    {
        EXPECT_EQ(GetMovesForLevel(category, 3, 12, 81), 0) << category;
        EXPECT_EQ(GetPointsForPuzzle(category, 3, 12, 81), 0) << category;
    }
}

TEST(Rules, PointsForPuzzle)
{
    // Level 0: 120 points per move.
    EXPECT_EQ(GetPointsForPuzzle(1, 0, 12, 81), 120 * 33);
    // Level 30 of 60: a = 120 x 32, b = a x 85 / 10 - a, target = a + 30 b / 60.
    const int a = 120 * 32;
    // With a = 3840, b is 32640 - 3840 = 28800, and half of it is added at level 30 of 60: 3840 +
    // 14400 = 18240. The multiplication comes before the division so that nothing is lost to
    // rounding.
    const int b = a * 85 / 10 - a;
    EXPECT_EQ(GetPointsForPuzzle(1, 30, 12, 81), a + 30 * b / 60);
}

TEST(Rules, PuzzlesColoursAndBoosters)
{
    // The daily category has five puzzles to a level, the others tested here three.
    EXPECT_EQ(GetNumPuzzlesForLevel(0, 7), 5);
    EXPECT_EQ(GetNumPuzzlesForLevel(4, 7), 3);

    // Each pair stands on both sides of the step to six colours: level 20 in category 1, level 15
    // in the daily category.
    EXPECT_EQ(GetMaxLevelColors(1, 19), 5);
    EXPECT_EQ(GetMaxLevelColors(1, 20), 6);
    EXPECT_EQ(GetMaxLevelColors(0, 14), 5);
    EXPECT_EQ(GetMaxLevelColors(0, 15), 6);

    // Both ends of each five-level band are listed, so a boundary shifted by one level fails. From
    // level 25 on the type is 0.
    const int boosters[][2] = {{0, 3},  {4, 3},  {5, 4},  {9, 4},  {10, 1}, {14, 1},
                               {15, 5}, {19, 5}, {20, 2}, {24, 2}, {25, 0}, {59, 0}};
    for (const auto& b : boosters)
        EXPECT_EQ(GetEarnedBoosterType(b[0]), b[1]) << "level " << b[0];

    EXPECT_EQ(GetPercentTableForLevel(9), 0);
    EXPECT_EQ(GetPercentTableForLevel(10), 1);
    EXPECT_EQ(GetPercentTableForLevel(25), 2);
    EXPECT_EQ(GetPercentTableForLevel(59), 2);
    // Layout numbers start at 1 and repeat after 30 levels, so levels 0 and 30 share layout 1.
    EXPECT_EQ(GetLayoutForLevel(0), 1);
    EXPECT_EQ(GetLayoutForLevel(29), 30);
    EXPECT_EQ(GetLayoutForLevel(30), 1);
}

// Kinds 12 and 14 give the same folders as 5 and 7; the numbers just outside the range, 0 and 15,
// give null.
TEST(Rules, AssetPathKinds)
{
    EXPECT_STREQ(GetAssetPath(1), VeRev::g_szAppImageCommonDir);
    EXPECT_STREQ(GetAssetPath(2), VeRev::g_szAppImageResDir);
    EXPECT_STREQ(GetAssetPath(3), VeRev::g_szAppSoundDir);
    EXPECT_STREQ(GetAssetPath(5), VeRev::g_szAppSheetResDir);
    EXPECT_STREQ(GetAssetPath(7), VeRev::g_szAppVideoResDir);
    EXPECT_STREQ(GetAssetPath(12), VeRev::g_szAppSheetResDir);
    EXPECT_STREQ(GetAssetPath(14), VeRev::g_szAppVideoResDir);
    EXPECT_EQ(GetAssetPath(0), nullptr);
    EXPECT_EQ(GetAssetPath(15), nullptr);
}

// The row selects the thresholds: 500 of 1000 earns two stars in row 0, and a score of 100 is
// raised to 200 in row 0 but to 400 in row 2.
TEST(Rules, StarsRaiseLowScoresAndAlwaysGiveOneToThree)
{
    const struct
    {
        int target, score, row, stars, stored;
    } cases[] = {
        {1000, 100, 0, 1, 200}, // 10 % of the target is raised to the 20 % mark, one star
        {1000, 200, 0, 1, 200},   {1000, 499, 0, 1, 499}, {1000, 500, 0, 2, 500}, {1000, 980, 0, 3, 980},
        {1000, 5000, 2, 3, 5000}, {1000, 350, 1, 1, 350}, {1000, 600, 1, 2, 600}, {1000, 100, 2, 1, 400},
    };
    for (const auto& c : cases)
    {
        // GetStarsForPuzzle writes the raised score back through the pointer, so it gets a copy
        // and the table value stays for the messages.
        int score = c.score;
        EXPECT_EQ(GetStarsForPuzzle(c.target, &score, c.row), c.stars) << c.score << " row " << c.row;
        EXPECT_EQ(score, c.stored) << c.score << " row " << c.row;
    }
}

class RulesState : public GameTest
{
protected:
    // The level records are globals that outlive a test, so each one is reset here, including
    // those of the slots without levels. The puzzle count is set after Init so that it stands
    // whatever Init writes.
    void SetUp() override
    {
        GameTest::SetUp();
        for (int k = 0; k < kNumCategorySlots; ++k)
            for (int l = 0; l < kLevelSlotsPerCategory; ++l)
            {
                SLevelInfo& info = g_sLevelInfo[k * kLevelSlotsPerCategory + l];
                info.Init();
                info.nNumPuzzles = GetNumPuzzlesForLevel(k, l);
            }
    }
    // Stores score, score + 1 and score + 2, a level total of 3 x score + 3. Three puzzles
    // complete a level outside the daily category.
    static void Solve(int category, int level, int stars, int score)
    {
        for (int p = 0; p < 3; ++p)
            StorePuzzleResult(category, level, p, stars, score + p);
    }
};

// Stars and score are kept as separate bests: the 3 stars come from the third result and the 900
// from the second.
TEST_F(RulesState, PuzzleResultKeepsTheBestAndSkipsTheDailyChallenge)
{
    StorePuzzleResult(2, 4, 1, 2, 500);
    StorePuzzleResult(2, 4, 1, 1, 900);
    StorePuzzleResult(2, 4, 1, 3, 100);
    const SLevelInfo& info = g_sLevelInfo[2 * 60 + 4];
    EXPECT_EQ(info.nStars[1], 3);
    EXPECT_EQ(info.nScores[1], 900);

    StorePuzzleResult(0, 4, 1, 3, 900);
    EXPECT_EQ(g_sLevelInfo[4].nStars[1], 0);
    EXPECT_EQ(g_sLevelInfo[4].nScores[1], 0);
}

TEST_F(RulesState, HighestLevelCompletedAndCategoryScore)
{
    // -1 means no level is completed, since 0 is already a level index.
    EXPECT_EQ(GetHighestLevelCompleted(3), -1);
    EXPECT_EQ(GetCategoryScore(3), 0);

    Solve(3, 0, 3, 100);               // 100 + 101 + 102
    Solve(3, 1, 2, 200);               // 200 + 201 + 202
    // The 50 points of this level count, but level 3 behind it does not although it is solved: 303
    // + 603 + 50 = 956.
    StorePuzzleResult(3, 2, 0, 1, 50); // partly solved: included, then the sum stops
    Solve(3, 3, 3, 1000);
    EXPECT_EQ(GetHighestLevelCompleted(3), 1);
    EXPECT_EQ(GetCategoryScore(3), 303 + 603 + 50);

    for (int l = 0; l < 30; ++l)
        Solve(7, l, 1, 10);
    EXPECT_EQ(GetHighestLevelCompleted(7), 29);
    EXPECT_EQ(GetCategoryScore(7), 30 * 33);
}

// Each category owns 60 records, whatever its level count. Record 30 of category 6 is therefore
// unused, while the one after level 59 of category 1 is level 0 of category 2; neither may be
// unlocked.
TEST_F(RulesState, NextLevelUnlocksExceptAfterTheLast)
{
    UnlockNextLevel(6, 3);
    EXPECT_TRUE(g_sLevelInfo[6 * 60 + 4].bUnlocked);
    UnlockNextLevel(6, 29); // the last of 30 levels: nothing further, nothing outside
    EXPECT_FALSE(g_sLevelInfo[6 * 60 + 30].bUnlocked);
    UnlockNextLevel(1, 59);
    EXPECT_FALSE(g_sLevelInfo[2 * 60].bUnlocked);
}

TEST_F(RulesState, LivesRegenerateOnePer900Seconds)
{
    const uint32_t t0 = 1700000000u;
    const struct
    {
        int lives;
        uint32_t elapsed;
        int after;
        bool stampMoves;
        const char* text; // shown before the update
    } cases[] = {
        {2, 899, 2, false, "0:01"}, {2, 900, 3, true, "0:00"},     {2, 2000, 4, true, "0:00"},
        {1, 9000, 5, true, "0:00"}, {5, 5000, 5, false, "  Full"}, {4, 0, 4, false, "15:00"},
    };
    for (const auto& c : cases)
    {
        g_nNumLives = c.lives;
        g_dwNextLifeTime = t0;
        char text[16];
        FormatNextLifeTime(text, sizeof(text), t0 + c.elapsed);
        EXPECT_STREQ(text, c.text) << c.lives << " +" << c.elapsed;
        UpdateLives(t0 + c.elapsed);
        EXPECT_EQ(g_nNumLives, c.after) << c.lives << " +" << c.elapsed;
        EXPECT_EQ(g_dwNextLifeTime, c.stampMoves ? t0 + c.elapsed : t0);
    }
}

TEST_F(RulesState, NextLifeStampAheadOfTheClockComesBackToNow)
{
    // A clock set back, or a save from another machine: the stamp lies ahead of now by a
    // little or by a year. No life then waits more than its 900 s from now, the timer shows
    // a countdown (never "Error"), and the life comes 900 s later.
    const uint32_t now = 1700000000u;
    for (uint32_t ahead : {10u, 900u, 901u, 365u * 86400u})
    {
        for (int lives : {0, 3})
        {
            g_nNumLives = lives;
            g_dwNextLifeTime = now + ahead;
            char text[16];
            FormatNextLifeTime(text, sizeof(text), now);
            EXPECT_STREQ(text, "15:00") << ahead;
            EXPECT_FALSE(UpdateLives(now));
            EXPECT_EQ(g_dwNextLifeTime, now) << ahead;
            FormatNextLifeTime(text, sizeof(text), now + 899);
            EXPECT_STREQ(text, "0:01") << ahead;
            EXPECT_TRUE(UpdateLives(now + 900)) << ahead;
            EXPECT_EQ(g_nNumLives, lives + 1) << ahead;
        }
    }

    // At full lives the stamp is brought back too, so the first life spent returns in time.
    g_nNumLives = kMaxLives;
    g_dwNextLifeTime = now + 86400u;
    EXPECT_FALSE(UpdateLives(now));
    EXPECT_EQ(g_dwNextLifeTime, now);
}

// Two lives of five leave three to buy, 30 coins. With 29 nothing is bought, and at full lives the
// cost is 0 but the call still returns false.
TEST_F(RulesState, RefillCostsTenCoinsPerMissingLife)
{
    g_nNumLives = 2;
    g_nNumCoins = 29;
    EXPECT_EQ(GetLivesRefillCost(), 30);
    EXPECT_FALSE(RefillLives());
    EXPECT_EQ(g_nNumLives, 2);
    g_nNumCoins = 30;
    EXPECT_TRUE(RefillLives());
    EXPECT_EQ(g_nNumLives, 5);
    EXPECT_EQ(g_nNumCoins, 0);
    EXPECT_EQ(GetLivesRefillCost(), 0);
    EXPECT_FALSE(RefillLives());
}

// The wait is a full 86400 seconds from the completion, not the next midnight: one second earlier
// still reports a wait of 1.
TEST_F(RulesState, DailyChallengeOncePerDay)
{
    const uint32_t t0 = 1700000000u;
    g_nDailyChallengeSolved = 0;
    g_dwLastChallengeTime = 0;
    EXPECT_TRUE(IsDailyChallengeAvailable(t0));

    CompleteDailyChallenge(0, t0);
    EXPECT_EQ(g_nDailyChallengeSolved, 1);
    EXPECT_FALSE(IsDailyChallengeAvailable(t0 + 86399));
    EXPECT_EQ(GetDailyChallengeWait(t0 + 86399), 1u);
    EXPECT_TRUE(IsDailyChallengeAvailable(t0 + 86400));

    // The last of the 200 challenges stays the current one.
    g_nDailyChallengeSolved = 199;
    CompleteDailyChallenge(199, t0);
    EXPECT_EQ(g_nDailyChallengeSolved, 199);
}

} // namespace
