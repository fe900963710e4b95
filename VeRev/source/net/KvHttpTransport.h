// The HTTP client's transport, private to the client (net/KvHttpClient.h): what moves requests
// to the network and finished responses back. The desktop's runs libcurl on one worker thread
// (KvHttpTransportCurl.cpp); the browser's uses the page's fetch on the main thread
// (KvHttpTransportFetch.cpp). The build links exactly one of them.
//
// Ownership: submit() takes over the queue's reference to the request; the transport moves it
// into the response it makes, which takeFinished() hands to the client.
#pragma once

#include "net/KvHttpRequest.h"

#include <string>

class CKvHttpTransport
{
public:
    // The platform's transport, not yet started.
    static CKvHttpTransport* Create();
    // Process-wide set-up and tear-down of the transfer library; false when it is unusable.
    static bool GlobalInit();
    static void GlobalCleanup();
    // The transfer library's file, loaded when the first transfer needs it (the desktop's:
    // libcurl.so.4); null puts back the default. For tests of a library that cannot be loaded;
    // call with no transport running, after GlobalCleanup.
    static void SetLibraryName(const char* fileName);

    virtual ~CKvHttpTransport() = default;

    // Main thread. Starts what transfers need (the worker) if it is not running yet; false
    // when transfers cannot run (requests then complete at once with no code).
    virtual bool start() = 0;
    virtual bool isRunning() const = 0;
    // Main thread. Queues the request, already counted and prepared by the client.
    virtual void submit(CKvHttpRequest* request) = 0;
    // Main thread. The oldest finished response, or null.
    virtual CKvHttpResponse* takeFinished() = 0;
    virtual int finishedCount() const = 0;
    // Main thread; the one way every transport ends. Aborts transfers in flight at once (never
    // waits for a time-out), drops what is queued or finished without calling handlers, and
    // removes the files of downloads that did not finish. Safe to call twice.
    virtual void shutdown() = 0;
};

// Shared by both transports: the text of an errno value.
std::string KvHttpErrnoText(int error);

// Shared by both transports: the checks before a transfer. True when the request needs one;
// otherwise the response is filled in (no transfer to make, or a file that could not be opened).
bool KvHttpNeedsTransfer(const CKvHttpRequest* request, bool valid, int type, FILE* file,
                         const std::string& localPath, const std::string& openError,
                         CKvHttpResponse* response);

// Shared by both transports: closes a download's file after its transfer, so the handler finds
// the whole file and a failed last write (a full disk) fails the transfer. Returns performed,
// or false with the reason set when the file could not be written.
bool KvHttpCloseDownload(FILE*& file, const std::string& localPath, bool performed,
                         CKvHttpResponse* response);
