// A greedy status file: 2,200 news lines (all a 64 KB status file holds), each naming a 4 MB
// picture, served from 127.0.0.1 by cpp-httplib in this process. Two checks, as two starts
// of the game would make them; prints the pictures each fetched, the download folder's size
// after each, and the peak resident memory. Run by hand after a build (not part of the
// tests):
//
//   build/bench/bench_greedy_status
#include "HttpTestSupport.h"

#include "Globals.h"
#include "KvBuildSettings.h"
#include "server/DataServer.h"
#include "server/ServerFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace
{

const int kNewsLines = 2200;
const size_t kPictureBytes = 4 * 1024 * 1024;

// A PNG as far as the game can tell without decoding it: signature, IHDR, filler, IEND.
std::string WholePng(size_t bytes)
{
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0\0\0\0\0", 33);
    const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    png.resize(bytes - end.size(), 'p');
    return png + end;
}

long PeakResidentKilobytes()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key)
    {
        long value = 0;
        if (key == "VmHWM:" && in >> value)
            return value;
    }
    return -1;
}

uint64_t FolderBytes(const std::string& folder)
{
    uint64_t bytes = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            bytes += it->file_size(ec);
    return bytes;
}

} // namespace

int main()
{
    tqtest::NetSandbox sandbox;
    if (!sandbox.start("tq_greedy", 60000))
    {
        std::fprintf(stderr, "bench_greedy_status: cannot start the HTTP client or a scratch folder\n");
        return 1;
    }
    ::setenv("TILEQUILL_GAME_KEY", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", 1);
    std::string status;
    for (int i = 1; i <= kNewsLines; ++i)
        status += "news," + std::to_string(i) + ",n/" + std::to_string(i) + ".png,n\n";
    const std::string picture = WholePng(kPictureBytes);
    std::atomic<int> pictures{0};
    tqtest::LocalHttpServer http;
    http.server().Get("/status/status.php", [&status](const httplib::Request&, httplib::Response& res)
                      { res.set_content(status, "text/plain"); });
    http.server().Get(R"(/n/(.*))",
                      [&picture, &pictures](const httplib::Request&, httplib::Response& res)
                      {
                          ++pictures;
                          res.set_content(picture, "image/png");
                      });
    if (!http.start())
    {
        std::fprintf(stderr, "bench_greedy_status: cannot start the local server\n");
        return 1;
    }
    KvSettingOverrideServerURL(http.url("/").c_str());
    const std::string downloads = sandbox.docs() + CKvFile::kDownloadFolder;
    std::printf("greedy status: %d news lines, a %zu MB picture each (a check fetches at most %zu)\n",
                kNewsLines, kPictureBytes >> 20, kMaxNewsPicturesPerCheck);
    std::fflush(stdout);
    bool ok = true;
    for (int check = 1; check <= 2; ++check)
    {
        // A new server-data object each time, as a new start of the game makes one.
        CDataServer* server = new CDataServer();
        server->Init(100, 40);
        const int before = pictures.load();
        const auto start = std::chrono::steady_clock::now();
        server->DownloadFile(CDataServer::StatusPath().c_str(), CDataServer::eFileType_Status, nullptr);
        tqtest::PumpFrames(
            [server] { return !server->m_bBusy && CKvHttpClient::getInstance()->getPendingCount() == 0; },
            600.0, 10000000);
        ok = ok && server->m_bOk;
        std::printf(
            "check %d: %d pictures fetched in %.1f s, download folder %.1f MB, peak resident %.1f MB%s\n",
            check, pictures.load() - before, tqtest::SecondsSince(start),
            static_cast<double>(FolderBytes(downloads)) / (1024.0 * 1024.0),
            static_cast<double>(PeakResidentKilobytes()) / 1024.0,
            server->m_bOk ? "" : " (the check failed)");
        std::fflush(stdout);
        server->release();
    }
    http.stop();
    KvSettingOverrideServerURL(nullptr);
    ::unsetenv("TILEQUILL_GAME_KEY");
    sandbox.finish();
    return ok ? 0 : 1;
}
