// The HTTP client against real servers on 127.0.0.1: bodies, answers other than 200, the
// faults that must end in a failure by the time-outs, the request types, the order and pace
// of the handlers, the dispatcher's pausing, and quitting with a transfer in flight.

#include "NetFixture.h"

#include "net/KvHttpTransport.h"

#include <atomic>
#include <mutex>

using namespace tqtest;

namespace
{

// The length is given because the bytes hold NULs: built from the literal alone, the string would
// stop after the first 8 bytes. Counted out, 8 + 4 + 4 + 3 make 19. If the literal changes, the
// number has to change with it.
const std::string kBinary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x00\x01", 19);

TEST_F(NetTest, BodiesArriveWholeWithTheirCode)
{
    LocalHttpServer http;
    http.server().Get("/text", [](const httplib::Request&, httplib::Response& res)
                      { res.set_content("news,1,a.png,news\r\n", "text/plain"); });
    http.server().Get("/binary", [](const httplib::Request&, httplib::Response& res)
                      { res.set_content(kBinary, "image/png"); });
    http.server().Get("/empty", [](const httplib::Request&, httplib::Response& res)
                      { res.set_content("", "text/plain"); });
    http.server().Get("/missing",
                      [](const httplib::Request&, httplib::Response& res)
                      {
                          res.status = 404;
                          res.set_content("<html>not here</html>", "text/html");
                      });
    http.server().Get("/moved",
                      [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    ASSERT_TRUE(http.start());

    // The body is a std::string, not a const char*, so that kBinary is compared over all its 19
    // bytes, the NULs included.
    const struct
    {
        const char* path;
        bool succeeded;
        int code;
        std::string body;
    } cases[] = {
        {"/text", true, 200, "news,1,a.png,news\r\n"},
        {"/binary", true, 200, kBinary},
        {"/empty", true, 200, ""},
        {"/missing", false, 404, "<html>not here</html>"}, // a body, and still a failure
        {"/moved", true, 200, "news,1,a.png,news\r\n"},    // a GET follows the redirect
    };
    // The path doubles as the tag, which is how each answer is matched to its case below, whatever
    // order the answers come in.
    for (const auto& c : cases)
        Send(http.url(c.path), CKvHttpRequest::kTypeGet, c.path);
    PumpUntilSeen(std::size(cases));
    // An assertion, not an expectation: with an answer missing, the look-ups below would only
    // repeat the same failure.
    ASSERT_EQ(m_recorder->seen.size(), std::size(cases));
    for (const auto& c : cases)
    {
        auto it = std::find_if(m_recorder->seen.begin(), m_recorder->seen.end(),
                               [&c](const SSeen& s) { return s.tag == c.path; });
        ASSERT_NE(it, m_recorder->seen.end()) << c.path;
        EXPECT_EQ(it->succeeded, c.succeeded) << c.path;
        EXPECT_EQ(it->code, c.code) << c.path;
        EXPECT_EQ(it->body, c.body) << c.path;
        // The error text is checked for failures alone; here that is the 404, which must carry a
        // message as well as its body.
        if (!c.succeeded)
        {
            EXPECT_NE(it->error, "") << c.path;
        }
    }
}

TEST_F(NetTest, FaultsFailByTheTimeOuts)
{
    CKvHttpClient::getInstance()->setConnectTimeoutMs(1000);
    // Short enough to end the silent and the slow transfer long before their servers would, and
    // ample for a local server that does answer.
    CKvHttpClient::getInstance()->setTransferTimeoutMs(1500);
    LocalHttpServer http;
    http.server().Get("/silent",
                      [&http](const httplib::Request&, httplib::Response& res)
                      {
                          http.stall(30.0); // accepted, never answered
                          res.set_content("late", "text/plain");
                      });
    http.server().Get("/slow",
                      [&http](const httplib::Request&, httplib::Response& res)
                      {
                          // Headers and a 200 at once, then one byte every 100 ms of 600.
                          res.set_content_provider(600, "text/plain",
                                                   [&http](size_t, size_t, httplib::DataSink& sink)
                                                   {
                                                       // At 0.1 s a byte, 600 bytes would take 60 s, so the
                                                       // 1500 ms limit strikes after about 15 of them. Data
                                                       // keeps trickling in, so this shows that the limit
                                                       // covers the whole transfer and not just a silence.
                                                       http.stall(0.1);
                                                       // Returning false makes httplib give up the answer,
                                                       // so a server that is stopping does not have to send
                                                       // the rest.
                                                       return !http.stopping() && sink.write("x", 1);
                                                   });
                      });
    http.server().Get("/huge",
                      [&http](const httplib::Request&, httplib::Response& res)
                      {
                          // The answer is 64 MiB against the 1 MiB the request allows. It is sent
                          // without pauses, so the size limit should end it and not the time-out.
                          res.set_content_provider(64u * 1024u * 1024u, "application/octet-stream",
                                                   [&http](size_t, size_t, httplib::DataSink& sink)
                                                   {
                                                       // httplib calls this again until the full length is
                                                       // written. 64 MiB is exactly 1024 chunks of 64 KiB,
                                                       // so whole chunks never run past the announced
                                                       // length; keep the sizes divisible if either
                                                       // changes.
                                                       static const std::string chunk(64 * 1024, 'z');
                                                       return !http.stopping() &&
                                                              sink.write(chunk.data(), chunk.size());
                                                   });
                      });
    ASSERT_TRUE(http.start());
    // These 25 bytes do not begin with an HTTP status line, so the client connects and gets data
    // but has no answer it can read.
    GarbageServer garbage(std::string("\x16\x03\x01 not http at all\r\n\r\n\xff\xfe", 25));
    ASSERT_TRUE(garbage.start());
    const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/status.txt";

    // This request is built by hand because it needs a body limit, which the Send calls in this
    // test do not pass. The limit of 1024 * 1024 is the 1048576 that the expected error text
    // names.
    CKvHttpRequest* huge = new CKvHttpRequest();
    huge->setUrl(http.url("/huge"));
    huge->setRequestType(CKvHttpRequest::kTypeGet);
    huge->setTag("huge");
    huge->setMaxBodySize(1024 * 1024);
    huge->setResponseCallback(m_recorder, &CRecorder::OnResponse);
    CKvHttpClient::getInstance()->send(huge);
    // This gives up the test's own reference. The answer comes later, during the pumping, so the
    // test must not touch huge after this line.
    huge->release();
    Send(http.url("/silent"), CKvHttpRequest::kTypeGet, "silent");
    Send(http.url("/slow"), CKvHttpRequest::kTypeGet, "slow");
    Send(refused, CKvHttpRequest::kTypeGet, "refused");
    Send(garbage.url(), CKvHttpRequest::kTypeGet, "garbage");
    // The next two use schemes other than HTTP and must be refused as such. The file address
    // matters most: if it were accepted, a request could read from the local disk.
    Send("ftp://127.0.0.1/status.txt", CKvHttpRequest::kTypeGet, "ftp");
    Send("file:///etc/hostname", CKvHttpRequest::kTypeGet, "file");
    // The two stalled transfers cost about 1.5 s each, so some 3 s when they run one after the
    // other; the larger limit leaves room for a slow machine.
    PumpUntilSeen(7, 30.0);
    ASSERT_EQ(m_recorder->seen.size(), 7u);
    const struct
    {
        const char* tag;
        const char* errorPart;
    } expected[] = {
        {"huge", "larger than 1048576 bytes"},
        {"silent", "Timeout"},
        {"slow", "Timeout"},
        {"refused", "connect"},
        {"garbage", ""},
        {"ftp", "not supported"},
        {"file", "not supported"},
    };
    for (const auto& e : expected)
    {
        auto it = std::find_if(m_recorder->seen.begin(), m_recorder->seen.end(),
                               [&e](const SSeen& s) { return s.tag == e.tag; });
        ASSERT_NE(it, m_recorder->seen.end()) << e.tag;
        EXPECT_FALSE(it->succeeded) << e.tag;
        EXPECT_NE(it->error.find(e.errorPart), std::string::npos) << e.tag << ": " << it->error;
    }
    // The slow answer began with a 200: the code is kept, the transfer still failed.
    auto slow = std::find_if(m_recorder->seen.begin(), m_recorder->seen.end(),
                             [](const SSeen& s) { return s.tag == "slow"; });
    EXPECT_EQ(slow->code, 200);
}

TEST_F(NetTest, RequestTypesMakeTheirTransfers)
{
    LocalHttpServer http;
    // The handlers run on the server's threads while the test reads the list on its own, so both
    // sides take this lock.
    std::mutex lock;
    std::vector<std::string> methods;
    auto echo = [&](const httplib::Request& req, httplib::Response& res)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            methods.push_back(req.method + " " + req.path);
        }
        // The answer names the method and repeats the body, so one comparison shows that the right
        // verb and the right data reached the server: "coins=5" sent by POST comes back as
        // "POST:coins=5".
        res.set_content(req.method + ":" + req.body, "text/plain");
    };
    http.server().Get("/echo", echo);
    http.server().Post("/echo", echo);
    http.server().Put("/echo", echo);
    http.server().Delete("/echo", echo);
    // httplib redirects with a 302 by default. The client must hand that code back; a 200 would
    // mean that it had gone on to /echo.
    http.server().Post("/moved",
                       [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    http.server().Get("/file", [](const httplib::Request&, httplib::Response& res)
                      { res.set_content(kBinary, "image/png"); });
    ASSERT_TRUE(http.start());

    const std::string filePath = m_docs + "download.png";
    Send(http.url("/echo"), CKvHttpRequest::kTypeGet, "get");
    Send(http.url("/echo"), CKvHttpRequest::kTypePost, "post", "", "coins=5");
    Send(http.url("/echo"), CKvHttpRequest::kTypePut, "put", "", "abc");
    Send(http.url("/echo"), CKvHttpRequest::kTypeDelete, "delete");
    Send(http.url("/moved"), CKvHttpRequest::kTypePost, "post-moved", "", "x");
    Send(http.url("/file"), CKvHttpRequest::kTypeGetToFile, "file", filePath);
    // Sent to a path that does answer GET, so a transfer made by mistake would succeed and show up
    // in the methods list.
    Send(http.url("/echo"), CKvHttpRequest::kTypeUnknown, "unknown");
    // The folders in this path do not exist, and the address itself is good, so the failure can
    // come only from opening the file.
    Send(http.url("/file"), CKvHttpRequest::kTypeGetToFile, "no-folder", m_docs + "no/such/folder/x.png");
    PumpUntilSeen(8);
    ASSERT_EQ(m_recorder->seen.size(), 8u);

    const struct
    {
        const char* tag;
        bool succeeded;
        int code;
        // A null body means that it is not compared: for the redirect only the result and the code
        // matter.
        const char* body;
    } cases[] = {
        {"get", true, 200, "GET:"},
        {"post", true, 200, "POST:coins=5"},
        {"put", true, 200, "PUT:abc"},
        {"delete", true, 200, "DELETE:"},
        {"post-moved", false, 302, nullptr}, // a POST does not follow
                                             // redirects
        {"file", true, 200, ""},             // the body went to the file
        {"unknown", true, -1, ""},           // type 5: no transfer at all
        {"no-folder", false, -1, ""},        // the file cannot be opened: no transfer
    };
    for (const auto& c : cases)
    {
        auto it = std::find_if(m_recorder->seen.begin(), m_recorder->seen.end(),
                               [&c](const SSeen& s) { return s.tag == c.tag; });
        ASSERT_NE(it, m_recorder->seen.end()) << c.tag;
        EXPECT_EQ(it->succeeded, c.succeeded) << c.tag << ": " << it->error;
        EXPECT_EQ(it->code, c.code) << c.tag;
        if (c.body)
        {
            EXPECT_EQ(it->body, c.body) << c.tag;
        }
    }
    // The recorded body of a file transfer is empty, so the content is checked on disk, again over
    // all 19 bytes.
    EXPECT_EQ(ReadWholeFile(filePath), kBinary);
    std::lock_guard<std::mutex> guard(lock);
    // The single GET is the one tagged "get". A transfer for the unknown type would make it two,
    // and so would a followed redirect, since a POST is commonly repeated as a GET after a 302.
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "GET /echo"), 1) << "type 5 made no transfer";
}

TEST_F(NetTest, TwoRequestsInOneFrameAreAnsweredOnSuccessiveFramesInOrder)
{
    LocalHttpServer http;
    std::mutex lock;
    std::vector<std::string> arrivals;
    // httplib takes this path as a regular expression, so one handler serves both /a and /b and
    // records them in a single list.
    http.server().Get(R"(/(a|b))",
                      [&](const httplib::Request& req, httplib::Response& res)
                      {
                          std::lock_guard<std::mutex> guard(lock);
                          arrivals.push_back(req.path);
                          res.set_content(req.path, "text/plain");
                      });
    ASSERT_TRUE(http.start());

    CKvHttpClient* client = CKvHttpClient::getInstance();
    EXPECT_TRUE(client->isDispatcherPaused()); // nothing pending yet
    Send(http.url("/a"), CKvHttpRequest::kTypeGet, "a");
    Send(http.url("/b"), CKvHttpRequest::kTypeGet, "b");
    // No frame has been pumped since the two sends, so both still count as pending, however
    // quickly the server answers.
    EXPECT_EQ(client->getPendingCount(), 2);
    EXPECT_FALSE(client->isDispatcherPaused());
    // Both finished before the next frame: still one handler per frame.
    ASSERT_TRUE(WaitFor([client] { return client->getFinishedCount() == 2; }));
    PumpUntilSeen(2);
    ASSERT_EQ(m_recorder->seen.size(), 2u);
    EXPECT_EQ(m_recorder->seen[0].tag, "a");
    EXPECT_EQ(m_recorder->seen[1].tag, "b");
    // Exactly one frame apart: if "a" is handled in frame 7, "b" must come in frame 8, neither in
    // the same frame nor after an idle one.
    EXPECT_EQ(m_recorder->seen[1].frame, m_recorder->seen[0].frame + 1);
    {
        std::lock_guard<std::mutex> guard(lock);
        // The handler order alone would not show how the transfers ran; the server's own list
        // proves that /a was also fetched before /b.
        EXPECT_EQ(arrivals, (std::vector<std::string>{"/a", "/b"}));
    }
    EXPECT_EQ(client->getPendingCount(), 0);
    EXPECT_TRUE(client->isDispatcherPaused());
}

TEST_F(NetTest, WithoutTheLibraryEveryRequestCompletesAtOnceWithNoCode)
{
    // With this flag off a request ends as a success with code -1, just as the unknown type does.
    // Success alone therefore does not show that a transfer took place; a caller has to look at
    // the code too.
    VeRev::g_bCurlValid = false;
    Send("http://127.0.0.1:9/never", CKvHttpRequest::kTypeGet, "get");
    PumpUntilSeen(1);
    ASSERT_EQ(m_recorder->seen.size(), 1u);
    EXPECT_TRUE(m_recorder->seen[0].succeeded);
    EXPECT_EQ(m_recorder->seen[0].code, -1);
    VeRev::g_bCurlValid = true;
}

TEST_F(NetTest, ALibraryThatCannotBeLoadedFailsEveryTransferSayingWhyAndTheNextStartLoadsIt)
{
    LocalHttpServer http;
    http.server().Get("/text", [](const httplib::Request&, httplib::Response& res)
                      { res.set_content("news", "text/plain"); });
    ASSERT_TRUE(http.start());
    // The library is loaded by the first transfer: a client started with a file that is not
    // there plays offline.
    CKvHttpClient::destroyInstance();
    // Earlier tests in this process may have loaded the real library. The client goes first, then
    // the library, and only then is the name changed, so that the next transfer has to load by the
    // new name.
    CKvHttpClient::GlobalCleanup();
    CKvHttpTransport::SetLibraryName("libtilequill-no-such-curl.so.4");
    // The old client was destroyed, so this call makes a new one, and the time-out has to be set
    // on it.
    CKvHttpClient::getInstance()->setConnectTimeoutMs(2000);
    Send(http.url("/text"), CKvHttpRequest::kTypeGet, "get");
    // A request to memory and one to a file are both sent, so that each kind is seen to report the
    // failed load.
    Send(http.url("/text"), CKvHttpRequest::kTypeGetToFile, "file", m_docs + "file.txt");
    PumpUntilSeen(2);
    ASSERT_EQ(m_recorder->seen.size(), 2u);
    for (const SSeen& seen : m_recorder->seen)
    {
        EXPECT_FALSE(seen.succeeded) << seen.tag;
        EXPECT_EQ(seen.code, -1) << seen.tag;
        EXPECT_NE(seen.error.find("libtilequill-no-such-curl.so.4"), std::string::npos) << seen.error;
        EXPECT_NE(seen.error.find("offline"), std::string::npos) << seen.error;
    }

    // Back to the real one: the same process loads it at the next transfer.
    CKvHttpClient::destroyInstance();
    // Nothing but the name and the client is renewed here: a failed load must not be remembered,
    // or the transfer below would fail as well.
    CKvHttpTransport::SetLibraryName(nullptr);
    CKvHttpClient::getInstance()->setConnectTimeoutMs(2000);
    // Without this the two failures would still be in the list, and both the count of 1 and the
    // look at seen[0] would be wrong.
    m_recorder->seen.clear();
    Send(http.url("/text"), CKvHttpRequest::kTypeGet, "again");
    PumpUntilSeen(1);
    ASSERT_EQ(m_recorder->seen.size(), 1u);
    EXPECT_TRUE(m_recorder->seen[0].succeeded) << m_recorder->seen[0].error;
    EXPECT_EQ(m_recorder->seen[0].body, "news");
}

TEST_F(NetTest, ProgressIsReportedDuringAFileTransfer)
{
    LocalHttpServer http;
    const std::string body(300 * 1024, 'p');
    http.server().Get("/big", [&body](const httplib::Request&, httplib::Response& res)
                      { res.set_content(body, "application/octet-stream"); });
    ASSERT_TRUE(http.start());
    // The callbacks are lambdas without captures, so they reach the test's state through statics.
    // These two are atomic so that progress may be reported from a thread other than the one that
    // reads them.
    static std::atomic<int> s_calls;
    static std::atomic<float> s_last;
    // Statics keep their values when the test is repeated in one process, so they are set afresh.
    // The -1 cannot be taken for a reported percentage.
    s_calls = 0;
    s_last = -1.0f;
    CKvNetDownload* download = CKvNetDownload::create();
    CKvNetDownload::SetDownloadProgressCallBack(download,
                                                [](void*, float percent)
                                                {
                                                    ++s_calls;
                                                    s_last = percent;
                                                });
    bool reported = false;
    static bool* s_reported;
    s_reported = &reported;
    // The flag takes the result and not merely the fact of completion: after a failed download it
    // stays false, the pump runs to its limit and the check below fails.
    CKvNetDownload::SetDownloadCompleteCallBack(download, [](void*, bool ok, void*) { *s_reported = ok; });
    download->DownloadFile(http.url("/big").c_str(), CKvNetDownload::kTypeFile, (m_docs + "big.bin").c_str(),
                           nullptr, 7);
    PumpFrames([&reported] { return reported; });
    EXPECT_TRUE(reported);
    // How many reports come depends on how the data arrives, so only their presence is checked,
    // together with the last value, which must be the full 100.
    EXPECT_GT(s_calls.load(), 0);
    EXPECT_FLOAT_EQ(s_last.load(), 100.0f);
    EXPECT_EQ(ReadWholeFile(m_docs + "big.bin"), body);
}

TEST_F(NetTest, QuittingWithATransferInFlightEndsTheWorkerAtOnce)
{
    // A minute, so that a quick end below can come only from the shutdown and not from the
    // transfer timing out.
    CKvHttpClient::getInstance()->setTransferTimeoutMs(60000);
    LocalHttpServer http;
    std::atomic<int> started{0};
    http.server().Get(R"(/stall/.*)",
                      [&](const httplib::Request&, httplib::Response& res)
                      {
                          // Counted before the stall, so the test knows that the request is held
                          // inside the server when it goes on to quit.
                          ++started;
                          http.stall(60.0);
                          res.set_content("late", "text/plain");
                      });
    ASSERT_TRUE(http.start());
    Send(http.url("/stall/memory"), CKvHttpRequest::kTypeGet, "memory");
    Send(http.url("/stall/file"), CKvHttpRequest::kTypeGetToFile, "file", m_docs + "partial.png");
    // One request has reached the server while the second waits its turn, so the shutdown meets
    // both a running transfer and a queued one.
    ASSERT_TRUE(WaitFor([&started] { return started.load() == 1; }));
    // The condition never holds, so the pump runs to its own limit. These frames give a stray
    // handler the chance to run before the client is destroyed.
    PumpFrames([] { return false; }, 0.2, 5);

    auto start = std::chrono::steady_clock::now();
    CKvHttpClient::destroyInstance();
    double took = SecondsSince(start);
    // The transfer's own time-out is a minute; the worker must not wait for it.
    EXPECT_LT(took, 5.0) << "shutdown took " << took << " s";
    EXPECT_FALSE(CKvHttpClient::hasInstance());
    EXPECT_TRUE(m_recorder->seen.empty()); // no handler runs after the client is gone
    // The queued file request was emptied by send and never filled: it is gone.
    EXPECT_FALSE(std::filesystem::exists(m_docs + "partial.png"));
    http.stop();

    // A new client works again.
    LocalHttpServer again;
    again.server().Get("/ok", [](const httplib::Request&, httplib::Response& res)
                       { res.set_content("ok", "text/plain"); });
    ASSERT_TRUE(again.start());
    Send(again.url("/ok"), CKvHttpRequest::kTypeGet, "ok");
    PumpUntilSeen(1);
    ASSERT_EQ(m_recorder->seen.size(), 1u);
    EXPECT_EQ(m_recorder->seen[0].body, "ok");
}

TEST_F(NetTest, HeaderLinesAreSent)
{
    LocalHttpServer http;
    std::mutex lock;
    std::string agent;
    http.server().Get("/agent",
                      [&](const httplib::Request& req, httplib::Response& res)
                      {
                          std::lock_guard<std::mutex> guard(lock);
                          // httplib compares header names without regard to case, so the spelling
                          // used here need not match the one the client sends.
                          agent = req.get_header_value("User-agent");
                          res.set_content("ok", "text/plain");
                      });
    ASSERT_TRUE(http.start());
    bool done = false;
    static bool* s_done;
    s_done = &done;
    CKvNetDownload* download = CKvNetDownload::create();
    // Completion alone ends the wait, whatever the result; what is tested is the header that the
    // server saw.
    CKvNetDownload::SetDownloadCompleteCallBack(download, [](void*, bool, void*) { *s_done = true; });
    download->DownloadFile(http.url("/agent").c_str(), CKvNetDownload::kTypeMemoryUserAgent, "", nullptr, 0);
    PumpFrames([&done] { return done; });
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(agent, "VeRev");
}

} // namespace
