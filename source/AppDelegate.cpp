// Launch, background, foreground and shutdown handlers.

#include "AppDelegate.h"

#include "GameStart.h"
#include "Globals.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSoundManager.h"
#include "Settings.h"
#include "SceneMakers.h"
#include "screens/SceneTable.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/LoadReport.h"

#include <string>

static AppDelegate::SceneFactory& firstSceneFactory()
{
    static AppDelegate::SceneFactory s_factory;
    return s_factory;
}

static bool& firstSceneDrawnFirst()
{
    static bool s_drawnFirst = false;
    return s_drawnFirst;
}

void AppDelegate::SetFirstSceneFactory(SceneFactory factory, bool drawnFirst)
{
    firstSceneFactory() = std::move(factory);
    firstSceneDrawnFirst() = firstSceneFactory() && drawnFirst;
}

// The first screen is built from files the game cannot do without (its fonts, backgrounds and
// sheets): a black window would say nothing, so the start stops naming what failed.
static bool StopWithoutFirstScene()
{
    std::string why = eng::describeLoadFailures();
    SetStartupError(why.empty() ? "the first screen cannot be built"
                                : "the first screen cannot be built: " + why);
    KvReport("%s", GetStartupError());
    g_bSafeToSaveData = false; // nothing was played: the saved game stays as it is
    return false;
}

eng::Scene* AppDelegate::CreateDefaultFirstScene()
{
    return CreateScene(eScene::Logo);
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
    m_bLaunched = true;
    // A game that cannot start (its message is already reported) runs no scene at all.
    eng::clearLoadFailures();
    if (firstSceneDrawnFirst())
    {
        // The window's first picture waits only for what the scene shows; the phrase lists,
        // the saved game and the sounds are loaded behind it, before its first frame runs.
        InitGlobalServices();
        RegisterScenes();
        eng::Scene* scene = firstSceneFactory()();
        if (scene)
        {
            director->runWithScene(scene);
            if (director->getBackend() == eng::Backend::Window)
                director->drawScene();
        }
        if (!InitGlobalState())
            return false;
        return scene ? true : StopWithoutFirstScene();
    }
    if (!InitGlobals())
        return false;
    RegisterScenes();

    eng::Scene* scene = nullptr;
    if (firstSceneFactory())
        scene = firstSceneFactory()();
    else
        scene = CreateDefaultFirstScene();
    if (!scene)
        return StopWithoutFirstScene();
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
