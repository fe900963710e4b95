// The desktop's transport of the HTTP client: one worker thread runs the transfers with
// libcurl, one at a time, in a multi handle that the shutdown can wake at once. Needs libcurl
// 7.87 or later (QUICK_EXIT, multi wake-up, protocol lists).

#include "net/KvHttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Headers are kept up to this size; a server sending more fails the transfer.
static const size_t kMaxHeaderBytes = 64 * 1024;
// Only web transfers, also after a redirect: a server must not send the client to
// file:, ftp: or any other scheme.
static const char* kAllowedProtocols = "http,https";

// One libcurl easy handle, its error text and the header list built for it; released on
// destruction. Used by the worker thread only.
class CURLRaii
{
public:
    typedef size_t (*WriteFunction)(char* data, size_t size, size_t count, void* target);

    CURLRaii();
    ~CURLRaii();
    CURLRaii(const CURLRaii&) = delete;
    CURLRaii& operator=(const CURLRaii&) = delete;

    // Error buffer, time-outs, verification, no signals, headers, URL, the allowed
    // protocols and the body and header writers; false as soon as a setting fails or when
    // there is no handle.
    bool init(CKvHttpRequest* request, WriteFunction writeFunction, void* writeTarget,
              WriteFunction headerFunction, void* headerTarget);
    // Runs the transfer in multi; code gets the HTTP status (-1 when none). True only for code
    // 200. Returns early, failed, when quit is set (the client is shutting down).
    bool perform(CURLM* multi, const std::atomic<bool>& quit, int* code);
    // Why the last init or perform failed.
    const std::string& errorText() const { return m_errorText; }
    CURLcode lastResult() const { return m_lastResult; }
    CURL* handle() const { return m_pCurl; }

private:
    CURL* m_pCurl = nullptr;
    curl_slist* m_pHeaders = nullptr;
    std::string m_errorText;
    CURLcode m_lastResult = CURLE_OK;
    char m_errorBuffer[CURL_ERROR_SIZE];
};

// The worker and its queues. Every member shared with the worker is used under its lock, or is
// atomic, or is set before the worker starts and read after it ended.
class CKvHttpCurlTransport : public CKvHttpTransport
{
public:
    CKvHttpCurlTransport();
    ~CKvHttpCurlTransport() override { shutdown(); }

    bool start() override;
    bool isRunning() const override { return m_thread.joinable(); }
    void submit(CKvHttpRequest* request) override;
    CKvHttpResponse* takeFinished() override;
    int finishedCount() const override;
    void shutdown() override;

private:
    bool popRequest(CKvHttpRequest** out);
    void pushResponse(CKvHttpResponse* response);
    void run();
    void process(CKvHttpRequest* request, CKvHttpResponse* response);
    void stopWorker();

    std::mutex requestLock;
    std::deque<CKvHttpRequest*> requests;
    mutable std::mutex responseLock;
    std::deque<CKvHttpResponse*> responses;
    std::mutex sleepLock;
    std::condition_variable sleepCondition;
    std::atomic<bool> quit{false};
    std::thread m_thread;
    CURLM* multi = nullptr; // the worker's transfers run in it; main may wake it
};

// A transport that outlives main() (a client never destroyed) still ends its worker before
// the process's statics go.
static std::mutex s_liveLock;
static CKvHttpCurlTransport* s_pLive = nullptr;
namespace
{
struct EndLiveWorkerAtExit
{
    ~EndLiveWorkerAtExit()
    {
        std::lock_guard<std::mutex> lock(s_liveLock);
        if (s_pLive)
            s_pLive->shutdown();
    }
} s_endAtExit;
} // namespace

CKvHttpTransport* CKvHttpTransport::Create()
{
    return new CKvHttpCurlTransport();
}

bool CKvHttpTransport::GlobalInit()
{
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
}

void CKvHttpTransport::GlobalCleanup()
{
    curl_global_cleanup();
}

// --- transfer callbacks (worker thread) ----------------------------------------------------

namespace
{

struct BodySink
{
    std::vector<char>* memory = nullptr; // body in memory, or
    FILE* file = nullptr;                // straight into the request's file
    size_t cap = 0;
    size_t written = 0;
    bool tooLarge = false;
    int fileError = 0;
};

struct HeaderSink
{
    std::vector<char>* memory = nullptr;
    bool tooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* target)
{
    BodySink* sink = static_cast<BodySink*>(target);
    size_t n = size * count;
    if (n > sink->cap - sink->written)
    {
        sink->tooLarge = true;
        return 0; // any short count aborts the transfer
    }
    if (sink->file)
    {
        if (std::fwrite(data, 1, n, sink->file) != n)
        {
            sink->fileError = errno ? errno : EIO;
            return 0;
        }
    }
    else
    {
        sink->memory->insert(sink->memory->end(), data, data + n);
    }
    sink->written += n;
    return n;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* target)
{
    HeaderSink* sink = static_cast<HeaderSink*>(target);
    size_t n = size * count;
    if (n > kMaxHeaderBytes - std::min(kMaxHeaderBytes, sink->memory->size()))
    {
        sink->tooLarge = true;
        return 0;
    }
    sink->memory->insert(sink->memory->end(), data, data + n);
    return n;
}

struct ProgressTarget
{
    CKvHttpRequest* request = nullptr;
    const std::atomic<bool>* quit = nullptr;
};

int OnProgress(void* target, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t)
{
    ProgressTarget* progress = static_cast<ProgressTarget*>(target);
    CKvHttpRequest* request = progress->request;
    if (request->getProgressHandler())
        request->getProgressHandler()(request, static_cast<double>(expected), static_cast<double>(received));
    return progress->quit->load() ? 1 : 0;
}

} // namespace

// --- CURLRaii ---------------------------------------------------------------------------------

CURLRaii::CURLRaii() : m_pCurl(curl_easy_init()) {}

CURLRaii::~CURLRaii()
{
    if (m_pCurl)
        curl_easy_cleanup(m_pCurl);
    if (m_pHeaders)
        curl_slist_free_all(m_pHeaders);
}

bool CURLRaii::init(CKvHttpRequest* request, WriteFunction writeFunction, void* writeTarget,
                    WriteFunction headerFunction, void* headerTarget)
{
    m_errorText.clear();
    if (!m_pCurl || !request)
    {
        m_errorText = "the HTTP library has no transfer handle";
        return false;
    }
    m_errorBuffer[0] = '\0';
    CURLcode rc = CURLE_OK;
    auto set = [&rc](CURLcode r)
    {
        if (rc == CURLE_OK)
            rc = r;
    };
    set(curl_easy_setopt(m_pCurl, CURLOPT_ERRORBUFFER, m_errorBuffer));
    set(curl_easy_setopt(m_pCurl, CURLOPT_TIMEOUT_MS, request->m_nTransferTimeoutMs));
    set(curl_easy_setopt(m_pCurl, CURLOPT_CONNECTTIMEOUT_MS, request->m_nConnectTimeoutMs));
    set(curl_easy_setopt(m_pCurl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(m_pCurl, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(m_pCurl, CURLOPT_NOSIGNAL, 1L));
    if (!request->m_headers.empty())
    {
        for (const std::string& line : request->m_headers)
        {
            curl_slist* grown = curl_slist_append(m_pHeaders, line.c_str());
            if (!grown)
            {
                set(CURLE_OUT_OF_MEMORY);
                break;
            }
            m_pHeaders = grown;
        }
        set(curl_easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, m_pHeaders));
    }
    set(curl_easy_setopt(m_pCurl, CURLOPT_URL, request->m_url.c_str()));
    set(curl_easy_setopt(m_pCurl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
    set(curl_easy_setopt(m_pCurl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
    if (!request->m_certificateFile.empty())
        set(curl_easy_setopt(m_pCurl, CURLOPT_CAINFO, request->m_certificateFile.c_str()));
    set(curl_easy_setopt(m_pCurl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request->m_nMaxBodySize)));
    // An aborted name lookup is left to finish on its own instead of being waited for.
    set(curl_easy_setopt(m_pCurl, CURLOPT_QUICK_EXIT, 1L));
    set(curl_easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, writeFunction));
    set(curl_easy_setopt(m_pCurl, CURLOPT_WRITEDATA, writeTarget));
    set(curl_easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, headerFunction));
    set(curl_easy_setopt(m_pCurl, CURLOPT_HEADERDATA, headerTarget));
    if (rc != CURLE_OK)
    {
        m_errorText = curl_easy_strerror(rc);
        return false;
    }
    return true;
}

bool CURLRaii::perform(CURLM* multi, const std::atomic<bool>& quit, int* code)
{
    if (code)
        *code = -1;
    if (!m_pCurl)
        return false;
    CURLcode result = CURLE_OK;
    bool finished = false;
    bool cancelled = false;
    if (curl_multi_add_handle(multi, m_pCurl) != CURLM_OK)
    {
        m_errorText = "the HTTP library could not start the transfer";
        return false;
    }
    // Bounded by the transfer's own time-out; a shutdown wakes the poll at once.
    while (!finished)
    {
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_pCurl)
            {
                result = msg->data.result;
                finished = true;
            }
        }
        if (finished)
            break;
        if (mc != CURLM_OK)
        {
            m_errorText = curl_multi_strerror(mc);
            break;
        }
        if (quit.load())
        {
            cancelled = true;
            break;
        }
        mc = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        if (mc != CURLM_OK)
        {
            m_errorText = curl_multi_strerror(mc);
            break;
        }
    }
    curl_multi_remove_handle(multi, m_pCurl);

    long responseCode = 0;
    if (curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &responseCode) == CURLE_OK && responseCode > 0 &&
        code)
        *code = static_cast<int>(responseCode);
    if (cancelled)
    {
        m_errorText = "cancelled: the client is shutting down";
        return false;
    }
    if (!finished)
        return false;
    if (result != CURLE_OK)
    {
        m_lastResult = result;
        m_errorText = curl_easy_strerror(result);
        if (m_errorBuffer[0] && m_errorText != m_errorBuffer)
            m_errorText += std::string(": ") + m_errorBuffer;
        return false;
    }
    if (responseCode != 200)
    {
        m_errorText = "HTTP " + std::to_string(responseCode);
        return false;
    }
    return true;
}

// --- worker --------------------------------------------------------------------------------

CKvHttpCurlTransport::CKvHttpCurlTransport()
{
    std::lock_guard<std::mutex> lock(s_liveLock);
    s_pLive = this;
}

bool CKvHttpCurlTransport::start()
{
    if (m_thread.joinable())
        return multi != nullptr;
    quit.store(false);
    if (!multi)
        multi = curl_multi_init();
    m_thread = std::thread([this] { run(); });
    return multi != nullptr;
}

void CKvHttpCurlTransport::submit(CKvHttpRequest* request)
{
    {
        std::lock_guard<std::mutex> lock(requestLock);
        requests.push_back(request);
    }
    {
        std::lock_guard<std::mutex> sleep(sleepLock);
    }
    sleepCondition.notify_one();
}

CKvHttpResponse* CKvHttpCurlTransport::takeFinished()
{
    std::lock_guard<std::mutex> lock(responseLock);
    if (responses.empty())
        return nullptr;
    CKvHttpResponse* response = responses.front();
    responses.pop_front();
    return response;
}

int CKvHttpCurlTransport::finishedCount() const
{
    std::lock_guard<std::mutex> lock(responseLock);
    return static_cast<int>(responses.size());
}

void CKvHttpCurlTransport::stopWorker()
{
    if (!m_thread.joinable())
        return;
    quit.store(true);
    {
        std::lock_guard<std::mutex> sleep(sleepLock);
    }
    sleepCondition.notify_all();
    if (multi)
        curl_multi_wakeup(multi);
    m_thread.join();
}

void CKvHttpCurlTransport::shutdown()
{
    stopWorker();
    {
        std::lock_guard<std::mutex> lock(s_liveLock);
        if (s_pLive == this)
            s_pLive = nullptr;
    }
    // The worker has ended: what is still queued is dropped here, on the main thread,
    // because engine objects are counted on the main thread only.
    for (CKvHttpRequest* request : requests)
    {
        if (request->m_pFile)
        {
            // Opened (and emptied) by send, never filled: nobody will read it.
            std::fclose(request->m_pFile);
            request->m_pFile = nullptr;
            std::remove(request->m_localPath.c_str());
        }
        request->release();
    }
    requests.clear();
    for (CKvHttpResponse* response : responses)
        response->release();
    responses.clear();
    if (multi)
    {
        curl_multi_cleanup(multi);
        multi = nullptr;
    }
    quit.store(false);
}

bool CKvHttpCurlTransport::popRequest(CKvHttpRequest** out)
{
    std::lock_guard<std::mutex> lock(requestLock);
    if (requests.empty())
        return false;
    *out = requests.front();
    requests.pop_front();
    return true;
}

void CKvHttpCurlTransport::pushResponse(CKvHttpResponse* response)
{
    std::lock_guard<std::mutex> lock(responseLock);
    responses.push_back(response);
}

void CKvHttpCurlTransport::run()
{
    for (;;)
    {
        CKvHttpRequest* request = nullptr;
        {
            // The queue is tested under the sleep lock that submit() takes before it signals,
            // so a request queued between the test and the wait still wakes the worker.
            std::unique_lock<std::mutex> sleep(sleepLock);
            sleepCondition.wait(sleep, [this, &request] { return quit.load() || popRequest(&request); });
        }
        if (quit.load())
        {
            if (request)
            {
                // Back to the queue: the main thread drops it after the worker ended.
                std::lock_guard<std::mutex> lock(requestLock);
                requests.push_front(request);
            }
            return;
        }
        // The queue's reference moves into the response.
        CKvHttpResponse* response = new CKvHttpResponse(request);
        process(request, response);
        pushResponse(response);
    }
}

void CKvHttpCurlTransport::process(CKvHttpRequest* request, CKvHttpResponse* response)
{
    const int type = request->m_nType;
    if (!KvHttpNeedsTransfer(request, request->m_bCurlValid, type, request->m_pFile, request->m_localPath,
                             request->m_openError, response))
        return;

    CURLRaii curl;
    ProgressTarget progress{request, &quit};
    BodySink body;
    body.memory = &response->responseData();
    body.file = type == CKvHttpRequest::kTypeGetToFile ? request->m_pFile : nullptr;
    body.cap = request->m_nMaxBodySize;
    HeaderSink headers;
    headers.memory = &response->responseHeader();

    bool ok = curl.init(request, WriteBody, &body, WriteHeader, &headers);
    CURL* h = curl.handle();
    const char* data = request->m_requestData.empty() ? "" : request->m_requestData.data();
    auto dataSize = static_cast<curl_off_t>(request->m_requestData.size());
    auto check = [&ok](CURLcode rc)
    {
        if (rc != CURLE_OK)
            ok = false;
    };
    if (ok)
    {
        switch (type)
        {
        case CKvHttpRequest::kTypeGet:
            check(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
            break;
        case CKvHttpRequest::kTypePost:
            check(curl_easy_setopt(h, CURLOPT_POST, 1L));
            check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, data));
            check(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, dataSize));
            break;
        case CKvHttpRequest::kTypePut:
            check(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT"));
            check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, data));
            check(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, dataSize));
            break;
        case CKvHttpRequest::kTypeDelete:
            check(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE"));
            check(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
            break;
        case CKvHttpRequest::kTypeGetToFile:
            check(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
            check(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
            check(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress));
            check(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progress));
            break;
        default:
            break;
        }
        if (!ok)
            response->setErrorBuffer("the HTTP library refused a transfer setting");
    }
    else
    {
        response->setErrorBuffer(curl.errorText());
    }

    int code = -1;
    bool performed = ok && curl.perform(multi, quit, &code);
    response->setResponseCode(code);
    if (ok && !performed)
        response->setErrorBuffer(curl.errorText());
    if (body.tooLarge || curl.lastResult() == CURLE_FILESIZE_EXCEEDED)
        response->setErrorBuffer("the answer is larger than " + std::to_string(body.cap) + " bytes");
    else if (headers.tooLarge)
        response->setErrorBuffer("the answer's headers are larger than " + std::to_string(kMaxHeaderBytes) +
                                 " bytes");
    else if (body.fileError)
        response->setErrorBuffer("cannot write " + request->m_localPath + ": " +
                                 KvHttpErrnoText(body.fileError));

    if (type == CKvHttpRequest::kTypeGetToFile)
    {
        performed = KvHttpCloseDownload(request->m_pFile, request->m_localPath, performed, response);
        // A transfer cut short by the shutdown has no listener left to delete its file.
        if (quit.load() && !performed)
            std::remove(request->m_localPath.c_str());
    }
    response->setSucceed(performed);
}
