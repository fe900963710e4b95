// Fuzzes the reader of the file host's redirect document with arbitrary bodies, deep
// nesting included; a file it points to always has a non-empty URL.

#include "net/KvNetDownload.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> body(data, data + size);
    std::string url;
    eKvRedirect kind = KvReadDownloadRedirect(body.empty() ? nullptr : body.data(), body.size(), &url);
    if (kind == eKvRedirect::kFile && (url.empty() || url.find('\0') != std::string::npos))
        __builtin_trap();
    return 0;
}
