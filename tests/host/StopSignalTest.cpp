// Ctrl+C, SIGTERM, SIGHUP and SIGQUIT: in play (the bot's too) the game is saved and the
// program quits with 128 + the signal; while start-up is blocked, or on a second signal, it
// ends at once; it is never ignored. SIGPIPE is ignored. A FIFO as the day's log holds nothing.

#include "ChildWait.h"
#include "HostApp.h"
#include "HostTempDir.h"

#include "Globals.h"
#include "Settings.h"

#include "KvFile.h"
#include "KvHostBridge.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class StopSignalTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        host::SetFrameObserver(nullptr);
        eng::FileUtils::getInstance()->setWritablePath("");
        CKvFile::ResetPaths();
        CKvHostBridge::Clear();
    }
    HostOptions headlessRun(const std::string& name) const
    {
        HostOptions options;
        options.headless = true;
        options.frames = 1000;
        options.hasSeed = true;
        options.seed = 5;
        options.dataDir = m_dir.path() + "/" + name;
        return options;
    }
    tqtest::TempDir m_dir;
};

// A signal in play stops the loop at the next frame; what the player had is in the save: the
// coins, and the stars of a puzzle solved just before.
TEST_F(StopSignalTest, SignalInPlaySavesThenQuits)
{
    const struct
    {
        int signalNumber;
        const char* named;
    } signals[] = {{SIGTERM, "stopped by SIGTERM"},
                   {SIGINT, "stopped by Ctrl+C (SIGINT)"},
                   {SIGHUP, "stopped by SIGHUP (the terminal closed)"},
                   {SIGQUIT, "stopped by SIGQUIT"}};
    // Level 1 of the first category: its first puzzle is solved just before the signal.
    constexpr int kLevel = 1 * kLevelSlotsPerCategory + 0;
    SLevelInfo& level = g_sLevelInfo[kLevel];
    for (const auto& sig : signals)
    {
        const int signalNumber = sig.signalNumber;
        const HostOptions options = headlessRun("play" + std::to_string(signalNumber));
        int lastFrame = 0;
        host::SetFrameObserver(
            [&lastFrame, signalNumber](int frame)
            {
                lastFrame = frame;
                if (frame == 20)
                {
                    g_nNumCoins = 4321; // as if the player had just earned them
                    g_sLevelInfo[kLevel].nStars[0] = 3;
                    g_sLevelInfo[kLevel].nScores[0] = 1234;
                    std::raise(signalNumber);
                }
            });
        testing::internal::CaptureStderr();
        const int code = host::RunHost(options);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 128 + signalNumber) << err;
        EXPECT_EQ(lastFrame, 20) << "the loop ends before the next frame";
        EXPECT_NE(err.find(std::string(sig.named) + "; the game is saved"), std::string::npos) << err;

        g_nNumCoins = 0;
        level.nStars[0] = 0;
        CSettings settings;
        ASSERT_TRUE(settings.LoadBinary(kSaveFileName));
        EXPECT_EQ(g_nNumCoins, 4321) << sig.named;
        EXPECT_EQ(level.nStars[0], 3) << sig.named;
        level.nStars[0] = 0;
        level.nScores[0] = 0;
    }
    // The handlers are given back: the next run starts with no stop pending.
    host::SetFrameObserver(nullptr);
    HostOptions options = headlessRun("after");
    options.frames = 5;
    EXPECT_EQ(host::RunHost(options), 0);
}

// A closed pipe (stdout to a program that quit) is a failed write, not the end of the game;
// and a game started under nohup (SIGHUP ignored) outlives its terminal, as asked.
TEST_F(StopSignalTest, BrokenPipeAndHangUpUnderNohupAreIgnored)
{
    for (int signalNumber : {SIGPIPE, SIGHUP})
    {
        struct sigaction ignore = {}, before = {};
        ignore.sa_handler = SIG_IGN;
        if (signalNumber == SIGHUP)
            sigaction(SIGHUP, &ignore, &before);
        HostOptions options = headlessRun("ignored" + std::to_string(signalNumber));
        options.frames = 40;
        int lastFrame = 0;
        host::SetFrameObserver(
            [&lastFrame, signalNumber](int frame)
            {
                lastFrame = frame;
                if (frame == 20)
                    std::raise(signalNumber);
            });
        testing::internal::CaptureStdout();
        EXPECT_EQ(host::RunHost(options), 0) << signalNumber;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(lastFrame, 40) << signalNumber;
        if (signalNumber == SIGHUP)
        {
            struct sigaction after = {};
            sigaction(SIGHUP, nullptr, &after);
            EXPECT_EQ(after.sa_handler, SIG_IGN) << "the ignore is given back";
            sigaction(SIGHUP, &before, nullptr);
        }
    }
}

// The bot stopped by a signal exits with the signal's code, as any run does, and keeps what
// it played: its unplayed puzzles are no failure.
TEST_F(StopSignalTest, SignalDuringTheBotExitsWithTheSignalsCode)
{
    for (int signalNumber : {SIGTERM, SIGINT})
    {
        HostOptions options = headlessRun("bot" + std::to_string(signalNumber));
        options.frames = -1;
        options.autoplay = 50;
        host::SetFrameObserver(
            [signalNumber](int frame)
            {
                if (frame == 600)
                    std::raise(signalNumber);
            });
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = host::RunHost(options);
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 128 + signalNumber) << err;
        EXPECT_NE(err.find("the game is saved"), std::string::npos) << err;
    }
}

// A second signal while the first is being handled ends the program at once.
TEST_F(StopSignalTest, SecondSignalEndsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test again in a child, whose own fixture folder would be
    // left behind by its exit: the child plays in the parent's folder instead, which the
    // parent removes.
    ::setenv("TQ_STOP_TEST_PARENT_DIR", m_dir.path().c_str(), 0);
    HostOptions options = headlessRun("twice");
    EXPECT_EXIT(
        {
            const std::string parent = std::getenv("TQ_STOP_TEST_PARENT_DIR");
            if (parent != m_dir.path())
            {
                std::error_code ec;
                std::filesystem::remove_all(m_dir.path(), ec);
                options.dataDir = parent + "/twice";
            }
            host::SetFrameObserver(
                [](int frame)
                {
                    if (frame == 3)
                    {
                        std::raise(SIGTERM);
                        std::raise(SIGTERM);
                    }
                });
            host::RunHost(options);
            std::_Exit(0);
        },
        testing::ExitedWithCode(128 + SIGTERM), "");
    ::unsetenv("TQ_STOP_TEST_PARENT_DIR");
}

// Whether process pid has its own handler for both quit signals (Linux: SigCgt).
bool catchesQuitSignals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("SigCgt:", 0) != 0)
            continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        const unsigned long long wanted = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
        return (mask & wanted) == wanted;
    }
    return false;
}

// The program, with a named pipe where the saved game should be: start-up neither waits on it
// nor replaces it (it is set aside as error.dat, unless the signal comes first). SIGTERM
// ends the program, and what could not be read is kept.
TEST_F(StopSignalTest, SignalEndsAStartOverANamedPipeAndThePipeIsKept)
{
    const std::string docs = m_dir.path() + "/fifo";
    ASSERT_TRUE(eng::FileUtils::createDirectories(docs));
    const std::string pipe = docs + "/tquill1.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    const std::string program = std::string(TQ_BINARY_DIR) + "/host/tilequill";
    const std::string dataDir = "--data-dir=" + docs;
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--headless"),
                          const_cast<char*>(dataDir.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!catchesQuitSignals(pid) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(catchesQuitSignals(pid)) << "the program never took the quit signals";
    ::kill(pid, SIGTERM);

    int status = 0;
    if (!tqtest::WaitOrKill(pid, 10.0, &status))
        FAIL() << "SIGTERM was ignored: the program was still running 10 s later";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the program";
    EXPECT_NE(WEXITSTATUS(status), 0);
    struct stat atPlace, setAside;
    const bool kept = (::lstat(pipe.c_str(), &atPlace) == 0 && S_ISFIFO(atPlace.st_mode)) ||
                      (::lstat((docs + "/error.dat").c_str(), &setAside) == 0 && S_ISFIFO(setAside.st_mode));
    EXPECT_TRUE(kept) << "what could not be read is never replaced";
}

// A FIFO in place of the day's log, with a damaged saved game so that start-up has a failure
// to log before the first frame: the start does not wait on the pipe, the game runs and saves
// a fresh game, and SIGTERM then saves and quits as in any game.
TEST_F(StopSignalTest, AFifoAsTheDaysLogHoldsNothing)
{
    const std::string docs = m_dir.path() + "/fifolog";
    ASSERT_TRUE(eng::FileUtils::createDirectories(docs));
    std::ofstream(docs + "/tquill1.dat") << "damaged";
    const time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char name[64];
    std::snprintf(name, sizeof(name), "/kv_log_%4d_%02d_%02d.txt", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    const std::string log = docs + name;
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);

    const std::string program = std::string(TQ_BINARY_DIR) + "/host/tilequill";
    const std::string dataDir = "--data-dir=" + docs;
    const std::string errPath = m_dir.path() + "/fifolog.err";
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--headless"),
                          const_cast<char*>(dataDir.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Started: the damaged file set aside and a fresh game saved in its place.
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    auto started = [&]
    {
        struct stat st;
        return ::stat((docs + "/backup_tquill1.dat").c_str(), &st) == 0 && st.st_size >= 548;
    };
    while (!started() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool ran = started();
    // Let the first frames run, so the signal comes in play.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGTERM);
    int status = 0;
    const bool done = tqtest::WaitOrKill(pid, 10.0, &status);
    std::ifstream in(errPath);
    const std::string err(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(ran) << "start-up waited on the pipe\n" << err;
    ASSERT_TRUE(done) << "SIGTERM was ignored\n" << err;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << err;
    EXPECT_NE(err.find("stopped by SIGTERM; the game is saved"), std::string::npos) << err;
    EXPECT_NE(err.find("the log " + log + " is not written: not a regular file (a named pipe)"),
              std::string::npos)
        << err;
    struct stat st;
    EXPECT_TRUE(::lstat(log.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe is left as it is";
}

} // namespace
