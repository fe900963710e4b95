// The application lifecycle on the off-screen engine: launch builds the state and runs the
// first scene (or builds that scene first when it needs no state), going to the background
// saves (only once start-up finished) and pauses sound, coming back resumes, and shutdown
// releases the sounds and the framework.

#include "AppDelegate.h"
#include "GameStart.h"
#include "HostMethods.h"

#include "Globals.h"
#include "KvFile.h"
#include "KvHostBridge.h"
#include "KvSoundManager.h"
#include "Settings.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

namespace
{

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class LifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.ok());
        CKvFile::ResetPaths();
        CKvHostBridge::Clear();
        host::RegisterDesktopHostMethods();
        AppDelegate::SetFirstSceneFactory(
            [this]
            {
                m_firstScene = eng::Scene::create();
                return m_firstScene;
            });
        m_docs = m_harness.documentsDir();
    }
    void TearDown() override
    {
        AppDelegate::SetFirstSceneFactory(nullptr);
        CKvHostBridge::Clear();
        CKvFile::ResetPaths();
    }
    std::string saved() const { return m_docs + "tquill1.dat"; }
    std::string backup() const { return m_docs + "backup_tquill1.dat"; }

    eng::TestHarness m_harness{768, 1024};
    std::string m_docs;
    eng::Scene* m_firstScene = nullptr;
};

TEST_F(LifecycleTest, BackgroundBeforeStartUpFinishedSavesNothing)
{
    g_bSafeToSaveData = false;
    AppDelegate app; // never launched
    app.applicationDidEnterBackground();
    EXPECT_EQ(app.getLastSaveResult(), -1);
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    EXPECT_FALSE(fileExists(saved()));
    EXPECT_FALSE(fileExists(backup()));
    app.applicationWillEnterForeground();
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
}

TEST_F(LifecycleTest, AFirstSceneDrawnFirstIsBuiltBeforeTheStateWhichIsCompleteWhenLaunchReturns)
{
    // What the scene saw when it was built: the asset folders and version, no saved game yet.
    bool builtBeforeState = false;
    bool versionKnown = false;
    AppDelegate::SetFirstSceneFactory(
        [this, &builtBeforeState, &versionKnown]
        {
            builtBeforeState = !g_bSafeToSaveData && !fileExists(saved());
            versionKnown = g_szVersion[0] != '\0';
            m_firstScene = eng::Scene::create();
            return m_firstScene;
        },
        true);
    {
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_TRUE(builtBeforeState);
        EXPECT_TRUE(versionKnown);
        // Before any frame of the scene runs: the saved game written, the sounds made.
        EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), m_firstScene);
        EXPECT_TRUE(g_bSafeToSaveData);
        EXPECT_TRUE(fileExists(saved()));
        EXPECT_EQ(CKvSoundManager::SharedSoundManager()->GetSoundCount(), kNumCommonSounds);
    }
    // A scene drawn first that cannot be built still fails the start, after the same state.
    AppDelegate::SetFirstSceneFactory([] { return nullptr; }, true);
    {
        AppDelegate app;
        EXPECT_FALSE(app.applicationDidFinishLaunching());
        EXPECT_FALSE(g_bSafeToSaveData);
        EXPECT_NE(std::string(GetStartupError()).find("the first screen cannot be built"), std::string::npos);
    }
}

TEST_F(LifecycleTest, LaunchBackgroundForegroundAndShutdown)
{
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    {
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        m_harness.step();
        EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), m_firstScene);
        EXPECT_TRUE(g_bSafeToSaveData);
        EXPECT_DOUBLE_EQ(eng::Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
        EXPECT_FALSE(eng::Director::getInstance()->isPopupNotify());
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
        // The generated sounds: the first is the streamed music, the rest are effects.
        for (int i = 0; i < kNumCommonSounds; ++i)
        {
            ASSERT_NE(g_pSoundList[i], nullptr) << g_szCommonSounds[i];
            EXPECT_EQ(g_pSoundList[i]->IsMusic(), i == 0) << g_szCommonSounds[i];
        }
        EXPECT_EQ(CKvSoundManager::SharedSoundManager()->GetSoundCount(), kNumCommonSounds);

        // Start-up wrote a fresh game; remove it to see the background save make it again.
        ASSERT_EQ(std::remove(saved().c_str()), 0);
        std::remove(backup().c_str());
        g_nNumCoins = 1234;
        app.applicationDidEnterBackground();
        EXPECT_EQ(app.getLastSaveResult(), 1);
        EXPECT_TRUE(fileExists(saved()));
        EXPECT_TRUE(fileExists(backup()));
        EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);

        app.applicationWillEnterForeground();
        EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);

        // What was saved is what the player had.
        g_nNumCoins = 0;
        CSettings settings;
        ASSERT_TRUE(settings.LoadBinary("tquill1.dat"));
        EXPECT_EQ(g_nNumCoins, 1234);
    }
    // Shutdown released the sounds and the framework.
    for (CKvSound* sound : g_pSoundList)
        EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(g_pAnalytics, nullptr);
    EXPECT_FALSE(CKvSoundManager::SharedSoundManager()->IsInitialised());
    EXPECT_EQ(CKvSoundManager::SharedSoundManager()->GetSoundCount(), 0);
}

TEST_F(LifecycleTest, MissingSoundFilesLeaveEmptyHandles)
{
    // Only the source tree: the data files are there, the generated sounds are not.
    eng::FileUtils::getInstance()->setSearchRoots({TQ_SOURCE_DIR});
    {
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        m_harness.step(3);
        for (CKvSound* sound : g_pSoundList)
            EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(CKvSoundManager::SharedSoundManager()->GetSoundCount(), 0);
        app.applicationDidEnterBackground();
        EXPECT_EQ(app.getLastSaveResult(), 1);
    }
    eng::FileUtils::getInstance()->resetSearchRoots();
}

} // namespace
