// Reachability through the host bridge, URL encoding, download path checks and the
// network log line.

#include "net/KvNet.h"

#include "KvHostBridge.h"
#include "KvLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const size_t kMaxDownloadPath = 255;

// Built on the first call, so code that runs during another file's static initialisation still
// finds a constructed list.
static std::vector<std::string>& ProtectedNames()
{
    static std::vector<std::string> s_names;
    return s_names;
}

int CheckReachability(const char* /*host*/)
{
    int reachable = 0;
    if (!CKvHostBridge::CallStaticIntMethod(KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
                                            &reachable))
        return 0;
    return reachable;
}

char* KvUrlEncode(const char* text)
{
    static const char* kHex = "0123456789abcdef";
    static const char* kKeep = "&',-./:=?_~";
    // Read as unsigned so that a byte above 127 gives c >> 4 in the range 0 to 15. With a signed
    // char the index into kHex could go negative. Byte 0xC3 becomes "%c3".
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    size_t length = std::strlen(reinterpret_cast<const char*>(p));
    // Room for the worst case, where each byte grows to three characters, plus the terminator. "a
    // b" gets 10 bytes and uses 6 for "a%20b".
    char* out = static_cast<char*>(std::malloc(length * 3 + 1));
    if (!out)
        return nullptr;
    char* q = out;
    for (; *p; ++p)
    {
        unsigned char c = *p;
        // '%' is not in the kept set, so text that is already encoded is encoded again: "%20"
        // becomes "%2520". The loop stops at the zero byte, which strchr would otherwise find as
        // the terminator of kKeep.
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::strchr(kKeep, c) != nullptr;
        if (keep)
        {
            *q++ = static_cast<char>(c);
        }
        else
        {
            *q++ = '%';
            *q++ = kHex[c >> 4];
            *q++ = kHex[c & 15];
        }
    }
    *q = '\0';
    return out;
}

void KvSetProtectedDownloadNames(const std::vector<std::string>& names)
{
    ProtectedNames() = names;
}

const std::vector<std::string>& KvGetProtectedDownloadNames()
{
    return ProtectedNames();
}

bool KvIsSafeDownloadPath(const std::string& relative, std::string* reason)
{
    // The reason is written only on a refusal. CKvNetDownload relies on this: a reason still empty
    // after the check tells it that its own length limit was the cause.
    auto refuse = [reason](const char* why)
    {
        if (reason)
            *reason = why;
        return false;
    };
    if (relative.empty())
        return refuse("the name is empty");
    if (relative.size() > kMaxDownloadPath)
        return refuse("the name is longer than 255 characters");
    if (relative[0] == '/')
        return refuse("the path is absolute");
    size_t start = 0;
    // The test is <= so that a trailing slash is caught. For "a/" the second pass starts at 2,
    // equal to the size, and finds an empty component. For "a" start becomes 2, past the size of
    // 1, and the loop ends.
    while (start <= relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part.empty())
            return refuse("the path has an empty component");
        if (part == "." || part == "..")
            return refuse("the path has a \".\" or \"..\" component");
        start = end + 1;
    }
    for (const std::string& name : ProtectedNames())
    {
        const bool prefix = !name.empty() && name.back() == '*';
        // For "error_*" the first six characters are compared, so "error_12" is refused, while the
        // shorter "err" does not match. A name without the star must equal the whole relative
        // path, case included.
        if (prefix ? relative.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0 : relative == name)
            return refuse("the name is the saved game's or one of its copies'");
    }
    return true;
}

std::string KvRedactUrl(const std::string& url)
{
    // Cuts at whichever mark comes first: "a/b?k=1#x" becomes "a/b".
    size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

void KvNetReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    KvReportV(format, args);
    va_end(args);
}
