// Device facts from the host, each with its fallback.

#include "KvDevice.h"

#include "KvHostBridge.h"

#include <cctype>
#include <cstdio>
#include <string>

// Fetches texts from the host's helper class and shapes them into device facts. Version and build
// texts go straight into the caller's buffer, while the system version and the identifier are
// first read into a string and then parsed or filtered. The fallback values are put in place
// before the host is asked.
void KvGetVersionString(char* buffer, int size)
{
    CKvHostBridge::CallStaticStringMethod(KV_HOST_HELPER_CLASS, "GetVersionString", KV_SIG_S_V, buffer, size);
}

void KvGetBuildString(char* buffer, int size)
{
    CKvHostBridge::CallStaticStringMethod(KV_HOST_HELPER_CLASS, "GetBuildString", KV_SIG_S_V, buffer, size);
}

const char* KvGetCountryCode()
{
    static char s_szCountry[32];
    s_szCountry[0] = '\0';
    CKvHostBridge::CallStaticStringMethod(KV_HOST_HELPER_CLASS, "GetCountryCode", KV_SIG_S_V, s_szCountry,
                                          sizeof(s_szCountry));
    return s_szCountry;
}

void KvGetOSVersion(int* major, int* minor, int* revision)
{
    int v[3] = {4, 0, 0};
    std::string text;
    // sscanf writes only the fields it can read, so "10.2" gives 10, 2, 0 and an unreadable text
    // leaves 4, 0, 0.
    if (CKvHostBridge::CallStaticStringMethod(KV_HOST_HELPER_CLASS, "GetOSVersionString", KV_SIG_S_V, &text))
        std::sscanf(text.c_str(), "%d.%d.%d", &v[0], &v[1], &v[2]);
    if (major)
        *major = v[0];
    if (minor)
        *minor = v[1];
    if (revision)
        *revision = v[2];
}

void KvGenerateGUID(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = '\0';
    std::string id;
    if (!CKvHostBridge::CallStaticStringMethod(KV_HOST_HELPER_CLASS, "GenerateGUID", KV_SIG_S_V, &id))
        return;
    int n = 0;
    for (char c : id)
    {
        if (c == '-')
            continue;
        // Keeps one byte for the zero: with size 4, "ab-1c" becomes "AB1".
        if (n >= size - 1)
            break;
        // toupper is undefined for negative values other than EOF, hence the unsigned cast.
        buffer[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    buffer[n] = '\0';
}

void KvRequestNotificationPermission() {}
