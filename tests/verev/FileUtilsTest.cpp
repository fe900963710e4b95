// The engine's file utilities as the library uses them: search roots, documents directory
// and the environment overrides.

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace
{

class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tq_futil_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fu = eng::FileUtils::getInstance();
    }
    void TearDown() override
    {
        unsetenv("TILEQUILL_DATA_DIR");
        unsetenv("TILEQUILL_ASSET_ROOT");
        fu->setWritablePath("");
        fu->resetSearchRoots();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        std::string path = m_dir + "/" + relative;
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
    Write("usr/bin/tilequill", "program");
    Write("usr/share/tilequill/assets/data/categories.txt", "1");
    Write("opt/game/bin/tilequill", "a copy without its content");
    const std::string build = TQ_BINARY_DIR, source = TQ_SOURCE_DIR;
    const struct
    {
        std::string exe, extra;
        std::vector<std::string> roots;
    } cases[] = {
        {m_dir + "/usr/bin/tilequill", "", {m_dir + "/usr/share/tilequill/"}},
        {m_dir + "/usr/bin/tilequill", m_dir + "/mods", {m_dir + "/mods/", m_dir + "/usr/share/tilequill/"}},
        {build + "/host/tilequill", "", {build + "/", source + "/"}},
        {build + "/tests/verev_tests", m_dir + "/mods/", {m_dir + "/mods/", build + "/", source + "/"}},
        {"", m_dir + "/mods", {m_dir + "/mods/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::FileUtils::searchRootsFor(c.exe, c.extra), c.roots) << c.exe;
    // A program away from both its share directory and the build tree only has the install
    // prefix this build was made for, when that holds the content.
    for (const std::string& root : eng::FileUtils::searchRootsFor(m_dir + "/opt/game/bin/tilequill", ""))
    {
        EXPECT_EQ(root.find(build), std::string::npos) << root;
        EXPECT_NE(root.find("/share/tilequill/"), std::string::npos) << root;
    }
}

TEST_F(FileUtilsTest, DocumentsDirectoryDefaultsOverridesAndCreation)
{
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";

    setenv("XDG_DATA_HOME", (m_dir + "/xdg").c_str(), 1);
    fu->setWritablePath("");
    EXPECT_EQ(fu->getWritablePath(), m_dir + "/xdg/tilequill/");
    struct stat st;
    EXPECT_EQ(::stat((m_dir + "/xdg/tilequill").c_str(), &st), 0);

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

} // namespace
