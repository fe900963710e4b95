// The desktop program: window or off-screen surface, frame loop and lifecycle events.
// Only this layer and the engine talk to SDL.

#include "HostApp.h"

#include "AppDelegate.h"
#include "Autoplay.h"
#include "DemoScene.h"
#include "Globals.h"
#include "Rules.h"
#include "game/SceneGame.h"
#include "HostMethods.h"
#include "KvFile.h"
#include "KvScreen.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Random.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"

#if defined(TQ_HAS_GAME_SCREENS) && __has_include("SceneLogo.h")
#include "SceneLogo.h"
#define TQ_FIRST_SCREEN_IS_LOGO 1
#else
#define TQ_FIRST_SCREEN_IS_LOGO 0
#endif

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <unistd.h>

namespace host
{

namespace
{

constexpr int kMaxWidth = 768;
constexpr int kMaxHeight = 1024;
constexpr int kMinHeight = 320;

// What the window reported since the last frame; filled by the event observer, acted on
// by the frame loop (never inside SDL's event processing).
struct WindowEvents
{
    bool focusLost = false;
    bool focusGained = false;
    bool minimised = false;
    bool restored = false;
    bool toggleFullscreen = false;
    bool exposed = false;
};

// Ctrl+C or a termination request in a headless run ends the loop like closing the window,
// so the game is still saved. (With a window, SDL turns these signals into a quit event.)
volatile std::sig_atomic_t s_stopRequested = 0;

void onStopSignal(int)
{
    s_stopRequested = 1;
}

// With a high-DPI window the renderer's logical size is in pixels, so SDL reports mouse
// positions in pixels; the engine wants points.
int SDLCALL mouseToPoints(void* userdata, SDL_Event* e)
{
    float scale = *static_cast<float*>(userdata);
    if (scale == 1.0f || scale <= 0.0f)
        return 1;
    if (e->type == SDL_MOUSEMOTION)
    {
        e->motion.x = static_cast<int>(std::lround(e->motion.x / scale));
        e->motion.y = static_cast<int>(std::lround(e->motion.y / scale));
    }
    else if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP)
    {
        e->button.x = static_cast<int>(std::lround(e->button.x / scale));
        e->button.y = static_cast<int>(std::lround(e->button.y / scale));
    }
    return 1;
}

// The window icon: a blue tile with the letter T, from the generated pictures when they
// exist (the window keeps the desktop's default icon otherwise).
void setWindowIcon(SDL_Window* window)
{
    std::vector<uint8_t> tile, letter;
    int tw = 0, th = 0, lw = 0, lh = 0;
    std::string tilePath =
        eng::FileUtils::getInstance()->fullPathForFilename("assets/images/hi/blocks/block_blue.png");
    std::string letterPath =
        eng::FileUtils::getInstance()->fullPathForFilename("assets/images/hi/letters/letter_white_t.png");
    if (tilePath.empty() || !eng::loadImageRGBA(tilePath, tile, tw, th))
        return;
    if (!letterPath.empty() && eng::loadImageRGBA(letterPath, letter, lw, lh) && lw == tw && lh == th)
    {
        for (size_t i = 0; i + 3 < tile.size(); i += 4)
        {
            unsigned a = letter[i + 3];
            for (int c = 0; c < 3; ++c)
                tile[i + c] = static_cast<uint8_t>((letter[i + c] * a + tile[i + c] * (255 - a)) / 255);
            tile[i + 3] = static_cast<uint8_t>(std::max<unsigned>(tile[i + 3], a));
        }
    }
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(tile.data(), tw, th, 32, tw * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool saveScreenshot(const std::string& path)
{
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    if (!scene)
        return false;
    eng::Size size = director->getWinSize();
    eng::RefPtr<eng::RenderTexture> texture(
        eng::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height)));
    if (!texture || !texture->beginWithClear(0, 0, 0, 1))
        return false;
    scene->visit();
    if (eng::Node* overlay = director->getNotificationNode())
        overlay->visit();
    texture->end();
    std::string target = path;
    if (!eng::FileUtils::isAbsolutePath(target))
    {
        char cwd[4096];
        if (::getcwd(cwd, sizeof(cwd)))
            target = std::string(cwd) + "/" + target; // relative to where the player ran us
    }
    return texture->saveToFile(target, eng::ImageFormat::PNG);
}

} // namespace

WindowPlan PlanWindow(int displayWidth, int displayHeight, const HostOptions& options)
{
    WindowPlan plan;
    if (options.windowWidth > 0 && options.windowHeight > 0)
    {
        plan.width = options.windowWidth;
        plan.height = options.windowHeight;
        return plan;
    }
    if (displayWidth <= 0 || displayHeight <= 0)
        return plan; // unknown display: the design size
    int h = static_cast<int>(displayHeight * 0.8);
    h = std::min(h, kMaxHeight);
    int maxWidth = static_cast<int>(displayWidth * 0.9);
    if (h * 3 / 4 > maxWidth)
        h = maxWidth * 4 / 3;
    h = std::max(h, std::min(kMinHeight, displayHeight));
    plan.height = h - h % 4; // keep 3:4 exact
    plan.width = plan.height * 3 / 4;
    if (plan.width > kMaxWidth)
    {
        plan.width = kMaxWidth;
        plan.height = kMaxHeight;
    }
    return plan;
}

bool HasGameScreens()
{
    return TQ_FIRST_SCREEN_IS_LOGO != 0;
}

// Category number from its number or key word ("daily" for the daily challenge); -1 when unknown.
static int ResolveCategory(const std::string& text)
{
    if (text.empty())
        return -1;
    if (text.find_first_not_of("0123456789") == std::string::npos)
    {
        int n = text.size() <= 2 ? std::atoi(text.c_str()) : -1;
        return (n >= 0 && n < kNumCategories) ? n : -1;
    }
    if (text == "daily")
        return 0;
    for (int i = 0; i < kNumCategories; ++i)
        if (text == g_pMapImageFiles[i])
            return i;
    return -1;
}

std::string NoDisplayMessage()
{
    return "tilequill: cannot open a window: no display is available.\n"
           "Run it on a desktop session, or headless without a window, for example:\n"
           "  tilequill --headless --frames 120 --screenshot /tmp/tilequill.png\n";
}

int RunHost(const HostOptions& options)
{
    if (!options.dataDir.empty())
    {
        if (!eng::FileUtils::createDirectories(options.dataDir))
        {
            std::fprintf(stderr, "tilequill: cannot use the data directory %s\n", options.dataDir.c_str());
            return 1;
        }
        eng::FileUtils::getInstance()->setWritablePath(options.dataDir);
        CKvFile::ResetPaths();
    }
    if (options.hasSeed)
        KvSetRandomSeedOverride(options.seed);
    RegisterDesktopHostMethods();

    eng::DirectorConfig config;
    config.title = "Tilequill";
    float dpiScale = 1.0f;
    if (!options.levelCategory.empty() && ResolveCategory(options.levelCategory) < 0)
    {
        std::fprintf(stderr, "tilequill: unknown category \"%s\" (0 to %d or a name such as movies)\n",
                     options.levelCategory.c_str(), kNumCategories - 1);
        return 64;
    }
    if (!options.levelCategory.empty())
    {
        const int category = ResolveCategory(options.levelCategory);
        const int levels = g_nMaxLevelPerCategory[category];
        if (options.level > levels)
        {
            std::fprintf(stderr, "tilequill: category %d has levels 1 to %d, not %d\n", category, levels,
                         options.level);
            return 64;
        }
        const int puzzles = GetNumPuzzlesForLevel(category, options.level - 1);
        if (options.puzzle > puzzles)
        {
            std::fprintf(stderr, "tilequill: level %d has puzzles 1 to %d, not %d\n", options.level, puzzles,
                         options.puzzle);
            return 64;
        }
    }
    std::string scratchDir;
    if (options.autoplay > 0 && options.dataDir.empty())
    {
        // The bot never plays on the player's own saved game unless told to.
        char templ[] = "/tmp/tilequill-autoplay-XXXXXX";
        if (!::mkdtemp(templ))
        {
            std::fprintf(stderr, "tilequill: cannot make a scratch data directory\n");
            return 1;
        }
        scratchDir = templ;
        eng::FileUtils::getInstance()->setWritablePath(scratchDir);
        CKvFile::ResetPaths();
    }
    if (options.headless)
    {
        // Scripted runs stay quiet: sound goes to the engine's silent device.
        eng::AudioEngine::getInstance()->setSilent(true);
        config.backend = (options.autoplay > 0 && options.screenshotEvery == 0) ? eng::Backend::Null
                                                                                : eng::Backend::Offscreen;
        config.width = options.windowWidth > 0 ? options.windowWidth : kMaxWidth;
        config.height = options.windowHeight > 0 ? options.windowHeight : kMaxHeight;
    }
    else
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            std::fputs(NoDisplayMessage().c_str(), stderr);
            return 2;
        }
        // Without a display SDL falls back to drivers that show nothing; a window nobody can
        // see is no use to a player.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
            std::strcmp(driver, "evdev") == 0)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            std::fputs(NoDisplayMessage().c_str(), stderr);
            return 2;
        }
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            SDL_GetDisplayBounds(0, &usable);
        WindowPlan plan = PlanWindow(usable.w, usable.h, options);
        config.backend = eng::Backend::Window;
        config.width = plan.width;
        config.height = plan.height;
    }

    eng::Director* director = eng::Director::getInstance();
    if (!director->init(config))
    {
        if (!options.headless)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            std::fputs(NoDisplayMessage().c_str(), stderr);
        }
        else
        {
            std::fprintf(stderr, "tilequill: cannot start the off-screen renderer\n");
        }
        return 2;
    }

    // A fixed seed also fixes the engine's own effects (particles), so runs repeat exactly.
    if (options.hasSeed)
        eng::Random::shared().setSeed(static_cast<uint64_t>(options.seed));

    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    WindowEvents events;
    if (!options.headless)
    {
        // The video subsystem stays referenced by the renderer; drop ours.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlRenderer = static_cast<SDL_Renderer*>(director->getRenderer()->nativeHandle());
        window = sdlRenderer ? SDL_RenderGetWindow(sdlRenderer) : nullptr;
        dpiScale = director->getRenderer()->contentScale();
        if (window && sdlRenderer)
        {
            // The picture keeps its start-up size and is letter-boxed into the window.
            SDL_RenderSetLogicalSize(sdlRenderer, director->getRenderer()->pixelWidth(),
                                     director->getRenderer()->pixelHeight());
            SDL_SetWindowResizable(window, SDL_TRUE);
            setWindowIcon(window);
            SDL_SetWindowMinimumSize(window, config.width / 3, config.height / 3);
            SDL_AddEventWatch(mouseToPoints, &dpiScale);
            if (options.fullscreen && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                std::fprintf(stderr, "tilequill: full screen is not available: %s\n", SDL_GetError());
        }
        director->setEventObserver(
            [&events](const void* raw)
            {
                const SDL_Event* e = static_cast<const SDL_Event*>(raw);
                if (e->type == SDL_WINDOWEVENT)
                {
                    switch (e->window.event)
                    {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        events.focusLost = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        events.focusGained = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        events.minimised = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        events.restored = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        events.exposed = true;
                        break;
                    default:
                        break;
                    }
                }
                else if (e->type == SDL_KEYDOWN && !e->key.repeat && e->key.keysym.sym == SDLK_F11)
                {
                    events.toggleFullscreen = true;
                }
            });
    }

    s_stopRequested = 0;
    void (*previousInt)(int) = SIG_DFL;
    void (*previousTerm)(int) = SIG_DFL;
    if (options.headless)
    {
        previousInt = std::signal(SIGINT, onStopSignal);
        previousTerm = std::signal(SIGTERM, onStopSignal);
    }

    int exitCode = 0;
    {
        AppDelegate app;
        AutoplayBot bot(options.autoplay, stdout);
        if (options.autoplay > 0)
        {
            AppDelegate::SetFirstSceneFactory([&bot] { return bot.NextLevelScene(); });
            CSceneGame::SetReturnSceneFactory([&bot] { return bot.NextLevelScene(); });
        }
        else if (!options.levelCategory.empty())
        {
            const int category = ResolveCategory(options.levelCategory);
            const int level = options.level - 1;
            const int puzzle = options.puzzle - 1;
            const bool tutorial = options.tutorial;
            AppDelegate::SetFirstSceneFactory(
                [category, level, puzzle, tutorial]
                {
                    if (tutorial)
                        g_bSeenTutorial[4] = false; // the saved game is loaded by now
                    eng::Scene* scene = CSceneGame::LaunchLevel(category, level, puzzle);
                    if (!scene)
                        std::fprintf(stderr, "tilequill: category %d has no level %d%s\n", category,
                                     level + 1, puzzle >= 0 ? " with that puzzle" : "");
                    return scene;
                });
        }
        else if (options.demo)
        {
            AppDelegate::SetFirstSceneFactory([] { return CreateDemoScene(); });
        }
        else
        {
#if TQ_FIRST_SCREEN_IS_LOGO
            AppDelegate::SetFirstSceneFactory([] { return CSceneLogo::scene(); });
#else
            // Until the title and map screens exist, a plain start goes straight to the
            // player's next level of the first category.
            const bool tutorial = options.tutorial;
            AppDelegate::SetFirstSceneFactory(
                [tutorial]
                {
                    if (tutorial)
                        g_bSeenTutorial[4] = false; // the saved game is loaded by now
                    const int category = 1;
                    int level = GetHighestLevelCompleted(category) + 1;
                    if (level >= g_nMaxLevelPerCategory[category])
                        level = g_nMaxLevelPerCategory[category] - 1;
                    return CSceneGame::LaunchLevel(category, level, -1);
                });
#endif
        }
        app.applicationDidFinishLaunching();

        const float fixedDt = 1.0f / 60.0f;
        int frame = 0;
        bool minimised = false;
        bool unfocused = false;
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        while (!director->isEndRequested() && !s_stopRequested)
        {
            if (options.frames >= 0 && frame >= options.frames)
                break;
            if (options.autoplay > 0)
            {
                if (!bot.Step())
                    break;
                if (options.screenshotEvery > 0 && frame % options.screenshotEvery == 0)
                {
                    char name[64];
                    std::snprintf(name, sizeof(name), "tilequill_autoplay_%07d.png", frame);
                    saveScreenshot(name);
                }
            }
            auto frameStart = Clock::now();
            if (!director->pollEvents())
                break; // the window was closed
            if (events.toggleFullscreen && window)
            {
                bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                    std::fprintf(stderr, "tilequill: full screen is not available: %s\n", SDL_GetError());
                eng::Director::markDirty();
            }
            if (events.minimised)
                minimised = true;
            if (events.restored)
                minimised = false;
            if (events.focusLost)
                unfocused = true;
            if (events.focusGained)
                unfocused = false;
            bool exposed = events.exposed || events.toggleFullscreen;
            events = WindowEvents();
            bool away = minimised || unfocused;
            if (away && !app.isInBackground())
                app.applicationDidEnterBackground();
            else if (!away && app.isInBackground())
                app.applicationWillEnterForeground();

            double dt = std::chrono::duration<double>(frameStart - last).count();
            last = frameStart;
            if (options.headless || options.frames >= 0)
                dt = fixedDt; // scripted runs repeat exactly
            else if (dt > 0.1)
                dt = 0.1;
            if (director->isAnimating())
            {
                director->stepFrame(static_cast<float>(dt));
                ++frame;
            }
            else
            {
                // Paused in the background: still repaint a window that was uncovered.
                if (exposed)
                    director->drawScene();
                eng::AutoreleasePool::getInstance()->clear();
            }
            // A run with a frame count goes as fast as it can; an open-ended one keeps time.
            if (!options.headless || (options.frames < 0 && options.autoplay == 0))
            {
                double interval = director->isAnimating() ? director->getAnimationInterval() : 0.05;
                std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                               std::chrono::duration<double>(interval)));
            }
        }

        if (!options.screenshot.empty())
        {
            if (saveScreenshot(options.screenshot))
            {
                std::printf("tilequill: screenshot saved to %s\n", options.screenshot.c_str());
            }
            else
            {
                std::fprintf(stderr, "tilequill: could not save the screenshot %s\n",
                             options.screenshot.c_str());
                exitCode = 1;
            }
        }
        if (options.autoplay > 0)
        {
            bot.PrintSummary();
            if (bot.isStuck() || static_cast<int>(bot.results().size()) < options.autoplay)
                exitCode = 1;
            CSceneGame::SetReturnSceneFactory(nullptr);
        }
        // Leaving: save like going to the background, then shut down, so nothing is lost.
        if (!app.isInBackground())
            app.applicationDidEnterBackground();
    }
    if (options.headless)
    {
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
    }
    director->setEventObserver(nullptr);
    if (window)
        SDL_DelEventWatch(mouseToPoints, &dpiScale);
    director->shutdown();
    KvClearRandomSeedOverride();
    AppDelegate::SetFirstSceneFactory(nullptr);
    if (!scratchDir.empty())
    {
        // The scratch directory holds only what this run wrote.
        std::error_code ec;
        std::filesystem::remove_all(scratchDir, ec);
    }
    return exitCode;
}

} // namespace host
