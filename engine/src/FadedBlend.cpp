// A see-through picture drawn at an opacity below full (a board's cells at three quarters),
// blended as SDL's software blitter blends it with alpha modulation: the texel's alpha
// a = t * m / 255, its colour weighed by a / 255, the target's by (255 - a) / 255, every
// division exact and rounded down. SDL takes its generic per-pixel loop for that, several
// times slower than this; the renderer checks the two agree before it uses this.
#include <SDL.h>

#include <vector>

#include "Internal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eng
{
namespace detail
{
namespace
{

// x / 255 rounded down, exact for every x up to 255 * 255.
inline uint32_t div255(uint32_t x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

inline uint32_t fadedPixel(uint32_t s, uint32_t d, uint32_t opacity, bool alphaOut)
{
    const uint32_t a = div255((s >> 24) * opacity);
    const uint32_t keep = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (div255(((s >> shift) & 255) * a) + div255(((d >> shift) & 255) * keep)) << shift;
    if (alphaOut)
        out |= (a + div255((d >> 24) * keep)) << 24;
    return out;
}

} // namespace

void blendRowFaded(uint32_t* dst, const uint32_t* src, int n, uint8_t opacity, bool alphaOut)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    const __m128i m = _mm_set1_epi16(opacity);
    // The alpha lane of each pixel: takes the modulated alpha itself, not the colour sum.
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i keepAlpha = alphaOut ? _mm_set1_epi16(-1) : _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    auto div = [&](__m128i v)
    { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8); };
    auto half = [&](__m128i s, __m128i d)
    {
        const __m128i t = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
        const __m128i a = div(_mm_mullo_epi16(t, m));
        const __m128i colour = div(_mm_mullo_epi16(s, a));
        const __m128i own = _mm_or_si128(_mm_andnot_si128(alphaLanes, colour), _mm_and_si128(alphaLanes, a));
        return _mm_and_si128(_mm_add_epi16(own, div(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)))), keepAlpha);
    };
    for (; x + 4 <= n; x += 4)
    {
        const __m128i s = _mm_loadu_si128((const __m128i*)(src + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff && alphaOut)
            continue; // wholly clear texels leave the target as it is
        const __m128i d = _mm_loadu_si128((const __m128i*)(dst + x));
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128((__m128i*)(dst + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x)
        dst[x] = fadedPixel(src[x], dst[x], opacity, alphaOut);
}

uint32_t windowPixelFormat(bool withAlpha)
{
    return withAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
}

void fillBlendNoise(std::vector<uint32_t>& src, std::vector<uint32_t>& dst, bool dstAlpha)
{
    uint32_t seed = 2463534242u;
    for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
    {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        src[i] = (seed & 0x00ffffffu) | (uint32_t)(i % 256) << 24;
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        dst[i] = dstAlpha ? seed : seed & 0x00ffffffu;
    }
}

bool sdlBlendGives(const std::vector<uint32_t>& src, int w, int h, std::vector<uint32_t> dst,
                   uint32_t targetFormat, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                   const std::vector<uint32_t>& expected)
{
    if (src.size() < (size_t)w * h || dst.size() < (size_t)w * h)
        return false;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(src.data()), w, h, 32, w * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(dst.data(), w, h, 32, w * 4, targetFormat);
    const bool same = from && to && SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND) == 0 &&
                      SDL_SetSurfaceColorMod(from, r, g, b) == 0 && SDL_SetSurfaceAlphaMod(from, a) == 0 &&
                      SDL_BlitSurface(from, nullptr, to, nullptr) == 0 && dst == expected;
    if (from)
        SDL_FreeSurface(from);
    if (to)
        SDL_FreeSurface(to);
    return same;
}

bool fadedBlendMatchesSdl(uint32_t targetFormat)
{
    if (targetFormat != SDL_PIXELFORMAT_ARGB8888 && targetFormat != SDL_PIXELFORMAT_RGB888)
        return false;
    const bool alphaOut = targetFormat == SDL_PIXELFORMAT_ARGB8888;
    const int w = 256, h = 4;
    std::vector<uint32_t> src((size_t)w * h), dst((size_t)w * h), ours;
    fillBlendNoise(src, dst, alphaOut);
    bool same = true;
    for (const uint8_t opacity : {1, 64, 127, 128, 192, 200, 254})
    {
        ours = dst;
        for (int y = 0; y < h; ++y)
            blendRowFaded(&ours[(size_t)y * w], &src[(size_t)y * w], w, opacity, alphaOut);
        same = same && sdlBlendGives(src, w, h, dst, targetFormat, 255, 255, 255, opacity, ours);
    }
    return same;
}

} // namespace detail
} // namespace eng
