// Search roots for read-only assets and the writable documents directory.
// Depends only on the C++ standard library and POSIX.

#include "engine/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace eng
{

#ifndef TQ_BUILD_ROOT
#define TQ_BUILD_ROOT ""
#endif
#ifndef TQ_SOURCE_ROOT
#define TQ_SOURCE_ROOT ""
#endif
#ifndef TQ_INSTALL_DATA_ROOT
#define TQ_INSTALL_DATA_ROOT ""
#endif

static const char* kGameDirName = "tilequill";

static std::string withSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

static bool isRegularFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static bool isDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The program's own path, "" when it cannot be read.
static std::string executablePath()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return "";
    buf[n] = '\0';
    return buf;
}

// <prefix>/share/tilequill for a program that is <prefix>/bin/<name>.
static std::string shareDirBeside(const std::string& exe)
{
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "";
    std::string binDir = exe.substr(0, slash);
    size_t up = binDir.rfind('/');
    if (up == std::string::npos)
        return "";
    return binDir.substr(0, up) + "/share/" + kGameDirName;
}

FileUtils* FileUtils::getInstance()
{
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : m_roots(defaultSearchRoots()), m_writablePath(defaultWritablePath()) {}

std::vector<std::string> FileUtils::searchRootsFor(const std::string& exePath, const std::string& extraRoot)
{
    std::vector<std::string> roots;
    auto add = [&roots](const std::string& dir)
    {
        if (dir.empty())
            return;
        std::string d = withSlash(dir);
        for (const std::string& r : roots)
            if (r == d)
                return;
        roots.push_back(d);
    };
    add(extraRoot);
    std::string share = shareDirBeside(exePath);
    if (isDirectory(share + "/assets"))
    {
        add(share);
        return roots;
    }
    std::string build = withSlash(TQ_BUILD_ROOT);
    if (!exePath.empty() && build.size() > 1 && exePath.compare(0, build.size(), build) == 0)
    {
        add(TQ_BUILD_ROOT);
        add(TQ_SOURCE_ROOT);
        return roots;
    }
    if (isDirectory(std::string(TQ_INSTALL_DATA_ROOT) + "/assets"))
        add(TQ_INSTALL_DATA_ROOT);
    return roots;
}

std::vector<std::string> FileUtils::defaultSearchRoots()
{
    const char* env = std::getenv("TILEQUILL_ASSET_ROOT");
    return searchRootsFor(executablePath(), env ? env : "");
}

std::string FileUtils::defaultWritablePath()
{
    if (const char* env = std::getenv("TILEQUILL_DATA_DIR"); env && *env)
        return withSlash(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return withSlash(std::string(xdg) + "/" + kGameDirName);
    const char* home = std::getenv("HOME");
    if (home && *home)
        return withSlash(std::string(home) + "/.local/share/" + kGameDirName);
    // No home at all (a bare service account): fall back to the working directory.
    return withSlash(std::string("./") + kGameDirName);
}

void FileUtils::setSearchRoots(const std::vector<std::string>& roots)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resolved.clear();
    m_stamps.clear();
    m_roots.clear();
    for (const std::string& r : roots)
        if (!r.empty())
            m_roots.push_back(withSlash(r));
}

const std::vector<std::string>& FileUtils::getSearchRoots() const
{
    return m_roots;
}

void FileUtils::resetSearchRoots()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resolved.clear();
    m_stamps.clear();
    m_roots = defaultSearchRoots();
}

void FileUtils::purgeCachedPaths()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resolved.clear();
    m_stamps.clear();
}

bool FileUtils::isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// An absolute path inside a search root and outside the documents directory (the caller
// holds the lock).
bool FileUtils::isContentPathLocked(const std::string& path) const
{
    auto under = [&path](const std::string& dir)
    { return !dir.empty() && path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0; };
    if (under(m_writablePath))
        return false;
    for (const std::string& root : m_roots)
        if (under(root))
            return true;
    return false;
}

std::string FileUtils::fullPathForFilename(const std::string& path) const
{
    if (path.empty())
        return "";
    std::lock_guard<std::mutex> lock(m_mutex);
    // The content folders do not change while the game runs: each name is looked for on
    // disk once, found or not (a missing effect picture is asked for again and again, a
    // sound by its full path each time it plays). The documents directory is looked at
    // every time.
    const bool absolute = isAbsolutePath(path);
    if (absolute && !isContentPathLocked(path))
        return isRegularFile(path) ? path : "";
    auto known = m_resolved.find(path);
    if (known != m_resolved.end())
        return known->second;
    std::string found;
    if (absolute)
    {
        if (isRegularFile(path))
            found = path;
    }
    else
    {
        for (const std::string& root : m_roots)
        {
            std::string full = root + path;
            if (isRegularFile(full))
            {
                found = std::move(full);
                break;
            }
        }
    }
    m_resolved.emplace(path, found);
    return found;
}

uint64_t FileUtils::getFileStamp(const std::string& path) const
{
    struct stat st;
    auto stampOf = [&st]()
    {
        const uint64_t time = (uint64_t)st.st_mtim.tv_sec * 1000000000u + (uint64_t)st.st_mtim.tv_nsec;
        return time * 31u + (uint64_t)st.st_size;
    };
    if (path.empty())
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!isContentPathLocked(path))
        return ::stat(path.c_str(), &st) == 0 ? stampOf() : 0;
    auto known = m_stamps.find(path);
    if (known != m_stamps.end())
        return known->second;
    const uint64_t stamp = ::stat(path.c_str(), &st) == 0 ? stampOf() : 0;
    m_stamps.emplace(path, stamp);
    return stamp;
}

bool FileUtils::isFileExist(const std::string& path) const
{
    return !fullPathForFilename(path).empty();
}

bool FileUtils::getFileData(const std::string& path, std::vector<unsigned char>& out,
                            std::string* error) const
{
    out.clear();
    auto fail = [error](const std::string& reason)
    {
        if (error)
            *error = reason;
        return false;
    };
    std::string full = fullPathForFilename(path);
    if (full.empty())
        return fail(isAbsolutePath(path) && isDirectory(path) ? "it is a folder" : "no such file");
    FILE* f = std::fopen(full.c_str(), "rb");
    if (!f)
        return fail(std::strerror(errno));
    // One allocation for a regular file of a sane size (the loop below still reads to the end).
    if (std::fseek(f, 0, SEEK_END) == 0)
    {
        long size = std::ftell(f);
        if (size > 0 && size <= (64L << 20))
            out.reserve((size_t)size);
        std::rewind(f);
    }
    bool ok = true;
    int code = 0;
    unsigned char buf[16384];
    for (;;)
    {
        size_t n = std::fread(buf, 1, sizeof(buf), f);
        out.insert(out.end(), buf, buf + n);
        if (n < sizeof(buf))
        {
            ok = !std::ferror(f);
            code = errno;
            break;
        }
    }
    std::fclose(f);
    if (!ok)
    {
        out.clear();
        return fail(std::strerror(code ? code : EIO));
    }
    return true;
}

bool FileUtils::createDirectories(const std::string& dir)
{
    if (dir.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    while (pos <= dir.size())
    {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos)
            next = dir.size();
        partial = dir.substr(0, next);
        if (!partial.empty() && !isDirectory(partial))
        {
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        pos = next + 1;
    }
    return isDirectory(dir);
}

std::string FileUtils::getWritablePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_writableCreated)
    {
        // Not fatal when it fails: saving reports its own error later.
        m_writableCreated = createDirectories(m_writablePath);
    }
    return m_writablePath;
}

void FileUtils::setWritablePath(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resolved.clear();
    m_stamps.clear();
    m_writablePath = dir.empty() ? defaultWritablePath() : withSlash(dir);
    m_writableCreated = false;
    m_writableChosen = true;
}

bool FileUtils::isWritablePathChosen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writableChosen;
}

} // namespace eng
