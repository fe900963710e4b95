// Tilequill in the browser: the page's frame function, its lifecycle and the saved game's
// folder in the browser's storage. The game, the framework and the engine are the desktop's;
// what differs is here and in the page (page/).
//
// Start-up: main() mounts the documents folder on IndexedDB and reads it in; only when that has
// finished (or storage was refused: the game then plays on a folder kept in memory, and the
// page says that progress will not be kept) does the game start and read its saved game. The
// frame function then runs on the browser's animation frame (emscripten_set_main_loop, no
// blocking loop and no ASYNCIFY): it steps a frame only when one is due by the engine's pacing
// rules (the frame interval while something moves, the idle rate or tick while nothing does,
// at once on input), so a page left alone costs next to nothing. Every file the game writes in
// its folder (the saved game, its side file and backup, the log) is written back to IndexedDB
// after the frame that wrote it.

#include "WebServices.h"

#include "AppDelegate.h"
#include "GameStart.h"
#include "Globals.h"
#include "KvBuildSettings.h"
#include "KvFile.h"
#include "KvLog.h"
#include "Settings.h"
#include "VeRev.h"
#include "game/SceneGame.h"
#include "screens/SceneCategorySelect.h"
#include "screens/SceneCredits.h"
#include "screens/SceneHelp.h"
#include "screens/SceneLevelSelect.h"
#include "screens/SceneLogo.h"
#include "screens/SceneMenu.h"
#include "screens/SceneSettings.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

const char* const kDocumentsFolder = "/tilequill";

struct WebSession
{
    AppDelegate* app = nullptr;
    bool started = false;
    bool ended = false;
    bool storageKept = false;
    double lastFrame = 0.0; // seconds
    double nextDue = 0.0;   // seconds: when the pacing lets the next frame step
    int frames = 0;
    bool firstFrameReported = false;
    std::string screenReported; // the last "screen" line told to the page
    bool hidden = false;        // the page is hidden: nothing steps until it shows again
    bool loopPaused = false;    // the animation-frame loop is paused until a wake
    unsigned wakeTimer = 0;     // the wake timer that counts (earlier ones are ignored)
};

// A wait longer than this (about two animation frames) pauses the animation-frame loop: a timer
// steps the frame when it is due, and input, content arriving or the page shown resume the loop
// at once. The page then costs nothing between the frames of a still or slow screen.
constexpr double kPauseLongerThan = 0.03;

WebSession g_web;

double NowSeconds()
{
    return emscripten_get_now() / 1000.0;
}

} // namespace

// --- the page's side (JavaScript) -------------------------------------------------------------

// Mounts the documents folder on IndexedDB and reads what it holds; calls tq_web_storage_ready
// with 1 when the folder is kept by the browser, 0 when storage is refused (no IndexedDB, a
// private window, a full quota): the folder is then in memory only. Writes, renames and removals
// in the folder mark it for writing back (tq_web_sync).
extern "C" void tq_web_mount_storage(const char* folder);

// Writes the folder back to IndexedDB when something in it changed and no write-back runs.
extern "C" void tq_web_sync(int force);

extern "C" int tq_web_sync_busy(void);

// The page's lifecycle: hidden (another tab, a closed lid, the phone's home screen) and
// pagehide (closed, reloaded, left) send the game to the background; shown again resumes it.
extern "C" void tq_web_watch_page(void);

extern "C" void tq_web_page_event(const char* what, const char* detail);

extern "C" int tq_web_window_width(void);
extern "C" int tq_web_window_height(void);
extern "C" void tq_web_show_message(const char* title, const char* text);

extern "C" void tq_web_storage_notice(void);

// A parameter of the page's address (?server=...&log=...), "" when absent; the caller frees it.
extern "C" char* tq_web_query(const char* name);

// --- the game's side ----------------------------------------------------------------------------

namespace
{

void Say(const char* line)
{
    std::printf("tilequill: %s\n", line);
    std::fflush(stdout);
    DebugLogInfo("%s\n", line);
}

void ReportSave()
{
    if (!g_web.app)
        return;
    const std::string path = std::string(CKvFile::GetDocPath()) + kSaveFileName;
    if (g_web.app->getLastSaveResult() == 1)
    {
        std::printf("tilequill: game saved to %s\n", path.c_str());
        tq_web_page_event("saved", path.c_str());
    }
    else if (g_web.app->getLastSaveResult() == 0)
    {
        std::fprintf(stderr, "tilequill: could not save the game to %s; the last saved game is kept\n",
                     path.c_str());
        tq_web_page_event("save-failed", path.c_str());
    }
    std::fflush(stdout);
}

// The back key on the main menu ends the game, as on the desktop: saved and written back, and
// the page says how to play again.
void EndGame()
{
    if (g_web.ended)
        return;
    g_web.ended = true;
    if (!g_web.app->isInBackground())
    {
        g_web.app->applicationDidEnterBackground();
        ReportSave();
    }
    tq_web_sync(1);
    emscripten_cancel_main_loop();
    tq_web_show_message("Thanks for playing", "The game is saved. Reload the page to play again.");
}

// The screen shown and what a press there may open, for the page: it holds a press back until
// the content packages of the screens it can lead to have arrived. A line such as
// "category;maps=actors,books;current=actors;challenge=12,540,180,96;play=": the screen (logo,
// menu, category, map, game, help, credits, settings, other), the map pictures of the categories
// that are open, the current category's, where the daily challenge button is (window points:
// left, top, width, height) when a press there starts it (the game screen) from the category
// list, and where the menu's PLAY is. The game knows nothing of packages; the page maps these
// to them.
eng::Node* FindTagged(eng::Node* node, int tag)
{
    for (eng::Node* child : node->getChildren())
    {
        if (child->getTag() == tag)
            return child;
        if (eng::Node* found = FindTagged(child, tag))
            return found;
    }
    return nullptr;
}

// A tagged button's box in window points (left, top, width, height), grown by margin points on
// each side (a bouncing button's box changes with its scale); empty when it is not there.
std::string ButtonRect(eng::Node* screen, int tag, float margin)
{
    eng::Node* button = FindTagged(screen, tag);
    if (!button || !button->getParent())
        return "";
    const eng::Rect box = button->getBoundingBox();
    eng::Director* director = eng::Director::getInstance();
    const eng::Vec2 a = director->convertSceneToWindow(
        button->getParent()->convertToWorldSpace(eng::Vec2(box.getMinX(), box.getMinY())));
    const eng::Vec2 b = director->convertSceneToWindow(
        button->getParent()->convertToWorldSpace(eng::Vec2(box.getMaxX(), box.getMaxY())));
    char rect[64];
    std::snprintf(rect, sizeof(rect), "%d,%d,%d,%d", static_cast<int>(std::min(a.x, b.x) - margin),
                  static_cast<int>(std::min(a.y, b.y) - margin),
                  static_cast<int>(std::abs(b.x - a.x) + 1 + 2 * margin),
                  static_cast<int>(std::abs(b.y - a.y) + 1 + 2 * margin));
    return rect;
}

// What the screen line is made from. Looked at after every stepped frame, it is cheap (the
// scene's kind is worked out once per running scene); the line is built and sent only when one
// of these changes.
struct ScreenKey
{
    eng::Scene* scene = nullptr;
    eng::Node* layer = nullptr; // the screen's own layer in the scene, null for another kind
    const char* name = "other";
    unsigned unlocked = 0; // bit k: category k is open
    int current = 0;
    bool challenge = false;
    int frameWidth = 0, frameHeight = 0; // the window, which moves the buttons' boxes

    bool operator==(const ScreenKey& o) const
    {
        return scene == o.scene && layer == o.layer && std::strcmp(name, o.name) == 0 &&
               unlocked == o.unlocked && current == o.current && challenge == o.challenge &&
               frameWidth == o.frameWidth && frameHeight == o.frameHeight;
    }
};

ScreenKey g_screenKey;

// The running scene's kind: the first of its children that is one of the game's screens.
void FindScreen(ScreenKey& key)
{
    key.layer = nullptr;
    key.name = "other";
    if (!key.scene)
        return;
    for (eng::Node* child : key.scene->getChildren())
    {
        const char* name = nullptr;
        if (dynamic_cast<CSceneLogo*>(child))
            name = "logo";
        else if (dynamic_cast<CSceneMenu*>(child))
            name = "menu";
        else if (dynamic_cast<CSceneCategorySelect*>(child))
            name = "category";
        else if (dynamic_cast<CSceneLevelSelect*>(child))
            name = "map";
        else if (dynamic_cast<CSceneGame*>(child))
            name = "game";
        else if (dynamic_cast<CSceneHelp*>(child))
            name = "help";
        else if (dynamic_cast<CSceneCredits*>(child))
            name = "credits";
        else if (dynamic_cast<CSceneSettings*>(child))
            name = "settings";
        if (name)
        {
            key.layer = child;
            key.name = name;
            return;
        }
    }
}

ScreenKey CurrentScreenKey()
{
    ScreenKey key;
    eng::Director* director = eng::Director::getInstance();
    key.scene = director->getRunningScene();
    // The same scene with the same layer among its children (pointers compared, none followed:
    // the last frame's layer may be gone) is the same screen.
    bool same = false;
    if (key.scene && key.scene == g_screenKey.scene && g_screenKey.layer)
        for (eng::Node* child : key.scene->getChildren())
            same = same || child == g_screenKey.layer;
    if (same)
    {
        key.layer = g_screenKey.layer;
        key.name = g_screenKey.name;
    }
    else
    {
        FindScreen(key);
    }
    for (int k = 1; k < kNumCategories; ++k)
        if (g_bCategoryUnlocked[k])
            key.unlocked |= 1u << k;
    key.current = (g_nCurrentCategory > 0 && g_nCurrentCategory < kNumCategories) ? g_nCurrentCategory : 0;
    if (auto* list = dynamic_cast<CSceneCategorySelect*>(key.layer))
        key.challenge = list->IsChallengeAvailable();
    const eng::Size frame = director->getFrameSize();
    key.frameWidth = static_cast<int>(frame.width);
    key.frameHeight = static_cast<int>(frame.height);
    return key;
}

std::string DescribeScreen(const ScreenKey& key)
{
    std::string line = std::string(key.name) + ";maps=";
    bool first = true;
    for (int k = 1; k < kNumCategories; ++k)
    {
        if (!(key.unlocked & (1u << k)))
            continue;
        line += first ? "" : ",";
        line += g_pMapImageFiles[k];
        first = false;
    }
    line += ";current=";
    if (key.current > 0)
        line += g_pMapImageFiles[key.current];
    line += ";challenge=";
    if (key.challenge)
        line += ButtonRect(key.layer, kTagDailyChallenge, 0.f);
    // The menu's PLAY: a press there opens only the category list (elsewhere on the menu, the
    // settings and what they open).
    line += ";play=";
    if (dynamic_cast<CSceneMenu*>(key.layer))
        line += ButtonRect(key.layer, kTagMenuPlay, 12.f);
    return line;
}

void ReportScreen()
{
    const ScreenKey key = CurrentScreenKey();
    if (key == g_screenKey && !g_web.screenReported.empty())
        return;
    g_screenKey = key;
    std::string line = DescribeScreen(key);
    if (line == g_web.screenReported)
        return;
    g_web.screenReported = std::move(line);
    tq_web_page_event("screen", g_web.screenReported.c_str());
}

void Frame();

// The loop goes on at the browser's animation frames (a screen that moves at the frame rate).
void ResumeLoop()
{
    ++g_web.wakeTimer; // a pending wake timer is no longer wanted
    if (!g_web.loopPaused)
        return;
    g_web.loopPaused = false;
    emscripten_resume_main_loop();
}

void OnWakeTimer(void* which)
{
    if (reinterpret_cast<uintptr_t>(which) != g_web.wakeTimer || !g_web.loopPaused || g_web.hidden ||
        g_web.ended)
        return;
    g_web.nextDue = 0.0; // due now (the timer may fire a little before the clock says so)
    Frame();
}

// No frame is due for a while: the loop pauses and a timer steps the next one when it is due.
void PauseLoopFor(double seconds)
{
    if (!g_web.loopPaused)
    {
        emscripten_pause_main_loop();
        g_web.loopPaused = true;
    }
    ++g_web.wakeTimer;
    emscripten_async_call(OnWakeTimer, reinterpret_cast<void*>(static_cast<uintptr_t>(g_web.wakeTimer)),
                          std::max(1, static_cast<int>(seconds * 1000.0)));
}

// Input, content arriving, the page shown: the next animation frame looks at once.
void WakeLoop()
{
    if (g_web.started && !g_web.ended && !g_web.hidden)
        ResumeLoop();
}

void Frame()
{
    if (!g_web.started || g_web.ended)
        return;
    eng::Director* director = eng::Director::getInstance();
    const double now = NowSeconds();
    SDL_PumpEvents();
    const bool input = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    // Not due and nothing came in: this animation frame costs one look at the clock.
    if (!input && now < g_web.nextDue)
        return;
    if (!director->pollEvents() || director->isEndRequested())
    {
        EndGame();
        return;
    }
    double dt = now - g_web.lastFrame;
    g_web.lastFrame = now;
    dt = std::min(std::max(dt, 0.0), 0.1);
    if (director->isAnimating())
    {
        director->stepFrame(static_cast<float>(dt));
        ++g_web.frames;
    }
    else
    {
        eng::AutoreleasePool::getInstance()->clear();
    }
    if (director->isEndRequested())
    {
        EndGame();
        return;
    }
    // Spare time goes to what start-up left for later (the sound device, preloaded effects).
    const double spent = NowSeconds() - now;
    if (spent < 0.008)
        eng::AudioEngine::getInstance()->preparePending();
    const eng::FrameWait wait = director->nextFrameWait();
    // Due a little before the next animation frame that the wait reaches, so none is missed.
    g_web.nextDue = now + std::max(0.0, wait.seconds - 0.004);
    tq_web_sync(0);
    ReportScreen();
    if (wait.untilEvent || wait.seconds > kPauseLongerThan)
        PauseLoopFor(g_web.nextDue - NowSeconds());
    else
        ResumeLoop();
    if (!g_web.firstFrameReported && g_web.frames >= 2)
    {
        g_web.firstFrameReported = true;
        tq_web_page_event("running", "");
    }
}

void StartGame(bool storageKept)
{
    g_web.storageKept = storageKept;
    eng::FileUtils::getInstance()->setWritablePath(kDocumentsFolder);
    CKvFile::ResetPaths();
    // The day's log keeps errors and warnings; ?log=info adds the notes (moves, pauses, saves),
    // ?log=debug everything. Its lines show in the browser's console as well.
    char* level = tq_web_query("log");
    int mask = VeRev::kLogError | VeRev::kLogWarning;
    if (level && std::strcmp(level, "info") == 0)
        mask |= VeRev::kLogInfo;
    else if (level && std::strcmp(level, "debug") == 0)
        mask = ~0;
    std::free(level);
    VeRev::g_nLogLevel = mask;
    KvLimitLogFiles(7, 256 * 1024);
    const char* server = tq_web_query("server");
    if (server && *server)
    {
        if (KvSettingIsWebURL(server))
            KvSettingOverrideServerURL(server);
        else
            std::fprintf(stderr,
                         "tilequill: the server address %s is not an http or https address; ignored\n",
                         server);
    }
    std::free(const_cast<char*>(server));
    host::RegisterWebHostMethods();

    eng::FileUtils* files = eng::FileUtils::getInstance();
    // (What the first package holds: the others arrive after the start.)
    for (const char* needed : {"assets/data/categories.txt", "assets/images/hi/tilequill_logo.png"})
    {
        if (files->fullPathForFilename(needed).empty())
        {
            std::fprintf(stderr, "tilequill: the game's content is missing: %s\n", needed);
            tq_web_show_message("Tilequill cannot start",
                                "The game's content did not load. Reload the page.");
            return;
        }
    }
    eng::DirectorConfig config;
    config.backend = eng::Backend::Window;
    config.title = "Tilequill";
    config.width = tq_web_window_width();
    config.height = tq_web_window_height();
    eng::Director* director = eng::Director::getInstance();
    if (!director->init(config))
    {
        tq_web_show_message("Tilequill cannot start",
                            "This browser could not give the game a WebGL picture. Turn on hardware "
                            "acceleration or try another browser.");
        return;
    }
    g_web.app = new AppDelegate();
    if (!g_web.app->applicationDidFinishLaunching())
    {
        tq_web_show_message("Tilequill cannot start", GetStartupError());
        return;
    }
    if (!storageKept)
        tq_web_storage_notice();
    tq_web_watch_page();
    g_web.started = true;
    g_web.lastFrame = NowSeconds();
    g_web.nextDue = 0.0;
    Say(storageKept ? "started; the saved game is kept in this browser"
                    : "started; progress will not be kept");
}

} // namespace

extern "C"
{

    EMSCRIPTEN_KEEPALIVE void tq_web_storage_ready(int kept)
    {
        StartGame(kept != 0);
    }

    EMSCRIPTEN_KEEPALIVE void tq_web_page_hidden()
    {
        if (!g_web.started || g_web.ended || g_web.app->isInBackground())
            return;
        g_web.app->applicationDidEnterBackground();
        // Nothing steps while hidden: the loop waits for the page to show again.
        g_web.hidden = true;
        if (!g_web.loopPaused)
        {
            emscripten_pause_main_loop();
            g_web.loopPaused = true;
        }
        ++g_web.wakeTimer;
        Say("paused, sound off (the page was hidden)");
        ReportSave();
        // Now: a hidden page gets no animation frames, and a closed one none at all.
        tq_web_sync(1);
        tq_web_page_event("paused", "");
    }

    EMSCRIPTEN_KEEPALIVE void tq_web_page_shown()
    {
        if (!g_web.started || g_web.ended || !g_web.app->isInBackground())
            return;
        g_web.app->applicationWillEnterForeground();
        Say("resumed");
        g_web.hidden = false;
        g_web.nextDue = 0.0;
        g_web.lastFrame = NowSeconds();
        eng::Director::markDirty();
        ResumeLoop();
        tq_web_page_event("resumed", "");
    }

    // A content package's files are in place: what the content's paths resolved to is looked
    // at again (a file asked for before its package arrived was remembered as missing), and a
    // frame is due, in case the screen waits for it.
    EMSCRIPTEN_KEEPALIVE void tq_web_content_arrived()
    {
        eng::FileUtils::getInstance()->purgeCachedPaths();
        WakeLoop();
    }

    // The page saw input (a key, a pointer, a touch, the window resized): a paused loop looks
    // at once.
    EMSCRIPTEN_KEEPALIVE void tq_web_wake()
    {
        WakeLoop();
    }

    // For the page and its tests: frames stepped so far, and whether a write-back is pending.
    EMSCRIPTEN_KEEPALIVE int tq_web_frames()
    {
        return g_web.frames;
    }

    EMSCRIPTEN_KEEPALIVE int tq_web_storage_pending()
    {
        return tq_web_sync_busy();
    }

} // extern "C"

int main()
{
    // The main loop starts at once but steps nothing until the saved game has been read in.
    tq_web_mount_storage(kDocumentsFolder);
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
