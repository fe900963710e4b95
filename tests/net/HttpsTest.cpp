// https with verification on: a server whose certificate the client does not trust fails,
// a trusted one succeeds, and a trusted certificate for another host name fails.

#include "NetFixture.h"

#include <cstdlib>

using namespace tqtest;

namespace
{

// Makes a self-signed certificate and key for subjectAltName san in dir; false without the
// openssl program.
bool MakeCertificate(const std::string& dir, const std::string& name, const std::string& san)
{
    std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                          "-subj /CN=tilequill-test -addext "
                          "subjectAltName=" +
                          san + " -keyout '" + dir + "/" + name + ".key' -out '" + dir + "/" + name +
                          ".pem' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class HttpsTest : public NetTest
{
protected:
    // Serves "/status" over TLS with the named certificate; returns its port or 0.
    int Serve(std::unique_ptr<httplib::SSLServer>& server, std::thread& thread, const std::string& name)
    {
        server = std::make_unique<httplib::SSLServer>((m_dir + "/" + name + ".pem").c_str(),
                                                      (m_dir + "/" + name + ".key").c_str());
        if (!server->is_valid())
            return 0;
        server->set_keep_alive_max_count(1);
        server->Get("/status", [](const httplib::Request&, httplib::Response& res)
                    { res.set_content("software,optional,3\n", "text/plain"); });
        int port = server->bind_to_any_port("127.0.0.1");
        httplib::SSLServer* raw = server.get();
        thread = std::thread([raw] { raw->listen_after_bind(); });
        WaitFor([raw] { return raw->is_running(); }, 10.0);
        return port;
    }
};

TEST_F(HttpsTest, CertificatesAndHostNamesAreVerified)
{
    if (!MakeCertificate(m_dir, "local", "IP:127.0.0.1") ||
        !MakeCertificate(m_dir, "other", "DNS:other.example"))
        GTEST_SKIP()
            << "the openssl program is needed to make test certificates (scripts/deps.sh installs it)";
    std::unique_ptr<httplib::SSLServer> local, other;
    std::thread localThread, otherThread;
    int localPort = Serve(local, localThread, "local");
    int otherPort = Serve(other, otherThread, "other");
    ASSERT_GT(localPort, 0);
    ASSERT_GT(otherPort, 0);
    auto url = [](int port) { return "https://127.0.0.1:" + std::to_string(port) + "/status"; };

    Send(url(localPort), CKvHttpRequest::kTypeGet, "untrusted"); // the system does not know it
    PumpUntilSeen(1);
    CKvHttpClient::getInstance()->setCertificateFile(m_dir + "/local.pem");
    Send(url(localPort), CKvHttpRequest::kTypeGet, "trusted");
    PumpUntilSeen(2);
    CKvHttpClient::getInstance()->setCertificateFile(m_dir + "/other.pem");
    Send(url(otherPort), CKvHttpRequest::kTypeGet, "wrong-name"); // trusted, but not for 127.0.0.1
    PumpUntilSeen(3);

    ASSERT_EQ(m_recorder->seen.size(), 3u);
    EXPECT_FALSE(m_recorder->seen[0].succeeded);
    EXPECT_NE(m_recorder->seen[0].error.find("certificate"), std::string::npos) << m_recorder->seen[0].error;
    EXPECT_TRUE(m_recorder->seen[1].succeeded) << m_recorder->seen[1].error;
    EXPECT_EQ(m_recorder->seen[1].body, "software,optional,3\n");
    EXPECT_FALSE(m_recorder->seen[2].succeeded);
    EXPECT_NE(m_recorder->seen[2].error.find("127.0.0.1"), std::string::npos) << m_recorder->seen[2].error;

    local->stop();
    other->stop();
    localThread.join();
    otherThread.join();
}

} // namespace
