// The HTTP client: one process-wide instance that queues requests for its transport and hands
// each finished response back on the main thread, one per frame, in the order the transfers
// finished. The transport is the client's private part (net/KvHttpTransport.h): libcurl on one
// worker thread on the desktop, the page's fetch in the browser; both keep the rules below.
//
// Lifecycle: getInstance() creates the client and schedules its dispatcher (paused) on the
// engine's scheduler; the first send() starts the transport (the desktop's worker); the
// dispatcher runs every frame while a response is pending and pauses itself when none is.
// destroyInstance() ends the transport at once, aborting a transfer in flight (it never waits
// for a time-out), and drops whatever was still queued without calling handlers.
//
// Threads (desktop): the request queue and the response queue each have their own lock, held
// only to add or remove one entry; the idle worker sleeps until send() or the shutdown wakes
// it. Everything but the transfer and the progress handler runs on the main thread. Only http
// and https URLs are fetched, and redirects stay on them; https verifies the server's
// certificate and host name.
//
// Failures are reported in the response: not succeeded, the HTTP code (or -1) and an error
// text. A transfer counts as succeeded only with code 200.
#pragma once

#include "net/KvHttpRequest.h"

#include <string>

class CKvHttpTransport;

class CKvHttpClient : public eng::Ref
{
public:
    static constexpr long kDefaultConnectTimeoutMs = 30 * 1000;
    static constexpr long kDefaultTransferTimeoutMs = 60 * 1000;

    // The singleton, created on first use.
    static CKvHttpClient* getInstance();
    // Ends the transport (within moments, even mid-transfer) and releases the client.
    static void destroyInstance();
    static bool hasInstance();

    // Main thread. Queues the request (a null request only starts the transport).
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
    // The transport has started (the desktop's worker thread runs).
    bool isWorkerRunning() const;
    // Process-wide set-up and tear-down of the transfer library (VeRevInit, VeRevShutdown);
    // false when it cannot be used.
    static bool GlobalInit();
    static void GlobalCleanup();

private:
    CKvHttpClient();
    ~CKvHttpClient() override;
    // Starts the transport on first use.
    void lazyInitThreadSemphore();

    int m_nPending = 0;
    long m_nConnectTimeoutMs = kDefaultConnectTimeoutMs;
    long m_nTransferTimeoutMs = kDefaultTransferTimeoutMs;
    std::string m_certificateFile;
    CKvHttpTransport* m_pTransport = nullptr; // owned; ended in one place, the destructor
};
