// Input: touch priority and swallowing, claimed touches, menu tracking (press, slide off,
// release), disabled items and menus, the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace eng;

namespace
{

// A layer that claims touches inside a rectangle and logs what it is given.
class Recorder : public Layer
{
public:
    // Nothing is registered here: onEnter passes the priority and the swallowing flag to the
    // dispatcher, so both must be set before the scene runs. The layer is returned autoreleased,
    // and adding it to a scene is what keeps it alive.
    static Recorder* create(std::vector<std::string>* log, const std::string& name, int priority,
                            bool swallows, bool claims = true)
    {
        auto* r = new Recorder();
        r->init();
        r->m_log = log;
        r->m_name = name;
        r->m_claims = claims;
        r->m_priority = priority;
        r->m_swallowsAll = swallows;
        r->autorelease();
        return r;
    }
    // Layers register in the order they enter the scene; the equal-priority and back-key tests
    // below depend on that order.
    void onEnter() override
    {
        Layer::onEnter();
        TouchDispatcher::getInstance()->addTargetedDelegate(this, m_priority, m_swallowsAll);
        KeypadDispatcher::getInstance()->addDelegate(this);
    }
    // Undoes both registrations and logs nothing. The tests declare the log after the harness, so
    // it is destroyed first; a line written while the harness shuts down would go to a dead
    // vector.
    void onExit() override
    {
        TouchDispatcher::getInstance()->removeDelegate(this);
        KeypadDispatcher::getInstance()->removeDelegate(this);
        Layer::onExit();
    }
    // The return value is the claim. A Recorder made with claims=false still logs its began line,
    // which shows that it was offered the touch, but gets no moved or ended calls for it.
    bool ccTouchBegan(Touch* t, Event*) override
    {
        m_log->push_back(m_name + ".began");
        m_start = t->getLocation();
        return m_claims;
    }
    void ccTouchMoved(Touch*, Event*) override { m_log->push_back(m_name + ".moved"); }
    void ccTouchEnded(Touch* t, Event*) override
    {
        m_log->push_back(m_name + ".ended");
        m_end = t->getLocation();
    }
    void keyBackClicked() override { m_log->push_back(m_name + ".back"); }
    Vec2 m_start, m_end;

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_name;
    bool m_claims = true;
    bool m_swallowsAll = true;
    int m_priority = 0;
};

Texture2D* solid(uint8_t r, uint8_t g, uint8_t b)
{
    // Four bytes a pixel, 800 in all; the loop steps by 4 to write one opaque pixel at a time.
    std::vector<uint8_t> px(20 * 10 * 4);
    for (size_t i = 0; i < px.size(); i += 4)
    {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return Texture2D::createWithRGBA(px.data(), 20, 10);
}

// A 40 x 20 button (its 20 x 10 pictures at scale 2) centred at (100, 100).
MenuItemSprite* makeButton(int tag, const MenuCallback& cb, bool withDisabled = true)
{
    // Blue is the normal picture, red the selected one and grey the disabled one. Without the grey
    // one the item gets nullptr and has to fall back on its normal picture.
    auto* item = MenuItemSprite::create(
        Sprite::createWithTexture(solid(0, 0, 255)), Sprite::createWithTexture(solid(255, 0, 0)),
        withDisabled ? Sprite::createWithTexture(solid(90, 90, 90)) : nullptr, cb);
    item->setTag(tag);
    // Scaled, the button covers x from 80 to 120 and y from 90 to 110, which is what the touch
    // points in the menu tests are chosen against.
    item->setScale(2.f);
    item->setPosition(Vec2(100, 100));
    return item;
}

} // namespace

// Lower numbers come first, whatever the order of adding: -5 is offered the touch before 0 and 10.
// As it claims and swallows, the other two log nothing, not even a began line.
TEST(Touches, OfferedByPriorityAndSwallowedByTheFirstClaimer)
{
    TestHarness h(320, 480, Backend::Null);
    std::vector<std::string> log;
    Scene* s = Scene::create();
    s->addChild(Recorder::create(&log, "low", 10, true));
    s->addChild(Recorder::create(&log, "high", -5, true));
    // It would decline, but an offer alone would leave "mid.began" in the log, so its absence
    // proves that the touch stopped at "high".
    s->addChild(Recorder::create(&log, "mid", 0, true, /*claims=*/false));
    h.run(s);
    h.touchDown(5, 5);
    h.touchMove(6, 6);
    h.touchUp(7, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"high.began", "high.moved", "high.ended"}));
}

// The touch travels through priorities -1, 0 and 1. The watcher claims without swallowing, and the
// decliner's swallowing flag has no effect because it did not claim, so the board is reached too.
// Only the two claimers hear the end, again in priority order.
TEST(Touches, NonSwallowingClaimersPassTheTouchOn)
{
    TestHarness h(320, 480, Backend::Null);
    std::vector<std::string> log;
    Scene* s = Scene::create();
    s->addChild(Recorder::create(&log, "watcher", -1, false));
    s->addChild(Recorder::create(&log, "decliner", 0, true, false));
    s->addChild(Recorder::create(&log, "board", 1, true));
    h.run(s);
    h.touchDown(5, 5);
    h.touchUp(5, 9);
    EXPECT_EQ(log, (std::vector<std::string>{"watcher.began", "decliner.began", "board.began",
                                             "watcher.ended", "board.ended"}));
}

// Both layers claim and swallow at priority 0, so the first log line names the one asked first. It
// is the layer added last, and the points it stores must equal the window points sent in.
TEST(Touches, EqualPriorityGoesToTheNewestFirstAndLocationsAreWindowPoints)
{
    TestHarness h(320, 480, Backend::Null);
    std::vector<std::string> log;
    Scene* s = Scene::create();
    auto* older = Recorder::create(&log, "older", 0, true);
    auto* newer = Recorder::create(&log, "newer", 0, true);
    s->addChild(older);
    s->addChild(newer);
    h.run(s);
    h.touchDown(12, 34);
    h.touchUp(56, 78);
    EXPECT_EQ(log.front(), "newer.began");
    EXPECT_EQ(newer->m_start, Vec2(12, 34));
    EXPECT_EQ(newer->m_end, Vec2(56, 78));
}

// Unlike touches, the back key is not used up by its first receiver: both layers log it, in the
// order they were added, though both were created as swallowing.
TEST(Touches, BackKeyReachesEveryKeypadDelegate)
{
    TestHarness h(320, 480, Backend::Null);
    std::vector<std::string> log;
    Scene* s = Scene::create();
    s->addChild(Recorder::create(&log, "a", 0, true));
    s->addChild(Recorder::create(&log, "b", 0, true));
    h.run(s);
    h.pressBack();
    EXPECT_EQ(log, (std::vector<std::string>{"a.back", "b.back"}));
}

TEST(Menus, PressShowsSelectedPictureAndReleaseInsideRunsTheHandlerOnce)
{
    TestHarness h(320, 480, Backend::Null);
    std::vector<std::string> log;
    // Starting at -1, a value no button here has as its tag, keeps "handler not run" apart from a
    // wrong sender.
    int pressed = -1, calls = 0;
    Scene* s = Scene::create();
    auto* item = makeButton(301,
                            [&](Ref* sender)
                            {
                                ++calls;
                                pressed = static_cast<Node*>(sender)->getTag();
                            });
    Menu* menu = Menu::create(item, nullptr);
    // This layer claims touches anywhere in the window, so an empty log at the end can only mean
    // that the menu took the touch first.
    s->addChild(Recorder::create(&log, "layer", 0, true));
    s->addChild(menu, 10);
    h.run(s);

    h.touchDown(110, 105); // inside the 40 x 20 button around (100, 100)
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->getVisibleImage(), item->getSelectedImage());
    h.touchUp(110, 105);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pressed, 301);
    EXPECT_EQ(item->getVisibleImage(), item->getNormalImage());
    EXPECT_TRUE(log.empty()) << "the menu swallowed the touch before the layer";
}

// One touch is followed through leaving and re-entering the button. Selection follows the finger,
// and the handler runs only if the finger is over the button when it lifts.
TEST(Menus, SlidingOffCancelsAndSlidingBackReselects)
{
    TestHarness h(320, 480, Backend::Null);
    int calls = 0;
    Scene* s = Scene::create();
    auto* item = makeButton(1, [&](Ref*) { ++calls; });
    s->addChild(Menu::create(item, nullptr));
    h.run(s);

    h.touchDown(100, 100);
    h.touchMove(200, 200);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getVisibleImage(), item->getNormalImage());
    h.touchUp(200, 200);
    EXPECT_EQ(calls, 0) << "released off the button";

    h.touchDown(100, 100);
    h.touchMove(200, 200);
    // Still the same touch: the menu keeps tracking it after it has left, so coming back within
    // the button selects it again.
    h.touchMove(101, 101);
    EXPECT_TRUE(item->isSelected());
    h.touchUp(101, 101);
    EXPECT_EQ(calls, 1);

    // Lifted elsewhere without a move event in between: still nothing.
    h.touchDown(100, 100);
    // No move has told the menu that the finger left, so the item is still selected here; the
    // release point itself has to be tested.
    h.touchUp(10, 10);
    EXPECT_EQ(calls, 1);
}

// Switches off the item, then the menu, then the menu's visibility, one at a time. Each tap at the
// same spot must leave the count at 0, and the last one, with everything back on, must raise it to
// 1.
TEST(Menus, DisabledItemsAndMenusLetTouchesThrough)
{
    TestHarness h(320, 480, Backend::Null);
    std::vector<std::string> log;
    int calls = 0;
    Scene* s = Scene::create();
    auto* item = makeButton(1, [&](Ref*) { ++calls; });
    auto* plain = makeButton(
        2, [&](Ref*) { ++calls; }, false);
    plain->setPosition(Vec2(200, 200));
    Menu* menu = Menu::create(item, plain, nullptr);
    s->addChild(Recorder::create(&log, "layer", 0, true));
    s->addChild(menu);
    h.run(s);

    item->setEnabled(false);
    EXPECT_EQ(item->getVisibleImage(), item->getDisabledImage());
    plain->setEnabled(false);
    EXPECT_EQ(plain->getVisibleImage(), plain->getNormalImage())
        << "no disabled picture: the normal one shows";
    h.tap(100, 100);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.front(), "layer.began");

    // The item is enabled again so that only the disabled menu can explain why the next tap does
    // nothing.
    item->setEnabled(true);
    menu->setEnabled(false);
    // Without clearing, front() would still return the line from the previous tap.
    log.clear();
    h.tap(100, 100);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.front(), "layer.began");

    menu->setEnabled(true);
    menu->setVisible(false);
    h.tap(100, 100);
    EXPECT_EQ(calls, 0) << "a hidden menu takes no touches";
    menu->setVisible(true);
    h.tap(100, 100);
    EXPECT_EQ(calls, 1);
}

// Handlers can be given as a target with a member function, either through menu_selector or as a
// plain member pointer. The buttons are made with a null callback, so the tags can only arrive
// through setTarget.
TEST(Menus, TargetAndMemberFunctionHandlers)
{
    TestHarness h(320, 480, Backend::Null);
    struct Screen : Layer
    {
        int tag = 0;
        void onButton(Ref* sender) { tag = static_cast<Node*>(sender)->getTag(); }
    };
    auto* screen = new Screen();
    screen->init();
    screen->autorelease();
    auto* a = makeButton(300, nullptr);
    a->setTarget(screen, menu_selector(Screen::onButton));
    auto* b = makeButton(303, nullptr);
    b->setPosition(Vec2(200, 300));
    b->setTarget(screen, &Screen::onButton);
    screen->addChild(Menu::create(a, b, NULL));
    Scene* s = Scene::create();
    s->addChild(screen);
    h.run(s);
    h.tap(100, 100);
    EXPECT_EQ(screen->tag, 300);
    h.tap(200, 300);
    EXPECT_EQ(screen->tag, 303);
}

TEST(Menus, AHandlerThatReplacesTheSceneIsSafe)
{
    TestHarness h(320, 480, Backend::Null);
    Scene* s = Scene::create();
    // Declared before the item because the handler captures it by reference; it gets its value
    // below, before any tap can run the handler.
    Menu* menu = nullptr;
    auto* item = makeButton(1,
                            [&](Ref*)
                            {
                                // Takes the menu out of the scene while its own item's handler is
                                // still running, so the touch code must cope with losing the menu
                                // in the middle of a release.
                                menu->removeFromParentAndCleanup(true);
                                Director::getInstance()->replaceScene(Scene::create());
                            });
    menu = Menu::create(item, nullptr);
    s->addChild(menu);
    h.run(s);
    h.tap(100, 100);
    // replaceScene only swaps on a later frame, so frames must pass before the running scene is
    // checked. After that s serves only as an address to compare, since the old scene may be gone.
    h.step(2);
    EXPECT_NE(Director::getInstance()->getRunningScene(), s);
}

TEST(Menus, HitTestsFollowTheParentsTransformAndTheItemsScale)
{
    TestHarness h(768, 1024, Backend::Null);
    int calls = 0;
    Scene* s = Scene::create();
    Layer* screen = Layer::create();
    auto* item = makeButton(1, [&](Ref*) { ++calls; }); // 40 x 20 around (100, 100)
    screen->addChild(Menu::create(item, nullptr));
    s->addChild(screen);
    h.run(s);
    // The button's centre moves from (100, 100) to (780, 100), so the old spot must miss and the
    // new one hit.
    screen->setPosition(Vec2(680, 0)); // the whole screen slid right
    h.tap(100, 100);
    EXPECT_EQ(calls, 0);
    h.tap(780, 100);
    EXPECT_EQ(calls, 1);
    item->setScale(4.f); // a bigger button is hit further out
    // At scale 4 the button is 80 wide and reaches 40 from its centre, so 35 is inside; at scale 2
    // it reached only 20.
    h.tap(780 + 35, 100);
    EXPECT_EQ(calls, 2);
}
