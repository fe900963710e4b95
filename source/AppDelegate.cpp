// Launch, background, foreground and shutdown handlers.

#include "AppDelegate.h"

#include "Globals.h"
#include "KvScreen.h"
#include "KvSoundManager.h"
#include "Settings.h"

#include "engine/Director.h"
#include "engine/Layer.h"

#if __has_include("SceneLogo.h")
#include "SceneLogo.h"
#define TQ_HAS_LOGO_SCENE 1
#else
#define TQ_HAS_LOGO_SCENE 0
#endif

static AppDelegate::SceneFactory& firstSceneFactory()
{
    static AppDelegate::SceneFactory s_factory;
    return s_factory;
}

void AppDelegate::SetFirstSceneFactory(SceneFactory factory)
{
    firstSceneFactory() = std::move(factory);
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    if (!m_bLaunched)
        return;
    UnloadGlobals();
    VeRevShutdown();
}

bool AppDelegate::applicationDidFinishLaunching()
{
    // The host has already given the director its window (or off-screen surface).
    eng::Director* director = eng::Director::getInstance();
    VeRevInit(768, 1024);
    director->setAnimationInterval(1.0 / 60.0);
    director->setPopupNotify(false);
    InitGlobals();
    m_bLaunched = true;

    eng::Scene* scene = nullptr;
    if (firstSceneFactory())
        scene = firstSceneFactory()();
#if TQ_HAS_LOGO_SCENE
    if (!scene)
        scene = CSceneLogo::scene();
#endif
    if (!scene)
        scene = eng::Scene::create();
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    eng::Director::getInstance()->stopAnimation();
    CKvSoundManager::SharedSoundManager()->Pause();
    m_bInBackground = true;
    if (!g_bSafeToSaveData)
    {
        m_nLastSaveResult = -1;
        return;
    }
    // A failed save leaves the previous file and backup as they were.
    CSettings settings;
    bool saved = settings.SaveBinary(kSaveFileName);
    if (saved)
        settings.SaveBackup(kSaveFileName);
    m_nLastSaveResult = saved ? 1 : 0;
}

void AppDelegate::applicationWillEnterForeground()
{
    eng::Director::getInstance()->startAnimation();
    CKvSoundManager::SharedSoundManager()->Resume();
    m_bInBackground = false;
}
