// The hidden phrase and the letter supply: the frequency draw, the pool's window and
// front-loading, revealing letters, the slot scale, and gravity with refill down a column.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "BoardFixture.h"
#include "Rules.h"

using boardfx::BoardFixture;

TEST(Letters, FrequencyDrawWalksTheTable)
{
    // The draws sit on both sides of the table's borders. E owns 0 to 1270, T starts at 1271 and
    // ends at 2176, A starts at 2177, and Z takes the last six values, 9996 to 10001. A changed
    // entry shifts the borders after it and fails here.
    struct Case
    {
        int r;
        char letter;
    } cases[] = {{0, 'E'},    {1270, 'E'}, {1271, 'T'}, {2176, 'T'},
                 {2177, 'A'}, {9995, 'Q'}, {9996, 'Z'}, {10001, 'Z'}};
    for (const Case& c : cases)
        EXPECT_EQ(CGameBoard::GetLetterForDraw(c.r), c.letter) << "r = " << c.r;
}

TEST(Letters, PoolWindowFollowsMovesLevelAndColours)
{
    // With five colours the window is (2 * moves + 2 * level + 81) / 4, with six the moves count
    // only one and a half times. Divisions round down: one move gives 1, and 82 / 4 gives 20.
    // Level 500 with 99 moves would give 319 and is capped at 256.
    struct Case
    {
        int colours, level, moves, window;
    } cases[] = {
        {5, 0, 30, 35},    // (60 + 81) / 4
        {5, 50, 20, 55},   // (140 + 81) / 4
        {6, 20, 30, 41},   // (81 + 45 + 40) / 4
        {6, 0, 1, 20},     // (81 + 1 + 0) / 4
        {5, 500, 99, 256}, // capped at the pool size
    };
    BoardFixture fx;
    for (const Case& c : cases)
    {
        fx.board().m_nColors = c.colours;
        g_nCurrentLevel = c.level;
        EXPECT_EQ(fx.board().GetLetterPoolWindow(c.moves), c.window)
            << c.colours << " colours, level " << c.level << ", " << c.moves << " moves";
    }
    // The level is a global, and the next test reads it to work out its number of moves.
    g_nCurrentLevel = 0;
}

// The phrase's letters lead the pool and are shuffled only within the window; the rest of
// the pool is the same random fill whatever the phrase.
TEST(Letters, PhraseLettersAreShuffledIntoTheWindowOnly)
{
    BoardFixture fx;
    fx.board().m_nColors = 5;
    fx.board().m_nPlayableCells = 81;
    // The window is worked out here as the pool should do it for this level and board, so w marks
    // the border of the shuffle in both pools below.
    const int moves = GetMovesForLevel(g_nCurrentCategory, g_nCurrentLevel, 3, 81);
    const int w = fx.board().GetLetterPoolWindow(moves);
    // There must be room for the three phrase letters inside the window and some pool left beyond
    // it, or the comparisons below would prove nothing.
    ASSERT_GT(w, 3);
    ASSERT_LT(w, kLetterPoolSize);

    // Both pools start from the same seed and so draw the same random fill; what differs between
    // them comes from the phrase alone.
    srand48(77);
    fx.board().InitLetterPool("ZYX ZZ");
    const std::string first(fx.board().m_szLetterPool, kLetterPoolSize);
    // Z, Y and X: repeated letters and the space are not counted.
    EXPECT_EQ(fx.board().m_nDistinctLetters, 3);
    EXPECT_EQ(fx.board().m_nPoolPos, 0);

    srand48(77);
    fx.board().InitLetterPool("QRS");
    const std::string second(fx.board().m_szLetterPool, kLetterPoolSize);

    EXPECT_EQ(first.substr(w), second.substr(w)) << "entries beyond the window keep the fill order";
    std::string a = first.substr(0, w), b = second.substr(0, w);
    for (char c : std::string("XYZ"))
    {
        auto it = std::find(a.begin(), a.end(), c);
        ASSERT_NE(it, a.end()) << c << " lies within the window";
        // Only one copy is taken out, because the random fill may hold the same letter too. What
        // is left on both sides is then the fill alone, and sorting removes the effect of the
        // shuffle.
        a.erase(it);
    }
    for (char c : std::string("QRS"))
    {
        auto it = std::find(b.begin(), b.end(), c);
        ASSERT_NE(it, b.end()) << c << " lies within the window";
        b.erase(it);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "the window holds the same fill besides the phrase letters";
    for (char c : first)
        EXPECT_TRUE(c >= 'A' && c <= 'Z');
}

TEST(Letters, PoolWrapsAndHandsOutAboutOneLetterInFour)
{
    BoardFixture fx;
    for (int i = 0; i < kLetterPoolSize; ++i)
        fx.board().m_szLetterPool[i] = static_cast<char>('A' + i % 26);
    // 255 is the last index, so this read returns 'V' (255 % 26 = 21) and the position must wrap
    // to 0.
    fx.board().m_nPoolPos = 255;
    EXPECT_EQ(fx.board().GetNextLetter(), 'A' + 255 % 26);
    EXPECT_EQ(fx.board().m_nPoolPos, 0);
    EXPECT_EQ(fx.board().GetNextLetter(), 'A');

    srand48(5);
    int letters = 0;
    for (int i = 0; i < 4000; ++i)
        if (fx.board().GetRandomLetterFromPool())
            ++letters;
    // One in four of 4000 draws is 1000. The limits lie more than three standard deviations (about
    // 27 each) away, and the fixed seed makes the result repeatable.
    EXPECT_GT(letters, 900);
    EXPECT_LT(letters, 1100);
}

TEST(Letters, OneMatchedLetterRevealsEverySlotHoldingIt)
{
    BoardFixture fx;
    fx.SetPhrase("BANANA", "SPLIT A");
    const int before = fx.board().m_nSlotsLeft;
    // Six letters in each line; the space in the second is not a slot.
    EXPECT_EQ(before, 12);
    EXPECT_TRUE(fx.game->CheckLetterWithGoal('A'));
    // Three As in the first line and one in the second are revealed by a single matched letter.
    EXPECT_EQ(fx.board().m_nSlotsLeft, before - 4);
    EXPECT_TRUE(fx.board().m_bRevealed[0][1]);
    EXPECT_TRUE(fx.board().m_bRevealed[0][5]);
    // The second index is the position in the line with spaces counted, so the A after "SPLIT " is
    // at 6.
    EXPECT_TRUE(fx.board().m_bRevealed[1][6]);
    EXPECT_FALSE(fx.board().m_bRevealed[1][5]) << "the space is no slot";

    // The result says whether the phrase holds the letter, not whether something new was shown.
    // The slots must not be taken off twice, or the phrase would count as solved too early.
    EXPECT_TRUE(fx.game->CheckLetterWithGoal('A')) << "already shown: still in the phrase";
    EXPECT_EQ(fx.board().m_nSlotsLeft, before - 4);
    EXPECT_FALSE(fx.game->CheckLetterWithGoal('Z'));
    EXPECT_EQ(fx.board().m_nSlotsLeft, before - 4);
}

TEST(Letters, SlotScaleShrinksLongPhrases)
{
    struct Case
    {
        const char* line1;
        const char* line2;
        int displayScale;
        // Nine characters fit at full size, spaces included, and the longer line decides: 12 give
        // 9 / 12 = 0.75 and 18 give 9 / 18 = 0.5. The display scale in percent is multiplied in,
        // so 80 gives 0.8 for a short line.
        float slotScale;
    } cases[] = {
        {"TWELVE CHARS", "", 100, 0.75f},
        {"SHORT", "", 100, 1.0f},
        {"NINE LONG", "EIGHTEEN LETTERS X", 100, 0.5f},
        {"SHORT", "", 80, 0.8f},
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        g_nGoalDisplayScale = c.displayScale;
        fx.SetPhrase(c.line1, c.line2);
        fx.game->DisplayGoalWords();
        EXPECT_FLOAT_EQ(fx.probe().SlotScale(), c.slotScale) << c.line1;
        int slots = 0;
        for (const char* p : {c.line1, c.line2})
            for (; *p; ++p)
                slots += *p != ' ';
        EXPECT_EQ(fx.board().m_nSlotsLeft, slots);
    }
    // The display scale is a global and would carry over into later tests.
    g_nGoalDisplayScale = 100;
}

TEST(Gravity, TilesFallPastSeveralGapsAndNewTilesDropIn)
{
    BoardFixture fx;
    // Column 0 has gaps at rows 2, 5 and 7; letters name the tiles that fall.
    fx.Load({
        "0a 1 2 0 1 2 0 1 2",
        "1b 4 3 4 3 4 3 4 3",
        "_ 2 0 1 2 0 1 2 0",
        "2c 3 4 3 4 3 4 3 4",
        "3d 1 2 0 1 2 0 1 2",
        "_ 4 3 4 3 4 3 4 3",
        "4e 2 0 1 2 0 1 2 0",
        "_ 3 4 3 4 3 4 3 4",
        "0f 1 2 0 1 2 0 1 2",
    });
    // An empty pool hands out no letters, so only the old tiles carry them.
    EXPECT_TRUE(fx.game->MoveColumn(0));
    std::string column;
    for (int r = 0; r < kBoardRows; ++r)
        column += fx.board().m_sTiles[Cell(0, r)].cLetter ? fx.board().m_sTiles[Cell(0, r)].cLetter : '-';
    // The six old tiles keep their order and close up at the bottom: F stays in row 8, E falls one
    // row, D and C two, B and A three. The three dashes are the new tiles.
    EXPECT_EQ(column, "---ABCDEF");
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(fx.board().m_sTiles[Cell(0, r)].nState, kTileFalling) << "row " << r;
    // The bottom tile has no gap beneath it, so it must not be set falling.
    EXPECT_EQ(fx.board().m_sTiles[72].nState, kTileRest);
    for (int r = 0; r < kBoardRows; ++r)
    {
        EXPECT_EQ(fx.board().m_sTiles[Cell(0, r)].nY, r);
        EXPECT_NE(fx.board().m_sTiles[Cell(0, r)].pSprite, nullptr);
    }
    // New tiles start above the board, as far up as there were gaps.
    EXPECT_FLOAT_EQ(fx.board().m_sTiles[0].pSprite->getPositionY(), GetPositionFromTilePos(0, -3).y);
    EXPECT_FALSE(fx.game->MoveColumn(1)) << "a full column does not move";

    // The longest fall, three rows, takes 0.3 s.
    fx.StepActions(29);
    EXPECT_GT(fx.game->ProcessTiles(), 0);
    fx.StepActions(1);
    EXPECT_EQ(fx.game->ProcessTiles(), 0);
    // Compared exactly, since a tile must come to rest on its cell and not merely close to it.
    EXPECT_EQ(fx.board().m_sTiles[0].pSprite->getPositionY(), GetPositionFromTilePos(0, 0).y);
    EXPECT_FALSE(fx.game->MoveColumn(0));
}

TEST(Gravity, ColumnsWithHolesRefillOnlyTheirPlayableRun)
{
    BoardFixture fx;
    fx.Load({
        ". 1 2 0 1 2 0 1 2",
        ". 4 3 4 3 4 3 4 3",
        "_ 2 0 1 2 0 1 2 0",
        "2c 3 4 3 4 3 4 3 4",
        "_ 1 2 0 1 2 0 1 2",
        "3d 4 3 4 3 4 3 4 3",
        ". 2 0 1 2 0 1 2 0",
        ". 3 4 3 4 3 4 3 4",
        ". 1 2 0 1 2 0 1 2",
    });
    EXPECT_TRUE(fx.game->MoveColumn(0));
    std::string column;
    for (int r = 0; r < kBoardRows; ++r)
        column +=
            g_nGameBoard[Cell(0, r)] != 1
                ? '.'
                : (fx.board().m_sTiles[Cell(0, r)].cLetter ? fx.board().m_sTiles[Cell(0, r)].cLetter : '-');
    // The playable run is rows 2 to 5. D stays in row 5, C falls from 3 to 4, and the two new
    // tiles fill rows 2 and 3 without entering the holes above.
    EXPECT_EQ(column, "..--CD...");
    EXPECT_EQ(fx.board().m_sTiles[0].pSprite, nullptr);
    // Two gaps were filled, so the new tile for row 2 starts two rows higher, level with row 0.
    EXPECT_FLOAT_EQ(fx.board().m_sTiles[Cell(0, 2)].pSprite->getPositionY(), GetPositionFromTilePos(0, 0).y);
}

TEST(Gravity, ANewTileNeverRepeatsTheColourBeneathIt)
{
    // The colour is drawn at random, so a single seed could pass by luck; forty make a missing
    // check very likely to show.
    for (long seed = 1; seed <= 40; ++seed)
    {
        BoardFixture fx(seed);
        fx.Load({"_ 1 2 0 1 2 0 1 2", "_ 4 3 4 3 4 3 4 3"});
        // Row 2 has no gap beneath it and stays put, so its colour can be read before the move.
        // Cell 9 is row 1 of column 0, the new tile directly above it.
        const int below = fx.board().m_sTiles[Cell(0, 2)].nKind;
        fx.game->MoveColumn(0);
        EXPECT_NE(fx.board().m_sTiles[9].nKind, below) << "seed " << seed;
        EXPECT_GE(fx.board().m_sTiles[9].nKind, 0);
        EXPECT_LT(fx.board().m_sTiles[9].nKind, 5);
    }
}

TEST(Gravity, RefillTimingGoesThroughTheFallStatesBackToRest)
{
    BoardFixture fx;
    fx.Load({"_ 1 2 0 1 2 0 1 2", "_ 4 3 4 3 4 3 4 3"});
    fx.game->SetState(eGameState::MoveTilesEnter);
    fx.Frame();
    EXPECT_EQ(fx.game->GetState(), eGameState::MoveTiles);
    int frames = 0;
    while (fx.game->GetState() == eGameState::MoveTiles && frames < 100)
    {
        fx.Frame();
        ++frames;
    }
    // Once all tiles have landed the state goes back to look for more gaps; the next frame finds
    // none and only then moves on to AddTilesEnter.
    EXPECT_EQ(fx.game->GetState(), eGameState::MoveTilesEnter);
    EXPECT_GE(frames, 20) << "two rows fall for 0.2 s";
    EXPECT_LE(frames, 22);
    fx.Frame();
    EXPECT_EQ(fx.game->GetState(), eGameState::AddTilesEnter);
}
