// Fuzzes the saved-game parser with arbitrary payloads (the bytes after the checksum).
// The level records are given their puzzle counts first, as start-up does, so the unlock
// rules run.

#include "FuzzGame.h"
#include "Settings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_ready = fuzz::GiveLevelsTheirPuzzles();
    (void)s_ready;
    // A private copy: the parser takes a writable pointer, and its size is exact so any
    // read past the end is caught.
    std::vector<unsigned char> copy(data, data + size);
    ParseLoadBuffer(copy.empty() ? nullptr : copy.data(), copy.size());
    return 0;
}
