// Links, sharing and e-mail through the host.

#include "KvSocial.h"

#include "KvHostBridge.h"
#include "KvUtils.h"
#include "net/KvNet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Only web addresses are handed to the desktop's opener: a link from the server must not
// be able to start a local program or open a local file.
static bool IsWebAddress(const char* url)
{
    if (!url)
        return false;
    auto startsWith = [url](const char* prefix)
    {
        size_t n = std::strlen(prefix);
        if (std::strlen(url) < n)
            return false;
        std::string head(url, n);
        return VeRev::StrCaseCmp(head.c_str(), prefix) == 0;
    };
    return startsWith("http://") || startsWith("https://");
}

bool CKvSocial::OpenURL(const char* url)
{
    if (IsWebAddress(url))
        CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "OpenURL", KV_SIG_V_S, {url});
    return false;
}

void CKvSocial::SendFacebook(const char* query)
{
    char* encoded = KvUrlEncode(query);
    if (!encoded)
        return;
    CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "SendFacebook", KV_SIG_V_S, {encoded});
    std::free(encoded);
}

bool CKvSocial::SendEmail(const char* subject, const char* body, const char* recipient)
{
    // A host without "CanSendEmail" is taken at its word that "SendEmail" works.
    int canSend = 1;
    if (CKvHostBridge::HasStaticMethod(KV_HOST_HELPER_CLASS, "CanSendEmail", KV_SIG_I_V) &&
        !CKvHostBridge::CallStaticIntMethod(KV_HOST_HELPER_CLASS, "CanSendEmail", KV_SIG_I_V, &canSend))
        canSend = 0;
    if (!canSend)
        return false;
    char to[128];
    std::snprintf(to, sizeof(to), "%s", recipient ? recipient : "");
    return CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "SendEmail", KV_SIG_V_SSS,
                                               {subject ? subject : "", body ? body : "", to});
}
