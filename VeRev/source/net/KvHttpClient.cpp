// The HTTP client: the per-frame dispatcher, the request's preparation (time-outs copied, a
// download's file opened) and the checks both transports share. The transfers themselves are
// the transport's (net/KvHttpTransport.h).

#include "net/KvHttpClient.h"

#include "net/KvHttpTransport.h"

#include "VeRev.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <unistd.h>

static CKvHttpClient* s_pHttpClient = nullptr;

std::string KvHttpErrnoText(int error)
{
    return std::generic_category().message(error);
}

bool KvHttpNeedsTransfer(const CKvHttpRequest*, bool valid, int type, FILE* file,
                         const std::string& localPath, const std::string& openError,
                         CKvHttpResponse* response)
{
    if (!valid || type < CKvHttpRequest::kTypeGet || type > CKvHttpRequest::kTypeGetToFile)
    {
        // Nothing to transfer: completes at once with no code.
        response->setSucceed(true);
        return false;
    }
    if (type == CKvHttpRequest::kTypeGetToFile && !file)
    {
        response->setErrorBuffer("cannot open " + localPath + " for writing: " + openError);
        return false;
    }
    return true;
}

bool KvHttpCloseDownload(FILE*& file, const std::string& localPath, bool performed, CKvHttpResponse* response)
{
    int closeError = 0;
    if (std::fflush(file) != 0)
        closeError = errno ? errno : EIO;
    if (std::fclose(file) != 0 && !closeError)
        closeError = errno ? errno : EIO;
    file = nullptr;
    if (closeError && performed)
    {
        response->setErrorBuffer("cannot write " + localPath + ": " + KvHttpErrnoText(closeError));
        return false;
    }
    return performed;
}

CKvHttpClient* CKvHttpClient::getInstance()
{
    // There is no lock, so creation belongs on the main thread like the rest of the client.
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
    // Cleared before the release, so hasInstance() is already false while the client goes away.
    // When a handler calls this, the reference that dispatchResponseCallbacks() holds puts off the
    // destructor, and with it the end of the worker, until that handler has returned.
    s_pHttpClient = nullptr;
    eng::Scheduler::getInstance()->unscheduleAllForTarget(client);
    client->release();
}

bool CKvHttpClient::hasInstance()
{
    return s_pHttpClient != nullptr;
}

bool CKvHttpClient::GlobalInit()
{
    return CKvHttpTransport::GlobalInit();
}

void CKvHttpClient::GlobalCleanup()
{
    CKvHttpTransport::GlobalCleanup();
}

CKvHttpClient::CKvHttpClient() : m_pTransport(CKvHttpTransport::Create()) {}

CKvHttpClient::~CKvHttpClient()
{
    // The one place the transport ends: transfers aborted, queues dropped without handlers.
    m_pTransport->shutdown();
    delete m_pTransport;
    m_pTransport = nullptr;
    if (s_pHttpClient == this)
        s_pHttpClient = nullptr;
}

void CKvHttpClient::lazyInitThreadSemphore()
{
    if (!m_pTransport->isRunning())
        m_pTransport->start();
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
        error = KvHttpErrnoText(errno);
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
    request->m_bCurlValid = VeRev::g_bCurlValid && m_pTransport->start();
    if (request->m_nType == CKvHttpRequest::kTypeGetToFile)
    {
        request->m_pFile = OpenDownloadFile(request->m_localPath, request->m_openError);
    }
    request->retain();
    m_pTransport->submit(request);
    eng::Scheduler::getInstance()->resumeTarget(this);
}

void CKvHttpClient::dispatchResponseCallbacks(float)
{
    CKvHttpResponse* response = m_pTransport->takeFinished();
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
    return m_pTransport->finishedCount();
}

bool CKvHttpClient::isWorkerRunning() const
{
    return m_pTransport->isRunning();
}
