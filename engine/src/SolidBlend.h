// A picture of one colour (a dimmer: the white pixel tinted and faded) blended over the
// software window's pixels as SDL's blitter blends a tinted, faded copy of it, without a
// window-sized copy or SDL's pixel-at-a-time loop. Used by the software renderer only.
#pragma once

#include <cstdint>

namespace eng
{
namespace detail
{

// The colour SDL's blitter lays over each pixel for a texel (ARGB) drawn with a tint and an
// alpha modulation: its alpha in the top byte, its colours already weighed by that alpha.
uint32_t solidSource(uint32_t texelArgb, uint8_t tintR, uint8_t tintG, uint8_t tintB, uint8_t alphaMod);
// n pixels of a 32-bit ARGB8888 (keepAlpha) or RGB888 row with source (from solidSource)
// blended over them, four at a time where SSE2 is.
void blendSolidRow(uint32_t* dst, int n, uint32_t source, bool keepAlpha);
// Whether blendSolidRow gives what SDL's blitter gives on this target format (an SDL pixel
// format) for every alpha modulation below 255 (at 255 SDL blends with other sums) over a
// spread of colours and tints.
bool solidBlendMatchesSdl(uint32_t targetFormat);

} // namespace detail
} // namespace eng
