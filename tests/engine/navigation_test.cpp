// Keyboard and game-pad navigation: the focus among the buttons of the front-most menu, Tab and
// the arrows, pressing with Enter, Space and pad A, the hand-over to a steering layer, the
// ring, and pads plugged in and out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Navigation.h"

using namespace eng;

namespace
{

// A menu of named items at scene points, each counting its presses into a log.
struct Buttons
{
    Menu* menu = nullptr;
    std::vector<MenuItem*> items;
};

Buttons makeMenu(std::vector<std::string>* log, const std::vector<std::pair<std::string, Vec2>>& spots)
{
    Buttons b;
    std::vector<MenuItem*> items;
    for (const auto& [name, at] : spots)
    {
        std::string n = name;
        MenuItem* item = MenuItem::create([log, n](Ref*) { log->push_back(n); });
        item->setContentSize(Size(80, 40));
        item->setPosition(at);
        item->setName(n);
        items.push_back(item);
    }
    b.menu = Menu::createWithArray(items);
    b.menu->setPosition(Vec2(0, 0));
    b.items = items;
    return b;
}

std::string focused()
{
    MenuItem* item = FocusNavigator::getInstance()->getFocusedItem();
    return item ? item->getName() : "-";
}

// A layer that steers by itself, like a board cursor: it logs the keys it is given.
class Steering : public Layer
{
public:
    static Steering* create(std::vector<std::string>* log)
    {
        auto* s = new Steering();
        s->init();
        s->m_log = log;
        s->setNavigationEnabled(true);
        s->autorelease();
        return s;
    }
    bool wantsNavigation() const override { return wants; }
    bool navKeyPressed(NavKey key) override
    {
        static const char* names[] = {"up", "down", "left", "right", "next", "previous", "accept"};
        m_log->push_back(std::string("steer ") + names[(int)key]);
        return true;
    }
    bool wants = true;

private:
    std::vector<std::string>* m_log = nullptr;
};

// Two rows of three: a b c over d e f.
const std::vector<std::pair<std::string, Vec2>> kGrid = {
    {"a", Vec2(100, 300)}, {"b", Vec2(200, 300)}, {"c", Vec2(300, 300)},
    {"d", Vec2(100, 200)}, {"e", Vec2(200, 200)}, {"f", Vec2(300, 200)},
};

// A 400 by 400 screen whose buttons log their presses; run() shows it.
struct Screen
{
    explicit Screen(Backend backend = Backend::Null) : h(400, 400, backend), scene(Scene::create()) {}
    Buttons add(const std::vector<std::pair<std::string, Vec2>>& spots)
    {
        Buttons b = makeMenu(&log, spots);
        scene->addChild(b.menu);
        return b;
    }
    void run() { h.run(scene); }
    TestHarness h;
    std::vector<std::string> log;
    Scene* scene;
};

} // namespace

TEST(Navigation, TabAndArrowsMoveTheFocusInReadingOrderAndByPlace)
{
    Screen sc;
    // Added out of order: the focus goes by where the buttons are, not by the order.
    sc.add({kGrid[4], kGrid[0], kGrid[5], kGrid[2], kGrid[3], kGrid[1]});
    sc.run();
    TestHarness& h = sc.h;
    std::vector<std::string>& log = sc.log;
    EXPECT_EQ(focused(), "-");
    h.pressKey("Tab"); // the first key shows the focus
    EXPECT_EQ(focused(), "a");
    std::string order;
    for (int i = 0; i < 6; ++i)
    {
        h.pressKey("Tab");
        order += focused();
    }
    EXPECT_EQ(order, "bcdefa") << "Tab runs in reading order and wraps";
    h.pressKey("Tab", true);
    EXPECT_EQ(focused(), "f") << "Shift+Tab goes back";
    const struct
    {
        const char* key;
        const char* to;
    } moves[] = {{"Up", "c"},   {"Left", "b"}, {"Left", "a"},  {"Left", "a"},
                 {"Down", "d"}, {"Down", "d"}, {"Right", "e"}, {"Up", "b"}};
    for (const auto& m : moves)
    {
        h.pressKey(m.key);
        EXPECT_EQ(focused(), m.to) << m.key;
    }
    EXPECT_TRUE(log.empty()) << "moving presses nothing";
}

TEST(Navigation, EnterSpaceAndPadAPressTheFocusedButtonOnRelease)
{
    Screen sc;
    Buttons b = sc.add(kGrid);
    sc.run();
    TestHarness& h = sc.h;
    std::vector<std::string>& log = sc.log;
    h.pressKey("Right"); // shows the focus on a
    h.keyDown("Return");
    h.step(1);
    EXPECT_TRUE(b.items[0]->isSelected()) << "held down it shows pressed";
    EXPECT_TRUE(log.empty());
    h.keyDown("Return", false, true); // the keyboard's repeat presses nothing more
    h.keyUp("Return");
    h.step(1);
    EXPECT_FALSE(b.items[0]->isSelected());
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    h.pressKey("Right");
    h.pressKey("Space");
    h.pressKey("Down");
    h.pressPadButton("a");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "e"}));
    // Moving away while held presses nothing.
    h.keyDown("Return");
    h.pressKey("Left");
    h.keyUp("Return");
    EXPECT_EQ(log.size(), 3u);
    EXPECT_FALSE(b.items[4]->isSelected());
}

TEST(Navigation, TheMouseHidesTheFocusAndTheNextKeyOnlyShowsIt)
{
    Screen sc(Backend::Offscreen);
    sc.scene->addChild(LayerColor::create(Color4B(40, 40, 40, 255)));
    sc.add(kGrid);
    sc.run();
    TestHarness& h = sc.h;
    std::vector<std::string>& log = sc.log;
    FocusNavigator* nav = FocusNavigator::getInstance();
    h.pressKey("Tab");
    h.pressKey("Tab"); // b
    // The ring: a bright band a few points outside the button (b spans 160..240 by 280..320).
    Color4B ring = h.pixelAt(200, 280 - 5);
    EXPECT_EQ(ring, Color4B(255, 222, 70, 255));
    EXPECT_EQ(h.pixelAt(200, 300), Color4B(40, 40, 40, 255)) << "inside the button stays as drawn";
    h.click(20, 380); // the mouse, away from every button
    EXPECT_FALSE(nav->isKeyboardActive());
    EXPECT_EQ(h.pixelAt(200, 280 - 5), Color4B(40, 40, 40, 255)) << "no ring after the mouse";
    h.pressKey("Return");
    EXPECT_TRUE(log.empty()) << "the first key after the mouse presses nothing";
    EXPECT_EQ(focused(), "b") << "the focus is where it was";
    h.pressKey("Return");
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

// A button in the window's corner gets its whole ring, inside the window, closed all round
// with round corners (a square band with cut corners read as broken).
TEST(Navigation, TheRingIsClosedWithRoundCornersAndStaysInsideTheWindow)
{
    Screen sc(Backend::Offscreen);
    sc.scene->addChild(LayerColor::create(Color4B(40, 40, 40, 255)));
    sc.add({{"corner", Vec2(40, 20)}}); // spans 0..80 by 0..40
    sc.run();
    TestHarness& h = sc.h;
    h.pressKey("Tab");
    ASSERT_EQ(focused(), "corner");
    const Color4B yellow(255, 222, 70, 255);
    // The ring keeps 2 points inside the window: its yellow band runs from (2, 2) to (86, 46).
    EXPECT_EQ(h.pixelAt(4, 24), yellow) << "the left side, at the window's edge";
    EXPECT_EQ(h.pixelAt(44, 4), yellow) << "the bottom side, at the window's edge";
    EXPECT_EQ(h.pixelAt(84, 24), yellow);
    EXPECT_EQ(h.pixelAt(44, 44), yellow);
    // Each corner is closed along its arc (the band's middle, 45 degrees round).
    EXPECT_EQ(h.pixelAt(7, 7), yellow);
    EXPECT_EQ(h.pixelAt(80, 7), yellow);
    EXPECT_EQ(h.pixelAt(7, 40), yellow);
    EXPECT_EQ(h.pixelAt(80, 40), yellow);
    // ... and round: the rectangle's very corners stay as drawn under the ring's rim.
    EXPECT_NE(h.pixelAt(3, 3), yellow);
    EXPECT_NE(h.pixelAt(85, 45), yellow);
    EXPECT_EQ(h.pixelAt(40, 20), Color4B(40, 40, 40, 255)) << "inside the button stays as drawn";
}

TEST(Navigation, ThePopupOnTopHasTheFocusAndGivesItBackWhenItGoes)
{
    Screen sc;
    Buttons screen = sc.add(kGrid);
    sc.run();
    TestHarness& h = sc.h;
    std::vector<std::string>& log = sc.log;
    h.pressKey("Tab");
    h.pressKey("Right");
    EXPECT_EQ(focused(), "b");
    Buttons popup = sc.add({{"yes", Vec2(150, 100)}, {"no", Vec2(250, 100)}});
    h.step(1);
    EXPECT_EQ(focused(), "yes") << "a popup that comes up takes the focus";
    h.pressKey("Up");
    EXPECT_EQ(focused(), "yes") << "the buttons under the popup are out of reach";
    h.pressKey("Right");
    h.pressKey("Return");
    EXPECT_EQ(log, std::vector<std::string>{"no"});
    popup.menu->removeFromParent();
    h.step(1);
    EXPECT_EQ(focused(), "a");
    // Disabled, hidden and off-screen buttons, and a disabled menu, are passed over.
    screen.items[1]->setEnabled(false);
    screen.items[2]->setVisible(false);
    screen.items[3]->setPosition(Vec2(-200, 200));
    h.step(1);
    std::string order;
    for (int i = 0; i < 3; ++i)
    {
        h.pressKey("Tab");
        order += focused();
    }
    EXPECT_EQ(order, "efa");
    screen.menu->setEnabled(false);
    h.step(1);
    EXPECT_EQ(focused(), "-");
    h.pressKey("Return");
    EXPECT_EQ(log.size(), 1u);
}

TEST(Navigation, ASteeringLayerHasTheKeysUntilTabMovesToTheButtons)
{
    Screen sc;
    Steering* board = Steering::create(&sc.log);
    sc.scene->addChild(board);
    sc.add({{"menu", Vec2(60, 360)}, {"boost", Vec2(340, 360)}});
    sc.run();
    TestHarness& h = sc.h;
    std::vector<std::string>& log = sc.log;
    FocusNavigator* nav = FocusNavigator::getInstance();
    h.pressKey("Left"); // shows the cursor only
    h.pressKey("Left");
    h.pressKey("Return");
    EXPECT_EQ(log, (std::vector<std::string>{"steer left", "steer accept"}));
    EXPECT_TRUE(nav->isShowingFocus(board));
    EXPECT_EQ(focused(), "-");
    h.pressKey("Tab");
    EXPECT_EQ(focused(), "menu");
    EXPECT_FALSE(nav->isShowingFocus(board));
    h.pressKey("Right");
    EXPECT_EQ(focused(), "boost");
    h.pressKey("Down"); // no button below: back to the board
    EXPECT_EQ(focused(), "-");
    EXPECT_TRUE(nav->isShowingFocus(board));
    h.pressKey("Tab");
    h.pressKey("Tab");
    h.pressKey("Tab"); // past the last button: back to the board
    EXPECT_EQ(focused(), "-");
    h.pressKey("Tab", true); // Shift+Tab from the board: the last button
    EXPECT_EQ(focused(), "boost");
    h.pressKey("Return");
    EXPECT_EQ(log.back(), "boost");
    EXPECT_TRUE(nav->isShowingFocus(board)) << "once a button is pressed the board has the keys again";
    // A board that is not in play (a popup's turn, a cascade) leaves the keys to the buttons.
    h.pressKey("Tab");
    board->wants = false;
    log.clear();
    h.pressKey("Down");
    EXPECT_TRUE(log.empty());
    EXPECT_NE(focused(), "-");
    board->wants = true;
    board->removeFromParent();
    h.step(1);
    EXPECT_EQ(nav->getFocusedDelegate(), nullptr);
}

TEST(Navigation, PadButtonsAndTheStickWorkLikeTheKeys)
{
    Screen sc;
    sc.add(kGrid);
    struct Back : Layer
    {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    };
    Back* back = new Back();
    back->init();
    back->setKeypadEnabled(true);
    sc.scene->addChild(back);
    back->release();
    sc.run();
    TestHarness& h = sc.h;
    std::vector<std::string>& log = sc.log;
    h.pressPadButton("dpright"); // shows the focus on a
    const struct
    {
        const char* button;
        const char* to;
    } steps[] = {{"dpright", "b"}, {"dpdown", "e"},        {"dpleft", "d"},
                 {"dpup", "a"},    {"rightshoulder", "b"}, {"leftshoulder", "a"}};
    for (const auto& st : steps)
    {
        h.pressPadButton(st.button);
        EXPECT_EQ(focused(), st.to) << st.button;
    }
    // The stick: past 60 % moves once, coming back under 30 % lets it move again.
    h.padAxis("leftx", 30000);
    h.padAxis("leftx", 25000);
    EXPECT_EQ(focused(), "b");
    h.padAxis("leftx", 15000); // between the marks: still held
    h.padAxis("leftx", 30000);
    EXPECT_EQ(focused(), "b");
    h.padAxis("leftx", 0);
    h.padAxis("leftx", 32767);
    EXPECT_EQ(focused(), "c");
    h.padAxis("leftx", 0);
    h.padAxis("lefty", 32767); // down
    EXPECT_EQ(focused(), "f");
    h.padAxis("lefty", 0);
    h.pressPadButton("a");
    EXPECT_EQ(log, std::vector<std::string>{"f"});
    h.pressPadButton("b");
    EXPECT_EQ(back->backs, 1) << "B is the back key";
    h.pressKey("Escape");
    EXPECT_EQ(back->backs, 2);
}

TEST(Navigation, APadPluggedInLaterIsOpenedAndUnpluggingClosesIt)
{
#if defined(__SANITIZE_ADDRESS__)
    // SDL's joystick drivers keep allocations until the process ends, which the leak checker
    // reports; the mapping itself is covered by the test above.
    GTEST_SKIP() << "joystick drivers under the leak checker";
#endif
    Screen sc;
    Buttons b = sc.add(kGrid);
    sc.run();
    TestHarness& h = sc.h;
    std::vector<std::string>& log = sc.log;
    Director* d = Director::getInstance();
    if (!h.plugVirtualPad())
        GTEST_SKIP() << "SDL cannot make a virtual pad here";
    h.pumpEvents();
    EXPECT_EQ(d->getGameControllerCount(), 1);
    for (const char* button : {"dpdown", "dpright", "a"})
    {
        h.setVirtualPadButton(button, true);
        h.pumpEvents();
        h.step(1);
        h.setVirtualPadButton(button, false);
        h.pumpEvents();
        h.step(1);
    }
    EXPECT_EQ(log, std::vector<std::string>{"b"}) << "the first press shows the focus, then right and A";
    h.unplugVirtualPad();
    h.pumpEvents();
    EXPECT_EQ(d->getGameControllerCount(), 0);
    ASSERT_TRUE(h.plugVirtualPad()); // and in again
    h.pumpEvents();
    EXPECT_EQ(d->getGameControllerCount(), 1);
}

namespace
{

// A page-turning layer: it wants no keys, but takes the directions no button used, and the
// wheel where it is registered for touches.
class Pager : public Layer
{
public:
    static Pager* create(std::vector<std::string>* log, bool takesWheel)
    {
        auto* p = new Pager();
        p->init();
        p->m_log = log;
        p->m_takesWheel = takesWheel;
        p->setNavigationEnabled(true);
        p->setSwallowsTouches(false);
        p->setTouchEnabled(true);
        p->autorelease();
        return p;
    }
    bool wantsNavigation() const override { return false; }
    bool navKeyUnused(NavKey key) override
    {
        m_log->push_back(key == NavKey::Left ? "page left" : key == NavKey::Right ? "page right" : "other");
        return key == NavKey::Left || key == NavKey::Right;
    }
    bool ccScrollWheel(const Vec2& at, float notches) override
    {
        m_log->push_back("wheel " + std::to_string(static_cast<int>(notches)) + " at " +
                         std::to_string(static_cast<int>(at.x)) + "," +
                         std::to_string(static_cast<int>(at.y)));
        return m_takesWheel;
    }

private:
    std::vector<std::string>* m_log = nullptr;
    bool m_takesWheel = false;
};

} // namespace

TEST(Navigation, ADirectionWithNoButtonThatWayGoesToTheLayersThatTurnPages)
{
    Screen sc;
    sc.add({kGrid[0], kGrid[1]}); // a b
    sc.scene->addChild(Pager::create(&sc.log, true));
    sc.run();
    TestHarness& h = sc.h;
    h.pressKey("Tab");
    EXPECT_EQ(focused(), "a");
    const struct
    {
        const char* key;
        const char* focus;
        const char* logged; // what the pager heard ("" nothing)
    } steps[] = {{"Right", "b", ""},
                 {"Right", "b", "page right"},
                 {"Left", "a", ""},
                 {"Left", "a", "page left"},
                 {"Up", "a", "other"}};
    for (const auto& s : steps)
    {
        sc.log.clear();
        h.pressKey(s.key);
        EXPECT_EQ(focused(), s.focus) << s.key;
        EXPECT_EQ(sc.log.empty() ? std::string() : sc.log.back(), s.logged) << s.key;
    }
}

TEST(Navigation, TheWheelGoesToTheFirstLayerThatUsesIt)
{
    Screen sc;
    sc.add({kGrid[0]});
    // Registered later, so offered first: it hears the wheel but passes it on.
    sc.scene->addChild(Pager::create(&sc.log, true));
    sc.scene->addChild(Pager::create(&sc.log, false));
    sc.run();
    // A window point 100 from the left, 100 from the top: scene point (100, 300).
    sc.h.mouseWheel(100.f, 100.f, -2.f);
    ASSERT_EQ(sc.log.size(), 2u);
    EXPECT_EQ(sc.log[0], "wheel -2 at 100,300");
    EXPECT_EQ(sc.log[1], "wheel -2 at 100,300");
    sc.log.clear();
    sc.h.mouseWheel(100.f, 100.f, 0.f);
    EXPECT_TRUE(sc.log.empty()) << "no turn, no call";
}
