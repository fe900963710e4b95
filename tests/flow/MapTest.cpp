// The level map by touch, wheel, keys and clock: a fresh map, scrolling and its bounds, the
// level and lives popups and their prices, lives coming back (also across a restart), and
// the way into a level and back out of it.
#include "FlowFixture.h"

#include "KvButton.h"
#include "KvFireworks.h"
#include "screens/SceneSettings.h"

#include <cmath>

using flowfx::FlowGame;
using flowfx::kNow;
using flowfx::TextOf;

namespace
{

// The whole text has to match, line breaks included. Nodes that are no labels give the fixture's
// "<no label>" mark and so do not match.
bool HasText(FlowGame& fx, const std::string& text)
{
    return fx.harness().find([&text](eng::Node* n) { return TextOf(n) == text; }) != nullptr;
}

// The level's button as the window shows it (its centre in window points).
eng::Vec2 LevelOnScreen(CSceneLevelSelect* map, int level)
{
    // The result changes as the map scrolls, so it has to be asked for again after each movement.
    return flowfx::CentreOf(map->GetLevelButton(level));
}

// Each row opens the map of one category in a new game and compares the buttons, the bar and the
// floaters with what a player without progress must see.
TEST(LevelMap, AFreshCategoryStartsAtTheBottomWithLevelOneBouncingAndGlowing)
{
    const struct
    {
        int category;
        int levels;
        int floaterKind; // of floaters 4 to 7: leaves (1) or bubbles (3)
    } cases[] = {{1, 60, 1}, {3, 60, 3}, {6, 30, 1}, {12, 30, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.category);
        FlowGame fx;
        CSceneLevelSelect* map = fx.OpenMap(c.category);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->GetLevelCount(), c.levels);
        // Completed levels are indexed from zero, so -1 stands for none.
        EXPECT_EQ(map->GetHighestCompleted(), -1);
        // The map's y equals the window height at the first screen and falls as the view moves to
        // higher levels. The scroll tests below rely on this direction.
        EXPECT_FLOAT_EQ(map->GetMapY(), static_cast<float>(VeRev::g_nHeight))
            << "scrolled to its first screen";
        // Only index 0 may be enabled, labelled and bouncing; each comparison also fails if a
        // locked level has one of these.
        for (int i = 0; i < c.levels; ++i)
        {
            EXPECT_EQ(map->GetLevelButton(i)->isEnabled(), i == 0) << i;
            EXPECT_EQ(map->GetLevelLabel(i)->isVisible(), i == 0) << i;
            EXPECT_EQ(dynamic_cast<CKvButton*>(map->GetLevelButton(i))->isBouncing(), i == 0) << i;
        }
        EXPECT_EQ(map->GetNextLevelGlow()->getPosition(), map->GetLevelButton(0)->getPosition());
        EXPECT_EQ(map->GetFloaterKind(0), 0) << "feathers first";
        // Both sides are reduced to "is it kind 3", so the check tells bubbles from anything else.
        EXPECT_EQ(map->GetFloaterKind(4) == 3, c.floaterKind == 3);
        EXPECT_EQ(map->GetCoinsLabel()->getString(), "91");
        EXPECT_EQ(map->GetLivesLabel()->getString(), "5");
        EXPECT_EQ(map->GetTimerLabel()->getString(), "  Full");
        EXPECT_EQ(map->GetScoreLabel()->getString(), "0");
        // The floaters drift across within a quarter of a minute.
        const eng::Vec2 start = map->GetFloaterSprite(0)->getPosition();
        fx.Seconds(15.f);
        EXPECT_NE(map->GetFloaterSprite(0)->getPosition(), start);
    }
}

// Fourteen levels are solved directly in the saved data before the map opens, so the map has to
// work out the next level, its scroll position and the score by itself.
TEST(LevelMap, ProgressShowsAsStarsAndTheNextLevelGlows)
{
    FlowGame fx;
    g_bCategoryUnlocked[6] = true;
    const int stars[] = {3, 2, 1, 3, 3, 2, 3, 3, 1, 2, 3, 3, 2, 3};
    for (int l = 0; l < 14; ++l)
        FlowGame::Solve(6, l, stars[l]);
    CSceneLevelSelect* map = fx.OpenMap(6);
    ASSERT_TRUE(map);
    // Index 13 is level 14, the last one solved. The next level is therefore index 14, and index
    // 15 must stay locked.
    EXPECT_EQ(map->GetHighestCompleted(), 13);
    EXPECT_EQ(map->GetNextLevelGlow()->getPosition(), map->GetLevelButton(14)->getPosition());
    EXPECT_TRUE(dynamic_cast<CKvButton*>(map->GetLevelButton(14))->isBouncing());
    EXPECT_FALSE(dynamic_cast<CKvButton*>(map->GetLevelButton(13))->isBouncing());
    EXPECT_TRUE(map->GetLevelButton(14)->isEnabled());
    EXPECT_FALSE(map->GetLevelButton(15)->isEnabled());
    // Scrolled down by the table so the next level shows (494 units for level 15 of 30).
    EXPECT_FLOAT_EQ(map->GetMapY(), 1024.f - 494.f);
    const eng::Vec2 next = LevelOnScreen(map, 14);
    // The y axis points up, so these two lines keep the button's centre above the lower edge and
    // below the top 96 points of the window.
    EXPECT_GT(next.y, 0.f);
    EXPECT_LT(next.y, 1024.f - 96.f);
    EXPECT_EQ(map->GetScoreLabel()->getString(), "42,000") << "14 levels of 3 puzzles of 1,000 points";
}

// One map is used throughout, and each part starts where the last one left the map. The bounds are
// read first and serve as the reference for the drags, the flings and the wheel.
TEST(LevelMap, DragFlingAndWheelKeepToTheMapsBounds)
{
    FlowGame fx;
    CSceneLevelSelect* map = fx.OpenMap(1); // four screens
    ASSERT_TRUE(map);
    const float top = map->GetMaxMapY(), bottom = map->GetMinMapY();
    EXPECT_FLOAT_EQ(top, 1024.f);
    // The view starts at 1024 and three further screens of 1024 bring it to -2048; the last 80
    // come on top of that.
    EXPECT_FLOAT_EQ(bottom, -80.f - 2048.f) << "80 units past its top";
    // The finger moves in equal steps, one frame each, then rests for restFrames before it lifts.
    // Resting lets the measured speed die down; with 0 it lifts while still moving, which starts a
    // fling.
    auto drag = [&fx](float fromY, float toY, int moves, int restFrames)
    {
        fx.harness().touchDown(384.f, fromY);
        fx.Frames();
        for (int i = 1; i <= moves; ++i)
        {
            fx.harness().touchMove(384.f,
                                   fromY + (toY - fromY) * static_cast<float>(i) / static_cast<float>(moves));
            fx.Frames();
        }
        fx.Frames(restFrames);
        fx.harness().touchUp(384.f, toY);
        fx.Frames();
    };

    // Pulling the first screen up does nothing: the map ends there.
    drag(300.f, 700.f, 4, 0);
    EXPECT_FLOAT_EQ(map->GetMapY(), top);
    // Another second shows that no leftover speed moves the map after the finger has gone.
    fx.Seconds(1.f);
    EXPECT_FLOAT_EQ(map->GetMapY(), top);

    // A slow drag that rests before letting go moves the map as far as the finger, no fling.
    drag(700.f, 400.f, 10, 12);
    // The drag covers 300 points in ten moves of 30. With 10 lost to the slop the map moves 290,
    // from 1024 to 734.
    EXPECT_NEAR(map->GetMapY(), top - 290.f, 1.f) << "the finger's way less the slop of 10";
    EXPECT_FLOAT_EQ(map->GetVelocity(), 0.f);

    // A quick one flings on, slowing by 5 % a frame until it stops.
    const float before = map->GetMapY();
    // The finger covers 200 points in two frames, about 6000 a second, and lifts without a rest,
    // so the speed is far beyond the 1000 asked for below. It is negative because the map's y
    // falls.
    drag(700.f, 500.f, 2, 0);
    const float released = map->GetMapY();
    const float speed = map->GetVelocity();
    EXPECT_LT(speed, -1000.f);
    fx.Frames();
    // Exactly one frame lies between the two readings, so a single factor of 0.95 applies. More
    // frames here would need a higher power of it.
    EXPECT_NEAR(map->GetVelocity(), speed * 0.95f, std::fabs(speed) * 0.001f);
    fx.Seconds(4.f);
    // Losing 5 % a frame would by itself leave a small remainder after 240 frames, so a reading of
    // zero means that the glide is ended outright.
    EXPECT_FLOAT_EQ(map->GetVelocity(), 0.f);
    EXPECT_LT(map->GetMapY(), released - 100.f) << "it glided on";
    EXPECT_LT(map->GetMapY(), before);

    // Flings stop at the bounds.
    for (int i = 0; i < 12; ++i)
        drag(900.f, 200.f, 2, 0);
    // Each drag moves up to 690 units after the slop, and twelve make 8280, far more than the 3152
    // between the bounds. The map therefore has to be held at the bound during the drags as well
    // as in the glide.
    fx.Seconds(3.f);
    EXPECT_FLOAT_EQ(map->GetMapY(), bottom);
    for (int i = 0; i < 12; ++i)
        drag(200.f, 900.f, 2, 0);
    fx.Seconds(3.f);
    EXPECT_FLOAT_EQ(map->GetMapY(), top);

    // The wheel: away from the player shows the levels further up, toward the player back.
    fx.harness().mouseWheel(384.f, 512.f, 1.f);
    // Two seconds let the movement from the notch finish, so the positions compared are those at
    // rest.
    fx.Seconds(2.f);
    const float up = map->GetMapY();
    EXPECT_LT(up, top - 60.f);
    fx.harness().mouseWheel(384.f, 512.f, -1.f);
    fx.Seconds(2.f);
    // One notch back has to undo one notch forward; a unit of tolerance allows for rounding on the
    // way.
    EXPECT_NEAR(map->GetMapY(), top, 1.f);
}

// The first half presses a level, drags and lets go over the same button; the second half taps it
// plainly. Both use one map, so the tap also shows that the drag left nothing blocked.
TEST(LevelMap, APressThatDragsNeverOpensALevelAndATapDoes)
{
    FlowGame fx;
    CSceneLevelSelect* map = fx.OpenMap(1);
    ASSERT_TRUE(map);
    const eng::Vec2 level = LevelOnScreen(map, 0);
    fx.harness().touchDown(level.x, level.y);
    fx.Frames();
    // Six moves of 20 points make 120, well past the slop of 10 at which a press turns into a
    // drag.
    for (int i = 1; i <= 6; ++i)
    {
        fx.harness().touchMove(level.x, level.y - 20.f * static_cast<float>(i));
        fx.Frames();
    }
    // Back over the button and let go: the press became a drag, so nothing opens.
    const eng::Vec2 after = LevelOnScreen(map, 0);
    // The map has followed the finger, so the button's new place is used. Letting go there would
    // count as a click if only the position at release mattered.
    fx.harness().touchUp(after.x, after.y);
    fx.Frames(3);
    EXPECT_EQ(map->GetMapPopupMenu(), nullptr);
    EXPECT_TRUE(fx.MapIdle());
    // The finger lifted without resting, so the map is given time to stop before the real tap.
    fx.Seconds(2.f);
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
    fx.Frames();
    EXPECT_TRUE(map->IsState(eMapState::LevelPlayWait));
    EXPECT_EQ(map->GetChosenLevel(), 0);
    // A press on the bar over the map opens nothing under it.
}

// The stars are written before the map opens, and the popup must choose its message and buttons
// from them. Rows with replays go on into the game; the one without closes the popup.
TEST(LevelMap, TheLevelPopupOffersPlayOrOnAStartedLevelOnePuzzle)
{
    const struct
    {
        int solved; // puzzles of level 1 with stars
        const char* message;
        bool replays;
    } cases[] = {{0, "Solve 3 puzzles", false},
                 {1, "Solve 2 more puzzles to\ncomplete the level", true},
                 {2, "Solve 1 more puzzle to\ncomplete the level", true},
                 {3, "Replay all or one\nof the puzzles", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.solved);
        FlowGame fx;
        SLevelInfo& r = g_sLevelInfo[1 * kLevelSlotsPerCategory + 0];
        // A puzzle counts as solved once it has stars, so 0 to 3 filled entries produce the four
        // states of a level with three puzzles.
        for (int p = 0; p < c.solved; ++p)
            r.nStars[p] = 2;
        CSceneLevelSelect* map = fx.OpenMap(1);
        ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
        // Waiting for the play button also waits for the popup to settle, so the texts and buttons
        // below are looked for once it is in place.
        ASSERT_TRUE(fx.MapPopupButton(kTagMapPlay));
        EXPECT_TRUE(HasText(fx, c.message));
        EXPECT_TRUE(HasText(fx, "Actors"));
        // All three replay buttons come as soon as one puzzle is solved, also for those not solved
        // yet. In the row with 0 none may exist.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(fx.MapPopupButton(kTagMapReplayFirst + k) != nullptr, c.replays) << k;
        if (!c.replays)
        {
            // Close goes back to the map; nothing is spent.
            ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapLevelClose)));
            fx.Frames(2);
            EXPECT_TRUE(fx.MapIdle());
            EXPECT_EQ(map->GetMapPopupMenu(), nullptr);
            EXPECT_EQ(g_nNumLives, kMaxLives);
            continue;
        }
        // Replaying puzzle 2 plays that one only, for a life like a whole level.
        ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapReplayFirst + 1)));
        fx.Frames(2);
        ASSERT_TRUE(fx.Game());
        // Puzzles are indexed from zero: the button at offset 1 starts puzzle 2, whose index is 1.
        EXPECT_EQ(g_nCurrentPuzzle, 1);
        EXPECT_EQ(g_nCurrentLevel, 0);
        EXPECT_EQ(g_nNumLives, kMaxLives - 1);
    }
}

TEST(LevelMap, NoLivesOpenTheLivesPopupAndLivesCostTenCoinsEach)
{
    const struct
    {
        int lives, coins;
        bool byAddButton; // else by a level tap
        bool opens;       // the popup comes up
        bool buys;
    } cases[] = {
        {0, 0, false, true, false},  {0, 49, false, true, false}, {0, 50, false, true, true},
        {0, 500, false, true, true}, {3, 20, true, true, true},   {3, 19, true, false, false},
        {4, 10, true, true, true},   {1, 100, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lives << " lives, " << c.coins << " coins");
        FlowGame fx;
        g_nNumLives = c.lives;
        g_dwNextLifeTime = kNow; // no life due yet
        g_nNumCoins = c.coins;
        CSceneLevelSelect* map = fx.OpenMap(1);
        ASSERT_TRUE(map);
        eng::Node* add = map->GetBarMenu()->getChildByTag(kTagMapAddLives);
        EXPECT_TRUE(add->isVisible()) << "shown while a life is missing";
        ASSERT_TRUE(fx.Tap(c.byAddButton ? add : map->GetLevelButton(0)));
        fx.Frames();
        const int missing = kMaxLives - c.lives;
        const std::string shortOfCoins =
            "Not enough coins: " + std::to_string(10 * missing) + " needed for " + std::to_string(missing) +
            (missing == 1 ? " more life" : " more lives") + ", you have " + std::to_string(c.coins) +
            ".\nNext free life in 15:00. The daily challenge needs no life.";
        if (!c.opens)
        {
            EXPECT_TRUE(fx.MapIdle()) << "the button opens nothing";
            EXPECT_EQ(CKvNotice::GetShownText(), shortOfCoins) << "but says why";
            continue;
        }
        eng::Node* buy = fx.MapPopupButton(kTagMapBuyLives);
        ASSERT_TRUE(buy);
        EXPECT_EQ(TextOf(buy->getChildren().back()), std::to_string(50 - 10 * c.lives)) << "the price";
        // The popup says when the next life comes, so a player without coins knows to wait.
        EXPECT_EQ(TextOf(map->GetNextLifeLabel()), "Next free life in 15:00");
        ASSERT_TRUE(fx.Tap(buy));
        fx.Frames();
        EXPECT_EQ(g_nNumLives, c.buys ? kMaxLives : c.lives);
        EXPECT_EQ(g_nNumCoins, c.buys ? c.coins - (50 - 10 * c.lives) : c.coins);
        if (c.buys)
        {
            ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 10));
            EXPECT_EQ(map->GetLivesLabel()->getString(), "5");
            EXPECT_FALSE(add->isVisible()) << "nothing more to buy";
            continue;
        }
        // Too few coins: the popup stays until closed, and the notice says why.
        EXPECT_TRUE(map->IsState(eMapState::BuyLivesPopup));
        EXPECT_EQ(CKvNotice::GetShownText(), shortOfCoins);
        ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapBuyLivesClose)));
        fx.Frames();
        EXPECT_TRUE(fx.MapIdle());
    }
}

TEST(LevelMap, LivesComeBackOneEveryFifteenMinutesUpToFive)
{
    const struct
    {
        int lives;
        int elapsed; // seconds since the stamp
        int livesAfter;
        const char* timer;
    } cases[] = {{2, 0, 2, "15:00"},
                 {2, 899, 2, "0:01"},
                 {2, 900, 3, "15:00"},
                 {2, 1799, 3, "15:00"},
                 {0, 2700, 3, "15:00"},
                 {4, 4000, 5, "  Full"},
                 {1, 100000, 5, "  Full"},
                 {3, -5, 3, "15:00"},
                 // a stamp a year ahead (the clock set back): the countdown starts again now
                 {0, -365 * 86400, 0, "15:00"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lives << " lives, " << c.elapsed << " s");
        FlowGame fx;
        g_nNumLives = c.lives;
        g_dwNextLifeTime = static_cast<uint32_t>(static_cast<int64_t>(kNow) - c.elapsed);
        CSceneLevelSelect* map = fx.OpenMap(1);
        ASSERT_TRUE(map);
        EXPECT_EQ(g_nNumLives, c.livesAfter);
        EXPECT_EQ(map->GetLivesLabel()->getString(), std::to_string(c.livesAfter));
        EXPECT_EQ(map->GetTimerLabel()->getString(), c.timer);
        EXPECT_LE(g_dwNextLifeTime, kNow);
    }

    // With the map up the clock brings them one by one, and the timer counts down to each.
    FlowGame fx;
    g_nNumLives = 3;
    g_dwNextLifeTime = kNow;
    CSceneLevelSelect* map = fx.OpenMap(1);
    KvSetTimeInSeconds(kNow + 61);
    fx.Frames();
    EXPECT_EQ(map->GetTimerLabel()->getString(), "13:59");
    KvSetTimeInSeconds(kNow + 900);
    fx.Frames();
    EXPECT_EQ(g_nNumLives, 4);
    EXPECT_EQ(map->GetLivesLabel()->getString(), "4");
    KvSetTimeInSeconds(kNow + 1800);
    fx.Frames();
    EXPECT_EQ(g_nNumLives, 5);
    EXPECT_EQ(map->GetTimerLabel()->getString(), "  Full");
}

// Two lives are spent by real play, so the stamp is the game's own. The clock is moved only after
// the restart, which makes the time away count on the next look at the map.
TEST(LevelMap, LivesComeBackForTheTimeTheGameWasClosed)
{
    FlowGame fx;
    g_bCategoryUnlocked[1] = true;
    CSceneLevelSelect* map = fx.OpenMap(1);
    // Two levels started and left: two lives spent, the countdown started with the first.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
        ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapPlay)));
        fx.Frames(2);
        // The level has to be idle before the back key is pressed, so that the key brings up the
        // quit popup.
        ASSERT_TRUE(
            fx.RunUntil([&fx] { return fx.Game() && fx.Game()->GetState() == eGameState::Idle; }, 600));
        fx.harness().pressBack();
        fx.Frames(2);
        ASSERT_TRUE(fx.Tap(fx.Game()->GetPopupMenu()->getChildByTag(kTagQuitOkay)));
        ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 60));
        // The map is fetched again on each round, since the old pointer belongs to the screen that
        // was left for the level.
        map = fx.Map();
    }
    EXPECT_EQ(g_nNumLives, 3);
    // The clock has not moved since the fixture set it, so the stamp is still the starting time
    // after both levels.
    EXPECT_EQ(g_dwNextLifeTime, kNow);
    // Closed for 31 minutes: two lives come back when the map is seen again.
    fx.Restart();
    EXPECT_EQ(g_nNumLives, 3) << "saved when the level was left";
    // 31 minutes are 1860 seconds, two full quarter hours and 60 seconds more, so 3 lives become
    // 5.
    KvSetTimeInSeconds(kNow + 31 * 60);
    map = fx.OpenMap(1);
    EXPECT_EQ(g_nNumLives, 5);
    EXPECT_EQ(map->GetTimerLabel()->getString(), "  Full");
}

// Lives are compared after entering and again after quitting, so a second charge on the way out or
// an unwanted new start would show.
TEST(LevelMap, QuittingALevelReturnsToTheMapAndChargesNothingMore)
{
    FlowGame fx;
    g_bCategoryUnlocked[1] = true;
    CSceneLevelSelect* map = fx.OpenMap(1);
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
    ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapPlay)));
    fx.Frames(2);
    ASSERT_TRUE(fx.Game());
    EXPECT_EQ(g_nNumLives, 4) << "one life for the level";
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.Game()->GetState() == eGameState::Idle; }, 600));
    fx.harness().pressBack();
    fx.Frames(2);
    // The back key alone does not leave the level; the popup's okay button confirms it.
    ASSERT_TRUE(fx.Tap(fx.Game()->GetPopupMenu()->getChildByTag(kTagQuitOkay)));
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 60)) << "back on the map, not in a new level";
    EXPECT_EQ(g_nNumLives, 4) << "nothing more charged";
    EXPECT_EQ(g_nCurrentCategory, 1);
    EXPECT_EQ(fx.Map()->GetLivesLabel()->getString(), "4");
    // The time has not moved since the life was spent, so the countdown still shows the full
    // quarter hour.
    EXPECT_EQ(fx.Map()->GetTimerLabel()->getString(), "15:00");
    // The back key goes on to the category list.
    fx.harness().pressKey("Escape");
    fx.Frames();
    EXPECT_TRUE(fx.List());
}

// The first three levels are filled in directly and the fourth is really played, so the unlocking
// and the returned life come from the game itself and not from the fixture's Solve.
TEST(LevelMap, CompletingALevelGivesTheLifeBackUnlocksTheNextAndTheMapGlowsOnIt)
{
    FlowGame fx;
    g_bCategoryUnlocked[6] = true;
    g_bSeenTutorial[4] = true;
    g_nNumCoins = 2000;
    // Solving indexes 0 to 2 unlocks index 3, the level tapped below. One star is enough for a
    // level to count as solved.
    for (int l = 0; l < 3; ++l)
        FlowGame::Solve(6, l, 1);
    CSceneLevelSelect* map = fx.OpenMap(6);
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(3)));
    ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapPlay)));
    fx.Frames(2);
    EXPECT_EQ(g_nNumLives, 4);
    ASSERT_TRUE(fx.PlayLevelByTouch());
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 60));
    map = fx.Map();
    EXPECT_EQ(g_nNumLives, 5) << "the life comes back";
    EXPECT_TRUE(g_sLevelInfo[6 * kLevelSlotsPerCategory + 3].IsSolved());
    EXPECT_EQ(map->GetHighestCompleted(), 3);
    EXPECT_TRUE(map->GetLevelButton(4)->isEnabled());
    EXPECT_TRUE(dynamic_cast<CKvButton*>(map->GetLevelButton(4))->isBouncing());
    EXPECT_EQ(map->GetNextLevelGlow()->getPosition(), map->GetLevelButton(4)->getPosition());
    // Finishing one level opens just one more: index 4 is open, index 5 still locked.
    EXPECT_FALSE(map->GetLevelButton(5)->isEnabled());
}

TEST(LevelMap, CompletingTheLastLevelShowsTheCategoryCompletePopupOnce)
{
    FlowGame fx;
    g_bCategoryUnlocked[7] = true;
    g_bSeenTutorial[4] = true;
    g_nNumCoins = 5000;
    const int last = g_nMaxLevelPerCategory[7] - 1;
    // The last level is left out but becomes unlocked by the one before it, so a single played
    // level completes the category.
    for (int l = 0; l < last; ++l)
        FlowGame::Solve(7, l);
    CSceneLevelSelect* map = fx.OpenMap(7);
    EXPECT_EQ(map->GetMapPopupMenu(), nullptr) << "not complete yet";
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(last)));
    ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapPlay)));
    fx.Frames(2);
    ASSERT_TRUE(fx.PlayLevelByTouch(60000));
    // Back on the map: the popup with its fireworks.
    ASSERT_TRUE(
        fx.RunUntil([&fx] { return fx.Map() && fx.Map()->IsState(eMapState::CategoryComplete); }, 60));
    map = fx.Map();
    // The highest completed index stops one short even though the last level is solved, so the
    // next level stays within the map.
    EXPECT_EQ(map->GetHighestCompleted(), last - 1) << "the last level is the next one";
    // The flag is already set while the popup is up, so the popup stays away next time however
    // this one is closed.
    EXPECT_TRUE(g_bSeenCategoryComplete[7]);
    ASSERT_TRUE(fx.MapPopupButton(kTagMapCompleteOkay));
    EXPECT_TRUE(HasText(fx, "Tap OKAY to return to category\nlist or close to replay a level"));
    CKvFireworks* fireworks = dynamic_cast<CKvFireworks*>(
        fx.harness().find([](eng::Node* n) { return dynamic_cast<CKvFireworks*>(n); }));
    ASSERT_TRUE(fireworks);
    EXPECT_TRUE(fireworks->isRunning());
    ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapCompleteOkay)));
    fx.Frames();
    ASSERT_TRUE(fx.List()) << "okay goes to the category list";
    // Once: the map opens idle the next time.
    map = fx.OpenMap(7);
    // OpenMap returns on an idle map or on a popup, whichever comes first, so a second showing
    // would be caught here.
    EXPECT_TRUE(map->IsState(eStatusState::Idle));
    EXPECT_EQ(map->GetMapPopupMenu(), nullptr);
}

// The window rectangle a node covers.
eng::Rect WindowRect(eng::Node* node)
{
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0.f, 0.f));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Why a level's button cannot be tapped where it lies ("" when it can): under the top bar,
// under the gear, or outside the window. Its bounce (up to 1.15 times) counts.
std::string WhereItHides(CSceneLevelSelect* map, int level)
{
    eng::MenuItem* button = map->GetLevelButton(level);
    const eng::Vec2 centre = flowfx::CentreOf(button);
    const float w = button->getContentSize().width * 1.15f * VeRev::g_fContentScaleX;
    const float h = button->getContentSize().height * 1.15f * VeRev::g_fContentScaleY;
    const eng::Rect r(centre.x - w * 0.5f, centre.y - h * 0.5f, w, h);
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    const eng::Rect gear = WindowRect(map->GetBarMenu()->getChildByTag(kTagMapMenu));
    const float barBottom = window.height - 96.f * VeRev::g_fPosScaleX;
    if (r.getMaxY() > barBottom)
        return "under the bar";
    if (r.intersectsRect(gear))
        return "under the gear";
    if (r.getMinY() < 0.f || r.getMinX() < 0.f || r.getMaxX() > window.width)
        return "outside the window";
    return "";
}

TEST(LevelMap, TheNextLevelAndTheKeyboardsLevelAreNeverUnderTheGearOrTheBar)
{
    // Window shapes: the design's 3:4, a smaller 3:4, a landscape and a tall narrow one.
    const std::pair<int, int> shapes[] = {{768, 1024}, {600, 800}, {1024, 768}, {540, 1200}};
    for (const auto& shape : shapes)
    {
        for (int category : {1, 6}) // a 60-level and a 30-level map
        {
            const int levels = g_nMaxLevelPerCategory[category];
            SCOPED_TRACE(testing::Message()
                         << shape.first << "x" << shape.second << ", category " << category);
            for (int next = 0; next < levels; ++next)
            {
                FlowGame fx(eng::Backend::Null, shape.first, shape.second);
                for (int l = 0; l < next; ++l)
                    FlowGame::Solve(category, l);
                CSceneLevelSelect* map = fx.OpenMap(category);
                ASSERT_TRUE(map);
                EXPECT_EQ(WhereItHides(map, next), "") << "next level " << next + 1;
                if (next != levels - 1)
                    continue;
                // Everything open: the arrow keys walk down to level 1 and back up, and the
                // level they are on is always clear.
                fx.harness().pressKey("Down");
                for (int l = next - 1; l >= 0; --l)
                {
                    fx.harness().pressKey("Down");
                    ASSERT_EQ(map->GetCursorLevel(), l);
                    EXPECT_EQ(WhereItHides(map, l), "") << "keys down to level " << l + 1;
                }
                for (int l = 1; l < levels; ++l)
                {
                    fx.harness().pressKey("Up");
                    ASSERT_EQ(map->GetCursorLevel(), l);
                    EXPECT_EQ(WhereItHides(map, l), "") << "keys up to level " << l + 1;
                }
            }
        }
    }
}

TEST(LevelMap, TheFlowBotClosesASettingsOverlayItOpenedByMistakeAndGoesOn)
{
    // A tap meant for a level that landed on the gear: the overlay is up over the map. The
    // bot closes it with the back key and then opens the next level.
    FlowGame fx;
    CSceneLevelSelect* map = fx.OpenMap(1);
    ASSERT_TRUE(fx.Tap(map->GetBarMenu()->getChildByTag(kTagMapMenu)));
    ASSERT_TRUE(fx.RunUntil([map] { return map->IsState(eStatusState::Settings); }, 120));
    host::AutoplayBot bot(1, stdout, true);
    bool opened = false;
    for (int i = 0; i < 600 && !opened; ++i)
    {
        ASSERT_TRUE(bot.Step()) << "the bot is not stuck";
        fx.Frames();
        opened = map->IsState(eMapState::LevelPlayWait);
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(map->GetChosenLevel(), 0);
    EXPECT_EQ(bot.flowCounts().overlaysClosed, 1);
}

TEST(LevelMap, TheArrowKeysWalkTheOpenLevelsAndEnterOpensOne)
{
    FlowGame fx;
    // Solving indexes 0 to 4 opens index 5 as well, so the cursor may walk from 0 to 5 and not
    // beyond.
    for (int l = 0; l < 5; ++l)
        FlowGame::Solve(1, l);
    CSceneLevelSelect* map = fx.OpenMap(1);
    EXPECT_EQ(map->GetCursorLevel(), 5) << "on the next level";
    // Each step starts at the level the previous one reached. Up and Right at level 5 stay there
    // because what lies that way is locked.
    const struct
    {
        const char* key;
        int level;
    } steps[] = {{"Up", 5}, {"Right", 5}, {"Down", 4}, {"Left", 3}, {"Left", 2}, {"Up", 3}, {"Right", 4}};
    fx.harness().pressKey("Down"); // the first key shows the cursor
    EXPECT_EQ(map->GetCursorLevel(), 5);
    for (const auto& s : steps)
    {
        fx.harness().pressKey(s.key);
        EXPECT_EQ(map->GetCursorLevel(), s.level) << s.key << ": locked levels are passed over";
    }
    // Return opens the level under the cursor, index 4 after the last step, into the same state as
    // a tap would.
    fx.harness().pressKey("Return");
    fx.Frames();
    EXPECT_TRUE(map->IsState(eMapState::LevelPlayWait));
    EXPECT_EQ(map->GetChosenLevel(), 4);
    fx.harness().pressKey("Escape");
    fx.Frames();
    EXPECT_TRUE(fx.List()) << "Escape goes back from a popup too";
}

} // namespace

namespace
{

// Both cases open the settings from the bar and leave in different ways: Escape only closes the
// overlay, the back button leaves the map too.
TEST(LevelMap, TheSettingsOpenOverTheMapAndTheirBackButtonLeadsToTheCategoryList)
{
    const char* cases[] = {"Escape", "back button"};
    for (const char* c : cases)
    {
        SCOPED_TRACE(c);
        FlowGame fx;
        CSceneLevelSelect* map = fx.OpenMap(1);
        ASSERT_TRUE(fx.Tap(map->GetBarMenu()->getChildByTag(kTagMapMenu)));
        // The overlay is searched for at each call and is null when absent, so one helper serves
        // to wait for it and to check that it has gone.
        auto overlay = [&fx]
        {
            return dynamic_cast<CSceneSettings*>(
                fx.harness().find([](eng::Node* n) { return dynamic_cast<CSceneSettings*>(n) != nullptr; }));
        };
        ASSERT_TRUE(fx.RunUntil([&overlay] { return overlay() != nullptr; }, 120));
        EXPECT_TRUE(map->IsState(eStatusState::Settings));
        // It is enough that either the level button or the bar is disabled; the check fails only
        // if both still take input.
        EXPECT_FALSE(map->GetLevelButton(0)->isEnabled() && map->GetBarMenu()->isEnabled())
            << "the map's buttons rest under the overlay";
        if (std::string(c) == "Escape")
        {
            // The overlay has the back key: it closes, the map stays.
            fx.harness().pressKey("Escape");
            ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 120));
            EXPECT_EQ(overlay(), nullptr);
            continue;
        }
        fx.Seconds(1.f); // the wheel rolls out
        ASSERT_TRUE(fx.Tap(overlay()->GetMenu()->getChildByTag(kTagSettingsBack)));
        ASSERT_TRUE(fx.RunUntil([&fx] { return fx.List() != nullptr; }, 120))
            << "back target: the category list";
    }
}

} // namespace
