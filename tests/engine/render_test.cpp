// Drawing through the off-screen backend: a fixed scene has the expected colours at chosen
// pixels; tint, opacity, mirroring, rotation, additive blending, render textures.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixtures.h"
#include "engine/Engine.h"

using namespace eng;

namespace
{

// Fills a w by h RGBA buffer with one colour, so a test can work out its expected pixels from c
// alone. The cast comes first so that the whole product is computed as size_t; 20 by 20 gives 1600
// bytes.
Texture2D* solid(int w, int h, Color4B c)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
    {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return Texture2D::createWithRGBA(px.data(), w, h);
}

// Left half red, right half green: shows which way a sprite faces.
Texture2D* halves()
{
    std::vector<uint8_t> px(20 * 10 * 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // Rows follow one another, four bytes a pixel: (12, 3) starts at byte (3 * 20 + 12) *
            // 4 = 288 and is green, since x is not below 10.
            uint8_t* p = &px[(y * 20 + x) * 4];
            p[0] = x < 10 ? 255 : 0;
            p[1] = x < 10 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    return Texture2D::createWithRGBA(px.data(), 20, 10);
}

// RGBA pixels of w x h with detail in every channel of every texel, from a seed.
std::vector<uint8_t> NoisePixels(int w, int h, uint32_t seed)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (uint8_t& b : px)
    {
        seed = seed * 1103515245u + 12345u;
        b = (uint8_t)(seed >> 16);
    }
    return px;
}

// A sprite of the picture with its lower-left corner at (x, y), scaled, tinted and faded.
Sprite* PlacedSprite(Texture2D* picture, float x, float y, float scaleX, float scaleY, Color3B tint,
                     uint8_t opacity)
{
    Sprite* s = Sprite::createWithTexture(picture);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(x, y));
    s->setScaleX(scaleX);
    s->setScaleY(scaleY);
    s->setColor(tint);
    s->setOpacity(opacity);
    return s;
}

// How many bytes of the frame the renderer shows differ from the same scene drawn whole into
// a target of the window's size (SIZE_MAX when either cannot be read).
size_t BytesDifferingFromWhole(Renderer* r, RenderTexture* whole, Node* scene)
{
    std::vector<uint8_t> shown;
    int w = 0, h = 0;
    if (!r->readPixels(shown, w, h) || !whole->beginWithClear(0, 0, 0, 1))
        return SIZE_MAX;
    scene->visit();
    whole->end();
    const std::vector<uint8_t>& want = whole->getPixels();
    if (shown.size() != want.size())
        return SIZE_MAX;
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        differing += shown[i] != want[i];
    return differing;
}

// Compares red, green and blue but not alpha, so the alpha written in an expected colour has no
// effect here. tol is the difference allowed in each channel, 0 meaning exact. The EXPECT macros
// carry on after a mismatch, so one call can report several channels.
void expectColor(Color4B got, Color4B want, int tol, const char* what)
{
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

} // namespace

// Each effect has a place of its own over a dark blue layer, so a failed probe names the effect
// that broke; only the last two sprites share a spot, to test the order. Positions and pixelAt
// both count y upward from the bottom.
TEST(Rendering, FixedSceneHasTheExpectedColoursAtChosenPixels)
{
    TestHarness h(200, 100, Backend::Offscreen);
    Scene* s = Scene::create();
    // The low z keeps the layer behind the sprites, which would otherwise depend on the order of
    // adding.
    s->addChild(LayerColor::create(Color4B(0, 0, 64, 255)), -10);

    Sprite* plain = Sprite::createWithTexture(solid(20, 20, Color4B(255, 255, 255, 255)));
    plain->setPosition(Vec2(20, 20)); // centred: covers 10..30
    s->addChild(plain);

    Sprite* tinted = Sprite::createWithTexture(solid(20, 20, Color4B(255, 255, 255, 255)));
    tinted->setPosition(Vec2(60, 20));
    // White multiplied by the tint gives the tint itself, so the probe expects (255, 128, 0), give
    // or take one for rounding.
    tinted->setColor(Color3B(255, 128, 0));
    s->addChild(tinted);

    Sprite* faded = Sprite::createWithTexture(solid(20, 20, Color4B(255, 0, 0, 255)));
    faded->setPosition(Vec2(100, 20));
    // 128 of 255 is about 0.502: red becomes 255 * 0.502 = 128 and the blue beneath keeps 64 *
    // 0.498 = 32, hence the expected (128, 0, 32).
    faded->setOpacity(128);
    s->addChild(faded);

    Sprite* mirrored = Sprite::createWithTexture(halves());
    mirrored->setPosition(Vec2(150, 20));
    // The sprite covers 140..160 across. Mirroring about its centre swaps the halves in place, so
    // the probes at 145 and 155 each fall in the middle of one half.
    mirrored->setScaleX(-1.f);
    s->addChild(mirrored);

    Sprite* turned = Sprite::createWithTexture(halves());
    turned->setPosition(Vec2(40, 70));
    // The quarter turn makes the 20 by 10 picture cover 35..45 by 60..80, split at y 70; the
    // probes at 75 and 65 lie in the middle of the two parts.
    turned->setRotation(90.f); // clockwise: the red left half ends up on top
    s->addChild(turned);

    Sprite* glow = Sprite::createWithTexture(solid(20, 20, Color4B(0, 100, 0, 255)));
    glow->setPosition(Vec2(100, 70));
    // Adding (0, 100, 0) to the layer's (0, 0, 64) gives (0, 100, 64). Ordinary blending of this
    // opaque picture would lose the 64 of blue.
    glow->setBlendMode(BlendMode::Additive);
    s->addChild(glow);

    // Higher z draws over lower z even when added first.
    Sprite* top = Sprite::createWithTexture(solid(10, 10, Color4B(255, 255, 0, 255)));
    top->setPosition(Vec2(160, 70));
    s->addChild(top, 5);
    Sprite* under = Sprite::createWithTexture(solid(10, 10, Color4B(0, 255, 255, 255)));
    under->setPosition(Vec2(160, 70));
    s->addChild(under, 1);

    h.run(s);
    expectColor(h.pixelAt(5, 5), Color4B(0, 0, 64, 255), 0, "background");
    expectColor(h.pixelAt(20, 20), Color4B(255, 255, 255, 255), 0, "plain");
    expectColor(h.pixelAt(60, 20), Color4B(255, 128, 0, 255), 1, "tinted");
    expectColor(h.pixelAt(100, 20), Color4B(128, 0, 32, 255), 2, "half opacity over blue");
    expectColor(h.pixelAt(145, 20), Color4B(0, 255, 0, 255), 0, "mirrored: green on the left");
    expectColor(h.pixelAt(155, 20), Color4B(255, 0, 0, 255), 0, "mirrored: red on the right");
    expectColor(h.pixelAt(40, 75), Color4B(255, 0, 0, 255), 0, "turned: red on top");
    expectColor(h.pixelAt(40, 65), Color4B(0, 255, 0, 255), 0, "turned: green below");
    expectColor(h.pixelAt(100, 70), Color4B(0, 100, 64, 255), 1, "additive");
    expectColor(h.pixelAt(160, 70), Color4B(255, 255, 0, 255), 0, "z-order");

    std::string shot = h.documentsDir() + "fixed.png";
    EXPECT_TRUE(h.saveScreenshot(shot));
    EXPECT_TRUE(std::filesystem::exists(shot));
    // With the variable set, the picture is also copied into that folder for a person to look at.
    // Overwriting is allowed because a second run would otherwise make copy_file throw; it also
    // throws if the folder does not exist.
    if (const char* keep = std::getenv("TQ_KEEP_SHOTS"))
        std::filesystem::copy_file(shot, std::string(keep) + "/engine_fixed_scene.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

// The 40-point square turned by 45 degrees reaches 20 * 1.414 = 28.3 points from its centre along
// each axis. The probe 26 points up is therefore inside the diamond, though outside the upright
// square. The one at (32, 32) is 18 + 18 = 36 away by the diamond's measure, so it is empty,
// though the upright square (30..70) would cover it.
TEST(Rendering, FreelyRotatedSpritesCoverTheirCentreOnly)
{
    TestHarness h(100, 100, Backend::Offscreen);
    Scene* s = Scene::create();
    Sprite* sq = Sprite::createWithTexture(solid(40, 40, Color4B(255, 255, 255, 255)));
    sq->setPosition(Vec2(50, 50));
    sq->setRotation(45.f);
    s->addChild(sq);
    h.run(s);
    EXPECT_EQ(h.pixelAt(50, 50).r, 255);
    EXPECT_EQ(h.pixelAt(50, 76).r, 255) << "a diamond reaches 28 points up";
    EXPECT_EQ(h.pixelAt(32, 32).r, 0) << "the old corner is empty";
}

TEST(Rendering, HiddenNodesAndTheirChildrenAreNotDrawn)
{
    TestHarness h(100, 100, Backend::Offscreen);
    Scene* s = Scene::create();
    Node* group = Node::create();
    Sprite* sq = Sprite::createWithTexture(solid(20, 20, Color4B(255, 255, 255, 255)));
    sq->setPosition(Vec2(50, 50));
    group->addChild(sq);
    s->addChild(group);
    h.run(s);
    EXPECT_EQ(h.pixelAt(50, 50).r, 255);
    // Only the group is hidden; the sprite's own flag is left alone. There is no step before the
    // next probe, so the test also relies on pixelAt showing the scene as it stands now.
    group->setVisible(false);
    EXPECT_EQ(h.pixelAt(50, 50).r, 0);
}

TEST(Rendering, AClippingRectangleLimitsTheSubtreeAndNestedOnesIntersect)
{
    // A 60-point square at the centre of a 100-point window, under a group that clips to
    // 30..70 in x and 40..90 in y (in the group's space, moved 10 right); an inner group
    // clips its child further to y below 60. Both the sprite (software blits) and a turned
    // one (triangles) are cut; a sibling outside the group is not.
    TestHarness h(100, 100, Backend::Offscreen);
    Scene* s = Scene::create();
    Node* group = Node::create();
    group->setPosition(Vec2(10, 0));
    group->setClippingRect(Rect(20, 40, 40, 50)); // window x 30..70, y 40..90
    Sprite* square = Sprite::createWithTexture(solid(60, 60, Color4B(255, 255, 255, 255)));
    square->setPosition(Vec2(40, 50)); // window 20..80 by 20..80
    group->addChild(square);
    Node* inner = Node::create();
    // The inner node has no position of its own, so its rectangle covers window x 10..110 and only
    // the upper edge at y 60 cuts the turned square.
    inner->setClippingRect(Rect(0, 0, 100, 60)); // window y below 60
    Sprite* turned = Sprite::createWithTexture(solid(20, 20, Color4B(0, 255, 0, 255)));
    turned->setPosition(Vec2(40, 65)); // window centre (50, 65), reaching 14 points out
    turned->setRotation(45.f);
    inner->addChild(turned, 1);
    // z 1 puts the inner group above the white square, so green wins wherever the turned square
    // survives the clip.
    group->addChild(inner, 1);
    s->addChild(group);
    Sprite* outside = Sprite::createWithTexture(solid(10, 10, Color4B(0, 0, 255, 255)));
    outside->setPosition(Vec2(10, 10));
    s->addChild(outside);
    h.run(s);

    // The three black probes lie inside the white square (20..80) but outside the group's clip, so
    // only clipping can empty them. Both (50, 56) and (50, 70) are within 14 points of the turned
    // square's centre at y 65; the first is below y 60 and stays green, the second is above it and
    // shows the white square beneath.
    struct Probe
    {
        int x, y;
        Color4B colour;
        const char* what;
    } probes[] = {
        {50, 50, Color4B(255, 255, 255, 255), "inside both"},
        {25, 50, Color4B(0, 0, 0, 255), "left of the clip"},
        {75, 50, Color4B(0, 0, 0, 255), "right of the clip"},
        {50, 30, Color4B(0, 0, 0, 255), "below the clip"},
        {50, 56, Color4B(0, 255, 0, 255), "the turned square inside the inner clip"},
        {50, 70, Color4B(255, 255, 255, 255), "the turned square cut off above y 60"},
        {10, 10, Color4B(0, 0, 255, 255), "a sibling outside the group"},
    };
    for (const Probe& p : probes)
        expectColor(h.pixelAt(p.x, p.y), p.colour, 2, p.what);

    // The same point was black while the clip was set; with it gone the square reaches it again,
    // which shows that the setting can be undone.
    group->clearClippingRect();
    expectColor(h.pixelAt(25, 50), Color4B(255, 255, 255, 255), 2, "no clip: the whole square");
}

TEST(Rendering, RenderTextureCapturesTheSceneAndSavesPngAndJpeg)
{
    TestHarness h(64, 48, Backend::Offscreen);
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(10, 200, 30, 255)));
    Sprite* sq = Sprite::createWithTexture(solid(8, 8, Color4B(250, 0, 0, 255)));
    sq->setAnchorPoint(Vec2(0, 0));
    sq->setPosition(Vec2(0, 0));
    s->addChild(sq);
    h.run(s);

    // Same size as the window, so the scene lands in the texture pixel for pixel and window
    // positions can be used for the checks.
    RenderTexture* rt = RenderTexture::create(64, 48);
    ASSERT_NE(rt, nullptr);
    ASSERT_TRUE(rt->begin());
    // Drawing goes to the texture only between begin and end, so the visit has to stand between
    // them, and the pixels are read after end.
    s->visit();
    rt->end();
    // getPixel counts rows from the top, unlike pixelAt: row 45 of 48 is 2 up from the bottom,
    // inside the 8 by 8 sprite in the corner.
    EXPECT_EQ(rt->getPixel(2, 45), Color4B(250, 0, 0, 255)) << "bottom-left corner in the last rows";
    EXPECT_EQ(rt->getPixel(40, 10), Color4B(10, 200, 30, 255));

    EXPECT_TRUE(rt->saveToFile("shot.png", ImageFormat::PNG));
    // Here the format follows from the name's ending instead of an argument. The same call with
    // .bmp must fail and leave no file behind. The bare names end up in the documents folder,
    // where the checks below look for them.
    EXPECT_TRUE(rt->saveToFile("shot.jpg", true));
    EXPECT_FALSE(rt->saveToFile("shot.bmp", true));
    EXPECT_TRUE(std::filesystem::exists(h.documentsDir() + "shot.png"));
    EXPECT_TRUE(std::filesystem::exists(h.documentsDir() + "shot.jpg"));
    EXPECT_FALSE(std::filesystem::exists(h.documentsDir() + "shot.bmp"));

    std::vector<uint8_t> back;
    int w = 0, hh = 0;
    ASSERT_TRUE(loadImageRGBA(h.documentsDir() + "shot.png", back, w, hh));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(hh, 48);
    // PNG loses nothing, so the file read back must match byte for byte; the JPEG is only checked
    // for being there.
    EXPECT_EQ(back, rt->getPixels());

    // The window drawing is unaffected by the off-screen pass.
    EXPECT_EQ(h.pixelAt(40, 40), Color4B(10, 200, 30, 255));
}

// The null backend must let a scene run and step as usual while the calls that need pixels report
// failure: no frames counted, no screenshot, and a render texture that can be created but not
// begun or saved.
TEST(Rendering, NullBackendRunsScenesWithoutPixels)
{
    TestHarness h(64, 64, Backend::Null);
    Scene* s = Scene::create();
    s->addChild(Sprite::createWithTexture(solid(8, 8, Color4B(250, 0, 0, 255))));
    h.run(s);
    h.step(10);
    EXPECT_EQ(Director::getInstance()->getDrawnFrames(), 0u);
    EXPECT_FALSE(h.saveScreenshot(h.documentsDir() + "none.png"));
    RenderTexture* rt = RenderTexture::create(8, 8);
    EXPECT_FALSE(rt->begin());
    EXPECT_FALSE(rt->saveToFile("none.png"));
    // A zero side is refused at creation, unlike the 8 by 8 texture above, which only fails once
    // it is used.
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
}

TEST(Rendering, BatchesConsecutiveQuadsOfOneTexture)
{
    TestHarness h(200, 200, Backend::Offscreen);
    Scene* s = Scene::create();
    // One texture object is shared by the 50 sprites; a new one for each would break the run of
    // quads that the batch depends on.
    Texture2D* t = solid(4, 4, Color4B(255, 255, 255, 255));
    for (int i = 0; i < 50; ++i)
    {
        Sprite* sp = Sprite::createWithTexture(t);
        sp->setPosition(Vec2(10.f + i * 3, 100));
        sp->setRotation(30.f); // rotated quads go through the batched geometry path
        s->addChild(sp);
    }
    // Wholly off screen (a map scrolled away): submitted but not drawn.
    Sprite* away = Sprite::createWithTexture(solid(40, 40, Color4B(255, 0, 0, 255)));
    // The sprite spans y 980..1020 over a window 200 high. It has a texture of its own, so drawing
    // it would cost a second draw call; that is how 51 quads with 1 call proves that it was
    // counted but skipped.
    away->setPosition(Vec2(100, 1000));
    s->addChild(away);
    h.run(s);
    const RenderStats& st = Director::getInstance()->getRenderer()->stats();
    EXPECT_EQ(st.quads, 51u);
    EXPECT_EQ(st.drawCalls, 1u);
}

TEST(Rendering, SteadyScaledAndTintedPicturesDrawTheSameFromTheirPreparedCopies)
{
    // The first frame draws through the general path; from the second on, pictures drawn
    // the same way come from copies scaled and tinted once. The pixels must not change.
    TestHarness h(160, 120, Backend::Offscreen);
    ASSERT_TRUE(fixtures::writeGradientPng(h.documentsDir() + "grad.png", 24, 20));
    Scene* scene = Scene::create();
    struct Placement
    {
        // x and y give the lower-left corner, because the anchor is moved to (0, 0) below. The
        // last placement is 48 by 40 from (150, 100), so just a 10 by 20 piece of it lands on the
        // target.
        float x, y, scaleX, scaleY;
        Color3B tint;
        uint8_t opacity;
    } placements[] = {
        {10, 10, 0.73f, 0.73f, Color3B(255, 255, 255), 255}, // shrunk
        {40, 5, 1.6f, 1.3f, Color3B(255, 255, 255), 255},    // grown, unevenly
        {90, 40, 1.f, 1.f, Color3B(200, 100, 50), 255},      // tinted only
        {10, 60, 1.45f, 0.8f, Color3B(90, 200, 255), 160},   // scaled, tinted, see-through
        {150, 100, 2.f, 2.f, Color3B(255, 255, 255), 255},   // mostly off the target
    };
    for (const Placement& p : placements)
    {
        Sprite* s = Sprite::create(h.documentsDir() + "grad.png");
        ASSERT_NE(s, nullptr);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(Vec2(p.x, p.y));
        s->setScaleX(p.scaleX);
        s->setScaleY(p.scaleY);
        s->setColor(p.tint);
        s->setOpacity(p.opacity);
        scene->addChild(s);
    }
    h.run(scene);
    std::vector<uint8_t> first, later;
    int w = 0, hh = 0;
    ASSERT_TRUE(h.capture(first, w, hh));
    // The picture is captured three times more and only the last one is compared, by which time
    // the prepared copies are in use.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(h.capture(later, w, hh));
    ASSERT_EQ(first.size(), later.size());
    // Differences are counted rather than asserted one by one, so a failure gives a single number
    // instead of up to 76800 messages.
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differing += first[i] != later[i];
    EXPECT_EQ(differing, 0u);
    // And the pictures are really there (the gradient's blue is 128 everywhere).
    EXPECT_EQ(h.pixelAt(11, 11).b, 128);
    // This point lies in the grown picture, which covers 40..78 by 5..31 and is opaque and
    // untinted, so the blue stays 128. Without such probes two black frames would pass as equal.
    EXPECT_EQ(h.pixelAt(60, 20).b, 128);
}

TEST(Rendering, PicturesAtAnOpacityBlendAsSdlBlendsThem)
{
    // Pictures below full opacity (plain, from a scaled copy, tinted, cut by the target's
    // edge and by a clip) and stretched mirrored ones over a see-through noisy one: the frame
    // as drawn into the target (blended by the renderer where it can) must equal the frame
    // captured through a render target (blended by SDL), every channel, at every opacity,
    // and the first frame (no copies yet) the later ones.
    const int kW = 96, kH = 64;
    setenv("SDL_RENDER_SCALE_QUALITY", "1", 1); // the window's smooth filtering
    TestHarness h(kW, kH, Backend::Offscreen);
    std::vector<uint8_t> px = NoisePixels(29, 17, 777);
    for (size_t i = 3; i < px.size(); i += 12)
        px[i] = i % 24 == 3 ? 255 : 0; // fully opaque and fully clear texels among the rest
    Texture2D* noise = Texture2D::createWithRGBA(px.data(), 29, 17);
    ASSERT_NE(noise, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 90, 160, 255)), -10);
    Sprite* under = Sprite::createWithTexture(noise);
    under->setAnchorPoint(Vec2(0, 0));
    under->setScale(3.3f);
    scene->addChild(under, -5);
    Node* clipped = Node::create();
    clipped->setClippingRect(Rect(50, 30, 23, 19));
    scene->addChild(clipped);
    struct Placement
    {
        float x, y, scaleX, scaleY;
        Color3B tint;
        uint8_t opacity;
        bool clip;
    } placements[] = {
        {3, 4, 1.f, 1.f, Color3B(255, 255, 255), 192, false},       // plain
        {30, 2, 0.8f, 0.8f, Color3B(255, 255, 255), 128, false},    // from a scaled copy
        {60, 6, 1.f, 1.f, Color3B(90, 200, 40), 1, false},          // tinted, barely there
        {5, 36, 1.3f, 1.3f, Color3B(255, 255, 255), 254, false},    // grown, nearly opaque
        {82, 50, 1.f, 1.f, Color3B(255, 255, 255), 77, false},      // past the corner
        {44, 26, 1.f, 1.f, Color3B(255, 255, 255), 160, true},      // cut by a clip
        {70, 20, -1.4f, -1.4f, Color3B(255, 255, 255), 255, false}, // turned half round, past the edge
        {40, 60, -0.9f, 0.9f, Color3B(255, 255, 255), 210, false},  // mirrored across, shrunk
        {90, 30, 1.2f, -0.7f, Color3B(255, 255, 255), 255, false},  // flipped down, uneven
    };
    for (const Placement& p : placements)
    {
        (p.clip ? clipped : scene)
            ->addChild(PlacedSprite(noise, p.x, p.y, p.scaleX, p.scaleY, p.tint, p.opacity));
    }
    h.run(scene);
    Renderer* r = Director::getInstance()->getRenderer();
    const auto expectSame =
        [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const char* what)
    {
        ASSERT_EQ(a.size(), b.size());
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && !differing++)
                first = i / 4;
        EXPECT_EQ(differing, 0u) << what << ", first at " << first % kW << "," << first / kW;
    };
    // The first frame is drawn by SDL's own scaler and mirroring, the later ones from copies
    // scaled (and mirrored) once: the same pixels.
    std::vector<uint8_t> firstFrame;
    int fw = 0, fh = 0;
    ASSERT_TRUE(r->readPixels(firstFrame, fw, fh));
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        r->invalidateFrame(); // nothing moves: a whole frame drawn all the same
        Director::getInstance()->drawScene();
        std::vector<uint8_t> drawn, captured;
        int w = 0, hh = 0;
        ASSERT_TRUE(r->readPixels(drawn, w, hh));
        ASSERT_TRUE(h.capture(captured, w, hh));
        expectSame(drawn, captured, "drawn and captured");
        expectSame(firstFrame, drawn, "the first frame and a later one");
    }
    unsetenv("SDL_RENDER_SCALE_QUALITY");
}

TEST(Rendering, AZoomingLargePictureGetsNoCopyUntilItSettlesAndThenOne)
{
    // A large picture growing a few pixels a frame (the main menu's hills coming in) would
    // earn a scaled copy of several megabytes at each size it keeps for two frames; it gets
    // at most one while it zooms, one once it settles, and the sizes left behind go. A small one
    // zooming (a pulsing button) keeps its copies.
    TestHarness h(640, 480, Backend::Offscreen);
    std::vector<uint8_t> px(1000 * 800 * 4, 200);
    Texture2D* big = Texture2D::createWithRGBA(px.data(), 1000, 800);
    Texture2D* small = Texture2D::createWithRGBA(px.data(), 40, 30);
    ASSERT_TRUE(big && small);
    Scene* scene = Scene::create();
    Sprite* hills = Sprite::createWithTexture(big);
    Sprite* button = Sprite::createWithTexture(small);
    hills->setPosition(Vec2(320, 240));
    button->setPosition(Vec2(40, 40));
    scene->addChild(hills);
    scene->addChild(button);
    h.run(scene);
    Renderer* r = Director::getInstance()->getRenderer();
    const size_t settled = 800u * 640u * 4u;   // the big picture's copy at 0.8
    const size_t firstSize = 600u * 480u * 4u; // its first size may earn one before it moves on
    for (int frame = 0; frame < 60; ++frame)
    {
        // Each size held for two frames, as a slow zoom snaps to whole pixels; the button
        // glides meanwhile, so every frame is drawn.
        const float scale = 0.6f + 0.005f * (float)(frame / 2);
        hills->setScale(scale);
        button->setScale(1.f + 0.02f * (float)(frame / 2));
        button->setPosition(Vec2(40.f + (float)(frame % 2), 40.f));
        h.step(1);
        ASSERT_LT(r->stats().preparedBytes, firstSize + firstSize / 2) << "frame " << frame;
    }
    EXPECT_GT(r->stats().preparedBytes, 0u); // the button's copies
    hills->setScale(0.8f);
    button->setScale(1.f);
    for (int frame = 0; frame < 30; ++frame) // the button glides on: frames keep being drawn
    {
        button->setPosition(Vec2(40.f + (float)frame, 40.f));
        h.step(1);
    }
    EXPECT_GE(r->stats().preparedBytes, settled);
    EXPECT_LT(r->stats().preparedBytes, settled + settled / 4);
}

TEST(Rendering, PartialFramesMatchWholeFramesPixelForPixel)
{
    // Every kind of change a screen makes, drawn frame after frame with partial redraw;
    // after each frame the target must equal the same scene drawn whole.
    TestHarness h(200, 150, Backend::Offscreen);
    Director* d = Director::getInstance();
    Renderer* r = d->getRenderer();
    ASSERT_TRUE(fixtures::writeGradientPng(h.documentsDir() + "grad.png", 24, 20));
    const std::string grad = h.documentsDir() + "grad.png";
    Scene* scene = Scene::create();
    Sprite* back = Sprite::create(grad);
    back->setAnchorPoint(Vec2(0, 0));
    back->setScaleX(200.f / 24.f * 0.9f);
    back->setScaleY(150.f / 20.f * 0.9f);
    scene->addChild(back);
    Sprite* mover = Sprite::create(grad);
    mover->setPosition(Vec2(20, 30));
    mover->runAction(MoveTo::create(1.f, Vec2(170, 110)));
    scene->addChild(mover, 2);
    Sprite* pulse = Sprite::create(grad);
    pulse->setPosition(Vec2(60, 100));
    pulse->setScale(0.8f);
    pulse->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.3f, 1.3f), ScaleTo::create(0.3f, 0.8f), nullptr)));
    scene->addChild(pulse, 1);
    Sprite* spinner = Sprite::create(grad);
    spinner->setPosition(Vec2(150, 40));
    spinner->runAction(RepeatForever::create(RotateBy::create(1.f, 120.f)));
    scene->addChild(spinner, 1);
    Sprite* tinted = Sprite::create(grad);
    tinted->setPosition(Vec2(100, 75));
    tinted->setFlipX(true);
    tinted->runAction(TintTo::create(0.5f, 40, 200, 90));
    scene->addChild(tinted, 3);
    Sprite* fading = Sprite::create(grad);
    fading->setPosition(Vec2(110, 80)); // over the tinted one
    fading->setScale(1.5f);
    fading->runAction(FadeTo::create(0.7f, 40));
    scene->addChild(fading, 4);
    // Stretched and mirrored: no copy can be prepared, and the mover crosses it.
    Sprite* mirrored = Sprite::create(grad);
    mirrored->setPosition(Vec2(85, 65));
    mirrored->setScaleX(1.37f);
    mirrored->setScaleY(-1.21f);
    scene->addChild(mirrored, 1);
    ParticleSystem* sparks = ParticleSystem::createWithTotalParticles(30);
    sparks->setEmissionRate(40.f);
    sparks->setLife(0.5f);
    sparks->setPosition(Vec2(40, 40));
    scene->addChild(sparks, 5);
    // Shades as the screens make them, a white block tinted and faded: a still one over the
    // lower half (the mover passes over it), a coloured one fading as it crosses the rest.
    Sprite* shade = Sprite::createWithTexture(solid(2, 2, Color4B(255, 255, 255, 255)));
    shade->setAnchorPoint(Vec2(0, 0));
    shade->setScaleX(100.f);
    shade->setScaleY(37.5f);
    shade->setColor(Color3B(0, 0, 0));
    shade->setOpacity(160);
    scene->addChild(shade, 1);
    Sprite* wash = Sprite::createWithTexture(solid(2, 2, Color4B(255, 255, 255, 255)));
    wash->setPosition(Vec2(-10, 140));
    wash->setScaleX(21.3f);
    wash->setScaleY(13.7f);
    wash->setColor(Color3B(40, 120, 250));
    wash->setOpacity(230);
    wash->runAction(Spawn::create(MoveTo::create(1.2f, Vec2(190, 20)), FadeTo::create(1.2f, 3), nullptr));
    scene->addChild(wash, 4);
    h.run(scene);
    r->setPartialRedraw(true);

    RefPtr<RenderTexture> whole(RenderTexture::create(200, 150));
    ASSERT_TRUE(whole);
    unsigned partialFrames = 0;
    Sprite* added = nullptr;
    for (int frame = 0; frame < 90; ++frame)
    {
        if (frame == 20)
        {
            added = Sprite::create(grad);
            added->setPosition(Vec2(30, 120));
            scene->addChild(added, 1);
        }
        if (frame == 50)
            added->removeFromParentAndCleanup(true);
        if (frame == 60)
            back->setScaleX(200.f / 24.f * 0.95f); // the whole background moves
        h.step(1);
        if (r->stats().redrawnPixels < 200u * 150u)
            ++partialFrames;
        ASSERT_EQ(BytesDifferingFromWhole(r, whole.get(), scene), 0u) << "frame " << frame;
    }
    EXPECT_GT(partialFrames, 40u) << "most frames redraw only what changed";
}

TEST(Rendering, WhatStaysUnderAMovingListIsDrawnFromKeptPixelsAndFramesStayWhole)
{
    // A background and its dimmer under a list scrolling up, a title over it all (the
    // credits): once the two have stayed, partial frames start from their kept pixels; each
    // frame must equal the scene drawn whole, also after the dimmer changes and after the
    // list ends.
    TestHarness h(200, 150, Backend::Offscreen);
    Renderer* r = Director::getInstance()->getRenderer();
    ASSERT_TRUE(fixtures::writeGradientPng(h.documentsDir() + "grad.png", 24, 20));
    const std::string grad = h.documentsDir() + "grad.png";
    Scene* scene = Scene::create();
    Sprite* back = Sprite::create(grad);
    back->setAnchorPoint(Vec2(0, 0));
    back->setScaleX(200.f / 24.f);
    back->setScaleY(150.f / 20.f);
    scene->addChild(back);
    Sprite* dimmer = Sprite::createWithTexture(solid(2, 2, Color4B(255, 255, 255, 255)));
    dimmer->setAnchorPoint(Vec2(0, 0));
    dimmer->setScaleX(100.f);
    dimmer->setScaleY(75.f);
    dimmer->setColor(Color3B(0, 0, 0));
    dimmer->setOpacity(160);
    scene->addChild(dimmer, 10);
    Node* list = Node::create();
    for (int i = 0; i < 6; ++i)
    {
        Sprite* line = Sprite::create(grad);
        line->setPosition(Vec2(60.f + 15.f * (float)(i % 3), -30.f * (float)i));
        line->setScaleX(4.f);
        line->setScaleY(1.6f);
        line->setOpacity(i % 2 ? 255 : 190);
        list->addChild(line);
    }
    list->runAction(MoveBy::create(2.5f, Vec2(0, 330.f)));
    scene->addChild(list, 50);
    Sprite* title = Sprite::create(grad);
    title->setPosition(Vec2(100, 140));
    scene->addChild(title, 105);
    h.run(scene);
    r->setPartialRedraw(true);

    RefPtr<RenderTexture> whole(RenderTexture::create(200, 150));
    ASSERT_TRUE(whole);
    unsigned fromBase = 0, fromBaseAfterChange = 0;
    for (int frame = 0; frame < 170; ++frame)
    {
        if (frame == 60)
            dimmer->setOpacity(120);
        h.step(1);
        if (r->stats().baseQuads > 0)
            ++(frame < 60 ? fromBase : fromBaseAfterChange);
        ASSERT_EQ(BytesDifferingFromWhole(r, whole.get(), scene), 0u) << "frame " << frame;
    }
    EXPECT_GT(fromBase, 10u);
    EXPECT_GT(fromBaseAfterChange, 10u);
}

TEST(Rendering, AFadedOneColourShadeDrawsAsSdlDrawsItWithoutACopyOfItsSize)
{
    // A shade over the whole target (a white block tinted and faded, as every dimmer is) gives
    // the pixels SDL gives it, and holds no copy of the target's size: the background's is
    // the only one.
    TestHarness h(200, 150, Backend::Offscreen);
    Renderer* r = Director::getInstance()->getRenderer();
    ASSERT_TRUE(fixtures::writeGradientPng(h.documentsDir() + "grad.png", 24, 20));
    Scene* scene = Scene::create();
    Sprite* back = Sprite::create(h.documentsDir() + "grad.png");
    back->setAnchorPoint(Vec2(0, 0));
    back->setScaleX(200.f / 24.f);
    back->setScaleY(150.f / 20.f);
    scene->addChild(back);
    const struct
    {
        Color3B tint;
        uint8_t opacity;
        float x, y, scaleX, scaleY;
    } shades[] = {
        {Color3B(0, 0, 0), 160, 0.f, 0.f, 100.f, 75.f},         // the screens' dimmer
        {Color3B(255, 199, 3), 97, 33.4f, 21.6f, 30.2f, 17.9f}, // coloured, at fractions
        {Color3B(255, 255, 255), 1, 150.f, 100.f, 40.f, 40.f},  // nearly clear, past the edge
    };
    for (const auto& d : shades)
    {
        scene->addChild(PlacedSprite(solid(2, 2, Color4B(255, 255, 255, 255)), d.x, d.y, d.scaleX, d.scaleY,
                                     d.tint, d.opacity),
                        1);
    }
    // Something moving, so frames are drawn and steady pictures earn their copies.
    Sprite* mover = Sprite::createWithTexture(solid(4, 4, Color4B(255, 0, 0, 255)));
    mover->runAction(MoveTo::create(1.f, Vec2(190, 140)));
    scene->addChild(mover, 2);
    h.run(scene);
    h.step(3);
    EXPECT_LE(r->stats().preparedBytes, 200u * 150u * 4u) << "only the background's copy";
    RefPtr<RenderTexture> whole(RenderTexture::create(200, 150));
    ASSERT_TRUE(whole);
    EXPECT_EQ(BytesDifferingFromWhole(r, whole.get(), scene), 0u);
    EXPECT_LT(h.pixelAt(100, 75).r, 60); // dimmed
}

TEST(Rendering, APartialFrameDrawsOnlyAroundWhatChangedAndAStillOneNothing)
{
    TestHarness h(200, 150, Backend::Offscreen);
    Renderer* r = Director::getInstance()->getRenderer();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
    Sprite* dot = Sprite::createWithTexture(solid(10, 10, Color4B(250, 250, 0, 255)));
    dot->setPosition(Vec2(50, 50));
    scene->addChild(dot);
    h.run(scene);
    r->setPartialRedraw(true);
    dot->setPosition(Vec2(51, 50));
    h.step(1); // the first frame after switching draws everything
    EXPECT_EQ(r->stats().redrawnPixels, 200u * 150u);
    dot->setPosition(Vec2(53, 50));
    h.step(1);
    // The dot went from 46..56 to 48..58 across, so both places together are 12 by 10 = 120
    // pixels; the bound of 400 leaves room for a margin.
    EXPECT_LE(r->stats().redrawnPixels, 20u * 20u) << "the old and new place of the dot";
    EXPECT_GT(r->stats().redrawnPixels, 0u);
    // Pixel 57 belongs only to the new place and 47 only to the old, so one shows that the dot was
    // drawn and the other that the layer was restored behind it.
    EXPECT_EQ(h.pixelAt(57, 50), Color4B(250, 250, 0, 255));
    EXPECT_EQ(h.pixelAt(47, 50), Color4B(30, 60, 90, 255));

    // Marked as changed but the same picture: nothing is drawn again.
    const unsigned drawn = Director::getInstance()->getDrawnFrames();
    dot->setPosition(Vec2(53.5f, 50));
    dot->setPosition(Vec2(53, 50));
    h.step(1);
    // The frame still counts as drawn although no pixel was touched. The count was taken after the
    // pixelAt calls, so only this step can have raised it.
    EXPECT_EQ(Director::getInstance()->getDrawnFrames(), drawn + 1);
    EXPECT_EQ(r->stats().redrawnPixels, 0u);
}

TEST(Rendering, APartialFrameRedrawsWhatChangedNotTheBoxAroundItNorWhatMovedLessThanAPixel)
{
    TestHarness h(200, 150, Backend::Offscreen);
    Renderer* r = Director::getInstance()->getRenderer();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
    // A cross: a long level bar and a tall plumb one, each moving a pixel at a time.
    Sprite* across = Sprite::createWithTexture(solid(150, 6, Color4B(250, 250, 0, 255)));
    across->setPosition(Vec2(100, 75));
    scene->addChild(across);
    Sprite* down = Sprite::createWithTexture(solid(6, 120, Color4B(0, 250, 250, 255)));
    down->setPosition(Vec2(100, 75));
    scene->addChild(down);
    h.run(scene);
    r->setPartialRedraw(true);
    down->setPosition(Vec2(100, 74));
    h.step(1); // the first frame after switching draws everything
    EXPECT_EQ(r->stats().redrawnPixels, 200u * 150u);

    across->setPosition(Vec2(100, 76));
    down->setPosition(Vec2(101, 75));
    h.step(1);
    // Each bar's old and new place, about 2,500 pixels; the box around both is 18,000.
    EXPECT_GT(r->stats().redrawnPixels, 0u);
    EXPECT_LT(r->stats().redrawnPixels, 4000u);
    EXPECT_EQ(h.pixelAt(40, 76), Color4B(250, 250, 0, 255));
    EXPECT_EQ(h.pixelAt(101, 130), Color4B(0, 250, 250, 255));
    EXPECT_EQ(h.pixelAt(40, 130), Color4B(30, 60, 90, 255));

    // A third of a pixel lands on the same pixels: nothing is drawn again; two thirds more
    // moves the bar by one.
    across->setPosition(Vec2(100.3f, 76));
    h.step(1);
    EXPECT_EQ(r->stats().redrawnPixels, 0u);
    across->setPosition(Vec2(100.9f, 76));
    h.step(1);
    EXPECT_GT(r->stats().redrawnPixels, 0u);
    EXPECT_EQ(h.pixelAt(175, 76), Color4B(250, 250, 0, 255));
    EXPECT_EQ(h.pixelAt(24, 76), Color4B(30, 60, 90, 255));
}

TEST(Rendering, PicturesMeetingAtAFractionalPixelLeaveNoSeamAndNoOverlap)
{
    // Half-transparent squares side by side, as a scaled board's cells are: every pixel of the
    // row must be covered exactly once, upright and turned a quarter alike (a gap shows the
    // black beneath, an overlap a doubly covered line).
    TestHarness h(200, 60, Backend::Offscreen);
    Scene* scene = Scene::create();
    Texture2D* square = solid(10, 10, Color4B(255, 255, 255, 255));
    ASSERT_NE(square, nullptr);
    const float step = 10.f * 0.73f;
    for (int row = 0; row < 2; ++row)
    {
        float x = 3.3f;
        for (int i = 0; i < 20; ++i, x += step)
        {
            Sprite* s = Sprite::createWithTexture(square);
            ASSERT_NE(s, nullptr);
            s->setAnchorPoint(Vec2(0.5f, 0.5f));
            // The cells are 7.3 wide and start at x 3.3, so their edges (10.6, 17.9, ...) fall
            // inside pixels. Anchor and position are both at the centre, so a quarter turn leaves
            // a cell's square where it was.
            s->setPosition(Vec2(x + step * 0.5f, 15.5f + 30.f * row));
            s->setScale(0.73f);
            // In the second row each turned cell sits between upright ones, so shared edges are
            // worked out by both ways of drawing.
            s->setRotation(row == 1 && i % 2 ? 90.f : 0.f);
            s->setOpacity(128);
            scene->addChild(s);
        }
    }
    h.run(scene);
    std::vector<uint8_t> px;
    int w = 0, hh = 0;
    ASSERT_TRUE(h.capture(px, w, hh));
    // Captured rows run from the top, so y counted from the bottom is turned over: y 15 in 60 rows
    // is row 44.
    auto red = [&](int x, int yUp) { return (int)px[((size_t)(hh - 1 - yUp) * w + x) * 4]; };
    for (int row = 0; row < 2; ++row)
    {
        const int y = 15 + 30 * row;
        const int want = red(40, y);
        // Covered once, white at opacity 128 over black gives about 128; a gap gives 0 and a
        // double cover about 192. The bounds make sure that the reference pixel itself is neither.
        EXPECT_GT(want, 100);
        EXPECT_LT(want, 160);
        // Keeps a pixel or two away from the ends of the row, at about 3.3 and 149.3, where a
        // pixel may be covered only in part.
        for (int x = 5; x < 3 + (int)(20 * step) - 2; ++x)
            ASSERT_NEAR(red(x, y), want, 2) << (row ? "turned" : "upright") << " row, pixel " << x;
    }
}

TEST(Rendering, PicturesCutByTheWindowOrAClipShowTheSamePixelsAsWholeOnes)
{
    // Stretched and mirrored pictures reaching past the window's edges or cut by a clip are
    // stretched only where they show (one turned a quarter is left to SDL whole), and a smooth
    // one wholly inside is stretched by the renderer too. Each must
    // look exactly as when drawn whole: the same scene moved wholly inside a larger target
    // and cut out again is the reference. The window's smooth filtering matches exactly;
    // with the off-screen backend's nearest pixels, SDL blends a whole stretched copy in one
    // pass whose rounding differs from its plain copy's by a few levels, while a sampling
    // slip on this noise shows as far more.
    struct Placement
    {
        float x, y, scaleX, scaleY;
        Color3B tint;
        uint8_t opacity;
        const char* what;
    } placements[] = {
        {-9, 30, 1.7f, 1.3f, Color3B(255, 255, 255), 255, "grown, past the left edge"},
        {112, 8, 0.63f, 0.77f, Color3B(255, 255, 255), 255, "shrunk, past the right edge"},
        {40, -6, -1.45f, 1.1f, Color3B(255, 255, 255), 200, "mirrored, past the bottom"},
        {70, 86, 1.2f, -0.9f, Color3B(120, 220, 90), 255, "flipped and tinted, past the top"},
        {-2, -3, 2.9f, 0.8f, Color3B(255, 255, 255), 140, "uneven, past a corner"},
        {-960, 20, 26.f, 2.f, Color3B(255, 255, 255), 255, "parked off screen, a sliver showing"},
        {30, 50, 3.1f, 3.3f, Color3B(255, 255, 255), 255, "cut by the group's clip"},
        {108, 40, 1.3f, 0.7f, Color3B(255, 255, 255), 255, "turned a quarter, past the right edge"},
        {44, 12, 1.45f, 1.6f, Color3B(255, 255, 255), 255, "grown, wholly inside"},
    };
    const int kW = 120, kH = 90, kMargin = 1100;
    for (const bool smooth : {true, false})
    {
        SCOPED_TRACE(smooth ? "smooth filtering" : "nearest pixels");
        setenv("SDL_RENDER_SCALE_QUALITY", smooth ? "1" : "0", 1);
        TestHarness h(kW, kH, Backend::Offscreen);
        // Detail in every texel, see-through in places, so any sampling slip shows.
        std::vector<uint8_t> px = NoisePixels(37, 23, 12345);
        for (size_t i = 3; i < px.size(); i += 16)
            px[i] = 255;
        // Wholly clear rows at the top and one in the middle, which a stretch may skip.
        for (int y : {0, 1, 2, 3, 4, 11})
            for (int x = 0; x < 37; ++x)
                px[((size_t)y * 37 + x) * 4 + 3] = 0;
        // Rows clear at their ends (a hill's flowers in clear air), whose clear columns a
        // stretch may skip; one whose only texel that is not clear is the last.
        for (int y = 5; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                if (x < 3 + y || x > 20 + y || y == 10)
                    px[((size_t)y * 37 + x) * 4 + 3] = y == 10 && x == 36 ? 7 : 0;
        Texture2D* noise = Texture2D::createWithRGBA(px.data(), 37, 23);
        ASSERT_NE(noise, nullptr);
        Scene* scene = Scene::create();
        Node* all = Node::create();
        scene->addChild(all);
        Node* clipped = Node::create();
        clipped->setClippingRect(Rect(35, 45, 37, 21));
        all->addChild(clipped, 1);
        for (const Placement& p : placements)
        {
            Sprite* s = PlacedSprite(noise, p.x, p.y, p.scaleX, p.scaleY, p.tint, p.opacity);
            if (std::string(p.what).find("quarter") != std::string::npos)
                s->setRotation(90.f);
            (std::string(p.what).find("clip") != std::string::npos ? clipped : all)->addChild(s);
        }
        h.run(scene);
        Renderer* r = Director::getInstance()->getRenderer();
        for (int frame = 0; frame < 6; ++frame) // the first frame, then prepared copies
        {
            // The frame as drawn into the target (blended by the renderer where it can) and
            // as captured through a render target (blended by SDL), in turn.
            const bool captured = frame % 2 == 1;
            SCOPED_TRACE(captured ? "captured" : "drawn");
            h.step(1);
            std::vector<uint8_t> shown;
            int w = 0, hh = 0;
            ASSERT_TRUE(captured ? h.capture(shown, w, hh) : r->readPixels(shown, w, hh));
            ASSERT_EQ(w, kW);
            RefPtr<RenderTexture> whole(RenderTexture::create(kW + 2 * kMargin, kH + 2 * kMargin));
            ASSERT_TRUE(whole);
            all->setPosition(Vec2(kMargin, kMargin));
            ASSERT_TRUE(whole->beginWithClear(0, 0, 0, 1));
            scene->visit();
            whole->end();
            all->setPosition(Vec2(0, 0));
            const std::vector<uint8_t>& big = whole->getPixels();
            const int bigW = whole->getPixelsWide();
            const int tolerance = smooth ? 0 : 4;
            size_t differing = 0;
            int firstX = -1, firstY = -1;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    for (int c = 0; c < 4; ++c)
                    {
                        const int got = shown[((size_t)y * kW + x) * 4 + c];
                        const int want = big[((size_t)(y + kMargin) * bigW + x + kMargin) * 4 + c];
                        if (std::abs(got - want) > tolerance && !differing++)
                            firstX = x, firstY = y;
                    }
            EXPECT_EQ(differing, 0u) << "frame " << frame << ", first at " << firstX << "," << firstY;
        }
    }
    unsetenv("SDL_RENDER_SCALE_QUALITY");
}

TEST(Rendering, APictureShownOnlyThroughItsCopyOrNotAtAllLetsItsPixelsGoAndDecodesAgain)
{
    // A file picture drawn only through its scaled copy, and one no longer shown, let their
    // own decoded pixels go; drawn another way they decode again, and every frame shows what
    // it showed before. Pictures made from pixels keep theirs; a freed texture's copies go.
    TestHarness h(200, 150, Backend::Offscreen);
    Renderer* r = Director::getInstance()->getRenderer();
    std::vector<uint8_t> px(120 * 90 * 4);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
        {
            uint8_t* p = &px[(size_t)(y * 120 + x) * 4];
            p[0] = (uint8_t)(x * 2);
            p[1] = (uint8_t)(y * 2);
            p[2] = (uint8_t)((x + y) & 255);
            p[3] = 255;
        }
    const std::string shown = h.documentsDir() + "shown.png", hidden = h.documentsDir() + "hidden.png";
    ASSERT_TRUE(saveImageRGBA(shown, px.data(), 120, 90, ImageFormat::PNG));
    ASSERT_TRUE(saveImageRGBA(hidden, px.data(), 120, 90, ImageFormat::PNG));
    Texture2D* fromFile = TextureCache::getInstance()->addImage(shown);
    Texture2D* hiddenFile = TextureCache::getInstance()->addImage(hidden);
    Texture2D* fromPixels = Texture2D::createWithRGBA(px.data(), 120, 90);
    ASSERT_TRUE(fromFile && hiddenFile && fromPixels);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255)));
    Sprite* a = Sprite::createWithTexture(fromFile);
    Sprite* b = Sprite::createWithTexture(hiddenFile);
    Sprite* c = Sprite::createWithTexture(fromPixels);
    Sprite* dot = Sprite::createWithTexture(solid(4, 4, Color4B(250, 250, 0, 255)));
    a->setPosition(Vec2(50, 40));
    b->setPosition(Vec2(150, 40));
    c->setPosition(Vec2(100, 110));
    dot->setPosition(Vec2(180, 140));
    for (Sprite* s : {a, b, c})
    {
        s->setScale(0.5f);
        scene->addChild(s);
    }
    scene->addChild(dot);
    h.run(scene);
    r->setPartialRedraw(true);
    h.step(1);
    EXPECT_TRUE(hiddenFile->hasBackendCopy());
    std::vector<uint8_t> grown, steady, later;
    int w = 0, hh = 0;
    a->setScale(0.6f);
    b->setVisible(false);
    h.step(1);
    ASSERT_TRUE(h.capture(grown, w, hh));
    a->setScale(0.5f);
    h.step(3);
    ASSERT_TRUE(h.capture(steady, w, hh));
    // The dot glides (frames keep being drawn) and comes back to where it was.
    for (int frame = 0; frame < 200; ++frame)
    {
        dot->setPosition(Vec2(180.f - (float)(frame % 10), 140.f));
        h.step(1);
    }
    dot->setPosition(Vec2(180, 140));
    h.step(1);
    EXPECT_FALSE(fromFile->hasBackendCopy()) << "its copy is all that shows";
    EXPECT_FALSE(hiddenFile->hasBackendCopy()) << "not shown";
    EXPECT_TRUE(fromPixels->hasBackendCopy()) << "nothing to decode it from";
    b->setVisible(true);
    h.step(1);
    b->setVisible(false);
    h.step(1);
    ASSERT_TRUE(h.capture(later, w, hh));
    EXPECT_TRUE(later == steady);
    a->setScale(0.6f);
    h.step(1);
    EXPECT_TRUE(fromFile->hasBackendCopy()) << "a new size decodes it again";
    ASSERT_TRUE(h.capture(later, w, hh));
    EXPECT_TRUE(later == grown);

    // Gone from the screen and the cache: its copies go at the next frame.
    a->setScale(0.5f);
    h.step(3);
    const size_t withCopy = r->stats().preparedBytes;
    a->removeFromParentAndCleanup(true);
    TextureCache::getInstance()->removeTextureForKey(shown);
    h.step(2);
    EXPECT_LE(r->stats().preparedBytes + 60u * 45u * 4u, withCopy);
    TextureCache::getInstance()->removeTextureForKey(hidden);
}

TEST(Rendering, CopiesOfSizesLeftBehindGoWhileAPulsesSizesStay)
{
    // A small picture growing slowly (a copy for each size it keeps two frames) keeps only
    // the copies of sizes drawn lately; one pulsing through the same few sizes keeps them all.
    TestHarness h(200, 150, Backend::Offscreen);
    Renderer* r = Director::getInstance()->getRenderer();
    Scene* scene = Scene::create();
    Sprite* grower = Sprite::createWithTexture(solid(40, 30, Color4B(200, 30, 30, 255)));
    Sprite* pulse = Sprite::createWithTexture(solid(20, 20, Color4B(30, 200, 30, 255)));
    grower->setPosition(Vec2(60, 75));
    pulse->setPosition(Vec2(160, 75));
    scene->addChild(grower);
    scene->addChild(pulse);
    h.run(scene);
    // The pulse changes every frame, so every frame is drawn; the growth ends 140 frames
    // before the count.
    for (int frame = 0; frame < 260; ++frame)
    {
        grower->setScale(1.f + 0.02f * (float)std::min(frame / 3, 40));
        pulse->setScale(frame % 2 ? 1.2f : 1.6f);
        h.step(1);
    }
    const size_t grown = (size_t)(40 * 1.8f) * (size_t)(30 * 1.8f) * 4;
    const size_t pulsing = 24u * 24u * 4u + 32u * 32u * 4u;
    EXPECT_EQ(r->stats().preparedBytes, grown + pulsing);
}

TEST(Rendering, APulseSlowerThanTheCopiesWaitKeepsItsSizesOnceTheyCameBack)
{
    // A picture pulsing through twelve sizes and back in 120 frames (PLAY's pulse at the full
    // rate) leaves most sizes for longer than a copy of a size left behind waits: once a size
    // came back after its copy went, it keeps it, and the pulse neither frees nor makes copies
    // again.
    TestHarness h(200, 150, Backend::Offscreen);
    Renderer* r = Director::getInstance()->getRenderer();
    Scene* scene = Scene::create();
    Sprite* pulse = Sprite::createWithTexture(solid(20, 20, Color4B(30, 200, 30, 255)));
    pulse->setPosition(Vec2(100, 75));
    scene->addChild(pulse);
    // Something moves every frame, so that every frame is drawn.
    Sprite* mover = Sprite::createWithTexture(solid(4, 4, Color4B(200, 30, 30, 255)));
    scene->addChild(mover);
    h.run(scene);
    // Copies are looked over every 32 frames: the look-overs meet the pulse's cycle the same
    // way every four cycles (480 frames), so by the fifth every size that is let go has been
    // let go once; the next four cycles are counted.
    size_t least = SIZE_MAX, most = 0;
    for (int frame = 0; frame < 9 * 120; ++frame)
    {
        const int step = (frame % 120) / 5; // 0 to 23: up through twelve sizes, then down
        pulse->setScale(1.f + 0.1f * (float)(step < 12 ? step : 23 - step));
        mover->setPosition(Vec2(10.f + (float)(frame % 2) * 10.f, 10.f));
        h.step(1);
        if (frame >= 5 * 120)
        {
            least = std::min(least, r->stats().preparedBytes);
            most = std::max(most, r->stats().preparedBytes);
        }
    }
    EXPECT_GT(least, 0u);
    EXPECT_EQ(least, most) << "copies of the pulse's sizes were freed and made again";
}
