// The desktop program: window or off-screen surface, frame loop and lifecycle events.
// Only this layer and the engine talk to SDL.

#include "HostApp.h"

#include "AppDelegate.h"
#include "Autoplay.h"
#include "Categories.h"
#include "DemoScene.h"
#include "GameStart.h"
#include "Globals.h"
#include "Rules.h"
#include "Settings.h"
#include "game/SceneGame.h"
#include "screens/SceneTable.h"
#include "DataFolderLock.h"
#include "HostMethods.h"
#include "KvBuildSettings.h"
#include "StopSignals.h"
#include "KvFile.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvUtils.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Random.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace host
{

namespace
{

#ifndef TQ_APP_ID
#define TQ_APP_ID "tilequill"
#endif
const char* const kAppId = TQ_APP_ID;

constexpr int kMaxWidth = 768;
constexpr int kExitSaveFailed = 74;  // the sysexits code for an input/output error
constexpr int kExitFolderInUse = 75; // the sysexits code for "try again later"
constexpr int kMaxHeight = 1024;
constexpr int kMinHeight = 320;
constexpr int kMinSide = 64; // the smallest --window side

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

// Called after each frame, for tests and tools.
std::function<void(int frame)>& frameObserver()
{
    static std::function<void(int frame)> s_observer;
    return s_observer;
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

// A message as a dialog shows it: a capital first letter, lines broken at spaces near 72
// characters (the system's simplest dialog does not wrap).
std::string DialogText(const std::string& message)
{
    std::string out;
    size_t lineStart = 0;
    for (size_t i = 0; i < message.size(); ++i)
    {
        const char c = message[i];
        if (c == ' ' && i - lineStart >= 72)
        {
            out += '\n';
            lineStart = i + 1;
            continue;
        }
        if (c == '\n')
            lineStart = i + 1;
        out += (i == 0 && c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

// What the window shows, bars and all, as a PNG; relative names are relative to where the
// player ran us. Written whole or not at all (a full disk leaves no empty picture), never
// through a link and only to a regular file; false with the reason in error.
bool saveScreenshot(const std::string& path, std::string& error)
{
    eng::Director* director = eng::Director::getInstance();
    error = "nothing is on the screen";
    if (!director->getRunningScene())
        return false;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    error = "the picture cannot be read back";
    if (!director->captureFrame(rgba, w, h))
        return false;
    std::string target = path;
    if (!eng::FileUtils::isAbsolutePath(target))
    {
        // Relative to where the player ran us, never to the documents directory.
        char cwd[4096];
        if (!::getcwd(cwd, sizeof(cwd)))
        {
            error = std::string("the current folder cannot be read: ") + std::strerror(errno);
            return false;
        }
        target = std::string(cwd) + "/" + target;
    }
    return eng::saveImageRGBA(target, rgba.data(), w, h, eng::ImageFormat::PNG, &error);
}

} // namespace

WindowPlan PlanWindow(int displayWidth, int displayHeight, const HostOptions& options)
{
    WindowPlan plan;
    if (options.windowWidth > 0 && options.windowHeight > 0)
    {
        plan.width = options.windowWidth;
        plan.height = options.windowHeight;
        if (displayWidth > 0 && displayHeight > 0 &&
            (plan.width > displayWidth || plan.height > displayHeight))
        {
            // Scaled down as a whole, so the shape asked for is kept.
            const double scale = std::min(static_cast<double>(displayWidth) / plan.width,
                                          static_cast<double>(displayHeight) / plan.height);
            plan.width = std::max(kMinSide, static_cast<int>(plan.width * scale));
            plan.height = std::max(kMinSide, static_cast<int>(plan.height * scale));
            plan.scaledDown = true;
        }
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

// Category number from its number, key word or shown name, in any case; -1 when unknown. The
// names come from the content, read here when the game has not read it yet.
static int ResolveCategory(const std::string& text)
{
    CCategories* categories = CCategories::GetInstance();
    if (categories->GetNumCategories() == 0)
        categories->Load();
    return categories->FindCategory(text);
}

std::string NoDisplayMessage()
{
    return "tilequill: cannot open a window: no display is available.\n"
           "Run it on a desktop session, or headless without a window, for example:\n"
           "  tilequill --headless --frames 120 --screenshot /tmp/tilequill.png\n";
}

namespace
{

// What start-up made, so that shutdown undoes exactly that on every way out.
struct HostSession
{
    eng::DirectorConfig config;
    std::string scratchDir; // the bot's scratch documents directory, removed at the end
    DataFolderLock lock;    // held from before the first file is touched to the last save
    bool videoStarted = false;
    bool directorStarted = false;
    SDL_Window* window = nullptr;
    WindowEvents events;
    bool screenshotFailed = false; // an autoplay screenshot could not be written
    bool windowFinished = false;   // the icon and the game controllers, after the first picture
    int logLevel = -1;             // the log mask before start-up raised it, -1 when untouched
};

// The day's log in the data folder keeps the errors and warnings a bug report needs: a week
// of days, at most 256 KB a day.
constexpr int kLogDaysKept = 7;
constexpr long kLogDayBytes = 256 * 1024;

// Checks what --level asked for against the game's categories, levels and puzzles.
int CheckLevelChoice(const HostOptions& options)
{
    if (options.levelCategory.empty())
        return 0;
    const int category = ResolveCategory(options.levelCategory);
    if (category < 0)
    {
        std::fprintf(stderr,
                     "tilequill: unknown category \"%s\" in --level: give its number (0 to %d) or its name, "
                     "in any case: %s\n",
                     options.levelCategory.c_str(), kNumCategories - 1,
                     CCategories::ListCategoryKeyWords().c_str());
        return 64;
    }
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
    return 0;
}

// The documents directory: the one the options name, or a scratch one for the bot.
int PrepareDataDir(const HostOptions& options, HostSession& session)
{
    if (!options.dataDir.empty())
    {
        if (!eng::FileUtils::createDirectories(options.dataDir))
        {
            std::fprintf(stderr, "tilequill: cannot use the data directory %s: %s\n", options.dataDir.c_str(),
                         std::strerror(errno));
            return 1;
        }
        eng::FileUtils::getInstance()->setWritablePath(options.dataDir);
        CKvFile::ResetPaths();
    }
    else if (options.autoplay > 0)
    {
        // The bot never plays on the player's own saved game unless told to.
        char templ[] = "/tmp/tilequill-autoplay-XXXXXX";
        if (!::mkdtemp(templ))
        {
            std::fprintf(stderr, "tilequill: cannot make a scratch data directory\n");
            return 1;
        }
        session.scratchDir = templ;
        eng::FileUtils::getInstance()->setWritablePath(session.scratchDir);
        CKvFile::ResetPaths();
    }
    else
    {
        // The player's own folder ($TILEQUILL_DATA_DIR, $XDG_DATA_HOME or ~/.local/share).
        eng::FileUtils::getInstance()->setWritablePath("");
        CKvFile::ResetPaths();
        if (eng::FileUtils::getInstance()->getWritablePath().empty())
        {
            // Never a folder under wherever we were started from.
            std::fprintf(stderr,
                         "tilequill: no folder for the saved game: HOME is not set and this account has no "
                         "home folder; give one with --data-dir DIR or TILEQUILL_DATA_DIR\n");
            return 1;
        }
    }
    return 0;
}

// One game per data folder (DataFolderLock): a second start on a folder in use says so, on
// the desktop in a dialog too, and leaves without changing any file there. 0, or the exit code.
int LockDataFolder(const HostOptions& options, HostSession& session)
{
    const std::string dir = eng::FileUtils::getInstance()->getWritablePath();
    std::string error;
    switch (session.lock.take(dir, error))
    {
    case DataFolderLock::Result::Taken:
        return 0;
    case DataFolderLock::Result::Unlocked:
        std::fprintf(stderr, "tilequill: %s; another game on this folder would not be noticed\n",
                     error.c_str());
        return 0;
    case DataFolderLock::Result::Busy:
        // Only stderr: the day's log is a file of the running game.
        std::fprintf(stderr, "tilequill: %s\n", error.c_str());
        if (!options.headless)
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Tilequill is already running",
                                     DialogText(error).c_str(), nullptr);
        return kExitFolderInUse;
    case DataFolderLock::Result::Refused:
        std::fprintf(stderr, "tilequill: cannot use the data folder %s: %s\n", dir.c_str(), error.c_str());
        return 1;
    }
    return 1;
}

// The backend and picture size: off-screen (or null for the bot) at the asked size, or a
// window planned for the display, which must be a real one.
int ChooseBackend(const HostOptions& options, HostSession& session)
{
    eng::DirectorConfig& config = session.config;
    config.title = "Tilequill";
    if (options.headless)
    {
        // Scripted runs stay quiet: sound goes to the engine's silent device.
        eng::AudioEngine::getInstance()->setSilent(true);
        config.backend = (options.autoplay > 0 && options.screenshotEvery == 0) ? eng::Backend::Null
                                                                                : eng::Backend::Offscreen;
        const WindowPlan plan = PlanWindow(kMaxOffscreenSide, kMaxOffscreenSide, options);
        if (plan.scaledDown)
            std::fprintf(
                stderr,
                "tilequill: --window %dx%d is above the off-screen limit of %dx%d; drawing at %dx%d\n",
                options.windowWidth, options.windowHeight, kMaxOffscreenSide, kMaxOffscreenSide, plan.width,
                plan.height);
        config.width = plan.width;
        config.height = plan.height;
        return 0;
    }
    // The window's class (X11) and app id (Wayland) name the menu entry, so the desktop puts
    // the window under the game's icon.
    // SDL reads both from the environment; a value the player set stays.
    ::setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Tilequill");
    // SDL opens the X input method when video starts, and libX11 then parses the locale's
    // whole compose table (5 ms, a tenth of the time to the first picture). The game reads
    // keys, never typed text, so the table would go unused: an empty one is read instead.
    // Only for that call: programs the game starts (the browser, the mail program) get the
    // environment as it was.
    const bool composeSet = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!composeSet)
        ::setenv("XCOMPOSEFILE", "/dev/null", 1);
    const int videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (!composeSet)
        ::unsetenv("XCOMPOSEFILE");
    if (videoStarted != 0)
    {
        std::fputs(NoDisplayMessage().c_str(), stderr);
        return 2;
    }
    session.videoStarted = true;
    // Without a display SDL falls back to drivers that show nothing; a window nobody can
    // see is no use to a player.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
        std::strcmp(driver, "evdev") == 0)
    {
        std::fputs(NoDisplayMessage().c_str(), stderr);
        return 2;
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        SDL_GetDisplayBounds(0, &usable);
    const WindowPlan plan = PlanWindow(usable.w, usable.h, options);
    if (plan.scaledDown)
        std::fprintf(stderr, "tilequill: --window %dx%d does not fit the display (%dx%d); opening %dx%d\n",
                     options.windowWidth, options.windowHeight, usable.w, usable.h, plan.width, plan.height);
    config.backend = eng::Backend::Window;
    config.gameControllers = false; // FinishWindow opens them, after the first picture
    config.width = plan.width;
    config.height = plan.height;
    return 0;
}

// Notes the window events the frame loop acts on (never inside SDL's event processing).
void WatchWindowEvents(WindowEvents& events, const void* raw)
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
}

// The window the director opened: resizable (the engine keeps the picture whole in any
// shape, boxed, with the mouse mapped through the box), with its icon, full screen when
// asked, and its events watched.
void PrepareWindow(const HostOptions& options, HostSession& session)
{
    eng::Director* director = eng::Director::getInstance();
    // The video subsystem stays referenced by the renderer; drop ours.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    session.videoStarted = false;
    SDL_Renderer* sdlRenderer = static_cast<SDL_Renderer*>(director->getRenderer()->nativeHandle());
    session.window = sdlRenderer ? SDL_RenderGetWindow(sdlRenderer) : nullptr;
    if (session.window)
    {
        SDL_SetWindowResizable(session.window, SDL_TRUE);
        SDL_SetWindowMinimumSize(session.window, std::max(120, session.config.width / 3),
                                 std::max(160, session.config.height / 3));
        if (options.fullscreen && SDL_SetWindowFullscreen(session.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            std::fprintf(stderr, "tilequill: full screen is not available: %s\n", SDL_GetError());
    }
    WindowEvents* events = &session.events;
    director->setEventObserver([events](const void* raw) { WatchWindowEvents(*events, raw); });
}

// What the window's first picture does not wait for, done once it is up: the icon (two
// pictures decoded) and the game controllers (SDL's subsystem takes about a millisecond to
// start; pads already plugged in arrive as added events with the next pump).
void FinishWindow(HostSession& session)
{
    if (session.windowFinished || !session.window)
        return;
    session.windowFinished = true;
    setWindowIcon(session.window);
    if (!eng::Director::getInstance()->enableGameControllers())
        std::fprintf(stderr, "tilequill: game controllers are not available: %s\n", SDL_GetError());
}

// The content every run needs: the phrase lists and the generated pictures. Without them
// the game would open as an empty window; say where it looked instead. 0, or the exit code.
int CheckContent()
{
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (const char* needed : {"assets/data/categories.txt", "assets/images/hi/game_background_back.png"})
    {
        if (!files->fullPathForFilename(needed).empty())
            continue;
        std::string places;
        for (const std::string& root : files->getSearchRoots())
            places += "\n  " + root;
        std::fprintf(stderr, "tilequill: the game's content is missing: %s was not found in%s\n", needed,
                     places.empty() ? " any folder (none to look in)" : places.c_str());
        return 1;
    }
    return 0;
}

// The day's log, kv_log_YYYY_MM_DD.txt in the documents directory, keeps the errors and
// warnings a bug report needs; TILEQUILL_LOG adds more: "info" or "1" the notes (the moves,
// pauses and saves), "debug" everything; "0" turns it off. The mask in force before is kept
// for the end of the run, and old or large logs are trimmed (KvLimitLogFiles).
void ApplyLogLevel(HostSession& session)
{
    session.logLevel = VeRev::g_nLogLevel;
    int mask = VeRev::kLogError | VeRev::kLogWarning;
    const char* level = std::getenv("TILEQUILL_LOG");
    if (!level || !*level)
        level = "error";
    if (std::strcmp(level, "error") == 0)
        mask = VeRev::kLogError | VeRev::kLogWarning;
    else if (std::strcmp(level, "0") == 0)
        mask = 0;
    else if (std::strcmp(level, "debug") == 0)
        mask = ~0;
    else if (std::strcmp(level, "info") == 0 || std::strcmp(level, "1") == 0)
        mask |= VeRev::kLogInfo;
    else
        std::fprintf(
            stderr,
            "tilequill: TILEQUILL_LOG=%s is not a level (info, debug, error, 0); errors and warnings "
            "are logged\n",
            level);
    VeRev::g_nLogLevel = mask;
    KvLimitLogFiles(kLogDaysKept, kLogDayBytes);
}

// Everything before the game launches: quit signals, the content, documents directory, the
// log level, seed, checks of the options, the backend, the director and the window. 0, or the
// exit code to leave with.
int StartHost(const HostOptions& options, HostSession& session)
{
    // First of all, so that a quit signal is never ignored, even while start-up waits.
    InstallStopSignals();
    if (int code = CheckContent())
        return code;
    if (int code = PrepareDataDir(options, session))
        return code;
    if (int code = LockDataFolder(options, session))
        return code;
    // Only now: the log lives in the documents directory just chosen, never elsewhere.
    ApplyLogLevel(session);
    if (options.hasSeed)
        KvSetRandomSeedOverride(options.seed);
    if (!options.serverUrl.empty())
        KvSettingOverrideServerURL(options.serverUrl.c_str());
    RegisterDesktopHostMethods();
    if (int code = CheckLevelChoice(options))
        return code;
    if (int code = ChooseBackend(options, session))
        return code;

    eng::Director* director = eng::Director::getInstance();
    if (!director->init(session.config))
    {
        if (options.headless)
            std::fprintf(stderr, "tilequill: cannot start the off-screen renderer\n");
        else
            std::fputs(NoDisplayMessage().c_str(), stderr);
        return 2;
    }
    session.directorStarted = true;
    // A fixed seed also fixes the engine's own effects (particles), so runs repeat exactly.
    if (options.hasSeed)
        eng::Random::shared().setSeed(static_cast<uint64_t>(options.seed));
    if (!options.headless)
        PrepareWindow(options, session);

    return 0;
}

// Replays the first game's lessons: called once the saved game is loaded.
void ReplayTutorial()
{
    g_bSeenTutorial[4] = false;
}

// --level goes round the map: says which of the map's checks it skips with this saved game.
void SayWhatLevelSkips(int category, int level)
{
    std::string skipped;
    auto add = [&skipped](const char* what) { skipped += std::string(skipped.empty() ? "" : ", ") + what; };
    if (category != 0)
    {
        if (!g_bCategoryUnlocked[category])
            add("the category is locked");
        if (level < kLevelSlotsPerCategory &&
            !g_sLevelInfo[category * kLevelSlotsPerCategory + level].bUnlocked)
            add("the level is locked");
        if (g_nNumLives < 1)
            add("no life is left, so none is spent");
    }
    else if (!IsDailyChallengeAvailable(KvGetTimeInSeconds()))
    {
        add("today's daily challenge was already played");
    }
    std::printf("tilequill: --level opens level %d of %s without the map%s%s\n", level + 1,
                g_pMapImageFiles[category], skipped.empty() ? "" : "; skipped: ", skipped.c_str());
    std::fflush(stdout);
}

// The first scene: the bot's first level, the level the options name, the showcase, the
// player's next level for the lessons, or a screen of the screen table by name: the one
// --screen names, else the logo (what a plain start and the whole-game bot open).
void ChooseFirstScene(const HostOptions& options, AutoplayBot& bot)
{
    const bool tutorial = options.tutorial;
    const bool wholeGame = options.autoplay > 0 && options.flow; // the bot taps its way through
    if (options.autoplay > 0 && !wholeGame)
    {
        AppDelegate::SetFirstSceneFactory([&bot] { return bot.NextLevelScene(); });
        CSceneGame::SetReturnSceneFactory([&bot] { return bot.NextLevelScene(); });
    }
    else if (!options.levelCategory.empty())
    {
        const int category = ResolveCategory(options.levelCategory);
        const int level = options.level - 1;
        const int puzzle = options.puzzle - 1;
        AppDelegate::SetFirstSceneFactory(
            [category, level, puzzle, tutorial]
            {
                if (tutorial)
                    ReplayTutorial();
                SayWhatLevelSkips(category, level);
                eng::Scene* scene = CreateGameScene(category, level, puzzle);
                if (!scene)
                    std::fprintf(stderr, "tilequill: category %d has no level %d%s\n", category, level + 1,
                                 puzzle >= 0 ? " with that puzzle" : "");
                return scene;
            });
    }
    else if (options.demo)
    {
        AppDelegate::SetFirstSceneFactory([] { return CreateDemoScene(); });
    }
    else if (tutorial && !wholeGame)
    {
        AppDelegate::SetFirstSceneFactory(
            []
            {
                ReplayTutorial();
                return CreatePlayersNextLevelScene();
            });
    }
    else
    {
        const std::string name = FindNamedScreen(options.screen.c_str()) ? options.screen : "logo";
        // The logo needs none of the game state: it is the window's first picture, drawn
        // before the phrase lists, the saved game and the sounds are loaded.
        AppDelegate::SetFirstSceneFactory(
            [name]
            {
                int category = 0;
                if (FindNamedScreen(name.c_str(), &category) && category > 0 &&
                    !g_bCategoryUnlocked[category])
                    std::printf("tilequill: %s is locked in this saved game; its map opens all the same\n",
                                g_pMapImageFiles[category]);
                return OpenNamedScreen(name.c_str());
            },
            name == "logo");
    }
}

// A line about the game's life for the player: to stdout (stderr for a failure) and, when
// TILEQUILL_LOG asks for it, to the day's log file.
void Say(bool failure, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Say(bool failure, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fprintf(failure ? stderr : stdout, "tilequill: %s\n", line);
    std::fflush(failure ? stderr : stdout);
    if (failure)
        DebugLogError("%s\n", line);
    else
        DebugLogInfo("%s\n", line);
}

// Tells the player what the last background save did. False when the game could not be saved.
bool ReportSave(const AppDelegate& app)
{
    const std::string path = std::string(CKvFile::GetDocPath()) + kSaveFileName;
    switch (app.getLastSaveResult())
    {
    case 1:
        Say(false, "game saved to %s", path.c_str());
        return true;
    case 0:
        Say(true, "could not save the game to %s; the last saved game is kept", path.c_str());
        return false;
    default:
        return true; // start-up had not finished: nothing to save yet
    }
}

// Maps what the window reported since the last frame onto the lifecycle: full screen, and
// going to the background when minimised or unfocused. True when the window needs a repaint.
bool ApplyWindowEvents(HostSession& session, AppDelegate& app, bool& minimised, bool& unfocused)
{
    WindowEvents& events = session.events;
    if (events.toggleFullscreen && session.window)
    {
        bool full = (SDL_GetWindowFlags(session.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (SDL_SetWindowFullscreen(session.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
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
    const bool exposed = events.exposed || events.toggleFullscreen;
    events = WindowEvents();
    const bool away = minimised || unfocused;
    if (away && !app.isInBackground())
    {
        app.applicationDidEnterBackground();
        Say(false, "paused, sound off (the window %s)", minimised ? "was minimised" : "lost focus");
        ReportSave(app);
    }
    else if (!away && app.isInBackground())
    {
        app.applicationWillEnterForeground();
        Say(false, "resumed");
    }
    return exposed;
}

// The frame loop: the bot's move, window events, one frame, then pacing. Ends when the
// window closes, the director ends, a stop signal came, the frame count is reached or the
// bot is done.
void RunFrameLoop(const HostOptions& options, HostSession& session, AppDelegate& app, AutoplayBot& bot)
{
    eng::Director* director = eng::Director::getInstance();
    const float fixedDt = 1.0f / 60.0f;
    int frame = 0;
    bool minimised = false;
    bool unfocused = false;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!director->isEndRequested() && !StopSignal())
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
                std::string why;
                if (!saveScreenshot(name, why) && !session.screenshotFailed)
                {
                    std::fprintf(stderr,
                                 "tilequill: could not save the screenshot %s: %s (and stops saying so)\n",
                                 name, why.c_str());
                    session.screenshotFailed = true;
                }
            }
        }
        auto frameStart = Clock::now();
        if (!director->pollEvents())
            break; // the window was closed
        const bool exposed = ApplyWindowEvents(session, app, minimised, unfocused);

        double dt = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        if (options.headless || options.frames >= 0)
            dt = fixedDt; // scripted runs repeat exactly
        else if (dt > 0.1)
            dt = 0.1;
        const bool paused = !director->isAnimating();
        if (!paused)
        {
            director->stepFrame(static_cast<float>(dt));
        }
        else
        {
            // Paused in the background: still repaint a window that was uncovered.
            if (exposed)
                director->drawScene();
            eng::AutoreleasePool::getInstance()->clear();
        }
        FinishWindow(session);
        // Every frame the host runs counts, paused or not, so that --frames ends a scripted
        // run whose window lost focus.
        ++frame;
        if (frameObserver())
            frameObserver()(frame);
        // The window keeps the display's pace and sleeps while nothing moves; a headless run
        // with a frame count goes as fast as it can, an open-ended one keeps time. A paused
        // window with a frame count keeps the frame pace rather than the background's slow tick.
        if (!options.headless && paused && options.frames >= 0)
        {
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(fixedDt)));
        }
        else if (!options.headless)
        {
            director->waitForNextFrame();
        }
        else if (options.frames < 0 && options.autoplay == 0)
        {
            double interval = director->isAnimating() ? director->getAnimationInterval() : 0.05;
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(interval)));
        }
    }
}

// After the loop: the screenshot, the bot's summary, and the last save (like going to the
// background, so nothing is lost). Returns the exit code.
int FinishRun(const HostOptions& options, const HostSession& session, AppDelegate& app, AutoplayBot& bot)
{
    int exitCode = session.screenshotFailed ? 1 : 0;
    if (!options.screenshot.empty())
    {
        std::string why;
        if (saveScreenshot(options.screenshot, why))
        {
            std::printf("tilequill: screenshot saved to %s\n", options.screenshot.c_str());
        }
        else
        {
            std::fprintf(stderr, "tilequill: could not save the screenshot %s: %s\n",
                         options.screenshot.c_str(), why.c_str());
            exitCode = 1;
        }
    }
    if (options.autoplay > 0)
    {
        bot.PrintSummary();
        // A bot stopped by a signal has not played all its puzzles: that is the signal's exit,
        // not a failure of the bot.
        const bool unfinished = static_cast<int>(bot.results().size()) < options.autoplay && !StopSignal();
        if (bot.isStuck() || unfinished)
            exitCode = 1;
        CSceneGame::SetReturnSceneFactory(nullptr);
    }
    if (!app.isInBackground())
    {
        app.applicationDidEnterBackground();
        ReportSave(app);
    }
    // A failed save was named when it happened; the exit code tells scripts and the desktop
    // that this session's progress is not on disk.
    if (CSettings::GetLastSaveResult() == 0 && exitCode == 0)
        exitCode = kExitSaveFailed;
    return exitCode;
}

// Undoes what start-up made, in reverse: window watch, director, seed, scratch files, signals.
void ShutdownHost(HostSession& session)
{
    eng::Director* director = eng::Director::getInstance();
    if (session.directorStarted)
    {
        director->setEventObserver(nullptr);
        director->shutdown();
    }
    if (session.videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    KvClearRandomSeedOverride();
    KvSettingOverrideServerURL(nullptr);
    AppDelegate::SetFirstSceneFactory(nullptr);
    if (session.logLevel >= 0)
    {
        DebugShutdown(); // closes the day's log, which may sit in the scratch directory
        VeRev::g_nLogLevel = session.logLevel;
    }
    session.lock.release(); // after the last save and the log's close
    if (!session.scratchDir.empty())
    {
        // The scratch directory holds only what this run wrote.
        std::error_code ec;
        std::filesystem::remove_all(session.scratchDir, ec);
    }
    RestoreStopSignals();
}

} // namespace

void SetFrameObserver(std::function<void(int frame)> observer)
{
    frameObserver() = std::move(observer);
}

int RunHost(const HostOptions& options)
{
    HostSession session;
    int exitCode = StartHost(options, session);
    if (exitCode == 0)
    {
        AppDelegate app;
        AutoplayBot bot(options.autoplay, stdout, options.flow);
        ChooseFirstScene(options, bot);
        if (app.applicationDidFinishLaunching())
        {
            MarkStopSignalsRunning();
            RunFrameLoop(options, session, app, bot);
            exitCode = FinishRun(options, session, app, bot);
            if (const int signalNumber = StopSignal())
            {
                const bool saved = app.getLastSaveResult() == 1;
                std::fprintf(stderr, "tilequill: stopped by %s%s\n", StopSignalName(signalNumber),
                             saved ? "; the game is saved" : "");
                if (exitCode == 0)
                    exitCode = 128 + signalNumber;
            }
        }
        else
        {
            // The game has said why it cannot start; it runs no frame and saves nothing. A
            // player who started it from the desktop sees no terminal: say it there too.
            exitCode = 1;
            if (session.window)
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tilequill cannot start",
                                         DialogText(GetStartupError()).c_str(), session.window);
            CSceneGame::SetReturnSceneFactory(nullptr);
        }
    }
    ShutdownHost(session);
    return exitCode;
}

} // namespace host
