// Fuzzes the status-file reader with arbitrary bodies and checks what it promises: every
// picture it asks for stays inside the download folder and no text exceeds 255 characters.

#include "net/KvNet.h"
#include "server/ServerFiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_named = false;
    if (!s_named)
    {
        KvSetProtectedDownloadNames({"tquill1.dat", "backup_tquill1.dat", "error.dat"});
        s_named = true;
    }
    // An exactly sized private copy, so a read past the end is caught.
    std::vector<char> text(data, data + size);
    SStatusDevice device;
    device.osMajor = 6;
    device.applicationBuild = 100;
    SStatusState state;
    state.dataBuild = 40;
    SStatusOutcome outcome;
    ApplyStatusText(text.empty() ? nullptr : text.data(), text.size(), device, state, outcome);
    if (state.dataBuild < 40 || state.newsLink.size() >= kServerTextSize)
        __builtin_trap();
    for (const SNewsPicture& p : outcome.pictures)
    {
        if (p.picture.size() >= kServerTextSize || p.folder.size() >= kServerTextSize ||
            !IsSafeServerPath(ServerLocalPart(p.picture)) || !IsSafeServerFolder(p.folder))
            __builtin_trap();
    }
    return 0;
}
