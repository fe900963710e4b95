// The logo, the main menu and the status base on a headless engine, driven like a player:
// taps at window points, frames of a fixed dt, the library clock set, a private documents
// directory, the desktop's own host methods (reachability, links) with the browser replaced
// by a list of the links it was asked to open, and a real status server on 127.0.0.1.
#pragma once

#include "HttpTestSupport.h"
#include "TestOutput.h"

#include "DesktopServices.h"
#include "GameStart.h"
#include "Globals.h"
#include "SceneMakers.h"
#include "HostMethods.h"
#include "KvBuildSettings.h"
#include "KvFile.h"
#include "KvHostBridge.h"
#include "KvScreen.h"
#include "KvUtils.h"
#include "Rules.h"
#include "VeRev.h"
#include "net/KvHttpClient.h"
#include "screens/SceneLogo.h"
#include "screens/SceneMenu.h"
#include "screens/SceneStatus.h"
#include "screens/SceneTable.h"
#include "server/DataServer.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/TestHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace screenfx
{

constexpr float kDt = 1.f / 60.f;
constexpr uint32_t kNow = 1700000000u;
constexpr int kAppBuild = 100; // the application build the tests give the game
const char* const kStoreHost = "https://store.example/";
const char* const kStorePage = "https://store.example/store/apps/details?id=com.korvanesoftware.tilequill";

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline eng::Vec2 CentreOf(eng::Node* node)
{
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

inline eng::TestHarness::Options Offscreen()
{
    eng::TestHarness::Options o;
    o.backend = eng::Backend::Offscreen;
    o.dt = kDt;
    return o;
}

class ScreenTest : public ::testing::Test
{
protected:
    ScreenTest() : m_harness(Offscreen()) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_harness.ok());
        CKvFile::ResetPaths(); // saved game and downloads go to the harness's documents
        KvSetTimeInSeconds(kNow);
        KvSetRandomSeedOverride(7);
        ::setenv("TILEQUILL_APP_BUILD", std::to_string(kAppBuild).c_str(), 1);
        ::setenv("TILEQUILL_STORE_HOST", kStoreHost, 1);
        CKvHostBridge::Clear();
        host::RegisterDesktopHostMethods();
        host::SetUrlLauncher(
            [this](const std::vector<std::string>& argv)
            {
                m_opened.push_back(argv.back());
                return true;
            });
        StartGame();
        m_http.server().Get("/status/status.php",
                            [this](const httplib::Request&, httplib::Response& res)
                            {
                                ++m_statusRequests;
                                if (m_silent.load())
                                    m_http.stall(60.0); // answers nothing until the server stops
                                std::lock_guard<std::mutex> guard(m_lock);
                                res.set_content(m_status, "text/plain");
                            });
        m_http.server().Get(R"(/news/(.*))",
                            [this](const httplib::Request& req, httplib::Response& res)
                            {
                                std::lock_guard<std::mutex> guard(m_lock);
                                auto it = m_files.find(req.matches[1]);
                                if (it == m_files.end())
                                    res.status = 404;
                                else
                                    res.set_content(it->second, "image/png");
                            });
        ASSERT_TRUE(m_http.start());
        KvSettingOverrideServerURL(m_http.url("/").c_str());
    }

    void TearDown() override
    {
        m_http.stop();
        StopGame();
        KvSettingOverrideServerURL(nullptr);
        host::SetUrlLauncher(nullptr);
        CKvHostBridge::Clear();
        ::unsetenv("TILEQUILL_APP_BUILD");
        ::unsetenv("TILEQUILL_STORE_HOST");
        KvClearRandomSeedOverride();
    }

    // What a launch does before the first screen: the library, the game state (the saved
    // game of the documents directory), and the server data as the logo screen starts it.
    void StartGame()
    {
        VeRev::g_fPosScaleX = VeRev::g_fPosScaleY = 1.f;
        VeRevInit(768, 1024);
        InitGlobals();
        RegisterScenes();
        g_nOSMajor = 6;
        g_nOSMinor = 0;
        g_nOSRevision = 1;
        g_dwRatePopupTime = kNow; // the rate prompt is not due unless a test says so
        if (!m_bLogoStartsServerData)
            StartServerData();
        CKvHttpClient::getInstance()->setConnectTimeoutMs(2000);
        CKvHttpClient::getInstance()->setTransferTimeoutMs(90000);
    }
    void StopGame()
    {
        // The screen leaves first, as it would at the end of the process.
        eng::Director::getInstance()->replaceScene(eng::Scene::create());
        Frames();
        UnloadGlobals();
        VeRevShutdown();
    }
    // A restart of the game on the same documents directory: the saved game is read again.
    void Restart()
    {
        StopGame();
        CKvFile::ResetPaths();
        StartGame();
    }

    void SetStatus(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_status = text;
    }
    void ServeFile(const std::string& name, const std::string& bytes)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_files[name] = bytes;
    }
    // The news picture the build draws for the reference server.
    static std::string NewsPicture()
    {
        return ReadFile(std::string(TQ_BINARY_DIR) + "/assets/server/news/news_001.png");
    }

    // A new main menu, entered.
    CSceneMenu* EnterMenu()
    {
        m_harness.run(CSceneMenu::scene());
        return Menu();
    }
    CSceneMenu* Menu() const { return eng::runningLayer<CSceneMenu>(); }
    template <class T> T* RunningLayer() const { return eng::runningLayer<T>(); }

    void Frames(int n = 1) { m_harness.step(n, kDt); }
    // Frames until done() holds: at most maxFrames, and at most 20 seconds of wall time (the
    // server answers on its own thread, so each frame leaves it a moment).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < maxFrames && !done(); ++i)
        {
            Frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (tqtest::SecondsSince(start) > 20.0)
                break;
        }
        return done();
    }
    bool RunUntilState(eStatusState state, int maxFrames = 1200)
    {
        return RunUntil([this, state] { return Menu() && Menu()->IsState(state); }, maxFrames);
    }

    bool Tap(eng::Node* node)
    {
        if (!node)
            return false;
        const eng::Vec2 p = CentreOf(node);
        m_harness.tap(p.x, p.y);
        Frames();
        return true;
    }
    eng::Node* PopupButton(int tag) const
    {
        CSceneMenu* menu = Menu();
        return menu && menu->GetPopupMenu() ? menu->GetPopupMenu()->getChildByTag(tag) : nullptr;
    }
    eng::MenuItem* MenuButton(int tag) const
    {
        return dynamic_cast<eng::MenuItem*>(m_harness.findByTag(tag));
    }
    // The label showing text, if one is on screen.
    eng::BitmapLabel* Label(const std::string& text) const
    {
        return dynamic_cast<eng::BitmapLabel*>(m_harness.find(
            [&text](eng::Node* n)
            {
                auto* label = dynamic_cast<eng::BitmapLabel*>(n);
                return label && label->getString() == text;
            }));
    }

    bool Screenshot(const char* name) { return m_harness.saveScreenshot(tqtest::TestOutputPath(name)); }

    eng::TestHarness m_harness;
    bool m_bLogoStartsServerData = false; // the screen under test starts the server data itself
    tqtest::LocalHttpServer m_http;
    std::mutex m_lock;
    std::string m_status;
    std::map<std::string, std::string> m_files;
    std::atomic<int> m_statusRequests{0};
    std::atomic<bool> m_silent{false};
    std::vector<std::string> m_opened; // links handed to the browser
};

} // namespace screenfx
