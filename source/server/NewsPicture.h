// News pictures are files a server sent: before one is decoded its size and type are
// checked (a PNG or JPEG of at most 4 MB whose header names a sane size), so a broken or
// hostile file is refused with a reason instead of reaching the decoder.
#pragma once

#include <cstddef>
#include <string>

namespace eng
{
class Texture2D;
}

// Longest side a news picture may have, in pixels.
constexpr int kMaxNewsPictureSide = 2048;

enum class eNewsPictureType
{
    Unknown,
    Png,
    Jpeg,
};

// What a picture's first bytes say: its type and, when the header holds it, its size.
struct SPictureHeader
{
    eNewsPictureType type = eNewsPictureType::Unknown;
    int width = 0;
    int height = 0;
};

// Reads the type and size from the start of a file (a PNG's signature and IHDR, a JPEG's
// markers up to its frame header). False with the reason when the bytes are neither.
bool ReadPictureHeader(const unsigned char* data, size_t size, SPictureHeader& out, std::string* why);

// True when path is a regular file (not a link) holding a whole PNG or JPEG of at most 4 MB:
// its header reads, and it ends as a finished picture does (a PNG with its IEND chunk, a
// JPEG with its end-of-image marker). A picture held whole is not fetched again.
bool IsWholeNewsPicture(const std::string& path);

// Checks the file at path and decodes it into a new texture (autoreleased); null with the
// reason when the file is missing, too large, not a PNG or JPEG, larger than
// kMaxNewsPictureSide, or cannot be decoded.
eng::Texture2D* LoadNewsPicture(const char* path, std::string* why);
