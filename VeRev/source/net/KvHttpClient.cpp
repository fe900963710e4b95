// The HTTP client: queues, the worker thread and its libcurl transfers, and the per-frame
// dispatcher. Needs libcurl 7.87 or later (QUICK_EXIT, multi wake-up, protocol lists).

#include "net/KvHttpClient.h"

#include "VeRev.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

// Headers are kept up to this size; a server sending more fails the transfer.
static const size_t kMaxHeaderBytes = 64 * 1024;
// Only web transfers, also after a redirect: a server must not send the client to
// file:, ftp: or any other scheme.
static const char* kAllowedProtocols = "http,https";

// Shared by the main thread and the worker; every member is used under its lock, or is
// atomic, or is set before the worker starts and read after it ended.
struct SKvHttpWorker
{
    std::mutex requestLock;
    std::deque<CKvHttpRequest*> requests;
    std::mutex responseLock;
    std::deque<CKvHttpResponse*> responses;
    std::mutex sleepLock;
    std::condition_variable sleepCondition;
    std::atomic<bool> quit{false};
    std::thread thread;
    CURLM* multi = nullptr;            // the worker's transfers run in it; main may wake it
    char errorBuffer[CURL_ERROR_SIZE]; // libcurl's error text, shared by the worker's transfers

    // A client that was never destroyed still ends its worker before the process exits.
    ~SKvHttpWorker()
    {
        if (thread.joinable())
        {
            quit.store(true);
            {
                std::lock_guard<std::mutex> sleep(sleepLock);
            }
            sleepCondition.notify_all();
            if (multi)
                curl_multi_wakeup(multi);
            thread.join();
        }
    }

    bool popRequest(CKvHttpRequest** out);
    void pushResponse(CKvHttpResponse* response);
    void run();
    void process(CKvHttpRequest* request, CKvHttpResponse* response);
};

static SKvHttpWorker s_worker;
static CKvHttpClient* s_pHttpClient = nullptr;

static std::string ErrnoText(int error)
{
    return std::generic_category().message(error);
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

int OnProgress(void* target, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t)
{
    CKvHttpRequest* request = static_cast<CKvHttpRequest*>(target);
    if (request->getProgressHandler())
        request->getProgressHandler()(request, static_cast<double>(expected), static_cast<double>(received));
    return s_worker.quit.load() ? 1 : 0;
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
    s_worker.errorBuffer[0] = '\0';
    CURLcode rc = CURLE_OK;
    auto set = [&rc](CURLcode r)
    {
        if (rc == CURLE_OK)
            rc = r;
    };
    set(curl_easy_setopt(m_pCurl, CURLOPT_ERRORBUFFER, s_worker.errorBuffer));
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

bool CURLRaii::perform(int* code)
{
    if (code)
        *code = -1;
    if (!m_pCurl)
        return false;
    CURLM* multi = s_worker.multi;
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
        if (s_worker.quit.load())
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
        if (s_worker.errorBuffer[0] && m_errorText != s_worker.errorBuffer)
            m_errorText += std::string(": ") + s_worker.errorBuffer;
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

bool SKvHttpWorker::popRequest(CKvHttpRequest** out)
{
    std::lock_guard<std::mutex> lock(requestLock);
    if (requests.empty())
        return false;
    *out = requests.front();
    requests.pop_front();
    return true;
}

void SKvHttpWorker::pushResponse(CKvHttpResponse* response)
{
    std::lock_guard<std::mutex> lock(responseLock);
    responses.push_back(response);
}

void SKvHttpWorker::run()
{
    for (;;)
    {
        CKvHttpRequest* request = nullptr;
        {
            // The queue is tested under the sleep lock that send() takes before it signals,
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

void SKvHttpWorker::process(CKvHttpRequest* request, CKvHttpResponse* response)
{
    const int type = request->m_nType;
    if (!request->m_bCurlValid || type < CKvHttpRequest::kTypeGet || type > CKvHttpRequest::kTypeGetToFile)
    {
        // Nothing to transfer: completes at once with no code.
        response->setSucceed(true);
        return;
    }
    if (type == CKvHttpRequest::kTypeGetToFile && !request->m_pFile)
    {
        response->setErrorBuffer("cannot open " + request->m_localPath +
                                 " for writing: " + request->m_openError);
        return;
    }

    CURLRaii curl;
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
            check(curl_easy_setopt(h, CURLOPT_XFERINFODATA, request));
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
    bool performed = ok && curl.perform(&code);
    response->setResponseCode(code);
    if (ok && !performed)
        response->setErrorBuffer(curl.errorText());
    if (body.tooLarge || curl.lastResult() == CURLE_FILESIZE_EXCEEDED)
        response->setErrorBuffer("the answer is larger than " + std::to_string(body.cap) + " bytes");
    else if (headers.tooLarge)
        response->setErrorBuffer("the answer's headers are larger than " + std::to_string(kMaxHeaderBytes) +
                                 " bytes");
    else if (body.fileError)
        response->setErrorBuffer("cannot write " + request->m_localPath + ": " + ErrnoText(body.fileError));

    if (type == CKvHttpRequest::kTypeGetToFile)
    {
        // Closed here rather than after the handler, so the handler finds the whole file
        // and a failed final write (a full disk) fails the transfer instead of passing unseen.
        int closeError = 0;
        if (std::fflush(request->m_pFile) != 0)
            closeError = errno ? errno : EIO;
        if (std::fclose(request->m_pFile) != 0 && !closeError)
            closeError = errno ? errno : EIO;
        request->m_pFile = nullptr;
        if (closeError && performed)
        {
            performed = false;
            response->setErrorBuffer("cannot write " + request->m_localPath + ": " + ErrnoText(closeError));
        }
        // A transfer cut short by the shutdown has no listener left to delete its file.
        if (quit.load() && !performed)
            std::remove(request->m_localPath.c_str());
    }
    response->setSucceed(performed);
}

// --- client (main thread) ------------------------------------------------------------------

CKvHttpClient* CKvHttpClient::getInstance()
{
    if (!s_pHttpClient)
    {
        s_pHttpClient = new CKvHttpClient();
        eng::Scheduler::getInstance()->scheduleUpdate(s_pHttpClient,
                                                      &CKvHttpClient::dispatchResponseCallbacks, 0, true);
    }
    return s_pHttpClient;
}

void CKvHttpClient::destroyInstance()
{
    if (!s_pHttpClient)
        return;
    CKvHttpClient* client = s_pHttpClient;
    s_pHttpClient = nullptr;
    eng::Scheduler::getInstance()->unscheduleAllForTarget(client);
    client->release();
}

bool CKvHttpClient::hasInstance()
{
    return s_pHttpClient != nullptr;
}

CKvHttpClient::CKvHttpClient() = default;

CKvHttpClient::~CKvHttpClient()
{
    if (s_worker.thread.joinable())
    {
        s_worker.quit.store(true);
        {
            std::lock_guard<std::mutex> sleep(s_worker.sleepLock);
        }
        s_worker.sleepCondition.notify_all();
        curl_multi_wakeup(s_worker.multi);
        s_worker.thread.join();
    }
    // The worker has ended: what is still queued is dropped here, on the main thread,
    // because engine objects are counted on the main thread only.
    for (CKvHttpRequest* request : s_worker.requests)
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
    s_worker.requests.clear();
    for (CKvHttpResponse* response : s_worker.responses)
        response->release();
    s_worker.responses.clear();
    if (s_worker.multi)
    {
        curl_multi_cleanup(s_worker.multi);
        s_worker.multi = nullptr;
    }
    s_worker.quit.store(false);
    if (s_pHttpClient == this)
        s_pHttpClient = nullptr;
}

void CKvHttpClient::lazyInitThreadSemphore()
{
    if (s_worker.thread.joinable())
        return;
    s_worker.quit.store(false);
    if (!s_worker.multi)
        s_worker.multi = curl_multi_init();
    s_worker.thread = std::thread([] { s_worker.run(); });
}

// A download's file, opened on the main thread: a fresh file in the target's place (an old
// regular file there is replaced), never through a planted link and never waiting on a FIFO.
static FILE* OpenDownloadFile(const std::string& path, std::string& error)
{
    if (path.empty())
    {
        error = "no file named";
        return nullptr;
    }
    const int fd = eng::FileUtils::openReplacing(path, &error);
    FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f && fd >= 0)
    {
        error = ErrnoText(errno);
        ::close(fd);
    }
    return f;
}

void CKvHttpClient::send(CKvHttpRequest* request)
{
    lazyInitThreadSemphore();
    if (!request)
        return;
    ++m_nPending;
    request->m_nConnectTimeoutMs = m_nConnectTimeoutMs;
    request->m_nTransferTimeoutMs = m_nTransferTimeoutMs;
    request->m_certificateFile = m_certificateFile;
    request->m_bCurlValid = VeRev::g_bCurlValid && s_worker.multi != nullptr;
    if (request->m_nType == CKvHttpRequest::kTypeGetToFile)
    {
        request->m_pFile = OpenDownloadFile(request->m_localPath, request->m_openError);
    }
    request->retain();
    {
        std::lock_guard<std::mutex> lock(s_worker.requestLock);
        s_worker.requests.push_back(request);
    }
    {
        std::lock_guard<std::mutex> sleep(s_worker.sleepLock);
    }
    s_worker.sleepCondition.notify_one();
    eng::Scheduler::getInstance()->resumeTarget(this);
}

void CKvHttpClient::dispatchResponseCallbacks(float)
{
    CKvHttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_worker.responseLock);
        if (!s_worker.responses.empty())
        {
            response = s_worker.responses.front();
            s_worker.responses.pop_front();
        }
    }
    // A handler may destroy the client; it lives until this call is done.
    retain();
    if (response)
    {
        --m_nPending;
        CKvHttpRequest* request = response->getHttpRequest();
        if (request && request->getResponseHandler())
            request->getResponseHandler()(this, response);
        if (request && request->m_pFile)
        {
            std::fclose(request->m_pFile);
            request->m_pFile = nullptr;
        }
        response->release();
    }
    if (m_nPending <= 0 && s_pHttpClient == this)
        eng::Scheduler::getInstance()->pauseTarget(this);
    release();
}

bool CKvHttpClient::isDispatcherPaused() const
{
    return eng::Scheduler::getInstance()->isTargetPaused(const_cast<CKvHttpClient*>(this));
}

int CKvHttpClient::getFinishedCount() const
{
    std::lock_guard<std::mutex> lock(s_worker.responseLock);
    return static_cast<int>(s_worker.responses.size());
}

bool CKvHttpClient::isWorkerRunning() const
{
    return s_worker.thread.joinable();
}
