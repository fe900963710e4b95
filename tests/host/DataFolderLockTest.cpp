// One game per data folder: a second start on a folder in use says so and changes nothing
// there, the program as well as a run in this process; a lock left by a killed game is no
// lock; a link or a pipe in the lock file's place is refused.

#include "ChildWait.h"
#include "DataFolderLock.h"
#include "HostApp.h"
#include "HostTempDir.h"

#include "KvFile.h"
#include "KvHostBridge.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// Every entry of a folder with what would show any change: inode, size, change time, bytes.
using Snapshot = std::map<std::string, std::tuple<ino_t, off_t, long long, std::string>>;

Snapshot TakeSnapshot(const std::string& dir)
{
    Snapshot snap;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        struct stat st;
        const std::string path = entry.path().string();
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        std::ifstream in(path, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        snap[entry.path().filename().string()] = std::make_tuple(
            st.st_ino, st.st_size, st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec, bytes);
    }
    return snap;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether some process holds dir's lock (asked by trying it, and letting go at once).
bool LockHeld(const std::string& dir)
{
    const int fd = ::open((dir + "/" + host::kLockFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The program on dataDir with the extra arguments, stderr into errPath; its pid.
pid_t StartGame(const std::string& dataDir, const std::vector<std::string>& extra, const std::string& errPath)
{
    const std::string program = std::string(TQ_BINARY_DIR) + "/host/tilequill";
    std::vector<std::string> args = {program, "--headless", "--data-dir=" + dataDir};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The exit code of pid within seconds, or -1 (the process is then killed).
int WaitExit(pid_t pid, int seconds)
{
    int status = 0;
    if (!tqtest::WaitOrKill(pid, seconds, &status))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool WaitFor(const std::function<bool()>& done, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

class DataFolderLockTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        eng::FileUtils::getInstance()->setWritablePath("");
        CKvFile::ResetPaths();
        CKvHostBridge::Clear();
    }
    HostOptions Run(const std::string& dir) const
    {
        HostOptions options;
        options.headless = true;
        options.frames = 5;
        options.hasSeed = true;
        options.seed = 3;
        options.dataDir = dir;
        return options;
    }
    tqtest::TempDir m_dir;
};

// The program running on a folder, and a second start on it: the second says the game is
// running, exits 75 and leaves every file there as it was; the first then quits as usual.
TEST_F(DataFolderLockTest, ASecondGameOnAFolderInUseLeavesAtOnceAndChangesNothing)
{
    const std::string docs = m_dir.path() + "/docs";
    const pid_t first = StartGame(docs, {}, m_dir.path() + "/first.err");
    ASSERT_GT(first, 0);
    const bool running =
        WaitFor([&] { return LockHeld(docs) && ReadFile(docs + "/backup_tquill1.dat").size() >= 548; }, 20);
    if (!running)
        ::kill(first, SIGKILL);
    ASSERT_TRUE(running) << "the first game never took the folder\n" << ReadFile(m_dir.path() + "/first.err");
    const Snapshot before = TakeSnapshot(docs);

    const pid_t second = StartGame(docs, {"--frames", "30"}, m_dir.path() + "/second.err");
    ASSERT_GT(second, 0);
    const int secondCode = WaitExit(second, 20);
    const std::string said = ReadFile(m_dir.path() + "/second.err");
    EXPECT_EQ(secondCode, 75) << said;
    EXPECT_NE(said.find("Tilequill is already running with the data folder " + docs + "/ (process " +
                        std::to_string(first) + ")"),
              std::string::npos)
        << said;
    EXPECT_EQ(TakeSnapshot(docs), before) << "the second start changed the folder";

    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitExit(first, 20), 128 + SIGTERM) << ReadFile(m_dir.path() + "/first.err");
}

// Within one process too (the lock belongs to the open file, not the process): a run on a
// folder another holder has locked returns 75 and writes nothing; once it is let go, it runs.
TEST_F(DataFolderLockTest, ARunOnALockedFolderWritesNothingUntilTheLockIsLetGo)
{
    const std::string docs = m_dir.path() + "/docs";
    ASSERT_TRUE(eng::FileUtils::createDirectories(docs));
    host::DataFolderLock holder;
    std::string error;
    ASSERT_EQ(holder.take(docs + "/", error), host::DataFolderLock::Result::Taken) << error;
    const Snapshot before = TakeSnapshot(docs);

    testing::internal::CaptureStderr();
    EXPECT_EQ(host::RunHost(Run(docs)), 75);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("already running with the data folder " + docs + "/"), std::string::npos) << err;
    EXPECT_EQ(TakeSnapshot(docs), before);

    holder.release();
    testing::internal::CaptureStdout();
    EXPECT_EQ(host::RunHost(Run(docs)), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::filesystem::is_regular_file(docs + "/tquill1.dat"));
    EXPECT_FALSE(LockHeld(docs)) << "a run lets the folder go when it ends";
}

// A game killed outright (no chance to clean up) leaves no lock behind: the kernel drops it.
TEST_F(DataFolderLockTest, AKilledGameLeavesNoLock)
{
    const std::string docs = m_dir.path() + "/docs";
    const pid_t game = StartGame(docs, {}, m_dir.path() + "/game.err");
    ASSERT_GT(game, 0);
    const bool locked = WaitFor([&] { return LockHeld(docs); }, 20);
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
    ASSERT_TRUE(locked) << ReadFile(m_dir.path() + "/game.err");
    testing::internal::CaptureStdout();
    EXPECT_EQ(host::RunHost(Run(docs)), 0);
    testing::internal::GetCapturedStdout();
}

// A link or a pipe where the lock file goes is not opened through: the start is refused with
// the reason, and what the link points to is untouched.
TEST_F(DataFolderLockTest, ALinkOrPipeInTheLockFilesPlaceIsRefused)
{
    const std::string docs = m_dir.path() + "/docs";
    const std::string victim = m_dir.path() + "/victim.txt";
    const std::string lock = docs + "/" + host::kLockFileName;
    for (const char* plant : {"link", "pipe"})
    {
        ASSERT_TRUE(eng::FileUtils::createDirectories(docs));
        std::ofstream(victim) << "the player's own file";
        if (std::string(plant) == "link")
            ASSERT_EQ(::symlink(victim.c_str(), lock.c_str()), 0);
        else
            ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(host::RunHost(Run(docs)), 1) << plant;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("the lock file " + lock +
                           (std::string(plant) == "link" ? " is a symbolic link" : " is not a regular file")),
                  std::string::npos)
            << err;
        EXPECT_EQ(ReadFile(victim), "the player's own file");
        EXPECT_FALSE(std::filesystem::exists(docs + "/tquill1.dat")) << plant;
        std::filesystem::remove_all(docs);
    }
}

} // namespace
