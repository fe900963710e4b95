// The downloader against a real server: ordinary bodies, failures, the file host's
// redirect document with one file, an empty list, other JSON, and hostile file names.

#include "NetFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tqtest;

namespace
{

// A copy of what one completion call saw, so a test can look at it after the response is gone. The
// exception is userText, which keeps the pointer itself: a test compares the address, and the
// buffer must live as long as the test uses it.
struct SReport
{
    bool succeeded = false;
    int code = 0;
    int type = 0;
    std::string body;
    std::string localPath;
    int userValue = 0;
    char* userText = nullptr;
};

// OnComplete is a plain function and cannot reach the fixture, so it writes through this pointer.
// It is set only between SetUp and TearDown of the running test.
std::vector<SReport>* s_reports = nullptr;

// The response comes as an untyped pointer and is cast back here. Type, path and user data are
// read from the request that the response belongs to; after a redirect that is the second request,
// not the one the test started. The body is copied by range, so zero bytes in it survive.
void OnComplete(void*, bool succeeded, void* response)
{
    auto* r = static_cast<CKvHttpResponse*>(response);
    SReport report;
    report.succeeded = succeeded;
    report.code = r->getResponseCode();
    report.type = r->getHttpRequest()->getRequestType();
    report.body.assign(r->getResponseData().begin(), r->getResponseData().end());
    report.localPath = r->getHttpRequest()->getLocalPath();
    report.userValue = r->getHttpRequest()->getUserValue();
    report.userText = r->getHttpRequest()->getUserText();
    s_reports->push_back(report);
}

class NetDownloadTest : public NetTest
{
protected:
    // The base set-up runs first, because m_docs comes from its sandbox. The routes are registered
    // before the server starts.
    void SetUp() override
    {
        NetTest::SetUp();
        s_reports = &m_reports;
        m_download = CKvNetDownload::create();
        // Held for the whole test; TearDown has the matching release.
        m_download->retain();
        CKvNetDownload::SetDownloadCompleteCallBack(m_download, OnComplete);
        // Of these names the tests here use tquill1.dat, in the "saved-game" document. The base
        // TearDown empties the list again.
        KvSetProtectedDownloadNames({"tquill1.dat", "backup_tquill1.dat", "error.dat"});
        // The answer repeats whatever follows "/files/", so a test can tell which file was
        // fetched: "/files/news_7.png" gives "content of news_7.png".
        m_http.server().Get(
            R"(/files/(.*))", [](const httplib::Request& req, httplib::Response& res)
            { res.set_content("content of " + req.matches[1].str(), "application/octet-stream"); });
        // The document is built when the request arrives, so its links can point back to this same
        // server. The "case" parameter picks the document.
        m_http.server().Get("/json", [this](const httplib::Request& req, httplib::Response& res)
                            { res.set_content(Document(req.get_param_value("case")), "application/json"); });
        m_http.server().Get("/text", [](const httplib::Request&, httplib::Response& res)
                            { res.set_content("coins,500\n", "text/plain"); });
        m_http.server().Get("/gone",
                            [](const httplib::Request&, httplib::Response& res)
                            {
                                res.status = 404;
                                res.set_content("{\"error\":\"gone\"}", "application/json");
                            });
        ASSERT_TRUE(m_http.start());
    }
    // The base tear-down goes last, since it destroys the client, removes the callbacks and ends
    // the sandbox that the base SetUp began.
    void TearDown() override
    {
        m_http.stop();
        m_download->release();
        s_reports = nullptr;
        NetTest::TearDown();
    }

    // Gives the JSON answer for one case name. "one" lists two files so that a test can see the
    // second being ignored. A name without a branch, such as "other", falls through to the last
    // return: a response object with no file list at all.
    std::string Document(const std::string& which)
    {
        std::string files = m_http.url("/files/");
        if (which == "one")
            return "{\"response\":{\"files\":[{\"url\":\"" + files + "news_7.png\"},{\"url\":\"" + files +
                   "other.png\"}]}}";
        if (which == "empty")
            return "{\"response\":{\"files\":[]}}";
        if (which == "saved-game")
            return "{\"response\":{\"files\":[{\"url\":\"" + files + "tquill1.dat\"}]}}";
        if (which == "dot-dot")
            return "{\"response\":{\"files\":[{\"url\":\"" + files + "..\"}]}}";
        if (which == "no-name")
            return "{\"response\":{\"files\":[{\"url\":\"" + files + "\"}]}}";
        if (which == "file-scheme")
            return "{\"response\":{\"files\":[{\"url\":\"file:///etc/hostname\"}]}}";
        if (which == "journal" || which == "log")
            return "{\"response\":{\"files\":[{\"url\":\"" + files +
                   (which == "journal" ? "analytics_events.jsonl" : "kv_log_2024_01_02.txt") + "\"}]}}";
        if (which == "number")
            return "42";
        return "{\"response\":{\"status\":\"ok\"}}";
    }

    // Asks for a body in memory and passes the path "x". A report with type kTypeGetToFile and
    // another path can therefore only come from the request that follows a redirect document.
    void Download(const std::string& url, int userValue = 1, const char* userText = nullptr)
    {
        m_download->DownloadFile(url.c_str(), CKvNetDownload::kTypeMemory, (m_docs + "x").c_str(), userText,
                                 userValue);
    }
    // Waits for n reports and also for an idle client, so that a surplus request has time to
    // finish and show up in the count. The result of PumpFrames is not used; each test asserts the
    // number of reports itself, which also catches a time-out.
    void PumpReports(size_t n)
    {
        PumpFrames([this, n]
                   { return m_reports.size() >= n && CKvHttpClient::getInstance()->getPendingCount() == 0; });
    }

    LocalHttpServer m_http;
    CKvNetDownload* m_download = nullptr;
    std::vector<SReport> m_reports;
};

TEST_F(NetDownloadTest, OrdinaryBodiesSucceedAndOtherAnswersFail)
{
    Download(m_http.url("/text"));
    PumpReports(1);
    Download(m_http.url("/gone"));
    // Nothing is cleared between the two downloads, so this waits for a total of two. Waiting
    // after each one fixes the order: index 0 is the text, index 1 the 404.
    PumpReports(2);
    ASSERT_EQ(m_reports.size(), 2u);
    EXPECT_TRUE(m_reports[0].succeeded);
    EXPECT_EQ(m_reports[0].body, "coins,500\n");
    EXPECT_FALSE(m_reports[1].succeeded); // JSON or not, a 404 is a failure
    EXPECT_EQ(m_reports[1].code, 404);
}

TEST_F(NetDownloadTest, RedirectDocumentFetchesItsFirstFileIntoTheDownloadFolder)
{
    char folder[] = "news";
    Download(m_http.url("/json?case=one"), 2, folder);
    PumpReports(1);
    ASSERT_EQ(m_reports.size(), 1u); // only the second download is reported
    const SReport& r = m_reports[0];
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.type, CKvHttpRequest::kTypeGetToFile);
    // The name is the last part of the first url in the document; neither the "x" given to
    // Download nor the user text "news" goes into the path.
    EXPECT_EQ(r.localPath, m_docs + "downloads/news_7.png");
    EXPECT_EQ(r.userValue, 2);
    // Compares addresses, not characters: the very pointer given to Download must reach the second
    // request's report.
    EXPECT_EQ(r.userText, folder);
    EXPECT_EQ(ReadWholeFile(m_docs + "downloads/news_7.png"), "content of news_7.png");
    EXPECT_FALSE(std::filesystem::exists(m_docs + "downloads/other.png"));
    EXPECT_FALSE(std::filesystem::exists(m_docs + "news_7.png"));
}

TEST_F(NetDownloadTest, RedirectNeverReachesTheFilesBesideTheDownloadFolder)
{
    // The log and the analytics journal live in the documents directory; a document naming
    // them fetches into the download folder and leaves the originals alone.
    const struct
    {
        const char* which;
        const char* name;
    } cases[] = {{"journal", "analytics_events.jsonl"}, {"log", "kv_log_2024_01_02.txt"}};
    for (const auto& c : cases)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the download starts.
        std::ofstream(m_docs + c.name) << "the game's own";
        m_reports.clear();
        Download(m_http.url(std::string("/json?case=") + c.which));
        PumpReports(1);
        ASSERT_EQ(m_reports.size(), 1u) << c.which;
        EXPECT_TRUE(m_reports[0].succeeded) << c.which;
        EXPECT_EQ(m_reports[0].localPath, m_docs + "downloads/" + c.name);
        EXPECT_EQ(ReadWholeFile(m_docs + c.name), "the game's own") << c.which;
    }
}

// A link or a pipe planted where a download goes: the download never writes through the link
// or into the pipe and never waits; a link is refused (a regular file there is replaced) and
// the failure names the file and why.
TEST_F(NetDownloadTest, ADownloadNeverWritesThroughALinkOrIntoAPipe)
{
    const std::string target = m_docs + "downloads/news_7.png";
    const std::string victim = m_docs + "victim.txt";
    // The folder must exist before the first download, because the link or pipe is planted in it.
    std::filesystem::create_directories(m_docs + "downloads");
    const struct
    {
        const char* name;
        const char* why; // "" when the download succeeds
    } plants[] = {
        {"link", "it is a symbolic link"}, {"pipe", "not a regular file (a named pipe)"}, {"hard link", ""}};
    for (const auto& p : plants)
    {
        std::ofstream(victim) << "the player's own file";
        int reader = -1;
        const std::string name = p.name;
        if (name == "link")
            ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
        else if (name == "hard link")
            ASSERT_EQ(::link(victim.c_str(), target.c_str()), 0);
        else
        {
            ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
            // A non-blocking open for reading returns at once without a writer. With this reader
            // in place, a writer could open the pipe and its bytes would stay there for the read
            // below to find.
            reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
        }
        m_reports.clear();
        testing::internal::CaptureStderr();
        Download(m_http.url("/json?case=one"), 2, nullptr);
        PumpReports(1);
        // The capture ends before the first assertion on the reports, because a failing ASSERT_EQ
        // leaves the test at once.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(m_reports.size(), 1u) << p.name;
        EXPECT_EQ(m_reports[0].succeeded, *p.why == '\0') << p.name;
        if (*p.why)
        {
            EXPECT_NE(err.find(std::string("cannot open ") + target + " for writing: " + p.why),
                      std::string::npos)
                << p.name << ": " << err;
        }
        else
        {
            EXPECT_EQ(ReadWholeFile(target), "content of news_7.png");
        }
        // For the hard link this is the decisive check: target and victim begin as one file under
        // two names, so writing in place would change both. New content in one and old text in the
        // other means the name was given a new file.
        EXPECT_EQ(ReadWholeFile(victim), "the player's own file") << p.name;
        if (reader >= 0)
        {
            char byte;
            // An empty pipe reads as 0 without a writer, or as -1 while one still has it open; a
            // result of 1 would mean that a byte got in.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reaches the pipe";
            ::close(reader);
        }
        // Removes only the name, never what a link leads to, and frees the path: symlink, link and
        // mkfifo all fail when the name exists.
        std::remove(target.c_str());
    }
}

TEST_F(NetDownloadTest, RedirectDocumentsWithoutASafeFileFail)
{
    // The saved game sits where a redirect would write it; no document may replace it.
    std::ofstream(m_docs + "tquill1.dat") << "saved";
    // "saved-game" names a file the server would gladly deliver, so its failure comes from the
    // protected name. "dot-dot" and "no-name" end in ".." and in nothing, and "number" is valid
    // JSON without an object.
    const char* cases[] = {"empty", "saved-game", "dot-dot", "no-name", "file-scheme", "number", "other"};
    for (const char* c : cases)
    {
        // Each round starts from zero, so the wait for one report cannot be met by the round
        // before.
        m_reports.clear();
        Download(m_http.url(std::string("/json?case=") + c));
        PumpReports(1);
        ASSERT_EQ(m_reports.size(), 1u) << c;
        EXPECT_FALSE(m_reports[0].succeeded) << c;
    }
    EXPECT_EQ(ReadWholeFile(m_docs + "tquill1.dat"), "saved");
}

} // namespace
