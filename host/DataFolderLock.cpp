// The data folder's lock: flock on "tilequill.lock", which belongs to the open file and so
// also keeps two runs of the game inside one process apart (the tests do that).

#include "DataFolderLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

DataFolderLock::Result DataFolderLock::take(const std::string& dir, std::string& error)
{
    release();
    const std::string path = dir + kLockFileName;
    // Never through a link, never waiting on a FIFO, and not handed to the programs the game
    // starts (a browser left open would hold the folder after the game has quit).
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | flags); // a read-only folder: flock needs no writing
    if (fd < 0)
    {
        const int code = errno;
        struct stat st;
        if (code == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        {
            error = "the lock file " + path + " is a symbolic link; remove it";
            return Result::Refused;
        }
        if (code == ENOENT || code == EACCES || code == EROFS || code == EPERM)
        {
            // Nothing can be written there, so a second game could not overwrite anything either.
            error = "cannot create the lock file " + path + ": " + std::strerror(code);
            return Result::Unlocked;
        }
        error = "cannot open the lock file " + path + ": " + std::strerror(code);
        return Result::Refused;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        error = "the lock file " + path + " is not a regular file; remove it";
        return Result::Refused;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int code = errno;
        // Who holds it, as the holder wrote it; read only, so nothing of the folder changes.
        char text[32] = {};
        const ssize_t got = ::pread(fd, text, sizeof(text) - 1, 0);
        ::close(fd);
        if (code != EWOULDBLOCK)
        {
            error = "cannot lock " + path + ": " + std::strerror(code);
            return Result::Unlocked;
        }
        const long pid = got > 0 ? std::strtol(text, nullptr, 10) : 0;
        error = "Tilequill is already running with the data folder " + dir +
                (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) +
                "; close it first, or give another folder with --data-dir";
        return Result::Busy;
    }
    // The holder's process id, for the message a second start shows.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    const bool noted = ::ftruncate(fd, 0) == 0 &&
                       ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    (void)noted; // without it only the message loses its number; the lock holds
    m_fd = fd;
    return Result::Taken;
}

void DataFolderLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing the last descriptor of the open file drops the lock
    m_fd = -1;
}

} // namespace host
