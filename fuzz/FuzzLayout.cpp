// Fuzzes the level-layout reader with arbitrary file text; the sanitizers catch any write
// outside the board.

#include "Rules.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exactly sized private copy, so a read past the end is caught.
    std::vector<char> text(data, data + size);
    ParseLevelLayout(text.empty() ? nullptr : text.data(), text.size());
    return 0;
}
