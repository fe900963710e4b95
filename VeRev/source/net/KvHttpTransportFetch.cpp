// The browser's transport of the HTTP client: the page's fetch (emscripten's fetch API, an
// XMLHttpRequest underneath), on the main thread, with no thread and no blocking wait. The
// client's rules hold: only http and https addresses, the body cap (checked while the answer
// arrives and again when it is complete), the headers' cap, the connect and transfer time-outs,
// success only with code 200, a download written to its file and closed before the handler
// runs, one finished response taken per frame in the order the transfers finished.
//
// What the browser decides for itself: it follows redirects for every method (only to http and
// https), it verifies https certificates with its own store (setCertificateFile has no effect),
// and a server on another origin must allow the page with CORS headers, or the answer is refused
// as if the server were unreachable.

#include "net/KvHttpTransport.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

static const size_t kMaxHeaderBytes = 64 * 1024;

struct SKvFetchTransfer
{
    CKvHttpRequest* request = nullptr;
    CKvHttpResponse* response = nullptr;
    emscripten_fetch_t* fetch = nullptr;
    class CKvHttpFetchTransport* owner = nullptr;
    double startedMs = 0;
    bool done = false;    // the response is filled in
    bool closing = false; // aborted by us: the callbacks it still causes are ignored
    std::vector<std::string> headerStore;
    std::vector<const char*> headerPointers;
};

class CKvHttpFetchTransport : public CKvHttpTransport
{
public:
    ~CKvHttpFetchTransport() override { shutdown(); }

    bool start() override
    {
        m_bRunning = true;
        return true;
    }
    bool isRunning() const override { return m_bRunning; }
    void submit(CKvHttpRequest* request) override;
    CKvHttpResponse* takeFinished() override;
    int finishedCount() const override { return static_cast<int>(m_finished.size()); }
    void shutdown() override;

private:
    static void OnSuccess(emscripten_fetch_t* fetch);
    static void OnError(emscripten_fetch_t* fetch);
    static void OnProgress(emscripten_fetch_t* fetch);
    void finish(SKvFetchTransfer* transfer, bool succeeded, const std::string& error);
    void abort(SKvFetchTransfer* transfer);
    void checkTimeouts();

    bool m_bRunning = false;
    std::vector<SKvFetchTransfer*> m_active;
    std::deque<CKvHttpResponse*> m_finished;
};

CKvHttpTransport* CKvHttpTransport::Create()
{
    return new CKvHttpFetchTransport();
}

bool CKvHttpTransport::GlobalInit()
{
    return true;
}

void CKvHttpTransport::GlobalCleanup() {}

void CKvHttpTransport::SetLibraryName(const char*) {} // the page's fetch is always there

// Aborts the page's request under a fetch before it is closed: closing alone leaves the
// request running, and its later events would write into the freed record.
// clang-format off
EM_JS(void, tq_fetch_abort, (int id), {
    var xhr = (typeof Fetch !== 'undefined' && Fetch.xhrs) ? Fetch.xhrs[id - 1] : null;
    if (xhr) {
        xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
        try { xhr.abort(); } catch (e) {}
    }
});
// clang-format on

static bool IsWebAddress(const std::string& url)
{
    auto startsWith = [&url](const char* prefix)
    {
        const size_t n = std::strlen(prefix);
        if (url.size() <= n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

void CKvHttpFetchTransport::submit(CKvHttpRequest* request)
{
    // The queue's reference moves into the response.
    CKvHttpResponse* response = new CKvHttpResponse(request);
    const int type = request->m_nType;
    if (!KvHttpNeedsTransfer(request, request->m_bCurlValid, type, request->m_pFile, request->m_localPath,
                             request->m_openError, response))
    {
        m_finished.push_back(response);
        return;
    }
    if (!IsWebAddress(request->m_url))
    {
        response->setErrorBuffer("only http and https addresses are fetched, not " + request->m_url);
        if (type == CKvHttpRequest::kTypeGetToFile)
            KvHttpCloseDownload(request->m_pFile, request->m_localPath, false, response);
        m_finished.push_back(response);
        return;
    }
    SKvFetchTransfer* transfer = new SKvFetchTransfer();
    transfer->request = request;
    transfer->response = response;
    transfer->owner = this;
    transfer->startedMs = emscripten_get_now();

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const char* method = "GET";
    if (type == CKvHttpRequest::kTypePost)
        method = "POST";
    else if (type == CKvHttpRequest::kTypePut)
        method = "PUT";
    else if (type == CKvHttpRequest::kTypeDelete)
        method = "DELETE";
    std::snprintf(attr.requestMethod, sizeof(attr.requestMethod), "%s", method);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(0L, request->m_nTransferTimeoutMs));
    attr.userData = transfer;
    attr.onsuccess = &CKvHttpFetchTransport::OnSuccess;
    attr.onerror = &CKvHttpFetchTransport::OnError;
    attr.onprogress = &CKvHttpFetchTransport::OnProgress;
    // "Name: value" lines as name and value pairs; the browser refuses the ones it keeps for
    // itself (Host, User-Agent in some browsers) without failing the request.
    for (const std::string& line : request->m_headers)
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ')
            ++valueStart;
        transfer->headerStore.push_back(line.substr(0, colon));
        transfer->headerStore.push_back(line.substr(valueStart));
    }
    for (const std::string& part : transfer->headerStore)
        transfer->headerPointers.push_back(part.c_str());
    transfer->headerPointers.push_back(nullptr);
    attr.requestHeaders = transfer->headerPointers.data();
    if (type == CKvHttpRequest::kTypePost || type == CKvHttpRequest::kTypePut)
    {
        attr.requestData = request->m_requestData.empty() ? "" : request->m_requestData.data();
        attr.requestDataSize = request->m_requestData.size();
    }
    m_active.push_back(transfer);
    transfer->fetch = emscripten_fetch(&attr, request->m_url.c_str());
    if (!transfer->fetch && !transfer->done)
        finish(transfer, false, "the browser could not start the transfer");
}

void CKvHttpFetchTransport::finish(SKvFetchTransfer* transfer, bool succeeded, const std::string& error)
{
    if (transfer->done)
        return;
    transfer->done = true;
    CKvHttpRequest* request = transfer->request;
    CKvHttpResponse* response = transfer->response;
    if (!error.empty())
        response->setErrorBuffer(error);
    if (request->m_nType == CKvHttpRequest::kTypeGetToFile && request->m_pFile)
        succeeded = KvHttpCloseDownload(request->m_pFile, request->m_localPath, succeeded, response);
    response->setSucceed(succeeded);
    m_finished.push_back(response);
    transfer->response = nullptr;
    // The record is closed on the next frame, outside the page's callback.
}

void CKvHttpFetchTransport::OnSuccess(emscripten_fetch_t* fetch)
{
    SKvFetchTransfer* transfer = static_cast<SKvFetchTransfer*>(fetch->userData);
    if (!transfer || transfer->closing || transfer->done)
        return;
    CKvHttpRequest* request = transfer->request;
    CKvHttpResponse* response = transfer->response;
    const int code = fetch->status;
    response->setResponseCode(code > 0 ? code : -1);
    // The answer's header lines, as the desktop keeps them.
    const size_t headerLength = emscripten_fetch_get_response_headers_length(fetch);
    if (headerLength > kMaxHeaderBytes)
    {
        transfer->owner->finish(transfer, false,
                                "the answer's headers are larger than " + std::to_string(kMaxHeaderBytes) +
                                    " bytes");
        return;
    }
    if (headerLength > 0)
    {
        std::vector<char> headers(headerLength + 1);
        const size_t got = emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
        headers.resize(std::min(got, headerLength));
        response->responseHeader() = std::move(headers);
    }
    const size_t bytes = static_cast<size_t>(fetch->numBytes);
    if (bytes > request->m_nMaxBodySize)
    {
        transfer->owner->finish(transfer, false,
                                "the answer is larger than " + std::to_string(request->m_nMaxBodySize) +
                                    " bytes");
        return;
    }
    if (code != 200)
    {
        transfer->owner->finish(transfer, false, "HTTP " + std::to_string(code));
        return;
    }
    if (request->m_nType == CKvHttpRequest::kTypeGetToFile)
    {
        if (request->getProgressHandler())
            request->getProgressHandler()(request, static_cast<double>(bytes), static_cast<double>(bytes));
        errno = 0;
        if (bytes > 0 && std::fwrite(fetch->data, 1, bytes, request->m_pFile) != bytes)
        {
            const int error = errno ? errno : EIO;
            transfer->owner->finish(transfer, false,
                                    "cannot write " + request->m_localPath + ": " + KvHttpErrnoText(error));
            return;
        }
    }
    else if (bytes > 0)
    {
        response->responseData().assign(fetch->data, fetch->data + bytes);
    }
    transfer->owner->finish(transfer, true, "");
}

void CKvHttpFetchTransport::OnError(emscripten_fetch_t* fetch)
{
    SKvFetchTransfer* transfer = static_cast<SKvFetchTransfer*>(fetch->userData);
    if (!transfer || transfer->closing || transfer->done)
        return;
    const int code = fetch->status;
    const bool isCode = code > 0 && code < 1000;
    transfer->response->setResponseCode(isCode ? code : -1);
    const double elapsed = emscripten_get_now() - transfer->startedMs;
    const long limit = transfer->request->m_nTransferTimeoutMs;
    std::string error;
    if (isCode)
        error = "HTTP " + std::to_string(code);
    else if (limit > 0 && elapsed >= limit - 5)
        error = "timed out after " + std::to_string(limit) + " ms";
    else
        error = "the server could not be reached (or its answer was not allowed for this page)";
    transfer->owner->finish(transfer, false, error);
}

void CKvHttpFetchTransport::OnProgress(emscripten_fetch_t* fetch)
{
    SKvFetchTransfer* transfer = static_cast<SKvFetchTransfer*>(fetch->userData);
    if (!transfer || transfer->closing || transfer->done)
        return;
    CKvHttpRequest* request = transfer->request;
    const double received = static_cast<double>(fetch->dataOffset + fetch->numBytes);
    const double expected = static_cast<double>(fetch->totalBytes);
    if (received > static_cast<double>(request->m_nMaxBodySize) ||
        expected > static_cast<double>(request->m_nMaxBodySize))
    {
        // Stopped as soon as it is known to be too large, not after the whole of it arrived.
        transfer->owner->finish(transfer, false,
                                "the answer is larger than " + std::to_string(request->m_nMaxBodySize) +
                                    " bytes");
        transfer->owner->abort(transfer);
        return;
    }
    if (request->m_nType == CKvHttpRequest::kTypeGetToFile && request->getProgressHandler())
        request->getProgressHandler()(request, expected, received);
}

void CKvHttpFetchTransport::abort(SKvFetchTransfer* transfer)
{
    if (transfer->fetch && !transfer->closing)
    {
        transfer->closing = true;
        tq_fetch_abort(static_cast<int>(transfer->fetch->id));
    }
}

void CKvHttpFetchTransport::checkTimeouts()
{
    const double now = emscripten_get_now();
    for (SKvFetchTransfer* transfer : m_active)
    {
        if (transfer->done || !transfer->fetch)
            continue;
        const long connect = transfer->request->m_nConnectTimeoutMs;
        const long whole = transfer->request->m_nTransferTimeoutMs;
        const double elapsed = now - transfer->startedMs;
        // No answer's headers yet: the server has not answered within the connect time.
        const bool noAnswer = transfer->fetch->readyState < 2;
        if (connect > 0 && noAnswer && elapsed > connect)
        {
            transfer->response->setResponseCode(-1);
            finish(transfer, false, "no answer within " + std::to_string(connect) + " ms");
            abort(transfer);
        }
        else if (whole > 0 && elapsed > whole + 250)
        {
            // The page's own time-out should have fired; this is the backstop.
            finish(transfer, false, "timed out after " + std::to_string(whole) + " ms");
            abort(transfer);
        }
    }
}

CKvHttpResponse* CKvHttpFetchTransport::takeFinished()
{
    checkTimeouts();
    // Records of finished transfers are closed here, outside the page's callbacks.
    for (auto it = m_active.begin(); it != m_active.end();)
    {
        SKvFetchTransfer* transfer = *it;
        if (!transfer->done)
        {
            ++it;
            continue;
        }
        if (transfer->fetch)
        {
            transfer->closing = true;
            emscripten_fetch_close(transfer->fetch);
        }
        delete transfer;
        it = m_active.erase(it);
    }
    if (m_finished.empty())
        return nullptr;
    CKvHttpResponse* response = m_finished.front();
    m_finished.pop_front();
    return response;
}

void CKvHttpFetchTransport::shutdown()
{
    for (SKvFetchTransfer* transfer : m_active)
    {
        abort(transfer);
        if (transfer->fetch)
            emscripten_fetch_close(transfer->fetch);
        if (transfer->response)
        {
            CKvHttpRequest* request = transfer->request;
            if (request->m_pFile)
            {
                // A download cut short: nobody will read its file.
                std::fclose(request->m_pFile);
                request->m_pFile = nullptr;
                std::remove(request->m_localPath.c_str());
            }
            transfer->response->release();
        }
        delete transfer;
    }
    m_active.clear();
    for (CKvHttpResponse* response : m_finished)
        response->release();
    m_finished.clear();
    m_bRunning = false;
}
