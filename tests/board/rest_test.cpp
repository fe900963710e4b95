// The decision when the board comes to rest after a move: next wave, idle, shuffle, the
// finale, out of moves; the last puzzle's score floor and the cascade praise.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "engine/Menu.h"
#include "engine/Label.h"

using boardfx::BoardFixture;

namespace
{

// Colours follow (row + column) mod 5: five neighbours in a row or column all differ, so one swap
// cannot bring three alike together.
const std::initializer_list<const char*> kNoMoveBoard = {
    "0 1 2 3 4 0 1 2 3", "1 2 3 4 0 1 2 3 4", "2 3 4 0 1 2 3 4 0", "3 4 0 1 2 3 4 0 1", "4 0 1 2 3 4 0 1 2",
    "0 1 2 3 4 0 1 2 3", "1 2 3 4 0 1 2 3 4", "2 3 4 0 1 2 3 4 0", "3 4 0 1 2 3 4 0 1",
};
// Swapping columns 3 and 4 of the top row gives 0 3 3 3 1. Other moves exist: the 3 at column 1 of
// row 2, moved right, stacks three 3s in column 2. The tests rely on a valid move and no standing
// line.
const std::initializer_list<const char*> kOneMoveBoard = {
    "0 3 3 1 3 1 0 1 0", "1 2 3 4 0 1 2 3 4", "2 3 4 0 1 2 3 4 0", "3 4 0 1 2 3 4 0 1", "4 0 1 2 3 4 0 1 2",
    "0 1 2 3 4 0 1 2 3", "1 2 3 4 0 1 2 3 4", "2 3 4 0 1 2 3 4 0", "3 4 0 1 2 3 4 0 1",
};

} // namespace

// The cases fix an order of precedence. A standing line wins even with no moves left. A solved
// phrase then leads to the finale, even on the last move or without a valid move. With letters
// missing, zero moves leads to BuyMovesEnter, and a lack of valid moves to the shuffle.
TEST(AtRest, NextStateByLinesMovesAndSlots)
{
    struct Case
    {
        const char* name;
        bool line, validMoves;
        int moves, slotsLeft;
        eGameState next;
    } cases[] = {
        {"a new line starts the next wave", true, true, 0, 3, eGameState::EvaluateBoard},
        {"out of moves with letters missing", false, true, 0, 3, eGameState::BuyMovesEnter},
        {"a move left and letters missing: idle", false, true, 5, 3, eGameState::IdleEnter},
        {"phrase solved with moves: the finale", false, true, 5, 0, eGameState::TriggerSpecialEnter},
        {"no valid move but moves left: shuffle", false, false, 5, 3, eGameState::ShuffleEnter},
        {"no valid move, phrase solved on the last move", false, false, 0, 0,
         eGameState::TriggerSpecialEnter},
        {"phrase solved on the last move", false, true, 0, 0, eGameState::TriggerSpecialEnter},
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        if (c.line)
            fx.Load({"2 2 2 0 1 0 1 0 1"});
        else
            fx.Load(c.validMoves ? kOneMoveBoard : kNoMoveBoard);
        fx.SetPhrase(c.slotsLeft ? "ABC" : "");
        fx.probe().Moves() = c.moves;
        fx.game->SetState(eGameState::AddTiles);
        fx.Frame();
        EXPECT_EQ(fx.game->GetState(), c.next) << c.name;
    }
}

TEST(AtRest, TheLevelsLastPuzzleIsRaisedToItsFirstStar)
{
    // The index counts from 0, so of 3 puzzles index 2 is the last, and index 1 must keep its
    // score of 10.
    for (int puzzle : {1, 2})
    {
        BoardFixture fx;
        fx.Load(kOneMoveBoard);
        fx.SetPhrase("");
        g_nWhichPercentTable = 0;
        fx.probe().PuzzleIndex() = puzzle;
        fx.probe().PuzzlesInLevel() = 3;
        fx.probe().TargetScore() = 1000;
        fx.probe().Moves() = 0;
        fx.probe().Score() = 10;
        fx.game->SetState(eGameState::AddTiles);
        fx.Frame();
        // Taken from row 0 of the table, selected above, and cut to whole points, so the check
        // follows the table if its thresholds change.
        const int floor = static_cast<int>(1000.f * g_fPercentThresholds[0][0]);
        EXPECT_EQ(fx.probe().Score(), puzzle == 2 ? floor : 10) << "puzzle " << puzzle;
    }
}

TEST(AtRest, CascadesArePraised)
{
    struct Case
    {
        int multiplier;
        const char* text;
    } cases[] = {{2, ""}, {3, "NICE!"}, {4, "SUPERIOR!"}, {5, "AWESOME!"}, {9, "INCREDIBLE!"}};
    for (const Case& c : cases)
    {
        BoardFixture fx;
        // The skip leaves the whole test, not just this case.
        if (!fx.game->CreateTextBalloons())
            GTEST_SKIP() << "balloon fonts are not built";
        fx.Load(kOneMoveBoard);
        fx.SetPhrase("ABC");
        fx.board().m_nMultiplier = c.multiplier;
        fx.game->SetState(eGameState::AddTiles);
        fx.Frame();
        // Praise appears on the last balloon. A multiplier of 2 must leave it hidden; 3 is the
        // lowest one praised here.
        eng::BitmapLabel* large = fx.probe().Balloons()[kNumBalloons - 1].pLabel;
        EXPECT_EQ(large->isVisible(), c.text[0] != 0) << c.multiplier;
        if (c.text[0])
        {
            EXPECT_EQ(large->getString(), c.text);
        }
    }
}

TEST(AtRest, TheFirstFullMeterShowsTheBoosterNoticeOnceThenIdles)
{
    BoardFixture fx;
    fx.Load(kOneMoveBoard);
    fx.SetPhrase("ABC");
    // The fixture marks the notice as already shown, so the flag is cleared to let the full meter
    // bring it up.
    g_bFirstTimeBoosterShown = false;
    fx.probe().MeterPercent() = 100;
    SetupAssetDirectories(); // the notice's pictures and close button
    fx.game->SetState(eGameState::AddTiles);
    fx.Frame();
    EXPECT_TRUE(g_bFirstTimeBoosterShown);
    // Idle is held as the pending state while the notice is up. Closing it must restore that state
    // within the tap itself, as no frame runs in between.
    EXPECT_EQ(fx.probe().PendingState(), eGameState::IdleEnter);
    EXPECT_EQ(fx.game->GetState(), eGameState::ShowInGameHelp);
    EXPECT_TRUE(fx.probe().HelpPopupShown());
    EXPECT_FALSE(fx.probe().BoardInput()) << "the board is frozen under the notice";
    ASSERT_TRUE(fx.probe().HelpPopupMenu());
    ASSERT_TRUE(fx.Tap(fx.probe().HelpPopupMenu()->getChildByTag(kTagHelpClose)));
    EXPECT_EQ(fx.game->GetState(), eGameState::IdleEnter);
    EXPECT_EQ(fx.probe().PendingState(), eGameState::None);
    EXPECT_FALSE(fx.probe().HelpPopupShown());
    EXPECT_EQ(fx.probe().HelpPopupNode(), nullptr);
    EXPECT_TRUE(fx.probe().BoardInput());
}
