// The download folder's byte budget: what the server sends is kept while it fits, and the
// files used longest ago go first when a new one would pass it, so no status file can fill
// the disk however many pictures it names over however many checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bytes the download folder may hold: room for many checks' news pictures.
constexpr uint64_t kDownloadFolderBudget = 32ull * 1024 * 1024;

struct SDownloadTrim
{
    uint64_t bytesBefore = 0;          // regular files under the folder before the trim
    uint64_t bytesAfter = 0;           // and after it
    std::vector<std::string> removed;  // files removed, oldest first
    std::vector<std::string> problems; // "path: reason" for a file that could not be removed
};

// Removes the regular files under folder used longest ago (oldest modification time first,
// then by path) until they take at most budget bytes; a path in keep is never removed. Links
// and special files are neither followed, counted nor removed. The walk is bounded in depth
// and entries.
SDownloadTrim TrimDownloadFolder(const std::string& folder, uint64_t budget,
                                 const std::vector<std::string>& keep);

// Marks a held download as used now (its modification time), so the trim keeps it longest.
bool MarkDownloadUsed(const std::string& path);
