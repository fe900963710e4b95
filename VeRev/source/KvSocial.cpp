// Links, sharing and e-mail through the host.

#include "KvSocial.h"

#include "KvHostBridge.h"
#include "KvUtils.h"

#include <cstdio>
#include <cstring>
#include <string>

// Same encoding as the HTTP client's: letters, digits and & ' , - . / : = ? _ ~ stay,
// every other byte becomes "%xx" with lower-case hex digits.
static std::string EncodeForShare(const char* text)
{
    static const char* kHex = "0123456789abcdef";
    static const char* kKeep = "&',-./:=?_~";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        unsigned char c = *p;
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::strchr(kKeep, c) != nullptr;
        if (keep)
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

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
    std::string encoded = EncodeForShare(query ? query : "");
    CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "SendFacebook", KV_SIG_V_S, {encoded});
}

void CKvSocial::SendEmail(const char* subject, const char* body, const char* recipient)
{
    char to[128];
    std::snprintf(to, sizeof(to), "%s", recipient ? recipient : "");
    CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "SendEmail", KV_SIG_V_SSS,
                                        {subject ? subject : "", body ? body : "", to});
}
