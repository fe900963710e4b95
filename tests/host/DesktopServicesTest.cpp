// Desktop host services that do not need a bridge: parsing, encoding, the link gate and the
// local analytics journal.

#include "DesktopServices.h"

#include "HostTempDir.h"
#include "net/KvNet.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// PATH and BROWSER for one test: a scratch folder of fake programs is the whole PATH.
class FakePrograms
{
public:
    FakePrograms()
    {
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        const char* browser = std::getenv("BROWSER");
        m_hadBrowser = browser != nullptr;
        m_oldBrowser = browser ? browser : "";
        ::setenv("PATH", m_dir.path().c_str(), 1);
        ::unsetenv("BROWSER");
    }
    ~FakePrograms()
    {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        if (m_hadBrowser)
            ::setenv("BROWSER", m_oldBrowser.c_str(), 1);
        else
            ::unsetenv("BROWSER");
    }
    std::string Add(const std::string& name, const std::string& body)
    {
        std::string path = m_dir.path() + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }

private:
    tqtest::TempDir m_dir;
    std::string m_oldPath, m_oldBrowser;
    bool m_hadBrowser = false;
};

TEST(DesktopServices, ServerAddressesSplitIntoHostAndPort)
{
    const struct
    {
        const char* url;
        bool ok;
        const char* host;
        const char* port;
    } cases[] = {
        {"http://127.0.0.1:8080/", true, "127.0.0.1", "8080"},
        {"https://content.example/tq/", true, "content.example", "443"},
        {"http://content.example", true, "content.example", "80"},
        {"http://user:secret@content.example:81/", true, "content.example", "81"},
        {"http://[::1]:9/x", true, "::1", "9"},
        {"https://[::1]/", true, "::1", "443"},
        {"http://h:0/", false, "", ""},
        {"http://h:65536/", false, "", ""},
        {"http://h:8x/", false, "", ""},
        {"http://[::1/", false, "", ""},
        {"http:///x", false, "", ""},
        {"ftp://h/", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases)
    {
        std::string host = "-", port = "-";
        EXPECT_EQ(host::SplitServerAddress(c.url, &host, &port), c.ok) << c.url;
        if (c.ok)
        {
            EXPECT_EQ(host, c.host) << c.url;
            EXPECT_EQ(port, c.port) << c.url;
        }
    }
}

TEST(DesktopServices, ReachabilityAsksForARouteToTheServer)
{
    const struct
    {
        const char* url;
        bool reachable;
    } cases[] = {
        {"http://127.0.0.1:9/", true},       // loopback always has a route
        {"https://localhost:9/", true},      // names are left to the transfer...
        {"http://status.invalid:80/", true}, // ...even one that cannot resolve
        {"", false},                         // offline
        {"ftp://127.0.0.1/", false},         // not a web server
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::ServerReachable(c.url), c.reachable) << c.url;
}

TEST(DesktopServices, KernelReleaseBecomesVersionTriple)
{
    const struct
    {
        const char* release;
        const char* expected;
    } cases[] = {
        {"6.1.0-18-amd64", "6.1.0"},
        {"5.15.153.1-microsoft-standard-WSL2", "5.15.153"},
        {"4.19", "4.19.0"},
        {"6", "6.0.0"},
        {"", "0.0.0"},
        {"x1.2", "0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::VersionFromKernelRelease(c.release), c.expected) << c.release;
    EXPECT_TRUE(std::regex_match(host::OSVersionString(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
}

TEST(DesktopServices, CountryComesFromTheLocaleTerritory)
{
    EXPECT_EQ(host::CountryFromLocale("en_US.UTF-8"), "US");
    EXPECT_EQ(host::CountryFromLocale("de_at@euro"), "AT");
    EXPECT_EQ(host::CountryFromLocale("C.UTF-8"), "");
    EXPECT_EQ(host::CountryFromLocale("POSIX"), "");
    EXPECT_EQ(host::CountryFromLocale("en_"), "");
    EXPECT_EQ(host::CountryFromLocale(nullptr), "");
}

TEST(DesktopServices, GuidIsRandomVersionFour)
{
    std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::string a = host::GenerateGuid();
    std::string b = host::GenerateGuid();
    EXPECT_TRUE(std::regex_match(a, shape)) << a;
    EXPECT_TRUE(std::regex_match(b, shape)) << b;
    EXPECT_NE(a, b);
}

TEST(DesktopServices, ProductNamePlaceholdersAreDropped)
{
    EXPECT_EQ(host::CleanProductName("ThinkPad X1 Carbon\n"), "ThinkPad X1 Carbon");
    EXPECT_EQ(host::CleanProductName("  To be filled by O.E.M.\n"), "");
    EXPECT_EQ(host::CleanProductName("System Product Name"), "");
    EXPECT_EQ(host::CleanProductName(std::string("Pi 4\0", 5)), "Pi 4");
    EXPECT_FALSE(host::MachineModel().empty());
}

TEST(DesktopServices, OnlyWebAndMailLinksOpen)
{
    std::vector<std::vector<std::string>> started;
    host::SetUrlLauncher(
        [&](const std::vector<std::string>& argv)
        {
            started.push_back(argv);
            return true;
        });
    const struct
    {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/privacy.html", true},
        {"HTTP://example.org/", true},
        {"mailto:help@example.org?subject=Hi", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"-https://example.org", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        started.clear();
        EXPECT_EQ(host::OpenUrl(c.url), c.opens) << c.url;
        if (c.opens)
        {
            ASSERT_EQ(started.size(), 1u);
            // One argument for the address: no shell ever sees it.
            EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.url}));
        }
        else
        {
            EXPECT_TRUE(started.empty()) << c.url;
        }
    }
    host::SetUrlLauncher(nullptr);
}

TEST(DesktopServices, MailtoEncodesEveryPart)
{
    std::string url =
        host::BuildMailtoUrl("Tilequill Support [Tracking ID: AB12]", "\n\nv1.5.9&x=1\n", "help@example.org");
    EXPECT_EQ(url, "mailto:help@example.org?subject=Tilequill%20Support%20%5BTracking%20ID%3A%20AB12%5D"
                   "&body=%0A%0Av1.5.9%26x%3D1%0A");
    // A recipient cannot add headers of its own.
    EXPECT_EQ(host::BuildMailtoUrl("s", "b", "a@b.c?cc=evil@x.y"),
              "mailto:a%40b.c%3Fcc%3Devil@x.y?subject=s&body=b");
}

TEST(DesktopServices, ShareQueryIsSplitIntoEncodedFields)
{
    std::string raw =
        "display=touch&app_id=123456789012345&redirect_uri=http://srv/redirect_store.php?GC=TQ&MC=google"
        "&link=https://store/apps/details?id=com.x&name=Tilequill&description=It's FREE, so try";
    std::string url =
        host::BuildShareUrl("https://share.example/dialog", KvPercentEncode(raw, eKvPercentSet::Url));
    EXPECT_EQ(url, "https://share.example/dialog?display=touch&app_id=123456789012345"
                   "&redirect_uri=http%3A%2F%2Fsrv%2Fredirect_store.php%3FGC%3DTQ%26MC%3Dgoogle"
                   "&link=https%3A%2F%2Fstore%2Fapps%2Fdetails%3Fid%3Dcom.x&name=Tilequill"
                   "&description=It%27s%20FREE%2C%20so%20try");
}

TEST(DesktopServices, AnalyticsJournalWritesOnlyWhileOn)
{
    tqtest::TempDir dir;
    host::AnalyticsJournal journal;
    journal.setPath(dir.path() + "/events.jsonl");
    EXPECT_FALSE(journal.logEvent("Before_Init"));
    journal.init("ABCDEFGHIJ0123456789");
    EXPECT_TRUE(journal.logEvent("Level_Start"));
    EXPECT_TRUE(journal.logEventWithParam("Category", "name", "tv \"shows\"\n"));
    journal.shutdown();
    EXPECT_FALSE(journal.logEvent("After_Shutdown"));

    std::ifstream in(dir.path() + "/events.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\{"time":[0-9]+,"event":"Level_Start"\})")));
    EXPECT_NE(lines[1].find(R"("param":{"name":"tv \"shows\"\n"}})"), std::string::npos) << lines[1];
    // The key is never written.
    std::ifstream all(dir.path() + "/events.jsonl");
    std::string text((std::istreambuf_iterator<char>(all)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("ABCDEFGHIJ"), std::string::npos);
}

TEST(DesktopServices, AnalyticsJournalLinesAreJsonOfTheTextsGiven)
{
    tqtest::TempDir dir;
    host::AnalyticsJournal journal;
    journal.setPath(dir.path() + "/events.jsonl");
    journal.init("ABCDEFGHIJ0123456789");
    const std::string texts[] = {
        "back\\slash \"quote\"",
        std::string("nul\0tab\tbell\x07"
                    "del\x7f",
                    17),
        "caf\xc3\xa9 \xf0\x9f\x8e\xb2",
        "",
    };
    for (const std::string& t : texts)
        EXPECT_TRUE(journal.logEventWithParam(t, "k", t));
    // Not UTF-8 (a stray continuation byte, a cut-off sequence): refused, nothing written.
    EXPECT_FALSE(journal.logEvent("bad\xff"));
    EXPECT_FALSE(journal.logEventWithParam("Category", "name", "caf\xc3"));
    journal.shutdown();

    std::ifstream in(dir.path() + "/events.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), std::size(texts));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseValidateEncodingFlag>(lines[i].c_str());
        ASSERT_FALSE(doc.HasParseError()) << lines[i];
        ASSERT_TRUE(doc.IsObject() && doc.HasMember("time") && doc.HasMember("event") &&
                    doc.HasMember("param"));
        EXPECT_TRUE(doc["time"].IsInt64());
        const rapidjson::Value& event = doc["event"];
        EXPECT_EQ(std::string(event.GetString(), event.GetStringLength()), texts[i]);
        const rapidjson::Value& value = doc["param"]["k"];
        EXPECT_EQ(std::string(value.GetString(), value.GetStringLength()), texts[i]);
    }
}

// A link or a pipe where the journal goes: no event is written through it or into it, nothing
// waits, and the journal is named in the log once.
TEST(DesktopServices, AnalyticsJournalIsNeverWrittenThroughALinkOrIntoAPipe)
{
    tqtest::TempDir dir;
    const std::string path = dir.path() + "/events.jsonl";
    const std::string victim = dir.path() + "/victim.txt";
    std::ofstream(victim) << "the player's own file";
    for (const char* plant : {"link", "pipe"})
    {
        int reader = -1;
        if (std::string(plant) == "link")
            ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
        else
        {
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        }
        host::AnalyticsJournal journal;
        journal.setPath(path);
        journal.init("");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(journal.logEvent("Level_Start")) << plant;
        EXPECT_FALSE(journal.logEvent("Level_End")) << plant;
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string said = "analytics events are not written to " + path;
        EXPECT_NE(err.find(said), std::string::npos) << err;
        EXPECT_EQ(err.find(said, err.find(said) + 1), std::string::npos) << "named once\n" << err;
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's own file") << plant;
        if (reader >= 0)
        {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reaches the pipe";
            ::close(reader);
        }
        std::remove(path.c_str());
    }
}

TEST(DesktopServices, ProgramOutputIsCapturedWithinItsTime)
{
    FakePrograms bin;
    bin.Add("says", "echo \"$1 and $2\"");
    bin.Add("fails", "echo partial; exit 3");
    bin.Add("hangs", "exec /bin/sleep 30");
    std::string out = "-";
    EXPECT_TRUE(host::CaptureOutput({"says", "a b", "$HOME"}, 2000, &out));
    EXPECT_EQ(out, "a b and $HOME\n") << "arguments reach the program as they are";
    EXPECT_FALSE(host::CaptureOutput({"fails"}, 2000, &out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(host::CaptureOutput({"missing"}, 2000, &out));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(host::CaptureOutput({"hangs"}, 200, &out));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.2) << "waited for its time";
    EXPECT_LT(seconds, 10.0) << "a program that takes too long is killed";
    EXPECT_EQ(host::FindProgram("says"), bin.Add("says", "exit 0"));
    EXPECT_EQ(host::FindProgram(""), "");
}

TEST(DesktopServices, MailGoesToTheMailProgramElseTheBrowserElseNowhere)
{
    const std::string subject = "Tilequill Support [Tracking ID: AB12]";
    const std::string body = "\n\nTracking ID: AB12\n";
    const std::string to = "help@example.org";
    const std::string mailto = host::BuildMailtoUrl(subject, body, to);
    struct Case
    {
        const char* what;
        bool xdgEmail;
        const char* mailHandler; // what xdg-mime prints; null: no xdg-mime
        bool wwwBrowser;
        const char* browserEnv; // BROWSER, with "%B" for the fake browser's folder
        host::MailRoute route;
        const char* browser; // program started for the browser route
    };
    const Case cases[] = {
        {"mail program set", true, "mail-client.desktop", true, nullptr, host::MailRoute::MailProgram, ""},
        {"no mailto handler", true, "", true, nullptr, host::MailRoute::Browser, "x-www-browser"},
        {"no xdg-email", false, "mail-client.desktop", true, nullptr, host::MailRoute::Browser,
         "x-www-browser"},
        {"BROWSER first", true, "", true, "firefox %s:mybrowser", host::MailRoute::Browser, "mybrowser"},
        {"BROWSER missing", false, nullptr, false, "nothere", host::MailRoute::None, ""},
        {"nothing at all", false, nullptr, false, nullptr, host::MailRoute::None, ""},
    };
    for (const Case& c : cases)
    {
        FakePrograms bin;
        if (c.xdgEmail)
            bin.Add("xdg-email", "exit 0");
        if (c.mailHandler)
            bin.Add("xdg-mime", std::string("echo '") + c.mailHandler + "'");
        if (c.wwwBrowser)
            bin.Add("x-www-browser", "exit 0");
        bin.Add("firefox", "exit 0");
        const std::string mine = bin.Add("mybrowser", "exit 0");
        if (c.browserEnv)
            ::setenv("BROWSER", c.browserEnv, 1);
        const host::MailHandOver how = host::FindMailRoute();
        EXPECT_EQ(how.route, c.route) << c.what;
        EXPECT_EQ(host::CanSendEmail(), c.route != host::MailRoute::None) << c.what;
        std::vector<std::vector<std::string>> started;
        host::SetUrlLauncher(
            [&](const std::vector<std::string>& argv)
            {
                started.push_back(argv);
                return true;
            });
        EXPECT_EQ(host::SendEmail(subject, body, to), c.route != host::MailRoute::None) << c.what;
        host::SetUrlLauncher(nullptr);
        switch (c.route)
        {
        case host::MailRoute::MailProgram:
            ASSERT_EQ(started.size(), 1u) << c.what;
            EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-email", "--utf8", "--subject", subject,
                                                            "--body", body, to}))
                << c.what;
            break;
        case host::MailRoute::Browser:
            ASSERT_EQ(started.size(), 1u) << c.what;
            EXPECT_EQ(std::filesystem::path(started[0][0]).filename(), c.browser) << c.what;
            EXPECT_EQ(started[0], (std::vector<std::string>{started[0][0], mailto})) << c.what;
            break;
        case host::MailRoute::None:
            EXPECT_TRUE(started.empty()) << c.what;
            break;
        }
        (void)mine;
    }
}

TEST(DesktopServices, AMailAddressThatCouldPassForAnOptionIsNeverHandedOver)
{
    host::MailHandOver how;
    how.route = host::MailRoute::MailProgram;
    for (const char* to :
         {"", "-oProxyCommand=x@y", "a b@example.org", "a@example.org\n--attach=/etc/passwd"})
        EXPECT_TRUE(host::MailCommand(how, "s", "b", to).empty()) << to;
    EXPECT_EQ(host::MailCommand(how, "--subject", "-b", "a@example.org").back(), "a@example.org");
}

} // namespace
