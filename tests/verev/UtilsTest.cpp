// String helpers, version comparison and the settable library clock.

#include "KvUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{

// Checks small library helpers by feeding them literal inputs and comparing the exact results. The
// two formatting helpers write into arrays supplied by the caller, so each case gets a fresh
// buffer on the stack. The clock test changes state that belongs to the library and not to the
// test, so it clears that state both at its start and at its end.
TEST(Utils, ThousandsSeparators)
{
    const struct
    {
        const char* src;
        const char* out;
    } cases[] = {
        {"0", "0"},
        {"999", "999"},
        {"1000", "1,000"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"1234.5", "1,234.5"},
        {"12.345678", "12.345678"},
        {"", ""},
        {"-1234567", "-1,234,567"}, // the sign is not a digit
    };
    for (const auto& c : cases)
    {
        char dst[64];
        VeRev::StrFormatWithCommas(c.src, dst);
        EXPECT_STREQ(dst, c.out) << c.src;
    }
    // -2147483647 - 1 spells the smallest 32-bit int, since 2147483648 itself does not fit in one.
    // Its magnitude has no positive int, which makes it the edge case for the sign handling.
    const struct
    {
        int value;
        const char* out;
    } values[] = {
        {0, "0"}, {1000, "1,000"}, {123456, "123,456"}, {-999, "-999"}, {-2147483647 - 1, "-2,147,483,648"}};
    for (const auto& v : values)
    {
        char dst[32];
        VeRev::StrFormatValueWithCommas(dst, v.value);
        EXPECT_STREQ(dst, v.out) << v.value;
    }
}

TEST(Utils, StringCopiesCaseAndComparison)
{
    EXPECT_EQ(VeRev::StrDup(nullptr), nullptr);
    char* copy = VeRev::StrDup("Tilequill");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Tilequill");
    EXPECT_STREQ(VeRev::Strupr(copy), "TILEQUILL");
    // The copy is released with std::free, so StrDup has to take its memory from malloc or a
    // relative, not from new.
    std::free(copy);

    char mixed[] = "abc-xyz \xe9!";
    VeRev::Strupr(mixed);
    EXPECT_STREQ(mixed, "ABC-XYZ \xe9!"); // ASCII letters only

    EXPECT_EQ(VeRev::StrCaseCmp("Hello", "hELLO"), 0);
    EXPECT_LT(VeRev::StrCaseCmp("apple", "Banana"), 0);
    EXPECT_GT(VeRev::StrCaseCmp("abcd", "ABC"), 0);
}

TEST(Utils, VersionsCompareAsNumbers)
{
    EXPECT_EQ(KvCompareVersions(1, 5, 9, 1, 10, 0), -1);
    EXPECT_EQ(KvCompareVersions(2, 0, 0, 1, 99, 99), 1);
    EXPECT_EQ(KvCompareVersions(1, 5, 9, 1, 5, 9), 0);
    EXPECT_EQ(KvCompareVersions(1, 5, 10, 1, 5, 9), 1);
}

TEST(Utils, ClockIsTheWallClockUnlessSet)
{
    KvClearTimeInSeconds();
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t now = KvGetTimeInSeconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);

    KvSetTimeInSeconds(1435622400u);
    EXPECT_TRUE(KvIsTimeSet());
    EXPECT_EQ(KvGetTimeInSeconds(), 1435622400u);
    // The largest 32-bit value must come back as a real time, so it cannot double as the mark of
    // an unset clock.
    KvSetTimeInSeconds(0xFFFFFFFFu);
    EXPECT_EQ(KvGetTimeInSeconds(), 0xFFFFFFFFu);
    KvClearTimeInSeconds();
    EXPECT_FALSE(KvIsTimeSet());
}

} // namespace
