// PNG decoding for the pictures the game ships: 8-bit grey, grey with alpha, RGB, RGBA and
// palette images without interlacing, inflated with libdeflate (several times faster than
// zlib on drawn artwork, which is what start-up waits for) straight into 32-bit pixels.
// Anything else (16-bit, interlaced, fewer bits) is left to SDL_image by the caller.
#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Internal.h"

namespace eng
{
namespace detail
{

namespace
{

// Turns a PNG held in memory into rows of 32-bit pixels. pngSize() checks the header and gives the
// dimensions, the caller provides a buffer of that size, and decodePngInto() fills it; decodePng()
// does both steps with a vector. Decoding gathers the chunks, inflates the joined stream in one
// call, then takes the rows from top to bottom, because unfilter() needs the restored row above.
// Unsupported marks a depth or interlacing not handled here, while Failed covers bad data and
// failed allocations.
uint32_t be32(const uint8_t* p)
{
    // The casts come before the shifts because a byte promotes to signed int, where 128 or more
    // shifted by 24 would overflow.
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

inline int absolute(int v)
{
    return v < 0 ? -v : v;
}

// The Paeth predictor, in the form without branches on the data.
inline uint8_t paeth(int a, int b, int c)
{
    // a is the left byte, b the one above, c the one above left. These are the distances of a + b
    // - c from each, and ties favour a, then b. For a = 10, b = 20, c = 12 they are 8, 2 and 6, so
    // b is returned.
    const int pa = absolute(b - c), pb = absolute(a - c), pc = absolute(a + b - 2 * c);
    const int ab = pa <= pb ? a : b;
    const int best = pa <= pb ? pa : pb;
    return (uint8_t)(best <= pc ? ab : c);
}

// Reverses the row filter in place; prev is the row above (unfiltered), null for the first.
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prev, size_t length, size_t bpp)
{
    switch (type)
    {
    case 0:
        return true;
    case 1:
        // Must run left to right, as each byte adds the already restored byte one pixel back. Sums
        // wrap at 256: 200 + 100 gives 44.
        for (size_t i = bpp; i < length; ++i)
            row[i] = (uint8_t)(row[i] + row[i - bpp]);
        return true;
    case 2:
        if (prev)
            for (size_t i = 0; i < length; ++i)
                row[i] = (uint8_t)(row[i] + prev[i]);
        return true;
    case 3:
        for (size_t i = 0; i < length; ++i)
        {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int up = prev ? prev[i] : 0;
            // The sum is taken as int, so it can't wrap before halving; 255 and 254 give 254.
            row[i] = (uint8_t)(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        if (!prev)
        {
            for (size_t i = bpp; i < length; ++i) // the left neighbour alone
                row[i] = (uint8_t)(row[i] + row[i - bpp]);
            return true;
        }
        // The first pixel has nothing to its left, so the predictor comes down to the byte above.
        for (size_t i = 0; i < bpp && i < length; ++i)
            row[i] = (uint8_t)(row[i] + prev[i]);
        for (size_t i = bpp; i < length; ++i)
            row[i] = (uint8_t)(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
        return true;
    default:
        return false;
    }
}

} // namespace

// width and height are set only on success, but out is resized before decoding and may hold
// partial rows after a failure.
PngResult decodePng(const uint8_t* data, size_t size, PixelOrder order, std::vector<uint8_t>& out, int& width,
                    int& height)
{
    int w = 0, h = 0;
    PngResult r = pngSize(data, size, w, h);
    if (r != PngResult::Decoded)
        return r;
    out.resize((size_t)w * h * 4);
    r = decodePngInto(data, size, order, out.data(), w * 4, w, h);
    if (r == PngResult::Decoded)
    {
        width = w;
        height = h;
    }
    return r;
}

PngResult pngSize(const uint8_t* data, size_t size, int& width, int& height)
{
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk of 25, so the fixed offsets read
    // below lie inside the data.
    if (!data || size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return PngResult::Failed;
    const uint32_t w = be32(data + 16), h = be32(data + 20);
    // The limit keeps the output within 8192 * 8192 * 4 bytes, or 256 MiB.
    if (w == 0 || h == 0 || w > 8192 || h > 8192)
        return PngResult::Failed;
    if (data[24] != 8 || data[28] != 0)
        return PngResult::Unsupported;
    width = (int)w;
    height = (int)h;
    return PngResult::Decoded;
}

// The caller must pass the size pngSize() gave and a buffer of pitch * height bytes. pitch may
// exceed width * 4; the padding isn't written. Rows finished before a failure stay in the buffer.
PngResult decodePngInto(const uint8_t* data, size_t size, PixelOrder order, uint8_t* pixels, int pitch,
                        int width, int height)
{
    if (!data || size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return PngResult::Failed;
    const uint32_t w = be32(data + 16), h = be32(data + 20);
    const uint8_t depth = data[24], colour = data[25], interlace = data[28];
    if (w == 0 || h == 0 || w > 8192 || h > 8192)
        return PngResult::Failed;
    size_t channels = 0;
    switch (colour)
    {
    case 0:
    case 3:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return PngResult::Failed;
    }
    if (depth != 8 || interlace != 0)
        return PngResult::Unsupported;
    if ((int)w != width || (int)h != height || pitch < width * 4)
        return PngResult::Failed;

    // The compressed stream (possibly split over several chunks), the palette and the
    // transparency entry.
    std::vector<uint8_t> stream;
    // Has room for every byte value, so any index can be looked up; entries the file doesn't
    // define stay zero, which is transparent black.
    uint8_t palette[256][4] = {};
    size_t paletteSize = 0;
    bool keyed = false;
    uint16_t key[3] = {0, 0, 0};
    for (size_t at = 8; at + 12 <= size;)
    {
        const uint32_t length = be32(data + at);
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        // The loop condition guarantees at + 12 <= size, so this subtraction can't wrap. The 12
        // bytes are the chunk's length, type and checksum.
        if (length > size - at - 12)
            return PngResult::Failed;
        if (std::memcmp(type, "IDAT", 4) == 0)
        {
            // One zlib stream may be cut between chunks at any byte, so the pieces are joined
            // before inflating.
            stream.insert(stream.end(), body, body + length);
        }
        else if (std::memcmp(type, "PLTE", 4) == 0)
        {
            paletteSize = std::min<size_t>(length / 3, 256);
            for (size_t i = 0; i < paletteSize; ++i)
            {
                palette[i][0] = body[3 * i];
                palette[i][1] = body[3 * i + 1];
                palette[i][2] = body[3 * i + 2];
                palette[i][3] = 255;
            }
        }
        else if (std::memcmp(type, "tRNS", 4) == 0)
        {
            if (colour == 3)
            {
                // Relies on PLTE coming first, since that branch sets every alpha to 255. A short
                // list leaves the remaining colours opaque.
                for (size_t i = 0; i < length && i < 256; ++i)
                    palette[i][3] = body[i];
            }
            else if (colour == 0 && length >= 2)
            {
                keyed = true;
                key[0] = (uint16_t)(body[0] << 8 | body[1]);
            }
            else if (colour == 2 && length >= 6)
            {
                keyed = true;
                for (int c = 0; c < 3; ++c)
                    key[c] = (uint16_t)(body[2 * c] << 8 | body[2 * c + 1]);
            }
        }
        else if (std::memcmp(type, "IEND", 4) == 0)
        {
            break;
        }
        at += 12 + (size_t)length;
    }
    if (stream.empty() || (colour == 3 && paletteSize == 0))
        return PngResult::Failed;

    const size_t rowBytes = (size_t)w * channels;
    // Each row has one filter byte in front: 100 RGB pixels take 301 bytes, and 20 such rows 6020.
    const size_t rawSize = (rowBytes + 1) * h;
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[rawSize]); // filled by inflating
    if (!raw)
        return PngResult::Failed;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater)
        return PngResult::Failed;
    size_t produced = 0;
    const libdeflate_result rc =
        libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), raw.get(), rawSize, &produced);
    // Freed before the result is tested, so the early returns below don't leak it.
    libdeflate_free_decompressor(inflater);
    // A shorter stream can inflate successfully, so the exact size is required; otherwise the last
    // rows would be read uninitialised.
    if (rc != LIBDEFLATE_SUCCESS || produced != rawSize)
        return PngResult::Failed;

    // Byte positions of red, green, blue and alpha in one output pixel.
    const int r = order == PixelOrder::ARGB8888 ? 2 : 0, g = 1, b = order == PixelOrder::ARGB8888 ? 0 : 2,
              a = 3;
    const uint8_t* prev = nullptr;
    for (uint32_t y = 0; y < h; ++y)
    {
        uint8_t* row = raw.get() + y * (rowBytes + 1);
        if (!unfilter(row[0], row + 1, prev, rowBytes, channels))
            return PngResult::Failed;
        const uint8_t* src = row + 1;
        uint8_t* dst = pixels + (size_t)y * pitch;
        uint8_t* const end = dst + (size_t)w * 4;
        // One loop per kind of pixel, so that the inner loops stay simple.
        switch (colour)
        {
        case 6:
            for (; dst < end; dst += 4, src += 4)
                dst[r] = src[0], dst[g] = src[1], dst[b] = src[2], dst[a] = src[3];
            break;
        case 2:
            if (!keyed)
            {
                for (; dst < end; dst += 4, src += 3)
                    dst[r] = src[0], dst[g] = src[1], dst[b] = src[2], dst[a] = 255;
                break;
            }
            for (; dst < end; dst += 4, src += 3)
            {
                dst[r] = src[0], dst[g] = src[1], dst[b] = src[2];
                dst[a] = (src[0] == key[0] && src[1] == key[1] && src[2] == key[2]) ? 0 : 255;
            }
            break;
        case 0:
            for (; dst < end; dst += 4, src += 1)
            {
                dst[r] = dst[g] = dst[b] = src[0];
                dst[a] = (keyed && src[0] == key[0]) ? 0 : 255;
            }
            break;
        case 4:
            for (; dst < end; dst += 4, src += 2)
                dst[r] = dst[g] = dst[b] = src[0], dst[a] = src[1];
            break;
        default: // palette
            for (; dst < end; dst += 4, src += 1)
            {
                const uint8_t* p = palette[src[0]];
                dst[r] = p[0], dst[g] = p[1], dst[b] = p[2], dst[a] = p[3];
            }
            break;
        }
        // Points at the restored source bytes, not the converted pixels, because the next row's
        // filter works on file channels.
        prev = row + 1;
    }
    return PngResult::Decoded;
}

} // namespace detail
} // namespace eng
