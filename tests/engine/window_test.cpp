// The window backend (skipped where no display is available, e.g. plain CI; run the suite
// under xvfb-run to include it).
#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace eng;

TEST(WindowBackend, OpensDrawsWhenChangedAndReadsBack)
{
#if defined(__SANITIZE_ADDRESS__)
    // The system's video drivers (loaded and unloaded by SDL) leave allocations behind that
    // the leak checker reports at exit; the engine's own paths are covered by the other tests.
    GTEST_SKIP() << "window drivers under the leak checker";
#endif
    TestHarness::Options o;
    o.width = 200;
    o.height = 150;
    o.backend = Backend::Window;
    TestHarness h(o);
    if (!h.ok())
        GTEST_SKIP() << "no display";
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getBackend(), Backend::Window);
    Scene* s = Scene::create();
    LayerColor* bg = LayerColor::create(Color4B(200, 30, 40, 255));
    s->addChild(bg);
    h.run(s);
    // Let the window settle: showing it may ask for a redraw (exposure) once or twice.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_TRUE(d->pollEvents());
        h.step(1);
    }
    unsigned drawn = d->getDrawnFrames();
    h.step(20);
    EXPECT_EQ(d->getDrawnFrames(), drawn) << "a still window presents nothing new";
    bg->setColor(Color3B(10, 220, 30));
    h.step(1);
    EXPECT_EQ(d->getDrawnFrames(), drawn + 1);
    Color4B c = h.pixelAt(100, 75);
    EXPECT_EQ(c.r, 10);
    EXPECT_EQ(c.g, 220);
}
