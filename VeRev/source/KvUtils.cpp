// String helpers, the library clock (settable by tests), version comparison and CRC-32
// (zlib's, which any thread may call: its table is built in).

#include "KvUtils.h"

#include <zlib.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Converts and compares text and version numbers, computes checksums and tells the time. The clock
// is the only state kept here: a flag and a frozen value. A time query tests the flag first and
// falls back to system time when it is clear.
static std::atomic<bool> s_bClockSet{false};
static std::atomic<uint32_t> s_dwClock{0};

namespace VeRev
{

char* StrDup(const char* s)
{
    if (!s)
        return nullptr;
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, s, n);
    return copy;
}

// Neither string may be null. Bytes are read as unsigned because tolower is undefined for negative
// values other than EOF.
int StrCaseCmp(const char* a, const char* b)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb)
    {
        int ca = std::tolower(*pa);
        int cb = std::tolower(*pb);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

char* Strupr(char* s)
{
    if (!s)
        return s;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<unsigned char>(*p - 'a' + 'A');
    return s;
}

void StrFormatWithCommas(const char* src, char* dst)
{
    // A sign is not a digit: "-1234" becomes "-1,234", never "-,1234".
    if (*src == '-' || *src == '+')
        *dst++ = *src++;
    const char* point = std::strchr(src, '.');
    size_t n = point ? static_cast<size_t>(point - src) : std::strlen(src);
    for (size_t i = 0; i < n; ++i)
    {
        // A comma goes in wherever a multiple of three digits remains: "1234567" has n = 7, so
        // before i = 1 (6 left) and i = 4 (3 left). The output outgrows the input, so dst must not
        // overlap src.
        if (i > 0 && (n - i) % 3 == 0)
            *dst++ = ',';
        *dst++ = src[i];
    }
    *dst = '\0';
    if (point)
        std::strcpy(dst, point);
}

void StrFormatValueWithCommas(char* dst, int value)
{
    // The longest 32-bit value, "-2147483648", takes 12 bytes with its terminator.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    StrFormatWithCommas(digits, dst);
}

uint32_t Crc32(const unsigned char* data, unsigned size)
{
    return static_cast<uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), data, size));
}

} // namespace VeRev

uint32_t KvGetTimeInSeconds()
{
    if (s_bClockSet.load())
        return s_dwClock.load();
    return static_cast<uint32_t>(std::time(nullptr));
}

void KvSetTimeInSeconds(uint32_t seconds)
{
    // Value before flag: a thread that sees the flag newly set must not read an older value.
    s_dwClock.store(seconds);
    s_bClockSet.store(true);
}

void KvClearTimeInSeconds()
{
    s_bClockSet.store(false);
}

bool KvIsTimeSet()
{
    return s_bClockSet.load();
}

// Earlier fields decide: 1.10.0 against 1.9.5 gives 1 at the second field, as 10 > 9.
int KvCompareVersions(int a1, int a2, int a3, int b1, int b2, int b3)
{
    const int a[3] = {a1, a2, a3};
    const int b[3] = {b1, b2, b3};
    for (int i = 0; i < 3; ++i)
    {
        if (a[i] < b[i])
            return -1;
        if (a[i] > b[i])
            return 1;
    }
    return 0;
}
