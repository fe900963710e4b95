// The Director: backend, running scene, scene changes with an optional fade, the frame
// loop and the window's event pump.
#include "engine/Director.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <numeric>
#include <thread>

#include "engine/Action.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Navigation.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/Touch.h"

namespace eng
{

// Starts true so that the first frame is drawn. stepFrame draws whenever it is set, and it also
// counts as work that keeps the loop at full rate.
bool Director::s_dirty = true;
// A weaker request than s_dirty: it leads to a draw only when idleDrawAllowed() agrees, and it
// does not reset the count of quiet frames.
bool Director::s_idleDirty = false;
// Copied into m_lastingMoving each frame, where it lets idle drawing go on past the policy's
// stopSeconds.
bool Director::s_lastingDirty = false;
int Director::s_idleDepth = 0;
int Director::s_lastingDepth = 0;

namespace
{
// Frames of nothing moving before the loop drops to the idle tick (a quarter of a second:
// a state machine stepping through a few invisible states keeps its pace).
constexpr unsigned kQuietAfterFrames = 15;
// Longest sleep of a resting loop, so the scheduler still runs about ten times a second when no
// event arrives.
constexpr double kIdleTickSeconds = 0.1;
// Sleep while animation is stopped. No frame is stepped then, so waking only serves the event pump
// and the autorelease pool.
constexpr double kBackgroundTickSeconds = 0.25;

// A monotonic clock, so changes of the system time do not disturb the pacing. Only differences
// between two readings mean anything.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

Director* Director::getInstance()
{
    static Director director;
    return &director;
}

Scheduler* Director::getScheduler() const
{
    return Scheduler::getInstance();
}
ActionManager* Director::getActionManager() const
{
    return ActionManager::getInstance();
}
TouchDispatcher* Director::getTouchDispatcher() const
{
    return TouchDispatcher::getInstance();
}
KeypadDispatcher* Director::getKeypadDispatcher() const
{
    return KeypadDispatcher::getInstance();
}
TextureCache* Director::getTextureCache() const
{
    return TextureCache::getInstance();
}

bool Director::init(Backend backend, int widthPoints, int heightPoints)
{
    DirectorConfig c;
    c.backend = backend;
    c.width = widthPoints;
    c.height = heightPoints;
    return init(c);
}

// Can be called again: a director with a renderer is shut down first. On failure m_renderer stays
// null, which the drawing, event and waiting code checks for.
bool Director::init(const DirectorConfig& config)
{
    if (m_renderer)
        shutdown();
    m_contentScale = config.contentScale > 0.f ? config.contentScale : 1.f;
    m_winSize = Size((float)config.width, (float)config.height);
    m_frameSize = m_winSize;
    m_designW = m_designH = 0;
    // Frame and scene sizes are still equal here, so this gives a scale of 1 and no bars.
    fitView();
    m_renderer = Renderer::create(config.backend, config.width, config.height, m_contentScale, config.title);
    if (!m_renderer)
        return false;
    // Missing controller support is only reported; the game still starts with mouse and keyboard.
    if (config.backend == Backend::Window && config.gameControllers && !enableGameControllers())
        std::fprintf(stderr, "engine: game controllers are not available: %s\n", SDL_GetError());
    m_endRequested = false;
    m_animating = true;
    m_paused = false;
    m_totalFrames = 0;
    m_drawnFrames = 0;
    s_dirty = true;
    s_idleDirty = s_lastingDirty = false;
    m_idlePolicy = IdlePolicy();
    // Only a real window slows down when idle. Headless runs keep stepping and drawing at the full
    // rate, so their frames do not depend on when input came.
    m_idlePolicy.enabled = config.backend == Backend::Window;
    m_sinceInput = 0.0;
    m_sinceIdleDraw = 0.0;
    m_quietFrames = 0;
    m_idleMoving = m_lastingMoving = false;
    m_waitingForEvent = m_wokenByInput = false;
    m_lastFrameStart = steadySeconds();
    return true;
}

Backend Director::getBackend() const
{
    return m_renderer ? m_renderer->backend() : Backend::Null;
}

// Takes things down in order of dependence: touches, scenes, notification node, controllers,
// pooled objects, caches and last the renderer. Scenes must go before the caches so that their
// references to textures are dropped first.
void Director::shutdown()
{
    TouchDispatcher::getInstance()->touchCancelled();
    if (m_nextScene)
    {
        m_nextScene->release();
        m_nextScene = nullptr;
    }
    if (m_runningScene)
    {
        Scene* s = m_runningScene;
        // Cleared before the exit callbacks, so code they run no longer finds a running scene, and
        // a scene change they ask for does not meet the one being torn down.
        m_runningScene = nullptr;
        s->onExit();
        s->cleanup();
        s->release();
    }
    setNotificationNode(nullptr);
    m_fadeDuration = 0.f;
    // A fade switches touch dispatch off. If it was cut short here, nobody else would switch it on
    // again.
    TouchDispatcher::getInstance()->setDispatchEvents(true);
    FocusNavigator::getInstance()->reset();
    closeGameControllers();
    if (m_backdropTexture)
    {
        m_backdropTexture->release();
        m_backdropTexture = nullptr;
    }
    m_backdropTried = false;
    // Drain until nothing is left: releasing one object may autorelease others.
    for (int i = 0; i < 8 && AutoreleasePool::getInstance()->size() > 0; ++i)
        AutoreleasePool::getInstance()->clear();
    BitmapLabel::purgeCachedData();
    FontCache::getInstance()->releaseSpares();
    SpriteFrameCache::purgeSharedSpriteFrameCache();
    TextureCache::purgeSharedTextureCache();
    TextureCache::getInstance()->releaseSpares();
    // Purging the caches may autorelease more objects, so the pool is drained again while the
    // renderer still exists.
    for (int i = 0; i < 8 && AutoreleasePool::getInstance()->size() > 0; ++i)
        AutoreleasePool::getInstance()->clear();
    m_renderer.reset();
}

// --- scenes -------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene)
{
    if (!scene)
        return;
    // Only the first scene starts at once. With one already running, the change waits for the
    // frame loop like any other replacement.
    if (m_runningScene)
    {
        replaceScene(scene);
        return;
    }
    scene->retain();
    m_runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    markDirty();
}

void Director::replaceScene(Scene* scene)
{
    replaceScene(scene, 0.f);
}

// Only records the change; stepFrame makes it. Without a fade the swap comes at the start of the
// next frame, so the scene that called this is not destroyed in the middle of its own update. A
// later call before the swap replaces the waiting scene.
void Director::replaceScene(Scene* scene, float fadeSeconds)
{
    if (!scene)
        return;
    if (!m_runningScene)
    {
        runWithScene(scene);
        return;
    }
    // The new scene is retained before the waiting one is released, so passing the same scene
    // twice does not destroy it.
    scene->retain();
    if (m_nextScene)
        m_nextScene->release();
    m_nextScene = scene;
    // A call without a fade leaves a running one alone: the scene is then swapped in at that
    // fade's midpoint or, if that has passed, after the fade ends.
    if (fadeSeconds > 0.f)
    {
        m_fadeDuration = fadeSeconds;
        m_fadeElapsed = 0.0;
        m_fadeSwapped = false;
        TouchDispatcher::getInstance()->touchCancelled();
        // Touches stay off for the whole fade, so neither the leaving nor the half-shown scene can
        // be pressed. stepFrame turns them on again at the end.
        TouchDispatcher::getInstance()->setDispatchEvents(false);
    }
}

// Makes the swap. The old scene leaves completely before the new one enters, and its release comes
// before the caches settle so that its pictures count as unused.
void Director::setNextScene()
{
    if (!m_nextScene)
        return;
    TouchDispatcher::getInstance()->touchCancelled();
    Scene* old = m_runningScene;
    m_runningScene = m_nextScene;
    m_nextScene = nullptr;
    if (old)
    {
        old->onExit();
        old->cleanup();
        old->release();
    }
    // Lets waitForNextFrame return free heap pages once more, after the new screen has come to
    // rest.
    m_heapTrimmed = false;
    // What the old screen alone used goes now; what the new one shows stays cached.
    FontCache::getInstance()->settleSpares();
    TextureCache::getInstance()->settleSpares();
    m_runningScene->onEnter();
    // During a fade this call is left to stepFrame, which makes it when the fade is over.
    if (m_fadeDuration <= 0.f)
        m_runningScene->onEnterTransitionDidFinish();
    markDirty();
}

// The director keeps its own reference to this node, which is drawn above whichever scene is
// running and survives scene changes.
void Director::setNotificationNode(Node* node)
{
    if (node == m_notificationNode)
        return;
    // The new node is retained before the old one is released, in case the old one holds the last
    // reference to it.
    if (node)
        node->retain();
    if (m_notificationNode)
    {
        if (m_notificationNode->isRunning())
            m_notificationNode->onExit();
        m_notificationNode->release();
    }
    m_notificationNode = node;
    if (node)
    {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

// --- window -------------------------------------------------------------------------------

Size Director::getWinSizeInPixels() const
{
    if (!m_renderer)
        return m_winSize * m_contentScale;
    // Without a design shape or bars the scene fills the frame, and the renderer's own pixel size
    // is exact. Otherwise the scene's size is multiplied by the scale the renderer really uses.
    if (!hasDesignShape() && m_frameSize == m_winSize)
        return Size((float)m_renderer->pixelWidth(), (float)m_renderer->pixelHeight());
    return m_winSize * m_renderer->contentScale();
}

// Only stored here; a renderer that already exists keeps its scale, and the next init with a
// config sets this value anew. Zero and negative scales are ignored.
void Director::setContentScaleFactor(float scale)
{
    if (scale > 0.f)
        m_contentScale = scale;
}

// Turns a y that runs down from the top into one that runs up from the bottom. The flip is its own
// inverse, so convertToUI has the same formula.
Vec2 Director::convertToGL(const Vec2& viewPoint) const
{
    return Vec2(viewPoint.x, m_winSize.height - viewPoint.y);
}

Vec2 Director::convertToUI(const Vec2& glPoint) const
{
    return Vec2(glPoint.x, m_winSize.height - glPoint.y);
}

void Director::setDesignShape(int width, int height)
{
    // A zero or negative side removes the shape, and the scenes take the whole frame again.
    if (width <= 0 || height <= 0)
    {
        m_designW = m_designH = 0;
        m_winSize = m_frameSize;
        fitView();
        markDirty();
        return;
    }
    m_designW = width;
    m_designH = height;
    // Whole steps of the reduced shape (3 by 4 for 768 by 1024), so both axes scale alike.
    int g = std::gcd(width, height);
    int stepW = width / g, stepH = height / g;
    // The number of whole steps that fit on both axes. For 768 by 1024, g is 256 and a step is 3
    // by 4; a frame of 1024 by 768 holds min(341, 192) = 192 steps, a box of 576 by 768.
    int steps = std::min((int)m_frameSize.width / stepW, (int)m_frameSize.height / stepH);
    if (steps >= 1)
    {
        m_winSize = Size((float)(stepW * steps), (float)(stepH * steps));
    }
    else
    {
        // Not even one step fits, which happens when the sides share no large divisor. 1001 by 997
        // in a frame of 800 by 600 gives k of about 0.602 and a box of about 602.4 by 600.
        float k = std::min(m_frameSize.width / (float)stepW, m_frameSize.height / (float)stepH);
        m_winSize = Size(stepW * k, stepH * k);
    }
    fitView();
    markDirty();
}

void Director::setFrameSize(int widthPoints, int heightPoints)
{
    if (widthPoints <= 0 || heightPoints <= 0)
        return;
    Size frame((float)widthPoints, (float)heightPoints);
    if (frame == m_frameSize)
        return;
    // The renderer is resized first. If it refuses, the sizes here stay as they were and still
    // agree with it.
    if (m_renderer && !m_renderer->resize(widthPoints, heightPoints))
    {
        std::fprintf(stderr, "engine: cannot follow the window to %d x %d points\n", widthPoints,
                     heightPoints);
        return;
    }
    // Only the frame changes. m_winSize stays, so scenes keep their layout and fitView scales
    // their box into the new window.
    m_frameSize = frame;
    fitView();
    markDirty();
}

// The scenes' box, scaled to fit the frame and centred on whole points. Exactly 1 when the
// box fits as it is, so a window of the box's own size draws pixel for pixel.
void Director::fitView()
{
    // A scene without area would lead to a division by zero below, so the view covers the frame at
    // scale 1.
    if (m_winSize.width <= 0.f || m_winSize.height <= 0.f)
    {
        m_viewScale = 1.f;
        m_viewRect = Rect(Vec2(0, 0), m_frameSize);
        return;
    }
    float s = std::min(m_frameSize.width / m_winSize.width, m_frameSize.height / m_winSize.height);
    // The box must fit on both axes and fall less than 4 points short on at least one. A box of
    // 576 by 768 in a frame of 1024 by 770 keeps scale 1 instead of 1.0026 and sits at (224, 1).
    bool fitsAsItIs =
        m_winSize.width <= m_frameSize.width && m_winSize.height <= m_frameSize.height &&
        (m_frameSize.width - m_winSize.width < 4.f || m_frameSize.height - m_winSize.height < 4.f);
    if (fitsAsItIs)
        s = 1.f; // the box of the start-up window, a step of the shape short of it at most
    float w = m_winSize.width * s, h = m_winSize.height * s;
    m_viewScale = s;
    m_viewRect =
        Rect(std::floor((m_frameSize.width - w) * 0.5f), std::floor((m_frameSize.height - h) * 0.5f), w, h);
}

// Maps scene points to frame points with y running up. The two conversions below use the same
// scale and offset, so what is drawn and what is pressed stay in step.
AffineTransform Director::getViewTransform() const
{
    AffineTransform t;
    t.a = t.d = m_viewScale;
    t.tx = m_viewRect.getMinX();
    t.ty = m_viewRect.getMinY();
    return t;
}

// Flips y within the frame, removes the bars and undoes the scale. With a frame of 1024 by 768 and
// a box 576 wide at x 224, the window point (300, 100) becomes (76, 668). Points on a bar give
// coordinates outside the scene.
Vec2 Director::convertWindowToScene(const Vec2& windowPoint) const
{
    float fy = m_frameSize.height - windowPoint.y;
    return Vec2((windowPoint.x - m_viewRect.getMinX()) / m_viewScale,
                (fy - m_viewRect.getMinY()) / m_viewScale);
}

Vec2 Director::convertSceneToWindow(const Vec2& scenePoint) const
{
    float fx = m_viewRect.getMinX() + scenePoint.x * m_viewScale;
    float fy = m_viewRect.getMinY() + scenePoint.y * m_viewScale;
    return Vec2(fx, m_frameSize.height - fy);
}

bool Director::isInsideView(const Vec2& windowPoint) const
{
    float fy = m_frameSize.height - windowPoint.y;
    // Left and top edges belong to the box, right and bottom edges do not. Because y is flipped,
    // the open and closed ends are swapped for fy: window y 0 in a frame 768 high gives fy 768,
    // which is inside.
    return windowPoint.x >= m_viewRect.getMinX() && windowPoint.x < m_viewRect.getMaxX() &&
           fy > m_viewRect.getMinY() && fy <= m_viewRect.getMaxY();
}

void Director::setBackdrop(const std::string& picture, uint8_t washAlpha)
{
    if (picture == m_backdropPicture && washAlpha == m_backdropWash)
        return;
    m_backdropPicture = picture;
    m_backdropWash = washAlpha;
    if (m_backdropTexture)
    {
        m_backdropTexture->release();
        m_backdropTexture = nullptr;
    }
    // Lets the next drawBackdrop load the new picture. Nothing is loaded here, so a window without
    // bars never reads it.
    m_backdropTried = false;
    markDirty();
}

// --- frames -------------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds)
{
    if (seconds > 0.0)
        m_interval = seconds;
}

void Director::startAnimation()
{
    m_animating = true;
    markDirty();
}

void Director::resume()
{
    m_paused = false;
    markDirty();
}

// Restarts the idle timers, which brings the loop back to full rate. If the loop was asleep
// waiting for an event, this also tells stepFrame to shorten the step that covers the sleep.
void Director::noteUserActivity()
{
    m_sinceInput = 0.0;
    m_quietFrames = 0;
    if (m_waitingForEvent)
        m_wokenByInput = true;
}

// The longer of the requested interval and the renderer's refresh interval, since drawing faster
// than the display gains nothing: 1/120 s asked for with a refresh of 1/60 s gives 1/60 s.
double Director::frameInterval() const
{
    return std::max(m_interval, m_renderer ? m_renderer->refreshInterval() : 0.0);
}

// Decides whether movement marked as idle may be drawn now: freely soon after input, then at
// slowRate, and after stopSeconds only if something is marked as lasting.
bool Director::idleDrawAllowed() const
{
    if (!m_idlePolicy.enabled || m_sinceInput < m_idlePolicy.fullRateSeconds)
        return true;
    if (m_idlePolicy.stopSeconds > 0.f && m_sinceInput >= m_idlePolicy.stopSeconds && !m_lastingMoving)
        return false;
    // The small slack absorbs rounding in the summed steps, which could otherwise put a draw off
    // by a whole frame. At a slowRate of 10 a draw is due after 0.0999 s.
    return m_idlePolicy.slowRate > 0.f && m_sinceIdleDraw >= 1.0 / m_idlePolicy.slowRate - 1e-4;
}

// One frame in a fixed order: scene change, update, focus, fade, drawing, then the bookkeeping
// that decides how long the loop may sleep.
void Director::stepFrame(float dt)
{
    if (dt < 0.f)
        dt = 0.f;
    // The loop slept until this input: the time asleep passed with nothing moving, so what the
    // input starts (a glide, a fade, a popup) begins with one frame's step, not a sleep's worth.
    if (m_wokenByInput)
        dt = std::min(dt, (float)frameInterval());
    m_wokenByInput = false;
    m_lastDt = dt;
    ++m_totalFrames;
    if (m_renderer && m_renderer->backend() == Backend::Window)
        m_lastFrameStart = steadySeconds(); // the pacing clock; headless frames keep none
    m_sinceInput += dt;
    m_sinceIdleDraw += dt;
    // The swap comes before the update, so the new scene gets its first step and its first drawing
    // in the same frame.
    if (m_nextScene && m_fadeDuration <= 0.f)
        setNextScene();
    if (!m_paused)
        Scheduler::getInstance()->update(dt);
    // Runs after the scheduler and even while the game is paused.
    FocusNavigator::getInstance()->update();
    if (m_fadeDuration > 0.f)
    {
        m_fadeElapsed += dt;
        double half = m_fadeDuration * 0.5;
        // The scene changes at the midpoint, when the black cover is full: a fade of 1 s swaps at
        // 0.5 s and ends at 1 s. m_fadeSwapped keeps this to one swap per fade.
        if (!m_fadeSwapped && m_fadeElapsed >= half - kActionTimeEpsilon)
        {
            setNextScene();
            m_fadeSwapped = true;
        }
        if (m_fadeElapsed >= m_fadeDuration - kActionTimeEpsilon)
        {
            // Set to zero before the callback, so a scene that asks for another faded change from
            // there starts a new fade that is not overwritten.
            m_fadeDuration = 0.f;
            TouchDispatcher::getInstance()->setDispatchEvents(true);
            if (m_runningScene)
                m_runningScene->onEnterTransitionDidFinish();
        }
        markDirty();
    }
    if (m_idlePolicy.enabled) // the pacing's bookkeeping; tests and the bot run without it
    {
        // Must be worked out before drawNow, which clears s_dirty. Idle movement is left out on
        // purpose, so it does not hold the loop at full rate by itself.
        const bool working = s_dirty || m_fadeDuration > 0.f || m_nextScene ||
                             ActionManager::getInstance()->workingCount() > 0;
        m_quietFrames = working ? 0 : m_quietFrames + 1;
    }
    // Kept for nextFrameWait, which runs after the drawing has cleared the flags. m_lastingMoving
    // must also be current before idleDrawAllowed reads it just below.
    m_idleMoving = s_idleDirty;
    m_lastingMoving = s_lastingDirty;
    if (m_renderer && m_renderer->backend() != Backend::Null &&
        (s_dirty || (s_idleDirty && idleDrawAllowed())))
        drawNow();
    // This backend draws nothing, so the flags that drawNow would clear are cleared here.
    if (m_renderer && m_renderer->backend() == Backend::Null)
        s_dirty = s_idleDirty = s_lastingDirty = false;
    // Remembers whether the coming wait can end on an event, so that input found by the next event
    // pump counts as having woken the loop.
    m_waitingForEvent = m_idlePolicy.enabled && nextFrameWait().untilEvent;
    // Comes last, so objects autoreleased during the frame live until it has been drawn.
    AutoreleasePool::getInstance()->clear();
}

// Draws even when nothing is marked dirty, and has the renderer treat its last frame as lost
// first.
void Director::drawScene()
{
    if (m_renderer && m_renderer->backend() != Backend::Null)
    {
        m_renderer->invalidateFrame();
        drawNow();
    }
}

// Draws and clears every redraw request. The flags are reset after the contents are drawn, so
// marks made while drawing do not ask for another frame.
void Director::drawNow()
{
    Renderer& r = *m_renderer;
    r.beginFrame(m_clearColor);
    drawFrameContents(r);
    r.endFrame();
    ++m_drawnFrames;
    s_dirty = false;
    s_idleDirty = s_lastingDirty = false;
    m_sinceIdleDraw = 0.0;
}

// The bars around the view box: the backdrop picture tiled from the box's centre, a wash of
// the clear colour over it and a soft shadow under the box.
void Director::drawBackdrop(Renderer& r)
{
    Rect frame(Vec2(0, 0), m_frameSize);
    if (m_viewRect.getMinX() <= 0.f && m_viewRect.getMinY() <= 0.f &&
        m_viewRect.getMaxX() >= frame.getMaxX() && m_viewRect.getMaxY() >= frame.getMaxY())
        return; // no bars
    if (!m_backdropTried && !m_backdropPicture.empty())
    {
        // Set before the attempt, so a picture that cannot be loaded is tried and reported once,
        // not every frame.
        m_backdropTried = true;
        if (Texture2D* t = TextureCache::getInstance()->addImage(m_backdropPicture))
        {
            t->retain();
            m_backdropTexture = t;
        }
        else
        {
            std::fprintf(stderr, "engine: the backdrop picture %s cannot be loaded; the bars stay plain\n",
                         m_backdropPicture.c_str());
        }
    }
    auto* tex = static_cast<Texture2D*>(m_backdropTexture);
    // Sizes under 1 are refused because they divide and step the tiling below; a zero size would
    // never leave the loops.
    if (tex && tex->getContentSize().width >= 1.f && tex->getContentSize().height >= 1.f)
    {
        float tw = tex->getContentSize().width, th = tex->getContentSize().height;
        float cx = m_viewRect.getMidX(), cy = m_viewRect.getMidY();
        // Steps back from the centre by whole tiles until the frame's edge is covered, so that
        // four tiles meet at the centre. With cx 512 and a tile 200 wide, three steps back give
        // -88.
        float x0 = cx - std::ceil(cx / tw) * tw, y0 = cy - std::ceil(cy / th) * th;
        std::vector<Quad> quads;
        Color4B white(255, 255, 255, 255);
        for (float y = y0; y < frame.getMaxY(); y += th)
            for (float x = x0; x < frame.getMaxX(); x += tw)
            {
                Quad q;
                q.bl = {Vec2(x, y), white, 0, 1};
                q.br = {Vec2(x + tw, y), white, 1, 1};
                q.tl = {Vec2(x, y + th), white, 0, 0};
                q.tr = {Vec2(x + tw, y + th), white, 1, 0};
                quads.push_back(q);
            }
        r.drawQuads(tex, BlendMode::None, quads.data(), quads.size());
        // Drawn in the clear colour with washAlpha: 0 leaves the picture as it is, and 255 hides
        // it.
        if (m_backdropWash > 0)
            r.fillRect(frame, Color4B(m_clearColor.r, m_clearColor.g, m_clearColor.b, m_backdropWash));
    }
    // Twelve nested rectangles, each very faint and moved 2 points down. They overlap most next to
    // the box and least 12 points out, which makes the soft edge.
    for (int i = 12; i >= 1; --i)
    {
        float e = (float)i;
        r.fillRect(Rect(m_viewRect.getMinX() - e, m_viewRect.getMinY() - e - 2.f,
                        m_viewRect.size.width + 2 * e, m_viewRect.size.height + 2 * e),
                   Color4B(0, 0, 0, 14));
    }
    // Covers the middle of the shadow and the tiles, so the scene starts on the plain clear colour
    // as it does without bars.
    r.fillRect(m_viewRect, Color4B(m_clearColor.r, m_clearColor.g, m_clearColor.b, 255));
}

// Shared by the screen and captureFrame, so a captured picture matches what is shown. The order
// sets what covers what: scene, notification node, fade, focus mark.
void Director::drawFrameContents(Renderer& r)
{
    drawBackdrop(r);
    AffineTransform view = getViewTransform();
    // Keeps anything a scene draws outside its box off the bars.
    r.setClip(m_viewRect);
    if (m_runningScene)
        m_runningScene->visit(r, view);
    if (m_notificationNode)
        m_notificationNode->visit(r, view);
    if (m_fadeDuration > 0.f)
    {
        double half = m_fadeDuration * 0.5;
        // Rises from 0 to 1 in the first half and falls back in the second. In a fade of 1 s, 0.25
        // s gives 0.5 and an alpha of 128, and 0.5 s gives full black.
        double k = m_fadeElapsed < half ? m_fadeElapsed / half : 1.0 - (m_fadeElapsed - half) / half;
        if (k < 0.0)
            k = 0.0;
        if (k > 1.0)
            k = 1.0;
        r.fillRect(m_viewRect, Color4B(0, 0, 0, (uint8_t)(k * 255.0 + 0.5)));
    }
    FocusNavigator::getInstance()->draw(r, view);
    r.clearClip();
}

// Renders the current state into a target of its own and reads that back. The redraw flags and the
// frame count are untouched, so a capture does not disturb the pacing.
bool Director::captureFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    if (!m_renderer || m_renderer->backend() == Backend::Null)
        return false;
    Renderer& r = *m_renderer;
    if (r.pushTarget(r.pixelWidth(), r.pixelHeight()) == 0)
        return false;
    r.clearTarget(m_clearColor);
    drawFrameContents(r);
    bool ok = r.readPixels(rgba, width, height);
    // Runs whether or not the read worked, so later drawing goes to the screen again.
    r.popTarget();
    return ok;
}

bool Director::pollEvents()
{
    // Without a window the queue is pumped only if controllers are enabled. Returning true means
    // carry on; false comes only from a quit event.
    if (!m_renderer || (m_renderer->backend() != Backend::Window && !m_controllersEnabled))
        return true;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!handleEvent(&e))
            return false;
    return true;
}

namespace
{

// The keyboard's and the pads' navigation keys (Tab with Shift is Previous, below).
const struct
{
    SDL_Keycode key;
    NavKey nav;
} kNavKeys[] = {{SDLK_UP, NavKey::Up},         {SDLK_KP_8, NavKey::Up},         {SDLK_DOWN, NavKey::Down},
                {SDLK_KP_2, NavKey::Down},     {SDLK_LEFT, NavKey::Left},       {SDLK_KP_4, NavKey::Left},
                {SDLK_RIGHT, NavKey::Right},   {SDLK_KP_6, NavKey::Right},      {SDLK_TAB, NavKey::Next},
                {SDLK_RETURN, NavKey::Accept}, {SDLK_KP_ENTER, NavKey::Accept}, {SDLK_SPACE, NavKey::Accept}};
// The B button is absent because handleEvent treats it as the back key.
const struct
{
    uint8_t button;
    NavKey nav;
} kNavButtons[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, NavKey::Up},
                   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, NavKey::Down},
                   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, NavKey::Left},
                   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, NavKey::Right},
                   {SDL_CONTROLLER_BUTTON_A, NavKey::Accept},
                   {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, NavKey::Previous},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, NavKey::Next}};

// A key of the keyboard as a navigation key; false for any other key.
bool navKeyFor(const SDL_KeyboardEvent& key, NavKey& out)
{
    if (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))
        return false; // the desktop's shortcuts (Alt+Tab and the like)
    for (const auto& k : kNavKeys)
        if (k.key == key.keysym.sym)
        {
            // Shift only changes the meaning of Tab; with the other keys it makes no difference.
            out = (k.nav == NavKey::Next && (key.keysym.mod & KMOD_SHIFT)) ? NavKey::Previous : k.nav;
            return true;
        }
    return false;
}

bool navKeyForButton(uint8_t button, NavKey& out)
{
    for (const auto& b : kNavButtons)
        if (b.button == button)
        {
            out = b.nav;
            return true;
        }
    return false;
}

// The left stick works as a d-pad: a push past 60 % presses, letting it back under 30 %
// releases, so a resting stick never drifts the focus.
int s_stick[2] = {0, 0};
// SDL axis values reach 32767, and 30 % of that is 9830. The stick's press threshold in
// handleEvent, 19660, is 60 %.
constexpr int kStickRestZone = 9830; // 30 % of a stick's or trigger's travel

// Whether an event is the player's doing, which wakes the loop's idle animations: the mouse,
// the keyboard, a pad, a touch screen, the window. A stick or trigger counts only past its
// rest zone, so a pad lying on the desk with a trembling stick lets the game sleep; what the
// system says on its own (a clipboard changed, a pad's battery or sensors, sound devices)
// does not count.
bool isPlayerInput(const SDL_Event& e)
{
    switch (e.type)
    {
    case SDL_JOYAXISMOTION:
        return std::abs((int)e.jaxis.value) >= kStickRestZone;
    case SDL_CONTROLLERAXISMOTION:
        return std::abs((int)e.caxis.value) >= kStickRestZone;
    case SDL_QUIT:
    case SDL_WINDOWEVENT:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_MULTIGESTURE:
    case SDL_DOLLARGESTURE:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Director::handleEvent(const void* sdlEvent)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // The observer sees every event first, including quit and those nothing below handles.
    if (m_eventObserver)
        m_eventObserver(&e);
    // Anything the player does (a mouse moved over the window, a pad touched) wakes the picture.
    if (isPlayerInput(e))
        noteUserActivity();
    TouchDispatcher* touches = TouchDispatcher::getInstance();
    FocusNavigator* focus = FocusNavigator::getInstance();
    NavKey key;
    switch (e.type)
    {
    case SDL_QUIT:
        m_endRequested = true;
        return false;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
        {
            focus->pointerUsed();
            Vec2 at((float)e.button.x, (float)e.button.y);
            if (isInsideView(at))
                touches->touchBegan(convertWindowToScene(at)); // a press on a bar is no touch
        }
        break;
    case SDL_MOUSEMOTION:
        // Only a drag that began as a touch is followed, so a press on a bar starts nothing. The
        // pointer may leave the box during the drag.
        if ((e.motion.state & SDL_BUTTON_LMASK) && touches->hasActiveTouch())
            touches->touchMoved(convertWindowToScene(Vec2((float)e.motion.x, (float)e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        // Sent even from outside the box, so a touch that began inside still ends when the button
        // is let go over a bar.
        if (e.button.button == SDL_BUTTON_LEFT)
            touches->touchEnded(convertWindowToScene(Vec2((float)e.button.x, (float)e.button.y)));
        break;
    case SDL_MOUSEWHEEL:
    {
        // Notches away from the player are positive, whatever the desktop's natural scrolling.
        float notches = e.wheel.preciseY != 0.f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        Vec2 at((float)e.wheel.mouseX, (float)e.wheel.mouseY);
        if (notches != 0.f && isInsideView(at))
        {
            focus->pointerUsed();
            touches->scrollWheel(convertWindowToScene(at), notches);
        }
        break;
    }
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
            e.key.keysym.sym == SDLK_AC_BACK)
        {
            // Holding the key down goes back once, not once per repeat. Navigation keys below do
            // pass their repeats on.
            if (!e.key.repeat)
                KeypadDispatcher::getInstance()->dispatchBackClicked();
        }
        else if (navKeyFor(e.key, key))
        {
            focus->keyPressed(key, e.key.repeat != 0);
        }
        break;
    case SDL_KEYUP:
        if (navKeyFor(e.key, key))
            focus->keyReleased(key);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
            KeypadDispatcher::getInstance()->dispatchBackClicked();
        else if (navKeyForButton(e.cbutton.button, key))
            focus->keyPressed(key);
        break;
    case SDL_CONTROLLERBUTTONUP:
        if (navKeyForButton(e.cbutton.button, key))
            focus->keyReleased(key);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        {
            int axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
            int v = e.caxis.value;
            // Between the two thresholds the old direction is kept. A stick at 25000 gives 1,
            // stays 1 at 15000 and becomes 0 at 9000, so trembling near one threshold does not
            // send repeated presses. SDL's y axis is positive downwards.
            int dir = v > 19660 ? 1 : v < -19660 ? -1 : (std::abs(v) < 9830 ? 0 : s_stick[axis]);
            if (dir != s_stick[axis])
            {
                s_stick[axis] = dir;
                if (dir != 0)
                    focus->keyPressed(axis == 0 ? (dir > 0 ? NavKey::Right : NavKey::Left)
                                                : (dir > 0 ? NavKey::Down : NavKey::Up));
            }
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // In an added event, which is a device index; in a removed event it is the instance id.
        // That is why the instance id is looked up here and compared directly below.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            bool known = false;
            for (void* p : m_controllers)
                known = known || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                     static_cast<SDL_GameController*>(p))) == id;
            if (known)
                SDL_GameControllerClose(pad); // opened twice: SDL counts references
            else
                m_controllers.push_back(pad);
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it)
        {
            auto* pad = static_cast<SDL_GameController*>(*it);
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which)
            {
                SDL_GameControllerClose(pad);
                // The erase invalidates the iterator, so the loop must end right after it.
                m_controllers.erase(it);
                break;
            }
        }
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            setFrameSize(e.window.data1, e.window.data2);
            // Done even when setFrameSize changed nothing, because the window's contents may still
            // need drawing again.
            m_renderer->invalidateFrame();
            markDirty();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            m_renderer->invalidateFrame(); // what the window showed may be gone
            markDirty();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The button may be released over another window and never reported here, which would
            // leave the touch hanging.
            touches->touchCancelled();
            break;
        default:
            break;
        }
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
        {
            // Minimising can send both a minimised and a hidden event. The flag makes sure each
            // change calls its callback once, and the way back does the same.
            if (!m_inBackground)
            {
                m_inBackground = true;
                if (m_onBackground)
                    m_onBackground();
            }
        }
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        {
            if (m_inBackground)
            {
                m_inBackground = false;
                if (m_onForeground)
                    m_onForeground();
            }
        }
        break;
    default:
        break;
    }
    return true;
}

// Can be called again without effect. The flag keeps the subsystem's start paired with the one
// stop in closeGameControllers.
bool Director::enableGameControllers()
{
    if (m_controllersEnabled)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    m_controllersEnabled = true;
    return true; // pads already plugged in arrive as added events with the next pump
}

int Director::getGameControllerCount() const
{
    return (int)m_controllers.size();
}

void Director::closeGameControllers()
{
    // Pads are closed before their subsystem stops. The stick state is reset too, so a direction
    // held now does not block the first push after controllers are enabled again.
    for (void* p : m_controllers)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(p));
    m_controllers.clear();
    s_stick[0] = s_stick[1] = 0;
    if (m_controllersEnabled)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_controllersEnabled = false;
    }
}

// Returns how long to wait and whether an event may end the wait early. stepFrame uses it to see
// whether the loop is about to sleep, and waitForNextFrame to do the waiting.
FrameWait Director::nextFrameWait() const
{
    FrameWait w;
    const double interval = frameInterval();
    if (!m_animating)
    {
        w.seconds = kBackgroundTickSeconds; // in the background only the window's events matter
        w.untilEvent = true;
        return w;
    }
    const bool idleAtFullRate =
        m_idleMoving && (!m_idlePolicy.enabled || m_sinceInput < m_idlePolicy.fullRateSeconds);
    // Full pace while anything worked within the last 15 frames or idle movement follows recent
    // input. Here the wait is not cut short by events.
    if (!m_idlePolicy.enabled || m_quietFrames < kQuietAfterFrames || idleAtFullRate)
    {
        w.seconds = interval;
        return w;
    }
    w.untilEvent = true;
    w.seconds = kIdleTickSeconds;
    const bool stopped = m_idlePolicy.stopSeconds > 0.f && m_sinceInput >= m_idlePolicy.stopSeconds;
    // Idle movement can only shorten the tick: a slowRate of 20 gives 0.05 s, while 5 would give
    // 0.2 s and so stays at 0.1 s.
    if (m_idleMoving && (!stopped || m_lastingMoving) && m_idlePolicy.slowRate > 0.f)
        w.seconds = std::min(w.seconds, 1.0 / m_idlePolicy.slowRate);
    return w;
}

void Director::waitForNextFrame()
{
    if (!m_renderer || m_renderer->backend() != Backend::Window)
        return;
    const FrameWait w = nextFrameWait();
    // Counted from the start of the frame, so the time spent updating and drawing comes out of the
    // wait. With animation stopped no frame sets that start, so the wait counts from now.
    const double deadline = m_animating ? m_lastFrameStart + w.seconds : steadySeconds() + w.seconds;
    // Spare time goes to what start-up left for later, one piece at a time: the sound device
    // and the preloaded effects. (Pictures decode when first drawn: decoding every preloaded
    // sheet ahead would hold memory for effects that may never show.)
    while (m_animating && deadline - steadySeconds() > 0.008 && AudioEngine::getInstance()->preparePending())
    {
    }
    // Once a screen has come to rest and that work is done, the heap's free pages go back
    // to the system: loading frees much (files read and decoded, the last screen's
    // pictures) that would otherwise stay resident; so again at rest after the renderer has
    // freed another megabyte (copies and pictures it no longer needs).
    const size_t freed = m_renderer->freedBytes();
    if ((!m_heapTrimmed || freed - m_freedAtTrim >= kTrimAfterFreedBytes) && m_animating && w.untilEvent &&
        AudioEngine::getInstance()->pendingCount() == 0)
    {
        m_heapTrimmed = true;
        m_freedAtTrim = freed;
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
    // Measured afresh, because the preloading and trimming above have used some of the time.
    const double left = deadline - steadySeconds();
    if (left <= 0.0)
        return;
    // Rounds down but waits at least 1 ms, so a small remainder does not turn into a busy loop.
    const int ms = std::max(1, (int)(left * 1000.0));
    if (w.untilEvent)
        SDL_WaitEventTimeout(nullptr, ms); // nothing moves: an event or the tick wakes us
    else
        SDL_Delay((Uint32)ms); // events wait for the next frame: the picture keeps the display's pace
}

// Runs until a quit event or an end request. Each pass handles events first, so input takes effect
// in the frame stepped right after it.
void Director::mainLoop()
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!m_endRequested)
    {
        auto frameStart = Clock::now();
        if (!pollEvents())
            break;
        double dt = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        // Steps longer than 0.1 s are cut to it: after a stall of 2 s the scene moves on by 0.1 s.
        if (dt > 0.1)
            dt = 0.1; // a stall must not make animations jump
        if (m_animating)
            stepFrame((float)dt);
        else
            AutoreleasePool::getInstance()->clear();
        if (m_renderer && m_renderer->backend() == Backend::Window)
            waitForNextFrame();
        else
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(m_interval)));
    }
}

} // namespace eng
