// The view box: a scene laid out for one shape shown whole in a window of any shape, boxed
// with the backdrop around it, refitted when the window changes, the mouse mapped through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "engine/Engine.h"

using namespace eng;

namespace
{

// Frame rectangles of the box: inside the window, exactly of the design's shape, centred,
// touching the window on one axis.
struct BoxCase
{
    int frameW, frameH;
    Rect view; // frame points, origin bottom-left
};

const BoxCase kBoxes[] = {
    {768, 1024, Rect(0, 0, 768, 1024)},    {1200, 700, Rect(337, 0, 525, 700)},
    {1920, 1080, Rect(555, 0, 810, 1080)}, {600, 1200, Rect(0, 200, 600, 800)},
    {1366, 768, Rect(395, 0, 576, 768)},   {601, 803, Rect(0, 1, 600, 800)},
    {300, 2000, Rect(0, 800, 300, 400)},   {2000, 300, Rect(887, 0, 225, 300)},
};

Scene* filledScene(const Color4B& color)
{
    Scene* s = Scene::create();
    // Wider than the box: whatever reaches past it must not show on the bars.
    LayerColor* wide = LayerColor::create(color, 4000.f, 4000.f);
    wide->setPosition(Vec2(-1000.f, -1000.f));
    s->addChild(wide);
    return s;
}

} // namespace

TEST(ViewBox, TheBoxIsTheLargestOfTheShapeThatFitsCentred)
{
    for (const BoxCase& c : kBoxes)
    {
        TestHarness h(c.frameW, c.frameH, Backend::Null);
        Director* d = Director::getInstance();
        d->setDesignShape(768, 1024);
        SCOPED_TRACE(std::to_string(c.frameW) + "x" + std::to_string(c.frameH));
        EXPECT_EQ(d->getViewRect(), c.view);
        EXPECT_EQ(d->getWinSize(), c.view.size) << "scenes see the box at its start-up size";
        EXPECT_FLOAT_EQ(d->getViewScale(), 1.f);
        EXPECT_EQ(d->getWinSize().width * 4, d->getWinSize().height * 3);
        EXPECT_EQ(d->getFrameSize(), Size((float)c.frameW, (float)c.frameH));
    }
}

TEST(ViewBox, ResizingRefitsTheBoxAndScenesKeepTheirSize)
{
    TestHarness h(768, 1024, Backend::Null);
    Director* d = Director::getInstance();
    d->setDesignShape(768, 1024);
    const struct
    {
        int w, h;
        Rect view;
        float scale;
    } steps[] = {
        {1920, 1080, Rect(555, 0, 810, 1080), 1080.f / 1024.f},
        {600, 1200, Rect(0, 200, 600, 800), 600.f / 768.f},
        {1536, 2048, Rect(0, 0, 1536, 2048), 2.f},
        {768, 1024, Rect(0, 0, 768, 1024), 1.f},
    };
    for (const auto& s : steps)
    {
        h.resizeWindow(s.w, s.h); // as the window reports it
        EXPECT_EQ(d->getFrameSize(), Size((float)s.w, (float)s.h));
        EXPECT_EQ(d->getViewRect(), s.view) << s.w << "x" << s.h;
        EXPECT_FLOAT_EQ(d->getViewScale(), s.scale);
        EXPECT_EQ(d->getWinSize(), Size(768, 1024));
    }
    // A minimised window reports nothing useful: the view stays.
    d->setFrameSize(0, 0);
    EXPECT_EQ(d->getFrameSize(), Size(768, 1024));
}

TEST(ViewBox, TheMouseMapsThroughTheBoxExactly)
{
    TestHarness h(1200, 700, Backend::Null);
    Director* d = Director::getInstance();
    d->setDesignShape(768, 1024); // box 525 x 700 at x 337
    h.resizeWindow(1920, 1080);   // then full screen: 810 x 1080 at x 555, scale 1080 / 700
    float s = 1080.f / 700.f;
    const struct
    {
        Vec2 window; // y down
        Vec2 scene;  // y up
        bool inside;
    } cases[] = {
        {Vec2(555, 1079), Vec2(0, 1 / s), true},         // the box's bottom-left pixel
        {Vec2(555 + 525 * s, 0), Vec2(525, 700), false}, // top-right corner, just past it
        {Vec2(960, 540), Vec2((960 - 555) / s, 350), true},
        {Vec2(100, 540), Vec2((100 - 555) / s, 350), false}, // on the left bar
        {Vec2(1800, 10), Vec2((1800 - 555) / s, (1080 - 10) / s), false},
    };
    for (const auto& c : cases)
    {
        Vec2 p = d->convertWindowToScene(c.window);
        EXPECT_NEAR(p.x, c.scene.x, 1e-3) << c.window.x << "," << c.window.y;
        EXPECT_NEAR(p.y, c.scene.y, 1e-3) << c.window.x << "," << c.window.y;
        EXPECT_EQ(d->isInsideView(c.window), c.inside) << c.window.x << "," << c.window.y;
        Vec2 back = d->convertSceneToWindow(p);
        EXPECT_NEAR(back.x, c.window.x, 1e-3);
        EXPECT_NEAR(back.y, c.window.y, 1e-3);
    }
}

TEST(ViewBox, ClicksReachButtonsThroughTheBoxAndBarsTakeNone)
{
    TestHarness h(1200, 700, Backend::Null);
    Director* d = Director::getInstance();
    d->setDesignShape(768, 1024);
    int pressed = 0;
    Scene* s = Scene::create();
    MenuItem* item = MenuItem::create([&pressed](Ref*) { ++pressed; });
    item->setContentSize(Size(100, 60));
    item->setPosition(Vec2(100, 600)); // scene points: 50..150 by 570..630
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2(0, 0));
    s->addChild(menu);
    h.run(s);
    for (Size frame : {Size(1200, 700), Size(1920, 1080), Size(600, 1200)})
    {
        h.resizeWindow((int)frame.width, (int)frame.height);
        Vec2 onButton = d->convertSceneToWindow(Vec2(140, 620));
        Vec2 offButton = d->convertSceneToWindow(Vec2(160, 620));
        int before = pressed;
        h.click(onButton.x, onButton.y);
        EXPECT_EQ(pressed, before + 1) << frame.width << "x" << frame.height;
        h.click(offButton.x, offButton.y);
        EXPECT_EQ(pressed, before + 1);
    }
    // A press on a bar is no touch at all, not a touch clamped to the box's edge.
    h.resizeWindow(1200, 700);
    h.mouseDown(10, 350);
    EXPECT_FALSE(TouchDispatcher::getInstance()->hasActiveTouch());
    h.mouseUp(10, 350);
    // A drag that starts on the box and ends on a bar still ends.
    Vec2 start = d->convertSceneToWindow(Vec2(100, 600));
    h.mouseDown(start.x, start.y);
    EXPECT_TRUE(TouchDispatcher::getInstance()->hasActiveTouch());
    h.mouseMove(5, 5);
    h.mouseUp(5, 5);
    EXPECT_FALSE(TouchDispatcher::getInstance()->hasActiveTouch());
}

TEST(ViewBox, BarsShowTheBackdropAndNothingOfTheScene)
{
    TestHarness h(120, 80, Backend::Offscreen);
    Director* d = Director::getInstance();
    std::string backdrop = h.documentsDir() + "backdrop.png";
    ASSERT_TRUE(fixtures::writeSolidPng(backdrop, 16, 16, 20, 40, 200));
    d->setDesignShape(3, 4); // box 60 x 80 at x 30
    d->setBackdrop(backdrop);
    h.run(filledScene(Color4B(230, 20, 20, 255)));
    const struct
    {
        int x, y;
        bool scene;
    } probes[] = {{29, 40, false}, {30, 40, true}, {89, 40, true},  {90, 40, false},
                  {2, 2, false},   {60, 79, true}, {117, 78, false}};
    auto check = [&](const char* when)
    {
        for (const auto& p : probes)
        {
            Color4B c = h.pixelAt(p.x, p.y);
            if (p.scene)
                EXPECT_EQ(c, Color4B(230, 20, 20, 255)) << when << " " << p.x << "," << p.y;
            else
                EXPECT_GT(c.b, c.r + 40) << when << " bar at " << p.x << "," << p.y; // the blue backdrop
        }
    };
    check("at start");
    // Resized to twice the size: the off-screen surface follows and the box doubles.
    h.resizeWindow(240, 160);
    std::vector<uint8_t> px;
    int w = 0, hgt = 0;
    ASSERT_TRUE(h.capture(px, w, hgt));
    EXPECT_EQ(w, 240);
    EXPECT_EQ(hgt, 160);
    EXPECT_EQ(d->getViewRect(), Rect(60, 0, 120, 160));
    for (int x : {59, 60, 179, 180})
    {
        const uint8_t* p = &px[((size_t)80 * w + x) * 4];
        bool scene = x >= 60 && x < 180;
        EXPECT_EQ(p[0] == 230 && p[2] == 20, scene) << "after resize, x " << x;
    }
    // A missing backdrop leaves the bars plain, and drawing goes on.
    d->setBackdrop(h.documentsDir() + "missing.png");
    h.step(1);
    EXPECT_EQ(h.pixelAt(10, 10).r, 0);
    EXPECT_EQ(h.pixelAt(120, 80), Color4B(230, 20, 20, 255));
}

TEST(ViewBox, WithoutADesignShapeTheSceneHasTheWholeWindow)
{
    TestHarness h(200, 100, Backend::Offscreen);
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getViewRect(), Rect(0, 0, 200, 100));
    h.run(filledScene(Color4B(10, 200, 10, 255)));
    EXPECT_EQ(h.pixelAt(0, 0), Color4B(10, 200, 10, 255));
    EXPECT_EQ(h.pixelAt(199, 99), Color4B(10, 200, 10, 255));
    // Resizing such a window keeps the scene's size too: it is scaled whole, with bars.
    h.resizeWindow(200, 200);
    EXPECT_EQ(d->getWinSize(), Size(200, 100));
    EXPECT_EQ(d->getViewRect(), Rect(0, 50, 200, 100));
    EXPECT_EQ(h.pixelAt(100, 20).g, 0);
    EXPECT_EQ(h.pixelAt(100, 100), Color4B(10, 200, 10, 255));
}
