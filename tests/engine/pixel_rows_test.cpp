// The software renderer's row routines: the SIMD stretch gives the plain C++ path's pixels and
// both the bilinear sums pixel by pixel; a picture's opaque runs and clear rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../../engine/src/PixelRows.h"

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
            std::vector<ColumnTap> taps((size_t)outW);
            for (int x = 0; x < outW; ++x)
            {
                const int a = srcW == 1 ? 0 : (int)(next(seed) % (uint32_t)(srcW - 1));
                const int f = x % 5 == 0 ? 0 : x % 5 == 1 ? 128 : (int)(next(seed) % 129);
                taps[(size_t)x] = ColumnTap{a, srcW == 1 ? a : a + 1, f};
            }
            for (const int fb : {0, 1, 64, 127, 128})
            {
                StretchColumns columns;
                prepareColumns(taps.data(), outW, columns);
                std::vector<uint32_t> fast((size_t)outW), plain((size_t)outW);
                std::vector<int16_t> down;
                stretchRow(rowA.data(), rowB.data(), srcW, fb, columns, fast.data(), down);
                stretchRowPortable(rowA.data(), rowB.data(), srcW, fb, columns, plain.data(), down);
                for (int x = 0; x < outW; ++x)
                {
                    const ColumnTap& t = taps[(size_t)x];
                    uint32_t want = 0;
                    for (int ch = 0; ch < 4; ++ch)
                    {
                        const int left = rowA[(size_t)t.a * 4 + ch] * (128 - fb) + rowB[(size_t)t.a * 4 + ch] * fb;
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

TEST(PixelRows, OpaqueRunsAreEachRowsLongestRunOfWhollyOpaquePixels)
{
    struct Case
    {
        const char* alphas; // one row: 'F' alpha 255, '0' clear, 'h' half
        int first, end;
    } cases[] = {
        {"FFFFFF", 0, 6}, {"000000", 0, 0}, {"0FFF00", 1, 4},  {"FF0FFF", 3, 6},
        {"hFFhFF", 1, 3}, {"FhhhhF", 0, 1}, {"00000F", 5, 6}, {"h", 0, 0},
    };
    for (const Case& c : cases)
    {
        const int w = (int)std::string(c.alphas).size();
        // Two rows, the second a copy, with padding past each row that must not be read as pixels.
        const int pitch = w * 4 + 8;
        std::vector<uint8_t> px((size_t)pitch * 2, 255);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < w; ++x)
                px[(size_t)y * pitch + (size_t)x * 4 + 3] =
                    c.alphas[x] == 'F' ? 255 : c.alphas[x] == 'h' ? 128 : 0;
        OpaqueRuns runs;
        findOpaqueRuns(px.data(), w, 2, pitch, runs);
        ASSERT_EQ(runs.first.size(), 2u);
        for (int y = 0; y < 2; ++y)
        {
            EXPECT_EQ(runs.end[(size_t)y] - runs.first[(size_t)y], c.end - c.first) << c.alphas;
            if (c.end > c.first)
            {
                EXPECT_EQ(runs.first[(size_t)y], c.first) << c.alphas;
            }
        }
    }
}
