// Content loaded from files: bitmap-font label layout, sprite-sheet frames, property lists,
// textures and the caches' purge calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixtures.h"
#include "engine/Engine.h"

using namespace eng;

namespace
{

// Draws off screen, so tests can read pixels back. The tests that use it share the folder name
// "content", so each writes the files it needs before loading them.
struct ContentStage : fixtures::Stage
{
    ContentStage() : Stage(320, 480, "content") {}
};

} // namespace

TEST(Labels, WidthOfAKnownStringCountsAdvancesAndKerning)
{
    ContentStage st;
    std::string fnt = fixtures::writeFont(st.dir);
    struct Case
    {
        const char* text;
        // Kerning applies to the ordered pair A,B only: "AB" is 10 + 12 - 2 = 20 but "BA" is 12 +
        // 10 = 22. In "A B" the space parts the pair, giving 10 + 5 + 12 = 27. "?" has no glyph in
        // the font and adds no width.
        float width;
    } cases[] = {
        {"A", 10}, {"AB", 20}, {"BA", 22}, {"A B", 27}, {"AAB", 30}, {"", 0}, {"?", 0},
    };
    for (const Case& c : cases)
    {
        BitmapLabel* l = BitmapLabel::create(c.text, fnt);
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->getContentSize().width, c.width) << c.text;
        // An empty text has no line and so no height, while "?" still makes one line of 20 even
        // though nothing in it can be drawn.
        EXPECT_FLOAT_EQ(l->getContentSize().height, c.text[0] ? 20.f : 0.f) << c.text;
    }
}

TEST(Labels, LineBreaksAtNewlinesAndAtTheWidth)
{
    ContentStage st;
    std::string fnt = fixtures::writeFont(st.dir);
    BitmapLabel* two = BitmapLabel::create("AB\nA", fnt);
    EXPECT_EQ(two->getLines(), (std::vector<std::string>{"AB", "A"}));
    // The width is that of the widest line, 20, and the height is two lines of 20.
    EXPECT_EQ(two->getContentSize(), Size(20, 40));

    // "AB A" = 35 fits a width of 36, "AB A AB" = 60 does not: the last word moves down.
    BitmapLabel* wrapped = BitmapLabel::create("AB A AB", fnt, 36.f, TextAlignment::Center);
    EXPECT_EQ(wrapped->getLines(), (std::vector<std::string>{"AB A", "AB"}));
    // With a width set, the box reports that width, 36, and not the 35 of its longest line.
    EXPECT_EQ(wrapped->getContentSize(), Size(36, 40));
    // Changing the width lays the text out again. "AB A" needs 20 + 5 + 10 = 35, which no longer
    // fits in 30, so each word gets a line.
    wrapped->setWidth(30.f);
    EXPECT_EQ(wrapped->getLines(), (std::vector<std::string>{"AB", "A", "AB"}));

    // One word longer than the width breaks between letters.
    BitmapLabel* longWord = BitmapLabel::create("AAAAA", fnt, 25.f);
    // Two letters take 20 of the 25 available and a third would make 30.
    EXPECT_EQ(longWord->getLines(), (std::vector<std::string>{"AA", "AA", "A"}));

    longWord->setString("A");
    EXPECT_EQ(longWord->getLines(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(longWord->getString(), "A");
}

TEST(Labels, AlignmentPlacesEachLineInsideTheBox)
{
    ContentStage st;
    std::string fnt = fixtures::writeFont(st.dir);
    // Draw "A" over "AB" with each alignment and find the first glyph's left edge on screen.
    // The page is white, so lit pixels are glyph pixels.
    for (auto [align, expectedLeft] : {std::pair<TextAlignment, int>{TextAlignment::Left, 101},
                                       {TextAlignment::Center, 106},
                                       {TextAlignment::Right, 111}})
    {
        // The box is as wide as "AB", 20, and the "A" line is 10. The line therefore starts at 0,
        // (20 - 10) / 2 = 5 or 10. Adding the label's x of 100 and the glyph's xoffset of 1 gives
        // 101, 106 and 111.
        BitmapLabel* l = BitmapLabel::create("A\nAB", fnt, 0.f, align);
        // Puts the box's bottom-left corner at the position, so the expected columns need no
        // anchor correction.
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(Vec2(100, 100));
        Scene* s = Scene::create();
        s->addChild(l);
        st.h.run(s);
        // First line: top at y = 140; the glyph spans y 122..138 (yoffset 2, height 16).
        int left = -1;
        // Row 130 crosses the first line's glyph and misses the second line, whose top is at 120.
        // The scan starts left of the box and ends at the first lit pixel; -1 remains if nothing
        // was drawn.
        for (int x = 95; x < 140 && left < 0; ++x)
            if (st.h.pixelAt(x, 130).r > 200)
                left = x;
        EXPECT_EQ(left, expectedLeft) << (int)align;
    }
}

TEST(Labels, TintAndOpacityMultiplyTheGlyphColours)
{
    ContentStage st;
    std::string fnt = fixtures::writeFont(st.dir);
    BitmapLabel* l = BitmapLabel::create("A", fnt);
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(Vec2(10, 10));
    l->setColor(Color3B(255, 199, 3));
    Scene* s = Scene::create();
    s->addChild(l);
    st.h.run(s);
    // The glyph covers x 11..18 and y 12..27, so this pixel lies well inside it. White times the
    // tint gives the tint, with 1 allowed for rounding.
    Color4B c = st.h.pixelAt(14, 20);
    EXPECT_EQ(c.r, 255);
    EXPECT_NEAR(c.g, 199, 1);
    EXPECT_NEAR(c.b, 3, 1);
}

TEST(Labels, MissingFontGivesNullAndPurgeKeepsLabelsAlive)
{
    ContentStage st;
    EXPECT_EQ(BitmapLabel::create("A", st.dir + "missing.fnt"), nullptr);
    std::string fnt = fixtures::writeFont(st.dir);
    BitmapLabel* l = BitmapLabel::create("AB", fnt);
    // Keeps the label alive without a parent until the release at the end.
    l->retain();
    // Counts one font, so the failed load above has left no entry behind.
    EXPECT_EQ(FontCache::getInstance()->size(), 1u);
    BitmapLabel::purgeCachedData();
    EXPECT_EQ(FontCache::getInstance()->size(), 0u);
    l->setString("BA"); // its font is still held by the label
    // 12 + 10 = 22, laid out with a font the cache no longer lists.
    EXPECT_FLOAT_EQ(l->getContentSize().width, 22.f);
    l->release();
}

TEST(Labels, PurgedFontsComeBackUnparsedUntilTheScreenChanges)
{
    ContentStage st;
    FontCache* fonts = FontCache::getInstance();
    std::string fnt = fixtures::writeFont(st.dir);
    // With no screen up, nothing would ever settle a spare: a purge frees.
    ASSERT_NE(fonts->fontForFile(fnt), nullptr);
    BitmapLabel::purgeCachedData();
    EXPECT_EQ(fonts->size(), 0u);
    EXPECT_EQ(fonts->spareCount(), 0u);

    // From here on a scene is running, and a purge sets fonts aside as spares instead of freeing
    // them.
    st.h.run(Scene::create());
    BitmapFont* font = fonts->fontForFile(fnt);
    ASSERT_NE(font, nullptr);
    BitmapLabel::purgeCachedData();
    EXPECT_EQ(fonts->size(), 0u);
    EXPECT_EQ(fonts->fontForFile(fnt), font) << "set aside, not parsed again";

    // Rewritten (a different line height), it is read again.
    BitmapLabel::purgeCachedData();
    std::string text;
    {
        // The inner block closes the file before it is written again below.
        std::ifstream in(fnt);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // 13 is the length of "lineHeight=20". The replacement is just as long, so the file keeps its
    // size and the change has to be noticed by something other than length.
    text.replace(text.find("lineHeight=20"), 13, "lineHeight=30");
    fixtures::writeText(fnt, text);
    BitmapFont* reread = fonts->fontForFile(fnt);
    ASSERT_NE(reread, nullptr);
    EXPECT_FLOAT_EQ(reread->getLineHeight(), 30.f);

    // A screen change frees spares nothing uses.
    BitmapLabel::purgeCachedData();
    // One spare, the font read last. The one parsed from the old text is not kept beside it.
    EXPECT_EQ(fonts->spareCount(), 1u);
    // The counts are checked after two scene changes, so this test does not show that one is
    // enough.
    st.h.run(Scene::create());
    st.h.run(Scene::create());
    EXPECT_EQ(fonts->spareCount(), 0u);
    EXPECT_EQ(fonts->size(), 0u);
}

TEST(SpriteSheets, FrameRectanglesOffsetsAndRotation)
{
    ContentStage st;
    std::string plist = fixtures::writeSheet(st.dir);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist));
    // The names come back sorted, although the plist lists frame_02 first.
    EXPECT_EQ(cache->getFrameNamesOfFile(plist),
              (std::vector<std::string>{"frame_01.png", "frame_02.png", "frame_03.png"}));

    SpriteFrame* f1 = cache->getSpriteFrameByName("frame_01.png");
    SpriteFrame* f2 = cache->getSpriteFrameByName("frame_02.png");
    SpriteFrame* f3 = cache->getSpriteFrameByName("frame_03.png");
    // Later lines dereference these pointers, so a missing frame must end the test here.
    ASSERT_TRUE(f1 && f2 && f3);
    EXPECT_EQ(f1->getRectInPixels(), Rect(0, 0, 8, 8));
    EXPECT_EQ(f2->getRectInPixels(), Rect(8, 0, 6, 4));
    // The offset runs from the centre of the untrimmed box to the centre of the trimmed part, with
    // y pointing up: one right, one down.
    EXPECT_EQ(f2->getOffsetInPixels(), Vec2(1, -1));
    EXPECT_EQ(f2->getOriginalSizeInPixels(), Size(10, 8));
    EXPECT_TRUE(f3->isRotated());
    EXPECT_EQ(cache->getSpriteFrameByName("nope.png"), nullptr);

    // A trimmed frame keeps the untrimmed size, so placement does not depend on trimming.
    Sprite* s2 = Sprite::createWithSpriteFrameName("frame_02.png");
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->getContentSize(), Size(10, 8));
    EXPECT_TRUE(s2->isFrameDisplayed(f2));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
}

TEST(SpriteSheets, DrawnFramesShowTheRightTexels)
{
    ContentStage st;
    std::string plist = fixtures::writeSheet(st.dir);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist));
    Scene* s = Scene::create();
    // frame_02: texels x 8..13, y 0..3, drawn trimmed inside a 10 x 8 box offset (1, -1):
    // the quad's left edge is at (10 - 6) / 2 + 1 = 3, its bottom at (8 - 4) / 2 - 1 = 1.
    Sprite* trimmed = Sprite::createWithSpriteFrameName("frame_02.png");
    trimmed->setAnchorPoint(Vec2(0, 0));
    trimmed->setPosition(Vec2(100, 100));
    s->addChild(trimmed);
    // frame_03: 4 x 2 stored turned clockwise in texels x 16..17, y 0..3.
    Sprite* rotated = Sprite::createWithSpriteFrameName("frame_03.png");
    rotated->setAnchorPoint(Vec2(0, 0));
    rotated->setPosition(Vec2(200, 200));
    s->addChild(rotated);
    st.h.run(s);

    // The quad covers x 103..108 and y 101..104. Screen y grows upwards and texel y downwards, so
    // the top row, 104, shows texel row 0.
    Color4B c = st.h.pixelAt(103, 104); // top-left texel of the trimmed rect: (8, 0)
    EXPECT_EQ(c.r, 8 * 8);
    EXPECT_EQ(c.g, 0);
    c = st.h.pixelAt(108, 101); // bottom-right texel: (13, 3)
    EXPECT_EQ(c.r, 13 * 8);
    EXPECT_EQ(c.g, 3 * 8);
    EXPECT_EQ(st.h.pixelAt(101, 101).a, 255);
    // Each texel of the sheet has blue 128, so a blue of 0 proves that this pixel shows the
    // background. It lies inside the 10 x 8 box but left of the quad, which starts at 103.
    EXPECT_EQ(st.h.pixelAt(101, 101).b, 0) << "outside the trimmed rect nothing is drawn";

    // Rotated: the sprite's top-left corner comes from the region's top-right texel (17, 0),
    // its bottom-left from the top-left texel (16, 0), its top-right from (17, 3).
    c = st.h.pixelAt(200, 201);
    // On screen the sprite covers x 200..203 and y 200..201. A step right in the sprite is a step
    // down in the picture and a step up is a step right, so pixel (x, y) shows texel (16 + y -
    // 200, x - 200). For (200, 201) that is (17, 0), hence red 17 * 8 = 136.
    EXPECT_EQ(c.r, 17 * 8);
    EXPECT_EQ(c.g, 0);
    c = st.h.pixelAt(200, 200);
    EXPECT_EQ(c.r, 16 * 8);
    EXPECT_EQ(c.g, 0);
    c = st.h.pixelAt(203, 201);
    EXPECT_EQ(c.r, 17 * 8);
    EXPECT_EQ(c.g, 3 * 8);
}

TEST(SpriteSheets, BadSheetsAreRefused)
{
    ContentStage st;
    // Well-formed markup whose frames entry is a string where a dictionary is needed. The other
    // file is not markup at all, so the two fail at different stages.
    fixtures::writeText(st.dir + "broken.plist",
                        "<plist><dict><key>frames</key><string>x</string></dict></plist>");
    fixtures::writeText(st.dir + "garbage.plist", "not a property list at all");
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->addSpriteFramesWithFile(st.dir + "missing.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile(st.dir + "broken.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile(st.dir + "garbage.plist"));
    // A sheet whose picture is missing loads no frames.
    std::string plist = fixtures::writeSheet(st.dir);
    // Only the picture is removed. The plist itself is good, so the refusal can come from nothing
    // but the missing texture.
    std::filesystem::remove(st.dir + "sheet.png");
    EXPECT_FALSE(cache->addSpriteFramesWithFile(plist));
    // None of the refused sheets has left frames behind, not even the one whose plist could be
    // read.
    EXPECT_EQ(cache->size(), 0u);
}

TEST(Caches, PurgeDropsEntriesButNotWhatIsOnScreen)
{
    ContentStage st;
    fixtures::writeSolidPng(st.dir + "a.png", 4, 4, 10, 20, 30);
    // The same pixels under another name: entries go by path and not by content, so two files make
    // two textures.
    fixtures::writeSolidPng(st.dir + "b.png", 4, 4, 10, 20, 30);
    TextureCache* tc = TextureCache::getInstance();
    Sprite* shown = Sprite::create(st.dir + "a.png");
    ASSERT_NE(shown, nullptr);
    // The sprite has no parent, so this reference keeps it, and through it the texture of a.png,
    // alive across the purges.
    shown->retain();
    ASSERT_NE(tc->addImage(st.dir + "b.png"), nullptr);
    // A second request for the same path returns the cached texture, so the size checked next is
    // still 2.
    EXPECT_EQ(tc->addImage(st.dir + "b.png"), tc->textureForKey(st.dir + "b.png"));
    EXPECT_EQ(tc->size(), 2u);
    tc->removeUnusedTextures();
    EXPECT_EQ(tc->size(), 1u) << "b is held by nothing but the cache";
    TextureCache::purgeSharedTextureCache();
    EXPECT_EQ(tc->size(), 0u);
    // The cache is empty by now, yet the sprite's own reference keeps the texture and its pixels
    // readable.
    EXPECT_EQ(shown->getTexture()->getPixel(0, 0), Color4B(10, 20, 30, 255));
    shown->release();
    EXPECT_EQ(Sprite::create(st.dir + "none.png"), nullptr);
    EXPECT_EQ(tc->addImage(""), nullptr);

    // JPEG pictures load as well (opaque, colours within compression error).
    std::vector<uint8_t> px(16 * 16 * 4, 200);
    // The alpha bytes are 200 like the rest, but JPEG stores no alpha, so the loaded picture reads
    // 255 there.
    ASSERT_TRUE(saveImageRGBA(st.dir + "photo.jpg", px.data(), 16, 16, ImageFormat::JPEG));
    Texture2D* jpg = tc->addImage(st.dir + "photo.jpg");
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(jpg->getPixelsWide(), 16);
    EXPECT_NEAR(jpg->getPixel(5, 5).r, 200, 3);
    EXPECT_EQ(jpg->getPixel(5, 5).a, 255);
}

TEST(PropertyLists, ValuesAndGeometryStrings)
{
    ContentStage st;
    fixtures::writeText(st.dir + "v.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict>
      <key>i</key><integer>-3</integer><key>r</key><real>2.5</real><key>b</key><true/>
      <key>s</key><string>12</string><key>a</key><array><integer>1</integer><integer>2</integer></array>
    </dict></plist>)");
    PlistValue v;
    ASSERT_TRUE(PlistValue::loadFile(st.dir + "v.plist", v));
    EXPECT_EQ(v["i"].asInt(), -3);
    EXPECT_DOUBLE_EQ(v["r"].asDouble(), 2.5);
    EXPECT_TRUE(v["b"].asBool());
    // A number held as a string converts on reading, so a plist may spell it either way.
    EXPECT_EQ(v["s"].asInt(), 12);
    EXPECT_EQ(v["a"].array().size(), 2u);
    // Looking up a missing key gives a null value that can be indexed again, so a chain of lookups
    // needs no check at each level.
    EXPECT_TRUE(v["missing"]["deeper"].isNull());
    // Filled in by the parse calls. They start out unset, so they are read only after a call that
    // is expected to succeed.
    float x, y, w, h;
    EXPECT_TRUE(parseRectString("{{1,2},{3,4}}", x, y, w, h));
    EXPECT_EQ(Rect(x, y, w, h), Rect(1, 2, 3, 4));
    EXPECT_TRUE(parsePointString("{ -1.5 , 2 }", x, y));
    EXPECT_EQ(Vec2(x, y), Vec2(-1.5f, 2));
    // A point is not taken for a rectangle with missing parts, and an empty string is not taken
    // for the origin.
    EXPECT_FALSE(parseRectString("{1,2}", x, y, w, h));
    EXPECT_FALSE(parsePointString("", x, y));
}

TEST(PropertyLists, SharedTreesAreParsedOnceUntilTheFileChanges)
{
    ContentStage st;
    const std::string path = st.dir + "p.plist";
    fixtures::writeText(path,
                        R"(<plist version="1.0"><dict><key>n</key><integer>1</integer></dict></plist>)");
    std::shared_ptr<const PlistValue> first = PlistValue::loadShared(path);
    ASSERT_TRUE(first);
    // Compares the pointers and not the contents: the same tree must come back.
    EXPECT_EQ(PlistValue::loadShared(path), first) << "read once, then shared";

    // A longer file is a changed file: read again.
    fixtures::writeText(path,
                        R"(<plist version="1.0"><dict><key>n</key><integer>22</integer></dict></plist>)");
    std::shared_ptr<const PlistValue> second = PlistValue::loadShared(path);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["n"].asInt(), 22);
    // A reread makes a new tree and leaves the old one as it was, so code that still holds the
    // first is not changed under its feet.
    EXPECT_EQ((*first)["n"].asInt(), 1) << "a holder keeps the tree it has";

    // Both trees are still held here, yet the call must come back empty: a kept tree does not
    // stand in for a file that is gone, nor, below, for one that no longer parses.
    std::filesystem::remove(path);
    EXPECT_FALSE(PlistValue::loadShared(path));
    fixtures::writeText(path, "not a property list");
    EXPECT_FALSE(PlistValue::loadShared(path));
}
