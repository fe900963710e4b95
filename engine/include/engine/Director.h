// Director: owns the backend, the running scene and the frame loop.
//
// Frame: stepFrame(dt) = pending scene change, Scheduler::update(dt) (actions, then updates),
// the scene transition, drawing, then the autorelease pool drain. Drawing happens only when
// something visible changed since the last drawn frame (a node property, a running action,
// a live particle, a scene change) or a redraw was asked for; a still screen costs almost
// nothing. The Null backend never draws.
// Scenes: runWithScene starts the first scene; replaceScene swaps at the start of the next
// frame (the old scene gets onExit and cleanup, then the new one onEnter); replaceScene with
// a fade darkens to black over the first half of the duration, swaps, and lightens over the
// second half; touches are ignored during the fade. The director retains the running scene.
// Lifecycle: init(...) once (TestHarness does it for tests), shutdown() at the end (exits the
// scene, purges caches, drains the pool, closes the backend). Failure: init returns false
// when the backend cannot start; a Window failure is reported, the caller may fall back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Types.h"

namespace eng
{

class ActionManager;
class KeypadDispatcher;
class Node;
class Scene;
class Scheduler;
class TextureCache;
class TouchDispatcher;

// How the window's frame loop spends nothing it need not. A frame is drawn only when
// something visible changed; with nothing moving the loop sleeps until an event or the idle
// tick (a tenth of a second, so the game's timers keep running). Idle animations (actions
// marked with setIdleAnimation, RepeatForever, endless particle emitters, changes made
// under an IdleChanges) draw at the full rate for fullRateSeconds after the last input,
// then at slowRate frames a second; after stopSeconds without input they are not drawn
// until the player returns (their time keeps running), except lasting ones (a hint), which
// go on at slowRate. Other changes always draw.
struct IdlePolicy
{
    bool enabled = true;
    float fullRateSeconds = 3.f;
    float slowRate = 15.f;
    float stopSeconds = 20.f; // 0: never stop
};

// How long the window's loop waits after a frame began, and whether an event ends the wait.
struct FrameWait
{
    double seconds = 0.0;
    bool untilEvent = false;
};

struct DirectorConfig
{
    Backend backend = Backend::Offscreen;
    int width = 768; // window size in points
    int height = 1024;
    float contentScale = 1.f; // pixels per point
    std::string title = "Tilequill";
    // The window backend opens SDL's game-controller subsystem in init (about 1 ms); false
    // leaves it to the caller's enableGameControllers, for a first picture that waits for less.
    bool gameControllers = true;
};

class Director
{
public:
    static Director* getInstance();

    bool init(const DirectorConfig& config);
    bool init(Backend backend, int widthPoints, int heightPoints);
    void shutdown();
    bool isInitialised() const { return m_renderer != nullptr; }
    Backend getBackend() const;
    Renderer* getRenderer() const { return m_renderer.get(); }
    // The shared subsystems (the same objects as their getInstance()).
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    TouchDispatcher* getTouchDispatcher() const;
    KeypadDispatcher* getKeypadDispatcher() const;
    TextureCache* getTextureCache() const;

    // --- scenes ---------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Through black over fadeSeconds (the game uses 0.2 s). 0 = at once.
    void replaceScene(Scene* scene, float fadeSeconds);
    void replaceSceneWithFade(Scene* scene, float fadeSeconds = 0.2f) { replaceScene(scene, fadeSeconds); }
    // The scene shown now (the outgoing one during the first half of a fade).
    Scene* getRunningScene() const { return m_runningScene; }
    bool isSendCleanupToScene() const { return true; }
    bool isInTransition() const { return m_fadeDuration > 0.f; }

    // --- window and view ------------------------------------------------------------------
    // The scenes' window: its size in points and in pixels (the content scale factor is
    // pixels per point). Without a design shape it is the whole window; with one it is the
    // view box inside the window (below).
    Size getWinSize() const { return m_winSize; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const { return m_winSize; }
    float getContentScaleFactor() const { return m_contentScale; }
    void setContentScaleFactor(float scale);
    // Scene point as seen from the top (y down, points) to a scene point (y up), and back.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    // The real window (the frame), in points.
    Size getFrameSize() const { return m_frameSize; }
    // Scenes laid out for one shape (a portrait design) see a window of that shape: the
    // largest box of it that fits the frame with whole points, centred. The rest of the
    // frame, the bars, shows the backdrop; nothing of a scene is drawn there. The box's size
    // in points is fixed from here on, so layouts are made once; when the frame changes
    // (resize, full screen) the box is scaled to fit it again. 0 by 0 turns the box off.
    void setDesignShape(int width, int height);
    bool hasDesignShape() const { return m_designW > 0 && m_designH > 0; }
    // The window was resized to this many points (the window backend calls it on its own;
    // tests and the host may too). Sizes of zero or less are ignored.
    void setFrameSize(int widthPoints, int heightPoints);
    // The view box in frame points (origin bottom-left) and frame points per scene point.
    Rect getViewRect() const { return m_viewRect; }
    float getViewScale() const { return m_viewScale; }
    // Scene points to frame points (origin bottom-left): the transform scenes are drawn with.
    AffineTransform getViewTransform() const;
    // A window point as the window reports it (origin top-left, y down) to a scene point
    // (origin bottom-left, y up), and back.
    Vec2 convertWindowToScene(const Vec2& windowPoint) const;
    Vec2 convertSceneToWindow(const Vec2& scenePoint) const;
    // Whether a window point (y down) lies on the view box rather than on a bar.
    bool isInsideView(const Vec2& windowPoint) const;
    // A picture (a path the file utilities resolve) tiled over the bars at its own size in
    // points, under a wash of the clear colour at washAlpha. Empty: the clear colour only.
    void setBackdrop(const std::string& picture, uint8_t washAlpha = 0);
    const std::string& getBackdrop() const { return m_backdropPicture; }
    // Draws a whole frame as the window shows it (backdrop, scene, overlays) into rgba rows,
    // top first, at the frame's pixel size. False on the Null backend.
    bool captureFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    void setClearColor(const Color4B& color)
    {
        m_clearColor = color;
        markDirty();
    }

    // --- frame loop -------------------------------------------------------------------------
    // Seconds per frame the main loop aims for (default 1/60).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_interval; }
    // Stops/restarts stepping the scene (the host calls these when the window is hidden);
    // events are still pumped while stopped.
    void stopAnimation() { m_animating = false; }
    void startAnimation();
    bool isAnimating() const { return m_animating; }
    // Freezes scheduled updates and actions (drawing continues).
    void pause() { m_paused = true; }
    void resume();
    bool isPaused() const { return m_paused; }
    // Asks the main loop to finish (the back key on the main menu).
    void end() { m_endRequested = true; }
    bool isEndRequested() const { return m_endRequested; }

    // One frame with a fixed dt (tests, the host's own loop). When input has just ended a
    // sleep of the loop (nothing moved while it slept), dt is held to one frame interval.
    void stepFrame(float dt);
    // Runs frames until end(): pumps window events, steps with the measured frame time
    // (capped at 0.1 s so a stall does not jump animations), paced by waitForNextFrame.
    void mainLoop();
    // Window backend: sleeps until the next frame is due (the display's refresh interval
    // after the last frame began while something moves; otherwise until an event arrives
    // or the idle tick), using spare time to open the sound device and decode preloaded
    // effects. Other backends return at once: tests and the bot run flat out.
    void waitForNextFrame();
    // What waitForNextFrame does now: the frame interval while something moves, the idle
    // slow rate or tick (ended by an event) while only idle animations run or nothing does.
    FrameWait nextFrameWait() const;
    // The idle rules of the loop; the Window backend uses the defaults, the others none
    // (every changed frame draws). Tests switch them on to check them.
    void setIdlePolicy(const IdlePolicy& policy) { m_idlePolicy = policy; }
    const IdlePolicy& getIdlePolicy() const { return m_idlePolicy; }
    // The player did something (touch, key, wheel, mouse motion, a pad, a window event): idle
    // animations come alive at the full rate. Touches and the back key call it themselves.
    // When it ends a wait for an event, the next frame steps at most one frame interval.
    void noteUserActivity();
    // Seconds of frame time since the last input.
    double getSecondsSinceInput() const { return m_sinceInput; }
    // Frames in a row in which nothing visible changed and nothing but idle animations ran.
    unsigned getQuietFrames() const { return m_quietFrames; }
    // Pumps SDL events through handleEvent; false when the window was closed. On the
    // other backends it pumps only when game controllers are enabled, else returns true.
    bool pollEvents();
    // One SDL event (a const SDL_Event*): the mouse becomes touches (mapped through the view
    // box; a press on a bar is no touch), Escape and Backspace the back key, navigation keys
    // and game-controller buttons go to the focus navigator, window size changes refit the
    // view, controllers are opened and closed as they come and go. False for a quit event.
    bool handleEvent(const void* sdlEvent);
    // Opens SDL's game-controller subsystem (the window backend does it itself unless its
    // config says not to) so pads plugged in now or later are used. False when SDL cannot start it.
    bool enableGameControllers();
    // Pads opened now.
    int getGameControllerCount() const;
    // Draws the current scene now, whether or not anything changed.
    void drawScene();
    // Something visible changed; the next frame draws (at the idle rate when marked by an
    // idle animation, see IdleChanges).
    static void markDirty()
    {
        if (s_idleDepth > 0)
        {
            s_idleDirty = true;
            if (s_lastingDepth > 0)
                s_lastingDirty = true;
        }
        else
            s_dirty = true;
    }
    static bool isDirty() { return s_dirty || s_idleDirty; }

    unsigned getTotalFrames() const { return m_totalFrames; }
    // Frames actually drawn (the redraw-only-when-changed counter).
    unsigned getDrawnFrames() const { return m_drawnFrames; }
    // Frame time given to the last stepFrame.
    float getDeltaTime() const { return m_lastDt; }

    // A node that lives outside the scenes and is updated and drawn over every scene
    // (the sound manager attaches here). Retained; null detaches.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return m_notificationNode; }

    // Window backend: sees every SDL event (as a const SDL_Event*) before the engine maps it,
    // for hosts that want more than touches and the back key.
    void setEventObserver(std::function<void(const void* sdlEvent)> observer)
    {
        m_eventObserver = std::move(observer);
    }
    // Window backend: called when the window is minimised or hidden, and when it comes back
    // (the game pauses sound and saves on the first, resumes on the second).
    void setLifecycleCallbacks(std::function<void()> didEnterBackground,
                               std::function<void()> willEnterForeground)
    {
        m_onBackground = std::move(didEnterBackground);
        m_onForeground = std::move(willEnterForeground);
    }

    // Turns off/on an on-screen pop-up for files that cannot be found. This engine shows
    // none; a file that cannot be loaded is always reported on stderr (LoadReport.h).
    void setPopupNotify(bool on) { m_popupNotify = on; }
    bool isPopupNotify() const { return m_popupNotify; }

private:
    friend class IdleChanges;
    Director() = default;
    void setNextScene();
    void drawNow();
    bool idleDrawAllowed() const;
    double frameInterval() const; // the longer of the animation and refresh intervals

    std::unique_ptr<Renderer> m_renderer;
    Scene* m_runningScene = nullptr; // retained
    Scene* m_nextScene = nullptr;    // retained until swapped in
    Node* m_notificationNode = nullptr;
    float m_fadeDuration = 0.f; // > 0 while a fade runs
    double m_fadeElapsed = 0.0;
    bool m_fadeSwapped = false;
    void fitView();
    void drawFrameContents(Renderer& r);
    void drawBackdrop(Renderer& r);
    void closeGameControllers();

    Size m_winSize;
    Size m_frameSize;
    int m_designW = 0, m_designH = 0;
    Rect m_viewRect;
    float m_viewScale = 1.f;
    std::string m_backdropPicture;
    uint8_t m_backdropWash = 0;
    Ref* m_backdropTexture = nullptr; // retained Texture2D, loaded at the first draw
    bool m_backdropTried = false;
    bool m_controllersEnabled = false;
    std::vector<void*> m_controllers; // SDL_GameController*
    float m_contentScale = 1.f;
    Color4B m_clearColor{0, 0, 0, 255};
    double m_interval = 1.0 / 60.0;
    bool m_animating = true;
    bool m_paused = false;
    bool m_endRequested = false;
    bool m_popupNotify = true;
    unsigned m_totalFrames = 0;
    unsigned m_drawnFrames = 0;
    float m_lastDt = 0.f;
    bool m_inBackground = false;
    std::function<void(const void*)> m_eventObserver;
    std::function<void()> m_onBackground, m_onForeground;
    IdlePolicy m_idlePolicy;
    double m_sinceInput = 0.0;    // frame time since the last input
    double m_sinceIdleDraw = 0.0; // frame time since idle animations last drew
    unsigned m_quietFrames = 0;
    bool m_idleMoving = false;      // idle animations changed the picture in the last frame
    bool m_lastingMoving = false;   // lasting ones among them did
    double m_lastFrameStart = 0.0;  // steady seconds when the last frame began
    bool m_waitingForEvent = false; // the loop sleeps until an event after the last frame
    bool m_wokenByInput = false;    // input ended that sleep
    bool m_heapTrimmed = false;     // the running screen's rest gave free memory back
    size_t m_freedAtTrim = 0;       // the renderer's freedBytes() then
    static constexpr size_t kTrimAfterFreedBytes = 1u << 20;
    static bool s_dirty;
    static bool s_idleDirty;
    static bool s_lastingDirty; // changes made by lasting idle animations
    static int s_idleDepth;
    static int s_lastingDepth;
};

// While one lives, the visible changes made count as idle animation (see IdlePolicy): the
// engine wraps idle actions and endless emitters in one; the layers above may wrap an
// endless animation of their own (a looping sprite sheet). on = false does nothing.
class IdleChanges
{
public:
    explicit IdleChanges(bool on = true, bool lasting = false) : m_on(on), m_lasting(on && lasting)
    {
        if (m_on)
            ++Director::s_idleDepth;
        if (m_lasting)
            ++Director::s_lastingDepth;
    }
    ~IdleChanges()
    {
        if (m_on)
            --Director::s_idleDepth;
        if (m_lasting)
            --Director::s_lastingDepth;
    }
    IdleChanges(const IdleChanges&) = delete;
    IdleChanges& operator=(const IdleChanges&) = delete;

private:
    bool m_on;
    bool m_lasting;
};

} // namespace eng
