// Analytics, the game network and links, sharing and e-mail over the host bridge.

#include "KvAnalytics.h"
#include "KvGameNetwork.h"
#include "KvHostBridge.h"
#include "KvSocial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Replaces the host's helper methods with recorders and compares what analytics, the game network
// and sharing send to them. Each call becomes one line in m_calls, the method name followed by its
// arguments with a bar before each, so order, count and text are checked together. The bridge and
// the disable flag are global, so SetUp and TearDown reset both.
class AnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKvHostBridge::Clear();
        VeRev::g_bDisableAnalytics = false;
        // These methods take one string; the two in the next loop take three.
        for (const char* name : {"InitAnalytics", "LogEvent", "OpenURL", "SendFacebook"})
            Record(name, KV_SIG_V_S);
        for (const char* name : {"LogEventWithParam", "SendEmail"})
            Record(name, KV_SIG_V_SSS);
    }
    void TearDown() override
    {
        // The recorders capture this fixture and must not outlive it.
        CKvHostBridge::Clear();
        VeRev::g_bDisableAnalytics = false;
    }
    void Record(const char* name, const char* sig)
    {
        // The lambda keeps its own copy of the name, so it does not depend on the caller's
        // pointer.
        std::string method = name;
        CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, name, sig,
                                            [this, method](const std::vector<std::string>& args)
                                            {
                                                std::string line = method;
                                                for (const std::string& a : args)
                                                    line += "|" + a;
                                                m_calls.push_back(line);
                                                return SKvHostValue();
                                            });
    }
    std::vector<std::string> m_calls;
};

TEST_F(AnalyticsTest, EventsFlowOnlyAfterInit)
{
    CKvAnalytics analytics;
    // Events logged before init are dropped, not queued: they do not turn up after init below
    // either.
    analytics.logEvent("Early_%d", 1);
    analytics.logEventWithParam("Early", "k", "v");
    EXPECT_TRUE(m_calls.empty());

    EXPECT_TRUE(analytics.init("ABCDEFGHIJ0123456789"));
    analytics.logEvent("Level_%s_%d", "actors", 3);
    analytics.logEventWithParam("Category", "name", "books");
    // The formatted event is cut at 511 characters, so 89 of the 600 are lost.
    analytics.logEvent("%s", std::string(600, 'e').c_str());
    ASSERT_EQ(m_calls.size(), 4u);
    EXPECT_EQ(m_calls[0], "InitAnalytics|ABCDEFGHIJ0123456789");
    EXPECT_EQ(m_calls[1], "LogEvent|Level_actors_3");
    EXPECT_EQ(m_calls[2], "LogEventWithParam|Category|name|books");
    EXPECT_EQ(m_calls[3], "LogEvent|" + std::string(511, 'e'));
}

TEST_F(AnalyticsTest, DisabledAnalyticsRefusesInitAndDropsEvents)
{
    VeRev::g_bDisableAnalytics = true;
    CKvAnalytics analytics;
    // A refused init returns false and sends nothing to the host, and the instance then drops its
    // events like one never started.
    EXPECT_FALSE(analytics.init("KEY"));
    analytics.logEvent("Dropped");
    EXPECT_TRUE(m_calls.empty());

    // An instance already running is not affected.
    VeRev::g_bDisableAnalytics = false;
    CKvAnalytics running;
    ASSERT_TRUE(running.init("KEY"));
    // The flag matters when init is called; logEvent on a started instance goes on sending.
    VeRev::g_bDisableAnalytics = true;
    running.logEvent("Kept");
    EXPECT_EQ(m_calls.back(), "LogEvent|Kept");
}

TEST_F(AnalyticsTest, WithoutTheHostInitStillSucceedsAndNothingBreaks)
{
    // Removes the recorders from SetUp, which leaves the bridge as it is on a platform without a
    // host.
    CKvHostBridge::Clear();
    CKvAnalytics analytics;
    EXPECT_TRUE(analytics.init("KEY"));
    analytics.logEvent("Nowhere");
    CKvSocial social;
    EXPECT_FALSE(social.OpenURL("https://example.org/"));
    // A null address has to be survived as well.
    social.SendEmail("s", "b", nullptr);
}

TEST_F(AnalyticsTest, GameNetworkReportsFailureWithoutCallingBack)
{
    CKvGameNetwork network;
    EXPECT_FALSE(network.IsLoggedIn());
    network.Login();
    network.PostScore(10, "0920201601");
    // Being static, it can be set by a lambda without captures.
    static bool called = false;
    EXPECT_FALSE(network.LoadGameDataFromCloud([](void*, unsigned long) { return called = true; }));
    EXPECT_FALSE(called);
    const char data[] = "x";
    EXPECT_FALSE(network.SaveGameDataToCloud("tquill1.dat", data, 1));
    // None of the network calls, Login and PostScore included, reached a recorded host method.
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(AnalyticsTest, LinksSharingAndMail)
{
    CKvSocial social;
    // The result is false although the host received the link, as the recorded lines below show,
    // so false does not mean that nothing was sent.
    EXPECT_FALSE(social.OpenURL("https://example.org/privacy"));
    // The scheme is matched without regard to case, and the link is passed on with its spelling
    // unchanged.
    EXPECT_FALSE(social.OpenURL("HTTP://example.org/news?id=3"));
    // Anything but a web address never reaches the desktop's opener.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "", "-e sh"})
        social.OpenURL(url);
    social.OpenURL(nullptr);

    social.SendFacebook("I solved Actors 3! 100% é");
    // The address has 202 characters and is cut at 127, which drops the "@x" at its end.
    social.SendEmail("Help", "Body text", (std::string(200, 'r') + "@x").c_str());
    ASSERT_EQ(m_calls.size(), 4u);
    EXPECT_EQ(m_calls[0], "OpenURL|https://example.org/privacy");
    EXPECT_EQ(m_calls[1], "OpenURL|HTTP://example.org/news?id=3");
    // Letters and digits stay; every other byte becomes a percent sign and two lower-case hex
    // digits. The accented letter is two bytes in UTF-8, hence %c3%a9.
    EXPECT_EQ(m_calls[2], "SendFacebook|I%20solved%20Actors%203%21%20100%25%20%c3%a9");
    EXPECT_EQ(m_calls[3], "SendEmail|Help|Body text|" + std::string(127, 'r'));
}

} // namespace
