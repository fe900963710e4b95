// Row routines of the software renderer's own drawing: one output row of a smooth stretch with
// the sums of SDL's bilinear scaler, and where a picture's rows are not wholly clear. SSE2 where
// the machine has it; the same sums in plain C++ elsewhere (the browser build), which a test
// holds the SIMD path to.
#pragma once

#include <cstdint>
#include <vector>

namespace eng
{
namespace detail
{

// One output column of a stretch: the two source columns it mixes (b = a + 1, or b = a for a
// picture one pixel wide) and the weight of the second, 0 to 128.
struct ColumnTap
{
    int a, b, f;
};

// The columns of one stretched draw, prepared once for all its rows.
struct StretchColumns
{
    int lo = 0, count = 0;       // the source columns read: lo to lo + count - 1
    std::vector<int32_t> from;   // per output pixel: its first source column, less lo
    std::vector<uint32_t> pairs; // per output pixel: the weights of its two columns, 128 - f | f << 16
};
void prepareColumns(const ColumnTap* taps, int n, StretchColumns& columns);

// Output pixels x0 to x1 - 1 of a row of ARGB8888 pixels (out[x0] to out[x1 - 1]; the row has
// columns.from.size()): source rows a and b (of srcW pixels) mixed down with weights 128 - fb
// and fb, then across by the columns, rounded once at the end (SDL's bilinear scaler's sums).
// down is working space.
void stretchRow(const uint8_t* rowA, const uint8_t* rowB, int srcW, int fb, const StretchColumns& columns,
                int x0, int x1, uint32_t* out, std::vector<int16_t>& down);
// The same sums in plain C++.
void stretchRowPortable(const uint8_t* rowA, const uint8_t* rowB, int srcW, int fb,
                        const StretchColumns& columns, int x0, int x1, uint32_t* out,
                        std::vector<int16_t>& down);

// Each row's span of pixels that are not wholly clear (alpha above 0), of w 32-bit pixels whose
// alpha is byte alphaByte of each (3 for ARGB8888 on a little-endian machine and for RGBA32),
// rows pitch bytes apart: row y's is [first[y], end[y]), empty (first == end) for a clear row.
struct VisibleSpans
{
    std::vector<int32_t> first, end;
};
void findVisibleSpans(const uint8_t* pixels, int w, int h, int pitch, int alphaByte, VisibleSpans& spans);

} // namespace detail
} // namespace eng
