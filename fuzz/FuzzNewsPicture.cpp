// Fuzzes the header reader that stands before every news picture's decode; a size it reports
// must come from the bytes it was given, and it never reads past them.

#include "server/NewsPicture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the given length, so any read beyond it is caught.
    std::vector<unsigned char> bytes(data, data + size);
    SPictureHeader header;
    std::string why;
    const bool ok = ReadPictureHeader(bytes.empty() ? nullptr : bytes.data(), bytes.size(), header, &why);
    if (ok != why.empty())
        __builtin_trap(); // a success carries no reason, a refusal always one
    if (ok && (header.type == eNewsPictureType::Unknown || header.width < 0 || header.height < 0))
        __builtin_trap();
    return 0;
}
