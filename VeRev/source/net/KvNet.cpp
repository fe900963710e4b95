// Reachability through the host bridge, URL encoding, download path checks and the
// network log line.

#include "net/KvNet.h"

#include "KvHostBridge.h"
#include "KvLog.h"
#include "KvUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const size_t kMaxDownloadPath = 255;

// The list lives inside the function, so it is built on first use and can be reached from another
// file's static initialiser whatever the order.
static std::vector<std::string>& ProtectedNames()
{
    static std::vector<std::string> s_names;
    return s_names;
}

int CheckReachability(const char* /*host*/)
{
    // A failed bridge call gives 0 whatever it left in the variable, so callers cannot tell it
    // from a host that answered 0.
    int reachable = 0;
    if (!CKvHostBridge::CallStaticIntMethod(KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
                                            &reachable))
        return 0;
    return reachable;
}

char* KvUrlEncode(const char* text)
{
    const std::string encoded = KvPercentEncode(text ? text : "", eKvPercentSet::Url);
    return VeRev::StrDup(encoded.c_str());
}

std::string KvPercentEncode(const std::string& text, eKvPercentSet set)
{
    const bool url = set == eKvPercentSet::Url;
    const char* hex = url ? "0123456789abcdef" : "0123456789ABCDEF";
    const char* marks = url ? "&',-./:=?_~" : "-._~";
    std::string out;
    out.reserve(text.size());
    // Read as unsigned: a byte from 0x80 up could be negative as a plain char, and the shift below
    // would then index outside the digits. 0xE9 gives 14 and 9, so "%e9" in the Url set.
    for (unsigned char c : text)
    {
        // strchr also finds the terminating zero of marks, so without the test a zero byte would
        // be kept instead of becoming "%00".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          (c != 0 && std::strchr(marks, c) != nullptr);
        if (keep)
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string KvPercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The escape must fit whole: in "%41" the last digit is at index 2, below the size 3.
        // Decoded bytes are not read again, so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
        {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        }
        else if (text[i] == '+')
        {
            out += ' ';
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

void KvSetProtectedDownloadNames(const std::vector<std::string>& names)
{
    // Replaces the whole list; names set earlier are dropped.
    ProtectedNames() = names;
}

const std::vector<std::string>& KvGetProtectedDownloadNames()
{
    return ProtectedNames();
}

bool KvIsSafeDownloadPath(const std::string& relative, std::string* reason)
{
    // The reason is written only on refusal, so a caller's own text survives a success;
    // HttpResponseCallback relies on this.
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
    // The <= gives a trailing slash its last, empty component: for "a/" start reaches 2, the size,
    // and the path is refused.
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
        // "error_*" compares the first 6 characters, so "error_1" is refused and a shorter "error"
        // is not. A lone "*" compares none and refuses every path.
        if (prefix ? relative.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0 : relative == name)
            return refuse("the name is the saved game's or one of its copies'");
    }
    return true;
}

std::string KvRedactUrl(const std::string& url)
{
    // Cuts at whichever mark comes first, so a fragment without a query goes too.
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
