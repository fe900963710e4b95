// Search roots for read-only assets and the writable documents directory.
// Depends only on the C++ standard library and POSIX.

#include "engine/FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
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
#ifndef TQ_DATA_FROM_PROGRAM
#define TQ_DATA_FROM_PROGRAM "../share/games/tilequill"
#endif

static const char* kGameDirName = "tilequill";

// Callers append names straight to the result, so a non-empty folder must end in '/'. An empty one
// stays empty; turning it into "/" would point at the filesystem root.
static std::string withSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// stat follows symbolic links, so a link to a file counts as a file. Folders, devices and an empty
// path give false.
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
    // readlink writes no terminator, which is why one byte of the buffer was held back for it.
    buf[n] = '\0';
    return buf;
}

// The installed content folder for a program at exe: <prefix>/share/games/tilequill for
// <prefix>/games/<name>, as the install rules lay it out (TQ_DATA_FROM_PROGRAM).
static std::string shareDirBeside(const std::string& exe)
{
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "";
    std::string dir = exe.substr(0, slash);
    std::string rest = TQ_DATA_FROM_PROGRAM;
    while (rest.compare(0, 3, "../") == 0)
    {
        size_t up = dir.rfind('/');
        if (up == std::string::npos)
            return "";
        dir.resize(up);
        rest.erase(0, 3);
    }
    return dir + "/" + rest;
}

FileUtils* FileUtils::getInstance()
{
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : m_roots(defaultSearchRoots()), m_writablePath(defaultWritablePath()) {}

// Order is priority, because fullPathForFilename takes the first root that has the file. extraRoot
// comes first; after it comes just one source: the share folder beside the program, else the build
// and source trees, else the installed data folder.
std::vector<std::string> FileUtils::searchRootsFor(const std::string& exePath, const std::string& extraRoot)
{
    std::vector<std::string> roots;
    auto add = [&roots](const std::string& dir)
    {
        // Comparing after the slash is added makes "/a" and "/a/" one root. The earlier position
        // is the one kept.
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
    // The trailing slash keeps a build root of /w/build from matching /w/build2/game. The size
    // test rules out a bare "/", which would match any absolute path.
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
    const std::string home = homeDirectory();
    if (!home.empty())
        return withSlash(home + "/.local/share/" + kGameDirName);
    // No home at all: no folder, rather than one under whatever the working directory is.
    return "";
}

std::string FileUtils::homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // A service or a stripped environment without HOME: the account still has its home.
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return "";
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
        // The inode too: files are replaced whole by a rename, which a coarse clock may not show
        // in the time when it happens within the same tick.
        return (time * 31u + (uint64_t)st.st_size) * 31u + (uint64_t)st.st_ino;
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

// On failure out is left empty and error, if given, holds the reason. On success error is not
// touched.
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
        // A short read means either end of file or an error, and only ferror tells them apart.
        // errno is saved here because fclose may change it.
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

// Walks the path one slash at a time: "/a/b" tries "", "/a" and "/a/b", creating those that are
// not yet folders.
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
            // EEXIST is tolerated since something else may create the folder between the check and
            // mkdir. If a plain file has the name, the closing isDirectory test still returns
            // false.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        pos = next + 1;
    }
    return isDirectory(dir);
}

// --- writing the game's files -------------------------------------------------------------

namespace
{

// Flags every write here uses: never follow a planted link, never wait on a FIFO or device,
// never leak the descriptor into a started program.
constexpr int kWriteFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int failWith(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return -1;
}

// Why an existing entry at path is no file to write: "" when it is a regular file (or absent).
const char* refusalOf(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return "it is a symbolic link";
    if (S_ISFIFO(st.st_mode))
        return "not a regular file (a named pipe)";
    if (S_ISDIR(st.st_mode))
        return "it is a folder";
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    return "";
}

// The reason an open of path failed with errno code, naming a link or a pipe as such.
std::string openFailure(const std::string& path, int code)
{
    struct stat st;
    if ((code == ELOOP || code == ENXIO || code == EISDIR) && ::lstat(path.c_str(), &st) == 0 &&
        *refusalOf(st))
        return refusalOf(st);
    return std::strerror(code);
}

// Checks an opened descriptor is a regular file; closes it and gives -1 otherwise.
int keepIfRegular(int fd, std::string* error, bool singleName)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
    {
        const int code = errno;
        ::close(fd);
        return failWith(error, std::strerror(code));
    }
    const char* why = refusalOf(st);
    if (!*why && singleName && st.st_nlink > 1)
        why = "it has other names (a hard link)";
    if (*why)
    {
        ::close(fd);
        return failWith(error, why);
    }
    return fd;
}

// A path that may be replaced: absent, or a regular file.
bool replaceable(const std::string& path, std::string* error)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
    {
        if (errno == ENOENT)
            return true;
        failWith(error, std::strerror(errno));
        return false;
    }
    if (const char* why = refusalOf(st); *why)
    {
        failWith(error, why);
        return false;
    }
    return true;
}

std::atomic<unsigned> s_sideFileSerial{0};

} // namespace

int FileUtils::openForAppend(const std::string& path, std::string* error)
{
    const int fd = ::open(path.c_str(), kWriteFlags | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return failWith(error, openFailure(path, errno));
    return keepIfRegular(fd, error, true);
}

int FileUtils::openReplacing(const std::string& path, std::string* error)
{
    if (!replaceable(path, error))
        return -1;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return failWith(error, std::strerror(errno));
    // Exclusive: whatever takes the name between the unlink and here is not written to.
    const int fd = ::open(path.c_str(), kWriteFlags | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return failWith(error, openFailure(path, errno));
    return fd;
}

int FileUtils::createSideFile(const std::string& target, std::string& sidePath, std::string* error)
{
    // The process id keeps other writers' names apart; the serial this process's own. A name
    // that is taken (a leftover of a process long gone, or planted) is skipped, never opened.
    char suffix[48];
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::snprintf(suffix, sizeof(suffix), ".%ld-%u.new", static_cast<long>(::getpid()),
                      ++s_sideFileSerial);
        sidePath.reserve(target.size() + sizeof(suffix));
        sidePath.assign(target);
        sidePath.append(suffix);
        const int fd = ::open(sidePath.c_str(), kWriteFlags | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return failWith(error, std::strerror(errno));
    }
    return failWith(error, "no free name for a side file");
}

bool FileUtils::commitSideFile(int fd, const std::string& sidePath, const std::string& target,
                               std::string* error)
{
    int code = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && std::rename(sidePath.c_str(), target.c_str()) != 0)
        code = errno;
    if (code == 0)
        return true;
    ::unlink(sidePath.c_str());
    failWith(error, std::strerror(code));
    return false;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size,
                                    std::string* error)
{
    if (!replaceable(path, error))
        return false;
    std::string side;
    const int fd = createSideFile(path, side, error);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    size_t left = data ? size : 0;
    while (left > 0)
    {
        const ssize_t put = ::write(fd, p, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
        {
            const int code = put < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(side.c_str());
            failWith(error, std::strerror(code));
            return false;
        }
        p += put;
        left -= static_cast<size_t>(put);
    }
    return commitSideFile(fd, side, path, error);
}

int FileUtils::openForReading(const std::string& path, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failWith(error, openFailure(path, errno));
    return keepIfRegular(fd, error, false);
}

bool FileUtils::isSideFileName(const std::string& name, const std::string& target)
{
    if (name == target + ".new")
        return true;
    const size_t head = target.size() + 1, tail = 4;
    if (name.size() <= head + tail || name.compare(0, target.size(), target) != 0 ||
        name[target.size()] != '.' || name.compare(name.size() - tail, tail, ".new") != 0)
        return false;
    const std::string middle = name.substr(head, name.size() - head - tail);
    const size_t dash = middle.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == middle.size())
        return false;
    for (size_t i = 0; i < middle.size(); ++i)
        if (i != dash && (middle[i] < '0' || middle[i] > '9'))
            return false;
    return true;
}

// The folder is made on first request, not at startup. A failed attempt leaves the flag false, so
// the next call tries again.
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
