// The game screen played through touches: swaps that match and those that do not, swipes
// that select nothing, far swipes, and the quit question of the back key.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <fstream>

#include "SceneFixture.h"
#include "screens/SceneLevelSelect.h"

using scenefx::SceneFixture;

namespace
{

// Swapping (2,0) with (3,0) lines up three tiles of colour 0 in row 0.
const char* const kMatchRow = "0 0 1 0 2 3 4 2 3";

} // namespace

// The loaded row goes from 0 0 1 0 to 0 0 0 1, so the swap stands and costs one move. The counter
// and its label are both read at the end, because the label would go stale if the HUD were not
// refreshed after the charge.
TEST(Play, AMatchingSwapUsesAMoveAndScores)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    fx.Load({kMatchRow});
    fx.probe().Moves() = 20;
    const int score = fx.probe().Score();
    fx.Swipe(2, 0, 3, 0);
    EXPECT_EQ(fx.game->GetState(), eGameState::SwapTiles) << "the two tiles slide";
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));
    EXPECT_EQ(fx.probe().Moves(), 19);
    EXPECT_GT(fx.probe().Score(), score);
    EXPECT_EQ(fx.probe().MovesLabel()->getString(), "19");
}

TEST(Play, ASwapWithoutALineIsSwappedBackForFree)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    fx.Load({});
    fx.probe().Moves() = 20;
    const std::string before = fx.Kinds();
    fx.Swipe(0, 0, 1, 0);
    bool restored = false;
    // RunUntil would step past RestoreTiles unnoticed, so the loop looks at the state before each
    // frame and remembers the sighting. It gives up after 200 frames; the Idle check below then
    // tells a finished swap from a stuck one.
    for (int i = 0; i < 200 && fx.game->GetState() != eGameState::Idle; ++i)
    {
        restored = restored || fx.game->GetState() == eGameState::RestoreTiles;
        fx.Frames();
    }
    EXPECT_TRUE(restored) << "the tiles slide back";
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
    EXPECT_EQ(fx.Kinds(), before);
    EXPECT_EQ(fx.probe().Moves(), 20);
    EXPECT_EQ(fx.probe().Score(), 0);
}

// The distances in columns and rows are equal in each case (0 and 0, 1 and 1, 2 and 2, 1 and 1),
// so neither direction wins and no partner is picked. One fixture serves the four cases, which
// works because none of them may change the board or the moves.
TEST(Play, SwipesThatEndOnTheSameCellOrDiagonallySwapNothing)
{
    struct Case
    {
        int c1, r1, c2, r2;
    } cases[] = {{2, 0, 2, 0}, {2, 0, 3, 1}, {4, 4, 2, 6}, {0, 8, 1, 7}};
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    // With this row, a swipe from (2,0) to (3,1) taken as a move to the right would make a line
    // and cost a move, so the checks below would notice it.
    fx.Load({kMatchRow});
    fx.probe().Moves() = 20;
    const std::string before = fx.Kinds();
    for (const Case& c : cases)
    {
        fx.Swipe(c.c1, c.r1, c.c2, c.r2);
        EXPECT_EQ(fx.board().m_nSwapX1, -1) << c.c1 << "," << c.r1 << " -> " << c.c2 << "," << c.r2;
        EXPECT_EQ(fx.board().m_nSwapX2, -1);
        ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 5));
        EXPECT_EQ(fx.Kinds(), before);
        EXPECT_EQ(fx.probe().Moves(), 20);
    }
}

// The press cell and the direction decide the swap, not the distance: from (2,0) to (6,0) the
// partner is (3,0), from (4,7) to (4,0) it is (4,6). Both axes are tried both ways. A case ends
// with its swap still pending, so the next one needs a fresh fixture.
TEST(Play, AFarSwipeSwapsWithTheNeighbourInItsDirection)
{
    struct Case
    {
        int c1, r1, c2, r2; // press and release cells
        int nx, ny;         // the partner the swap must take
    } cases[] = {{2, 0, 6, 0, 3, 0}, {3, 0, 0, 0, 2, 0}, {4, 1, 4, 8, 4, 2}, {4, 7, 4, 0, 4, 6}};
    for (const Case& c : cases)
    {
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        fx.Load({kMatchRow});
        const eng::Vec2 a = GetPositionFromTilePos(c.c1, c.r1);
        const eng::Vec2 b = GetPositionFromTilePos(c.c2, c.r2);
        fx.harness().drag(a, b, 6);
        EXPECT_EQ(fx.board().m_nSwapX1, c.c1);
        EXPECT_EQ(fx.board().m_nSwapY1, c.r1);
        EXPECT_EQ(fx.board().m_nSwapX2, c.nx) << c.c1 << "," << c.r1 << " -> " << c.c2 << "," << c.r2;
        EXPECT_EQ(fx.board().m_nSwapY2, c.ny);
        EXPECT_EQ(fx.game->GetState(), eGameState::SwapTilesEnter);
    }
}

// The same matching swipe is made three times. It is refused with no moves, refused again with 5
// moves but the UI disabled, and taken once the UI is enabled. The last step shows that the first
// two were stopped by the locks and not by a swipe that misses.
TEST(Play, TouchesAreIgnoredWithoutMovesOrWhileTheBoardIsFrozen)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    fx.Load({kMatchRow});
    fx.probe().Moves() = 0;
    fx.Swipe(2, 0, 3, 0);
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
    fx.probe().Moves() = 5;
    fx.game->DisableUI();
    fx.Swipe(2, 0, 3, 0);
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
    fx.game->EnableUI();
    fx.Swipe(2, 0, 3, 0);
    EXPECT_NE(fx.game->GetState(), eGameState::Idle);
}

TEST(Play, TheBackKeyAsksBeforeLeavingAndNoReturnsToPlay)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    fx.harness().pressBack();
    fx.Frames(2);
    EXPECT_EQ(fx.game->GetState(), eGameState::CheckForExit);
    ASSERT_NE(fx.probe().PopupNode(), nullptr);
    EXPECT_FALSE(fx.probe().BoardInput());
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitClose)));
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 5));
    EXPECT_EQ(fx.probe().PopupNode(), nullptr);
    EXPECT_TRUE(fx.probe().BoardInput());

    // The menu button opens the menu rollout instead; the back key closes it again.
    ASSERT_TRUE(fx.Tap(fx.probe().HudMenu()->getChildByTag(kTagHudMenu)));
    ASSERT_TRUE(fx.RunUntil(eGameState::ShowMenu, 60));
    fx.harness().pressBack();
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 60));

    // Okay leaves for the map, saving first.
    fx.harness().pressBack();
    fx.Frames(2);
    const std::string save = fx.harness().documentsDir() + kSaveFileName;
    // A save left by an earlier step would satisfy the check below, so it is deleted first. The
    // file may be missing, which is why the result of remove is ignored.
    std::remove(save.c_str());
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitOkay)));
    fx.Frames(3);
    EXPECT_TRUE(std::ifstream(save).good()) << "saved on leaving";
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    // front() on an empty list is undefined, so the children are checked before the cast. The
    // director is asked because the game screen is no longer the running one.
    ASSERT_TRUE(running && !running->getChildren().empty());
    EXPECT_TRUE(dynamic_cast<CSceneLevelSelect*>(running->getChildren().front()))
        << "the level's map, not the level again";
}

TEST(Play, TouchesFindTheCellUnderTheFingerAtAnyWindowSize)
{
    struct Size
    {
        int w, h;
    } sizes[] = {{768, 1024}, {480, 640}, {1536, 2048}};
    for (const Size& size : sizes)
    {
        SceneFixture fx(1, 0, eng::Backend::Null, 99, size.w, size.h);
        ASSERT_TRUE(fx.Start());
        // 0.4 of a tile stays within the half tile that belongs to the cell: with a tile 80 wide
        // the touch lands 32 from the centre and the border is at 40. The width is read after
        // Start because it is scaled to the window.
        const float reach = 0.4f * static_cast<float>(g_nScaledTileWidth);
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardColumns; ++c)
            {
                const eng::Vec2 centre = GetPositionFromTilePos(c, r);
                for (const eng::Vec2& d :
                     {eng::Vec2(0, 0), eng::Vec2(-reach, reach), eng::Vec2(reach, -reach)})
                {
                    int column = -1, row = -1;
                    fx.game->GetCellFromTouch(centre + d, column, row);
                    ASSERT_EQ(column, c) << size.w << "x" << size.h << " cell " << c << "," << r;
                    ASSERT_EQ(row, r) << size.w << "x" << size.h << " cell " << c << "," << r;
                }
            }
        // Off the board the nearest edge cell is taken.
        int column = -1, row = -1;
        // y grows upwards while rows are counted from the top: a point just under the upper edge
        // gives row 0, and one at height 1 gives row 8, the last.
        fx.game->GetCellFromTouch(eng::Vec2(1.f, static_cast<float>(size.h - 2)), column, row);
        EXPECT_EQ(column, 0);
        EXPECT_EQ(row, 0);
        fx.game->GetCellFromTouch(eng::Vec2(static_cast<float>(size.w - 1), 1.f), column, row);
        EXPECT_EQ(column, 8);
        EXPECT_EQ(row, 8);
    }
}

// The order matters: fill the meter, tap the button, aim, confirm, then let the board settle. The
// stock of the earned type is noted first and compared at the end, while the move counter has to
// drop from 10 to 9.
TEST(Play, TheFullMeterButtonPlacesTheFreeBoosterByTouch)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    const int counts = g_nBoosterCounts[fx.probe().EarnedType()];
    fx.probe().Moves() = 10;
    fx.probe().MeterPercent() = 100;
    fx.game->EnableUI();
    eng::Node* button = fx.probe().HudMenu()->getChildByTag(kTagHudFreeBooster);
    ASSERT_TRUE(button && button->isVisible());
    ASSERT_TRUE(fx.Tap(button));
    fx.Frames(2);
    EXPECT_EQ(fx.game->GetState(), eGameState::PlaceBooster);
    EXPECT_EQ(g_nCurrentBooster, fx.probe().EarnedType());
    EXPECT_TRUE(fx.probe().FreeBooster());
    // A tap elsewhere aims; a tap on the aimed cell sets the booster off.
    const eng::Vec2 aim = GetPositionFromTilePos(2, 6);
    fx.harness().tap(aim.x, aim.y);
    EXPECT_EQ(fx.board().m_nTargetX, 2);
    EXPECT_EQ(fx.board().m_nTargetY, 6);
    EXPECT_EQ(fx.game->GetState(), eGameState::PlaceBooster);
    fx.harness().tap(aim.x, aim.y);
    // Both states are accepted, since the tap may or may not have run the frame that leads from
    // the first to the second.
    EXPECT_TRUE(fx.game->GetState() == eGameState::ActivateBoosterEnter ||
                fx.game->GetState() == eGameState::ActivateBooster)
        << static_cast<int>(fx.game->GetState());
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));
    EXPECT_EQ(g_nCurrentBooster, -1);
    EXPECT_EQ(g_nBoosterCounts[fx.probe().EarnedType()], counts)
        << "the free booster costs none of the stock";
    EXPECT_EQ(fx.probe().Moves(), 9) << "using a booster takes a move";
}

namespace
{

// The scales of the hinted pair and of a tile elsewhere, frame by frame.
struct SHintWatch
{
    int cellA, cellB, other;
};

// A valid move is stored as column, row, column, row, and m_nHintMove picks the one to show, so
// the list must hold a move when this is called. The third cell is the first in board order
// outside the pair that has a sprite; other stays -1 when there is none.
SHintWatch WatchHint(SceneFixture& fx)
{
    const int* m = fx.board().m_nValidMoves[fx.board().m_nHintMove];
    SHintWatch w{Cell(m[0], m[1]), Cell(m[2], m[3]), -1};
    for (int cell = 0; cell < kBoardCells && w.other < 0; ++cell)
        if (cell != w.cellA && cell != w.cellB && fx.board().m_sTiles[cell].pSprite)
            w.other = cell;
    return w;
}

float ScaleOf(SceneFixture& fx, int cell)
{
    return fx.board().m_sTiles[cell].pSprite->getScaleX();
}

} // namespace

TEST(Hint, AfterEightIdleSecondsTheHintedPairPulsesThriceAndAgainEightSecondsLater)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    ASSERT_GT(fx.board().m_nNumValidMoves, 0);
    const SHintWatch w = WatchHint(fx);
    const float full = VeRev::g_fContentScaleX;
    fx.Seconds(7.9f);
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle) << "no hint before eight seconds";
    EXPECT_EQ(ScaleOf(fx, w.cellA), full);
    fx.Seconds(0.15f);
    ASSERT_EQ(fx.game->GetState(), eGameState::Hint);

    // Three dips to 0.8 of the resting size, 2.08 s in all; the rest of the board stays put.
    int dips = 0, frames = 0;
    // A dip is counted on the first frame that rises after a falling one: 1.0, 0.9, 0.8, 0.9
    // counts one, at the last value. The starting scale is read before the loop so that the first
    // fall is seen.
    float lowest = full;
    bool falling = false;
    float last = ScaleOf(fx, w.cellA);
    while (fx.game->GetState() == eGameState::Hint && frames < 300)
    {
        fx.Frames();
        ++frames;
        const float a = ScaleOf(fx, w.cellA);
        EXPECT_EQ(ScaleOf(fx, w.cellB), a) << "the pair pulses together";
        EXPECT_EQ(ScaleOf(fx, w.other), full);
        lowest = std::min(lowest, a);
        if (a > last && falling)
            ++dips;
        falling = a < last;
        last = a;
    }
    EXPECT_EQ(dips, 3);
    EXPECT_NEAR(lowest, 0.8f * full, 0.01f);
    // 2.08 s are about 125 frames and the tolerance is 6 frames. Some slack is needed because the
    // clock already stood at about 8.05 s, a few frames into the hint, when counting began.
    EXPECT_NEAR(frames / 60.f, 2.08f, 0.1f);
    fx.Frames();
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
    EXPECT_EQ(ScaleOf(fx, w.cellA), full);

    // Eight idle seconds later the same pair is hinted again.
    fx.Seconds(7.9f);
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
    fx.Seconds(0.15f);
    EXPECT_EQ(fx.game->GetState(), eGameState::Hint);
}

TEST(Hint, TheHintedTilesVisiblyShrinkOnScreen)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    ASSERT_TRUE(fx.Start());
    const SHintWatch w = WatchHint(fx);
    // A row of pixels across a tile: the hinted one loses its edges when it shrinks.
    auto profile = [&fx](int cell)
    {
        const eng::Vec2 c = GetPositionFromTilePos(ColumnOf(cell), RowOf(cell));
        std::vector<eng::Color4B> row;
        for (int dx = -40; dx <= 40; dx += 4)
            row.push_back(fx.harness().pixelAt(static_cast<int>(c.x) + dx, static_cast<int>(c.y)));
        return row;
    };
    auto differing = [](const std::vector<eng::Color4B>& a, const std::vector<eng::Color4B>& b)
    {
        int n = 0;
        // The comparison yields 0 or 1, which is added to n. Channel differences of 30, 20 and 15
        // sum to 65 and count; 20, 20 and 20 sum to 60 and do not, so slight changes of shade are
        // passed over.
        for (size_t i = 0; i < a.size(); ++i)
            n += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 60;
        return n;
    };
    fx.Seconds(7.f);
    const auto restingA = profile(w.cellA), restingOther = profile(w.other);
    EXPECT_TRUE(fx.Screenshot("hint_7s.png"));
    fx.Seconds(1.f + 0.28f); // eight seconds, and the first dip at its deepest
    ASSERT_EQ(fx.game->GetState(), eGameState::Hint);
    // At 0.8 of its size, a tile 80 wide ends 32 from its centre, so the samples at 36 and 40 on
    // both sides show what lies behind it. Two changed samples out of 21 are therefore a modest
    // demand.
    EXPECT_GE(differing(restingA, profile(w.cellA)), 2) << "the hinted tile is drawn smaller";
    EXPECT_EQ(differing(restingOther, profile(w.other)), 0) << "the others are not";
    EXPECT_TRUE(fx.Screenshot("hint_8s.png"));
    fx.Seconds(1.f);
    EXPECT_TRUE(fx.Screenshot("hint_9s.png"));
}

TEST(Hint, TheHintStillChangesThePictureAMinuteAfterTheLastInput)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    ASSERT_TRUE(fx.Start());
    const SHintWatch w = WatchHint(fx);
    const float full = VeRev::g_fContentScaleX;
    eng::Director* d = eng::Director::getInstance();
    // The window's pacing: idle animations slow after a few seconds without input and stop
    // after twenty; a player stuck and thinking still needs the hint.
    d->setIdlePolicy(eng::IdlePolicy());
    d->noteUserActivity();
    fx.Seconds(60.f);
    // A row of pixels across the hinted tile in the picture last drawn (what the window shows).
    auto shown = [d, &w]()
    {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::vector<int> row;
        if (!d->getRenderer()->readPixels(rgba, width, height))
            return row;
        const eng::Vec2 c = GetPositionFromTilePos(ColumnOf(w.cellA), RowOf(w.cellA));
        // The picture's rows run from the top while c.y grows upwards: in a picture 1024 high, a
        // height of 300 is row 723. The index below then takes four bytes for a pixel.
        const int y = height - 1 - static_cast<int>(c.y);
        for (int dx = -40; dx <= 40; dx += 4)
        {
            const size_t at = (static_cast<size_t>(y) * width + static_cast<size_t>(c.x + dx)) * 4;
            row.push_back(rgba[at] + rgba[at + 1] + rgba[at + 2]);
        }
        return row;
    };
    // At rest between two hints, then at the deepest point of the next one's first dip.
    ASSERT_TRUE(fx.RunUntil(eGameState::Hint, 700));
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 200));
    fx.Frames(30);
    const std::vector<int> resting = shown();
    ASSERT_FALSE(resting.empty());
    ASSERT_TRUE(fx.RunUntil(eGameState::Hint, 700));
    EXPECT_GT(d->getSecondsSinceInput(), 60.0);
    const unsigned drawnBefore = d->getDrawnFrames();
    // 0.82 lies a little above the bottom of 0.8, so a frame that misses the exact bottom still
    // ends the loop. One more frame follows, to have the small tile in the picture that is read.
    for (int i = 0; i < 60 && ScaleOf(fx, w.cellA) > 0.82f * full; ++i)
        fx.Frames();
    fx.Frames();
    EXPECT_GT(d->getDrawnFrames(), drawnBefore) << "the hint is drawn";
    const std::vector<int> dipped = shown();
    int differing = 0;
    for (size_t i = 0; i < resting.size() && i < dipped.size(); ++i)
        differing += std::abs(resting[i] - dipped[i]) > 60;
    EXPECT_GE(differing, 2) << "the window shows the hinted tile smaller";
    EXPECT_TRUE(fx.Screenshot("hint_after_a_minute.png"));
    // The director is shared by the tests of one process, so the policy is disabled again before
    // another test runs its frames.
    eng::IdlePolicy off;
    off.enabled = false;
    d->setIdlePolicy(off);
}
