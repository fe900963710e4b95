// Child processes for the server tests: the maker's tool run with an argument vector (never
// through a shell) and nginx started and stopped on a loopback port. Every wait is bounded.
#pragma once

#include "HttpTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tqtest
{

// Starts program with args (an argument vector, no shell), both output streams into
// outputPath; false when it cannot be started.
inline bool Spawn(const std::string& program, const std::vector<std::string>& args,
                  const std::string& outputPath, pid_t* pid)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

// Runs program with args, its output into outputPath; returns the exit code, or -1 when it
// could not be started or did not end within seconds (it is killed then).
inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& outputPath, double seconds = 60.0)
{
    pid_t pid = 0;
    if (!Spawn(program, args, outputPath, &pid))
        return -1;
    int status = 0;
    bool ended = WaitFor([pid, &status] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The nginx program, or "" when it is not installed.
inline std::string FindNginx()
{
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return "";
}

// nginx in the foreground with its own prefix folder and configuration.
class NginxProcess
{
public:
    ~NginxProcess() { stop(); }
    // Starts nginx -p prefix/ -c nginx.conf -e stderr and waits until port accepts.
    bool start(const std::string& nginx, const std::string& prefix, int port, std::string* why)
    {
        std::filesystem::create_directories(prefix + "/run");
        m_log = prefix + "/run/nginx_output.txt";
        if (!Spawn(nginx, {"-p", prefix + "/", "-c", "nginx.conf", "-e", "stderr"}, m_log, &m_pid))
        {
            m_pid = 0;
            *why = "cannot start " + nginx;
            return false;
        }
        bool up = WaitFor(
            [this, port]
            {
                int status = 0;
                if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                {
                    m_pid = 0;
                    return true; // ended: reported below
                }
                httplib::Client probe("127.0.0.1", port);
                probe.set_connection_timeout(0, 200000);
                return static_cast<bool>(probe.Get("/"));
            },
            15.0);
        if (!up || m_pid == 0)
        {
            std::ifstream in(m_log);
            std::stringstream s;
            s << in.rdbuf();
            *why = "nginx did not start: " + s.str();
            stop();
            return false;
        }
        return true;
    }
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGQUIT); // graceful: finish the answers in flight, then end
        int status = 0;
        if (!WaitFor([this, &status] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, 10.0))
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
    std::string m_log;
};

} // namespace tqtest
