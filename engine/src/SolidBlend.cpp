// One colour blended over the window's pixels with the sums of SDL's blitter for a tinted,
// faded copy (colour and alpha modulation, then the blend); see SolidBlend.h.
#include "SolidBlend.h"

#include "Internal.h"

#include <SDL.h>

#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eng
{
namespace detail
{

// Each division truncates on its own, and tint comes before alpha, so the order matters for
// matching SDL to the last bit. A white texel with tintR 128 and alphaMod 100 gives r = 128, a =
// 100, then r = 128 * 100 / 255 = 50. No channel of the result is ever greater than a.
uint32_t solidSource(uint32_t texelArgb, uint8_t tintR, uint8_t tintG, uint8_t tintB, uint8_t alphaMod)
{
    uint32_t r = ((texelArgb >> 16) & 255) * tintR / 255;
    uint32_t g = ((texelArgb >> 8) & 255) * tintG / 255;
    uint32_t b = (texelArgb & 255) * tintB / 255;
    const uint32_t a = (texelArgb >> 24) * alphaMod / 255;
    // At full alpha the weighing would leave the colours as they are, so it is skipped.
    if (a < 255)
    {
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

void blendSolidRow(uint32_t* dst, int n, uint32_t source, bool keepAlpha)
{
    const uint32_t a = source >> 24, keep = 255 - a;
    const uint32_t mask = keepAlpha ? 0xffffffffu : 0x00ffffffu;
    int x = 0;
#ifdef __SSE2__
    // d * keep fits 16 bits; (v * 0x8081) >> 23 is v / 255 for every such v.
    const __m128i zero = _mm_setzero_si128(), weight = _mm_set1_epi16((short)keep);
    const __m128i divisor = _mm_set1_epi16((short)0x8081), lanes = _mm_set1_epi32((int)mask);
    // The four source bytes are widened to 16 bits, twice over, to line up with two unpacked
    // pixels.
    const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32((int)source), zero);
    for (; x + 4 <= n; x += 4)
    {
        const __m128i d = _mm_loadu_si128((const __m128i*)(dst + x));
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), weight);
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), weight);
        // The high half of the product is a shift by 16, and 7 more make the 23. With d = 200 and
        // keep = 155, 31000 becomes 121, the same as 31000 / 255 in the scalar loop.
        lo = _mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(lo, divisor), 7), src);
        hi = _mm_add_epi16(_mm_srli_epi16(_mm_mulhi_epu16(hi, divisor), 7), src);
        // A source from solidSource has channels of at most a, and d * keep / 255 is at most 255 -
        // a, so the sum stays within 255 and the saturating pack changes nothing.
        _mm_storeu_si128((__m128i*)(dst + x), _mm_and_si128(_mm_packus_epi16(lo, hi), lanes));
    }
#endif
    // Finishes the last n % 4 pixels, or the whole row without SSE2, with the same rounding as
    // above.
    for (; x < n; ++x)
    {
        const uint32_t d = dst[x];
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= (((source >> shift) & 255) + ((d >> shift) & 255) * keep / 255) << shift;
        dst[x] = out & mask;
    }
}

bool solidBlendMatchesSdl(uint32_t targetFormat)
{
    if (targetFormat != SDL_PIXELFORMAT_ARGB8888 && targetFormat != SDL_PIXELFORMAT_RGB888)
        return false;
    const int w = 67; // the four-at-a-time path and the rest
    std::vector<uint32_t> texels((size_t)w), dst((size_t)w), ours((size_t)w);
    // A fixed seed makes every run compare the same pixels; it must not be zero, because the
    // xorshift below would then stay at zero.
    uint32_t seed = 88675123u;
    const auto next = [&seed]
    {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return seed;
    };
    bool same = true;
    for (int alpha = 0; alpha < 255 && same; ++alpha)
    {
        // Opaque, see-through and clear texels, with and without a tint.
        const uint32_t texelAlpha = alpha % 3 == 0 ? 255u : alpha % 3 == 1 ? next() >> 24 : 0u;
        const uint32_t texel = texelAlpha << 24 | (next() & 0x00ffffffu);
        const uint32_t tint = alpha % 2 ? 0xffffffu : next();
        const uint8_t tr = (uint8_t)(tint >> 16), tg = (uint8_t)(tint >> 8), tb = (uint8_t)tint;
        for (int x = 0; x < w; ++x)
        {
            texels[(size_t)x] = texel;
            dst[(size_t)x] = next();
        }
        // blendSolidRow works in place, so it gets a copy and dst still holds the untouched
        // background for the SDL comparison.
        ours = dst;
        blendSolidRow(ours.data(), w, solidSource(texel, tr, tg, tb, (uint8_t)alpha),
                      targetFormat == SDL_PIXELFORMAT_ARGB8888);
        // The first mismatch ends the loop through its condition.
        same = sdlBlendGives(texels, w, 1, dst, targetFormat, tr, tg, tb, (uint8_t)alpha, ours);
    }
    return same;
}

} // namespace detail
} // namespace eng
