// Real HTTP servers for the network tests, all on 127.0.0.1 at a free port: cpp-httplib in
// the test process (with switches for slow and silent answers), a raw socket server that
// answers garbage, a port that refuses connections, and a frame pump for the client's
// dispatcher. Every wait is bounded in frames and in seconds.
#pragma once

#include "KvFile.h"
#include "VeRev.h"
#include "net/KvHttpClient.h"

#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace tqtest
{

constexpr float kFrameDt = 1.0f / 60.0f;

// Steps frames (scheduler at a fixed dt, then the autorelease pool, as the director does)
// until done() holds, at most maxFrames frames and seconds of wall time. Returns the frames.
inline int PumpFrames(const std::function<bool()>& done, double seconds = 20.0, int maxFrames = 50000)
{
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    while (!done() && frames < maxFrames &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds)
    {
        eng::Scheduler::getInstance()->update(kFrameDt);
        eng::AutoreleasePool::getInstance()->clear();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}

// Waits (without frames) until done() holds or seconds pass.
inline bool WaitFor(const std::function<bool()>& done, double seconds = 20.0)
{
    auto start = std::chrono::steady_clock::now();
    while (!done())
    {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What every network test runs in: the HTTP library allowed (the client loads it with the
// first transfer), a scratch documents directory (with
// the download folder inside it) and an HTTP client whose time-outs are seconds; finish()
// ends the client and undoes the rest.
class NetSandbox
{
public:
    bool start(const char* tag, long transferTimeoutMs)
    {
        VeRev::g_bCurlValid = CKvHttpClient::GlobalInit();
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(tag) + "_XXXXXX")).string();
        if (!VeRev::g_bCurlValid || !::mkdtemp(pattern.data()))
            return false;
        m_dir = pattern;
        m_docs = m_dir + "/docs/";
        std::filesystem::create_directories(m_docs);
        eng::FileUtils::getInstance()->setWritablePath(m_docs);
        CKvFile::ResetPaths();
        CKvHttpClient* client = CKvHttpClient::getInstance();
        client->setConnectTimeoutMs(2000);
        client->setTransferTimeoutMs(transferTimeoutMs);
        return true;
    }
    void finish()
    {
        CKvHttpClient::destroyInstance();
        eng::AutoreleasePool::getInstance()->clear();
        CKvHttpClient::GlobalCleanup();
        VeRev::g_bCurlValid = false;
        eng::FileUtils::getInstance()->setWritablePath("");
        CKvFile::ResetPaths();
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& dir() const { return m_dir; }
    const std::string& docs() const { return m_docs; }

private:
    std::string m_dir;
    std::string m_docs;
};

// cpp-httplib on 127.0.0.1; routes are added before start(). Handlers that stall check
// stopping() so the server always stops at once.
class LocalHttpServer
{
public:
    // One request per connection, so stopping never waits for an idle kept-alive one.
    LocalHttpServer() { m_server.set_keep_alive_max_count(1); }
    ~LocalHttpServer() { stop(); }
    httplib::Server& server() { return m_server; }
    bool start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        return WaitFor([this] { return m_server.is_running(); }, 10.0);
    }
    void stop()
    {
        m_stopping.store(true);
        if (m_thread.joinable())
        {
            m_server.stop();
            m_thread.join();
        }
    }
    bool stopping() const { return m_stopping.load(); }
    // Sleeps up to seconds in small steps, ending early when the server stops.
    void stall(double seconds) const
    {
        auto start = std::chrono::steady_clock::now();
        while (!stopping() && SecondsSince(start) < seconds)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int port() const { return m_port; }
    std::string url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;
};

// Accepts connections and answers each with bytes that are not HTTP, then closes it.
class GarbageServer
{
public:
    explicit GarbageServer(std::string reply) : m_reply(std::move(reply)) {}
    ~GarbageServer()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool start()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return false;
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread(
            [this]
            {
                while (!m_stop.load())
                {
                    pollfd p{m_fd, POLLIN, 0};
                    if (::poll(&p, 1, 50) <= 0)
                        continue;
                    int c = ::accept(m_fd, nullptr, nullptr);
                    if (c < 0)
                        continue;
                    char buffer[1024];
                    pollfd q{c, POLLIN, 0};
                    if (::poll(&q, 1, 1000) > 0)
                        (void)::recv(c, buffer, sizeof(buffer), 0);
                    (void)::send(c, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
                    ::close(c);
                }
            });
        return true;
    }
    std::string url(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    std::string m_reply;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A loopback port with nothing listening (bound and released): connecting to it is refused,
// and a server started by the test may take it.
inline int UnusedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

} // namespace tqtest
