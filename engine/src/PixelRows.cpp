// The software renderer's row routines (PixelRows.h).
#include "PixelRows.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eng
{
namespace detail
{

void prepareColumns(const ColumnTap* taps, int n, StretchColumns& columns)
{
    columns.from.resize((size_t)std::max(0, n));
    columns.pairs.resize((size_t)std::max(0, n));
    if (n <= 0)
    {
        columns.lo = columns.count = 0;
        return;
    }
    int lo = taps[0].a, hi = taps[0].a;
    for (int k = 0; k < n; ++k)
    {
        lo = std::min({lo, taps[k].a, taps[k].b});
        hi = std::max({hi, taps[k].a, taps[k].b});
    }
    columns.lo = lo;
    columns.count = hi - lo + 1;
    for (int k = 0; k < n; ++k)
    {
        const ColumnTap& t = taps[k];
        columns.from[(size_t)k] = t.a - lo;
        // A column mixed with itself takes it whole: the same sum as any weights over it.
        const uint32_t f = t.b == t.a ? 0u : (uint32_t)t.f;
        columns.pairs[(size_t)k] = (128u - f) | f << 16;
    }
}

namespace
{

// The source columns output pixels x0 to x1 - 1 read: lo to hi - 1 of the columns' own range
// (a column's right neighbour included; the taps run one way, so the ends bound them).
void columnsOf(const StretchColumns& columns, int x0, int x1, int& lo, int& hi)
{
    const int a = columns.from[(size_t)x0], b = columns.from[(size_t)x1 - 1];
    lo = std::min(a, b);
    hi = std::min(std::max(a, b) + 2, columns.count);
}

// The rows mixed down: per source column four 16-bit sums a * (128 - fb) + b * fb, from column
// `from` to hi - 1, and one column more of zeros (the across step reads a column's right
// neighbour).
void mixDownPortable(const uint8_t* rowA, const uint8_t* rowB, int fb, const StretchColumns& columns,
                     int from, int hi, int16_t* down)
{
    const int fa = 128 - fb;
    const uint8_t* a = rowA + (size_t)columns.lo * 4;
    const uint8_t* b = rowB + (size_t)columns.lo * 4;
    for (int i = from * 4; i < hi * 4; ++i)
        down[i] = (int16_t)(a[i] * fa + b[i] * fb);
    std::fill(down + (size_t)hi * 4, down + (size_t)hi * 4 + 4, (int16_t)0);
}

} // namespace

void stretchRowPortable(const uint8_t* rowA, const uint8_t* rowB, int, int fb, const StretchColumns& columns,
                        int x0, int x1, uint32_t* out, std::vector<int16_t>& down)
{
    if (x1 <= x0)
        return;
    int lo = 0, hi = 0;
    columnsOf(columns, x0, x1, lo, hi);
    down.resize(((size_t)columns.count + 1) * 4);
    mixDownPortable(rowA, rowB, fb, columns, lo, hi, down.data());
    const int16_t* d = down.data();
    uint8_t* o = (uint8_t*)out;
    for (int x = x0; x < x1; ++x)
    {
        const int16_t* left = d + (size_t)columns.from[(size_t)x] * 4;
        const int g = (int)(columns.pairs[(size_t)x] & 0xffff), f = (int)(columns.pairs[(size_t)x] >> 16);
        for (int ch = 0; ch < 4; ++ch)
            o[x * 4 + ch] = (uint8_t)((left[ch] * g + left[ch + 4] * f) >> 14);
    }
}

void stretchRow(const uint8_t* rowA, const uint8_t* rowB, int srcW, int fb, const StretchColumns& columns,
                int x0, int x1, uint32_t* out, std::vector<int16_t>& down)
{
#ifdef __SSE2__
    if (x1 <= x0)
        return;
    int lo = 0, hi = 0;
    columnsOf(columns, x0, x1, lo, hi);
    down.resize(((size_t)columns.count + 1) * 4);
    int16_t* d = down.data();
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16((short)(128 - fb)), wb = _mm_set1_epi16((short)fb);
    const uint8_t* a = rowA + (size_t)columns.lo * 4;
    const uint8_t* b = rowB + (size_t)columns.lo * 4;
    int i = lo;
    // Four columns at a time while they lie inside the source row.
    const int wide = std::min(hi, srcW - columns.lo);
    for (; i + 4 <= wide; i += 4)
    {
        const __m128i top = _mm_loadu_si128((const __m128i*)(a + (size_t)i * 4));
        const __m128i bottom = _mm_loadu_si128((const __m128i*)(b + (size_t)i * 4));
        const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), wa),
                                          _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), wb));
        const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), wa),
                                           _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), wb));
        _mm_storeu_si128((__m128i*)(d + (size_t)i * 4), low);
        _mm_storeu_si128((__m128i*)(d + (size_t)i * 4 + 8), high);
    }
    mixDownPortable(rowA, rowB, fb, columns, i, hi, d);
    // Across, four output pixels at a time: a column and its neighbour interleaved channel by
    // channel, weighed in one multiply-add, shifted, packed.
    const auto pixel = [&](int x)
    {
        const __m128i v = _mm_loadu_si128((const __m128i*)(d + (size_t)columns.from[(size_t)x] * 4));
        const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        const __m128i w = _mm_shuffle_epi32(_mm_cvtsi32_si128((int)columns.pairs[(size_t)x]), 0);
        return _mm_srli_epi32(_mm_madd_epi16(pairs, w), 14);
    };
    int x = x0;
    for (; x + 4 <= x1; x += 4)
    {
        const __m128i p01 = _mm_packs_epi32(pixel(x), pixel(x + 1));
        const __m128i p23 = _mm_packs_epi32(pixel(x + 2), pixel(x + 3));
        _mm_storeu_si128((__m128i*)(out + x), _mm_packus_epi16(p01, p23));
    }
    for (; x < x1; ++x)
    {
        const __m128i p = _mm_packs_epi32(pixel(x), zero);
        out[x] = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(p, zero));
    }
#else
    stretchRowPortable(rowA, rowB, srcW, fb, columns, x0, x1, out, down);
#endif
}

void findVisibleSpans(const uint8_t* pixels, int w, int h, int pitch, int alphaByte, VisibleSpans& spans)
{
    spans.first.assign((size_t)std::max(0, h), 0);
    spans.end.assign((size_t)std::max(0, h), 0);
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* row = pixels + (size_t)y * pitch + alphaByte;
        int first = 0, end = w;
        while (first < w && row[first * 4] == 0)
            ++first;
        while (end > first && row[(end - 1) * 4] == 0)
            --end;
        spans.first[(size_t)y] = first;
        spans.end[(size_t)y] = std::max(first, end);
    }
}

} // namespace detail
} // namespace eng
