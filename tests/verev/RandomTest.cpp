// Random numbers: range mapping over lrand48, the shuffle, and the R250/521 generator.

#include "KvRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace
{

// The range functions and the shuffle are checked against lrand48 itself: seed, record the raw
// draws, seed again and compare. This pins down both the values and how many draws are used, since
// one draw too many or too few would shift everything after it. The R250/521 generator is checked
// through a snapshot of its two tables and indexes, and it takes its starting values from lrand48
// as well, so srand48 must come before KvRandInit.
TEST(Random, OneDrawPerCallModuloTheBound)
{
    for (int n : {1, 2, 6, 7, 81, 1000, 0x7FFFFFFF})
    {
        srand48(42);
        std::vector<long> raw;
        raw.reserve(200);
        for (int i = 0; i < 200; ++i)
            raw.push_back(lrand48());
        srand48(42);
        for (int i = 0; i < 200; ++i)
        {
            int v = KvRandomInt(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            // Comparing with raw[i] at the same index proves that each call uses exactly one draw.
            // With n = 6, a raw draw of 20 would give 2.
            ASSERT_EQ(v, static_cast<int>(static_cast<unsigned long>(raw[i]) % static_cast<unsigned>(n)))
                << n;
        }
        srand48(42);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(KvRandom(static_cast<unsigned long>(n)), static_cast<int>(raw[i] % n));
    }
    srand48(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(KvRandomInt(1), 0);
}

TEST(Random, BoundBelowOneGivesZeroWithoutDrawing)
{
    srand48(5);
    // This is the first draw after the seed. Getting it again after three calls shows that none of
    // them used a draw.
    const long expected = lrand48();
    srand48(5);
    EXPECT_EQ(KvRandomInt(0), 0);
    EXPECT_EQ(KvRandomInt(-3), 0);
    EXPECT_EQ(KvRandom(0), 0);
    EXPECT_EQ(lrand48(), expected);
}

TEST(Random, SeededSequencesRepeat)
{
    srand48(2024);
    std::vector<int> a;
    a.reserve(50);
    for (int i = 0; i < 50; ++i)
        a.push_back(KvRandomInt(6));
    srand48(2024);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(KvRandomInt(6), a[i]);
}

TEST(Random, ShuffleIsAPermutationAndDrawsTheRightCount)
{
    for (int n : {0, 1})
    {
        int values[2] = {11, 22};
        srand48(9);
        const long next = lrand48();
        srand48(9);
        KvShuffleArray(n, values);
        EXPECT_EQ(values[0], 11);
        EXPECT_EQ(values[1], 22);
        EXPECT_EQ(lrand48(), next) << "no draw for n = " << n;
    }

    const int n = 20;
    std::vector<int> values(n);
    std::iota(values.begin(), values.end(), 0);
    srand48(3);
    KvShuffleArray(n, values.data());
    std::vector<long> after;
    // The next draw marks how far the shuffle has moved the sequence, and is compared further
    // down.
    after.push_back(lrand48());
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_NE(values, sorted);

    // n - 1 passes of (n - i) draws: n(n + 1)/2 - 1 draws in all.
    srand48(3);
    // For n = 20 that is 20 + 19 + ... + 2 = 209 draws, after which the next one must equal the
    // recorded value.
    for (int i = 0; i < n * (n + 1) / 2 - 1; ++i)
        lrand48();
    EXPECT_EQ(lrand48(), after[0]);
}

TEST(Random, R250521InitialState)
{
    srand48(1);
    KvRandInit();
    SKvRandState s = KvRandGetState();
    EXPECT_EQ(s.pTable250[0], 0u);
    EXPECT_EQ(s.pTable521[0], 0xFFFFFFFEu);
    EXPECT_EQ(s.nIndex250, 0);
    EXPECT_EQ(s.nIndex521, 0);
    EXPECT_EQ(s.pTable250[29] & 1u, 1u);
    EXPECT_EQ(s.pTable521[29] & 1u, 1u);
    // The lowest bit is clear in entries 0 to 28 and set in entry 29 of both tables.
    for (int i = 1; i < 29; ++i)
    {
        EXPECT_EQ(s.pTable250[i] & 1u, 0u) << i;
        EXPECT_EQ(s.pTable521[i] & 1u, 0u) << i;
    }

    // The same seed gives the same tables; the draws follow the two feedback registers.
    std::vector<uint32_t> a(s.pTable250, s.pTable250 + 250), b(s.pTable521, s.pTable521 + 521);
    const uint32_t expected = (a[0] ^ a[103]) ^ (b[0] ^ b[168]);
    EXPECT_EQ(KvRand(), expected);
    s = KvRandGetState();
    EXPECT_EQ(s.nIndex250, 1);
    EXPECT_EQ(s.nIndex521, 1);
    for (int i = 1; i < 600; ++i)
        KvRand();
    s = KvRandGetState();
    // One draw above and 599 in the loop make 600, so the indexes wrap to 100 and 79.
    EXPECT_EQ(s.nIndex250, 600 % 250);
    EXPECT_EQ(s.nIndex521, 600 % 521);

    // Re-initialising with the same seed rewrites every entry but 30 and 249, which the
    // published pattern leaves alone (the draws above changed them).
    srand48(1);
    KvRandInit();
    s = KvRandGetState();
    for (int i = 0; i < 250; ++i)
    {
        if (i != 30 && i != 249)
        {
            EXPECT_EQ(s.pTable250[i], a[i]) << i;
        }
    }
    for (int i = 0; i < 521; ++i)
    {
        if (i != 30 && i != 249)
        {
            EXPECT_EQ(s.pTable521[i], b[i]) << i;
        }
    }
}

} // namespace
