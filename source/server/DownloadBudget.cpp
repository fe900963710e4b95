// The download folder's budget: a bounded walk of its regular files, then removal of the
// oldest until the rest fit. POSIX directory calls, which the browser's file system has too.

#include "server/DownloadBudget.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{

// Bounds of the walk: the game writes a folder or two deep, and a few files per check.
const int kMaxDepth = 8;
const size_t kMaxEntries = 100000;

struct SHeldFile
{
    std::string path;
    uint64_t bytes = 0;
    int64_t seconds = 0;
    long nanoseconds = 0;
};

void Walk(const std::string& folder, int depth, std::vector<SHeldFile>& files, size_t& entries)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir))
    {
        if (++entries > kMaxEntries)
            break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
        {
            if (depth < kMaxDepth)
                Walk(path, depth + 1, files, entries);
        }
        else if (S_ISREG(st.st_mode))
        {
            files.push_back({std::move(path), static_cast<uint64_t>(st.st_size),
                             static_cast<int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec});
        }
    }
    ::closedir(dir);
}

} // namespace

SDownloadTrim TrimDownloadFolder(const std::string& folder, uint64_t budget,
                                 const std::vector<std::string>& keep)
{
    SDownloadTrim trim;
    std::vector<SHeldFile> files;
    size_t entries = 0;
    Walk(folder, 0, files, entries);
    for (const SHeldFile& f : files)
        trim.bytesBefore += f.bytes;
    trim.bytesAfter = trim.bytesBefore;
    if (trim.bytesAfter <= budget)
        return trim;
    std::sort(files.begin(), files.end(),
              [](const SHeldFile& a, const SHeldFile& b)
              {
                  if (a.seconds != b.seconds)
                      return a.seconds < b.seconds;
                  if (a.nanoseconds != b.nanoseconds)
                      return a.nanoseconds < b.nanoseconds;
                  return a.path < b.path;
              });
    for (const SHeldFile& f : files)
    {
        if (trim.bytesAfter <= budget)
            break;
        if (std::find(keep.begin(), keep.end(), f.path) != keep.end())
            continue;
        errno = 0;
        if (std::remove(f.path.c_str()) != 0)
        {
            trim.problems.push_back(f.path + ": " + (errno ? std::strerror(errno) : "unknown reason"));
            continue;
        }
        trim.bytesAfter -= f.bytes;
        trim.removed.push_back(f.path);
    }
    return trim;
}

bool MarkDownloadUsed(const std::string& path)
{
    // Not through a link: only the game's own file is touched.
    return ::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) == 0;
}
