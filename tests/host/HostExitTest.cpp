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
    // A short headless run of the game on dataDir; the exit code, stderr in err.
    int Run(const std::string& dataDir, std::string& err, const std::string& screenshot = "")
    {
        HostOptions options;
        options.headless = true;
        options.frames = 20;
        options.hasSeed = true;
        options.seed = 4;
        options.dataDir = dataDir;
        options.screenshot = screenshot;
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
        EXPECT_EQ(Run(dir, err), c.code) << c.name << "\n" << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << "\n" << err;
        if (!c.keep.empty())
        {
            EXPECT_EQ(readFile(docs + "/tquill1.dat"), c.keep) << c.name;
        }
        std::system(("chattr -i '" + docs + "' 2>/dev/null; rm -rf '" + docs + "'").c_str());
    }
}

} // namespace
