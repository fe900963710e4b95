// Fixture of the network tests: libcurl started, a scratch documents directory, a fresh
// HTTP client with time-outs of seconds, and a recorder of handler calls by frame.
#pragma once

#include "HttpTestSupport.h"

#include "KvFile.h"
#include "VeRev.h"
#include "net/KvHttpClient.h"
#include "net/KvNet.h"
#include "net/KvNetDownload.h"

#include "engine/FileUtils.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tqtest
{

inline int& FrameNumber()
{
    static int s_frame = 0;
    return s_frame;
}

// Frames as PumpFrames, counting them in FrameNumber().
inline int PumpCountedFrames(const std::function<bool()>& done, double seconds = 20.0)
{
    return PumpFrames(
        [&done]
        {
            ++FrameNumber();
            return done();
        },
        seconds);
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What one response handler call saw.
struct SSeen
{
    int frame = 0;
    std::string tag;
    bool succeeded = false;
    int code = 0;
    std::string body;
    std::string error;
    int type = 0;
};

// Target of response handlers: records each call.
class CRecorder : public eng::Ref
{
public:
    static CRecorder* make() { return new CRecorder(); }
    void OnResponse(CKvHttpClient*, CKvHttpResponse* response)
    {
        SSeen s;
        s.frame = FrameNumber();
        s.tag = response->getHttpRequest()->getTag();
        s.succeeded = response->isSucceed();
        s.code = response->getResponseCode();
        s.body.assign(response->getResponseData().begin(), response->getResponseData().end());
        s.error = response->getErrorBuffer();
        s.type = response->getHttpRequest()->getRequestType();
        seen.push_back(s);
    }
    std::vector<SSeen> seen;
};

class NetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VeRev::g_bCurlValid = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
        ASSERT_TRUE(VeRev::g_bCurlValid);
        std::string pattern = (std::filesystem::temp_directory_path() / "tq_net_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_docs = m_dir + "/docs/";
        std::filesystem::create_directories(m_docs);
        eng::FileUtils::getInstance()->setWritablePath(m_docs);
        CKvFile::ResetPaths();
        CKvHttpClient* client = CKvHttpClient::getInstance();
        client->setConnectTimeoutMs(2000);
        client->setTransferTimeoutMs(3000);
        m_recorder = CRecorder::make();
    }
    void TearDown() override
    {
        CKvHttpClient::destroyInstance();
        CKvNetDownload::SetDownloadCompleteCallBack(nullptr, nullptr);
        CKvNetDownload::SetDownloadProgressCallBack(nullptr, nullptr);
        KvSetProtectedDownloadNames({});
        m_recorder->release();
        eng::AutoreleasePool::getInstance()->clear();
        curl_global_cleanup();
        VeRev::g_bCurlValid = false;
        eng::FileUtils::getInstance()->setWritablePath("");
        CKvFile::ResetPaths();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // A request to url with the recorder as its handler target; sent, and released here.
    void Send(const std::string& url, int type, const std::string& tag = "", const std::string& localPath = "",
              const std::string& data = "")
    {
        CKvHttpRequest* request = new CKvHttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        request->setTag(tag);
        request->setLocalPath(localPath);
        request->setRequestData(data.data(), data.size());
        request->setResponseCallback(m_recorder, &CRecorder::OnResponse);
        CKvHttpClient::getInstance()->send(request);
        request->release();
    }
    // Frames until n responses have been handled.
    void PumpUntilSeen(size_t n, double seconds = 20.0)
    {
        PumpCountedFrames([this, n] { return m_recorder->seen.size() >= n; }, seconds);
    }

    std::string m_dir;
    std::string m_docs;
    CRecorder* m_recorder = nullptr;
};

} // namespace tqtest
