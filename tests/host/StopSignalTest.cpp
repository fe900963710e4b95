// Ctrl+C and SIGTERM: in play the game is saved and the program quits with 128 + the signal;
// while start-up is blocked, or on a second signal, it ends at once; it is never ignored.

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
#include <fstream>
#include <string>
#include <thread>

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

// A signal in play stops the loop at the next frame; what the player had is in the save.
TEST_F(StopSignalTest, SignalInPlaySavesThenQuits)
{
    for (int signalNumber : {SIGTERM, SIGINT})
    {
        const HostOptions options = headlessRun("play" + std::to_string(signalNumber));
        int lastFrame = 0;
        host::SetFrameObserver(
            [&lastFrame, signalNumber](int frame)
            {
                lastFrame = frame;
                if (frame == 20)
                {
                    g_nNumCoins = 4321; // as if the player had just earned them
                    std::raise(signalNumber);
                }
            });
        testing::internal::CaptureStderr();
        const int code = host::RunHost(options);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 128 + signalNumber) << err;
        EXPECT_EQ(lastFrame, 20) << "the loop ends before the next frame";
        EXPECT_NE(err.find("the game is saved"), std::string::npos) << err;

        g_nNumCoins = 0;
        CSettings settings;
        ASSERT_TRUE(settings.LoadBinary(kSaveFileName));
        EXPECT_EQ(g_nNumCoins, 4321);
    }
    // The handlers are given back: the next run starts with no stop pending.
    host::SetFrameObserver(nullptr);
    HostOptions options = headlessRun("after");
    options.frames = 5;
    EXPECT_EQ(host::RunHost(options), 0);
}

// A second signal while the first is being handled ends the program at once.
TEST_F(StopSignalTest, SecondSignalEndsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const HostOptions options = headlessRun("twice");
    EXPECT_EXIT(
        {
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
    pid_t done = 0;
    deadline = Clock::now() + std::chrono::seconds(10);
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "SIGTERM was ignored: the program was still running 10 s later";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the program";
    EXPECT_NE(WEXITSTATUS(status), 0);
    struct stat atPlace, setAside;
    const bool kept = (::lstat(pipe.c_str(), &atPlace) == 0 && S_ISFIFO(atPlace.st_mode)) ||
                      (::lstat((docs + "/error.dat").c_str(), &setAside) == 0 && S_ISFIFO(setAside.st_mode));
    EXPECT_TRUE(kept) << "what could not be read is never replaced";
}

} // namespace
