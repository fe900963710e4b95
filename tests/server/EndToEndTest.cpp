// End to end: nginx serves a copy of the shipped server tree (server/ as the build puts it
// together) with the shipped configuration on a free loopback port; the maker's tool grants
// coins; the game's server data fetches the status file, its news picture and the grant.

#include "ProcessSupport.h"
#include "ServerFixture.h"

#include "engine/Texture.h"

using namespace tqtest;
namespace fs = std::filesystem;

namespace
{

const char* kTrackingId = "0123456789ABCDEF0123456789ABCDEF";

class EndToEndTest : public ServerDataTest
{
protected:
    // A copy of the served tree and the shipped configuration moved to port, in m_dir/nginx.
    bool PrepareServer(int port, std::string* why)
    {
        m_prefix = m_dir + "/nginx";
        std::error_code ec;
        fs::create_directories(m_prefix, ec);
        fs::copy(std::string(TQ_SERVER_TREE) + "/www", m_prefix + "/www", fs::copy_options::recursive, ec);
        if (ec)
        {
            *why = "cannot copy the server tree: " + ec.message();
            return false;
        }
        std::string config = ReadWholeFile(std::string(TQ_SERVER_TREE) + "/nginx.conf");
        const std::string listen = "listen 127.0.0.1:8080;";
        size_t at = config.find(listen);
        if (at == std::string::npos)
        {
            *why = "the shipped nginx.conf has no \"" + listen + "\" line";
            return false;
        }
        config.replace(at, listen.size(), "listen 127.0.0.1:" + std::to_string(port) + ";");
        WriteWholeFile(m_prefix + "/nginx.conf", config);
        // nginx's workers may run as another user: they must be able to read the copy.
        for (const std::string& dir : {m_dir, m_prefix})
            fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        return true;
    }

    std::string m_prefix;
};

TEST_F(EndToEndTest, TheGameReadsTheShippedTreeAndTheMakersGrantThroughNginx)
{
    const std::string nginx = FindNginx();
    if (nginx.empty())
        GTEST_SKIP() << "nginx is not installed: scripts/deps.sh installs it (Debian package nginx)";
    const int port = UnusedPort();
    std::string why;
    ASSERT_TRUE(PrepareServer(port, &why)) << why;

    // The maker grants coins with the tool, into the served tree.
    const std::string toolOutput = m_dir + "/tool.txt";
    ASSERT_EQ(RunProgram(TQ_SERVERTOOL,
                         {"grant", m_prefix + "/www", "01234567-89ab-cdef-0123-456789abcdef", "--coins",
                          "500", "--add-coins", "25"},
                         toolOutput),
              0)
        << ReadWholeFile(toolOutput);
    EXPECT_TRUE(fs::exists(m_prefix + "/www/support_files/" + std::string(kTrackingId) + ".txt"));
    // And the shipped status file passes the tool's check.
    ASSERT_EQ(RunProgram(TQ_SERVERTOOL,
                         {"check", m_prefix + "/www/status/status.php", "--root", m_prefix + "/www"},
                         toolOutput),
              0)
        << ReadWholeFile(toolOutput);

    NginxProcess server;
    ASSERT_TRUE(server.start(nginx, m_prefix, port, &why)) << why;

    // The status path is a plain file served as text whatever the query.
    httplib::Client plain("127.0.0.1", port);
    auto answer = plain.Get("/status/status.php?GK=ANY&GC=TQ&MC=google");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
    EXPECT_EQ(answer->body, ReadWholeFile(std::string(TQ_SOURCE_DIR) + "/server/www/status/status.php"));

    UseServer("http://127.0.0.1:" + std::to_string(port) + "/");
    CDataServer* data = new CDataServer();
    data->Init(100, 0);
    data->DownloadFile(CDataServer::StatusPath().c_str(), CDataServer::eFileType_Status, nullptr);
    PumpFrames([data] { return !data->m_bBusy && CKvHttpClient::getInstance()->getPendingCount() == 0; });
    EXPECT_TRUE(data->m_bOk);
    EXPECT_EQ(data->m_nDataBuild, 1);
    char path[256] = "";
    int number = 0;
    ASSERT_TRUE(data->HasNews(path, number));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(std::string(path), m_downloads + "news/news_001.png");
    EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(m_prefix + "/www/news/news_001.png"));
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(eng::loadImageRGBA(path, pixels, w, h));
    EXPECT_EQ(w, 560);
    EXPECT_EQ(h, 700);

    data->DownloadSupportFile(CDataServer::SupportPath(kTrackingId).c_str());
    PumpFrames([data] { return !data->m_bBusy && CKvHttpClient::getInstance()->getPendingCount() == 0; });
    EXPECT_TRUE(data->m_bOk);
    EXPECT_EQ(data->m_nSupportCoins, 500);
    EXPECT_EQ(data->m_nSupportAddedCoins, 25);

    data->DownloadSupportFile(CDataServer::SupportPath("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF").c_str());
    PumpFrames([data] { return !data->m_bBusy && CKvHttpClient::getInstance()->getPendingCount() == 0; });
    EXPECT_FALSE(data->m_bOk); // no grant for that player: nginx answers 404
    data->release();
    server.stop();
}

} // namespace
