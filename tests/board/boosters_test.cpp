// Boosters and the lightning: every booster's clamp and area at the board's edges and
// through holes, the points each scores, the activation from placing to the removal wave,
// the booster meter and the lightning list with its beams.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BoardFixture.h"
#include "engine/Node.h"

using boardfx::BoardFixture;
using boardfx::FirstRows;
using boardfx::Rows;

namespace
{

// States read-back with '4' on the cells for which marked(column, row) holds.
template <class F> std::string Expected(F marked)
{
    // Holes are tested first and print '.', as in the fixture's read-back, so a mark on a hole
    // makes the comparison fail even where marked() holds. The line break goes between rows but
    // not after the last, which lets the two strings be compared whole.
    std::string s;
    for (int r = 0; r < kBoardRows; ++r)
    {
        for (int c = 0; c < kBoardColumns; ++c)
            s += g_nGameBoard[Cell(c, r)] != 1 ? '.' : (marked(c, r) ? '4' : '0');
        if (r < 8)
            s += '\n';
    }
    return s;
}

} // namespace

TEST(Boosters, AreasAreClampedAtTheBoardEdges)
{
    struct Case
    {
        const char* name;
        // aimX and aimY are the cell asked for; targetX and targetY are where the clamp must put
        // it so that the area fits on the board. Type 2 reaches two cells each way, so (0, 0)
        // becomes (2, 2) and marks columns and rows 0 to 4. Type 4 reaches one, so (8, 8) becomes
        // (7, 7) and marks 6 to 8. Types 1 and 3 keep the aimed cell.
        int type, aimX, aimY, targetX, targetY;
        int x0, y0, x1, y1; // marked rectangle
    } cases[] = {
        {"dynamite at the top-left corner", 2, 0, 0, 2, 2, 0, 0, 4, 4},
        {"dynamite at the bottom-right corner", 2, 8, 8, 6, 6, 4, 4, 8, 8},
        {"dynamite at the left edge", 2, 0, 5, 2, 5, 0, 3, 4, 7},
        {"mallet at the bottom-right corner", 4, 8, 8, 7, 7, 6, 6, 8, 8},
        {"mallet at the bottom-left corner", 4, 0, 8, 1, 7, 0, 6, 2, 8},
        {"mallet inside", 4, 4, 3, 4, 3, 3, 2, 5, 4},
        {"hammer at a corner", 3, 0, 0, 0, 0, 0, 0, 0, 0},
        {"hammer at the far corner", 3, 8, 8, 8, 8, 8, 8, 8, 8},
        {"cannon at the right edge", 1, 8, 2, 8, 2, 8, 0, 8, 8},
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        fx.Load({});
        // The type has to be set before the aim, because the clamp in SetBoosterAnimPosition()
        // differs by type and the call is not given one.
        g_nCurrentBooster = c.type;
        fx.game->SetBoosterAnimPosition(c.aimX, c.aimY);
        EXPECT_EQ(fx.board().m_nTargetX, c.targetX) << c.name;
        EXPECT_EQ(fx.board().m_nTargetY, c.targetY) << c.name;
        fx.game->BoosterRemoveTiles();
        EXPECT_EQ(fx.States(),
                  Expected([&](int x, int y) { return x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1; }))
            << c.name;
        // The chosen booster is a global that outlives the fixture, so it goes back to -1, no
        // booster, before the next case.
        g_nCurrentBooster = -1;
    }
}

TEST(Boosters, QuadCannonClearsTheTargetRowAndColumn)
{
    BoardFixture fx;
    fx.Load({});
    g_nCurrentBooster = 5;
    fx.game->SetBoosterAnimPosition(0, 8);
    fx.game->BoosterRemoveTiles();
    EXPECT_EQ(fx.States(), Expected([](int x, int y) { return x == 0 || y == 8; }));
    // Nine cells in column 0 plus nine in row 8, less the shared corner (0, 8), which must be
    // scored once: 17 tiles at 20 points.
    EXPECT_EQ(fx.probe().Score(), 17 * 20);
    g_nCurrentBooster = -1;
}

TEST(Boosters, AimingThroughHoles)
{
    struct Case
    {
        int type;
        // Type 1 works on a whole column, so a hole still names a usable column; the other types
        // refuse a hole as their target.
        bool moves; // a touch on a hole moves the target
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}, {5, false}};
    for (const Case& c : cases)
    {
        BoardFixture fx;
        fx.Load({"0 1 2 0 . 2 0 1 2", "3 4 3 4 . 4 3 4 3"});
        g_nCurrentBooster = c.type;
        // The target starts in column 2 and the touch lands in column 4, so comparing the column
        // alone tells whether it moved.
        fx.board().m_nTargetX = 2;
        fx.board().m_nTargetY = 2;
        fx.game->SetState(eGameState::PlaceBooster);
        fx.Touch(4, 0);
        EXPECT_EQ(fx.board().m_nTargetX == 4, c.moves) << "type " << c.type;
        // A touch that moves the target, or is refused, must not also confirm it; placing goes on
        // in both cases.
        EXPECT_EQ(fx.game->GetState(), eGameState::PlaceBooster);
        g_nCurrentBooster = -1;
    }
}

TEST(Boosters, CannonThroughAColumnWithHolesClearsItsPlayableCells)
{
    BoardFixture fx;
    // Column 4 has holes in rows 0 and 1 and a bomb in row 2, which leaves seven playable cells:
    // the bomb and the six tiles below it.
    fx.Load({"0 1 2 0 . 2 0 1 2", "3 4 3 4 . 4 3 4 3", "1 2 0 1 !2 0 1 2 0"});
    g_nCurrentBooster = 1;
    fx.game->SetBoosterAnimPosition(4, 0);
    fx.game->BoosterRemoveTiles();
    // In the read-back '4' is a fading tile, '7' a bomb set to blast its row and '8' one set to
    // blast its column. The rest of row 2 is still '0' because BoosterRemoveTiles() only marks the
    // bomb; its blast runs in a later pass and is not in the 7 * 20 points below.
    EXPECT_EQ(FirstRows(fx.States(), 4), Rows({"0000.0000", "0000.0000", "000070000", "000040000"}))
        << "bombs hit by the cannon blast their rows";
    EXPECT_EQ(fx.probe().Score(), 7 * 20);
    g_nCurrentBooster = -1;
}

TEST(Boosters, BombsCaughtInAnAreaAlternateTheirBlasts)
{
    BoardFixture fx;
    fx.Load({"!0 1 !2 0 1 2 0 1 2", "!3 4 3 4 3 4 3 4 3", "1 2 0 1 2 0 1 2 0"});
    g_nCurrentBooster = 4;
    fx.game->SetBoosterAnimPosition(0, 0); // clamped to (1, 1)
    fx.game->BoosterRemoveTiles();
    // The area is walked row by row, and the bombs met take turns, starting with a column blast:
    // (0, 0) gets '8', (2, 0) gets '7' and (0, 1) gets '8'. Walking column by column would give 8,
    // 8, 7 in that same order of cells, so this also pins the order of the walk.
    EXPECT_EQ(FirstRows(fx.States(), 3), Rows({"847000000", "844000000", "444000000"}));
    g_nCurrentBooster = -1;
}

TEST(Boosters, PointsScoredStraightToTheScore)
{
    struct Case
    {
        const char* name;
        // The braces in each table row create an array that lives as long as the table, since the
        // table is initialised as an aggregate. The list only refers to that array and does not
        // own it.
        std::initializer_list<const char*> rows;
        // Points are tiles * 20 * multiplier. The striped bomb adds a bonus of 500 * multiplier
        // and takes all 81 cells: 1000 + 81 * 20 * 2 = 4240.
        int type, x, y, multiplier, points;
    } cases[] = {
        {"hammer on one tile", {}, 3, 4, 4, 3, 20 * 3},
        {"mallet on nine tiles", {}, 4, 4, 4, 1, 9 * 20},
        {"dynamite on 25 tiles", {}, 2, 4, 4, 2, 25 * 20 * 2},
        {"bomb booster on a striped bomb clears everything",
         {"* 1 2 0 1 2 0 1 2"},
         0,
         0,
         0,
         2,
         500 * 2 + 1620 * 2},
    };
    for (const Case& c : cases)
    {
        BoardFixture fx;
        fx.Load(c.rows);
        g_nCurrentBooster = c.type;
        fx.board().m_nMultiplier = c.multiplier;
        fx.probe().Score() = 0;
        // Booster points go straight to the score. If they were also left in the move's points,
        // the next wave would add them a second time.
        fx.board().m_nMovePoints = 0;
        fx.game->SetBoosterAnimPosition(c.x, c.y);
        fx.game->BoosterRemoveTiles();
        EXPECT_EQ(fx.probe().Score(), c.points) << c.name;
        EXPECT_EQ(fx.board().m_nMovePoints, 0) << c.name << ": not part of the move's points";
        g_nCurrentBooster = -1;
    }
}

TEST(Boosters, BombBoosterRemovesItsColourAndSetsOffItsBombs)
{
    BoardFixture fx;
    fx.Load({"4 !4 0 1 0 1 0 1 0", "3 0 3 0 3 0 3 0 3", "0 1 !4 1 0 1 0 1 0"});
    // Only colour 4 of the filler rows: rows 3, 5 and 7 hold 4s as well.
    g_nCurrentBooster = 0;
    fx.board().m_nMultiplier = 1;
    fx.game->SetBoosterAnimPosition(0, 0);
    // The list is built by hand because the test skips the activation states. The target itself,
    // cell 0, is left out of it, which is why the count below starts at cell 1.
    fx.board().BuildMatchingTileList();
    int fours = 0;
    for (int cell = 1; cell < kBoardCells; ++cell)
        fours += fx.board().m_sTiles[cell].GetColorType() == 4;
    EXPECT_EQ(fx.board().m_nNumLightning, fours) << "every tile of the colour but the target";
    fx.game->BoosterRemoveTiles();
    // The bomb at (1, 0) is met first and blasts its column, the one at (2, 2) second and blasts
    // its row.
    EXPECT_EQ(FirstRows(fx.States(), 3), Rows({"480000000", "000000000", "007000000"}));
    // The bonus is 100 here, and the target scores its 20 as well although it is not in the list,
    // hence fours + 1.
    EXPECT_EQ(fx.probe().Score(), 100 + 20 * (fours + 1));
    g_nCurrentBooster = -1;
}

TEST(Boosters, HammerOnABombSetsItOffDownItsColumn)
{
    BoardFixture fx;
    fx.Load({"0 1 !2 0 1 2 0 1 2"});
    g_nCurrentBooster = 3;
    fx.game->SetBoosterAnimPosition(2, 0);
    fx.game->BoosterRemoveTiles();
    // A lone bomb takes the first turn of the alternation, which is the column blast. Index 2 is
    // column 2 of row 0, as cells are numbered row * 9 + column.
    EXPECT_EQ(fx.board().m_sTiles[2].nState, kTileColumnBomb);
    g_nCurrentBooster = -1;
}

TEST(Boosters, ActivationWithTheLastMoveEndsWithNoMoves)
{
    BoardFixture fx;
    fx.Load({});
    // With one move left, the activation has to take the count to 0 and still let the removal wave
    // run, rather than stop as soon as no moves remain.
    fx.probe().Moves() = 1;
    g_nCurrentBooster = 4;
    fx.game->SetState(eGameState::PlaceBoosterEnter);
    fx.Frame();
    EXPECT_EQ(fx.game->GetState(), eGameState::PlaceBooster);
    EXPECT_NE(fx.probe().BoosterDimmer(), nullptr);
    fx.Touch(6, 2); // re-aims
    EXPECT_EQ(fx.game->GetState(), eGameState::PlaceBooster);
    // The second touch confirms because it hits the cell that is now the target. (6, 2) lies far
    // enough from the edges for type 4 that the clamp leaves it alone, so touch and target agree.
    fx.Touch(6, 2); // confirms on the target
    EXPECT_EQ(fx.game->GetState(), eGameState::ActivateBoosterEnter);
    ASSERT_TRUE(fx.RunUntilState(eGameState::SquashEnter, 500));
    EXPECT_EQ(fx.probe().Moves(), 0);
    EXPECT_EQ(g_nCurrentBooster, -1);
    EXPECT_EQ(fx.probe().Score(), 9 * 20);
    EXPECT_EQ(fx.probe().BoosterContainer(), nullptr);
    EXPECT_EQ(fx.probe().BoosterDimmer(), nullptr);
    // Entering MoveTilesEnter is the moment to look: the marked tiles have been taken away and
    // nothing has fallen into their cells yet. The area is columns 5 to 7 and rows 1 to 3 around
    // (6, 2).
    ASSERT_TRUE(fx.RunUntilState(eGameState::MoveTilesEnter, 500));
    for (int y = 1; y <= 3; ++y)
        for (int x = 5; x <= 7; ++x)
            EXPECT_EQ(fx.board().m_sTiles[Cell(x, y)].pSprite, nullptr) << "removed before the fall";
}

TEST(Boosters, BombBoosterActivationStrikesWithLightning)
{
    BoardFixture fx;
    fx.Load({"4 1 0 1 0 1 0 1 0"});
    // Counted before the strike, since the tiles are gone afterwards. The target at cell 0 is
    // included, so the score below needs no extra 1.
    int fours = 0;
    for (int cell = 0; cell < kBoardCells; ++cell)
        fours += fx.board().m_sTiles[cell].nKind == 4;
    g_nCurrentBooster = 0;
    fx.game->SetState(eGameState::PlaceBoosterEnter);
    fx.Frame();
    fx.Touch(0, 0);
    fx.Touch(0, 0);
    ASSERT_EQ(fx.game->GetState(), eGameState::ActivateBoosterEnter);
    bool sawLightning = false;
    // The cap of 500 frames turns a state machine that hangs into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 500 && fx.game->GetState() != eGameState::SquashEnter; ++i)
    {
        fx.Frame();
        // The step changes while the activation runs, so it is sampled after each frame and
        // remembered; by SquashEnter it can no longer be relied on.
        sawLightning = sawLightning || (fx.probe().BoosterStep() >= 2 && fx.probe().BoosterStep() <= 5);
    }
    EXPECT_EQ(fx.game->GetState(), eGameState::SquashEnter);
    EXPECT_TRUE(sawLightning);
    EXPECT_EQ(fx.probe().Score(), 100 + 20 * fours);
    EXPECT_TRUE(fx.Settle());
    for (int cell = 0; cell < kBoardCells; ++cell)
        EXPECT_NE(fx.board().m_sTiles[cell].nKind, 4) << "cell " << cell;
}

TEST(Boosters, CancellingReturnsTheBoosterUnlessItWasFree)
{
    for (bool free : {false, true})
    {
        BoardFixture fx;
        fx.Load({});
        // Choosing a booster has already taken it out of the stock, so a cancel must put one back:
        // 0 becomes 1. A free booster never came from the stock, and the count stays 0.
        g_nBoosterCounts[2] = 0; // taken from the stock when chosen
        g_nCurrentBooster = 2;
        fx.probe().FreeBooster() = free;
        fx.game->SetState(eGameState::PlaceBoosterEnter);
        fx.Frame();
        fx.game->SetState(eGameState::PlaceBoosterExit);
        fx.Frame();
        EXPECT_EQ(fx.game->GetState(), eGameState::IdleEnter);
        EXPECT_EQ(g_nBoosterCounts[2], free ? 0 : 1);
        EXPECT_EQ(g_nCurrentBooster, -1);
        EXPECT_EQ(fx.probe().BoosterDimmer(), nullptr);
        // Cancelling costs no move: the count is still the fixture's 20.
        EXPECT_EQ(fx.probe().Moves(), 20);
    }
}

TEST(Meter, FillsWithTheScoreAndNeverShrinks)
{
    BoardFixture fx;
    eng::Node* preview = eng::Node::create();
    fx.game->addChild(preview);
    fx.probe().MeterPreview() = preview;
    fx.probe().TargetScore() = 1000;
    fx.probe().MeterStart() = 0;
    fx.game->CalcScoreThreshold();
    EXPECT_EQ(fx.probe().MeterSpan(), 500);
    // With six colours the meter fills on a quarter of the target score instead of half: 1000
    // gives 250 rather than 500. Five colours are restored afterwards, and the steps rely on that
    // span of 500.
    fx.board().m_nColors = 6;
    fx.game->CalcScoreThreshold();
    EXPECT_EQ(fx.probe().MeterSpan(), 250);
    fx.board().m_nColors = 5;
    fx.game->CalcScoreThreshold();

    // The steps share one fixture and their order matters, since the meter carries its best value
    // along. With a span of 500, a score of 125 gives 25 percent and a scale of 0.4 + 0.6 * 0.25 =
    // 0.55; 600 would be 120 percent and is capped at 100. Visibility follows the percentage from
    // before the update: hidden at 0, shown in between, hidden once it was already 100.
    struct Step
    {
        int score, percent;
        float scale;
        bool previewShown;
    } steps[] = {
        {0, 0, 1.f, false},
        {125, 25, 0.55f, false}, // shown only from the next update, once the meter has started
        {250, 50, 0.7f, true},
        {100, 50, 0.7f, true}, // the score fell: the meter keeps its best
        {600, 100, 1.0f, true},
        {700, 100, 1.0f, false},
    };
    for (const Step& s : steps)
    {
        fx.probe().Score() = s.score;
        fx.game->UpdateScore();
        EXPECT_EQ(fx.probe().MeterPercent(), s.percent) << "score " << s.score;
        EXPECT_NEAR(preview->getScale(), s.scale, 1e-5) << "score " << s.score;
        EXPECT_EQ(preview->isVisible(), s.previewShown) << "score " << s.score;
    }
}

TEST(Meter, EachFreeBoosterNeedsMorePointsThanTheLast)
{
    BoardFixture fx;
    fx.Load({});
    eng::Node* preview = eng::Node::create();
    fx.game->addChild(preview);
    fx.probe().MeterPreview() = preview;
    fx.probe().TargetScore() = 1000;
    fx.game->CalcScoreThreshold();
    fx.probe().Score() = 500;
    fx.game->UpdateScore();
    ASSERT_EQ(fx.probe().MeterPercent(), 100);

    // Use the free booster: a hammer.
    fx.probe().FreeBooster() = true;
    g_nCurrentBooster = 3;
    // Aiming is skipped by entering the activation directly; where the hammer lands does not
    // matter to the meter.
    fx.game->SetState(eGameState::ActivateBoosterEnter);
    ASSERT_TRUE(fx.RunUntilState(eGameState::SquashEnter, 500));
    EXPECT_FALSE(fx.probe().FreeBooster());
    EXPECT_EQ(fx.probe().MeterStart(), fx.probe().Score());
    // The next span grows by the score at which the meter restarts. If the hammer brings the score
    // to 520, the span becomes 1020, and half a fill then takes 510 points instead of 250.
    EXPECT_EQ(fx.probe().MeterSpan(), 500 + fx.probe().Score());
    EXPECT_EQ(fx.probe().MeterPercent(), 0);

    fx.probe().Score() = fx.probe().MeterStart() + fx.probe().MeterSpan() / 2;
    fx.game->UpdateScore();
    EXPECT_EQ(fx.probe().MeterPercent(), 50) << "the second fill needs more than the first's 500 points";
    EXPECT_GT(fx.probe().MeterSpan() / 2, 500 / 2);
}

TEST(Meter, SpecialPhaseHidesTheMeter)
{
    BoardFixture fx;
    eng::Node* preview = eng::Node::create();
    fx.game->addChild(preview);
    fx.probe().MeterPreview() = preview;
    fx.probe().MeterPercent() = 40;
    fx.board().m_bSpecialPhase = true;
    // Without the special phase this score would move the meter; the 40 percent must survive
    // untouched while the preview is hidden.
    fx.probe().Score() = 900;
    fx.game->UpdateScore();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(fx.probe().MeterPercent(), 40);
}

TEST(Lightning, BeamsRunFromTheCentreToEachListedTile)
{
    BoardFixture fx;
    fx.Load({});
    fx.board().m_nTargetX = 4;
    fx.board().m_nTargetY = 4;
    fx.board().m_nNumLightning = 2;
    // Each entry is column, row and cell index, which must agree: column 8 of row 4 is 4 * 9 + 8 =
    // 44.
    fx.board().m_sLightning[0] = {4, 0, 4};
    fx.board().m_sLightning[1] = {8, 4, 44};
    const eng::Vec2 p = GetPositionFromTilePos(4, 4);

    CSceneGame::SBeam up = fx.game->GetLightningBeam(0);
    const eng::Vec2 t0 = GetPositionFromTilePos(4, 0);
    EXPECT_FLOAT_EQ(up.position.x, (p.x + t0.x) / 2);
    EXPECT_FLOAT_EQ(up.position.y, (p.y + t0.y) / 2);
    EXPECT_NEAR(up.fScale, 336.f * 1.76f / 720.f, 1e-4);
    // Up at 180 and right at -90 mean that an unrotated beam points down and positive angles turn
    // clockwise.
    EXPECT_NEAR(up.fRotation, 180.f, 1e-3);

    CSceneGame::SBeam right = fx.game->GetLightningBeam(1);
    EXPECT_NEAR(right.fRotation, -90.f, 1e-3);
    // The index is taken modulo the list length, so with two entries beam 3 repeats beam 1.
    CSceneGame::SBeam wrapped = fx.game->GetLightningBeam(3);
    EXPECT_FLOAT_EQ(wrapped.fRotation, right.fRotation) << "beams beyond the list wrap around it";
}

TEST(Lightning, StripedSwapRunsThroughTheLightningStatesIntoTheWave)
{
    BoardFixture fx;
    fx.Load({"* 4 0 1 0 1 0 1 0"});
    fx.SetSwap(1, 0, 0, 0);
    // The tiles are placed as they stand after a swap, and the flag tells the evaluation that a
    // swap led here. Cell (1, 0) holds the colour and (0, 0) the striped bomb.
    fx.board().m_bSwapFlag = true;
    fx.game->SetState(eGameState::EvaluateBoardEnter);
    fx.Frame();
    ASSERT_EQ(fx.game->GetState(), eGameState::LightningEnter);
    EXPECT_GT(fx.board().m_nNumLightning, 0);
    ASSERT_TRUE(fx.RunUntilState(eGameState::EvaluateBoard, 300));
    // The list must be empty once the strike has handed over to the evaluation, and the whole swap
    // costs a single move, 20 to 19.
    EXPECT_EQ(fx.board().m_nNumLightning, 0);
    EXPECT_EQ(fx.probe().BoosterContainer(), nullptr);
    EXPECT_EQ(fx.probe().Moves(), 19);
    ASSERT_TRUE(fx.RunUntilState(eGameState::MoveTilesEnter, 300));
    EXPECT_GT(fx.probe().Score(), 500);
}

TEST(SpecialPhase, SetsOffTheRemainingBombsOneAfterAnother)
{
    BoardFixture fx;
    fx.Load({"!1 0 1 0 1 0 1 0 !2"});
    fx.board().m_sTiles[0].nFlags = kTileFlagColumnBomb;
    // Any leftover other than 0 would do; it shows that the phase starts with the move's points
    // cleared.
    fx.board().m_nMovePoints = 77;
    fx.game->SetState(eGameState::TriggerSpecialEnter);
    fx.Frame();
    EXPECT_TRUE(fx.board().m_bSpecialPhase);
    EXPECT_EQ(fx.board().m_nMovePoints, 0);
    EXPECT_EQ(fx.game->GetState(), eGameState::SquashEnter);
    EXPECT_EQ(fx.board().m_sTiles[0].nState, kTileColumnBomb);
    // The second bomb must wait its turn, so it is still at rest while the first one goes off.
    EXPECT_EQ(fx.board().m_sTiles[8].nState, kTileRest) << "one bomb per wave";

    fx.Load({"0 1 0 1 0 1 0 1 0"});
    fx.game->SetState(eGameState::TriggerSpecialEnter);
    fx.Frame();
    EXPECT_EQ(fx.game->GetState(), eGameState::TriggerSpecial) << "no bomb left: on to the move bonus";
}

TEST(Boosters, AreasSkipHoles)
{
    struct Case
    {
        int type, x, y;
        // Type 4 at (1, 1) covers 9 cells, 4 of them holes, leaving 5. Type 2 is clamped to (2, 2)
        // and covers 25, less the same 4, leaving 21. Type 5 at (0, 2) has 7 playable cells in
        // column 0 and 8 in row 2, with the crossing counted once: 14.
        int marked;
    } cases[] = {{4, 1, 1, 5}, {2, 0, 0, 21}, {5, 0, 2, 14}};
    for (const Case& c : cases)
    {
        BoardFixture fx;
        fx.Load({". . 2 0 1 2 0 1 2", ". 4 3 4 3 4 3 4 3", "1 . 0 1 2 0 1 2 0"});
        g_nCurrentBooster = c.type;
        fx.game->SetBoosterAnimPosition(c.x, c.y);
        fx.game->BoosterRemoveTiles();
        int marked = 0;
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            marked += fx.board().m_sTiles[cell].nState == kTileFading;
            if (g_nGameBoard[cell] != 1)
            {
                // A hole must stay at rest; a mark on it would start a removal where there is no
                // tile.
                EXPECT_EQ(fx.board().m_sTiles[cell].nState, kTileRest);
            }
        }
        EXPECT_EQ(marked, c.marked) << "type " << c.type;
        EXPECT_EQ(fx.probe().Score(), 20 * c.marked);
        g_nCurrentBooster = -1;
    }
}
