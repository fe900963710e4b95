// The game screen played through touches: swaps that match and those that do not, swipes
// that select nothing, far swipes, and the quit question of the back key.
#include <cstdio>
#include <fstream>

#include "SceneFixture.h"

using scenefx::SceneFixture;

namespace
{

// Swapping (2,0) with (3,0) lines up three tiles of colour 0 in row 0.
const char* const kMatchRow = "0 0 1 0 2 3 4 2 3";

} // namespace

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

TEST(Play, SwipesThatEndOnTheSameCellOrDiagonallySwapNothing)
{
    struct Case
    {
        int c1, r1, c2, r2;
    } cases[] = {{2, 0, 2, 0}, {2, 0, 3, 1}, {4, 4, 2, 6}, {0, 8, 1, 7}};
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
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

    // Okay leaves for the map (here: the level again), saving first.
    fx.harness().pressBack();
    fx.Frames(2);
    CSceneGame* first = fx.game;
    const std::string save = fx.harness().documentsDir() + kSaveFileName;
    std::remove(save.c_str());
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitOkay)));
    fx.Frames(3);
    EXPECT_TRUE(std::ifstream(save).good()) << "saved on leaving";
    EXPECT_NE(fx.Game(), first) << "a new game screen replaced the old one";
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
        fx.game->GetCellFromTouch(eng::Vec2(1.f, static_cast<float>(size.h - 2)), column, row);
        EXPECT_EQ(column, 0);
        EXPECT_EQ(row, 0);
        fx.game->GetCellFromTouch(eng::Vec2(static_cast<float>(size.w - 1), 1.f), column, row);
        EXPECT_EQ(column, 8);
        EXPECT_EQ(row, 8);
    }
}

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
    EXPECT_TRUE(fx.game->GetState() == eGameState::ActivateBoosterEnter ||
                fx.game->GetState() == eGameState::ActivateBooster)
        << static_cast<int>(fx.game->GetState());
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));
    EXPECT_EQ(g_nCurrentBooster, -1);
    EXPECT_EQ(g_nBoosterCounts[fx.probe().EarnedType()], counts)
        << "the free booster costs none of the stock";
    EXPECT_EQ(fx.probe().Moves(), 9) << "using a booster takes a move";
}
