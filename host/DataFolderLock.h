// One running game per data folder: a second instance on the same folder would overwrite the
// first one's saves with its own older state. The lock is an advisory lock on a file in the
// folder, taken at start-up and released by the kernel however the process ends (a crash or
// kill -9 included), so a stale lock never keeps the game from starting.
#pragma once

#include <string>

namespace host
{

// The lock file's name in the data folder. It stays there between runs: removing it could
// let two processes each lock a file of that name.
constexpr const char* kLockFileName = "tilequill.lock";

class DataFolderLock
{
public:
    enum class Result
    {
        Taken,    // this process holds the folder until release (or its end)
        Busy,     // another running game holds it; error says which
        Unlocked, // the folder cannot hold a lock file (read-only): run without one
        Refused   // the lock file's place holds a link or something else; error says what
    };
    DataFolderLock() = default;
    ~DataFolderLock() { release(); }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock of dir (ends with '/'), without waiting and without changing any file
    // when another process holds it.
    Result take(const std::string& dir, std::string& error);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace host
