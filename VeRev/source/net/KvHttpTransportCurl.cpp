// The desktop's transport of the HTTP client: one worker thread runs the transfers with
// libcurl, one at a time, in a multi handle that the shutdown can wake at once. Needs libcurl
// 7.87 or later (QUICK_EXIT, multi wake-up, protocol lists). libcurl and the two dozen
// libraries it brings are loaded by the worker when the first transfer needs them, not by
// the program's start: linking them took 4 ms before the first picture. When libcurl cannot
// be loaded, every transfer fails saying why (the game plays offline) and the log says so once.

#include "net/KvHttpTransport.h"

#include "KvLog.h"

#include <curl/curl.h>
#include <dlfcn.h>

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
// The library the Debian package depends on (libcurl4); its oldest usable version.
static const char* const kDefaultCurlLibrary = "libcurl.so.4";
static const unsigned kCurlMinimumVersion = 0x075700; // 7.87.0

namespace
{

// The libcurl functions the transport calls, looked up once in the loaded library.
struct CurlApi
{
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_global_cleanup) global_cleanup = nullptr;
    decltype(&curl_version_info) version_info = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
};

// The process's one libcurl: loaded and started by the worker (LoadCurl), ended by
// GlobalCleanup on the main thread after the worker has stopped. The handle stays open once
// loaded (a library that started threads of its own is never unloaded under them).
std::mutex s_curlLock;
std::string s_curlLibrary = kDefaultCurlLibrary;
void* s_curlHandle = nullptr;
CurlApi s_curl;
bool s_curlStarted = false; // curl_global_init succeeded, and GlobalCleanup has not run
std::string s_curlError;    // why the last load failed; "" after a good one
bool s_curlFailed = false;  // a load failed since the last good one (or the last clean-up)
bool s_curlErrorReported = true;

template <typename F> bool Lookup(void* handle, const char* name, F& out)
{
    out = reinterpret_cast<F>(::dlsym(handle, name));
    return out != nullptr;
}

// Loads and starts libcurl once; the API, or null with the reason in s_curlError. Worker thread,
// under s_curlLock.
const CurlApi* LoadCurlLocked()
{
    if (s_curlStarted)
        return &s_curl;
    if (!s_curlHandle)
    {
        s_curlHandle = ::dlopen(s_curlLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!s_curlHandle)
        {
            const char* why = ::dlerror();
            s_curlError = "the HTTP library cannot be loaded (" +
                          std::string(why ? why : s_curlLibrary.c_str()) + "); playing offline";
            return nullptr;
        }
    }
    CurlApi api;
    const char* missing = nullptr;
    auto need = [&missing](bool found, const char* name)
    {
        if (!found && !missing)
            missing = name;
    };
    need(Lookup(s_curlHandle, "curl_global_init", api.global_init), "curl_global_init");
    need(Lookup(s_curlHandle, "curl_global_cleanup", api.global_cleanup), "curl_global_cleanup");
    need(Lookup(s_curlHandle, "curl_version_info", api.version_info), "curl_version_info");
    need(Lookup(s_curlHandle, "curl_easy_init", api.easy_init), "curl_easy_init");
    need(Lookup(s_curlHandle, "curl_easy_cleanup", api.easy_cleanup), "curl_easy_cleanup");
    need(Lookup(s_curlHandle, "curl_easy_setopt", api.easy_setopt), "curl_easy_setopt");
    need(Lookup(s_curlHandle, "curl_easy_getinfo", api.easy_getinfo), "curl_easy_getinfo");
    need(Lookup(s_curlHandle, "curl_easy_strerror", api.easy_strerror), "curl_easy_strerror");
    need(Lookup(s_curlHandle, "curl_slist_append", api.slist_append), "curl_slist_append");
    need(Lookup(s_curlHandle, "curl_slist_free_all", api.slist_free_all), "curl_slist_free_all");
    need(Lookup(s_curlHandle, "curl_multi_init", api.multi_init), "curl_multi_init");
    need(Lookup(s_curlHandle, "curl_multi_cleanup", api.multi_cleanup), "curl_multi_cleanup");
    need(Lookup(s_curlHandle, "curl_multi_add_handle", api.multi_add_handle), "curl_multi_add_handle");
    need(Lookup(s_curlHandle, "curl_multi_remove_handle", api.multi_remove_handle),
         "curl_multi_remove_handle");
    need(Lookup(s_curlHandle, "curl_multi_perform", api.multi_perform), "curl_multi_perform");
    need(Lookup(s_curlHandle, "curl_multi_poll", api.multi_poll), "curl_multi_poll");
    need(Lookup(s_curlHandle, "curl_multi_wakeup", api.multi_wakeup), "curl_multi_wakeup");
    need(Lookup(s_curlHandle, "curl_multi_info_read", api.multi_info_read), "curl_multi_info_read");
    need(Lookup(s_curlHandle, "curl_multi_strerror", api.multi_strerror), "curl_multi_strerror");
    if (missing)
    {
        s_curlError = "the HTTP library " + s_curlLibrary + " has no " + missing + "; playing offline";
        return nullptr;
    }
    // An older libcurl refuses options the client sets, and every transfer would fail.
    const curl_version_info_data* version = api.version_info(CURLVERSION_NOW);
    if (!version || version->version_num < kCurlMinimumVersion)
    {
        s_curlError = "the HTTP library " + s_curlLibrary + " is version " +
                      (version && version->version ? version->version : "unknown") +
                      ", older than 7.87.0; playing offline";
        return nullptr;
    }
    if (api.global_init(CURL_GLOBAL_ALL) != CURLE_OK)
    {
        s_curlError = "the HTTP library " + s_curlLibrary + " cannot start; playing offline";
        return nullptr;
    }
    s_curl = api;
    s_curlStarted = true;
    s_curlError.clear();
    return &s_curl;
}

const CurlApi* LoadCurl(std::string& error)
{
    std::lock_guard<std::mutex> lock(s_curlLock);
    const CurlApi* api = LoadCurlLocked();
    if (!api)
    {
        error = s_curlError;
        if (!s_curlFailed)
            s_curlErrorReported = false; // the main thread logs it, once
        s_curlFailed = true;
    }
    else
    {
        s_curlFailed = false;
    }
    return api;
}

} // namespace

// One libcurl easy handle, its error text and the header list built for it; released on
// destruction. Used by the worker thread only.
class CURLRaii
{
public:
    typedef size_t (*WriteFunction)(char* data, size_t size, size_t count, void* target);

    explicit CURLRaii(const CurlApi& api);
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
    const CurlApi& m_api;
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
    // The worker's transfers run in it; made by the worker once libcurl is loaded, woken by
    // the main thread's shutdown (both under multiLock, so a wake-up is never lost).
    std::mutex multiLock;
    CURLM* multi = nullptr;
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

// The library itself is loaded and started by the worker, when the first transfer needs it.
bool CKvHttpTransport::GlobalInit()
{
    return true;
}

void CKvHttpTransport::GlobalCleanup()
{
    std::lock_guard<std::mutex> lock(s_curlLock);
    if (s_curlStarted)
        s_curl.global_cleanup();
    s_curlStarted = false;
    s_curlFailed = false;
}

void CKvHttpTransport::SetLibraryName(const char* fileName)
{
    std::lock_guard<std::mutex> lock(s_curlLock);
    s_curlLibrary = fileName && *fileName ? fileName : kDefaultCurlLibrary;
    if (!s_curlStarted && s_curlHandle)
    {
        // Never started: nothing of it runs, so the handle can go.
        ::dlclose(s_curlHandle);
        s_curlHandle = nullptr;
    }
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

CURLRaii::CURLRaii(const CurlApi& api) : m_api(api), m_pCurl(api.easy_init()) {}

CURLRaii::~CURLRaii()
{
    if (m_pCurl)
        m_api.easy_cleanup(m_pCurl);
    if (m_pHeaders)
        m_api.slist_free_all(m_pHeaders);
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
    set(m_api.easy_setopt(m_pCurl, CURLOPT_ERRORBUFFER, m_errorBuffer));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_TIMEOUT_MS, request->m_nTransferTimeoutMs));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_CONNECTTIMEOUT_MS, request->m_nConnectTimeoutMs));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_SSL_VERIFYHOST, 2L));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_NOSIGNAL, 1L));
    if (!request->m_headers.empty())
    {
        for (const std::string& line : request->m_headers)
        {
            curl_slist* grown = m_api.slist_append(m_pHeaders, line.c_str());
            if (!grown)
            {
                set(CURLE_OUT_OF_MEMORY);
                break;
            }
            m_pHeaders = grown;
        }
        set(m_api.easy_setopt(m_pCurl, CURLOPT_HTTPHEADER, m_pHeaders));
    }
    set(m_api.easy_setopt(m_pCurl, CURLOPT_URL, request->m_url.c_str()));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
    if (!request->m_certificateFile.empty())
        set(m_api.easy_setopt(m_pCurl, CURLOPT_CAINFO, request->m_certificateFile.c_str()));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_MAXFILESIZE_LARGE,
                          static_cast<curl_off_t>(request->m_nMaxBodySize)));
    // An aborted name lookup is left to finish on its own instead of being waited for.
    set(m_api.easy_setopt(m_pCurl, CURLOPT_QUICK_EXIT, 1L));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_WRITEFUNCTION, writeFunction));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_WRITEDATA, writeTarget));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_HEADERFUNCTION, headerFunction));
    set(m_api.easy_setopt(m_pCurl, CURLOPT_HEADERDATA, headerTarget));
    if (rc != CURLE_OK)
    {
        m_errorText = m_api.easy_strerror(rc);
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
    if (m_api.multi_add_handle(multi, m_pCurl) != CURLM_OK)
    {
        m_errorText = "the HTTP library could not start the transfer";
        return false;
    }
    // Bounded by the transfer's own time-out; a shutdown wakes the poll at once.
    while (!finished)
    {
        int running = 0;
        CURLMcode mc = m_api.multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = m_api.multi_info_read(multi, &left))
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
            m_errorText = m_api.multi_strerror(mc);
            break;
        }
        if (quit.load())
        {
            cancelled = true;
            break;
        }
        mc = m_api.multi_poll(multi, nullptr, 0, 1000, nullptr);
        if (mc != CURLM_OK)
        {
            m_errorText = m_api.multi_strerror(mc);
            break;
        }
    }
    m_api.multi_remove_handle(multi, m_pCurl);

    long responseCode = 0;
    if (m_api.easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &responseCode) == CURLE_OK && responseCode > 0 &&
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
        m_errorText = m_api.easy_strerror(result);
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
        return true;
    quit.store(false);
    m_thread = std::thread([this] { run(); });
    return true;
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
    {
        // Said once, here on the main thread (the log is the main thread's).
        std::lock_guard<std::mutex> lock(s_curlLock);
        if (!s_curlErrorReported)
        {
            s_curlErrorReported = true;
            KvReport("%s", s_curlError.c_str());
        }
    }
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
    {
        std::lock_guard<std::mutex> lock(multiLock);
        if (multi)
            s_curl.multi_wakeup(multi); // set only once the library was loaded
    }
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
        s_curl.multi_cleanup(multi);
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
    // The first transfer loads the library; without it the transfer fails saying why.
    std::string why;
    const CurlApi* loaded = LoadCurl(why);
    if (loaded && !multi)
    {
        std::lock_guard<std::mutex> lock(multiLock);
        multi = loaded->multi_init();
        if (!multi)
            why = "the HTTP library could not start its transfers";
    }
    if (!loaded || !multi)
    {
        response->setErrorBuffer(why);
        if (type == CKvHttpRequest::kTypeGetToFile) // as after any failed transfer
            KvHttpCloseDownload(request->m_pFile, request->m_localPath, false, response);
        response->setSucceed(false);
        return;
    }
    const CurlApi& api = *loaded;

    CURLRaii curl(api);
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
            check(api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
            break;
        case CKvHttpRequest::kTypePost:
            check(api.easy_setopt(h, CURLOPT_POST, 1L));
            check(api.easy_setopt(h, CURLOPT_POSTFIELDS, data));
            check(api.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, dataSize));
            break;
        case CKvHttpRequest::kTypePut:
            check(api.easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT"));
            check(api.easy_setopt(h, CURLOPT_POSTFIELDS, data));
            check(api.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, dataSize));
            break;
        case CKvHttpRequest::kTypeDelete:
            check(api.easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE"));
            check(api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
            break;
        case CKvHttpRequest::kTypeGetToFile:
            check(api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
            check(api.easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
            check(api.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress));
            check(api.easy_setopt(h, CURLOPT_XFERINFODATA, &progress));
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
