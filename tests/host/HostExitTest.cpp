// What the program says and returns when a run cannot start or cannot keep the game: each
// case prepares a data directory (or content), runs the game headless and checks the exit
// code, the message and that nothing was overwritten.

#include "HostApp.h"
#include "HostTempDir.h"

#include "KvFile.h"
#include "KvHostBridge.h"
#include "KvNotice.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

class HostExitTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CKvNotice::Clear();
        eng::FileUtils::getInstance()->setWritablePath("");
        eng::FileUtils::getInstance()->resetSearchRoots();
        CKvFile::ResetPaths();
        CKvHostBridge::Clear();
    }
    // A short headless run of the game on dataDir (or the bot's, for autoplay puzzles); the
    // exit code, stderr in err.
    int Run(const std::string& dataDir, std::string& err, int autoplay = 0)
    {
        HostOptions options;
        options.headless = true;
        options.frames = autoplay > 0 ? -1 : 20;
        options.autoplay = autoplay;
        options.hasSeed = true;
        options.seed = 4;
        options.dataDir = dataDir;
        testing::internal::CaptureStderr();
        int code = host::RunHost(options);
        err = testing::internal::GetCapturedStderr();
        return code;
    }
    tqtest::TempDir m_dir;
};

TEST_F(HostExitTest, StartUpAndSaveFailuresSetTheExitCodeAndSayWhy)
{
    std::string docs = m_dir.path() + "/docs";
    // A checksum that holds over one record of tag 41, which this version does not know.
    const std::string newer("\x14\xa6\x1b\x83\x29\0\0\0\0\0\0\0", 12);
    const struct
    {
        const char* name;
        std::function<std::string()> prepare; // returns the data directory to run on
        int code;
        const char* message;
        std::string keep{}; // the saved game left as it was ("": not checked)
        int autoplay = 0;
    } cases[] = {
        {"every save fails: a read-only data folder",
         [&]
         {
             // Root ignores the permission bits; an immutable folder refuses it too.
             ::mkdir(docs.c_str(), 0555);
             if (::access(docs.c_str(), W_OK) == 0)
                 std::system(("chattr +i '" + docs + "' 2>/dev/null").c_str());
             return docs;
         },
         74, "could not save the game"},
        {"a saved game from a newer version",
         [&]
         {
             // Valid checksum, a record this version does not know.
             ::mkdir(docs.c_str(), 0755);
             writeFile(docs + "/tquill1.dat", newer);
             return docs;
         },
         1, "newer version", newer},
        {"a background that is no picture",
         [&]
         {
             // Found first, before the build's own pictures.
             const std::string root = m_dir.path() + "/garbage/";
             std::filesystem::create_directories(root + "assets/images/hi");
             writeFile(root + "assets/images/hi/background.png", "not a picture");
             eng::FileUtils::getInstance()->setSearchRoots({root, TQ_BINARY_DIR, TQ_SOURCE_DIR});
             return docs;
         },
         1, "cannot be built: picture assets/images/hi/background.png: not a picture"},
        {"a missing phrase list stops the bot too",
         [&]
         {
             // The game's own phrase lists and layouts, less one list.
             const std::string root = m_dir.path() + "/content/";
             std::filesystem::create_directories(root);
             std::filesystem::copy(std::string(TQ_SOURCE_DIR) + "/assets", root + "assets",
                                   std::filesystem::copy_options::recursive);
             std::filesystem::remove(root + "assets/data/movies.txt");
             eng::FileUtils::getInstance()->setSearchRoots({root, TQ_BINARY_DIR});
             return docs;
         },
         1, "assets/data/movies.txt: no such file", "", 5},
        {"the data folder is a file",
         [&]
         {
             writeFile(m_dir.path() + "/file", "x");
             return m_dir.path() + "/file/docs";
         },
         1, "Not a directory"},
    };
    for (const auto& c : cases)
    {
        std::string err;
        const std::string dir = c.prepare();
        EXPECT_EQ(Run(dir, err, c.autoplay), c.code) << c.name << "\n" << err;
        eng::FileUtils::getInstance()->resetSearchRoots();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << "\n" << err;
        if (!c.keep.empty())
        {
            EXPECT_EQ(readFile(docs + "/tquill1.dat"), c.keep) << c.name;
        }
        std::system(("chattr -i '" + docs + "' 2>/dev/null").c_str());
        std::error_code ec;
        std::filesystem::remove_all(docs, ec);
    }
}

// Without HOME and with no home in the password database (an account that is only a number),
// the game refuses to start rather than keep its files under the working directory.
TEST_F(HostExitTest, NoHomeAnywhereRefusesTheStartAndWritesNothingHere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as an account without a password entry";
    const uid_t nobodyKnown = 54321;
    ASSERT_EQ(::getpwuid(nobodyKnown), nullptr) << "uid 54321 has an entry on this machine";
    const std::string here = m_dir.path() + "/here";
    ASSERT_TRUE(eng::FileUtils::createDirectories(here));
    ::chmod(m_dir.path().c_str(), 0777);
    ::chmod(here.c_str(), 0777);
    const std::string errPath = m_dir.path() + "/err.txt";
    const std::string program = std::string(TQ_BINARY_DIR) + "/host/tilequill";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, 2) < 0 || ::chdir(here.c_str()) != 0 || ::setgid(nobodyKnown) != 0 ||
            ::setuid(nobodyKnown) != 0)
            ::_exit(99);
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("TILEQUILL_DATA_DIR");
        ::execl(program.c_str(), program.c_str(), "--headless", "--frames", "2", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string err = readFile(errPath);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("no folder for the saved game: HOME is not set and this account has no home folder"),
              std::string::npos)
        << err;
    EXPECT_TRUE(std::filesystem::is_empty(here)) << "nothing is made where the game was started";
}

} // namespace
