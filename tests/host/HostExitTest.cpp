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

#include <sys/stat.h>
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

} // namespace
