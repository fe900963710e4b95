// The engine's file utilities as the library uses them: search roots, documents directory
// and the environment overrides.

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Each test works in a fresh temporary directory and drives the one shared file utilities
// instance, checking how it turns names into full paths and where it places the writable
// directory. Write lays out small asset trees, the tests set roots or environment variables, and
// the answers are compared as exact strings. Because the instance and the environment outlive a
// test, TearDown has to undo both. The environment overrides take effect at the next
// resetSearchRoots or setWritablePath(""), so each test sets its variables before making those
// calls.
class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tq_futil_XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable array and not a
        // string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fu = eng::FileUtils::getInstance();
    }
    void TearDown() override
    {
        // The variables go before the two resets below, because resetSearchRoots reads the asset
        // root from the environment and would otherwise carry this test's directory into the next
        // one.
        unsetenv("TILEQUILL_DATA_DIR");
        unsetenv("TILEQUILL_ASSET_ROOT");
        fu->setWritablePath("");
        fu->resetSearchRoots();
        // With an error_code, remove_all reports a failure there and does not throw out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        std::string path = m_dir + "/" + relative;
        // Everything before the last slash is the parent directory, so a nested name such as
        // "gen/assets/images/a.png" needs no setup of its own.
        eng::FileUtils::createDirectories(path.substr(0, path.rfind('/')));
        std::ofstream(path) << text;
    }
    std::string m_dir;
    eng::FileUtils* fu = nullptr;
};

TEST_F(FileUtilsTest, FirstRootHoldingThePathWins)
{
    Write("gen/assets/images/a.png", "generated");
    Write("src/assets/images/a.png", "source");
    Write("src/assets/data/b.txt", "data");
    // One root is given without a trailing slash and one with it; both lookups below still join to
    // a path with a single slash.
    fu->setSearchRoots({m_dir + "/gen", m_dir + "/src/"});
    ASSERT_EQ(fu->getSearchRoots().size(), 2u);
    EXPECT_EQ(fu->getSearchRoots()[0], m_dir + "/gen/");
    EXPECT_EQ(fu->fullPathForFilename("assets/images/a.png"), m_dir + "/gen/assets/images/a.png");
    EXPECT_EQ(fu->fullPathForFilename("assets/data/b.txt"), m_dir + "/src/assets/data/b.txt");
    EXPECT_EQ(fu->fullPathForFilename("assets/data/none.txt"), "");
    EXPECT_EQ(fu->fullPathForFilename("assets/data"), ""); // directories are not files
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    EXPECT_EQ(fu->fullPathForFilename(m_dir + "/src/assets/data/b.txt"), m_dir + "/src/assets/data/b.txt");
    EXPECT_EQ(fu->fullPathForFilename(m_dir + "/src/missing"), "");

    std::vector<unsigned char> data;
    EXPECT_TRUE(fu->getFileData("assets/data/b.txt", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "data");
    // The vector still holds "data" from the read above, so the empty check shows that a failed
    // read clears old content.
    EXPECT_FALSE(fu->getFileData("assets/data/none.txt", data));
    EXPECT_TRUE(data.empty());
}

TEST_F(FileUtilsTest, AContentNameIsLookedForOnceUntilTheRootsChange)
{
    // Found or missing, a name in the content resolves once, relative or by its full path
    // inside a root: what happens on disk afterwards is not seen until the roots are set
    // again or the cache is purged. The documents directory is looked at every time, even
    // inside a root.
    Write("gen/assets/images/a.png", "generated");
    fu->setSearchRoots({m_dir + "/gen", m_dir + "/src"});
    fu->setWritablePath(m_dir + "/src/docs");
    const std::string gen = m_dir + "/gen/assets/images/a.png";
    const std::string saved = m_dir + "/src/docs/game.dat";
    EXPECT_EQ(fu->fullPathForFilename("assets/images/a.png"), gen);
    EXPECT_EQ(fu->fullPathForFilename(gen), gen);
    EXPECT_EQ(fu->fullPathForFilename("assets/images/b.png"), "");
    EXPECT_EQ(fu->fullPathForFilename(saved), "");
    const uint64_t stamp = fu->getFileStamp(gen);
    EXPECT_NE(stamp, 0u);
    std::filesystem::remove(gen);
    Write("src/assets/images/a.png", "source");
    Write("src/assets/images/b.png", "source");
    Write("src/docs/game.dat", "saved");
    EXPECT_EQ(fu->fullPathForFilename("assets/images/a.png"), gen);
    EXPECT_EQ(fu->fullPathForFilename(gen), gen);
    EXPECT_EQ(fu->getFileStamp(gen), stamp);
    EXPECT_EQ(fu->fullPathForFilename("assets/images/b.png"), "");
    EXPECT_EQ(fu->fullPathForFilename(saved), saved);
    EXPECT_NE(fu->getFileStamp(saved), 0u);
    EXPECT_EQ(fu->fullPathForFilename("/tmp/tq_futil_none/x"), "");

    fu->purgeCachedPaths();
    EXPECT_EQ(fu->fullPathForFilename(gen), "");
    EXPECT_EQ(fu->getFileStamp(gen), 0u);
    EXPECT_EQ(fu->fullPathForFilename("assets/images/a.png"), m_dir + "/src/assets/images/a.png");
    EXPECT_EQ(fu->fullPathForFilename("assets/images/b.png"), m_dir + "/src/assets/images/b.png");
    std::filesystem::remove(m_dir + "/src/assets/images/b.png");
    fu->setSearchRoots({m_dir + "/gen", m_dir + "/src"});
    EXPECT_EQ(fu->fullPathForFilename("assets/images/b.png"), "");
}

TEST_F(FileUtilsTest, AssetRootFromTheEnvironmentComesFirst)
{
    setenv("TILEQUILL_ASSET_ROOT", (m_dir + "/mods").c_str(), 1);
    fu->resetSearchRoots();
    ASSERT_FALSE(fu->getSearchRoots().empty());
    EXPECT_EQ(fu->getSearchRoots()[0], m_dir + "/mods/");
    // The build and source trees follow.
    EXPECT_GE(fu->getSearchRoots().size(), 2u);
}

TEST_F(FileUtilsTest, AnInstalledProgramReadsOnlyItsOwnShareDirectory)
{
    Write("usr/games/tilequill", "program");
    Write("usr/share/games/tilequill/assets/data/categories.txt", "1");
    Write("opt/game/games/tilequill", "a copy without its content");
    const std::string build = TQ_BINARY_DIR, source = TQ_SOURCE_DIR;
    const struct
    {
        std::string exe, extra;
        std::vector<std::string> roots;
    } cases[] = {
        {m_dir + "/usr/games/tilequill", "", {m_dir + "/usr/share/games/tilequill/"}},
        {m_dir + "/usr/games/tilequill",
         m_dir + "/mods",
         {m_dir + "/mods/", m_dir + "/usr/share/games/tilequill/"}},
        {build + "/host/tilequill", "", {build + "/", source + "/"}},
        {build + "/tests/verev_tests", m_dir + "/mods/", {m_dir + "/mods/", build + "/", source + "/"}},
        {"", m_dir + "/mods", {m_dir + "/mods/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::FileUtils::searchRootsFor(c.exe, c.extra), c.roots) << c.exe;
    // A program away from both its share directory and the build tree only has the install
    // prefix this build was made for, when that holds the content.
    for (const std::string& root : eng::FileUtils::searchRootsFor(m_dir + "/opt/game/games/tilequill", ""))
    {
        EXPECT_EQ(root.find(build), std::string::npos) << root;
        EXPECT_NE(root.find("/share/games/tilequill/"), std::string::npos) << root;
        EXPECT_EQ(root.find(m_dir), std::string::npos) << root;
    }
}

TEST_F(FileUtilsTest, DocumentsDirectoryDefaultsOverridesAndCreation)
{
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable.
    const std::string savedXdg = oldXdg ? oldXdg : "";

    setenv("XDG_DATA_HOME", (m_dir + "/xdg").c_str(), 1);
    fu->setWritablePath("");
    EXPECT_EQ(fu->getWritablePath(), m_dir + "/xdg/tilequill/");
    struct stat st;
    EXPECT_EQ(::stat((m_dir + "/xdg/tilequill").c_str(), &st), 0);

    // XDG_DATA_HOME is still set at this point, so the result shows that TILEQUILL_DATA_DIR takes
    // precedence over it.
    setenv("TILEQUILL_DATA_DIR", (m_dir + "/explicit/deep").c_str(), 1);
    fu->setWritablePath("");
    EXPECT_EQ(fu->getWritablePath(), m_dir + "/explicit/deep/");
    EXPECT_EQ(::stat((m_dir + "/explicit/deep").c_str(), &st), 0);

    fu->setWritablePath(m_dir + "/set");
    EXPECT_EQ(fu->getWritablePath(), m_dir + "/set/");

    // Neither override: the home directory's data folder (a stand-in home here).
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    unsetenv("TILEQUILL_DATA_DIR");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (m_dir + "/home").c_str(), 1);
    fu->setWritablePath("");
    EXPECT_EQ(fu->getWritablePath(), m_dir + "/home/.local/share/tilequill/");
    EXPECT_EQ(::stat((m_dir + "/home/.local/share/tilequill").c_str(), &st), 0);
    setenv("HOME", savedHome.c_str(), 1);
    if (!savedXdg.empty())
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

// Without HOME (unset, or empty) the home folder is the account's own from the password
// database: never a folder under the working directory.
TEST_F(FileUtilsTest, HomeWithoutHOMEIsTheAccountsOwn)
{
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    for (const char* home : {static_cast<const char*>(nullptr), ""})
    {
        if (home)
            setenv("HOME", home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(eng::FileUtils::homeDirectory(), entry->pw_dir) << (home ? "empty" : "unset");
    }
    setenv("HOME", (m_dir + "/h").c_str(), 1);
    EXPECT_EQ(eng::FileUtils::homeDirectory(), m_dir + "/h");
    setenv("HOME", savedHome.c_str(), 1);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What may be planted where the game writes, against each way it writes: nothing is written
// through a link or into a pipe, nothing waits, and each refusal says what was there. A file
// with other names is refused for appending; replacing it only takes the name over.
TEST_F(FileUtilsTest, WritersNeverFollowLinksNorWaitOnPipesAndWriteOnlyRegularFiles)
{
    const std::string victim = m_dir + "/victim.txt";
    const std::string at = m_dir + "/target";
    int reader = -1; // the read end the test holds on a pipe, so a wrong write would not wait
    const struct
    {
        const char* name;
        std::function<bool()> plant;
        const char* append;  // refusal of openForAppend, "" when it may write
        const char* replace; // refusal of openReplacing and writeFileAtomically, "" when they may
    } plants[] = {
        {"nothing there", [] { return true; }, "", ""},
        {"a regular file", [&] { return std::ofstream(at) << "old", true; }, "", ""},
        {"a link to another file", [&] { return ::symlink(victim.c_str(), at.c_str()) == 0; },
         "it is a symbolic link", "it is a symbolic link"},
        {"a link to /dev/full", [&] { return ::symlink("/dev/full", at.c_str()) == 0; },
         "it is a symbolic link", "it is a symbolic link"},
        {"a hard link to another file", [&] { return ::link(victim.c_str(), at.c_str()) == 0; },
         "it has other names (a hard link)", ""},
        {"a named pipe without a reader", [&] { return ::mkfifo(at.c_str(), 0644) == 0; },
         "not a regular file (a named pipe)", "not a regular file (a named pipe)"},
        {"a named pipe with a reader",
         [&]
         {
             if (::mkfifo(at.c_str(), 0644) != 0)
                 return false;
             reader = ::open(at.c_str(), O_RDONLY | O_NONBLOCK);
             return reader >= 0;
         },
         "not a regular file (a named pipe)", "not a regular file (a named pipe)"},
        {"a folder", [&] { return ::mkdir(at.c_str(), 0755) == 0; }, "it is a folder", "it is a folder"},
    };
    const struct
    {
        const char* name;
        bool appends;
        std::function<bool(std::string&)> write; // false with the reason
    } writers[] = {
        {"openForAppend", true,
         [&](std::string& why)
         {
             const int fd = eng::FileUtils::openForAppend(at, &why);
             return fd >= 0 && ::write(fd, "new", 3) == 3 && ::close(fd) == 0;
         }},
        {"openReplacing", false,
         [&](std::string& why)
         {
             const int fd = eng::FileUtils::openReplacing(at, &why);
             return fd >= 0 && ::write(fd, "new", 3) == 3 && ::close(fd) == 0;
         }},
        {"writeFileAtomically", false,
         [&](std::string& why) { return eng::FileUtils::writeFileAtomically(at, "new", 3, &why); }},
    };
    for (const auto& w : writers)
        for (const auto& p : plants)
        {
            std::ofstream(victim) << "the player's own file";
            ASSERT_TRUE(p.plant()) << p.name;
            std::string why;
            const bool wrote = w.write(why);
            const std::string refusal = w.appends ? p.append : p.replace;
            const std::string label = std::string(w.name) + ", " + p.name;
            EXPECT_EQ(wrote, refusal.empty()) << label << ": " << why;
            if (!refusal.empty())
            {
                EXPECT_EQ(why, refusal) << label;
            }
            EXPECT_EQ(ReadAll(victim), "the player's own file") << label;
            if (wrote)
            {
                const bool kept = w.appends && std::string(p.name) == "a regular file";
                EXPECT_EQ(ReadAll(at), std::string(kept ? "old" : "") + "new") << label;
            }
            if (reader >= 0)
            {
                char byte;
                EXPECT_LE(::read(reader, &byte, 1), 0) << label << ": nothing reaches the pipe";
                ::close(reader);
                reader = -1;
            }
            std::error_code ec;
            std::filesystem::remove_all(at, ec);
            // No side file is left beside it.
            for (const auto& entry : std::filesystem::directory_iterator(m_dir))
                EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << label;
        }
}

// Side files have names of their own: two at once never share one, and a name that is taken
// (a planted file or link) is passed over, never opened.
TEST_F(FileUtilsTest, SideFilesHaveFreshNames)
{
    const std::string target = m_dir + "/tquill1.dat";
    std::string first, second;
    const int a = eng::FileUtils::createSideFile(target, first, nullptr);
    const int b = eng::FileUtils::createSideFile(target, second, nullptr);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    for (const std::string& side : {first, second})
        EXPECT_TRUE(eng::FileUtils::isSideFileName(side.substr(side.rfind('/') + 1), "tquill1.dat")) << side;
    EXPECT_TRUE(eng::FileUtils::commitSideFile(a, first, target, nullptr));
    EXPECT_TRUE(eng::FileUtils::commitSideFile(b, second, target, nullptr));
    struct stat st;
    EXPECT_NE(::lstat(first.c_str(), &st), 0);
    EXPECT_NE(::lstat(second.c_str(), &st), 0);
    // Not side files of it: other names, other targets, a middle that is no process and serial.
    for (const char* name : {"tquill1.dat", "tquill1.dat.bak", "tquill1.dat.1-.new", "tquill1.dat.-1.new",
                             "tquill1.dat.a-1.new", "backup_tquill1.dat.1-1.new", "tquill1.dat..new"})
        EXPECT_FALSE(eng::FileUtils::isSideFileName(name, "tquill1.dat")) << name;
    EXPECT_TRUE(eng::FileUtils::isSideFileName("tquill1.dat.new", "tquill1.dat"));
}

} // namespace
