// Fixture of the server-data tests: the HTTP library allowed, a scratch documents directory (with
// the download folder inside), an HTTP client with time-outs of seconds, the server
// URL pointed at a test server, and a started CDataServer.
#pragma once

#include "HttpTestSupport.h"

#include "Globals.h"
#include "KvAnalytics.h"
#include "KvBuildSettings.h"
#include "KvFile.h"
#include "VeRev.h"
#include "net/KvHttpClient.h"
#include "net/KvNetDownload.h"
#include "server/DataServer.h"
#include "server/ServerFiles.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tqtest
{

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ServerDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sandbox.start("tq_server", 4000));
        m_dir = m_sandbox.dir();
        m_docs = m_sandbox.docs();
        m_downloads = m_docs + CKvFile::kDownloadFolder;
        g_nOSMajor = 6;
        g_nOSMinor = 0;
        g_nOSRevision = 1;
        VeRev::g_bDisableAnalytics = false;
        m_server = new CDataServer();
        m_server->Init(100, 40);
    }
    void TearDown() override
    {
        m_server->release();
        KvSettingOverrideServerURL(nullptr);
        VeRev::g_bDisableAnalytics = false;
        m_sandbox.finish();
    }

    // Points the game at base and runs frames until the batch is over; returns the frames.
    int RunBatch(double seconds = 20.0)
    {
        return PumpFrames(
            [this] { return !m_server->m_bBusy && CKvHttpClient::getInstance()->getPendingCount() == 0; },
            seconds);
    }
    void UseServer(const std::string& base) { KvSettingOverrideServerURL(base.c_str()); }

    NetSandbox m_sandbox;
    std::string m_dir;
    std::string m_docs;
    std::string m_downloads; // where every download lands
    CDataServer* m_server = nullptr;
};

} // namespace tqtest
