// The desktop host methods as the library reaches them: registered by class path, name and
// signature; the library's wrappers fall back when a method is missing; analytics is gated.

#include "DesktopServices.h"
#include "HostMethods.h"
#include "HostTempDir.h"

#include "KvAnalytics.h"
#include "KvBuildSettings.h"
#include "KvDevice.h"
#include "KvHostBridge.h"
#include "KvLog.h"
#include "KvSocial.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include <sys/utsname.h>

namespace
{

// Runs the desktop methods through the library's own wrappers and checks what comes back or what
// is left behind. SetUp registers the methods in an emptied bridge, sends analytics to a file in
// the test's temporary folder and replaces the URL launcher with one that only records. The tests
// then call the wrappers and look at the returned values, the lines of that file or the recorded
// addresses. Bridge, journal, launcher and the analytics switch are shared by the whole process,
// so TearDown puts them back for the next test.
class HostMethodsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKvHostBridge::Clear();
        host::RegisterDesktopHostMethods();
        host::AnalyticsJournal::instance().shutdown();
        host::AnalyticsJournal::instance().setPath(m_dir.path() + "/events.jsonl");
        // Keeps the last argument of the command, which the tests read as the address, and reports
        // success without starting a program. It captures this, so it must be removed before the
        // fixture is destroyed.
        host::SetUrlLauncher(
            [this](const std::vector<std::string>& argv)
            {
                m_opened.push_back(argv.back());
                return true;
            });
        VeRev::g_bDisableAnalytics = false;
    }
    void TearDown() override
    {
        host::SetUrlLauncher(nullptr);
        host::AnalyticsJournal::instance().shutdown();
        host::AnalyticsJournal::instance().setPath("");
        VeRev::g_bDisableAnalytics = false;
        CKvHostBridge::Clear();
    }
    std::vector<std::string> journal() const
    {
        // A journal that was never created gives an empty list, since getline fails at once on a
        // stream that did not open. A test can therefore check for "nothing written" without
        // asking whether the file exists.
        std::ifstream in(m_dir.path() + "/events.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    tqtest::TempDir m_dir;
    std::vector<std::string> m_opened;
};

TEST_F(HostMethodsTest, EveryMethodIsRegisteredWithItsSignature)
{
    const struct
    {
        const char* cls;
        const char* name;
        // Signatures follow the JNI notation: argument types in parentheses, then the result, so
        // "()I" takes nothing and returns an int, and "(Ljava/lang/String;)V" takes a string and
        // returns nothing.
        const char* sig;
    } methods[] = {
        {KV_HOST_HELPER_CLASS, "CheckReachability", "()I"},
        {KV_HOST_HELPER_CLASS, "GetCountryCode", "()Ljava/lang/String;"},
        {KV_HOST_HELPER_CLASS, "GetOSVersionString", "()Ljava/lang/String;"},
        {KV_HOST_HELPER_CLASS, "GetVersionString", "()Ljava/lang/String;"},
        {KV_HOST_HELPER_CLASS, "GetBuildString", "()Ljava/lang/String;"},
        {KV_HOST_HELPER_CLASS, "GenerateGUID", "()Ljava/lang/String;"},
        {KV_HOST_HELPER_CLASS, "InitAnalytics", "(Ljava/lang/String;)V"},
        {KV_HOST_HELPER_CLASS, "LogEvent", "(Ljava/lang/String;)V"},
        {KV_HOST_HELPER_CLASS, "OpenURL", "(Ljava/lang/String;)V"},
        {KV_HOST_HELPER_CLASS, "SendFacebook", "(Ljava/lang/String;)V"},
        {KV_HOST_HELPER_CLASS, "CanSendEmail", "()I"},
        {KV_HOST_HELPER_CLASS, "LogEventWithParam",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {KV_HOST_HELPER_CLASS, "SendEmail", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {KV_HOST_ADS_CLASS, "IncentivizedVideoCache", "()V"},
    };
    for (const auto& m : methods)
        EXPECT_TRUE(CKvHostBridge::HasStaticMethod(m.cls, m.name, m.sig)) << m.name;
    char model[64] = "";
    EXPECT_TRUE(CKvHostBridge::GetStaticStringField(KV_HOST_BUILD_CLASS, "MODEL", KV_SIG_STRING, model, 64));
    EXPECT_STRNE(model, "");
}

TEST_F(HostMethodsTest, DeviceFactsReachTheLibrary)
{
    char guid[64] = "";
    KvGenerateGUID(guid, sizeof(guid));
    // 32 upper-case hex digits without dashes: 12, the version digit 4, 3 more, a variant digit
    // from 8 to B, then 15. regex_match must cover the whole string, so a longer or dashed form
    // fails.
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9A-F]{12}4[0-9A-F]{3}[89AB][0-9A-F]{15}"))) << guid;

    int major = 0, minor = 0, revision = 0;
    KvGetOSVersion(&major, &minor, &revision);
    struct utsname info;
    ASSERT_EQ(::uname(&info), 0);
    // The expected text comes from the kernel the test runs on, so no fixed version is needed
    // here.
    EXPECT_EQ(host::VersionFromKernelRelease(info.release),
              std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision));

    char version[20] = "1.5.9", build[20] = "???";
    KvGetVersionString(version, sizeof(version));
    KvGetBuildString(build, sizeof(build));
    EXPECT_STREQ(version, KvSettingVersion());
    EXPECT_STREQ(build, KvSettingBuild());
    int reachable = -1;
    EXPECT_TRUE(CKvHostBridge::CallStaticIntMethod(KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
                                                   &reachable));
    // Compared with a direct probe of the same server, so the test holds with or without a
    // network. Only zero against non-zero counts.
    EXPECT_EQ(reachable != 0, host::ServerReachable(KvSettingServerURL()));
}

TEST_F(HostMethodsTest, MissingMethodsGiveTheFallbacks)
{
    CKvHostBridge::UnregisterStaticMethod(KV_HOST_HELPER_CLASS, "GenerateGUID", KV_SIG_S_V);
    char guid[64] = "keep";
    KvGenerateGUID(guid, sizeof(guid));
    // The buffer is emptied, not left at "keep": a caller sees no GUID instead of stale text.
    EXPECT_STREQ(guid, "");

    CKvHostBridge::Clear(); // a host without the helper class at all
    int major = 9, minor = 9, revision = 9;
    KvGetOSVersion(&major, &minor, &revision);
    // The fallbacks differ: the OS version is overwritten with 4.0.0, while the version string
    // below keeps what the caller put in the buffer.
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(revision, 0);
    char version[20] = "1.5.9";
    KvGetVersionString(version, sizeof(version));
    EXPECT_STREQ(version, "1.5.9");
    EXPECT_STREQ(KvGetCountryCode(), "");
    int reachable = 7;
    EXPECT_FALSE(CKvHostBridge::CallStaticIntMethod(KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
                                                    &reachable));
    // A failed bridge call leaves the output untouched, so the returned flag has to be checked
    // before the value is used.
    EXPECT_EQ(reachable, 7);
}

TEST_F(HostMethodsTest, AnalyticsIsWrittenOnlyWhileOn)
{
    CKvAnalytics refused;
    VeRev::g_bDisableAnalytics = true;
    // A refused init leaves this object silent: both events after it must reach neither the
    // journal nor its file.
    EXPECT_FALSE(refused.init("ABCDEFGHIJKLMNOPQRST"));
    refused.logEvent("Level_%d", 3);
    refused.logEventWithParam("Category", "name", "tv");
    EXPECT_FALSE(host::AnalyticsJournal::instance().isOn());
    EXPECT_TRUE(journal().empty());

    CKvAnalytics analytics;
    analytics.logEvent("Before_Init"); // dropped
    VeRev::g_bDisableAnalytics = false;
    EXPECT_TRUE(analytics.init("ABCDEFGHIJKLMNOPQRST"));
    analytics.logEvent("Level_%d", 3);
    analytics.logEventWithParam("Category", "name", "tv");
    std::vector<std::string> lines = journal();
    // Exactly two lines also shows that the event logged before init was not held back and written
    // later. The assert protects the indexing below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"event\":\"Level_3\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"param\":{\"name\":\"tv\"}"), std::string::npos);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("ABCDEFGHIJ"), std::string::npos); // the key stays out
}

TEST_F(HostMethodsTest, LinksMailAndSharingOpenThroughTheDesktop)
{
    // A desktop with a web browser and no mail program: the draft opens in the browser.
    const std::string bin = m_dir.path() + "/bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/x-www-browser") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin + "/x-www-browser", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string oldBrowser = std::getenv("BROWSER") ? std::getenv("BROWSER") : "";
    ::setenv("PATH", bin.c_str(), 1);
    ::unsetenv("BROWSER");
    CKvSocial social;
    EXPECT_FALSE(social.OpenURL("https://example.org/privacy.html"));
    social.OpenURL("file:///etc/passwd");
    social.SendEmail("Tilequill Support [Tracking ID: 1A]", "body text", "help@example.org");
    social.SendFacebook("display=touch&name=Tilequill");
    // Four requests, three openings: the file: address is dropped before it reaches the launcher.
    ASSERT_EQ(m_opened.size(), 3u);
    EXPECT_EQ(m_opened[0], "https://example.org/privacy.html");
    // Subject and body are percent-encoded: a space becomes %20, "[" %5B, ":" %3A and "]" %5D.
    EXPECT_EQ(m_opened[1], "mailto:help@example.org?subject=Tilequill%20Support%20%5BTracking%20ID%3A%201A%5D"
                           "&body=body%20text");
    // rfind with position 0 is a prefix test, so further parameters may follow the given ones.
    EXPECT_EQ(m_opened[2].rfind(std::string(KvSettingShareDialogURL()) + "?display=touch&name=Tilequill", 0),
              0u)
        << m_opened[2];
    // With neither, the library hears that no draft was handed over.
    std::filesystem::remove(bin + "/x-www-browser");
    EXPECT_FALSE(social.SendEmail("s", "b", "help@example.org"));
    EXPECT_EQ(m_opened.size(), 3u);
    ::setenv("PATH", oldPath.c_str(), 1);
    if (!oldBrowser.empty())
        ::setenv("BROWSER", oldBrowser.c_str(), 1);
}

} // namespace

TEST_F(HostMethodsTest, NoAdNetworkIsAnInfoLineNotAMessage)
{
    // Static, so the lambda can set it without a capture and it outlives the test body while the
    // callback is still registered.
    static bool failed = false;
    ASSERT_TRUE(CKvHostBridge::RegisterNative(KV_HOST_ADS_CLASS, "CallVideoErrorCallback", KV_SIG_V_V,
                                              [] { failed = true; }));
    const int level = VeRev::g_nLogLevel;
    FILE* const logFile = VeRev::g_hDefaultLogFile;
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    VeRev::g_hDefaultLogFile = log;
    // Both passes write to the same file: with errors and warnings only, nothing may appear; with
    // info, one line. The final comparison covers the two together.
    for (const int wanted : {VeRev::kLogError | VeRev::kLogWarning, VeRev::kLogInfo})
    {
        SCOPED_TRACE(wanted);
        VeRev::g_nLogLevel = wanted;
        failed = false;
        testing::internal::CaptureStderr();
        CKvHostBridge::CallStaticVoidMethod(KV_HOST_ADS_CLASS, "IncentivizedVideoCache", KV_SIG_V_V);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(failed) << "the library hears at once that no video is ready";
    }
    VeRev::g_nLogLevel = level;
    // The library gets its own log file back before the temporary one is closed, so it never holds
    // a closed stream.
    VeRev::g_hDefaultLogFile = logFile;
    std::rewind(log);
    std::string written;
    for (int c; (c = std::fgetc(log)) != EOF;)
        written += static_cast<char>(c);
    std::fclose(log);
    // Once, at the info level only.
    EXPECT_EQ(written, "[INFO] no ad network on the desktop; no video to prepare\n");
}
