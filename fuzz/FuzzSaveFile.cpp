// Fuzzes the saved game's file-level checks through CSettings::LoadBinary on a real file:
// size, checksum, the newer-version test and the records behind them. An input whose first
// byte is odd gets its checksum put right first, so most inputs reach the records.

#include "FuzzCommon.h"
#include "FuzzGame.h"

#include "KvFile.h"
#include "KvUtils.h"
#include "Settings.h"

#include "engine/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_ready = []
    {
        eng::FileUtils::getInstance()->setWritablePath(fuzz::ScratchDir());
        CKvFile::ResetPaths();
        return fuzz::GiveLevelsTheirPuzzles();
    }();
    (void)s_ready;

    std::vector<unsigned char> file(data, data + size);
    if (size >= 4 && (file[0] & 1))
    {
        const uint32_t crc = VeRev::Crc32(file.data() + 4, static_cast<unsigned>(size - 4));
        for (int i = 0; i < 4; ++i)
            file[i] = static_cast<unsigned char>(crc >> (8 * i));
    }
    fuzz::WriteFile(CKvFile::GetFileWithDocPath(kSaveFileName), file.data(), file.size());
    CSettings settings;
    settings.LoadBinary(kSaveFileName);
    settings.GetLoadResult();
    return 0;
}
