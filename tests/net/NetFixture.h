// Fixture of the network tests: the HTTP library allowed, a scratch documents directory, a fresh
// HTTP client with time-outs of seconds, and a recorder of handler calls by frame.
#pragma once

#include "HttpTestSupport.h"

#include "KvFile.h"
#include "VeRev.h"
#include "net/KvHttpClient.h"
#include "net/KvNet.h"
#include "net/KvNetDownload.h"

#include "engine/FileUtils.h"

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
        ASSERT_TRUE(m_sandbox.start("tq_net", 3000));
        m_dir = m_sandbox.dir();
        m_docs = m_sandbox.docs();
        m_recorder = CRecorder::make();
    }
    void TearDown() override
    {
        CKvHttpClient::destroyInstance(); // before the recorder: no handler may run after it
        CKvNetDownload::SetDownloadCompleteCallBack(nullptr, nullptr);
        CKvNetDownload::SetDownloadProgressCallBack(nullptr, nullptr);
        KvSetProtectedDownloadNames({});
        m_recorder->release();
        m_sandbox.finish();
    }

    // A request to url with the recorder as its handler target; sent, and released here.
    void Send(const std::string& url, int type, const std::string& tag = "",
              const std::string& localPath = "", const std::string& data = "")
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

    NetSandbox m_sandbox;
    std::string m_dir;
    std::string m_docs;
    CRecorder* m_recorder = nullptr;
};

} // namespace tqtest
