// Waiting for a program a host test started: at most a number of seconds, then it is killed
// and reaped, so no test leaves a process behind.
#pragma once

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/types.h>
#include <sys/wait.h>

namespace tqtest
{

// True when pid ended within seconds; false when it was killed then. *status is waitpid's.
inline bool WaitOrKill(pid_t pid, double seconds, int* status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pid_t done = 0;
    while ((done = ::waitpid(pid, status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done != 0)
        return true;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, status, 0);
    return false;
}

} // namespace tqtest
