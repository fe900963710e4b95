// The request and response objects of the HTTP client; main thread, except that the worker
// constructs responses (see the ownership note in the header).

#include "net/KvHttpRequest.h"

// Points slot at target, holding a reference to it instead of the one it held.
static void HoldTarget(eng::Ref*& slot, eng::Ref* target)
{
    if (target)
        target->retain();
    if (slot)
        slot->release();
    slot = target;
}

CKvHttpRequest::CKvHttpRequest() = default;

CKvHttpRequest::~CKvHttpRequest()
{
    // Normally closed by the worker when the transfer ends; a request dropped unsent or
    // at shutdown still holds its file.
    if (m_pFile)
        std::fclose(m_pFile);
    if (m_pResponseTarget)
        m_pResponseTarget->release();
    if (m_pProgressTarget)
        m_pProgressTarget->release();
}

void CKvHttpRequest::setResponseTarget(eng::Ref* target, ResponseHandler handler)
{
    HoldTarget(m_pResponseTarget, target);
    m_responseHandler = std::move(handler);
}

void CKvHttpRequest::setProgressTarget(eng::Ref* target, ProgressHandler handler)
{
    HoldTarget(m_pProgressTarget, target);
    m_progressHandler = std::move(handler);
}

CKvHttpResponse::CKvHttpResponse(CKvHttpRequest* request) : m_pRequest(request) {}

CKvHttpResponse::~CKvHttpResponse()
{
    if (m_pRequest)
        m_pRequest->release();
}
