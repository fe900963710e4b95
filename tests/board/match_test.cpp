// Match evaluation: runs across holes, bomb placement from swapped and cascade lines,
// crossings, bomb and striped-bomb swaps, chains over frames, black tiles from letters the
// phrase lacks, and scoring per wave.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "BoardFixture.h"

using boardfx::BoardFixture;
using boardfx::FirstRows;
using boardfx::Rows;

namespace
{

// Expected tokens at a few cells ("x,y" -> token); every other playable cell must be '-'.
std::string OnlyNextKinds(const BoardFixture& fx, const std::map<std::pair<int, int>, std::string>& expected)
{
    // Builds the text in exactly the form NextKinds() returns, because the caller compares whole
    // strings. Holes come from the global layout, so the board must already be loaded.
    std::string out;
    for (int r = 0; r < kBoardRows; ++r)
    {
        for (int c = 0; c < kBoardColumns; ++c)
        {
            if (c)
                out += ' ';
            if (g_nGameBoard[Cell(c, r)] != 1)
            {
                out += '.';
                continue;
            }
            // Keys are column first, then row, the same order as Cell().
            auto it = expected.find({c, r});
            out += (it == expected.end()) ? "-" : it->second;
        }
        // No newline after the last row, matching Join().
        if (r < 8)
            out += '\n';
    }
    (void)fx;
    return out;
}

} // namespace

// In the state strings 4 is a tile marked for removal and 0 one at rest. A hole keeps its '.' and
// neither breaks a run nor counts towards it: "4 4 . 4" is a run of three.
TEST(Match, RowRunsSkipHolesAndEndAtTheRowEnd)
{
    struct Case
    {
        const char* name;
        const char* row;
        const char* states;
        bool matches;
    } cases[] = {
        {"hole between the second and third", "4 4 . 4 0 1 2 0 1", "44.400000", true},
        {"run reaching the row end", "0 1 2 0 1 2 3 3 3", "000000444", true},
        {"two holes inside a run of four", "2 . 2 2 . 2 0 1 0", "4.44.4000", true},
        {"holes do not join different colours", "3 3 . 1 3 0 1 0 1", "00.000000", false},
    };
    for (const Case& c : cases)
    {
        // A new fixture for each case, so no state or score carries over.
        BoardFixture fx;
        fx.Load({c.row});
        ASSERT_EQ(fx.error(), "");
        EXPECT_EQ(fx.game->EvaluateBoard(), c.matches) << c.name;
        EXPECT_EQ(FirstRows(fx.States(), 1), c.states) << c.name;
        // The first row is nine characters and a newline, so the other eight rows start at index
        // 10.
        EXPECT_EQ(fx.States().substr(10), Rows({"000000000", "000000000", "000000000", "000000000",
                                                "000000000", "000000000", "000000000", "000000000"}))
            << c.name << ": only the first row matches";
    }
}

TEST(Match, ColumnRunsSkipHoles)
{
    // Column 0 reads 1, hole, 1, 1 and is ended by the 0 of the filler row below, a run of three
    // over four rows.
    BoardFixture fx;
    fx.Load({
        "1 0 2 0 2 0 2 0 2",
        ". 3 4 3 4 3 4 3 4",
        "1 0 2 0 2 0 2 0 2",
        "1 3 4 3 4 3 4 3 4",
    });
    EXPECT_TRUE(fx.game->EvaluateBoard());
    EXPECT_EQ(FirstRows(fx.States(), 4), Rows({"400000000", ".00000000", "400000000", "400000000"}));
}

// The layouts show the board after the swap. A line through a swapped cell gets its bomb there;
// any other line counts as a cascade and follows the column rules in the case names. For example,
// the swap {4, 0, 3, 0} ends at column 3 of the line in columns 0 to 3, so the bomb goes to (3,
// 0).
TEST(Match, BombPlacement)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> rows;
        int swap[4]; // A then B (column, row); -1 for no swap
        // Cells as column and row; an empty map means the evaluation must leave no replacement
        // anywhere.
        std::map<std::pair<int, int>, std::string> bombs;
        // Compared for equality with the whole flag word. A row flag comes from a row line or a
        // crossing, a column flag from a column line, and a striped bomb has none. Not looked at
        // when bombs is empty.
        uint32_t flagsAtBomb;
    };
    const Case cases[] = {
        {"horizontal swap, row of four: bomb in the swapped cell of the line",
         {"2 2 2 2 0 1 0 1 0"},
         {4, 0, 3, 0},
         {{{3, 0}, "!2"}},
         kTileFlagRowBomb},
        {"vertical swap, row of five: striped bomb in the swapped cell",
         {"2 2 2 2 2 0 1 0 1"},
         {2, 0, 2, 1},
         {{{2, 0}, "*"}},
         0},
        {"cascade row of four: bomb at the swap column inside the line's last four",
         {"0 1 3 3 3 3 0 1 0"},
         {6, 5, 5, 5},
         {{{5, 0}, "!3"}},
         kTileFlagRowBomb},
        {"cascade row of four: bomb at the reference column when the swap is elsewhere",
         {"0 1 3 3 3 3 0 1 0"},
         {0, 5, 0, 6},
         {{{4, 0}, "!3"}},
         kTileFlagRowBomb},
        {"cascade row of four with no swap at all: reference column",
         {"0 1 3 3 3 3 0 1 0"},
         {-1, -1, -1, -1},
         {{{4, 0}, "!3"}},
         kTileFlagRowBomb},
        {"cascade row of five: striped bomb at the centre",
         {"3 3 3 3 3 0 1 0 1"},
         {-1, -1, -1, -1},
         {{{2, 0}, "*"}},
         0},
        {"cascade column of four makes no bomb",
         {"2 1 0 1 0 1 0 1 0", "2 3 4 3 4 3 4 3 4", "2 1 0 1 0 1 0 1 0", "2 3 4 3 4 3 4 3 4"},
         {5, 6, 6, 6},
         {},
         0},
        {"swapped column of four: bomb in the swapped cell, made by a column",
         {"2 1 0 1 0 1 0 1 0", "2 3 4 3 4 3 4 3 4", "2 1 0 1 0 1 0 1 0", "2 3 4 3 4 3 4 3 4"},
         {0, 2, 1, 2},
         {{{0, 2}, "!2"}},
         kTileFlagColumnBomb},
        {"L of three and three: black bomb at the corner",
         {"1 1 1 0 2 0 2 0 2", "1 3 4 3 4 3 4 3 4", "1 0 2 0 2 0 2 0 2"},
         {-1, -1, -1, -1},
         {{{0, 0}, "!K"}},
         kTileFlagRowBomb},
        {"T: black bomb where the stem meets the bar",
         {"0 1 1 1 0 2 0 2 0", "3 4 1 4 3 4 3 4 3", "0 2 1 2 0 2 0 2 0"},
         {-1, -1, -1, -1},
         {{{2, 0}, "!K"}},
         kTileFlagRowBomb},
        {"cross: black bomb at the crossing",
         {"0 1 2 1 0 1 0 1 0", "0 2 2 2 0 3 4 3 4", "1 0 2 0 1 0 1 0 1"},
         {-1, -1, -1, -1},
         {{{2, 1}, "!K"}},
         kTileFlagRowBomb},
        {"row of six makes no bomb", {"4 4 4 4 4 4 0 1 0"}, {7, 0, 6, 0}, {}, 0},
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        fx.Load(c.rows);
        ASSERT_EQ(fx.error(), "") << c.name;
        // Four times -1 is the value for no swap, which makes the line a cascade.
        fx.SetSwap(c.swap[0], c.swap[1], c.swap[2], c.swap[3]);
        EXPECT_TRUE(fx.game->EvaluateBoard()) << c.name;
        // The whole board is compared, so a second bomb in the wrong place fails the case too.
        EXPECT_EQ(fx.NextKinds(), OnlyNextKinds(fx, c.bombs)) << c.name;
        for (const auto& bomb : c.bombs)
        {
            const STileInfo& t = fx.board().m_sTiles[Cell(bomb.first.first, bomb.first.second)];
            EXPECT_EQ(t.nFlags, c.flagsAtBomb) << c.name;
        }
    }
}

TEST(Match, CrossingMarksFiveTilesAroundOneBlackBomb)
{
    BoardFixture fx;
    fx.Load({"1 1 1 0 2 0 2 0 2", "1 3 4 3 4 3 4 3 4", "1 0 2 0 2 0 2 0 2"});
    // The row of three and the column of three share the corner, so 3 + 3 - 1 = 5 tiles are
    // marked.
    fx.game->EvaluateBoard();
    EXPECT_EQ(FirstRows(fx.States(), 3), Rows({"444000000", "400000000", "400000000"}));
    // After removal the corner comes back as a black bomb, the other five cells are empty.
    ASSERT_TRUE(fx.Settle());
    EXPECT_EQ(FirstRows(fx.Kinds(), 3),
              Rows({"!K _ _ 0 2 0 2 0 2", "_ 3 4 3 4 3 4 3 4", "_ 0 2 0 2 0 2 0 2"}));
}

// A run of three at multiplier 2 gives 3 x 20 x 2 = 120. The run of six makes no bomb but is still
// paid for its full length.
TEST(Match, RunPointsAreLengthTimesTwentyTimesMultiplier)
{
    struct Case
    {
        const char* row;
        int multiplier;
        int points;
    } cases[] = {
        {"4 4 4 0 1 0 1 0 1", 1, 60},
        {"4 4 4 0 1 0 1 0 1", 2, 120},
        {"4 4 4 4 4 4 0 1 0", 3, 6 * 20 * 3},
        {"2 2 2 2 2 0 1 0 1", 1, 100},
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        fx.Load({c.row});
        fx.board().m_nMultiplier = c.multiplier;
        // Starts from zero so that the value read back is this run's points alone.
        fx.board().m_nMovePoints = 0;
        fx.game->EvaluateBoard();
        EXPECT_EQ(fx.board().m_nMovePoints, c.points) << c.row << " x" << c.multiplier;
    }
}

// Swapping two bombs fires both, one along its row and the other down its column. Which does which
// depends on the direction of the swap, not on the colours.
TEST(Match, SwappingTwoBombsSetsThemOffAcrossAndDown)
{
    struct Case
    {
        const char* name;
        int swap[4];
        int stateA, stateB;
    } cases[] = {
        {"vertical: B across its row, A down its column", {3, 0, 3, 1}, kTileColumnBomb, kTileRowBomb},
        {"horizontal: B down its column, A across its row", {3, 0, 4, 0}, kTileRowBomb, kTileColumnBomb},
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        // The bombs at (3, 0), (4, 0) and (3, 1) have different colours, so no line can explain
        // the result. One layout serves both directions.
        fx.Load({"0 1 0 !2 !3 1 0 1 0", "3 4 3 !0 3 4 3 4 3"});
        fx.SetSwap(c.swap[0], c.swap[1], c.swap[2], c.swap[3]);
        // Tells the evaluation that a player's swap is being judged; SetSwap() fills in only the
        // cells.
        fx.board().m_bSwapFlag = true;
        EXPECT_TRUE(fx.game->EvaluateBoard()) << c.name;
        EXPECT_EQ(fx.board().m_sTiles[Cell(c.swap[0], c.swap[1])].nState, c.stateA) << c.name;
        EXPECT_EQ(fx.board().m_sTiles[Cell(c.swap[2], c.swap[3])].nState, c.stateB) << c.name;
    }
}

TEST(Match, SwappingABlackBombSetsOffEveryBlackBlock)
{
    BoardFixture fx;
    // After the swap the black bomb is at A, column 3, and the colour bomb at B, column 4.
    fx.Load({"K 1 0 !K !3 1 0 1 K"});
    fx.SetSwap(3, 0, 4, 0);
    fx.board().m_bSwapFlag = true;
    fx.game->EvaluateBoard();
    // The black blocks at both ends fade (4), the black bomb blasts along its row (7) and its
    // partner down its column (8).
    EXPECT_EQ(FirstRows(fx.States(), 1), "400780004");
}

TEST(Match, StripedBombSwappedWithABlockRemovesThatColour)
{
    BoardFixture fx;
    // Colour 4 everywhere it sits; two bombs of colour 4 alternate their blasts.
    fx.Load({
        "* 4 0 1 0 1 0 !4 0",
        "3 0 3 4 3 0 3 0 3",
        "0 1 !4 1 0 1 0 1 0",
    });
    fx.SetSwap(1, 0, 0, 0); // the striped bomb was touched and moved onto the colour-4 tile
    fx.board().m_bSwapFlag = true;
    fx.board().m_nMultiplier = 1;
    EXPECT_TRUE(fx.game->EvaluateBoard());
    // The striped bomb and the plain 4s fade. The bomb at (7, 0) comes first and gets 8, the one
    // at (2, 2) gets 7.
    EXPECT_EQ(FirstRows(fx.States(), 3), Rows({"440000080", "000400000", "007000000"}));
    // Filler rows hold colour 4 as well; all of it is listed for the lightning.
    int fours = 0;
    // Counting the 4 and !4 tokens gives 18: four in the given rows and 5 + 4 + 5 in filler rows
    // 3, 5 and 7. The points are then 500 + 20 x 18 = 860.
    for (int cell = 0; cell < kBoardCells; ++cell)
        if (fx.board().m_sTiles[cell].GetColorType() == 4)
            ++fours;
    EXPECT_EQ(fx.board().m_nNumLightning, fours);
    EXPECT_EQ(fx.board().m_nMovePoints, 500 + 20 * fours);
    // The target is cell B, where the striped bomb lies, not the partner's cell A.
    EXPECT_EQ(fx.board().m_nTargetX, 0);
    EXPECT_EQ(fx.board().m_nTargetY, 0);
}

TEST(Match, StripedBombSwappedWithABombSetsThePartnerOffAlongTheSwap)
{
    struct Case
    {
        int swap[4];
        int partnerState;
    } cases[] = {
        {{1, 0, 0, 0}, kTileRowBomb},    // horizontal
        {{1, 0, 1, 1}, kTileColumnBomb}, // vertical
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        // The bomb at (1, 0) has a striped bomb on its left and another below it, so the same
        // board covers both directions.
        fx.Load({"* !4 * 1 0 1 0 1 0", "0 * 0 1 0 1 0 1 0"});
        // Put the striped bomb at B and the bomb at A (A holds the partner after the swap).
        fx.SetSwap(c.swap[0], c.swap[1], c.swap[2], c.swap[3]);
        fx.board().m_bSwapFlag = true;
        fx.game->EvaluateBoard();
        EXPECT_EQ(fx.board().m_sTiles[Cell(c.swap[0], c.swap[1])].nState, c.partnerState);
        // The striped bomb itself only fades; the blast belongs to the partner.
        EXPECT_EQ(fx.board().m_sTiles[Cell(c.swap[2], c.swap[3])].nState, kTileFading);
    }
}

TEST(Match, TwoStripedBombsClearTheBoard)
{
    BoardFixture fx;
    // Two holes in the second row leave 81 - 2 = 79 tiles.
    fx.Load({"* * 0 1 0 1 0 1 0", ". 4 3 4 3 4 3 4 ."});
    fx.SetSwap(0, 0, 1, 0);
    fx.board().m_bSwapFlag = true;
    fx.board().m_nMultiplier = 2;
    EXPECT_TRUE(fx.game->EvaluateBoard());
    // The two striped bombs are counted as well, the holes are not.
    EXPECT_EQ(fx.board().m_nNumLightning, 79);
    // The bonus and the 20 per tile are both multiplied: 2000 + 3160 = 5160.
    EXPECT_EQ(fx.board().m_nMovePoints, 1000 * 2 + 20 * 2 * 79);
    EXPECT_EQ(FirstRows(fx.States(), 2), Rows({"444444444", ".4444444."}));
}

TEST(Match, BombChainsUnfoldOneStepPerFrame)
{
    BoardFixture fx;
    fx.Load({"!1 0 1 0 1 !3 1 0 1"});
    // The first bomb is set off by hand, so no line or swap adds points of its own.
    fx.board().m_sTiles[0].nState = kTileRowBomb;
    fx.board().m_nMultiplier = 1;
    fx.board().m_nMovePoints = 0;

    // ProcessTiles() returns how many tiles are still busy; Settle() relies on it reaching 0.
    EXPECT_GT(fx.game->ProcessTiles(), 0);
    // The row blast marked its row; the bomb it caught waits for the next pass.
    EXPECT_EQ(FirstRows(fx.States(), 1), "444448444");
    // 100 for the blast and 20 for each of the other eight cells in the row, the caught bomb among
    // them.
    EXPECT_EQ(fx.board().m_nMovePoints, 100 + 20 * 8);
    // Column 5 below the first row must still be at rest, which shows that the caught bomb did not
    // go off in the same pass.
    for (int r = 1; r < kBoardRows; ++r)
        EXPECT_EQ(fx.board().m_sTiles[Cell(5, r)].nState, 0);

    fx.game->ProcessTiles();
    // Now the caught bomb blasts down its column.
    for (int r = 1; r < kBoardRows; ++r)
        EXPECT_EQ(fx.board().m_sTiles[Cell(5, r)].nState, kTileFading) << "row " << r;
    // The second blast adds the same again for the eight cells under it, 260 + 260 = 520.
    EXPECT_EQ(fx.board().m_nMovePoints, 260 + 100 + 20 * 8);

    ASSERT_TRUE(fx.Settle());
    EXPECT_EQ(FirstRows(fx.Kinds(), 1), "_ _ _ _ _ _ _ _ _");
}

// The rules play no effect: each score is kept, in the order made, for the screen to show
// (balloon at a cell, a bomb's strip and bang) once its state handler is done.
TEST(Match, ScoresAreKeptForTheEffectsInTheOrderMade)
{
    // Writes each event as points@column,row balloon kind; so one string checks order, place and
    // amount together.
    auto events = [](const BoardFixture& fx)
    {
        std::string out;
        for (int i = 0; i < fx.board().m_nNumScoreEvents; ++i)
        {
            const SScoreEvent& e = fx.board().m_sScoreEvents[i];
            // Indexed by the numeric value of eKind, so this order has to follow the enum's.
            const char* kinds[] = {"line", "row", "column", "colour"};
            out += std::to_string(e.nPoints) + "@" + std::to_string(e.nColumn) + "," +
                   std::to_string(e.nRow) + " " + std::to_string(e.nBalloon) + " " +
                   kinds[static_cast<int>(e.eKind)] + ";";
        }
        return out;
    };
    {
        BoardFixture fx;
        fx.Load({"3 3 3 0 4 4 4 1 0"});
        fx.board().m_nMultiplier = 1;
        EXPECT_TRUE(fx.game->EvaluateBoard());
        // Columns 0 to 2 have their middle at 1 and columns 4 to 6 at 5. The balloon number of a
        // line is its colour, 3 and 4 here.
        EXPECT_EQ(events(fx), "60@1,0 3 line;60@5,0 4 line;") << "two lines, left first, each at its middle";
        // Runs one state handler directly, without an engine frame; the event list must be empty
        // afterwards.
        fx.game->UpdateState(0.f);
        EXPECT_EQ(fx.board().m_nNumScoreEvents, 0) << "shown once the frame's handler is done";
    }
    {
        BoardFixture fx;
        fx.Load({"!1 0 1 0 1 !3 1 0 1"});
        fx.board().m_sTiles[0].nState = kTileRowBomb;
        fx.board().m_nMultiplier = 1;
        fx.game->ProcessTiles();
        fx.game->ProcessTiles();
        // A blast's balloon number is the bomb's kind: !1 is 8 + 1 = 9 and !3 is 8 + 3 = 11. Both
        // events stay in the list because only ProcessTiles() runs here, not UpdateState().
        EXPECT_EQ(events(fx), "260@0,0 9 row;260@5,0 11 column;") << "the chain's two blasts";
    }
    {
        BoardFixture fx;
        fx.Load({"* 4 0 1 0 1 0 1 0"});
        fx.SetSwap(1, 0, 0, 0);
        fx.board().m_bSwapFlag = true;
        fx.board().m_nMultiplier = 1;
        EXPECT_TRUE(fx.game->EvaluateBoard());
        // The single event carries all the move's points and sits on the striped bomb's cell, with
        // balloon 15.
        EXPECT_EQ(events(fx), std::to_string(fx.board().m_nMovePoints) + "@0,0 15 colour;")
            << "one rainbow balloon for the whole sweep";
    }
}

TEST(Match, LettersTheMissingPhraseLacksTurnIntoBlackBlocks)
{
    BoardFixture fx;
    // The phrase has to be set before the evaluation, since that is when letters are compared with
    // it.
    fx.SetPhrase("ABC");
    fx.Load({"1 1z 1a 0 2 0 2 0 2"});
    fx.game->EvaluateBoard();
    ASSERT_TRUE(fx.Settle());
    // All three tiles matched. Z is not in ABC, so its cell comes back as a black block, while the
    // plain 1 and the one with the A leave empty cells.
    EXPECT_EQ(FirstRows(fx.Kinds(), 1), "_ K _ 0 2 0 2 0 2");
    EXPECT_EQ(FirstRows(fx.Letters(), 1), "-Z-------");
    EXPECT_EQ(fx.board().m_nSlotsLeft, 2); // the A was revealed

    // The black block keeps its letter until it is removed; then the cell is simply empty.
    fx.board().m_sTiles[1].nState = kTileFading;
    ASSERT_TRUE(fx.Settle());
    EXPECT_EQ(fx.board().m_sTiles[1].nKind, -1);
    // NextKinds() prints '-' for each negative value, so the exact -2 can only be checked on the
    // field.
    EXPECT_EQ(fx.board().m_sTiles[1].nNextKind, -2);
    EXPECT_EQ(fx.board().m_sTiles[1].cLetter, 0);
    EXPECT_EQ(fx.board().m_sTiles[1].pSprite, nullptr);
}

// The black block at rest fades (4), the black bomb goes off in the direction its flag gives (7),
// and the falling block keeps its state (6).
TEST(Match, TriggerBlackTilesMarksRestingBlackTilesOnly)
{
    BoardFixture fx;
    fx.Load({"K !K 0 1 K 1 0 1 0"});
    fx.board().m_sTiles[1].nFlags = kTileFlagRowBomb;
    fx.board().m_sTiles[4].nState = kTileFalling;
    fx.board().TriggerBlackTiles();
    EXPECT_EQ(FirstRows(fx.States(), 1), "470060000");
}

// A move's waves reach the score once each: 60 for the swap's line at multiplier 1, 120 for
// the cascade line at 2, and a later booster adds only its own points.
TEST(Match, EachWaveIsAddedToTheScoreExactlyOnce)
{
    BoardFixture fx;
    // Without the flag the line is judged as an ordinary wave, not as a swap that might have to be
    // undone.
    fx.board().m_bSwapFlag = false;
    fx.Load({"2 2 2 0 1 0 1 0 1"});
    fx.probe().Score() = 0;
    fx.game->SetState(eGameState::EvaluateBoardEnter);
    // By the time MoveTilesEnter is reached the wave has been added to the score and the move
    // taken: 20 becomes 19.
    ASSERT_TRUE(fx.RunUntilState(eGameState::MoveTilesEnter));
    EXPECT_EQ(fx.probe().Score(), 60);
    EXPECT_EQ(fx.probe().Moves(), 19);

    // The cascade: a new line found when the board is at rest again.
    fx.Load({"3 3 3 0 1 0 1 0 1"});
    // Enters after the refill step with a full board, so the next thing found is the new line. The
    // multiplier has gone up to 2, giving 3 x 20 x 2 = 120.
    fx.game->SetState(eGameState::AddTiles);
    ASSERT_TRUE(fx.RunUntilState(eGameState::MoveTilesEnter));
    EXPECT_EQ(fx.probe().Score(), 60 + 120);

    // A hammer afterwards scores 20 x the multiplier reached (3), nothing more.
    fx.Load({});
    // The fixture gives three of each booster, so this one is available. The filler rows hold no
    // line, which leaves the hammer as the only source of points.
    g_nCurrentBooster = 3;
    fx.board().m_nTargetX = 4;
    fx.board().m_nTargetY = 4;
    fx.game->SetState(eGameState::ActivateBoosterEnter);
    ASSERT_TRUE(fx.RunUntilState(eGameState::MoveTilesEnter));
    EXPECT_EQ(fx.probe().Score(), 180 + 60);
    // The cascade took no move, the hammer takes one: 19 becomes 18.
    EXPECT_EQ(fx.probe().Moves(), 18);
}

TEST(Match, ASwapWithoutALineIsSwappedBackForFree)
{
    BoardFixture fx;
    // Exchanging the first two tiles gives 1 0 2 0 1 2 0 1 2, which lines up with nothing in its
    // row or the rows below.
    fx.Load({"0 1 2 0 1 2 0 1 2"});
    const std::string before = fx.Kinds();
    fx.SetSwap(0, 0, 1, 0);
    fx.game->SetState(eGameState::SwapTilesEnter);
    ASSERT_TRUE(fx.RunUntilState(eGameState::Idle));
    EXPECT_EQ(fx.Kinds(), before);
    EXPECT_EQ(fx.probe().Moves(), 20);
    EXPECT_FALSE(fx.board().m_bSwapFlag);
    // The stored swap must be cleared too, or a later evaluation could take these cells for the
    // swapped ones.
    EXPECT_EQ(fx.board().m_nSwapX1, -1);
}

TEST(Match, APlayerSwapMakingALineUsesOneMoveAndRefills)
{
    BoardFixture fx;
    fx.Load({"0 3 3 1 3 1 0 1 0"});
    // The row becomes 0 3 3 3 1 1 0 1 0, a run of three in columns 1 to 3; the two 1s beside it
    // are too few.
    fx.SetSwap(3, 0, 4, 0); // the 1 at column 3 swaps with the 3 at column 4
    fx.game->SetState(eGameState::SwapTilesEnter);
    ASSERT_TRUE(fx.RunUntilState(eGameState::AddTiles));
    EXPECT_EQ(fx.probe().Moves(), 19);
    // A lower bound only: the line itself is worth 3 x 20 = 60.
    EXPECT_GE(fx.probe().Score(), 60);
    // The full board has no holes, so by AddTiles each of the 81 cells must hold a tile again.
    for (int cell = 0; cell < kBoardCells; ++cell)
        EXPECT_GE(fx.board().m_sTiles[cell].nKind, 0) << "cell " << cell << " refilled";
}
