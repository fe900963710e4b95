// engine_demo: one screen showing every node kind, an action of each kind, a menu and
// particle systems. Runs in a window, or headless into a PNG:
//   engine_demo                         window (falls back to headless without a display)
//   engine_demo --headless out.png      steps --frames N (default 150) at 1/60 s and saves
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoContent.h"
#include "engine/Engine.h"

using namespace eng;

namespace
{

// Both the window and the off-screen picture use this size, and the layout below is written in its
// coordinates.
const int kWidth = 480, kHeight = 720;

// The whole demo screen. init builds the nodes and starts their endless actions, update turns the
// sheet animation, and the menu callbacks add bursts or end the run. The raw node pointers it
// keeps are to its own children, which it does not remove.
class DemoLayer : public Layer
{
public:
    // The content is stored before init runs, because init takes no arguments and reads its file
    // paths from m_content.
    static DemoLayer* create(const demo::Content& c)
    {
        auto* l = new DemoLayer();
        l->m_content = c;
        return autoreleaseIfInit(l, l->init());
    }

    bool init() override
    {
        // A missing title, tile or button picture makes init fail, and with it makeScene. The
        // sprite sheet and the fountain are optional: without them the screen comes up lacking
        // those parts.
        if (!Layer::init())
            return false;
        const demo::Content& c = m_content;
        addChild(LayerColor::create(Color4B(24, 28, 52, 255)), -20);
        LayerColor* band = LayerColor::create(Color4B(40, 48, 90, 255), (float)kWidth, 250.f);
        band->setPosition(Vec2(0, 200));
        addChild(band, -19);

        BitmapLabel* title = BitmapLabel::create("ENGINE DEMO", c.font);
        if (!title)
            return false;
        title->setPosition(Vec2(kWidth / 2.f, kHeight - 40.f));
        title->runAction(RepeatForever::create(Sequence::create(
            TintTo::create(1.f, 255, 210, 80), TintTo::create(1.f, 120, 220, 255), nullptr)));
        addChild(title, 10);

        BitmapLabel* caption = BitmapLabel::create("MOVE SCALE FADE TINT ROTATE SPIN BOUNCE", c.font,
                                                   kWidth - 40.f, TextAlignment::Center);
        caption->setScale(0.6f);
        caption->setPosition(Vec2(kWidth / 2.f, kHeight - 95.f));
        addChild(caption, 10);

        // One tile per action kind, in two rows.
        struct Demo
        {
            const char* name;
            Color3B color;
            // A plain function pointer, so the lambdas below cannot capture anything and get the
            // tile's place as an argument. Their spelled-out return type is needed: a lambda that
            // returned Sequence* would not convert to this pointer type.
            ActionInterval* (*make)(Vec2 at);
        } demos[] = {
            {"MOVE",
             {255, 110, 110},
             [](Vec2 at) -> ActionInterval* {
                 // The second move returns to the tile's own place, so the repeat starts without a
                 // jump.
                 return Sequence::create(MoveTo::create(0.8f, at + Vec2(0, 40)), MoveTo::create(0.8f, at),
                                         nullptr);
             }},
            {"SCALE",
             {255, 190, 90},
             [](Vec2) -> ActionInterval* {
                 return Sequence::create(ScaleTo::create(0.6f, 1.2f, 0.6f), ScaleTo::create(0.6f, 0.8f),
                                         nullptr);
             }},
            {"FADE",
             {250, 240, 120},
             [](Vec2) -> ActionInterval*
             { return Sequence::create(FadeTo::create(0.7f, 40), FadeTo::create(0.7f, 255), nullptr); }},
            {"TINT",
             {140, 230, 140},
             [](Vec2) -> ActionInterval*
             {
                 // The second colour repeats the tile's own colour from the line above the lambda,
                 // which closes the loop; change both together.
                 return Sequence::create(TintTo::create(0.7f, 90, 140, 255),
                                         TintTo::create(0.7f, 140, 230, 140), nullptr);
             }},
            {"ROTATE",
             {120, 200, 255},
             [](Vec2) -> ActionInterval*
             {
                 // RotateTo takes absolute angles, so after the first swing from 0 the tile goes
                 // between -45 and 45 degrees, pausing only at 45.
                 return Sequence::create(RotateTo::create(0.6f, 45.f), DelayTime::create(0.3f),
                                         RotateTo::create(0.6f, -45.f), nullptr);
             }},
            {"SPIN", {180, 150, 255}, [](Vec2) -> ActionInterval* { return RotateBy::create(1.5f, 360.f); }},
            {"SPAWN",
             {255, 140, 220},
             [](Vec2 at) -> ActionInterval*
             {
                 // The actions inside a Spawn run side by side, and the two Spawns one after the
                 // other. Place and opacity return to their start, but the turn is relative and is
                 // not undone, so the tile gains 90 degrees with each 1.2 s round.
                 return Sequence::create(
                     Spawn::create(MoveTo::create(0.6f, at + Vec2(20, 0)), RotateBy::create(0.6f, 90.f),
                                   FadeTo::create(0.6f, 120), nullptr),
                     Spawn::create(MoveTo::create(0.6f, at), FadeTo::create(0.6f, 255), nullptr), nullptr);
             }},
            {"REPEAT",
             {200, 255, 200},
             [](Vec2) -> ActionInterval*
             {
                 // Three pulses of 0.3 s and a rest of 0.6 s make a round of 1.5 s.
                 return Sequence::create(
                     Repeat::create(Sequence::create(ScaleTo::create(0.15f, 1.15f),
                                                     ScaleTo::create(0.15f, 1.f), nullptr),
                                    3),
                     DelayTime::create(0.6f), nullptr);
             }},
        };
        int i = 0;
        for (const Demo& d : demos)
        {
            // Four columns 113 apart and rows 130 apart: i = 5 is column 1 of row 1, at (183,
            // 430). A ninth entry would start a third row at y = 300, where the bouncing box
            // lands.
            Vec2 at(70.f + (i % 4) * 113.f, 560.f - (i / 4) * 130.f);
            Sprite* s = Sprite::create(c.tile);
            if (!s)
                return false;
            s->setPosition(at);
            s->setColor(d.color);
            s->runAction(RepeatForever::create(d.make(at)));
            addChild(s, 1, 100 + i);
            // The name is added to the layer and not to the tile, so it keeps still and readable
            // while the tile moves, turns or fades.
            BitmapLabel* l = BitmapLabel::create(d.name, c.font);
            l->setScale(0.55f);
            l->setPosition(at + Vec2(0, -50));
            addChild(l, 2);
            ++i;
        }

        // A popup box that drops in with a bounce, again and again.
        Sprite* box = Sprite::create(c.tile);
        box->setScaleX(3.f);
        box->setScaleY(1.2f);
        box->setColor(Color3B(255, 220, 120));
        box->setPosition(Vec2(kWidth / 2.f, 330.f));
        // The move of zero length puts the box back at the top for a new round; the drop then
        // takes 0.8 s and the rest 1.2 s. The position set above therefore gives way as soon as
        // the actions run.
        box->runAction(RepeatForever::create(
            Sequence::create(MoveTo::create(0.f, Vec2(kWidth / 2.f, 430.f)),
                             EaseBounceOut::create(MoveTo::create(0.8f, Vec2(kWidth / 2.f, 320.f))),
                             DelayTime::create(1.2f), nullptr)));
        addChild(box, 3);
        BitmapLabel* boxText = BitmapLabel::create("BOUNCE!", c.font);
        boxText->setColor(Color3B(90, 50, 20));
        // As a child of the box, the text is placed in the unscaled 64 x 64 tile, whose middle is
        // (32, 32).
        boxText->setPosition(Vec2(32, 32));
        // Cancels the box's uneven scaling, which the child would otherwise share: 3 * (1 / 3 *
        // 0.8) and 1.2 * (1 / 1.2 * 0.8) both come to 0.8, so the letters are not stretched.
        boxText->setScaleX(1.f / 3.f * 0.8f);
        boxText->setScaleY(1.f / 1.2f * 0.8f);
        box->addChild(boxText);

        // A sheet animation, driven by the node's own update.
        if (SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.sheet))
        {
            // The names can be asked for only once the sheet is loaded. If loading fails,
            // m_spinner stays null, and update relies on that.
            m_frames = SpriteFrameCache::getInstance()->getFrameNamesOfFile(c.sheet);
            m_spinner = Sprite::createWithSpriteFrameName(m_frames.front());
            m_spinner->setPosition(Vec2(kWidth - 50.f, kHeight - 40.f));
            m_spinner->setScale(1.2f);
            addChild(m_spinner, 5);
        }

        // A fountain of sparks and a menu.
        ParticleSystem* fountain = ParticleSystem::create(c.fountain);
        if (fountain)
        {
            fountain->setPosition(Vec2(kWidth / 2.f, 150.f));
            addChild(fountain, 4);
        }
        // Kept in a member because onBurst rewrites the text and animates the scale. The 0.6 here
        // is also the scale that animation ends on.
        m_burstLabel = BitmapLabel::create("BURSTS 0", c.font);
        m_burstLabel->setScale(0.6f);
        m_burstLabel->setPosition(Vec2(kWidth / 2.f, 200.f));
        addChild(m_burstLabel, 6);

        MenuItemImage* burst = MenuItemImage::create(c.buttonUp, c.buttonDown, c.buttonOff, this,
                                                     menu_selector(DemoLayer::onBurst));
        MenuItemImage* quit = MenuItemImage::create(c.buttonUp, c.buttonDown, c.buttonOff, this,
                                                    menu_selector(DemoLayer::onQuit));
        if (!burst || !quit)
            return false;
        // runHeadless touches this same point, (145, 70), to press the button, so the two have to
        // move together.
        burst->setPosition(Vec2(kWidth / 2.f - 95.f, 70.f));
        burst->setTag(1);
        quit->setPosition(Vec2(kWidth / 2.f + 95.f, 70.f));
        quit->setTag(2);
        for (auto [item, text] : {std::pair<MenuItem*, const char*>{burst, "BURST"}, {quit, "QUIT"}})
        {
            BitmapLabel* l = BitmapLabel::create(text, c.font);
            // The middle of the 160 x 56 button pictures that writeContent draws.
            l->setPosition(Vec2(80, 28));
            item->addChild(l, 5);
        }
        addChild(Menu::create(burst, quit, nullptr), 20);
        // Turns on the key events that reach keyBackClicked; scheduleUpdate does the same for
        // update, without which the spinner would stand still.
        setKeypadEnabled(true);
        scheduleUpdate();
        return true;
    }

    void update(float dt) override
    {
        // Covers a sheet that did not load, and keeps the modulo below from dividing by zero.
        if (!m_spinner || m_frames.empty())
            return;
        m_time += dt;
        // The picture follows from the total time at 12 per second, so a slow frame skips pictures
        // instead of slowing the spin. With 8 names, a time of 1.0 s gives 12 % 8 = 4, the fifth
        // name, and a full cycle lasts two thirds of a second.
        int frame = (int)(m_time * 12.f) % (int)m_frames.size();
        m_spinner->setDisplayFrame(
            SpriteFrameCache::getInstance()->getSpriteFrameByName(m_frames[(size_t)frame]));
    }

    // Each press makes a particle system of its own, so quick presses overlap instead of
    // restarting one burst. If it cannot be created, the press is not counted.
    void onBurst(Ref*)
    {
        ParticleSystem* p = ParticleSystem::create(m_content.burst);
        if (!p)
            return;
        p->setPosition(Vec2(kWidth / 2.f, 330.f));
        // Lets a finished burst leave the layer by itself; otherwise dead systems would pile up
        // with the presses.
        p->setAutoRemoveOnFinish(true);
        addChild(p, 30);
        char text[32];
        std::snprintf(text, sizeof text, "BURSTS %d", ++m_bursts);
        m_burstLabel->setString(text);
        // Ends a shrink still running from the previous press, so that two actions do not pull at
        // the scale. The label then jumps to 0.8 and settles back to 0.6.
        m_burstLabel->stopAllActions();
        m_burstLabel->setScale(0.8f);
        m_burstLabel->runAction(ScaleTo::create(0.2f, 0.6f));
    }

    void onQuit(Ref*) { Director::getInstance()->end(); }
    void keyBackClicked() override { Director::getInstance()->end(); }

private:
    // A copy held for the layer's life, since onBurst needs the burst path long after init.
    demo::Content m_content;
    Sprite* m_spinner = nullptr;
    std::vector<std::string> m_frames;
    BitmapLabel* m_burstLabel = nullptr;
    float m_time = 0.f;
    int m_bursts = 0;
};

// Returns null if the layer could not be built; both callers then end with exit code 1. They call
// it only after the Director has been initialised.
Scene* makeScene(const demo::Content& c)
{
    DemoLayer* layer = DemoLayer::create(c);
    if (!layer)
        return nullptr;
    Scene* s = Scene::create();
    s->addChild(layer);
    return s;
}

int runHeadless(const demo::Content& c, const std::string& out, int frames)
{
    Director* d = Director::getInstance();
    if (!d->init(Backend::Offscreen, kWidth, kHeight))
    {
        std::fprintf(stderr, "engine_demo: cannot start the off-screen renderer\n");
        return 1;
    }
    AudioEngine::getInstance()->setSilent(true);
    // The fixed seed, the fixed step of 1/60 s and the scripted touch keep runs of the same length
    // comparable.
    Random::shared().setSeed(1);
    Scene* s = makeScene(c);
    if (!s)
        return 1;
    d->runWithScene(s);
    for (int i = 0; i < frames; ++i)
    {
        // With the default 150 frames the press comes before step 120 and the release before step
        // 122, which leaves 28 steps, about 0.47 s, for the burst to show in the picture. A run of
        // fewer than 30 frames does not reach the press.
        if (i == frames - 30)
        { // press the burst button, as a player would
            TouchDispatcher::getInstance()->touchBegan(Vec2(kWidth / 2.f - 95.f, 70.f));
        }
        if (i == frames - 28)
            TouchDispatcher::getInstance()->touchEnded(Vec2(kWidth / 2.f - 95.f, 70.f));
        d->stepFrame(1.f / 60.f);
    }
    // Draws the final state once more, so that the pixels read back match the last step.
    d->drawScene();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // The order matters: readPixels fills px, w and h, and the picture is saved only if that
    // worked. Both must happen before shutdown, as the pixels come from the renderer.
    bool ok = d->getRenderer()->readPixels(px, w, h) && saveImageRGBA(out, px.data(), w, h, ImageFormat::PNG);
    d->shutdown();
    if (!ok)
    {
        std::fprintf(stderr, "engine_demo: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("engine_demo: %d frames, saved %s\n", frames, out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string headlessOut;
    int frames = 150;
    bool framesGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        // An option without its value falls through to the usage text and exit code 2, and --help
        // gives the same text with 0. For --frames, text that is not a number reads as 0 and is
        // raised to 1.
        if (!std::strcmp(argv[i], "--headless") && i + 1 < argc)
            headlessOut = argv[++i];
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i])), framesGiven = true;
        else
        {
            std::printf("usage: %s [--headless out.png] [--frames N]\n", argv[0]);
            return !std::strcmp(argv[i], "--help") ? 0 : 2;
        }
    }
    // The overloads taking ec do not throw on file system errors. The code is not looked at,
    // because an unusable folder shows up when writeContent fails.
    std::error_code ec;
    // The slash at the end is required, since writeContent joins names to the folder by plain
    // appending.
    std::string dir = (std::filesystem::temp_directory_path(ec) / "tilequill-engine-demo/").string();
    std::filesystem::create_directories(dir, ec);
    demo::Content content;
    if (!demo::writeContent(dir, content))
    {
        std::fprintf(stderr, "engine_demo: cannot write demo content into %s\n", dir.c_str());
        return 1;
    }
    if (!headlessOut.empty())
        return runHeadless(content, headlessOut, frames);

    Director* d = Director::getInstance();
    DirectorConfig config;
    config.backend = Backend::Window;
    config.width = kWidth;
    config.height = kHeight;
    config.title = "Engine demo";
    if (!d->init(config))
    {
        // Without a window the run still yields a picture: runHeadless initialises the same
        // Director again, this time with the off-screen backend.
        std::fprintf(stderr, "engine_demo: no window available; rendering headless to engine_demo.png\n");
        return runHeadless(content, "engine_demo.png", frames);
    }
    Scene* s = makeScene(content);
    if (!s)
        return 1;
    d->runWithScene(s);
    if (framesGiven)
    {
        // A bounded run (smoke tests under a virtual display): quit after that many frames.
        auto counter = std::make_shared<int>(0);
        // The callback holds the counter through a shared pointer, so it outlives this block and
        // copies of the callback count together.
        s->schedule("quit",
                    [counter, frames](float)
                    {
                        if (++*counter >= frames)
                            Director::getInstance()->end();
                    });
    }
    // Runs until end() is called, which the quit button, the back key and the bounded run do. The
    // frame totals are read before shutdown.
    d->mainLoop();
    std::printf("engine_demo: %u frames, %u drawn\n", d->getTotalFrames(), d->getDrawnFrames());
    d->shutdown();
    AudioEngine::end();
    return 0;
}
