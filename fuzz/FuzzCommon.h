// Shared by the fuzz targets that read files: one private folder per fuzzing process.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace fuzz
{

// A fresh folder under the temporary directory, made on first use, ending with '/'.
inline const std::string& ScratchDir()
{
    static const std::string dir = []
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tq_fuzz_XXXXXX";
        char* made = ::mkdtemp(&pattern[0]);
        return made ? std::string(made) + "/" : std::string("./");
    }();
    return dir;
}

inline void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace fuzz
