// The downloader: turns a URL into a body in memory or a file in the documents directory
// through the HTTP client, follows the file host's redirect document, and reports each
// completion to the one listener registered for the process (main thread). The progress
// listener is called on the HTTP worker thread.
#pragma once

#include "net/KvHttpClient.h"

#include <string>

// What a downloaded body says about itself.
enum class eKvRedirect
{
    kNotJson, // an ordinary file
    kFile,    // {"response":{"files":[{"url":"..."}, ...]}}: fetch the first file's URL
    kInvalid, // JSON of any other shape
};
// Reads the redirect document of a body: its first file's URL goes to url for kFile.
eKvRedirect KvReadDownloadRedirect(const char* data, size_t size, std::string* url);

class CKvNetDownload : public eng::Ref
{
public:
    enum eKvNetDownloadType
    {
        kTypeMemory = 0,          // GET into memory
        kTypeFile = 1,            // GET into the local file
        kTypeMemoryUserAgent = 2, // GET into memory with "User-agent: VeRev"
    };
    typedef void (*DownloadCompleteCallback)(void* object, bool succeeded, void* response);
    typedef void (*DownloadProgressCallback)(void* object, float percent);

    static CKvNetDownload* create();

    // Starts a download; the listener hears of it when it ends. maxBytes caps the body (or
    // the file); a redirected download keeps the cap.
    void DownloadFile(const char* url, eKvNetDownloadType kind, const char* localPath, const char* userText,
                      int userValue, size_t maxBytes = CKvHttpRequest::kDefaultMaxBodySize);

    // The process-wide listeners; the last call wins. Null object or callback: none.
    static void SetDownloadCompleteCallBack(void* object, DownloadCompleteCallback callback);
    static void SetDownloadProgressCallBack(void* object, DownloadProgressCallback callback);
    static void* GetDownloadCompleteObject();

    // The client's handlers: completion on the main thread, progress on the worker.
    void HttpResponseCallback(CKvHttpClient* client, CKvHttpResponse* response);
    void ProgressCallback(CKvHttpRequest* request, double expected, double received);

private:
    static void Report(bool succeeded, CKvHttpResponse* response);
};
