// The window's frame pacing on the screens around the game: what moves (a fling, a wheel's
// glide, the credits, a popup dropping in) is drawn every frame until it stops, however long
// since the last input; a screen left alone slows its idle animations, then stops drawing and
// sleeps until an event; the player's return wakes it. Off-screen, the window's idle rules
// switched on, frames of a fixed dt.
#include "FlowFixture.h"

#include <cmath>

#include "screens/SceneCredits.h"
#include "screens/SceneSettings.h"
#include "screens/SceneTable.h"

using flowfx::FlowGame;

namespace
{

// Over some frames: how many were drawn, and after how many the loop would sleep until an
// event (rather than wait for the next refresh).
struct SPace
{
    int nFrames = 0;
    int nDrawn = 0;
    int nSleeping = 0;
};

SPace Over(FlowGame& fx, float seconds)
{
    eng::Director* d = eng::Director::getInstance();
    SPace pace;
    const unsigned drawn = d->getDrawnFrames();
    for (float t = 0.f; t < seconds - 1e-4f; t += flowfx::kDt)
    {
        fx.Frames();
        ++pace.nFrames;
        if (d->nextFrameWait().untilEvent)
            ++pace.nSleeping;
    }
    pace.nDrawn = static_cast<int>(d->getDrawnFrames() - drawn);
    return pace;
}

// The window's rules: full rate for 3 s after input, 15 frames a second until 20 s, then none.
void WindowPacing()
{
    eng::Director::getInstance()->setIdlePolicy(eng::IdlePolicy());
    eng::Director::getInstance()->noteUserActivity();
}

// The same rules on a shorter clock (full rate for half a second, none after one), so that
// "long after the last input" takes two seconds of frames.
constexpr float kLongAfterInput = 2.f;
void QuickPacing()
{
    eng::IdlePolicy policy;
    policy.fullRateSeconds = 0.5f;
    policy.stopSeconds = 1.f;
    eng::Director::getInstance()->setIdlePolicy(policy);
    eng::Director::getInstance()->noteUserActivity();
}

// Frames until done() holds; each one before must be drawn and followed by no sleep. False
// (with the frame) when one was not, or done() did not come within maxFrames.
testing::AssertionResult DrawnEveryFrameUntil(FlowGame& fx, const std::function<bool()>& done,
                                              int maxFrames = 600)
{
    eng::Director* d = eng::Director::getInstance();
    for (int i = 0; i < maxFrames; ++i)
    {
        if (done())
            return testing::AssertionSuccess() << i << " frames";
        const unsigned drawn = d->getDrawnFrames();
        fx.Frames();
        if (done())
            return testing::AssertionSuccess() << i + 1 << " frames"; // the last may change nothing
        if (d->getDrawnFrames() != drawn + 1)
            return testing::AssertionFailure() << "frame " << i << " not drawn";
        if (d->nextFrameWait().untilEvent)
            return testing::AssertionFailure() << "the loop would sleep after frame " << i;
    }
    return testing::AssertionFailure() << "not done within " << maxFrames << " frames";
}

CSceneSettings* SettingsOverlay(FlowGame& fx)
{
    return dynamic_cast<CSceneSettings*>(
        fx.harness().find([](eng::Node* n) { return dynamic_cast<CSceneSettings*>(n) != nullptr; }));
}

} // namespace

TEST(FramePacing, EveryScreenLeftAloneSleepsAndWakesWhenThePlayerReturns)
{
    const struct
    {
        const char* name;
        const char* screen; // as --screen names it; null: the game on the next level
        bool settings;      // with the settings wheel open over it
        bool alive;         // it has idle animations (bouncing buttons, clouds, floaters, the hint)
    } cases[] = {
        {"main menu", "menu", false, true},
        {"category list", "category", false, true},
        {"level map (leaves)", "map:1", false, true},
        {"level map (bubbles)", "map:3", false, true},
        {"settings over the map", "map:6", true, true},
        {"game", nullptr, false, true},
        {"help", "help", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlowGame fx(eng::Backend::Offscreen);
        fx.harness().run(c.screen ? OpenNamedScreen(c.screen) : CreatePlayersNextLevelScene());
        fx.Seconds(1.f);
        if (c.settings)
        {
            CSceneLevelSelect* map = fx.Map();
            ASSERT_TRUE(map && fx.Tap(map->GetBarMenu()->getChildByTag(kTagMapMenu)));
            ASSERT_TRUE(fx.RunUntil([&fx] { return SettingsOverlay(fx) != nullptr; }, 120));
            fx.Seconds(1.f);
        }
        WindowPacing();
        fx.Seconds(4.f);

        // From 4 to 19 s after the last input: the idle animations at 15 frames a second at most,
        // and the loop asleep between them.
        const SPace slow = Over(fx, 15.f);
        EXPECT_LE(slow.nDrawn, 15 * 15 + 2);
        EXPECT_EQ(slow.nDrawn > 0, c.alive) << "the picture stays alive";
        EXPECT_GE(slow.nSleeping, slow.nFrames * 9 / 10);

        // From 21 s: nothing drawn, the loop asleep after every frame.
        fx.Seconds(2.f);
        const SPace still = Over(fx, 4.f);
        EXPECT_EQ(still.nDrawn, 0);
        EXPECT_EQ(still.nSleeping, still.nFrames);

        // The mouse moves over the window: the idle animations are drawn again at once.
        fx.harness().mouseMove(5.f, 5.f);
        const SPace back = Over(fx, 1.f / 60.f);
        EXPECT_EQ(back.nDrawn, c.alive ? 1 : 0);
        EXPECT_EQ(back.nSleeping, 0);
    }
}

TEST(FramePacing, AFlingAndTheWheelsGlideOnTheMapAreDrawnEveryFrame)
{
    FlowGame fx(eng::Backend::Offscreen);
    CSceneLevelSelect* map = fx.OpenMap(1);
    ASSERT_TRUE(map);
    QuickPacing();
    fx.Seconds(kLongAfterInput);
    ASSERT_EQ(Over(fx, 1.f).nDrawn, 0) << "asleep before the drag";

    // A quick drag down the window through its own mouse events (window points, y down), let
    // go moving: the map glides on up the path.
    const float top = map->GetMapY();
    fx.harness().mouseDown(384.f, 500.f);
    fx.Frames();
    fx.harness().mouseMove(384.f, 600.f);
    fx.Frames();
    fx.harness().mouseMove(384.f, 700.f);
    fx.Frames();
    fx.harness().mouseUp(384.f, 700.f);
    const float released = map->GetMapY();
    ASSERT_LT(map->GetVelocity(), -1000.f) << "a fling";
    EXPECT_TRUE(DrawnEveryFrameUntil(fx, [map] { return map->GetVelocity() == 0.f; }));
    EXPECT_LT(map->GetMapY(), released - 300.f) << "it glided on";
    EXPECT_LT(released, top);
    // Stopped: once the idle animations' full-rate time is over, the loop sleeps again.
    fx.Seconds(0.5f);
    const SPace after = Over(fx, 0.5f);
    EXPECT_GE(after.nSleeping, after.nFrames * 9 / 10);

    // Asleep again, the wheel: the first frame after the sleep takes one frame's step of the
    // glide (a real loop measures the sleep as a tenth of a second), then every frame is drawn.
    fx.Seconds(kLongAfterInput);
    ASSERT_TRUE(eng::Director::getInstance()->nextFrameWait().untilEvent);
    const float before = map->GetMapY();
    fx.harness().mouseWheel(384.f, 512.f, 2.f);
    const float speed = std::fabs(map->GetVelocity());
    ASSERT_GT(speed, 500.f);
    fx.harness().step(1, 0.1f);
    EXPECT_LE(std::fabs(map->GetMapY() - before), speed / 60.f + 1.f) << "no jump at the start";
    EXPECT_TRUE(DrawnEveryFrameUntil(fx, [map] { return map->GetVelocity() == 0.f; }));
    EXPECT_GT(std::fabs(map->GetMapY() - before), 100.f);
}

TEST(FramePacing, TheCreditsScrollIsDrawnEveryFrameLongAfterTheLastInput)
{
    FlowGame fx(eng::Backend::Offscreen);
    fx.harness().run(OpenNamedScreen("credits"));
    CSceneCredits* credits = fx.Layer<CSceneCredits>();
    ASSERT_TRUE(credits && credits->GetContent());
    QuickPacing();
    fx.Seconds(kLongAfterInput);
    // Two seconds of the scroll: every frame is drawn, the loop never sleeps, the list rises.
    eng::Director* d = eng::Director::getInstance();
    for (int frame = 0; frame < 120; ++frame)
    {
        SCOPED_TRACE(frame);
        const float y = credits->GetContent()->getPositionY();
        const SPace pace = Over(fx, flowfx::kDt);
        ASSERT_EQ(pace.nDrawn, 1);
        ASSERT_EQ(pace.nSleeping, 0);
        ASSERT_GT(credits->GetContent()->getPositionY(), y);
    }
    EXPECT_GT(d->getSecondsSinceInput(), 3.0);
}

TEST(FramePacing, APopupDroppingInIsDrawnEveryFrameWithoutInput)
{
    FlowGame fx(eng::Backend::Offscreen);
    g_bCategoryUnlocked[7] = true;
    g_bSeenTutorial[4] = true;
    for (int l = 0; l < g_nMaxLevelPerCategory[7]; ++l)
        FlowGame::Solve(7, l);
    ASSERT_TRUE(fx.OpenList());
    QuickPacing();
    fx.Seconds(kLongAfterInput);
    ASSERT_TRUE(eng::Director::getInstance()->nextFrameWait().untilEvent);

    // The map of the category just completed opens by itself (no input for long): the
    // category-complete popup's slide and its fireworks keep the full rate.
    g_nCurrentCategory = 7;
    eng::Director::getInstance()->replaceScene(CSceneLevelSelect::scene());
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.Map() && fx.Map()->GetMapPopupMenu(); }, 120));
    EXPECT_FALSE(fx.Map()->IsMapPopupSettled());
    EXPECT_TRUE(DrawnEveryFrameUntil(fx, [&fx] { return fx.Map()->IsMapPopupSettled(); }));
    EXPECT_TRUE(fx.Map()->IsState(eMapState::CategoryComplete));
    const SPace fireworks = Over(fx, 1.f);
    EXPECT_GT(fireworks.nDrawn, 30) << "the fireworks go on at the full rate";
}
