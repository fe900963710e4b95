// Frame costs of a scene shaped like the game screen at 768 x 1024 window points: a full-
// screen background, 81 tiles with letters, 20 labels and 300 particles.
// Prints one `name: value unit` line per figure:
//   update            scheduler + actions + particles for one frame
//   render            one off-screen (software) frame of the scene
//   floor             the same pixels as plain SDL_RenderCopy calls of untransformed rects
//   render/floor ratio (target at most 1.5)
//   null frame        a whole frame on the Null backend (target under 50 microseconds)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace eng;

namespace
{

using Clock = std::chrono::steady_clock;

// Despite the name the fill is not flat: green rises by up to 39 from the first row to the last.
// With rounded set, the 6 x 6 square at each corner gets alpha 0, so the picture has transparent
// pixels to blend.
Texture2D* solid(int w, int h, Color4B c, bool rounded = false)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            bool corner = rounded && ((x < 6 || x >= w - 6) && (y < 6 || y >= h - 6));
            p[0] = c.r;
            // Clamped before the cast, as 250 + 39 = 289 would wrap to 33 in a byte.
            p[1] = (uint8_t)std::min(255, c.g + (y * 40) / h);
            p[2] = c.b;
            p[3] = corner ? 0 : c.a;
        }
    return Texture2D::createWithRGBA(px.data(), w, h);
}

// A font of 36 glyphs (A-Z, 0-9) on one 256 x 128 page.
BitmapFont* makeFont()
{
    // One filled page serves all the glyphs, so each character draws as a plain block. Only the
    // amount of drawing matters here.
    Texture2D* page = solid(256, 128, Color4B(255, 255, 255, 255));
    std::string fnt = "common lineHeight=30 base=24 scaleW=256 scaleH=128 pages=1 packed=0\n";
    const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int i = 0; chars[i]; ++i)
    {
        char line[160];
        // Twelve glyphs to a row, in steps of 21 x 26, which leaves a gap around the 18 x 24
        // cells. The last one, '9' at i = 35, lands at x = 231, y = 52 and ends at 249 x 76,
        // inside the page.
        std::snprintf(line, sizeof line,
                      "char id=%d x=%d y=%d width=18 height=24 xoffset=1 yoffset=3 xadvance=20 page=0\n",
                      chars[i], (i % 12) * 21, (i / 12) * 26);
        fnt += line;
    }
    // The space has no picture and only moves the pen by 10. Both label texts in the scene contain
    // one.
    fnt += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0\n";
    return BitmapFont::createWithText(fnt, {page});
}

// Records what a frame submits, so the floor can copy exactly the same pixels.
class RecordingRenderer : public Renderer
{
public:
    struct Item
    {
        // A plain pointer with no reference taken, so the recorded items may be used only while
        // the scene that owns the textures is alive.
        Texture2D* texture;
        BlendMode blend;
        Quad quad;
    };
    std::vector<Item> items;
    Backend backend() const override { return Backend::Null; }
    int pixelWidth() const override { return 768; }
    int pixelHeight() const override { return 1024; }
    void beginFrame(const Color4B&) override {}
    // Batches are flattened into single quads in the order submitted, which keeps the overlap
    // order for the floor. Nothing clears the list between frames, so a second visit with the same
    // recorder would append to it.
    void drawQuads(Texture2D* t, BlendMode b, const Quad* q, size_t n) override
    {
        for (size_t i = 0; i < n; ++i)
            items.push_back({t, b, q[i]});
    }
    void flush() override {}
    void endFrame() override {}
    unsigned pushTarget(int, int) override { return 0; }
    void clearTarget(const Color4B&) override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    void popTarget() override {}
    void* nativeHandle() const override { return nullptr; }
};

// The layers stack by z order: background 0, tiles 10, labels 20, particles 30. withActions
// controls only the tiles' scaling. The particle system is added either way, so a caller that
// wants a still scene must remove it.
Scene* buildGameScene(bool withActions)
{
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Sprite* bg = Sprite::createWithTexture(solid(768, 1024, Color4B(40, 60, 120, 255)));
    bg->setAnchorPoint(Vec2(0, 0));
    layer->addChild(bg, 0);

    Texture2D* tile = solid(76, 76, Color4B(200, 80, 60, 255), true);
    Texture2D* letter = solid(40, 48, Color4B(250, 250, 250, 255), true);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
        {
            Sprite* t = Sprite::createWithTexture(tile);
            // Steps of 84 leave 8 points between the 76-point tiles. The last column is at 46 + 8
            // * 84 = 718 and the last row at 200 + 672 = 872.
            t->setPosition(Vec2(46.f + c * 84.f, 200.f + r * 84.f));
            t->setColor(Color3B((uint8_t)(120 + c * 15), (uint8_t)(100 + r * 15), 180));
            Sprite* l = Sprite::createWithTexture(letter);
            // Relative to the tile, whose middle is at 76 / 2 = 38. As a child, the letter follows
            // the tile's scaling.
            l->setPosition(Vec2(38, 38));
            t->addChild(l);
            // As r * 9 is a multiple of 3, this picks columns 0, 3 and 6 of each row: 27 of the 81
            // tiles pulse, each in a one-second cycle.
            if (withActions && (r * 9 + c) % 3 == 0)
                t->runAction(RepeatForever::create(
                    Sequence::create(ScaleTo::create(0.5f, 0.95f), ScaleTo::create(0.5f, 1.f), nullptr)));
            layer->addChild(t, 10);
        }

    BitmapFont* font = makeFont();
    for (int i = 0; i < 20; ++i)
    {
        BitmapLabel* l =
            BitmapLabel::createWithFont(i % 2 ? "SCORE 12345" : "LEVEL 7", font, 0.f, TextAlignment::Center);
        // Five rows of four labels. i / 4 is an integer division, so label 19 sits at x = 610, y =
        // 160.
        l->setPosition(Vec2(100.f + (i % 4) * 170.f, 40.f + (i / 4) * 30.f));
        l->setColor(Color3B(255, 220, 120));
        layer->addChild(l, 20);
    }

    ParticleSystem* ps = ParticleSystem::createWithTotalParticles(300);
    ps->setTexture(solid(16, 16, Color4B(255, 255, 255, 200)));
    // 200 particles a second living 1.5 seconds keep about 300 alive, which is the system's
    // capacity. Change rate, life and total together, or the steady count moves away from 300.
    ps->setEmissionRate(300.f / 1.5f);
    ps->setLife(1.5f);
    ps->setSpeed(150.f);
    ps->setSpeedVar(50.f);
    ps->setAngleVar(180.f);
    ps->setStartSize(16.f);
    ps->setEndSize(16.f);
    ps->setPosVar(Vec2(300, 300));
    ps->setStartColor(Color4F(1.f, 0.8f, 0.3f, 1.f));
    ps->setEndColor(Color4F(1.f, 0.3f, 0.1f, 0.2f));
    ps->setBlendAdditive(true);
    ps->setPosition(Vec2(384, 560));
    layer->addChild(ps, 30);
    return scene;
}

double usPer(Clock::duration d, int n)
{
    // Converted to fractional microseconds before dividing, so averages below one survive: 150 us
    // over 300 frames gives 0.5.
    return std::chrono::duration<double, std::micro>(d).count() / n;
}

// Plain copies of the recorded quads' bounding rectangles (SDL_RenderCopy underneath).
void drawFloor(Renderer& r, const std::vector<RecordingRenderer::Item>& items)
{
    // The floor is timed as a whole frame, with its own begin and end, to be comparable with
    // drawScene.
    r.beginFrame(Color4B(0, 0, 0, 255));
    for (const auto& it : items)
    {
        // A quad without a texture has no source to copy, so the floor leaves it out, although the
        // printed quad count includes it.
        if (!it.texture)
            continue;
        const Quad& q = it.quad;
        // The minimum and maximum over all four corners give an upright rectangle even for a
        // turned quad, since a plain copy cannot rotate.
        float minX = std::min({q.bl.pos.x, q.br.pos.x, q.tl.pos.x, q.tr.pos.x});
        float maxX = std::max({q.bl.pos.x, q.br.pos.x, q.tl.pos.x, q.tr.pos.x});
        float minY = std::min({q.bl.pos.y, q.br.pos.y, q.tl.pos.y, q.tr.pos.y});
        float maxY = std::max({q.bl.pos.y, q.br.pos.y, q.tl.pos.y, q.tr.pos.y});
        int tw = it.texture->getPixelsWide(), th = it.texture->getPixelsHigh();
        // Two opposite corners are enough for the texture rectangle, and taking min and max keeps
        // its size positive when the picture is mirrored. Multiplying by the texture size turns
        // the 0 to 1 coordinates into pixels.
        float u0 = std::min(q.bl.u, q.tr.u), v0 = std::min(q.bl.v, q.tr.v);
        float u1 = std::max(q.bl.u, q.tr.u), v1 = std::max(q.bl.v, q.tr.v);
        // Quad positions count y upwards and the target rectangle counts it downwards. A quad from
        // y = 162 to 238 gets its top at 1024 - 238 = 786. The 1024 must stay equal to the window
        // height set in main.
        r.blitPlain(it.texture, Rect(u0 * tw, v0 * th, (u1 - u0) * tw, (v1 - v0) * th),
                    Rect(minX, 1024.f - maxY, maxX - minX, maxY - minY), it.blend);
    }
    r.endFrame();
}

} // namespace

int main(int argc, char** argv)
{
    // --shot file.png also saves the benchmarked frame, to look at.
    std::string shot = argc > 2 && std::string(argv[1]) == "--shot" ? argv[2] : "";
    const float dt = 1.f / 60.f;
    // The warm-up of 120 frames is two seconds, longer than the 1.5 seconds a particle lives, so
    // emission and expiry balance before timing starts.
    const int warm = 120, frames = 300;

    // Off-screen: update, render and floor in one run.
    TestHarness::Options o;
    // These sizes must agree with the ones RecordingRenderer reports and with the background, or
    // the recorded quads would not match the drawn frame.
    o.width = 768;
    o.height = 1024;
    o.backend = Backend::Offscreen;
    double updateUs, renderUs, floorUs;
    size_t quads;
    {
        // The harness lives in its own block, so it is destroyed before the Null one is created.
        TestHarness h(o);
        h.run(buildGameScene(true));
        h.step(warm, dt); // particles up to their steady count
        Director* d = Director::getInstance();
        unsigned particles = 0;
        for (Node* n : h.findAll([](Node* n) { return dynamic_cast<ParticleSystem*>(n) != nullptr; }))
            particles += static_cast<ParticleSystem*>(n)->getParticleCount();

        auto t0 = Clock::now();
        // Only the scheduler runs here and nothing is drawn, so this figure holds no rendering
        // cost.
        for (int i = 0; i < frames; ++i)
            Scheduler::getInstance()->update(dt);
        updateUs = usPer(Clock::now() - t0, frames);

        // Recorded after the update loop, because further updates would move the particles away
        // from the recorded quads.
        RecordingRenderer rec;
        d->getRunningScene()->visit(rec, AffineTransform::identity());
        quads = rec.items.size();
        Renderer* r = d->getRenderer();

        Clock::duration render{}, floor{};
        unsigned drawCalls = 0;
        // Scene and floor frames alternate, so a slow spell of the machine weighs on both sums and
        // disturbs their ratio less than two separate loops would.
        for (int i = 0; i < frames; ++i)
        {
            auto a = Clock::now();
            d->drawScene();
            // Read before drawFloor, which draws through the same renderer, so that the count
            // belongs to the scene.
            unsigned calls = r->stats().drawCalls;
            auto b = Clock::now();
            drawFloor(*r, rec.items);
            auto c = Clock::now();
            drawCalls = calls;
            render += b - a;
            floor += c - b;
        }
        renderUs = usPer(render, frames);
        floorUs = usPer(floor, frames);
        if (!shot.empty())
            h.saveScreenshot(shot);
        std::printf("scene quads: %zu quads\n", quads);
        std::printf("live particles: %u particles\n", particles);
        std::printf("draw calls: %u calls\n", drawCalls);
    }
    std::printf("update: %.1f us\n", updateUs);
    std::printf("render: %.1f us\n", renderUs);
    std::printf("floor: %.1f us\n", floorUs);
    std::printf("render/floor ratio: %.2f\n", renderUs / floorUs);

    // Null backend: whole frames.
    o.backend = Backend::Null;
    {
        TestHarness h(o);
        h.run(buildGameScene(true));
        h.step(warm, dt);
        auto t0 = Clock::now();
        // Unlike the loops above, stepFrame takes dt and covers the whole frame, so update and
        // drawing are timed together.
        for (int i = 0; i < frames; ++i)
            Director::getInstance()->stepFrame(dt);
        std::printf("null frame: %.1f us\n", usPer(Clock::now() - t0, frames));
        // The same scene at rest (no actions, no particles): what a still screen costs.
        h.run(buildGameScene(false));
        // The search has finished and returned its list before the first removal, so the tree does
        // not change while it is being walked.
        for (Node* n : h.findAll([](Node* n) { return dynamic_cast<ParticleSystem*>(n) != nullptr; }))
            n->removeFromParent();
        // Two untimed frames keep the first-frame work of the new scene out of the figure.
        h.step(2, dt);
        t0 = Clock::now();
        for (int i = 0; i < frames; ++i)
            Director::getInstance()->stepFrame(dt);
        std::printf("null frame at rest: %.2f us\n", usPer(Clock::now() - t0, frames));
    }
    // The targets are not enforced: the exit code is 0 whatever the figures, so a caller has to
    // read the printed lines.
    return 0;
}
