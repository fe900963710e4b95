// The game's random draws (lrand48) and the R250/521 generator initialised beside it.

#include "KvRandom.h"

#include <cstdlib>

static uint32_t s_r250[250];
static uint32_t s_r521[521];
static int s_nIndex250 = 0;
static int s_nIndex521 = 0;

static uint32_t Draw48()
{
    return static_cast<uint32_t>(lrand48());
}

void KvRandInit()
{
    for (int i = 520; i >= 250; --i)
        s_r521[i] = Draw48();
    for (int i = 248; i >= 31; --i)
    {
        s_r250[i] = Draw48();
        s_r521[i] = Draw48();
    }
    // The published pattern leaves entries 249 and 30 as they are.
    uint32_t m1 = 1;
    uint32_t m2 = 0xFFFFFFFFu;
    for (int i = 29; i >= 0; --i)
    {
        s_r250[i] = (Draw48() | m1) & m2;
        s_r521[i] = (Draw48() | m1) & m2;
        m2 ^= m1;
        m1 >>= 1;
    }
    s_r250[0] = m1;
    s_r521[0] = m2;
    s_nIndex250 = 0;
    s_nIndex521 = 0;
}

static int RangeDraw(unsigned long bound)
{
    // Rejects values above the largest multiple of the bound; with lrand48 below 2^31 the
    // first draw is always accepted for bounds up to 2^31.
    const uint32_t bound32 = static_cast<uint32_t>(bound);
    const uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % bound32);
    uint32_t v;
    do
    {
        v = Draw48();
    } while (v > limit);
    return static_cast<int>(v % bound32);
}

int KvRandomInt(int n)
{
    if (n < 1)
        return 0;
    return RangeDraw(static_cast<unsigned long>(n));
}

int KvRandom(unsigned long n)
{
    if (n == 0 || n > 0xFFFFFFFFul)
        return 0;
    return RangeDraw(n);
}

uint32_t KvRand()
{
    uint32_t a = s_r250[s_nIndex250] ^ s_r250[(s_nIndex250 + 103) % 250];
    s_r250[s_nIndex250] = a;
    uint32_t b = s_r521[s_nIndex521] ^ s_r521[(s_nIndex521 + 168) % 521];
    s_r521[s_nIndex521] = b;
    s_nIndex250 = (s_nIndex250 + 1) % 250;
    s_nIndex521 = (s_nIndex521 + 1) % 521;
    return a ^ b;
}

void KvShuffleArray(int n, int* values)
{
    for (int i = 0; i <= n - 2; ++i)
    {
        for (int k = i; k <= n - 1; ++k)
        {
            int r = KvRandomInt(n - k);
            int t = values[k];
            values[k] = values[k + r];
            values[k + r] = t;
        }
    }
}

SKvRandState KvRandGetState()
{
    return SKvRandState{s_r250, s_r521, s_nIndex250, s_nIndex521};
}
