// Fuzzes the support-file reader with arbitrary bodies; grants must stay in the coin range.

#include "server/ServerFiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    SSupportState state;
    ApplySupportText(text.empty() ? nullptr : text.data(), text.size(), state);
    if (state.coins < 0 || state.coins > kMaxSupportCoins || state.addedCoins < -kMaxSupportCoins ||
        state.addedCoins > kMaxSupportCoins)
        __builtin_trap();
    return 0;
}
