// Small stateless helpers: strings (namespace VeRev), the library clock, version
// comparison and the CRC-32 used by the saved game.
#pragma once

#include <cstdint>

namespace VeRev
{

// Newly allocated copy (release with free); null gives null.
char* StrDup(const char* s);
// Case-insensitive comparison, sign as strcmp.
int StrCaseCmp(const char* a, const char* b);
// Upper-cases ASCII letters in place; returns s.
char* Strupr(char* s);
// Copies src to dst with thousands separators in the integer part ("1234567.5" ->
// "1,234,567.5"). A leading sign is kept in front of the digits. dst must be large enough.
void StrFormatWithCommas(const char* src, char* dst);
// Decimal value with thousands separators.
void StrFormatValueWithCommas(char* dst, int value);

// Standard CRC-32 (reflected 0xEDB88320, initial 0xFFFFFFFF, final complement); safe on any
// thread. Null data with size 0 gives 0.
uint32_t Crc32(const unsigned char* data, unsigned size);

} // namespace VeRev

// Wall-clock seconds since 1970-01-01 UTC, unless a test has set the clock.
uint32_t KvGetTimeInSeconds();
// Freezes the library clock at seconds (tests); KvClearTimeInSeconds returns to the wall clock.
void KvSetTimeInSeconds(uint32_t seconds);
void KvClearTimeInSeconds();
bool KvIsTimeSet();

// -1 at the first field where (a1,a2,a3) is smaller, 1 where greater, 0 when equal.
int KvCompareVersions(int a1, int a2, int a3, int b1, int b2, int b3);

// truncate(v + 0.5): the rounding of every placement. Negative values round toward zero
// from the half (-2.7 gives -2); write -KvRound(-v) where a negative length must round
// like a positive one.
inline int KvRound(float v)
{
    return static_cast<int>(v + 0.5f);
}
// A design length in window points at a scale factor: KvRound(v * scale).
inline int KvRoundScaled(float v, float scale)
{
    return KvRound(v * scale);
}
// v kept within lo to hi.
inline int KvClamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
