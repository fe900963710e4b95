// The Director: backend, running scene, scene changes with an optional fade, the frame
// loop and the window's event pump.
#include "engine/Director.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/Touch.h"

namespace eng
{

bool Director::s_dirty = true;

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

bool Director::init(const DirectorConfig& config)
{
    if (m_renderer)
        shutdown();
    m_contentScale = config.contentScale > 0.f ? config.contentScale : 1.f;
    m_winSize = Size((float)config.width, (float)config.height);
    m_renderer = Renderer::create(config.backend, config.width, config.height, m_contentScale, config.title);
    if (!m_renderer)
        return false;
    m_endRequested = false;
    m_animating = true;
    m_paused = false;
    m_totalFrames = 0;
    m_drawnFrames = 0;
    s_dirty = true;
    return true;
}

Backend Director::getBackend() const
{
    return m_renderer ? m_renderer->backend() : Backend::Null;
}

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
        m_runningScene = nullptr;
        s->onExit();
        s->cleanup();
        s->release();
    }
    setNotificationNode(nullptr);
    m_fadeDuration = 0.f;
    TouchDispatcher::getInstance()->setDispatchEvents(true);
    // Drain until nothing is left: releasing one object may autorelease others.
    for (int i = 0; i < 8 && AutoreleasePool::getInstance()->size() > 0; ++i)
        AutoreleasePool::getInstance()->clear();
    BitmapLabel::purgeCachedData();
    SpriteFrameCache::purgeSharedSpriteFrameCache();
    TextureCache::purgeSharedTextureCache();
    for (int i = 0; i < 8 && AutoreleasePool::getInstance()->size() > 0; ++i)
        AutoreleasePool::getInstance()->clear();
    m_renderer.reset();
}

// --- scenes -------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene)
{
    if (!scene)
        return;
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

void Director::replaceScene(Scene* scene, float fadeSeconds)
{
    if (!scene)
        return;
    if (!m_runningScene)
    {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (m_nextScene)
        m_nextScene->release();
    m_nextScene = scene;
    if (fadeSeconds > 0.f)
    {
        m_fadeDuration = fadeSeconds;
        m_fadeElapsed = 0.0;
        m_fadeSwapped = false;
        TouchDispatcher::getInstance()->touchCancelled();
        TouchDispatcher::getInstance()->setDispatchEvents(false);
    }
}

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
    m_runningScene->onEnter();
    if (m_fadeDuration <= 0.f)
        m_runningScene->onEnterTransitionDidFinish();
    markDirty();
}

void Director::setNotificationNode(Node* node)
{
    if (node == m_notificationNode)
        return;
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
    if (m_renderer)
        return Size((float)m_renderer->pixelWidth(), (float)m_renderer->pixelHeight());
    return m_winSize * m_contentScale;
}

void Director::setContentScaleFactor(float scale)
{
    if (scale > 0.f)
        m_contentScale = scale;
}

Vec2 Director::convertToGL(const Vec2& viewPoint) const
{
    return Vec2(viewPoint.x, m_winSize.height - viewPoint.y);
}

Vec2 Director::convertToUI(const Vec2& glPoint) const
{
    return Vec2(glPoint.x, m_winSize.height - glPoint.y);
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

void Director::stepFrame(float dt)
{
    if (dt < 0.f)
        dt = 0.f;
    m_lastDt = dt;
    ++m_totalFrames;
    if (m_nextScene && m_fadeDuration <= 0.f)
        setNextScene();
    if (!m_paused)
        Scheduler::getInstance()->update(dt);
    if (m_fadeDuration > 0.f)
    {
        m_fadeElapsed += dt;
        double half = m_fadeDuration * 0.5;
        if (!m_fadeSwapped && m_fadeElapsed >= half - kActionTimeEpsilon)
        {
            setNextScene();
            m_fadeSwapped = true;
        }
        if (m_fadeElapsed >= m_fadeDuration - kActionTimeEpsilon)
        {
            m_fadeDuration = 0.f;
            TouchDispatcher::getInstance()->setDispatchEvents(true);
            if (m_runningScene)
                m_runningScene->onEnterTransitionDidFinish();
        }
        markDirty();
    }
    if (m_renderer && m_renderer->backend() != Backend::Null && s_dirty)
        drawNow();
    if (m_renderer && m_renderer->backend() == Backend::Null)
        s_dirty = false;
    AutoreleasePool::getInstance()->clear();
}

void Director::drawScene()
{
    if (m_renderer && m_renderer->backend() != Backend::Null)
        drawNow();
}

void Director::drawNow()
{
    Renderer& r = *m_renderer;
    r.beginFrame(m_clearColor);
    if (m_runningScene)
        m_runningScene->visit(r, AffineTransform::identity());
    if (m_notificationNode)
        m_notificationNode->visit(r, AffineTransform::identity());
    if (m_fadeDuration > 0.f)
    {
        double half = m_fadeDuration * 0.5;
        double k = m_fadeElapsed < half ? m_fadeElapsed / half : 1.0 - (m_fadeElapsed - half) / half;
        if (k < 0.0)
            k = 0.0;
        if (k > 1.0)
            k = 1.0;
        r.fillRect(Rect(0, 0, m_winSize.width, m_winSize.height),
                   Color4B(0, 0, 0, (uint8_t)(k * 255.0 + 0.5)));
    }
    r.endFrame();
    ++m_drawnFrames;
    s_dirty = false;
}

bool Director::pollEvents()
{
    if (!m_renderer || m_renderer->backend() != Backend::Window)
        return true;
    SDL_Event e;
    TouchDispatcher* touches = TouchDispatcher::getInstance();
    while (SDL_PollEvent(&e))
    {
        if (m_eventObserver)
            m_eventObserver(&e);
        switch (e.type)
        {
        case SDL_QUIT:
            m_endRequested = true;
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                touches->touchBegan(convertToGL(Vec2((float)e.button.x, (float)e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if ((e.motion.state & SDL_BUTTON_LMASK) && touches->hasActiveTouch())
                touches->touchMoved(convertToGL(Vec2((float)e.motion.x, (float)e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                touches->touchEnded(convertToGL(Vec2((float)e.button.x, (float)e.button.y)));
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                  e.key.keysym.sym == SDLK_AC_BACK))
                KeypadDispatcher::getInstance()->dispatchBackClicked();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event)
            {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                markDirty();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                touches->touchCancelled();
                break;
            default:
                break;
            }
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
            {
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
    }
    return true;
}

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
        if (dt > 0.1)
            dt = 0.1; // a stall must not make animations jump
        if (m_animating)
            stepFrame((float)dt);
        else
            AutoreleasePool::getInstance()->clear();
        auto next = frameStart +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_interval));
        std::this_thread::sleep_until(next);
    }
}

} // namespace eng
