// A full disk for this process, without mounting anything: files cannot grow past a limit, and
// a write beyond it fails (EFBIG, "File too large") as it would on a full disk, instead of
// raising SIGXFSZ. Put back when it goes out of scope.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace tqtest
{

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_on = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    void Lift()
    {
        if (!m_on)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_previousHandler);
        m_on = false;
    }
    bool On() const { return m_on; }

private:
    struct rlimit m_before
    {
    };
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_on = false;
};

} // namespace tqtest
