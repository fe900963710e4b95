// Checks of a downloaded news picture before it is decoded: size of the file, type and size
// from the header, then the decode itself into a texture.
#include "server/NewsPicture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "server/ServerFiles.h"

#include "engine/Texture.h"

#include <sys/stat.h>

namespace
{

// Takes a picture file from raw bytes to a texture in stages, with the decoder last.
// ReadPictureHeader picks the format by the leading bytes and hands over to the PNG or JPEG
// reader, which finds the size without touching pixel data. LoadNewsPicture tests that size
// against the limits before it decodes, while IsWholeNewsPicture pairs the same header reader with
// a look at the last bytes and decodes nothing. No state is kept between calls.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void SetWhy(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
}

// Does no bounds check, so callers prove the range first; up to four bytes fit, and 00 00 01 00
// gives 256.
unsigned ReadBigEndian(const unsigned char* p, int bytes)
{
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The caller has already matched the eight signature bytes. The chunk length sits at 8, its name
// at 12, width at 16 and height at 20, so 24 bytes cover every read here.
bool ReadPngHeader(const unsigned char* data, size_t size, SPictureHeader& out, std::string* why)
{
    // Signature, then the first chunk, which must be IHDR: length 13, width, height.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0 || ReadBigEndian(data + 8, 4) != 13)
    {
        SetWhy(why, "its PNG header is damaged");
        return false;
    }
    out.type = eNewsPictureType::Png;
    const unsigned w = ReadBigEndian(data + 16, 4);
    const unsigned h = ReadBigEndian(data + 20, 4);
    // A plain cast could turn 0x80000000 negative; held at the largest int, it still fails the
    // side limit later.
    out.width = w > 0x7fffffffu ? 0x7fffffff : static_cast<int>(w);
    out.height = h > 0x7fffffffu ? 0x7fffffff : static_cast<int>(h);
    return true;
}

bool IsJpegFrameMarker(unsigned char m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool ReadJpegHeader(const unsigned char* data, size_t size, SPictureHeader& out, std::string* why)
{
    // Markers after the start of image, each with a two-byte length, up to the frame header.
    size_t i = 2;
    while (i + 1 < size)
    {
        if (data[i] != 0xFF)
            break;
        unsigned char marker = data[i + 1];
        i += 2;
        if (marker == 0xFF)
        {
            // Steps back so the second FF is read as the start of the marker: in FF FF C0 the next
            // pass sees FF C0.
            --i; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // markers without a length
        if (marker == 0xD9 || marker == 0xDA || i + 2 > size)
            break; // the image data began before any frame header
        const unsigned length = ReadBigEndian(data + i, 2);
        // The length counts its own two bytes, so less than 2 is impossible, and a segment running
        // past the buffer is rejected before its contents are read.
        if (length < 2 || i + length > size)
            break;
        if (IsJpegFrameMarker(marker))
        {
            // Length, precision, height and width take 2 + 1 + 2 + 2 = 7 bytes; height comes
            // before width.
            if (length < 7)
                break;
            out.type = eNewsPictureType::Jpeg;
            out.height = static_cast<int>(ReadBigEndian(data + i + 3, 2));
            out.width = static_cast<int>(ReadBigEndian(data + i + 5, 2));
            return true;
        }
        i += length;
    }
    SetWhy(why, "its JPEG header is damaged");
    return false;
}

} // namespace

bool ReadPictureHeader(const unsigned char* data, size_t size, SPictureHeader& out, std::string* why)
{
    // Cleared first, so a failed read leaves Unknown and 0 x 0, not an earlier picture's values.
    out = SPictureHeader();
    if (!data || size < 8)
    {
        SetWhy(why, "it is too short to be a picture");
        return false;
    }
    if (std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0)
        return ReadPngHeader(data, size, out, why);
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ReadJpegHeader(data, size, out, why);
    SetWhy(why, "it is not a PNG or JPEG picture");
    return false;
}

bool IsWholeNewsPicture(const std::string& path)
{
    struct stat st;
    // lstat must succeed before st is read. The size range also bounds the allocation below and
    // makes the look at the last two bytes valid.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 8 ||
        static_cast<unsigned long long>(st.st_size) > kMaxNewsPictureBytes)
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<unsigned char> data(static_cast<size_t>(st.st_size));
    // A file that shrank since lstat gives a short read and counts as not whole.
    const bool read = std::fread(data.data(), 1, data.size(), f) == data.size() && !std::ferror(f);
    std::fclose(f);
    SPictureHeader header;
    if (!read || !ReadPictureHeader(data.data(), data.size(), header, nullptr))
        return false;
    static const unsigned char kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    const size_t n = data.size();
    if (header.type == eNewsPictureType::Png)
        return n >= 24 + sizeof(kPngEnd) &&
               std::memcmp(data.data() + n - sizeof(kPngEnd), kPngEnd, sizeof(kPngEnd)) == 0;
    return data[n - 2] == 0xFF && data[n - 1] == 0xD9;
}

eng::Texture2D* LoadNewsPicture(const char* path, std::string* why)
{
    if (!path || !*path)
    {
        SetWhy(why, "no file named");
        return nullptr;
    }
    // Cleared so that a failure which sets no errno is not explained by a stale one.
    errno = 0;
    FILE* f = std::fopen(path, "rb");
    if (!f)
    {
        SetWhy(why, std::string("cannot open it: ") + (errno ? std::strerror(errno) : "unknown reason"));
        return nullptr;
    }
    // At most one byte more than allowed is read: enough to know it is too large.
    std::vector<unsigned char> data(kMaxNewsPictureBytes + 1);
    const size_t got = std::fread(data.data(), 1, data.size(), f);
    // The error flag has to be read before fclose ends the stream.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
    {
        SetWhy(why, "cannot read it");
        return nullptr;
    }
    if (got > kMaxNewsPictureBytes)
    {
        SetWhy(why, "it is larger than 4 MB");
        return nullptr;
    }
    SPictureHeader header;
    // Only the first got bytes came from the file; the rest of the buffer is zero filling.
    if (!ReadPictureHeader(data.data(), got, header, why))
        return nullptr;
    // Refusing here caps the decoded pixels at 2048 x 2048, 16 MB at four bytes each.
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxNewsPictureSide ||
        header.height > kMaxNewsPictureSide)
    {
        SetWhy(why, "its size " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                        " is outside 1 to " + std::to_string(kMaxNewsPictureSide) + " pixels a side");
        return nullptr;
    }
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The decoder is given the path, not the bytes checked above, so its size must agree with the
    // header's.
    if (!eng::loadImageRGBA(path, rgba, width, height) || width != header.width || height != header.height)
    {
        SetWhy(why, "it cannot be decoded");
        return nullptr;
    }
    eng::Texture2D* texture = eng::Texture2D::createWithRGBA(rgba.data(), width, height);
    if (!texture)
        SetWhy(why, "no texture could be made of it");
    return texture;
}
