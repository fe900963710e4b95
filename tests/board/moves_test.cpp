// Valid moves, hints and shuffling: the move list and its scratch board, bomb pairs listed
// but not counted, the shuffle keeping the tiles and always ending with a move, the hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "BoardFixture.h"

using boardfx::BoardFixture;

namespace
{

// (r + c) mod 5: no swap makes a line.
const std::initializer_list<const char*> kNoMoveBoard = {
    "0 1 2 3 4 0 1 2 3", "1 2 3 4 0 1 2 3 4", "2 3 4 0 1 2 3 4 0", "3 4 0 1 2 3 4 0 1", "4 0 1 2 3 4 0 1 2",
    "0 1 2 3 4 0 1 2 3", "1 2 3 4 0 1 2 3 4", "2 3 4 0 1 2 3 4 0", "3 4 0 1 2 3 4 0 1",
};

// Pairs each tile's kind with its letter and drops the position, so two boards compare equal when
// the same tiles lie in different cells. Duplicates count, and holes are left out.
std::multiset<std::pair<int, char>> TileMultiset(const CSceneGame* game)
{
    std::multiset<std::pair<int, char>> tiles;
    for (int cell = 0; cell < kBoardCells; ++cell)
        if (g_nGameBoard[cell] == 1)
            tiles.insert({game->Board().m_sTiles[cell].nKind, game->Board().m_sTiles[cell].cLetter});
    return tiles;
}

// A pair is listed exactly when it is two regular bombs or its trial on the whole scratch
// board makes a line.
void ExpectListMatchesTrials(CSceneGame* game)
{
    // The build leaves the tile kinds on the scratch board, where the trials below read and swap
    // them, so it has to run first.
    Probe(game).Board().BuildValidMoveList();
    int* s = Probe(game).Board().m_nScratchBoard;
    for (int cell = 0; cell < kBoardCells; ++cell)
        for (int other : {cell + 1, cell + kBoardColumns})
        {
            // Cell 8 plus 1 is cell 9, the start of the next row, and cell 72 plus 9 is 81, past
            // the end. Both are skipped before the scratch board is read at other.
            if ((other == cell + 1 && ColumnOf(cell) == kBoardColumns - 1) || other >= kBoardCells)
                continue;
            const bool bombs = s[cell] >= 8 && s[cell] <= 14 && s[other] >= 8 && s[other] <= 14;
            bool line = false;
            // Swapping equal kinds changes nothing, yet a trial would still report a line already
            // standing elsewhere. Such a pair is expected to be unlisted unless both are regular
            // bombs.
            if (!bombs && s[cell] != s[other])
            {
                std::swap(s[cell], s[other]);
                line = Probe(game).Board().EvaluateScratchBoard();
                // Undone before the next pair, so that each trial starts from the same board.
                std::swap(s[cell], s[other]);
            }
            EXPECT_EQ(Probe(game).Board().IsMoveInValidMoveList(ColumnOf(cell), RowOf(cell), ColumnOf(other),
                                                                RowOf(other)),
                      bombs || line)
                << "cell " << cell << " with " << other;
        }
}

} // namespace

TEST(ValidMoves, BoardWithoutMovesListsNothing)
{
    BoardFixture fx;
    fx.Load(kNoMoveBoard);
    EXPECT_EQ(fx.board().BuildValidMoveList(), 0);
    EXPECT_EQ(fx.board().m_nNumValidMoves, 0);
}

TEST(ValidMoves, TwoAdjacentBombsAreListedButNotCounted)
{
    BoardFixture fx;
    fx.Load(kNoMoveBoard);
    fx.board().m_sTiles[Cell(4, 4)].nKind = 8;
    fx.board().m_sTiles[Cell(5, 4)].nKind = kTileBlackBomb;
    EXPECT_EQ(fx.board().BuildValidMoveList(), 0) << "the board still needs a shuffle";
    ASSERT_EQ(fx.board().m_nNumValidMoves, 1) << "but the pair can be hinted";
    // An entry holds column and row of the first cell, then of the second. The lookup below passes
    // the two cells in reverse and must still find it.
    const int* m = fx.board().m_nValidMoves[0];
    EXPECT_EQ(std::make_tuple(m[0], m[1], m[2], m[3]), std::make_tuple(4, 4, 5, 4));
    EXPECT_TRUE(fx.board().IsMoveInValidMoveList(5, 4, 4, 4)) << "pairs are normalised";
}

TEST(ValidMoves, ListedPairsAreNormalisedUniqueAndWithinBounds)
{
    for (long seed : {3L, 11L, 42L, 97L})
    {
        BoardFixture fx(seed);
        fx.Load({});
        // Random kinds may leave lines standing. The trial looks at the whole board, so an unequal
        // swap that does not break such a line counts as a move too.
        for (int cell = 0; cell < kBoardCells; ++cell)
            fx.board().m_sTiles[cell].nKind = KvRandomInt(5);
        // Cells 10 and 11 are columns 1 and 2 of row 1, so kinds 9 and 12 give every seed one
        // adjacent pair of regular bombs.
        fx.board().m_sTiles[10].nKind = 9;
        fx.board().m_sTiles[11].nKind = 12;
        // The return value leaves bomb pairs out while m_nNumValidMoves includes them, so found
        // may be smaller than count.
        const int found = fx.board().BuildValidMoveList();
        const int count = fx.board().m_nNumValidMoves;
        EXPECT_LE(found, count);
        EXPECT_LE(count, 144);
        std::set<std::tuple<int, int, int, int>> seen;
        for (int i = 0; i < count; ++i)
        {
            const int* m = fx.board().m_nValidMoves[i];
            const bool right = m[1] == m[3] && m[2] == m[0] + 1;
            const bool down = m[0] == m[2] && m[3] == m[1] + 1;
            EXPECT_TRUE(right || down) << "first cell is the left or upper one";
            EXPECT_TRUE(seen.insert({m[0], m[1], m[2], m[3]}).second) << "listed twice";
        }
        EXPECT_TRUE(fx.board().IsMoveInValidMoveList(2, 1, 1, 1)) << "the bomb pair, seed " << seed;
        ExpectListMatchesTrials(fx.game);
        // And on the same tiles once shuffled to rest (no line standing).
        fx.game->ShuffleBoard();
        ExpectListMatchesTrials(fx.game);
    }
}

TEST(ValidMoves, ScratchBoardLinesBreakAtHolesAndDoNotMixBombs)
{
    struct Case
    {
        const char* row;
        bool line;
    } cases[] = {
        {"2 2 2 0 1 0 1 0 1", true},
        {"2 2 . 2 1 0 1 0 1", false}, // the real evaluation joins these; the trial does not
        {"2 2 !2 0 1 0 1 0 1", false},
        {"* * * 0 1 0 1 0 1", true},
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        fx.Load({c.row});
        // Filled by hand instead of through BuildValidMoveList, to test the evaluation alone. A
        // hole arrives as kind -1 and !2 as kind 10, so the third case reads 2 2 10.
        for (int cell = 0; cell < kBoardCells; ++cell)
            fx.board().m_nScratchBoard[cell] = fx.board().m_sTiles[cell].nKind;
        EXPECT_EQ(fx.board().EvaluateScratchBoard(), c.line) << c.row;
    }
}

TEST(ValidMoves, StripedBombSwapsAreListedOnlyWhenTheTrialMakesALine)
{
    BoardFixture fx;
    fx.Load(kNoMoveBoard);
    // Cell 0 has a 1 to its right and a 1 below. Moving the striped bomb to either place lines up
    // nothing, and unlike two regular bombs it gets no entry without a line.
    fx.board().m_sTiles[0].nKind = kTileStripedBomb;
    EXPECT_EQ(fx.board().BuildValidMoveList(), 0);
    EXPECT_FALSE(fx.board().IsMoveInValidMoveList(0, 0, 1, 0));
}

// Kind 1 on cell 2 would complete 1 1 1 in the top row and is refused; kind 0 there touches a 1, a
// 2 and a 3 and is accepted. Kind 3 on Cell(1, 1), between two 3s, is expected to be accepted as
// well.
TEST(ValidMoves, IsSwapSafe)
{
    BoardFixture fx;
    fx.Load({
        "1 1 0 2 2 . 3 0 1",
        "3 4 3 4 3 4 3 4 3",
        "2 1 0 1 2 0 1 2 0",
    });
    struct Case
    {
        int kind, cell;
        bool safe;
    } cases[] = {
        {1, 2, false},                        // two 1s on its left
        {0, 2, true},          {2, 5, false}, // a hole is never safe
        {3, Cell(1, 1), true}, {1, Cell(3, 2), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fx.board().IsSwapSafe(c.kind, c.cell), c.safe) << "kind " << c.kind << " cell " << c.cell;
}

TEST(Shuffle, KeepsTheTilesAndAlwaysEndsWithAMove)
{
    for (long seed : {1L, 2L, 3L, 8L, 13L, 21L})
    {
        BoardFixture fx(seed);
        fx.Load(kNoMoveBoard);
        // Every seventh cell gets a letter, such as H on cell 7 and C on cell 28, so the
        // comparison also covers letters staying with their kind.
        for (int cell = 0; cell < kBoardCells; cell += 7)
            fx.board().m_sTiles[cell].cLetter = static_cast<char>('A' + cell % 26);
        fx.board().m_sTiles[40].nKind = 10; // a bomb travels too
        const auto before = TileMultiset(fx.game);
        const int hint = fx.game->ShuffleBoard();
        EXPECT_EQ(TileMultiset(fx.game), before) << "seed " << seed;
        // Rebuilding the list also refreshes m_nNumValidMoves, the upper bound for the returned
        // hint index.
        EXPECT_GT(fx.board().BuildValidMoveList(), 0) << "seed " << seed;
        EXPECT_GE(hint, 0);
        EXPECT_LT(hint, fx.board().m_nNumValidMoves);
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            // The stored column and row must already name the new cell while the sprites are still
            // sliding.
            const STileInfo& t = fx.board().m_sTiles[cell];
            EXPECT_EQ(t.nX, ColumnOf(cell));
            EXPECT_EQ(t.nY, RowOf(cell));
        }
        // Every tile slides to its new cell in 0.4 s.
        fx.StepActions(40);
        // The frames above ran engine actions only, so this single call has to find no tile busy.
        EXPECT_EQ(fx.game->ProcessTiles(), 0);
        for (int cell = 0; cell < kBoardCells; ++cell)
            EXPECT_EQ(fx.board().m_sTiles[cell].pSprite->getPosition(),
                      GetPositionFromTilePos(ColumnOf(cell), RowOf(cell)));
    }
}

TEST(Shuffle, ShufflesAroundHoles)
{
    BoardFixture fx(9);
    fx.Load({". 1 2 3 4 0 1 2 .", "1 2 3 4 0 1 2 3 4", ". 3 4 0 1 2 3 4 ."});
    const auto before = TileMultiset(fx.game);
    fx.game->ShuffleBoard();
    EXPECT_EQ(TileMultiset(fx.game), before);
    // Cells 0 and 8 are the ends of row 0, and 18 and 26 those of row 2.
    for (int cell : {0, 8, 18, 26})
        EXPECT_EQ(fx.board().m_sTiles[cell].pSprite, nullptr) << "holes stay empty";
}

TEST(Shuffle, ABoardAtRestWithoutMovesIsShuffledAndPlayResumes)
{
    BoardFixture fx(4);
    fx.Load(kNoMoveBoard);
    fx.SetPhrase("Q"); // a letter still to find: a solved phrase goes to its finale instead
    fx.game->SetState(eGameState::AddTiles);
    fx.Frame();
    EXPECT_EQ(fx.game->GetState(), eGameState::ShuffleEnter);
    // Each wait is capped at 200 frames, 2 s, so a state that never comes fails the test instead
    // of hanging it.
    ASSERT_TRUE(fx.RunUntilState(eGameState::ShuffleMove, 200));
    ASSERT_TRUE(fx.RunUntilState(eGameState::Idle, 200));
    EXPECT_GT(fx.board().BuildValidMoveList(), 0);
    EXPECT_EQ(fx.probe().Moves(), 20) << "a shuffle costs no move";
    EXPECT_EQ(fx.probe().ShuffleDimmer(), nullptr);
}

TEST(Hint, ShownAfterEightIdleSecondsAndCancelledByATouch)
{
    BoardFixture fx;
    // Swapping columns 3 and 4 turns 0 3 3 1 3 into 0 3 3 3 1, so at least one move is listed.
    fx.Load({"0 3 3 1 3 1 0 1 0"});
    ASSERT_GT(fx.board().BuildValidMoveList(), 0);
    fx.board().m_nHintMove = 0;
    fx.game->SetState(eGameState::IdleEnter);
    // 790 frames are 7.9 s, just short of the wait; the 20 that follow bring it to 8.1 s.
    for (int i = 0; i < 790; ++i)
        fx.Frame();
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
    for (int i = 0; i < 20; ++i)
        fx.Frame();
    EXPECT_EQ(fx.game->GetState(), eGameState::Hint);
    const int* m = fx.board().m_nValidMoves[0];
    EXPECT_EQ(fx.board().m_sTiles[Cell(m[0], m[1])].nState, kTileHint);
    EXPECT_EQ(fx.board().m_sTiles[Cell(m[2], m[3])].nState, kTileHint);

    // Stops 0.3 s further into the pulse, so the cancel has to restore state and scale midway.
    fx.StepActions(30);
    fx.game->CancelHints();
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        EXPECT_EQ(fx.board().m_sTiles[cell].nState, kTileRest);
        EXPECT_FLOAT_EQ(fx.board().m_sTiles[cell].pSprite->getScale(), 1.f);
    }
}

TEST(Hint, PulseLastsItsFullLengthThenIdleResumes)
{
    BoardFixture fx;
    fx.Load({"0 3 3 1 3 1 0 1 0"});
    fx.board().BuildValidMoveList();
    fx.board().m_nHintMove = 0;
    fx.game->SetState(eGameState::HintEnter);
    fx.Frame();
    ASSERT_EQ(fx.game->GetState(), eGameState::Hint);
    int frames = 0;
    // The cap ends the loop if the state never changes, and the upper bound then fails. 208 to 210
    // frames are 2.08 to 2.10 s.
    while (fx.game->GetState() == eGameState::Hint && frames < 400)
    {
        fx.Frame();
        ++frames;
    }
    EXPECT_GE(frames, 208);
    EXPECT_LE(frames, 210);
    EXPECT_EQ(fx.game->GetState(), eGameState::IdleEnter);
}

TEST(Hint, NotShownDuringTheTutorialOrWithoutMoves)
{
    // The first run has moves listed but the tutorial mode set, the second no tutorial and an
    // empty list, so each condition must hold the hint back by itself.
    for (bool tutorial : {true, false})
    {
        BoardFixture fx;
        fx.Load(kNoMoveBoard);
        fx.board().BuildValidMoveList();
        if (tutorial)
        {
            fx.Load({"0 3 3 1 3 1 0 1 0"});
            fx.board().BuildValidMoveList();
            fx.board().m_nTutorialMode = 1;
        }
        fx.game->SetState(eGameState::IdleEnter);
        for (int i = 0; i < 1000; ++i)
            fx.Frame();
        EXPECT_EQ(fx.game->GetState(), eGameState::Idle) << (tutorial ? "tutorial" : "no moves");
    }
}
