// The library logger: the mask, the daily file, prefixes, channels, line state and stamps.

#include "KvFile.h"
#include "KvLog.h"

#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Runs the logger against a fresh temporary directory for each test and checks what lands on disk
// or on stderr. SetUp makes that directory the writable path and puts the logger's global mask,
// output switch, stamp flag and indent level into a known state; TearDown resets most of them and
// deletes the directory. The tests then set the globals directly, call the logging functions and
// read the result back through the helpers. Those globals are shared by the whole process, so a
// test that leaves one changed would affect the next without this reset.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tq_log_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = std::string(pattern) + "/";
        eng::FileUtils::getInstance()->setWritablePath(m_dir);
        CKvFile::ResetPaths();
        DebugShutdown();
        VeRev::g_nLogLevel = 0;
        VeRev::g_bLogOutputOn = true;
        VeRev::g_bAddTimeStamp = false;
        CKvIndent::g_IndentLevel = 0;
    }
    void TearDown() override
    {
        KvLimitLogFiles(-1, 0);
        DebugShutdown();
        VeRev::g_nLogLevel = 0;
        VeRev::g_bAddTimeStamp = false;
        CKvIndent::g_IndentLevel = 0;
        eng::FileUtils::getInstance()->setWritablePath("");
        CKvFile::ResetPaths();
        // With an error_code, remove_all reports a failure through it instead of throwing, so a
        // directory that can't be deleted doesn't fail the test.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string TodayName() const
    {
        // Works out the expected name independently of the logger, from local time. tm_year counts
        // from 1900 and tm_mon from 0, so 131, 2 and 5 give kv_log_2031_03_05.txt.
        time_t now = std::time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        char name[64];
        std::snprintf(name, sizeof(name), "kv_log_%4d_%02d_%02d.txt", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
        return name;
    }
    std::string Today() const
    {
        // A file that doesn't exist reads as an empty string. Tests call this without closing the
        // log first, so the logger's text must already have reached the file.
        std::ifstream in(m_dir + TodayName());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int FileCount() const
    {
        int n = 0;
        DIR* d = opendir(m_dir.c_str());
        // A directory that can't be opened ends the loop at once and counts as 0. Names starting
        // with a dot are skipped, which also leaves out the "." and ".." entries.
        while (dirent* e = d ? readdir(d) : nullptr)
            if (e->d_name[0] != '.')
                ++n;
        if (d)
            closedir(d);
        return n;
    }
    std::string m_dir;
};

TEST_F(LogTest, NothingIsWrittenWithTheInitialMask)
{
    DebugLog("debug %d\n", 1);
    DebugLogInfo("info\n");
    DebugLogWarning("warning\n");
    DebugLogError("error\n");
    for (int ch = 0; ch < 8; ++ch)
        DebugLogChannel(ch, "channel\n");
    EXPECT_EQ(FileCount(), 0);
    EXPECT_EQ(VeRev::g_hDefaultLogFile, nullptr);
}

TEST_F(LogTest, MaskSelectsLinesAndPrefixes)
{
    // Shifting the channel 0 bit by 3 selects channel 3 alone, which is why the line for channel 2
    // below must be missing.
    VeRev::g_nLogLevel = VeRev::kLogDebug | VeRev::kLogWarning | (VeRev::kLogChannel0 << 3);
    DebugLog("plain %s\n", "line");
    DebugLogInfo("skipped\n");
    DebugLogWarning("careful %d\n", 2);
    DebugLogError("skipped\n");
    DebugLogChannel(3, "three\n");
    DebugLogChannel(2, "skipped\n");
    // With -1 every mask bit is set, so channels 8 and -1 can only be dropped by a range check,
    // not by the mask.
    VeRev::g_nLogLevel = -1;
    DebugLogChannel(8, "never\n");
    DebugLogChannel(-1, "never\n");
    DebugLogError("bad\n");
    DebugLogInfo("fyi\n");
    EXPECT_EQ(Today(), "plain line\n[WARNING] careful 2\n[CH:3] three\n[ERROR] bad\n[INFO] fyi\n");
    EXPECT_EQ(FileCount(), 1);
}

TEST_F(LogTest, OutputOffWritesNoFile)
{
    VeRev::g_nLogLevel = VeRev::kLogDebug;
    VeRev::g_bLogOutputOn = false;
    DebugLog("hidden\n");
    VeRev::g_bLogOutputOn = true;
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(LogTest, LinesContinueIndentAndStamp)
{
    VeRev::g_nLogLevel = VeRev::kLogDebug;
    // Without a newline the line stays open, and the next call must continue it with no tab
    // although the indent level has risen by then.
    DebugLog("start ");
    {
        CKvIndent indent;
        DebugLog("same line\n"); // no indentation mid-line
        DebugLog("indented\n");
    }
    VeRev::g_bAddTimeStamp = true;
    DebugLog("stamped ");
    DebugLog("not again\n");
    const std::string text = Today();
    const std::string head = "start same line\n\tindented\n";
    // This has to be an ASSERT: substr below throws if the text is shorter than the expected head.
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    const std::string tail = text.substr(head.size());
    // "%2d_%02d_%02d " then the text, no second stamp on the continued line.
    ASSERT_GE(tail.size(), 9u);
    // The stamp takes 2+1+2+1+2+1 = 9 characters, as in "14_05_09 ", so the underscores sit at 2
    // and 5 and the text begins at 9.
    EXPECT_EQ(tail[2], '_');
    EXPECT_EQ(tail[5], '_');
    EXPECT_EQ(tail.substr(9), "stamped not again\n");
}

TEST_F(LogTest, NamedFilesIgnoreTheMaskAndClose)
{
    // The mask is still 0 from SetUp, so these lines show that a named file doesn't depend on it.
    DebugLogToFile("extra.txt", "value %d\n", 5);
    DebugLogToFile("extra.txt", "more\n");
    std::ifstream in(m_dir + "extra.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "value 5\nmore\n");
    EXPECT_EQ(VeRev::g_hDefaultLogFile, nullptr);

    // Lines longer than the line buffer are cut, not overrun.
    VeRev::g_nLogLevel = VeRev::kLogInfo;
    DebugLogInfo("%s\n", std::string(5000, 'x').c_str());
    // 2047 is the size of the whole file, so anything written before the x characters counts
    // towards it.
    EXPECT_EQ(Today().size(), 2047u);
    EXPECT_TRUE(DebugInitialize());
}

TEST_F(LogTest, OnlyTheNewestDayLogsAreKeptAndTheDaysFileIsCapped)
{
    // Nine day logs of a fortnight, a file of the player's and one that only looks like a log.
    const char* const days[] = {"2020_01_01", "2020_01_02", "2020_01_03", "2020_01_05", "2020_01_08",
                                "2020_01_09", "2020_01_10", "2020_01_12", "2020_01_14"};
    for (const char* day : days)
        std::ofstream(m_dir + "kv_log_" + day + ".txt") << "old\n";
    std::ofstream(m_dir + "tquill1.dat") << "save";
    std::ofstream(m_dir + "kv_log_notes.txt") << "mine";
    EXPECT_TRUE(KvLimitLogFiles(4, 200));
    // Of the nine days, indexes 5 to 8 (the 9th, 10th, 12th and 14th) are the four newest, and
    // gaps between dates don't matter.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(std::filesystem::exists(m_dir + "kv_log_" + days[i] + ".txt"), i >= 5) << days[i];
    EXPECT_TRUE(std::filesystem::exists(m_dir + "tquill1.dat"));
    EXPECT_TRUE(std::filesystem::exists(m_dir + "kv_log_notes.txt"));

    // The day's file takes lines up to its cap, then one line saying it is full.
    VeRev::g_nLogLevel = VeRev::kLogError;
    // Each line is 27 bytes, so seven make 189 and an eighth would pass 200; forty go far beyond
    // the cap.
    for (int i = 0; i < 40; ++i)
        DebugLogError("line %02d of the day\n", i);
    const std::string today = Today();
    // The extra 80 bytes leave room for the closing line that says the log is full.
    EXPECT_LE(today.size(), 200u + 80u);
    EXPECT_EQ(today.rfind("[ERROR] line 00 of the day\n", 0), 0u) << today;
    const size_t full = today.find("the log is full for today");
    EXPECT_NE(full, std::string::npos) << today;
    EXPECT_EQ(today.find("the log is full", full + 1), std::string::npos) << "said once";
    EXPECT_EQ(today.find("line 39"), std::string::npos);
}

// A link, a hard link or a pipe planted as the day's log: no line is written through it or
// into it, nothing waits, and stderr names the log and why it is not written (once).
TEST_F(LogTest, APlantedDaysLogIsNotWrittenAndIsNamed)
{
    const std::string victim = m_dir + "victim.txt";
    const std::string log = m_dir + TodayName();
    int reader = -1;
    const struct
    {
        const char* name;
        std::function<bool()> plant;
        const char* why;
    } plants[] = {
        {"a symbolic link", [&] { return ::symlink(victim.c_str(), log.c_str()) == 0; },
         "it is a symbolic link"},
        {"a hard link", [&] { return ::link(victim.c_str(), log.c_str()) == 0; },
         "it has other names (a hard link)"},
        {"a named pipe without a reader", [&] { return ::mkfifo(log.c_str(), 0644) == 0; },
         "not a regular file (a named pipe)"},
        {"a named pipe with a reader",
         [&]
         {
             // O_NONBLOCK lets the read end open at once although nobody is writing yet; a plain
             // open would wait here for a writer.
             reader = ::mkfifo(log.c_str(), 0644) == 0 ? ::open(log.c_str(), O_RDONLY | O_NONBLOCK) : -1;
             return reader >= 0;
         },
         "not a regular file (a named pipe)"},
    };
    VeRev::g_nLogLevel = VeRev::kLogError;
    for (const auto& p : plants)
    {
        // Rewritten for each round, and before planting, because a hard link needs an existing
        // target.
        std::ofstream(victim) << "the player's own file\n";
        ASSERT_TRUE(p.plant()) << p.name;
        testing::internal::CaptureStderr();
        DebugLogError("a masked line\n");
        KvReport("a reported line");
        DebugLogError("another line\n");
        const std::string err = testing::internal::GetCapturedStderr();
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's own file\n") << p.name;
        const std::string said = "the log " + log + " is not written: " + p.why;
        EXPECT_NE(err.find(said), std::string::npos) << p.name << "\n" << err;
        // Searches again from one past the first hit, so a second copy of the message in the same
        // round fails the test.
        EXPECT_EQ(err.find(said, err.find(said) + 1), std::string::npos) << "said once\n" << err;
        EXPECT_NE(err.find("a reported line"), std::string::npos) << "the report still reaches stderr";
        if (reader >= 0)
        {
            char byte;
            // An empty pipe gives 0 when no writer has it open and -1 when one does; a single
            // logged byte would give 1.
            EXPECT_LE(::read(reader, &byte, 1), 0) << p.name << ": nothing reaches the pipe";
            ::close(reader);
            reader = -1;
        }
        // The next round expects the complaint again, so the logger is shut down in between. The
        // planted name is then removed, because symlink, link and mkfifo all fail on an existing
        // name.
        DebugShutdown();
        std::remove(log.c_str());
    }
}

} // namespace
