// Start-up scale factors, placement in design units, the model table, the window size,
// cache purging, screenshots, menu enabling and the last-error slot.

#include "KvRandom.h"
#include "KvScreen.h"
#include "KvSoundManager.h"
#include "VerevTestUtil.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/SpriteFrame.h"
#include "engine/TestHarness.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tuple>

namespace
{

using namespace VeRev;

// Checks how start-up turns a window size and a device model into the global scale factors that
// place nodes, then exercises helpers for caches, screenshots, menus and the last error. Most
// tests call boot, which builds an engine harness, resets the process-wide globals, registers a
// model name and runs the platform query followed by the scale computation. The assertions then
// read the globals directly, or place a node and read it back. Because those globals outlive a
// test, TearDown resets them again after dropping the harness. The full start-up test goes through
// VeRevInit instead of boot.
bool fileExists(const std::string& path)
{
    // The struct keyword is required: stat is also the name of the function called below, and that
    // name would hide the type.
    struct stat st;
    // A failed stat, as for a missing path, short-circuits before st is read. The regular-file
    // test keeps a directory of the same name from counting as a written file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Boots the engine at a window size and runs the device query and scale computation as
// start-up does.
class ScreenTest : public ::testing::Test
{
protected:
    // The harness must exist before the platform query, which reads the window size from the
    // engine. Passing a null model registers none, which is how the missing-model case is
    // produced.
    void boot(int w, int h, const char* model = "Generic Phone")
    {
        m_harness.reset(new eng::TestHarness(w, h));
        ASSERT_TRUE(m_harness->ok());
        CKvHostBridge::Clear();
        tqtest::ResetVeRevGlobals();
        if (model)
            tqtest::RegisterModel(model);
        // The design size is seeded by hand because this path does not go through VeRevInit. The
        // window and content sizes start at the design values too, so a test that finds 1080 or
        // 600 there knows the query wrote it.
        g_nOriginalWidth = 768;
        g_nOriginalHeight = 1024;
        g_nWidth = g_nContentWidth = 768;
        g_nHeight = g_nContentHeight = 1024;
        // The query has to come before the scale computation: the factors are the queried sizes
        // divided by the design size, for example 1080 / 768 = 1.40625.
        VeRevSetAndroidPlatform();
        KvSetContentScale(768, 1024);
        CKvFile::ResetPaths();
    }
    void TearDown() override
    {
        m_harness.reset();
        CKvHostBridge::Clear();
        tqtest::ResetVeRevGlobals();
        CKvFile::ResetPaths();
    }
    std::unique_ptr<eng::TestHarness> m_harness;
};

TEST_F(ScreenTest, PlacementOnA1080By1920Window)
{
    boot(1080, 1920);
    EXPECT_EQ(g_nWidth, 1080);
    EXPECT_EQ(g_nHeight, 1920);
    EXPECT_FLOAT_EQ(g_fPosScaleX, 1080.0f / 768.0f);
    EXPECT_FLOAT_EQ(g_fPosScaleY, 1.875f);
    EXPECT_EQ(g_nContentCenterX, 540);
    EXPECT_EQ(g_nContentCenterY, 960);

    // Design coordinates grow downwards from the top-left, node positions upwards from the
    // bottom-left. Each axis is scaled and rounded first, and the result for y is then taken from
    // the window height. For (100, 300), x is 140.625, rounded to 141, while y is 562.5, rounded
    // to 563, giving 1920 - 563 = 1357.
    const struct
    {
        int x, y;
        float ax, ay;
        float px, py;
    } cases[] = {
        {384, 512, 0.5f, 0.5f, 540, 960}, // the centre
        {0, 1024, 0.0f, 0.0f, 0, 0},      // bottom-left corner
        {768, 0, 1.0f, 1.0f, 1080, 1920}, // top-right corner
        {1, 1, 0.0f, 1.0f, 1, 1918},      // 1.40625 -> 1, 1.875 -> 2
        {100, 300, 0.5f, 0.5f, 141, 1357},
    };
    for (const auto& c : cases)
    {
        eng::RefPtr<eng::Node> node(eng::Node::create());
        KvSetNodePosAnchor(node.get(), c.x, c.y, c.ax, c.ay);
        EXPECT_EQ(node->getPosition(), eng::Vec2(c.px, c.py)) << c.x << "," << c.y;
        EXPECT_EQ(node->getAnchorPoint(), eng::Vec2(c.ax, c.ay));
        EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f); // the plain variant leaves the size alone
    }
}

TEST_F(ScreenTest, AxesScaleIndependentlyOn1200By1920)
{
    boot(1200, 1920);
    EXPECT_FLOAT_EQ(g_fPosScaleX, 1.5625f);
    EXPECT_FLOAT_EQ(g_fPosScaleY, 1.875f);
    EXPECT_FLOAT_EQ(g_fContentScaleX, 1.5625f);
    EXPECT_FLOAT_EQ(g_fContentScaleY, 1.875f);
    EXPECT_FLOAT_EQ(g_fCommonScaleX, 1.5625f);
    EXPECT_FLOAT_EQ(g_fCommonScaleY, 1.875f);

    eng::RefPtr<eng::Node> node(eng::Node::create());
    // The XX variant uses the horizontal factor for both axes, so a picture keeps its proportions
    // although the window stretches x by 1.5625 and y by 1.875. The position still uses each
    // axis's own factor: 384 * 1.5625 = 600 and 1920 - 512 * 1.875 = 960.
    KvSetNodePosAnchorScaleContentXX(node.get(), 384, 512, 0.5f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5625f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.5625f);
    EXPECT_EQ(node->getPosition(), eng::Vec2(600, 960));

    // YY is the counterpart with the vertical factor on both axes: 2 * 1.875 = 3.75.
    KvSetNodePosAnchorScaleContentYY(node.get(), 0, 0, 0, 0, 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3.75f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.75f);

    // Negative scales pass through and mirror.
    KvSetNodePosAnchorScaleContent(node.get(), 0, 0, 0, 0, -1.0f, 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), -1.5625f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.9375f);

    // Design y 1024 is the bottom edge, so the node lands at 1920 - 1920 = 0 whatever the sign of
    // the scale.
    KvSetNodePosAnchorScaleCommon(node.get(), 768, 1024, 1, 0, 1.0f, -1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5625f);
    EXPECT_FLOAT_EQ(node->getScaleY(), -1.875f);
    EXPECT_EQ(node->getPosition(), eng::Vec2(1200, 0));

    // A null node is ignored by every variant.
    KvSetNodePosAnchor(nullptr, 1, 2, 0, 0);
    KvSetNodePosAnchorScaleCommon(nullptr, 1, 2, 0, 0, 1, 1);
    KvSetNodePosAnchorScaleContent(nullptr, 1, 2, 0, 0, 1, 1);
    KvSetNodePosAnchorScaleContentXX(nullptr, 1, 2, 0, 0, 1);
    KvSetNodePosAnchorScaleContentYY(nullptr, 1, 2, 0, 0, 1);
}

TEST_F(ScreenTest, ModelTableMatchesExactly)
{
    // The lookup compares whole strings and respects case. An unlisted model is returned under its
    // own raw name with code 50, so the caller gets a printable name for it; the empty string
    // stays empty. Different raw names may share one entry, as AFTB and AFT do.
    const struct
    {
        const char* raw;
        const char* name;
        unsigned code;
    } cases[] = {
        {"KFTHWI", "Kindle Fire HDX 7 wifi", 36},
        {"Kindle Fire", "Kindle Fire 1st Gen", 30},
        {"KFGIWI", "Kindle Fire HD 8 (2016)", 47},
        {"AFTB", "Amazon Fire TV", 49},
        {"AFT", "Amazon Fire TV", 49},
        {"KFTHWIX", "KFTHWIX", 50}, // longer than a listed model: no match
        {"kfthwi", "kfthwi", 50},
        {"ThinkPad X1", "ThinkPad X1", 50},
        {"", "", 50},
    };
    for (const auto& c : cases)
    {
        char name[64];
        unsigned code = 0;
        KvLookupModel(c.raw, name, sizeof(name), &code);
        EXPECT_STREQ(name, c.name) << c.raw;
        EXPECT_EQ(code, c.code) << c.raw;
    }
    // The same lookup seen through start-up: the raw name and the table name are kept in separate
    // globals.
    boot(600, 800, "KFTHWI");
    EXPECT_STREQ(g_szDeviceModelName, "KFTHWI");
    EXPECT_STREQ(g_szModelName, "Kindle Fire HDX 7 wifi");
    EXPECT_EQ(g_uModelName, 36u);
    EXPECT_STREQ(g_szPlatformName, "Android");
}

TEST_F(ScreenTest, FirstGenerationHeightReplacesTheWindowHeight)
{
    // For model code 30 the height is 20 less than the window's in both orientations: 600 becomes
    // 580 and 1024 becomes 1004. KvGetWinSize must report the reduced height as well, or callers
    // would mix two heights. The width is untouched.
    const struct
    {
        int w, h;
        int expected;
    } cases[] = {{1024, 600, 580}, {600, 1024, 1004}};
    for (const auto& c : cases)
    {
        boot(c.w, c.h, "Kindle Fire");
        EXPECT_EQ(g_uModelName, 30u);
        EXPECT_EQ(g_nHeight, c.expected);
        EXPECT_EQ(g_nContentHeight, c.expected);
        EXPECT_FLOAT_EQ(KvGetWinSize().height, static_cast<float>(c.expected));
        EXPECT_FLOAT_EQ(KvGetWinSize().width, static_cast<float>(c.w));
    }
}

TEST_F(ScreenTest, MissingModelSkipsTheRestOfTheQuery)
{
    boot(1080, 1920, nullptr);
    EXPECT_EQ(g_uModelName, 0u);
    EXPECT_STREQ(g_szModelName, "");
    EXPECT_EQ(g_nWidth, 1080);         // the sizes are still read
    // A recomputed centre would be 1080 / 2 = 540. Boot never sets the centre itself, so 512 shows
    // that the query stopped before that step.
    EXPECT_EQ(g_nContentCenterX, 512); // but the centre is not recomputed
    EXPECT_FLOAT_EQ(KvGetWinSize().height, 1920.0f);
}

TEST_F(ScreenTest, HighDensityWindowsScaleInPoints)
{
    // A 600 by 800 point window drawn with two pixels per point: nodes are placed in points,
    // so the design must map onto 600 by 800, not onto the 1200 by 1600 pixels.
    eng::DirectorConfig config;
    // The director is configured directly here, since boot takes no density. This test therefore
    // has to shut the director down itself: m_harness stays empty and TearDown has nothing to
    // release.
    config.backend = eng::Backend::Offscreen;
    config.width = 600;
    config.height = 800;
    config.contentScale = 2.0f;
    eng::Director* director = eng::Director::getInstance();
    ASSERT_TRUE(director->init(config));
    // Guards the premise: 600 points at two pixels each make 1200 pixels. With equal sizes the
    // test could not tell points from pixels.
    ASSERT_FLOAT_EQ(director->getWinSizeInPixels().width, 1200.0f);
    CKvHostBridge::Clear();
    tqtest::ResetVeRevGlobals();
    tqtest::RegisterModel("Generic Laptop");
    VeRevSetAndroidPlatform();
    KvSetContentScale(768, 1024);
    EXPECT_EQ(g_nWidth, 600);
    EXPECT_EQ(g_nContentWidth, 600);
    EXPECT_EQ(g_nContentHeight, 800);
    EXPECT_FLOAT_EQ(g_fPosScaleX, 600.0f / 768.0f);
    EXPECT_FLOAT_EQ(g_fContentScaleY, 800.0f / 1024.0f);
    eng::RefPtr<eng::Node> node(eng::Node::create());
    KvSetNodePosAnchor(node.get(), 768, 0, 1, 1);
    // 768 * 600 / 768 = 600 across, and design y 0 is the full 800 points up. Scaling by pixels
    // would give (1200, 1600).
    EXPECT_EQ(node->getPosition(), eng::Vec2(600, 800)); // the top-right corner
    director->shutdown();
}

TEST_F(ScreenTest, PurgeFlagsPickTheCaches)
{
    boot(768, 1024);
    const unsigned char px[4] = {1, 2, 3, 4};
    eng::Texture2D* texture = eng::Texture2D::createWithRGBA(px, 1, 1);
    // One entry is put in each of the three caches, so each purge can be judged by what is left.
    eng::TextureCache::getInstance()->addTexture(texture, "purge_test");
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture),
                                                         "purge_frame");
    // One of the generated fonts.
    ASSERT_NE(eng::FontCache::getInstance()->fontForFile("assets/fonts/futura_condensed_bold_white_28.fnt"),
              nullptr);
    auto cached = []
    {
        // The tuple order is frames, textures, fonts. The caches are queried afresh on each call,
        // so the same lambda serves after each purge.
        return std::make_tuple(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("purge_frame") !=
                                   nullptr,
                               eng::TextureCache::getInstance()->textureForKey("purge_test") != nullptr,
                               eng::FontCache::getInstance()->size() > 0);
    };

    KvPurgeData(0);
    EXPECT_EQ(cached(), std::make_tuple(true, true, true));
    // The argument is a set of bits: 6 is 2 + 4, and the frame bit 1 is absent. The frame stays in
    // its cache even though its texture has left the texture cache.
    KvPurgeData(6); // textures and fonts, not frames
    EXPECT_EQ(cached(), std::make_tuple(true, false, false));
    KvPurgeData(1);
    EXPECT_EQ(cached(), std::make_tuple(false, false, false));
}

TEST_F(ScreenTest, ScreenshotFormatFollowsTheExtension)
{
    boot(300, 400);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create(eng::Color4B(10, 200, 30, 255)));
    // The scene must be running before the captures, because the saved picture is checked for its
    // colour further down.
    m_harness->run(scene);
    std::string docs = CKvFile::GetDocPath();

    KvSaveScreenshot("shot.png");
    KvSaveScreenshot("shot.jpg");
    // An extension other than the two above, a name without one, and a null name write nothing.
    KvSaveScreenshot("shot.bmp");
    KvSaveScreenshot("shot");
    KvSaveScreenshot(nullptr);
    EXPECT_TRUE(fileExists(docs + "shot.png"));
    EXPECT_TRUE(fileExists(docs + "shot.jpg"));
    EXPECT_FALSE(fileExists(docs + "shot.bmp"));
    EXPECT_FALSE(fileExists(docs + "shot"));

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(eng::loadImageRGBA(docs + "shot.png", rgba, w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 400);
    // Index 1 is the green byte of the first RGBA pixel. PNG is lossless, so an exact match is
    // fair; the JPEG is checked for existence alone.
    EXPECT_EQ(rgba[1], 200); // the green of the scene
}

TEST_F(ScreenTest, MenuEnablingReachesEveryItem)
{
    boot(768, 1024);
    eng::MenuItem* a = eng::MenuItem::create();
    eng::MenuItem* b = eng::MenuItem::create();
    eng::Menu* menu = eng::Menu::create(a, b, nullptr);
    // The items carry their own enabled flags, so the menu's flag and both items are checked in
    // each direction.
    KvSetMenuEnabled(menu, false);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    KvSetMenuEnabled(menu, true);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(a->isEnabled() && b->isEnabled());
    // A null menu must be ignored rather than dereferenced.
    KvSetMenuEnabled(nullptr, false);
}

TEST_F(ScreenTest, LastErrorKeepsACopyOfAtMost255Characters)
{
    // 255 characters plus the terminator, the largest text the slot hands out.
    char buffer[256];
    KvSetLastError(7, "no such picture");
    EXPECT_EQ(KvGetLastError(buffer), 7);
    EXPECT_STREQ(buffer, "no such picture");
    // With no buffer the code is still returned and the text is simply not copied.
    EXPECT_EQ(KvGetLastError(nullptr), 7);

    std::string longText(400, 'x');
    KvSetLastError(1, longText.c_str());
    KvGetLastError(buffer);
    // 400 characters are cut to 255 and still terminated, otherwise building the string from the
    // buffer would run past its end.
    EXPECT_EQ(std::string(buffer), std::string(255, 'x'));

    // A null text is stored as the empty string, so the earlier message does not linger.
    KvSetLastError(0, nullptr);
    EXPECT_EQ(KvGetLastError(buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ScreenTest, InitStartsEveryPartAndShutdownDetachesSound)
{
    m_harness.reset(new eng::TestHarness(1200, 1920));
    CKvHostBridge::Clear();
    tqtest::ResetVeRevGlobals();
    tqtest::RegisterModel("Generic Phone");
    CKvFile::ResetPaths();
    // Fixes the seed before start-up, which is when the random stream is set up. It is cleared
    // straight afterwards so that it does not carry over into other tests.
    KvSetRandomSeedOverride(42);
    ASSERT_TRUE(VeRevInit(768, 1024));
    KvClearRandomSeedOverride();
    // Drawn immediately after start-up, because any draw in between would shift the stream and
    // spoil the comparison at the end.
    long first = lrand48();
    EXPECT_EQ(g_nOriginalWidth, 768);
    EXPECT_EQ(g_nWidthLowRes, 320); // portrait design: low-resolution size exchanged
    EXPECT_EQ(g_nHeightLowRes, 480);
    // A window taller than 3:4 shows the design whole in a 1200 by 1600 box between bars, so
    // both axes scale alike.
    EXPECT_EQ(g_nWidth, 1200);
    // The smaller ratio wins: 1200 / 768 = 1.5625 against 1920 / 1024 = 1.875, so the height is
    // 1024 * 1.5625 = 1600. The remaining 320 is split into two bars of 160, which is the y origin
    // of the view rectangle.
    EXPECT_EQ(g_nHeight, 1600);
    EXPECT_FLOAT_EQ(g_fPosScaleX, 1.5625f);
    EXPECT_FLOAT_EQ(g_fPosScaleY, 1.5625f);
    EXPECT_EQ(eng::Director::getInstance()->getViewRect(), eng::Rect(0, 160, 1200, 1600));
    EXPECT_TRUE(g_bCurlValid);
    CKvSoundManager* manager = CKvSoundManager::SharedSoundManager();
    EXPECT_TRUE(manager->IsInitialised());
    EXPECT_EQ(eng::Director::getInstance()->getNotificationNode(), manager);

    VeRevShutdown();
    // The manager pointer is used after shutdown, so shutdown must leave the shared object alive
    // and merely uninitialised.
    EXPECT_FALSE(manager->IsInitialised());
    EXPECT_EQ(eng::Director::getInstance()->getNotificationNode(), nullptr);

    // The seed override makes the random stream repeat.
    srand48(42);
    KvRandInit();
    EXPECT_EQ(lrand48(), first);
}

} // namespace
