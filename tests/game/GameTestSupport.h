// Shared fixture of the game tests: a private documents directory and asset root per test,
// a fixed clock and seed, and an empty host.
#pragma once

#include "Globals.h"
#include "KvFile.h"
#include "KvHostBridge.h"
#include "KvNotice.h"
#include "KvScreen.h"
#include "KvUtils.h"

#include "engine/FileUtils.h"
#include "engine/Ref.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tqtest
{

// This suite's fixtures folder (named from the source tree, which every suite knows).
inline std::string FixturePath(const std::string& name)
{
    return std::string(TQ_SOURCE_DIR) + "/tests/game/fixtures/" + name;
}

inline std::string MakeTempDir(const char* tag)
{
    std::string pattern = std::string("/tmp/tq_") + tag + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* dir = mkdtemp(buf.data());
    return dir ? std::string(dir) : std::string();
}

inline void RemoveTree(const std::string& dir)
{
    if (dir.size() > 8 && dir.rfind("/tmp/tq_", 0) == 0)
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::string dir = path.substr(0, path.rfind('/'));
    eng::FileUtils::createDirectories(dir);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

// Each test gets its own documents directory (docs/) and asset root (root/assets/...).
class GameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_base = MakeTempDir("game");
        ASSERT_FALSE(m_base.empty());
        m_docs = m_base + "/docs/";
        m_root = m_base + "/root/";
        eng::FileUtils::createDirectories(m_root + "assets");
        eng::FileUtils::getInstance()->setWritablePath(m_docs);
        eng::FileUtils::getInstance()->setSearchRoots({m_root});
        CKvFile::ResetPaths();
        CKvHostBridge::Clear();
        KvSetTimeInSeconds(1700000000u);
        srand48(1234);
    }
    void TearDown() override
    {
        // Notices a test caused (a failed save) go, with the nodes and pictures they made.
        CKvNotice::Clear();
        eng::AutoreleasePool::getInstance()->clear();
        KvPurgeData(7);
        KvClearTimeInSeconds();
        CKvHostBridge::Clear();
        eng::FileUtils::getInstance()->resetSearchRoots();
        eng::FileUtils::getInstance()->setWritablePath("");
        CKvFile::ResetPaths();
        RemoveTree(m_base);
    }

    std::string DocPath(const std::string& name) const { return m_docs + name; }
    // Fourteen small phrase lists in the order of the category keys (the daily list first).
    void WriteCategoryFixture() const
    {
        std::string list;
        for (int k = 0; k < kNumCategories; ++k)
        {
            std::string file = std::string(g_pMapImageFiles[k]) + ".txt";
            list += "Category " + std::to_string(k) + "," + file + "\n";
            std::string phrases;
            for (int i = 0; i < 6; ++i)
                phrases += std::to_string(k == 0 ? 1 + i % 13 : k) + ",phrase " + std::to_string(i) + " of " +
                           std::to_string(k) + "\n";
            WriteAsset("assets/data/" + file, phrases);
        }
        WriteAsset("assets/data/categories.txt", list);
    }
    void WriteAsset(const std::string& relative, const std::string& content) const
    {
        WriteFile(m_root + relative, content);
    }

    std::string m_base;
    std::string m_docs;
    std::string m_root;
};

} // namespace tqtest
