// The HTTP client: one process-wide instance that queues requests for one worker thread,
// which runs the transfers with libcurl, and hands each finished response back on the main
// thread, one per frame, in the order the transfers finished.
//
// Lifecycle: getInstance() creates the client and schedules its dispatcher (paused) on the
// engine's scheduler; the first send() starts the worker; the dispatcher runs every frame
// while a response is pending and pauses itself when none is. destroyInstance() ends the
// worker at once, aborting a transfer in flight (it never waits for a time-out), and drops
// whatever was still queued without calling handlers.
//
// Threads: the request queue and the response queue each have their own lock, held only to
// add or remove one entry; the idle worker sleeps on a condition variable that send() and
// the shutdown signal. Everything but the transfer and the progress handler runs on the
// main thread. Only http and https URLs are fetched, and redirects stay on them; https
// verifies the server's certificate and host name.
//
// Failures are reported in the response: not succeeded, the HTTP code (or -1) and an error
// text. A transfer counts as succeeded only with code 200.
#pragma once

#include "net/KvHttpRequest.h"

#include <curl/curl.h>

#include <string>

class CKvHttpClient : public eng::Ref
{
public:
    static constexpr long kDefaultConnectTimeoutMs = 30 * 1000;
    static constexpr long kDefaultTransferTimeoutMs = 60 * 1000;

    // The singleton, created on first use.
    static CKvHttpClient* getInstance();
    // Ends the worker (within moments, even mid-transfer) and releases the client.
    static void destroyInstance();
    static bool hasInstance();

    // Main thread. Queues the request (a null request only starts the worker).
    void send(CKvHttpRequest* request);
    // Main thread, every frame while resumed: hands one finished response to its handler.
    void dispatchResponseCallbacks(float dt);

    // Time-outs for requests sent from now on: connecting, and the whole transfer.
    void setConnectTimeoutMs(long ms) { m_nConnectTimeoutMs = ms; }
    long getConnectTimeoutMs() const { return m_nConnectTimeoutMs; }
    void setTransferTimeoutMs(long ms) { m_nTransferTimeoutMs = ms; }
    long getTransferTimeoutMs() const { return m_nTransferTimeoutMs; }
    // A file of certificates to trust for https instead of the system's ("" = the system's).
    void setCertificateFile(const std::string& path) { m_certificateFile = path; }

    // Requests sent whose response has not been dispatched yet.
    int getPendingCount() const { return m_nPending; }
    // Finished responses waiting for the dispatcher.
    int getFinishedCount() const;
    bool isDispatcherPaused() const;
    bool isWorkerRunning() const;

private:
    CKvHttpClient();
    ~CKvHttpClient() override;
    // Starts the worker thread on first use.
    void lazyInitThreadSemphore();

    int m_nPending = 0;
    long m_nConnectTimeoutMs = kDefaultConnectTimeoutMs;
    long m_nTransferTimeoutMs = kDefaultTransferTimeoutMs;
    std::string m_certificateFile;
};

// One libcurl easy handle and the header list built for it; both released on destruction.
// Used by the worker thread only.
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
    // Runs the transfer; code gets the HTTP status (-1 when none). True only for code 200.
    // Returns early, failed, when the client is shutting down.
    bool perform(int* code);
    // Why the last init or perform failed.
    const std::string& errorText() const { return m_errorText; }
    CURLcode lastResult() const { return m_lastResult; }
    CURL* handle() const { return m_pCurl; }

private:
    CURL* m_pCurl = nullptr;
    curl_slist* m_pHeaders = nullptr;
    std::string m_errorText;
    CURLcode m_lastResult = CURLE_OK;
};
