// The request and response pair of the HTTP client (net/KvHttpClient.h): reference-counted
// engine objects made and released on the main thread.
//
// Ownership across the transport (the desktop's worker thread): send() takes one reference to
// the request; the transport moves that reference into the response it makes (no count changes off the main
// thread), and the dispatcher releases the response on the main thread after its handler ran, which releases
// the request. Neither object is retained, released or autoreleased by the worker. Fields must not be changed
// after send(); the worker reads them while the transfer runs.
#pragma once

#include "engine/Ref.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class CKvHttpClient;
class CKvHttpResponse;

class CKvHttpRequest : public eng::Ref
{
public:
    // Request types (the transfer made for the request).
    enum eType
    {
        kTypeGet = 0,       // GET, body in memory, redirects followed
        kTypePost = 1,      // POST of the request data, body in memory, redirects not followed
        kTypePut = 2,       // PUT of the request data, body in memory
        kTypeDelete = 3,    // DELETE, body in memory, redirects followed
        kTypeGetToFile = 4, // GET into the local file, redirects followed, progress reported
        kTypeUnknown = 5,   // not set: completes without a transfer
    };
    // Largest body kept when the caller sets no cap: 8 MB.
    static constexpr size_t kDefaultMaxBodySize = 8u * 1024u * 1024u;

    using ResponseHandler = std::function<void(CKvHttpClient*, CKvHttpResponse*)>;
    using ProgressHandler = std::function<void(CKvHttpRequest*, double expected, double received)>;

    CKvHttpRequest();
    ~CKvHttpRequest() override;

    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    void setRequestData(const char* data, size_t size) { m_requestData.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return m_requestData; }
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }
    void setUserValue(int value) { m_nUserValue = value; }
    int getUserValue() const { return m_nUserValue; }
    // Caller's text, handed back with the response; owned by the caller.
    void setUserText(char* text) { m_pUserText = text; }
    char* getUserText() const { return m_pUserText; }
    // Extra header lines, each a whole line such as "User-agent: VeRev".
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    // Destination file of a type 4 request.
    void setLocalPath(const std::string& path) { m_localPath = path; }
    const std::string& getLocalPath() const { return m_localPath; }
    void setRequestType(int type) { m_nType = type; }
    int getRequestType() const { return m_nType; }
    // A body (or file) larger than this fails the transfer.
    void setMaxBodySize(size_t bytes) { m_nMaxBodySize = bytes; }
    size_t getMaxBodySize() const { return m_nMaxBodySize; }

    // Handler called on the main thread with (client, response); the request keeps a
    // reference to target while it lives.
    template <class T> void setResponseCallback(T* target, void (T::*fn)(CKvHttpClient*, CKvHttpResponse*))
    {
        setResponseTarget(target, target ? ResponseHandler([target, fn](CKvHttpClient* c, CKvHttpResponse* r)
                                                           { (target->*fn)(c, r); })
                                         : ResponseHandler());
    }
    void setResponseTarget(eng::Ref* target, ResponseHandler handler);
    eng::Ref* getResponseTarget() const { return m_pResponseTarget; }
    const ResponseHandler& getResponseHandler() const { return m_responseHandler; }

    // Handler called on the worker thread during a type 4 transfer; it must be thread-safe.
    template <class T> void setProgressCallback(T* target, void (T::*fn)(CKvHttpRequest*, double, double))
    {
        setProgressTarget(target, target ? ProgressHandler([target, fn](CKvHttpRequest* q, double e, double r)
                                                           { (target->*fn)(q, e, r); })
                                         : ProgressHandler());
    }
    void setProgressTarget(eng::Ref* target, ProgressHandler handler);
    const ProgressHandler& getProgressHandler() const { return m_progressHandler; }

private:
    friend class CKvHttpClient;
    friend class CKvHttpCurlTransport;  // the desktop's transport (KvHttpTransportCurl.cpp)
    friend class CKvHttpFetchTransport; // the browser's (KvHttpTransportFetch.cpp)
    friend class CURLRaii;

    std::string m_url;
    std::vector<char> m_requestData;
    std::string m_tag;
    int m_nUserValue = -1;
    eng::Ref* m_pResponseTarget = nullptr;
    ResponseHandler m_responseHandler;
    char* m_pUserText = nullptr;
    std::vector<std::string> m_headers;
    std::string m_localPath;
    FILE* m_pFile = nullptr; // open while a type 4 transfer runs
    eng::Ref* m_pProgressTarget = nullptr;
    ProgressHandler m_progressHandler;
    int m_nType = kTypeUnknown;
    size_t m_nMaxBodySize = kDefaultMaxBodySize;

    // Copied from the client by send(), so the worker never reads the client's settings.
    long m_nConnectTimeoutMs = 0;
    long m_nTransferTimeoutMs = 0;
    std::string m_certificateFile;
    bool m_bCurlValid = false;
    std::string m_openError; // why the type 4 file could not be opened
};

class CKvHttpResponse : public eng::Ref
{
public:
    // Takes over one reference to request (the one the request queue held).
    explicit CKvHttpResponse(CKvHttpRequest* request);
    ~CKvHttpResponse() override;

    CKvHttpRequest* getHttpRequest() const { return m_pRequest; }
    bool isSucceed() const { return m_bSucceed; }
    const std::vector<char>& getResponseData() const { return m_responseData; }
    const std::vector<char>& getResponseHeader() const { return m_responseHeader; }
    // HTTP status code, -1 when none was obtained.
    int getResponseCode() const { return m_nResponseCode; }
    // Why the transfer failed ("" when it did not).
    const char* getErrorBuffer() const { return m_errorBuffer.c_str(); }

    void setSucceed(bool succeeded) { m_bSucceed = succeeded; }
    void setResponseCode(int code) { m_nResponseCode = code; }
    void setErrorBuffer(const std::string& text) { m_errorBuffer = text; }
    std::vector<char>& responseData() { return m_responseData; }
    std::vector<char>& responseHeader() { return m_responseHeader; }

private:
    CKvHttpRequest* m_pRequest = nullptr;
    bool m_bSucceed = false;
    std::vector<char> m_responseData;
    std::vector<char> m_responseHeader;
    int m_nResponseCode = -1;
    std::string m_errorBuffer;
};
