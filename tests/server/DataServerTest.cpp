// CDataServer against a real server on 127.0.0.1: batches of a status file and its news
// pictures, support files, the redirect document for pictures and for text files, the
// failures that end a batch, and the status lines that must not write anything outside the
// download folder.

#include "ServerFixture.h"

#include "server/DownloadBudget.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

using namespace tqtest;

namespace
{

// The length is given because the bytes include a zero, at which a plain C string would end: 8
// bytes up to the second line feed, 15 of text and 2 at the end make 25.
const std::string kPicture("\x89PNG\r\n\x1a\n picture bytes \x00\xff", 25);
const char* kGameKey = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

// A whole PNG as far as the game can tell without decoding it: signature, IHDR, filler
// bytes, IEND.
std::string WholePng(size_t bytes)
{
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0\0\0\0\0", 33);
    const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    png.resize(bytes - end.size(), 'p');
    return png + end;
}
const std::string kWholePicture = WholePng(256 * 1024);

class DataServerTest : public ServerDataTest
{
protected:
    void SetUp() override
    {
        ServerDataTest::SetUp();
        ::setenv("TILEQUILL_GAME_KEY", kGameKey, 1);
        auto& s = m_http.server();
        s.Get("/status/status.php",
              [this](const httplib::Request& req, httplib::Response& res)
              {
                  Note(req.target);
                  std::lock_guard<std::mutex> guard(m_lock);
                  res.set_content(m_status, "text/plain");
              });
        s.Get(R"(/support_files/(.*))",
              [this](const httplib::Request& req, httplib::Response& res)
              {
                  Note(req.target);
                  if (req.matches[1] != "0123456789ABCDEF0123456789ABCDEF.txt")
                  {
                      res.status = 404;
                      res.set_content("not found", "text/plain");
                      return;
                  }
                  res.set_content("coins,500\r\nadd_coins,25\r\nanalytics,0\r\n", "text/plain");
              });
        s.Get(R"(/news/(.*))",
              [this](const httplib::Request& req, httplib::Response& res)
              {
                  Note(req.target);
                  auto start = std::chrono::steady_clock::now();
                  while (m_holdPictures.load() && !m_http.stopping() && SecondsSince(start) < 20.0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  if (req.matches[1] == "missing.png" || m_failPictures.load())
                      res.status = 404;
                  else if (req.matches[1] == "hosted.png" || req.matches[1] == "journal.png")
                      res.set_content("{\"response\":{\"files\":[{\"url\":\"" +
                                          m_http.url(req.matches[1] == "hosted.png"
                                                         ? "/files/hosted.png"
                                                         : "/files/analytics_events.jsonl") +
                                          "\"}]}}",
                                      "application/json");
                  else
                      res.set_content(kPicture, "image/png");
              });
        s.Get(R"(/whole/(.*))",
              [this](const httplib::Request& req, httplib::Response& res)
              {
                  Note(req.target);
                  res.set_content(kWholePicture, "image/png");
              });
        s.Get(R"(/files/(.*))",
              [this](const httplib::Request& req, httplib::Response& res)
              {
                  Note(req.target);
                  res.set_content(req.matches[1] == "status.txt" ? "data,43,a,b,c\n" : kPicture,
                                  "application/octet-stream");
              });
        ASSERT_TRUE(m_http.start());
        UseServer(m_http.url("/"));
    }
    void TearDown() override
    {
        m_http.stop();
        ::unsetenv("TILEQUILL_GAME_KEY");
        ServerDataTest::TearDown();
    }
    void Note(const std::string& target)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_asked.push_back(target);
    }
    void SetStatus(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_status = text;
    }
    std::vector<std::string> Asked()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_asked;
    }
    // Requests whose target starts with prefix.
    std::vector<std::string> AskedFor(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& target : Asked())
            if (target.rfind(prefix, 0) == 0)
                found.push_back(target);
        return found;
    }
    void CheckStatus()
    {
        m_server->DownloadFile(CDataServer::StatusPath().c_str(), CDataServer::eFileType_Status, nullptr);
    }

    LocalHttpServer m_http;
    std::mutex m_lock;
    std::string m_status;
    std::vector<std::string> m_asked;
    std::atomic<bool> m_holdPictures{false};
    std::atomic<bool> m_failPictures{false};
};

// Stops the batch halfway, with the status file read and its picture still on the way, to show
// that both count towards m_bBusy. The batch is then failed, and a second one is run to success.
TEST_F(DataServerTest, AStatusFileWithNewsStaysBusyUntilItsPictureIsStored)
{
    SetStatus(
        "news,7,news/news_7.png,news\r\nsoftware,optional,250\r\nos_forced,5,0,0,90\r\ndata,42,a,b,c\r\n");
    // Set before the check starts, otherwise the picture could arrive before the halfway state is
    // looked at.
    m_holdPictures = true;
    CheckStatus();
    EXPECT_TRUE(m_server->m_bBusy);
    PumpFrames([this] { return m_server->m_nProcessed == 1; });
    // The status file and the picture it names make two requests, of which only the first has been
    // processed.
    EXPECT_EQ(m_server->m_nRequested, 2);
    EXPECT_TRUE(m_server->m_bBusy); // the status file is read, its picture is not
    // Must come before the hold is released: the handler reads this switch as soon as its wait
    // ends.
    m_failPictures = true;
    m_holdPictures = false; // the held picture is answered with a 404...
    RunBatch();
    EXPECT_FALSE(m_server->m_bBusy);
    EXPECT_FALSE(m_server->m_bOk);         // ...and the failed picture fails the batch
    EXPECT_EQ(m_server->m_nDataBuild, 42); // what the status file said stays

    // Once more with the picture answered.
    m_failPictures = false;
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    char path[256] = "";
    char link[256] = "";
    int number = 0;
    ASSERT_TRUE(m_server->HasNews(path, number));
    EXPECT_FALSE(m_server->HasNewsLink(path, link, number));
    EXPECT_EQ(number, 7);
    // A news line gives number, source path and target folder. The stored path is the folder plus
    // the bare file name, with a slash put in when the folder has none.
    EXPECT_EQ(std::string(path), m_downloads + "news/news_7.png");
    // The picture's own folder is where it is stored: it is kept, not deleted afterwards.
    EXPECT_EQ(ReadWholeFile(path), kPicture);
    int major = 0, minor = 0, revision = 0, build = 0;
    m_server->GetMinForcedOSVersion(major, minor, revision, build);
    // Packs the three parts into one number for a single comparison: 5, 0, 0 gives 5000000. The
    // fourth field of the os_forced line, 90, is the build.
    EXPECT_EQ(major * 1000000 + minor * 1000 + revision, 5000000);
    EXPECT_EQ(build, 90);
    m_server->GetMinOptionalOSVersion(major, minor, revision, build);
    // The line software,optional,250 comes back as the optional build.
    EXPECT_EQ(build, 250);
    EXPECT_EQ(m_server->m_nDataBuild, 42);
}

TEST_F(DataServerTest, TheStatusRequestCarriesTheKeysInOrder)
{
    SetStatus("data,41,a,b,c\n");
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    EXPECT_EQ(m_server->m_nDataBuild, 41);
    ASSERT_EQ(Asked().size(), 1u);
    // The key part comes from the environment variable that SetUp sets, followed by the GC and MC
    // values in this fixed order.
    EXPECT_EQ(Asked()[0], std::string("/status/status.php?GK=") + kGameKey + "&GC=TQ&MC=google");
}

TEST_F(DataServerTest, LinkedNewsPicturesGoToTheirFolder)
{
    SetStatus("news,4,news/a.png,news\nlink_news,5,news/b.png,promo/,https://example.org/sale\n");
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    char path[256] = "", link[256] = "";
    int number = 0;
    // Only one of the two items is reported. The linked item 5 is, so the plain item 4 is not
    // offered, although its picture is stored as well.
    EXPECT_FALSE(m_server->HasNews(path, number));
    ASSERT_TRUE(m_server->HasNewsLink(path, link, number));
    EXPECT_EQ(number, 5);
    EXPECT_STREQ(link, "https://example.org/sale");
    // The picture moves from its source folder news/ to the folder named in the line. That folder
    // already ends in a slash here, and no second one is added.
    EXPECT_EQ(std::string(path), m_downloads + "promo/b.png");
    EXPECT_EQ(ReadWholeFile(m_downloads + "news/a.png"), kPicture); // both pictures were fetched
    EXPECT_EQ(ReadWholeFile(m_downloads + "promo/b.png"), kPicture);
}

// Bytes of the regular files under a folder.
uint64_t FolderBytes(const std::string& folder)
{
    uint64_t bytes = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            bytes += e.file_size();
    return bytes;
}

TEST_F(DataServerTest, AGreedyStatusFileGetsAFewPicturesAndNoneAlreadyHeld)
{
    // 2,200 news lines (all the 64 KB status file holds): a check fetches only the last few,
    // the last line decides what is shown, and the next check fetches none of them again.
    std::string status;
    for (int i = 1; i <= 2200; ++i)
        status += "news," + std::to_string(i) + ",whole/g" + std::to_string(i) + ".png,g\n";
    ASSERT_LE(status.size(), kMaxServerTextFileBytes);
    SetStatus(status);
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    std::vector<std::string> fetched = AskedFor("/whole/");
    ASSERT_EQ(fetched.size(), kMaxNewsPicturesPerCheck);
    EXPECT_EQ(fetched.back(), "/whole/g2200.png");
    EXPECT_EQ(fetched.front(), "/whole/g" + std::to_string(2201 - kMaxNewsPicturesPerCheck) + ".png");
    char path[256] = "";
    int number = 0;
    ASSERT_TRUE(m_server->HasNews(path, number));
    EXPECT_EQ(number, 2200);
    EXPECT_EQ(std::string(path), m_downloads + "g/g2200.png");
    EXPECT_EQ(ReadWholeFile(path), kWholePicture);
    EXPECT_LE(FolderBytes(m_downloads), kMaxNewsPicturesPerCheck * kWholePicture.size());

    // Held whole: nothing is fetched again, and the news is the same.
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    EXPECT_EQ(AskedFor("/whole/").size(), kMaxNewsPicturesPerCheck);
    ASSERT_TRUE(m_server->HasNews(path, number));
    EXPECT_EQ(std::string(path), m_downloads + "g/g2200.png");

    // A picture cut short (a crash while it was written) or a stand-in that is no picture is
    // not held whole: it is fetched again. A picture named on two lines is fetched once.
    const std::string cut = m_downloads + "g/g2199.png";
    std::filesystem::resize_file(cut, 1000);
    WriteWholeFile(m_downloads + "g/g2198.png", "not a picture");
    SetStatus(status + "link_news,2201,whole/g2199.png,g,https://example.org/\n");
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    fetched = AskedFor("/whole/");
    ASSERT_EQ(fetched.size(), kMaxNewsPicturesPerCheck + 2);
    EXPECT_EQ(fetched[fetched.size() - 2], "/whole/g2198.png"); // in line order
    EXPECT_EQ(fetched.back(), "/whole/g2199.png");
    EXPECT_EQ(ReadWholeFile(cut), kWholePicture);
    EXPECT_EQ(ReadWholeFile(m_downloads + "g/g2198.png"), kWholePicture);
    char link[256] = "";
    ASSERT_TRUE(m_server->HasNewsLink(path, link, number));
    EXPECT_EQ(std::string(path), cut);
}

TEST_F(DataServerTest, TheDownloadFolderKeepsItsBudgetOldestFirst)
{
    // Old downloads of earlier checks fill the folder to its budget (sparse files, dated an
    // hour to four hours ago); a link and a special file there are neither counted nor
    // touched.
    const size_t part = kDownloadFolderBudget / 4;
    const std::string old[] = {m_downloads + "old/a.png", m_downloads + "old/deep/b.png",
                               m_downloads + "c.png", m_downloads + "old/d.png"};
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 4; ++i)
    {
        WriteWholeFile(old[i], "");
        std::filesystem::resize_file(old[i], part);
        std::filesystem::last_write_time(old[i], now - std::chrono::hours(4 - i));
    }
    const std::string outside = m_dir + "/outside.bin";
    WriteWholeFile(outside, std::string(1000, 'o'));
    std::filesystem::create_symlink(outside, m_downloads + "old/link.png");
    ASSERT_EQ(::mkfifo((m_downloads + "old/fifo").c_str(), 0600), 0);

    SetStatus("news,1,whole/n1.png,n\nnews,2,whole/n2.png,n\n");
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    // Two new pictures pass the budget: the oldest old file goes, and only it.
    EXPECT_FALSE(std::filesystem::exists(old[0]));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(old[i])) << old[i];
    EXPECT_EQ(ReadWholeFile(m_downloads + "n/n1.png"), kWholePicture);
    EXPECT_EQ(ReadWholeFile(m_downloads + "n/n2.png"), kWholePicture);
    EXPECT_LE(FolderBytes(m_downloads), kDownloadFolderBudget);
    EXPECT_TRUE(std::filesystem::is_symlink(m_downloads + "old/link.png"));
    EXPECT_EQ(ReadWholeFile(outside), std::string(1000, 'o'));
    EXPECT_TRUE(std::filesystem::is_fifo(m_downloads + "old/fifo"));

    // A picture held and named again counts as just used: it outlives older files when the
    // next new one needs room, and the one on show is never removed.
    std::filesystem::last_write_time(m_downloads + "n/n1.png", now - std::chrono::hours(10));
    const std::string filler = m_downloads + "old/e.png";
    WriteWholeFile(filler, "");
    std::filesystem::resize_file(filler, part);
    std::filesystem::last_write_time(filler, now - std::chrono::minutes(30));
    SetStatus("news,1,whole/n1.png,n\nnews,3,whole/n3.png,n\n");
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    EXPECT_TRUE(std::filesystem::exists(m_downloads + "n/n1.png"));
    EXPECT_TRUE(std::filesystem::exists(m_downloads + "n/n3.png"));
    EXPECT_FALSE(std::filesystem::exists(old[1])); // the oldest left
    EXPECT_TRUE(std::filesystem::exists(old[2]));
    EXPECT_LE(FolderBytes(m_downloads), kDownloadFolderBudget);

    // A folder left over its budget by an earlier version is trimmed at the next check even
    // when every picture it names is held and nothing is fetched.
    const std::string leftover = m_downloads + "old/leftover.png";
    WriteWholeFile(leftover, "");
    std::filesystem::resize_file(leftover, kDownloadFolderBudget);
    std::filesystem::last_write_time(leftover, now - std::chrono::hours(20));
    const size_t asked = AskedFor("/whole/").size();
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    EXPECT_EQ(AskedFor("/whole/").size(), asked);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(m_downloads + "n/n1.png"));
    EXPECT_TRUE(std::filesystem::exists(m_downloads + "n/n3.png"));
    EXPECT_LE(FolderBytes(m_downloads), kDownloadFolderBudget);
}

TEST_F(DataServerTest, AMissingPictureEndsTheBatchAsFailed)
{
    SetStatus("news,9,news/missing.png,news\ndata,44,a,b,c\n");
    CheckStatus();
    RunBatch();
    EXPECT_FALSE(m_server->m_bBusy);
    EXPECT_FALSE(m_server->m_bOk);
    // The data line stands after the missing picture and still takes effect: a failed picture
    // clears m_bOk but does not undo what the status file said.
    EXPECT_EQ(m_server->m_nDataBuild, 44);
    EXPECT_FALSE(std::filesystem::exists(m_downloads + "news/missing.png"));
}

TEST_F(DataServerTest, SupportFilesGrantCoinsOrFail)
{
    m_server->DownloadSupportFile(CDataServer::SupportPath("0123456789ABCDEF0123456789ABCDEF").c_str());
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    EXPECT_EQ(m_server->m_nSupportCoins, 500);
    EXPECT_EQ(m_server->m_nSupportAddedCoins, 25);
    // The file's line analytics,0 turns the disable flag on.
    EXPECT_TRUE(VeRev::g_bDisableAnalytics);

    m_server->DownloadSupportFile(CDataServer::SupportPath("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF").c_str());
    EXPECT_EQ(m_server->m_nSupportCoins, 0); // cleared when the download starts
    RunBatch();
    EXPECT_FALSE(m_server->m_bOk);
    EXPECT_FALSE(m_server->m_bBusy);
    // The 500 and 25 of the first file must not survive into a failed download, or a caller
    // reading the counts would grant them a second time.
    EXPECT_EQ(m_server->m_nSupportCoins, 0);
    EXPECT_EQ(m_server->m_nSupportAddedCoins, 0);
}

TEST_F(DataServerTest, StatusLinesNamingFilesOutsideTheFolderWriteAndDeleteNothing)
{
    // Two files with known contents in the documents directory show whether a status line managed
    // to overwrite or delete something there.
    WriteWholeFile(m_docs + "tquill1.dat", "saved game");
    WriteWholeFile(m_docs + "error.dat", "kept");
    // Each line tries another route: a climbing source path, a climbing target folder, the folder
    // "." with a bare name, and an absolute folder. The data line at the end shows that reading
    // goes on past them.
    SetStatus("news,1,../../tquill1.dat,news\n"
              "news,2,news/x.png,../../\n"
              "link_news,3,tquill1.dat,.,https://x\n"
              "news,4,error.dat,/tmp\n"
              "data,45,a,b,c\n");
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk); // refused lines are ignored like unreadable ones
    EXPECT_EQ(m_server->m_nDataBuild, 45);
    char path[256] = "";
    int number = 0;
    EXPECT_FALSE(m_server->HasNews(path, number));
    EXPECT_EQ(ReadWholeFile(m_docs + "tquill1.dat"), "saved game");
    EXPECT_EQ(ReadWholeFile(m_docs + "error.dat"), "kept");
    // The refusal comes before any download starts, so the pictures are not even requested.
    EXPECT_EQ(Asked().size(), 1u); // only the status file was asked for
    // Nothing appeared beside the documents directory.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir))
        entries += e.path().filename() == "docs" ? 0 : 1;
    EXPECT_EQ(entries, 0);

    // A tracking id from a damaged saved game cannot lead out of the folder either.
    m_server->DownloadSupportFile(CDataServer::SupportPath("../../tquill1").c_str());
    // Checked without running a batch: the refused path ends the download inside the call, and the
    // request count below stays at 1.
    EXPECT_FALSE(m_server->m_bBusy);
    EXPECT_FALSE(m_server->m_bOk);
    EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(DataServerTest, RedirectedFilesAreReadFromWhereTheyWereDownloaded)
{
    // A picture behind the file host's redirect document: downloaded into a file, then
    // stored in its folder like any other.
    SetStatus("news,6,news/hosted.png,gallery\n");
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    char path[256] = "";
    int number = 0;
    ASSERT_TRUE(m_server->HasNews(path, number));
    // The target folder is gallery, while the redirect pointed to /files/hosted.png: the file is
    // stored under the status line's folder.
    EXPECT_EQ(std::string(path), m_downloads + "gallery/hosted.png");
    EXPECT_EQ(ReadWholeFile(path), kPicture);
    EXPECT_FALSE(std::filesystem::exists(m_downloads + "hosted.png")); // the download itself is gone

    // A status file behind the redirect: its lines are read from the downloaded file.
    SetStatus("{\"response\":{\"files\":[{\"url\":\"" + m_http.url("/files/status.txt") + "\"}]}}");
    CheckStatus();
    RunBatch();
    EXPECT_TRUE(m_server->m_bOk);
    // The status route only served the redirect document, so 43 can only have been read from the
    // downloaded file.
    EXPECT_EQ(m_server->m_nDataBuild, 43);
    EXPECT_FALSE(std::filesystem::exists(m_downloads + "status.txt"));
}

TEST_F(DataServerTest, DownloadsNamedLikeTheGamesOwnFilesStayInTheDownloadFolder)
{
    // The analytics journal and the log sit in the documents directory; a picture whose
    // redirect names the journal is fetched and stored inside the download folder only.
    WriteWholeFile(m_docs + "analytics_events.jsonl", "journal");
    WriteWholeFile(m_docs + "kv_log_2024_01_02.txt", "log");
    SetStatus("news,9,news/journal.png,news\n"
              "news,10,files/kv_log_2024_01_02.txt,news\n");
    CheckStatus();
    RunBatch();
    // The originals hold different text from the served picture, so an overwritten or removed file
    // would show up in these comparisons.
    EXPECT_EQ(ReadWholeFile(m_docs + "analytics_events.jsonl"), "journal");
    EXPECT_EQ(ReadWholeFile(m_docs + "kv_log_2024_01_02.txt"), "log");
    // The stored name is taken from the redirect's url and not from the status line:
    // news/journal.png ends up as news/analytics_events.jsonl.
    EXPECT_EQ(ReadWholeFile(m_downloads + "news/analytics_events.jsonl"), kPicture);
    EXPECT_EQ(ReadWholeFile(m_downloads + "news/kv_log_2024_01_02.txt"), kPicture);
}

TEST_F(DataServerTest, BadAnswersEndTheBatchAsFailed)
{
    // Far shorter than the 30 second stall below, so the silent server is given up on by the
    // client's own limit.
    CKvHttpClient::getInstance()->setTransferTimeoutMs(1500);
    GarbageServer garbage("garbage, not HTTP\r\n\r\n");
    ASSERT_TRUE(garbage.start());
    LocalHttpServer faults;
    // One byte more than the limit for text files, the smallest answer that has to be refused.
    faults.server().Get("/big/status/status.php", [](const httplib::Request&, httplib::Response& res)
                        { res.set_content(std::string(kMaxServerTextFileBytes + 1, 'x'), "text/plain"); });
    // A well-formed redirect document that names no file, so there is nothing to follow.
    faults.server().Get("/empty-list/status/status.php", [](const httplib::Request&, httplib::Response& res)
                        { res.set_content("{\"response\":{\"files\":[]}}", "application/json"); });
    faults.server().Get("/silent/status/status.php",
                        [&faults](const httplib::Request&, httplib::Response& res)
                        {
                            faults.stall(30.0);
                            res.set_content("late", "text/plain");
                        });
    ASSERT_TRUE(faults.start());
    // Each base address puts its own prefix before the same status path, so one server can offer
    // several faults. The last address has no listener at all.
    const std::string bases[] = {
        faults.url("/big/"),
        faults.url("/empty-list/"),
        faults.url("/silent/"),
        garbage.url("/"),
        "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/",
    };
    // All cases use the same m_server, so each failed batch must also leave it able to start the
    // next one.
    for (const std::string& base : bases)
    {
        UseServer(base);
        CheckStatus();
        RunBatch();
        EXPECT_FALSE(m_server->m_bBusy) << base;
        EXPECT_FALSE(m_server->m_bOk) << base;
        // None of the bad answers carries a data line, so the build number from before the test
        // has to stay.
        EXPECT_EQ(m_server->m_nDataBuild, 40) << base;
    }
}

TEST_F(DataServerTest, NothingIsFetchedOfflineOrBeforeInit)
{
    UseServer("");
    CheckStatus();
    EXPECT_FALSE(m_server->m_bBusy); // over at once: no screen waits for it
    EXPECT_FALSE(m_server->m_bOk);

    // With a working address set again, the missing Init call is the only thing left that can stop
    // the next download.
    UseServer(m_http.url("/"));
    CDataServer* unstarted = new CDataServer();
    unstarted->DownloadFile(CDataServer::StatusPath().c_str(), CDataServer::eFileType_Status, nullptr);
    EXPECT_FALSE(unstarted->m_bBusy);
    EXPECT_FALSE(unstarted->m_bOk);
    // The object is reference counted, so it is given up with release() and not with delete.
    unstarted->release();
    EXPECT_TRUE(Asked().empty());
}

} // namespace
