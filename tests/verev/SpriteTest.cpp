// Sprites, sheets and the ten play modes, frame by frame.

#include "KvScreen.h"
#include "KvSpriteSheet.h"
#include "VerevTestUtil.h"

#include "engine/Layer.h"
#include "engine/SpriteFrame.h"
#include "engine/TestHarness.h"

#include <gtest/gtest.h>

namespace
{

using namespace VeRev;

// Checks sprite sheets, single pictures and colour rectangles by stepping a running scene and
// reading back the frame shown, the geometry or drawn pixels. SetUp starts an empty scene in a 768
// by 1024 harness; the sheet helper writes a sheet file, loads it and adds it to that scene, so
// that stepping the harness advances its animation. The watch helper then turns a run of engine
// frames into the list of animation frames shown, which is compared with a table. Tests that need
// another window size change the scale globals by hand, and TearDown resets them.
class SpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.ok());
        tqtest::ResetVeRevGlobals();
        m_dir = m_harness.documentsDir();
        m_scene = eng::Scene::create();
        m_harness.run(m_scene);
    }
    void TearDown() override { tqtest::ResetVeRevGlobals(); }

    // A running sheet of n frames named f_01 ...
    CKvSpriteSheet* sheet(int n)
    {
        std::vector<std::string> names;
        for (int i = 1; i <= n; ++i)
        {
            char name[32];
            // The sheet size is part of the name, so sheets of different sizes do not share frame
            // names. The two-digit padding makes byte-wise order equal to numeric order, on which
            // the expected sequences depend.
            std::snprintf(name, sizeof(name), "s%d_f_%02d.png", n, i);
            names.push_back(name);
        }
        std::string path = tqtest::WriteSheet(m_dir, "sheet" + std::to_string(n), names);
        CKvSpriteSheet* s = CKvSpriteSheet::create(path.c_str(), nullptr);
        if (s)
            m_scene->addChild(s);
        return s;
    }

    // Steps frames of dt and returns the frame shown after each change, starting with the
    // frame shown before stepping.
    std::vector<int> watch(CKvSpriteSheet* s, int frames, float dt = 1.0f / 60.0f)
    {
        std::vector<int> shown{s->getCurrentFrame()};
        for (int i = 0; i < frames; ++i)
        {
            m_harness.step(1, dt);
            // Only changes are recorded, so the list does not depend on how many engine frames
            // each animation frame lasts. A sheet that stays on one frame gives a list of one.
            if (s->getCurrentFrame() != shown.back())
                shown.push_back(s->getCurrentFrame());
        }
        return shown;
    }

    eng::TestHarness m_harness{768, 1024};
    std::string m_dir;
    eng::Scene* m_scene = nullptr;
};

TEST_F(SpriteTest, PlayModesFrameByFrame)
{
    // Modes 1 to 5 begin at an end of the sheet; modes 6 to 10 run the same patterns from the
    // current frame. A loop count of 0 or -1 repeats without end, and 4 loops of 3 frames give 12
    // entries. Back-and-forth modes do not show an end frame twice: 1, 2, 3, 2, 1. In mode 7 the
    // first pass is shortened by the start frame, so two loops from frame 2 give 2, 3, 1, 2, 3.
    const struct
    {
        int frames;
        int startFrame; // set before playing (modes 6 to 10 start from it)
        int mode;
        int loops;
        std::vector<int> shown;
        bool stillPlaying;
    } cases[] = {
        {5, 0, 1, 0, {1, 2, 3, 4, 5}, false},
        {3, 0, 2, 4, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, false},
        {3, 0, 2, 0, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}, true},
        {3, 0, 2, -1, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}, true},
        {3, 0, 3, 0, {1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 3, 2}, true},
        {3, 0, 4, 0, {3, 2, 1}, false},
        {3, 0, 5, 0, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3}, true},
        {4, 2, 6, 0, {2, 3, 4}, false},
        {3, 2, 7, 2, {2, 3, 1, 2, 3}, false},
        {3, 2, 8, 0, {2, 3, 2, 1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 3, 2, 1}, true},
        {4, 3, 9, 0, {3, 2, 1}, false},
        {3, 2, 10, 0, {2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2}, true},
    };
    for (const auto& c : cases)
    {
        CKvSpriteSheet* s = sheet(c.frames);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getFrameCount(), c.frames);
        // 0 means no start frame was asked for. It must be skipped, because setFrame would clamp
        // it to 1.
        if (c.startFrame)
            s->setFrame(c.startFrame);
        ASSERT_TRUE(s->play(static_cast<eKvSpriteAnimPlay>(c.mode), 30, c.loops));
        // 30 frames per second over 1/60 s engine frames; long enough for 15 changes.
        std::vector<int> shown = watch(s, 31 * 2);
        // Endless modes produce more entries than the table lists, so the surplus is cut before
        // comparing. A one-shot mode that ran on too far is still caught below, where it must rest
        // on its last listed frame.
        if (shown.size() > c.shown.size())
            shown.resize(c.shown.size());
        EXPECT_EQ(shown, c.shown) << "mode " << c.mode;
        // Gives finite modes ample time to end: twelve frames at 30 per second need about 24
        // engine frames.
        m_harness.step(200);
        EXPECT_EQ(s->isPlaying(), c.stillPlaying) << "mode " << c.mode;
        if (!c.stillPlaying)
        {
            EXPECT_EQ(s->getCurrentFrame(), c.shown.back()) << "mode " << c.mode;
        }
        // Takes the sheet out of the scene so that sheets from earlier rows are no longer stepped.
        // The pointer is not used after this.
        s->removeFromParent();
    }
}

TEST_F(SpriteTest, FrameRateAndLongFrames)
{
    CKvSpriteSheet* s = sheet(5);
    ASSERT_NE(s, nullptr);
    // A rate of 0 plays at 30 per second: one frame every second engine frame at 60 Hz.
    ASSERT_TRUE(s->play(kKvSpriteAnimPlayOnce, 0, 0));
    EXPECT_EQ(s->getCurrentFrame(), 1);
    // 1/60 s is half of the 1/30 s an animation frame lasts, so the first step changes nothing and
    // the second moves to frame 2.
    m_harness.step(1, 1.0f / 60.0f);
    EXPECT_EQ(s->getCurrentFrame(), 1);
    m_harness.step(1, 1.0f / 60.0f);
    EXPECT_EQ(s->getCurrentFrame(), 2);
    m_harness.step(2, 1.0f / 60.0f);
    EXPECT_EQ(s->getCurrentFrame(), 3);

    // A very long engine frame advances one animation frame only.
    ASSERT_TRUE(s->play(kKvSpriteAnimPlayOnce, 60, 0));
    // At 60 per second, 2 s would cover 120 animation frames. The surplus time is dropped, not
    // carried over, so the next long step again moves on by a single frame.
    m_harness.step(1, 2.0f);
    EXPECT_EQ(s->getCurrentFrame(), 2);
    m_harness.step(1, 2.0f);
    EXPECT_EQ(s->getCurrentFrame(), 3);
}

TEST_F(SpriteTest, BadModesStopTheSheet)
{
    CKvSpriteSheet* s = sheet(3);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->play(kKvSpriteAnimPlayLoop, 30, 0));
    EXPECT_TRUE(s->isPlaying());
    // Valid modes run from 1 to 10; these lie just outside either end, plus a negative one. A
    // rejected play is not a no-op: the loop started above is stopped by the first of them.
    for (int mode : {0, 11, -1})
    {
        EXPECT_FALSE(s->play(static_cast<eKvSpriteAnimPlay>(mode), 30, 0));
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->getDirection(), 0);
    }
    // stop keeps the frame shown
    ASSERT_TRUE(s->play(kKvSpriteAnimPlayLoop, 30, 0));
    m_harness.step(5);
    int shown = s->getCurrentFrame();
    // Stopping keeps the picture but sets the mode to 0, so the two have to be checked separately.
    EXPECT_TRUE(s->stop());
    m_harness.step(20);
    EXPECT_EQ(s->getCurrentFrame(), shown);
    EXPECT_EQ(s->getMode(), 0);
}

TEST_F(SpriteTest, SetFrameClampsAndShowsTheFrame)
{
    CKvSpriteSheet* s = sheet(4);
    ASSERT_NE(s, nullptr);
    // Frames count from 1, and 0 means none has been set yet, even though the first picture is
    // already visible.
    EXPECT_EQ(s->getCurrentFrame(), 0); // created stopped, first frame shown
    EXPECT_TRUE(s->isFrameDisplayed(s->getFrames()[0]));
    const struct
    {
        // Requests below 1 become 1 and those beyond the last become the last: 99 gives 4 on this
        // sheet.
        int asked, shown;
    } cases[] = {{0, 1}, {-5, 1}, {3, 3}, {4, 4}, {99, 4}};
    for (const auto& c : cases)
    {
        s->setFrame(c.asked);
        EXPECT_EQ(s->getCurrentFrame(), c.shown) << c.asked;
        // Frame numbers start at 1 but the vector at 0, hence the minus one.
        EXPECT_TRUE(s->isFrameDisplayed(s->getFrames()[static_cast<size_t>(c.shown - 1)])) << c.asked;
    }
}

TEST_F(SpriteTest, FramesPlayInByteWiseNameOrder)
{
    // Names are compared byte by byte, not as numbers. With padding, a_10 comes last; without it,
    // b_10 comes before b_2 because the character 1 sorts before 2. Artwork names therefore need
    // padding to play in numeric order.
    const struct
    {
        std::vector<std::string> listed;
        std::vector<std::string> played;
    } cases[] = {
        {{"a_10.png", "a_01.png", "a_02.png"}, {"a_01.png", "a_02.png", "a_10.png"}},
        {{"b_2.png", "b_10.png", "b_1.png"}, {"b_1.png", "b_10.png", "b_2.png"}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // The counter gives each row its own sheet file, so the second does not overwrite the
        // first.
        std::string path = tqtest::WriteSheet(m_dir, "order" + std::to_string(n++), c.listed);
        CKvSpriteSheet* s = CKvSpriteSheet::create(path.c_str(), nullptr);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->getFrames().size(), c.played.size());
        // Compares pointers: the sheet must hold the very frame objects that the cache returns for
        // those names.
        for (size_t i = 0; i < c.played.size(); ++i)
            EXPECT_EQ(s->getFrames()[i],
                      eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(c.played[i]))
                << c.played[i];
    }
}

TEST_F(SpriteTest, SinglePictureIsOneFrame)
{
    tqtest::WritePng(m_dir + "single.png", 8, 8, 1, 2, 3);
    CKvSpriteSheet* s = CKvSpriteSheet::create((m_dir + "single.png").c_str(), nullptr);
    ASSERT_NE(s, nullptr);
    m_scene->addChild(s);
    EXPECT_EQ(s->getFrameCount(), 1);
    // Back-and-forth play has no neighbour to move to with one frame, so the frame number must
    // stay at 1 and not step out of the list.
    ASSERT_TRUE(s->play(kKvSpriteAnimPlayPingPong, 30, 0));
    m_harness.step(10);
    EXPECT_EQ(s->getCurrentFrame(), 1);
}

TEST_F(SpriteTest, FailedLoadsSetTheLastError)
{
    char text[256];
    EXPECT_EQ(CKvSpriteSheet::create((m_dir + "none.plist").c_str(), nullptr), nullptr);
    // Code 1 marks the failed load, and the text names what could not be loaded.
    EXPECT_EQ(KvGetLastError(text), 1);
    EXPECT_EQ(std::string(text), m_dir + "none.plist");

    // A bare name is completed according to its extension, .plist to the sheets folder and .png to
    // the images folder. The error text carries the completed path, which shows where the loader
    // looked.
    EXPECT_EQ(CKvSpriteAnimation::create("fx_none.plist", true), nullptr);
    KvGetLastError(text);
    EXPECT_STREQ(text, "assets/sheets/hi/fx_none.plist");
    EXPECT_EQ(CKvSpriteAnimation::create("none_pic.png", true), nullptr);
    KvGetLastError(text);
    EXPECT_STREQ(text, "assets/images/hi/none_pic.png");

    EXPECT_EQ(CKvSprite::create("assets/images/hi/nothing_here.png"), nullptr);
    EXPECT_EQ(KvGetLastError(text), 1);
    EXPECT_STREQ(text, "assets/images/hi/nothing_here.png");
    // A frame name is looked up as it stands, so the error text has no folder in front.
    EXPECT_EQ(CKvSprite::createWithSpriteFrameName("no_frame.png"), nullptr);
    KvGetLastError(text);
    EXPECT_STREQ(text, "no_frame.png");

    // A successful load clears it.
    tqtest::WritePng(m_dir + "ok.png", 2, 2, 0, 0, 0);
    EXPECT_NE(CKvSprite::create((m_dir + "ok.png").c_str()), nullptr);
    EXPECT_EQ(KvGetLastError(text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(SpriteTest, ColourRectanglesArePlacedInDesignUnits)
{
    // As on a 1536 by 2048 window.
    g_nHeight = 2048;
    g_fPosScaleX = g_fPosScaleY = 2.0f;
    g_fCommonScaleX = g_fCommonScaleY = 2.0f;
    // The arguments are x, y, width, height, the four colour components and a flag that scales the
    // size. With the flag set, 768 by 1024 becomes 1536 by 2048.
    CKvSprite* dimmer = CKvSprite::create(0, 0, 768, 1024, 0, 0, 0, 160, true);
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getAnchorPoint(), eng::Vec2(0, 1));
    // The anchor is the top-left corner, so design y 0 sits at the full height of 2048 and the box
    // reaches down to 0.
    EXPECT_EQ(dimmer->getPosition(), eng::Vec2(0, 2048));
    EXPECT_EQ(dimmer->getOpacity(), 160);
    EXPECT_EQ(dimmer->getColor(), eng::Color3B(0, 0, 0));
    EXPECT_FLOAT_EQ(dimmer->getScaleX(), 1.0f); // the size is the content size
    EXPECT_EQ(dimmer->getContentSize(), eng::Size(1536, 2048));
    eng::Rect box = dimmer->getBoundingBox();
    EXPECT_FLOAT_EQ(box.size.width, 1536.0f);
    EXPECT_FLOAT_EQ(box.size.height, 2048.0f);
    EXPECT_FLOAT_EQ(box.origin.y, 0.0f);

    CKvSprite* bar = CKvSprite::create(10, 20, 100, 50, 255, 0, 0, 255, false);
    ASSERT_NE(bar, nullptr);
    box = bar->getBoundingBox();
    EXPECT_FLOAT_EQ(box.size.width, 100.0f); // window points, unscaled
    EXPECT_FLOAT_EQ(box.size.height, 50.0f);
    // The flag affects the size alone. The position is still scaled: 10 * 2 = 20 across, and 20 *
    // 2 = 40 down from the top.
    EXPECT_EQ(bar->getPosition(), eng::Vec2(20, 2048 - 40));
}

TEST_F(SpriteTest, ColourRectangleDrawsItsColour)
{
    // Positions are measured down from this height, so it must match the harness window for the
    // pixel checks to hit the rectangle.
    g_nHeight = 1024;
    CKvSprite* rect = CKvSprite::create(100, 100, 200, 300, 255, 0, 0, 255, true);
    ASSERT_NE(rect, nullptr);
    m_scene->addChild(rect);
    // Inside: (150, 1024 - 150); outside: (50, 1024 - 50).
    eng::Color4B inside = m_harness.pixelAt(150, 1024 - 150);
    eng::Color4B outside = m_harness.pixelAt(50, 1024 - 50);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    EXPECT_NE(outside.r, 255);
    // Re-anchored and scaled as screens do with their dimmers, it stays one rectangle.
    rect->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    rect->setPosition(eng::Vec2(384, 512));
    rect->setScale(2.0f);
    // Doubled to 400 by 600 around (384, 512), the box spans x 184 to 584 and y 212 to 812. The
    // point (194, 802) is near a corner, so the fill must reach right across the box; x 174 is 10
    // beyond its left edge.
    EXPECT_EQ(m_harness.pixelAt(384 - 190, 512 + 290).r, 255); // inside the 400 by 600 box
    EXPECT_NE(m_harness.pixelAt(384 - 210, 512).r, 255);       // just outside it
}

} // namespace
