// The logo and loading screen: the server data and the ad service started as the start-up
// orders them (the desktop answers at once that no video is available), the loading bar
// filling one preload entry a frame, at least two seconds of logo, then the main menu; and the
// whole start from the application's launch reaching the menu in a bounded number of frames,
// with every preloaded file read as what it is (sheet or particle file) and none failing.

#include "ScreenFixture.h"

#include "AppDelegate.h"
#include "KvAds.h"

#include "engine/FileUtils.h"
#include "engine/LoadReport.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

#include <filesystem>
#include <system_error>

using namespace screenfx;

namespace
{

int s_nVideoErrors = 0;

void OnVideoError()
{
    ++s_nVideoErrors;
}

class LogoTest : public ScreenTest
{
protected:
    LogoTest() { m_bLogoStartsServerData = true; }
    void SetUp() override
    {
        ScreenTest::SetUp();
        CKvAds::Reset();
        s_nVideoErrors = 0;
        CKvAds::SetVideoHandlers(nullptr, &OnVideoError, nullptr);
    }
    void TearDown() override
    {
        CKvAds::SetVideoHandlers(nullptr, nullptr, nullptr);
        CKvAds::Reset();
        ScreenTest::TearDown();
    }
};

TEST_F(LogoTest, StartsTheServicesFillsTheBarAndHoldsTwoSeconds)
{
    g_dwCheckForUpdateTime = 12345;
    g_nDataBuildNum = 7;
    eng::clearLoadFailures();
    m_harness.run(CSceneLogo::scene());
    CSceneLogo* logo = RunningLayer<CSceneLogo>();
    ASSERT_TRUE(logo);
    float seconds = kDt; // the frame run() stepped
    // First frame: the server data is started with the game's numbers, the check is due.
    EXPECT_EQ(logo->GetState(), eLogoState::InitAds);
    EXPECT_EQ(g_dwCheckForUpdateTime, 0u);
    EXPECT_EQ(g_pDataServer->m_nApplicationBuild, kAppBuild);
    EXPECT_EQ(g_pDataServer->m_nDataBuild, 7);
    EXPECT_TRUE(Label("Initializing..."));
    EXPECT_EQ(CKvAds::GetInitFlags(), 0);

    // Half a second later the ad service: only the rewarded-video bit of 6 stays, and the
    // desktop answers the request for a video with "none".
    while (logo->GetState() == eLogoState::InitAds)
    {
        Frames();
        seconds += kDt;
        ASSERT_LT(seconds, 1.f);
    }
    EXPECT_GT(seconds, 0.5f);
    EXPECT_EQ(CKvAds::GetInitFlags(), kKvAdsProviderAppLovin);
    EXPECT_EQ(CKvAds::GetRegisteredProvider(), kKvAdsProviderAppLovin);
    EXPECT_EQ(s_nVideoErrors, 1);
    const float loadStart = seconds;

    // Loading: the bar shows one more entry each frame; the left cap and the bar come with the
    // first, the right cap with the last.
    Frames();
    seconds += kDt;
    EXPECT_TRUE(Label("Preparing Game..."));
    ASSERT_EQ(logo->GetState(), eLogoState::LoadAssets);
    const int count = logo->GetAssetCount();
    EXPECT_EQ(count, 31);
    EXPECT_TRUE(logo->GetBarBackground()->isVisible());
    EXPECT_FALSE(logo->GetBar()->isVisible());
    Frames();
    seconds += kDt;
    EXPECT_EQ(logo->GetAssetIndex(), 1);
    EXPECT_FLOAT_EQ(logo->GetBar()->getScaleX(), VeRev::g_fContentScaleX / 31.f);
    EXPECT_TRUE(logo->GetLeftCap()->isVisible());
    EXPECT_TRUE(logo->GetBar()->isVisible());
    EXPECT_FALSE(logo->GetRightCap()->isVisible());
    Frames(count / 2);
    seconds += kDt * static_cast<float>(count / 2);
    EXPECT_TRUE(Screenshot("logo_loading.png"));
    while (logo->GetAssetIndex() < count)
    {
        EXPECT_FALSE(logo->GetRightCap()->isVisible());
        Frames();
        seconds += kDt;
    }
    EXPECT_TRUE(logo->GetRightCap()->isVisible());
    EXPECT_FLOAT_EQ(logo->GetBar()->getScaleX(), VeRev::g_fContentScaleX);
    // The effect sheets are in the frame cache for the game screen, the particle files'
    // pictures in the texture cache; nothing is reported as broken.
    EXPECT_FALSE(
        eng::SpriteFrameCache::getInstance()->getFrameNamesOfFile("assets/sheets/hi/fx_bomb.plist").empty());
    EXPECT_NE(eng::TextureCache::getInstance()->textureForKey("assets/sheets/hi/tile_disappear_red.png"),
              nullptr);
    EXPECT_TRUE(eng::loadFailures().empty()) << eng::describeLoadFailures();

    // Touches and the back key do nothing here.
    m_harness.tap(384, 512);
    m_harness.pressBack();
    seconds += kDt;
    EXPECT_FALSE(eng::Director::getInstance()->isEndRequested());

    // The logo stays until two seconds after loading began, then the menu replaces it.
    while (!Menu())
    {
        Frames();
        seconds += kDt;
        ASSERT_LT(seconds, 5.f);
    }
    EXPECT_GE(seconds - loadStart, 2.f);
    EXPECT_LT(seconds - loadStart, 2.f + 6 * kDt);
}

TEST_F(LogoTest, LaunchReachesTheMenuInABoundedNumberOfFrames)
{
    // The whole start as the host runs it: launch, then frames until the main menu shows.
    StopGame();
    CKvFile::ResetPaths();
    AppDelegate::SetFirstSceneFactory(nullptr);
    {
        AppDelegate app;
        app.applicationDidFinishLaunching();
        int frames = 0;
        while (!Menu() && frames < 400)
        {
            Frames();
            ++frames;
        }
        ASSERT_TRUE(Menu());
        // 0.5 s before loading, at least 2 s of logo from there: 150 frames at least, and
        // the bound a headless start relies on.
        EXPECT_GE(frames, 150);
        EXPECT_LE(frames, 160);
        EXPECT_EQ(g_nNumLives, 5); // nothing was played on the way
    }
    // The delegate shut the game state and the library down; the fixture expects them up.
    StartGame();
}

TEST_F(LogoTest, APlainStartToTheMenuLoadsEveryFileAsWhatItIs)
{
    // The preload list holds sprite sheets and particle files: each is read as what it is,
    // and nothing on the way to the menu fails to load.
    StopGame();
    CKvFile::ResetPaths();
    AppDelegate::SetFirstSceneFactory(nullptr);
    eng::clearLoadFailures();
    {
        AppDelegate app;
        app.applicationDidFinishLaunching();
        bool preloaded = false;
        for (int frames = 0; frames < 400 && !Menu(); ++frames)
        {
            Frames();
            CSceneLogo* logo = RunningLayer<CSceneLogo>();
            if (logo && !preloaded && logo->GetAssetCount() > 0 &&
                logo->GetAssetIndex() == logo->GetAssetCount())
            {
                preloaded = true;
                EXPECT_TRUE(eng::TextureCache::getInstance()->textureForKey(
                    "assets/sheets/hi/tile_disappear_red.png"))
                    << "a particle file's picture is loaded with it";
                EXPECT_FALSE(eng::SpriteFrameCache::getInstance()
                                 ->getFrameNamesOfFile("assets/sheets/hi/fx_sparks.plist")
                                 .empty())
                    << "a sheet's frames are loaded";
            }
        }
        ASSERT_TRUE(Menu());
        EXPECT_TRUE(preloaded);
        EXPECT_TRUE(eng::loadFailures().empty()) << eng::describeLoadFailures();
    }
    StartGame();
}

TEST_F(LogoTest, PreloadFilesTheContentDoesNotHoldAreLeftToTheGameScreen)
{
    // Content without some of the effects' sheets (a page's first package): the logo preloads
    // what is there, passes over the rest without a failure, and still goes on to the menu.
    namespace fs = std::filesystem;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::vector<std::string> roots = files->getSearchRoots();
    std::string generated;
    for (const std::string& r : roots)
        if (fs::exists(r + "assets/sheets/hi/fx_bomb.plist"))
            generated = r;
    ASSERT_FALSE(generated.empty()) << "no content root holds the effects' sheets";
    std::error_code ec;
    const fs::path base = fs::temp_directory_path() / ("tq-logo-partial-" + std::to_string(::getpid()));
    fs::remove_all(base, ec);
    // Every folder of the content as it is (linked), the sheets copied but for the left-out ones.
    const fs::path assets = base / "assets";
    fs::create_directories(assets / "sheets" / "hi");
    for (const fs::directory_entry& e : fs::directory_iterator(generated + "assets"))
        if (e.path().filename() != "sheets")
            fs::create_directory_symlink(e.path(), assets / e.path().filename());
    const std::vector<std::string> absent = {"fx_bomb", "fx_sparks", "tile_disappear_red"};
    for (const fs::directory_entry& e : fs::directory_iterator(generated + "assets/sheets/hi"))
    {
        const std::string stem = e.path().stem().string();
        if (std::find(absent.begin(), absent.end(), stem) == absent.end())
            fs::copy_file(e.path(), assets / "sheets" / "hi" / e.path().filename());
    }
    std::vector<std::string> partial = {base.string() + "/"};
    for (const std::string& r : roots)
        if (r != generated)
            partial.push_back(r);
    files->setSearchRoots(partial);
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    eng::clearLoadFailures();

    m_harness.run(CSceneLogo::scene());
    CSceneLogo* logo = RunningLayer<CSceneLogo>();
    ASSERT_TRUE(logo);
    for (int frames = 0; frames < 200 && logo->GetAssetIndex() < 31; ++frames)
        Frames();
    EXPECT_EQ(logo->GetAssetIndex(), 31) << "the bar went through every entry";
    EXPECT_TRUE(eng::loadFailures().empty()) << eng::describeLoadFailures();
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames->getFrameNamesOfFile("assets/sheets/hi/fx_bomb.plist").empty());
    EXPECT_FALSE(frames->getFrameNamesOfFile("assets/sheets/hi/fx_bomb_action.plist").empty())
        << "what is there is preloaded";
    for (int n = 0; n < 300 && !Menu(); ++n)
        Frames();
    EXPECT_TRUE(Menu());

    files->setSearchRoots(roots);
    frames->removeSpriteFrames();
    fs::remove_all(base, ec);
}

} // namespace
