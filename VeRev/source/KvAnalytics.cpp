// Analytics wrapper over the host's analytics methods.

#include "KvAnalytics.h"

#include "KvHostBridge.h"

#include <cstdarg>
#include <cstdio>

namespace VeRev
{
// Read only by init, so setting it later does not silence an instance that is already initialised.
bool g_bDisableAnalytics = false;
}

bool CKvAnalytics::init(const char* apiKey)
{
    if (VeRev::g_bDisableAnalytics)
        return false;
    // A host without the helper class only misses the key; the instance still counts as
    // initialised and init returns true.
    if (CKvHostBridge::HasClass(KV_HOST_HELPER_CLASS))
        CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "InitAnalytics", KV_SIG_V_S,
                                            {apiKey ? apiKey : ""});
    m_bInitialised = true;
    return true;
}

void CKvAnalytics::logEvent(const char* format, ...)
{
    if (!m_bInitialised || !format)
        return;
    // vsnprintf cuts a longer text to 511 characters and still ends it with a zero.
    char event[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(event, sizeof(event), format, args);
    va_end(args);
    CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S, {event});
}

void CKvAnalytics::logEventWithParam(const char* event, const char* key, const char* value)
{
    if (!m_bInitialised)
        return;
    // Null arguments become "", so the call still carries the three strings its signature names.
    CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "LogEventWithParam", KV_SIG_V_SSS,
                                        {event ? event : "", key ? key : "", value ? value : ""});
}
