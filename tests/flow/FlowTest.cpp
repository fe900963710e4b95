// The whole way of a new player, by touch only: the logo, the main menu, the category list
// (opening the first category for coins), its map, the first level with the first game's
// lessons, solved, and back on the map with level 2 next; the progress survives a restart.
#include "FlowFixture.h"

#include "KvButton.h"

using flowfx::FlowGame;

namespace
{

TEST(Flow, ANewPlayerGoesFromTheLogoToLevelTwoByTouch)
{
    FlowGame fx;
    ASSERT_FALSE(g_bSeenTutorial[4]) << "a fresh saved game";
    ASSERT_EQ(g_nNumCoins, 91);
    fx.harness().run(CSceneLogo::scene());

    // The menu comes after the logo; play opens the category list.
    ASSERT_TRUE(fx.RunUntil(
        [&fx] { return fx.Layer<CSceneMenu>() && fx.Layer<CSceneMenu>()->IsState(eStatusState::Idle); },
        900));
    ASSERT_TRUE(fx.Tap(fx.harness().findByTag(kTagMenuPlay)));
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.ListReady(); }, 120));
    EXPECT_TRUE(fx.List()->GetTutorialBubble()) << "the first-time bubble says how to open a category";

    // Every category is locked: the first one is opened for 90 of the 91 coins.
    CSceneCategorySelect* list = fx.List();
    ASSERT_TRUE(fx.Tap(list->GetCategoryButton(1)));
    ASSERT_TRUE(fx.Tap(fx.LockedPopupButton(kTagCategoryUnlock)));
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.List()->IsState(eStatusState::Idle); }, 60));
    EXPECT_TRUE(g_bCategoryUnlocked[1]);
    EXPECT_EQ(g_nNumCoins, 1);
    ASSERT_TRUE(fx.Tap(list->GetCategoryButton(1)));
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 120));

    // Level 1, played in order for a life.
    CSceneLevelSelect* map = fx.Map();
    EXPECT_EQ(g_nCurrentCategory, 1);
    EXPECT_TRUE(map->GetTutorialTip()) << "the first map shows its tip";
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
    EXPECT_FALSE(map->GetTutorialTip()) << "choosing a level puts it away";
    ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapPlay)));
    fx.Frames(2);
    CSceneGame* game = fx.Game();
    ASSERT_TRUE(game);
    EXPECT_EQ(g_nNumLives, 4);
    ASSERT_TRUE(fx.RunUntil([game] { return game->GetState() == eGameState::Idle; }, 600));
    EXPECT_TRUE(game->IsTutorialRunning()) << "the first game teaches first";

    // The lessons and the level's three puzzles, then "next".
    g_nNumCoins = 500; // moves are bought when a puzzle runs out, as a player may
    ASSERT_TRUE(fx.PlayLevelByTouch(60000));
    EXPECT_TRUE(g_bSeenTutorial[4]);
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 60));
    map = fx.Map();
    EXPECT_EQ(map->GetHighestCompleted(), 0);
    EXPECT_TRUE(map->GetLevelButton(1)->isEnabled());
    EXPECT_TRUE(dynamic_cast<CKvButton*>(map->GetLevelButton(1))->isBouncing()) << "level 2 is next";
    EXPECT_EQ(map->GetNextLevelGlow()->getPosition(), map->GetLevelButton(1)->getPosition());
    EXPECT_EQ(g_nNumLives, 5) << "the level's life came back";
    const int coins = g_nNumCoins;

    // A restart reads it all back from the saved game.
    fx.Restart();
    EXPECT_TRUE(g_bCategoryUnlocked[1]);
    EXPECT_TRUE(g_sLevelInfo[1 * kLevelSlotsPerCategory + 0].IsSolved());
    EXPECT_TRUE(g_sLevelInfo[1 * kLevelSlotsPerCategory + 1].bUnlocked);
    EXPECT_TRUE(g_bSeenTutorial[4]);
    EXPECT_EQ(g_nNumCoins, coins);
    map = fx.OpenMap(1);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetHighestCompleted(), 0);
    EXPECT_TRUE(dynamic_cast<CKvButton*>(map->GetLevelButton(1))->isBouncing());
}

} // namespace
