// CKvFile: directories, copying, writing, path creation, extensions and field readers.

#include "KvFile.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// Exercises CKvFile on real files in a scratch folder, with the engine's writable path and search
// root pointed into it. CKvFile caches the directories it gets from the engine, so every change of
// the engine's paths has to be followed by ResetPaths before it is seen. The fixture does this on
// both sides of each test, which keeps later tests away from a deleted folder. The extension and
// reader tests need no files and use no fixture.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tq_file_XXXXXX";
        // mkdtemp writes the real name into the array, which is why pattern is not a pointer to a
        // literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Only named here, not created: the documents test expects GetDocPath to make it.
        eng::FileUtils::getInstance()->setWritablePath(m_dir + "/docs");
        eng::FileUtils::getInstance()->setSearchRoots({m_dir + "/root"});
        CKvFile::ResetPaths();
    }
    void TearDown() override
    {
        eng::FileUtils::getInstance()->setWritablePath("");
        eng::FileUtils::getInstance()->resetSearchRoots();
        // Comes after the engine's paths are restored; the other way round, a query in between
        // could cache the scratch folder again.
        CKvFile::ResetPaths();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    static void Write(const std::string& path, const std::string& content)
    {
        // The temporary stream closes at the end of the statement, so the content is on file for
        // the next line. It makes no folders: the parent must exist.
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators deliver raw bytes, so white space and zero bytes survive. A
        // missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool IsDir(const std::string& path)
    {
        struct stat st;
        // False for a plain file as well as for a missing path.
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    std::string m_dir;
};

TEST_F(FileTest, DocumentsDirectoryIsCreatedAndCached)
{
    // The path is expected with a closing slash, although the engine was given it without one;
    // file names are simply appended.
    const std::string docs = m_dir + "/docs/";
    EXPECT_STREQ(CKvFile::GetDocPath(), docs.c_str());
    EXPECT_TRUE(IsDir(docs));
    char path[CKvFile::kPathSize];
    // On success the caller's own buffer is returned, and null when the path does not fit.
    EXPECT_EQ(CKvFile::GetFileWithDocPath(path, "tquill1.dat"), path);
    EXPECT_EQ(std::string(path), docs + "tquill1.dat");
    // Downloads have a folder of their own inside the documents directory.
    EXPECT_EQ(std::string(CKvFile::GetDownloadContentPath()), docs + "downloads/");
    CKvFile::GetFileWithDownloadContentPath(path, "data/x.txt");
    EXPECT_EQ(std::string(path), docs + "downloads/data/x.txt");

    // Cached: a later change of the engine's directory shows only after a reset.
    eng::FileUtils::getInstance()->setWritablePath(m_dir + "/other");
    EXPECT_STREQ(CKvFile::GetDocPath(), docs.c_str());
    CKvFile::ResetPaths();
    EXPECT_EQ(std::string(CKvFile::GetDocPath()), m_dir + "/other/");
    EXPECT_NE(CKvFile::GetCachePath()[0], '\0');

    // Paths are never cut: the string forms hold any length, and a buffer too small for the
    // path is left empty (null result), never filled with a shorter, different path.
    const std::string longName(400, 'n');
    const std::string other = m_dir + "/other/";
    EXPECT_EQ(CKvFile::GetFileWithDocPath(longName.c_str()), other + longName);
    EXPECT_EQ(CKvFile::GetFileWithDownloadContentPath(longName.c_str()),
              other + CKvFile::kDownloadFolder + longName);
    char small[CKvFile::kPathSize + 8];
    std::memset(small, '#', sizeof(small));
    // No size is passed, yet the call fails although small is a little larger than kPathSize; the
    // call below passes the real size and fails too.
    EXPECT_EQ(CKvFile::GetFileWithDocPath(small, longName.c_str()), nullptr);
    EXPECT_STREQ(small, "");
    // Only the terminator was written; the byte after it still has the fill character.
    EXPECT_EQ(small[1], '#');
    EXPECT_EQ(CKvFile::GetFileWithDownloadContentPath(small, longName.c_str(), sizeof(small)), nullptr);
    EXPECT_STREQ(small, "");
}

TEST_F(FileTest, ResourcePathsAndExistence)
{
    // Write needs the folder to exist, so it is made first.
    ASSERT_TRUE(CKvFile::CreatePath((m_dir + "/root/assets/data").c_str()));
    Write(m_dir + "/root/assets/data/a.txt", "x");
    char path[CKvFile::kPathSize];
    CKvFile::GetFileWithResPath(path, "assets/data/a.txt");
    EXPECT_EQ(std::string(path), m_dir + "/root/assets/data/a.txt");
    CKvFile::GetFileWithResPath(path, "assets/data/missing.txt");
    // A resource that no search root holds gives an empty path, not a guessed one.
    EXPECT_STREQ(path, "");
    EXPECT_TRUE(CKvFile::Exists("assets/data/a.txt"));
    // Exists takes absolute paths as well as names below a search root; null counts as missing.
    EXPECT_TRUE(CKvFile::Exists((m_dir + "/root/assets/data/a.txt").c_str()));
    EXPECT_FALSE(CKvFile::Exists("assets/data/missing.txt"));
    EXPECT_FALSE(CKvFile::Exists(nullptr));
    EXPECT_FALSE(CKvFile::IsCloudAvailable());
}

TEST_F(FileTest, CopyReplacesWholeContentAndNeverLeavesAPartialFile)
{
    const std::string src = m_dir + "/src", dst = m_dir + "/dst";
    Write(src, "");
    // The old content is longer than the new, so a copy that did not truncate would leave its tail
    // behind.
    Write(dst, "old content that is longer");
    EXPECT_TRUE(CKvFile::copyFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(Read(dst), "");

    // Because 7 is odd, i * 7 runs through all 256 byte values, zero included, so a copy that
    // treats the data as text would be noticed.
    std::string big(100000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    Write(src, big);
    EXPECT_TRUE(CKvFile::copyFile(src.c_str(), dst.c_str()));
    EXPECT_EQ(Read(dst), big);

    EXPECT_FALSE(CKvFile::copyFile((m_dir + "/nope").c_str(), dst.c_str()));
    // The copy does not create missing folders for its destination.
    EXPECT_FALSE(CKvFile::copyFile(src.c_str(), (m_dir + "/no/such/dir/file").c_str()));
    // Reading a directory fails after the destination was opened: it is removed again.
    const std::string partial = m_dir + "/partial";
    EXPECT_FALSE(CKvFile::copyFile(m_dir.c_str(), partial.c_str()));
    EXPECT_FALSE(std::ifstream(partial).good());
}

TEST_F(FileTest, MemoryToFile)
{
    const std::string path = m_dir + "/mem";
    const unsigned char data[] = {1, 2, 0, 4};
    EXPECT_TRUE(CKvFile::copyMemToFile(path.c_str(), data, 4));
    // The length is given because the third byte is zero and would otherwise end the string after
    // two bytes.
    EXPECT_EQ(Read(path), std::string("\x01\x02\x00\x04", 4));
    // A length of zero is a success that empties the existing file.
    EXPECT_TRUE(CKvFile::copyMemToFile(path.c_str(), data, 0));
    EXPECT_EQ(Read(path), "");
    EXPECT_FALSE(CKvFile::copyMemToFile((m_dir + "/no/dir/mem").c_str(), data, 4));
}

TEST_F(FileTest, CreatePathMakesEveryComponent)
{
    // Doubled slashes and the one at the end count as separators only and yield no empty
    // components.
    const std::string doubled = m_dir + "//a//b/c/";
    EXPECT_TRUE(CKvFile::CreatePath(doubled.c_str()));
    EXPECT_TRUE(IsDir(m_dir + "/a/b/c"));
    EXPECT_TRUE(CKvFile::CreatePath((m_dir + "/a/b/c/d").c_str())); // the last part is a directory too
    EXPECT_TRUE(IsDir(m_dir + "/a/b/c/d"));
    EXPECT_TRUE(CKvFile::CreateDir((m_dir + "/a").c_str())); // already there
    EXPECT_FALSE(CKvFile::CreatePath(nullptr));

    Write(m_dir + "/file", "x");
    // An existing entry counts as success only if it is a directory; a plain file of that name is
    // a failure, both here and halfway along a path.
    EXPECT_FALSE(CKvFile::CreateDir((m_dir + "/file").c_str()));
    EXPECT_FALSE(CKvFile::CreatePath((m_dir + "/file/sub").c_str()));
}

TEST(FileExt, TextAfterTheLastDot)
{
    // The search covers the whole path and gives slashes no special role, so a dot in a folder
    // name counts: "dir.v2/readme" yields "v2/readme". No dot, or nothing after it, gives an empty
    // string.
    const struct
    {
        const char* path;
        const char* ext;
    } cases[] = {
        {"shot.png", "png"}, {"a.tar.gz", "gz"}, {"dir.v2/readme", "v2/readme"},
        {"noext", ""},       {"trailing.", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CKvFile::GetExt(c.path), c.ext) << c.path;
}

TEST(FileReaders, LittleEndianFromAnyAddress)
{
    // From index 1 the bytes 78 56 34 12 read as 0x12345678, and from index 5 FE FF FF FF read as
    // -2. Index 9 holds 2 and index 10 holds 0.
    unsigned char raw[16] = {0xAA, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x00};
    // One byte past the start, so a four-byte field here is not aligned for an int in at least one
    // of the reads from raw + 1 and raw + 5's neighbours; the readers must not depend on
    // alignment.
    unsigned char* odd = raw + 1;
    int i = 0;
    // Every reader returns the address just behind its field, so calls can be chained through a
    // record.
    EXPECT_EQ(CKvFile::ReadInt(odd, &i), odd + 4);
    EXPECT_EQ(i, 0x12345678);
    EXPECT_EQ(CKvFile::ReadInt(raw + 5, &i), raw + 9);
    EXPECT_EQ(i, -2);

    long l = 0;
    unsigned long ul = 0;
    // A long takes four bytes in the file even where the type has eight. The signed reader must
    // extend the sign to give -2, while the unsigned one gives 0xFFFFFFFE from the same bytes.
    EXPECT_EQ(CKvFile::ReadLong(raw + 5, &l), raw + 9);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(CKvFile::ReadUnsignedLong(raw + 5, &ul), raw + 9);
    EXPECT_EQ(ul, 0xFFFFFFFEul);
    EXPECT_EQ(CKvFile::ReadDWord(odd, &ul), odd + 4);
    EXPECT_EQ(ul, 0x12345678ul);

    bool b = false;
    char c = 0;
    unsigned char uc = 0;
    EXPECT_EQ(CKvFile::ReadBool(raw + 9, &b), raw + 10);
    EXPECT_TRUE(b); // any non-zero byte is true
    EXPECT_EQ(CKvFile::ReadChar(raw, &c), raw + 1);
    // Where char is signed, 0xAA is negative; the cast makes the comparison hold on either kind of
    // platform.
    EXPECT_EQ(static_cast<unsigned char>(c), 0xAA);
    EXPECT_EQ(CKvFile::ReadUnsignedChar(raw + 10, &uc), raw + 11);
    EXPECT_EQ(uc, 0);
    EXPECT_EQ(CKvFile::g_nSizeOfLong, 4);
}

} // namespace
