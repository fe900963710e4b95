// The support file on a later visit to the help, against a real server on 127.0.0.1: a
// grant is applied once, told to the player and saved; a server that is down or too slow
// grants nothing, keeps the identifier for the next visit and leaves the help working.
#include "OverlayFixture.h"

#include "HttpTestSupport.h"
#include "KvAnalytics.h"
#include "Settings.h"
#include "net/KvHttpClient.h"
#include "server/DataServer.h"

#include <atomic>
#include <chrono>
#include <thread>

using overlayfx::DesktopHost;
using scenefx::SceneFixture;

namespace
{

const char* kGuid = "9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F";

// Plays a frame only when the answer has come (or has been read): while the transfer runs no
// frame time passes, so the help's five-second limit never depends on the machine's speed.
bool AwaitSupportAnswer(SceneFixture& fx, CSceneHelp* help)
{
    const auto start = std::chrono::steady_clock::now();
    while (help->GetState() == CSceneHelp::eHelpState::SupportCheck)
    {
        if (tqtest::SecondsSince(start) > 20.0)
            return false;
        const bool answered = CKvHttpClient::getInstance()->getFinishedCount() > 0 ||
                              !g_pDataServer->m_bBusy || g_pDataServer->m_nReadState == 1;
        if (answered)
            fx.Frames();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The help on a screen of its own, with the player's tracking identifier from an earlier mail
// and the server data started as the logo screen starts it.
class SupportThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKvHttpClient::getInstance()->setConnectTimeoutMs(2000);
        CKvHttpClient::getInstance()->setTransferTimeoutMs(20000);
        ASSERT_NE(g_pDataServer, nullptr);
        g_pDataServer->Init(100, 0);
        g_nNumCoins = 20;
        std::snprintf(g_szSupportGUID, sizeof(g_szSupportGUID), "%s", kGuid);
        VeRev::g_bDisableAnalytics = false;
    }
    void TearDown() override
    {
        KvSettingOverrideServerURL(nullptr);
        VeRev::g_bDisableAnalytics = false;
    }

    CSceneHelp* OpenHelp()
    {
        CSceneHelp::s_bTimeToRemoveScene = false;
        eng::Scene* screen = eng::Scene::create();
        screen->addChild(CSceneHelp::scene(), 5000);
        m_fx.harness().run(screen);
        m_fx.Frames(2); // the request is on its way
        return overlayfx::Find<CSceneHelp>(m_fx.harness());
    }
    // Waits (in real time, no frames) for the answer, then plays frames until the help
    // has read it: the five-second limit counts frames, so a slow machine changes nothing.
    void AwaitAnswer(CSceneHelp* help) { ASSERT_TRUE(AwaitSupportAnswer(m_fx, help)); }
    void Close(CSceneHelp* help)
    {
        m_fx.harness().pressBack();
        m_fx.Frames();
        ASSERT_TRUE(CSceneHelp::s_bTimeToRemoveScene);
        (void)help;
    }

    SceneFixture m_fx;
    DesktopHost m_host;
};

std::string MessageOf(SceneFixture& fx, CSceneHelp* help)
{
    std::vector<std::string> texts = overlayfx::LabelTexts(fx.harness(), help->GetMessageNode());
    return texts.size() == 2 ? texts[0] + "|" + texts[1] : "<no message>";
}

} // namespace

TEST_F(SupportThreads, AGrantOf500PlusAnAdded25IsAppliedOnceAndNotAgain)
{
    tqtest::LocalHttpServer server;
    std::atomic<int> requests{0};
    std::atomic<bool> answer{false}; // held until the test has seen the help waiting
    server.server().Get(std::string("/support_files/") + kGuid + ".txt",
                        [&](const httplib::Request&, httplib::Response& res)
                        {
                            ++requests;
                            (void)tqtest::WaitFor([&] { return answer.load() || server.stopping(); }, 20.0);
                            res.set_content("coins,500\r\nadd_coins,25\r\nanalytics,0\r\n", "text/plain");
                        });
    ASSERT_TRUE(server.start());
    KvSettingOverrideServerURL(server.url().c_str());

    CSceneHelp* help = OpenHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::SupportCheck);
    EXPECT_FALSE(help->GetMenu()->isEnabled()) << "the buttons wait for the answer";
    EXPECT_TRUE(help->GetActivityIndicator()->isVisible());
    answer = true;
    AwaitAnswer(help);
    ASSERT_EQ(help->GetState(), CSceneHelp::eHelpState::ShowMessage);
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(g_nNumCoins, 525);
    EXPECT_EQ(MessageOf(m_fx, help), "SUPPORT RESOLUTION|Coins set to $500\n\nYou had 500 coins\nWe added 25 "
                                     "coins\nYou now have 525 coins");
    EXPECT_FALSE(help->GetActivityIndicator()->isVisible());
    EXPECT_TRUE(VeRev::g_bDisableAnalytics) << "the file's analytics switch";
    EXPECT_STREQ(g_szSupportGUID, "") << "the same file is never applied twice";
    // Saved at once: a restart keeps the coins and forgets the identifier.
    g_nNumCoins = 0;
    std::snprintf(g_szSupportGUID, sizeof(g_szSupportGUID), "%s", "X");
    ASSERT_TRUE(CSettings().LoadBinary(kSaveFileName));
    EXPECT_EQ(g_nNumCoins, 525);
    EXPECT_STREQ(g_szSupportGUID, "");
    ASSERT_TRUE(m_fx.Tap(overlayfx::ItemOf(help->GetMessageMenu(), kTagHelpScreenOkay)));
    m_fx.Frames();
    EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle);
    EXPECT_TRUE(help->GetMenu()->isEnabled());
    Close(help);

    // The next visit asks nothing and grants nothing.
    help = OpenHelp();
    EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle);
    m_fx.Seconds(1.f);
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(g_nNumCoins, 525);
    EXPECT_EQ(help->GetMessageNode(), nullptr);
}

TEST_F(SupportThreads, ServerDownOrTooSlowGrantsNothingAndTheHelpStillWorks)
{
    enum Fault
    {
        Down,
        NoFile,
        TooSlow,
    };
    for (Fault fault : {Down, NoFile, TooSlow})
    {
        tqtest::LocalHttpServer server;
        std::atomic<bool> asked{false};
        server.server().Get(std::string("/support_files/") + kGuid + ".txt",
                            [&](const httplib::Request&, httplib::Response& res)
                            {
                                asked = true;
                                server.stall(10.0); // until the test stops the server
                                res.set_content("coins,500\n", "text/plain");
                            });
        // The missing file's 404 is held, like the slow answer, until the help was seen waiting.
        std::atomic<bool> answer{false};
        server.server().Get(std::string("/elsewhere/support_files/") + kGuid + ".txt",
                            [&](const httplib::Request&, httplib::Response& res)
                            {
                                (void)tqtest::WaitFor([&] { return answer.load() || server.stopping(); },
                                                      20.0);
                                res.status = 404;
                            });
        if (fault == Down)
            KvSettingOverrideServerURL(
                ("http://127.0.0.1:" + std::to_string(tqtest::UnusedPort()) + "/").c_str());
        else
        {
            ASSERT_TRUE(server.start());
            KvSettingOverrideServerURL(fault == NoFile ? (server.url() + "elsewhere/").c_str()
                                                       : server.url().c_str());
        }
        g_nNumCoins = 20;
        std::snprintf(g_szSupportGUID, sizeof(g_szSupportGUID), "%s", kGuid);
        CSceneHelp* help = OpenHelp();
        // A refused connection fails at once, so a loaded machine may have read it already.
        if (fault != Down || help->GetState() != CSceneHelp::eHelpState::Idle)
        {
            ASSERT_EQ(help->GetState(), CSceneHelp::eHelpState::SupportCheck) << fault;
        }
        answer = true;
        if (fault == TooSlow)
        {
            // The server has the request and keeps it: five seconds of frames, and the help
            // gives up waiting.
            ASSERT_TRUE(tqtest::WaitFor([&] { return asked.load(); }, 20.0));
            m_fx.Seconds(4.9f);
            EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::SupportCheck);
            m_fx.Seconds(0.2f);
        }
        else
        {
            AwaitAnswer(help);
        }
        m_fx.Frames();
        EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle) << fault;
        EXPECT_EQ(g_nNumCoins, 20) << fault;
        EXPECT_STREQ(g_szSupportGUID, kGuid) << "asked again on the next visit";
        EXPECT_EQ(help->GetMessageNode(), nullptr) << "nothing to tell";
        EXPECT_FALSE(help->GetActivityIndicator()->isVisible());
        // Paging and closing work as ever.
        ASSERT_TRUE(m_fx.Tap(overlayfx::ItemOf(help->GetMenu(), kTagHelpScreenNext)));
        EXPECT_EQ(help->GetPage(), 1) << fault;
        Close(help);
        server.stop();
        // The late answer of a slow server changes nothing once the help has moved on.
        tqtest::PumpFrames([] { return CKvHttpClient::getInstance()->getPendingCount() == 0; }, 20.0);
        m_fx.Frames(2);
        EXPECT_EQ(g_nNumCoins, 20) << fault;
    }
}

TEST(SupportPictureThreads, TheSupportResolution)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    DesktopHost host;
    tqtest::LocalHttpServer server;
    server.server().Get(std::string("/support_files/") + kGuid + ".txt",
                        [](const httplib::Request&, httplib::Response& res)
                        { res.set_content("coins,100\nadd_coins,50\n", "text/plain"); });
    ASSERT_TRUE(server.start());
    KvSettingOverrideServerURL(server.url().c_str());
    g_pDataServer->Init(100, 0);
    std::snprintf(g_szSupportGUID, sizeof(g_szSupportGUID), "%s", kGuid);
    g_nNumCoins = 20;
    fx.harness().run(CSceneHelp::StandaloneScene());
    fx.Frames(2);
    CSceneHelp* help = overlayfx::Find<CSceneHelp>(fx.harness());
    ASSERT_TRUE(AwaitSupportAnswer(fx, help));
    fx.Frames();
    KvSettingOverrideServerURL(nullptr);
    ASSERT_EQ(help->GetState(), CSceneHelp::eHelpState::ShowMessage);
    EXPECT_EQ(g_nNumCoins, 150);
    EXPECT_TRUE(fx.Screenshot("help_support_resolution.png"));
}
