// The software renderer's row routines: the SIMD stretch gives the plain C++ path's pixels and
// both the bilinear sums pixel by pixel; where a picture's rows are not clear; the checks the
// renderer's own blends pass against SDL before it uses them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../../engine/src/Internal.h"
#include "../../engine/src/PixelRows.h"
#include "../../engine/src/SolidBlend.h"

using namespace eng::detail;

namespace
{

uint32_t next(uint32_t& seed)
{
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return seed;
}

} // namespace

TEST(PixelRows, TheStretchedRowIsTheBilinearSumsOnEveryPathAndWidth)
{
    uint32_t seed = 2463534242u;
    // Source widths from one pixel (a column mixed with itself) to wider than a vector, output
    // widths not a multiple of four, weights at their ends and between.
    for (const int srcW : {1, 2, 3, 5, 8, 37, 130})
        for (const int outW : {1, 3, 4, 7, 29, 64, 161})
        {
            SCOPED_TRACE(std::to_string(srcW) + " to " + std::to_string(outW));
            std::vector<uint8_t> rowA((size_t)srcW * 4), rowB((size_t)srcW * 4);
            for (size_t i = 0; i < rowA.size(); ++i)
            {
                rowA[i] = (uint8_t)next(seed);
                rowB[i] = i % 7 == 0 ? 255 : (uint8_t)next(seed);
            }
            // Columns stepping one way, as a stretch's do (mirrored ones the other way).
            std::vector<ColumnTap> taps((size_t)outW);
            const bool mirrored = outW % 2 == 1;
            for (int x = 0; x < outW; ++x)
            {
                const int step = mirrored ? outW - 1 - x : x;
                const int a = srcW == 1 ? 0 : std::min(srcW - 2, step * (srcW - 1) / outW);
                const int f = x % 5 == 0 ? 0 : x % 5 == 1 ? 128 : (int)(next(seed) % 129);
                taps[(size_t)x] = ColumnTap{a, srcW == 1 ? a : a + 1, f};
            }
            for (const int fb : {0, 1, 64, 127, 128})
            {
                StretchColumns columns;
                prepareColumns(taps.data(), outW, columns);
                std::vector<uint32_t> fast((size_t)outW), plain((size_t)outW);
                std::vector<int16_t> down;
                stretchRow(rowA.data(), rowB.data(), srcW, fb, columns, 0, outW, fast.data(), down);
                stretchRowPortable(rowA.data(), rowB.data(), srcW, fb, columns, 0, outW, plain.data(), down);
                // A part of the row (the rest covered by an opaque picture above) gives the
                // same pixels there and writes none elsewhere.
                const int x0 = outW / 3, x1 = outW - outW / 4;
                std::vector<uint32_t> partFast((size_t)outW, 0x12345678u), partPlain = partFast;
                stretchRow(rowA.data(), rowB.data(), srcW, fb, columns, x0, x1, partFast.data(), down);
                stretchRowPortable(rowA.data(), rowB.data(), srcW, fb, columns, x0, x1, partPlain.data(),
                                   down);
                for (int x = 0; x < outW; ++x)
                {
                    const uint32_t want = x >= x0 && x < x1 ? fast[(size_t)x] : 0x12345678u;
                    ASSERT_EQ(partFast[(size_t)x], want) << "fast part, pixel " << x;
                    ASSERT_EQ(partPlain[(size_t)x], want) << "plain part, pixel " << x;
                }
                for (int x = 0; x < outW; ++x)
                {
                    const ColumnTap& t = taps[(size_t)x];
                    uint32_t want = 0;
                    for (int ch = 0; ch < 4; ++ch)
                    {
                        const int left =
                            rowA[(size_t)t.a * 4 + ch] * (128 - fb) + rowB[(size_t)t.a * 4 + ch] * fb;
                        const int right =
                            rowA[(size_t)t.b * 4 + ch] * (128 - fb) + rowB[(size_t)t.b * 4 + ch] * fb;
                        want |= (uint32_t)((left * (128 - t.f) + right * t.f) >> 14) << (8 * ch);
                    }
                    ASSERT_EQ(plain[(size_t)x], want) << "plain, pixel " << x << ", fb " << fb;
                    ASSERT_EQ(fast[(size_t)x], want) << "fast, pixel " << x << ", fb " << fb;
                }
            }
        }
}

TEST(PixelRows, VisibleSpansRunFromEachRowsFirstToItsLastPixelThatIsNotClear)
{
    struct Case
    {
        const char* alphas; // one row: 'F' alpha 255, '0' clear, 'h' half, '1' alpha 1
        int first, end;
    } cases[] = {
        {"FFFFFF", 0, 6}, {"000000", 0, 0}, {"0FFF00", 1, 4}, {"F0000h", 0, 6},
        {"00h000", 2, 3}, {"001001", 2, 6}, {"1", 0, 1},      {"0", 0, 0},
    };
    for (const Case& c : cases)
    {
        const int w = (int)std::string(c.alphas).size();
        // Two rows, the second a copy, with padding past each row that must not be read as pixels.
        const int pitch = w * 4 + 8;
        std::vector<uint8_t> px((size_t)pitch * 2, 255);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < w; ++x)
                px[(size_t)y * pitch + (size_t)x * 4 + 3] = c.alphas[x] == 'F'   ? 255
                                                            : c.alphas[x] == 'h' ? 128
                                                            : c.alphas[x] == '1' ? 1
                                                                                 : 0;
        VisibleSpans spans;
        findVisibleSpans(px.data(), w, 2, pitch, 3, spans);
        ASSERT_EQ(spans.first.size(), 2u);
        for (int y = 0; y < 2; ++y)
        {
            EXPECT_EQ(spans.end[(size_t)y] - spans.first[(size_t)y], c.end - c.first) << c.alphas;
            if (c.end > c.first)
            {
                EXPECT_EQ(spans.first[(size_t)y], c.first) << c.alphas;
            }
        }
    }
}

TEST(PixelRows, TheRenderersOwnBlendsPassTheirCheckAgainstThisSdlAndTheCheckRefusesADifference)
{
    // Where a check fails the renderer quietly leaves the blend to SDL: the pixels stay right
    // and only the speed goes, so the checks are held here on the window's two formats.
    for (const bool withAlpha : {true, false})
    {
        SCOPED_TRACE(withAlpha ? "with alpha" : "without alpha");
        EXPECT_TRUE(fadedBlendMatchesSdl(windowPixelFormat(withAlpha)));
        EXPECT_TRUE(solidBlendMatchesSdl(windowPixelFormat(withAlpha)));
    }

    const int w = 64, h = 2;
    std::vector<uint32_t> src((size_t)w * h), dst((size_t)w * h);
    fillBlendNoise(src, dst, true);
    std::vector<uint32_t> ours = dst;
    for (int y = 0; y < h; ++y)
        blendRowFaded(&ours[(size_t)y * w], &src[(size_t)y * w], w, 200, true);
    EXPECT_TRUE(sdlBlendGives(src, w, h, dst, windowPixelFormat(true), 255, 255, 255, 200, ours));
    ours[77] ^= 1; // one level off in one pixel
    EXPECT_FALSE(sdlBlendGives(src, w, h, dst, windowPixelFormat(true), 255, 255, 255, 200, ours));
}
