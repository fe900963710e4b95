// Launch, background, foreground and shutdown handlers.

#include "AppDelegate.h"

#include "Globals.h"
#include "KvScreen.h"
#include "KvSoundManager.h"
#include "Settings.h"

#include "KvLog.h"
#include "screens/SceneLogo.h"

#include "engine/Director.h"
#include "engine/Layer.h"

static AppDelegate::SceneFactory& firstSceneFactory()
{
    static AppDelegate::SceneFactory s_factory;
    return s_factory;
}

void AppDelegate::SetFirstSceneFactory(SceneFactory factory)
{
    firstSceneFactory() = std::move(factory);
}

eng::Scene* AppDelegate::CreateDefaultFirstScene()
{
    return CSceneLogo::scene();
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
    if (!scene)
        scene = CreateDefaultFirstScene();
    if (!scene)
    {
        KvReport("the first screen cannot be shown; its pictures or fonts are missing");
        scene = eng::Scene::create();
    }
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
