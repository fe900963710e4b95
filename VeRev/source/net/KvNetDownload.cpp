// The downloader over the HTTP client, and the reader of the file host's redirect document.

#include "net/KvNetDownload.h"

#include "KvFile.h"
#include "net/KvNet.h"

#include <rapidjson/document.h>

#include <mutex>

// Longest local path the file helpers take.
static const size_t kMaxLocalPath = 255;

static void* m_pDownloadCompleteObj = nullptr;
static CKvNetDownload::DownloadCompleteCallback m_DownloadCompleteCallback = nullptr;
// The progress listener is read on the worker thread, so it is set and read under a lock.
static std::mutex s_progressLock;
static void* m_pDownloadProgressObj = nullptr;
static CKvNetDownload::DownloadProgressCallback m_DownloadProgressCallback = nullptr;

eKvRedirect KvReadDownloadRedirect(const char* data, size_t size, std::string* url)
{
    // The body as a zero-terminated text: the parser reads it up to its first zero byte.
    std::string text(data ? data : "", data ? size : 0);
    rapidjson::Document doc;
    // Iterative parsing accepts the same documents without recursing, so deep nesting from a
    // server cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    if (doc.HasParseError())
        return eKvRedirect::kNotJson;
    if (!doc.IsObject())
        return eKvRedirect::kInvalid;
    auto response = doc.FindMember("response");
    if (response == doc.MemberEnd() || !response->value.IsObject())
        return eKvRedirect::kInvalid;
    auto files = response->value.FindMember("files");
    if (files == response->value.MemberEnd() || !files->value.IsArray() || files->value.Empty())
        return eKvRedirect::kInvalid;
    const rapidjson::Value& first = files->value[0];
    if (!first.IsObject())
        return eKvRedirect::kInvalid;
    auto member = first.FindMember("url");
    if (member == first.MemberEnd() || !member->value.IsString())
        return eKvRedirect::kInvalid;
    std::string found(member->value.GetString(), member->value.GetStringLength());
    if (found.empty() || found.find('\0') != std::string::npos)
        return eKvRedirect::kInvalid;
    if (url)
        *url = found;
    return eKvRedirect::kFile;
}

CKvNetDownload* CKvNetDownload::create()
{
    auto* download = new CKvNetDownload();
    return eng::autoreleaseIfInit(download, true);
}

void CKvNetDownload::DownloadFile(const char* url, eKvNetDownloadType kind, const char* localPath,
                                  const char* userText, int userValue, size_t maxBytes)
{
    CKvHttpRequest* request = new CKvHttpRequest();
    request->setUrl(url ? url : "");
    request->setRequestType(kind == kTypeFile ? CKvHttpRequest::kTypeGetToFile : CKvHttpRequest::kTypeGet);
    if (kind == kTypeMemoryUserAgent)
        request->setHeaders({"User-agent: VeRev"});
    request->setResponseCallback(this, &CKvNetDownload::HttpResponseCallback);
    request->setProgressCallback(this, &CKvNetDownload::ProgressCallback);
    request->setLocalPath(localPath ? localPath : "");
    request->setUserText(const_cast<char*>(userText));
    request->setUserValue(userValue);
    request->setMaxBodySize(maxBytes);
    CKvHttpClient::getInstance()->send(request);
    request->release();
}

void CKvNetDownload::SetDownloadCompleteCallBack(void* object, DownloadCompleteCallback callback)
{
    m_pDownloadCompleteObj = object;
    m_DownloadCompleteCallback = callback;
}

void CKvNetDownload::SetDownloadProgressCallBack(void* object, DownloadProgressCallback callback)
{
    std::lock_guard<std::mutex> lock(s_progressLock);
    m_pDownloadProgressObj = object;
    m_DownloadProgressCallback = callback;
}

void* CKvNetDownload::GetDownloadCompleteObject()
{
    return m_pDownloadCompleteObj;
}

void CKvNetDownload::Report(bool succeeded, CKvHttpResponse* response)
{
    if (m_pDownloadCompleteObj && m_DownloadCompleteCallback)
        m_DownloadCompleteCallback(m_pDownloadCompleteObj, succeeded, response);
}

void CKvNetDownload::HttpResponseCallback(CKvHttpClient* /*client*/, CKvHttpResponse* response)
{
    if (!response || !response->getHttpRequest())
        return;
    CKvHttpRequest* request = response->getHttpRequest();
    const std::string where = KvRedactUrl(request->getUrl());
    // A 200 whose transfer still failed (cut off, too large, unwritable) is a failure too:
    // its body or file is incomplete.
    if (response->getResponseCode() != 200 || !response->isSucceed())
    {
        KvNetReport("download of %s failed: %s", where.c_str(),
                    response->getErrorBuffer()[0] ? response->getErrorBuffer() : "no answer");
        Report(false, response);
        return;
    }
    if (request->getRequestType() == CKvHttpRequest::kTypeGetToFile)
    {
        Report(true, response);
        return;
    }
    if (request->getRequestType() != CKvHttpRequest::kTypeGet)
        return;

    const std::vector<char>& body = response->getResponseData();
    std::string url;
    switch (KvReadDownloadRedirect(body.data(), body.size(), &url))
    {
    case eKvRedirect::kNotJson:
        Report(true, response);
        return;
    case eKvRedirect::kInvalid:
        KvNetReport("download of %s failed: the answer is a JSON document without a file to fetch",
                    where.c_str());
        Report(false, response);
        return;
    case eKvRedirect::kFile:
        break;
    }

    // The file the document points to goes to the download folder under the last part of
    // its URL; a name that would leave that folder or replace the saved game is refused.
    std::string name = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
    std::string reason;
    std::string docPath = CKvFile::GetDownloadContentPath();
    if (docPath.empty())
        reason = "the download folder's path is too long";
    if (docPath.empty() || !KvIsSafeDownloadPath(name, &reason) ||
        docPath.size() + name.size() > kMaxLocalPath)
    {
        if (reason.empty())
            reason = "the name does not fit a path";
        KvNetReport("download of %s refused: the file it points to, \"%s\", is not a safe name (%s)",
                    where.c_str(), KvRedactUrl(name).c_str(), reason.c_str());
        Report(false, response);
        return;
    }
    if (!CKvFile::CreatePath(docPath.c_str()))
    {
        KvNetReport("download of %s failed: cannot create the folder %s", where.c_str(), docPath.c_str());
        Report(false, response);
        return;
    }
    std::string localPath = docPath + name;
    DownloadFile(url.c_str(), kTypeFile, localPath.c_str(), request->getUserText(), request->getUserValue(),
                 request->getMaxBodySize());
}

void CKvNetDownload::ProgressCallback(CKvHttpRequest* /*request*/, double expected, double received)
{
    float percent = expected > 0.0 ? static_cast<float>(received * 100.0 / expected) : 0.0f;
    std::lock_guard<std::mutex> lock(s_progressLock);
    if (m_pDownloadProgressObj && m_DownloadProgressCallback)
        m_DownloadProgressCallback(m_pDownloadProgressObj, percent);
}
