// The maker's tool: status lines it writes are read back by the game as meant, and every
// line the game would read differently (or refuse) is refused; grants are held to the
// range the game keeps.

#include "ProcessSupport.h"
#include "ServerFixture.h"

#include "server/ServerFiles.h"

using namespace tqtest;

namespace
{

// Runs the maker's tool as a child process in a scratch folder and compares its exit code, its
// printed text and the files it leaves with what is expected. Each test passes an argument vector
// through the fixture, which sends both output streams of the run to one file that is read back
// for checks and failure messages. Status text the tool wrote is also fed to the game's own
// parser, so writer and reader are held to the same meaning. Refusals must leave no new file and
// no changed one.
class ServerToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tq_tool_XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The one picture in the served folder: news lines naming news/a.png pass a --root check,
        // news/b.png does not.
        WriteWholeFile(m_dir + "/www/news/a.png", "png");
    }
    void TearDown() override
    {
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Returns the tool's exit code, or -1 when it could not start or overran the time limit, which
    // matches no code expected here. Each run truncates out.txt, so Output() shows the latest run
    // only.
    int Tool(const std::vector<std::string>& args)
    {
        return RunProgram(TQ_SERVERTOOL, args, m_dir + "/out.txt");
    }
    std::string Output() { return ReadWholeFile(m_dir + "/out.txt"); }

    std::string m_dir;
};

TEST_F(ServerToolTest, StatusFilesItWritesAreReadAsMeant)
{
    const std::string file = m_dir + "/www/status/status.php";
    ASSERT_EQ(Tool({"status", "--out", file, "--root", m_dir + "/www", "--news", "3,news/a.png,news",
                    "--link-news", "4,news/a.png,promo,https://example.org/a?b=1,c", "--software",
                    "forced,12", "--software", "optional,250", "--os-forced", "5.0.0,90", "--os-optional",
                    "4.4.0,91", "--data", "42,phrases,levels,art"}),
              0)
        << Output();
    std::string text = ReadWholeFile(file);
    // A device on system 6 with build 100 meets both system lines, 5.0.0 and 4.4.0. The builds
    // expected are therefore theirs, 90 and 91, not the 12 and 250 of the general software lines.
    SStatusDevice device;
    device.osMajor = 6;
    device.applicationBuild = 100;
    SStatusState state;
    SStatusOutcome outcome;
    ApplyStatusText(text.data(), text.size(), device, state, outcome);
    EXPECT_EQ(state.newsNumber, 4);
    EXPECT_TRUE(state.hasNewsLink);
    // The comma inside the address must survive: the link runs on past it, so ",c" is part of the
    // link and not a further field.
    EXPECT_EQ(state.newsLink, "https://example.org/a?b=1,c");
    EXPECT_EQ(state.forcedBuild, 90);
    EXPECT_EQ(state.optionalBuild, 91);
    EXPECT_EQ(state.dataBuild, 42);
    ASSERT_EQ(outcome.pictures.size(), 2u);
    EXPECT_TRUE(outcome.refused.empty());
    EXPECT_EQ(Tool({"check", file, "--root", m_dir + "/www", "--os", "6.0.0", "--build", "100"}), 0)
        << Output();
    EXPECT_NE(Output().find("data build 42"), std::string::npos) << Output();
}

TEST_F(ServerToolTest, LinesTheGameWouldReadDifferentlyAreRefused)
{
    const std::string file = m_dir + "/status.php";
    // Exit code 1 stands for a refused value, 64 for an option the tool does not know. Every row
    // needs at least two strings, since the failure messages read line[0] and line[1].
    const struct
    {
        std::vector<std::string> line;
        int exitCode;
    } cases[] = {
        {{"--news", "1,news/it's.png,news"}, 1},     // an apostrophe ends the field
        {{"--news", "1,news/a.png,my news"}, 1},     // white space ends the folder
        {{"--news", "1,../../tquill1.dat,news"}, 1}, // outside the download folder
        {{"--news", "1,news/a.png,/tmp"}, 1},
        {{"--news", "x,news/a.png,news"}, 1},
        {{"--news", "1,news/" + std::string(300, 'a') + ".png,news"}, 1}, // cut at 255
        {{"--link-news", "1,news/a.png,news,https://a b"}, 1},
        {{"--software", "sometimes,3"}, 1},
        {{"--software", "optional,99999999999"}, 1},
        {{"--os-forced", "5.0,90"}, 1},
        {{"--data", "42,a,b"}, 1},
        {{"--data", "42,a\nb,c,d"}, 1},
        {{"--colour", "red"}, 64},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args{"status", "--out", file};
        args.insert(args.end(), c.line.begin(), c.line.end());
        EXPECT_EQ(Tool(args), c.exitCode) << c.line[0] << " " << c.line[1] << ": " << Output();
        // All rows share one output path, so a file written by one wrongly accepted row makes the
        // rows after it fail here too.
        EXPECT_FALSE(std::filesystem::exists(file)) << c.line[1];
    }
    // A picture the served folder does not hold.
    EXPECT_EQ(Tool({"status", "--out", file, "--root", m_dir + "/www", "--news", "1,news/b.png,news"}), 1);
    // More news than a check fetches: refused when written, named when checked.
    std::vector<std::string> many = {"status", "--out", file};
    std::string text;
    // Builds one line more than the limit, both as arguments and as the text the tool would have
    // to write. The message checked below spells out the limit as 4, so five lines leave 1 beyond
    // it; changing the constant means changing that text.
    for (size_t i = 1; i <= kMaxNewsPicturesPerCheck + 1; ++i)
    {
        many.insert(many.end(), {"--news", std::to_string(i) + ",news/n" + std::to_string(i) + ".png,news"});
        text += "news," + std::to_string(i) + ",news/n" + std::to_string(i) + ".png,news\n";
    }
    EXPECT_EQ(Tool(many), 1) << Output();
    EXPECT_FALSE(std::filesystem::exists(file));
    WriteWholeFile(file, text);
    EXPECT_EQ(Tool({"check", file}), 1);
    EXPECT_NE(Output().find("1 news lines beyond the last 4 are never fetched"), std::string::npos)
        << Output();

    // A file written by hand with a line the game ignores fails the check.
    WriteWholeFile(file, "news,1,news/a.png,news\r\nnews,2,../x.png,news\r\nhello\r\n");
    EXPECT_EQ(Tool({"check", file}), 1);
    EXPECT_NE(Output().find("line 2: refused"), std::string::npos) << Output();
    EXPECT_NE(Output().find("line 3: ignored"), std::string::npos) << Output();
}

TEST_F(ServerToolTest, GrantsAreWrittenForATrackingIdWithinTheCoinRange)
{
    const std::string root = m_dir + "/www";
    ASSERT_EQ(Tool({"grant", root, "9f1c2d3e0a4b4c5d8e6f7a8b9c0d1e2f", "--coins", "500", "--analytics", "0"}),
              0)
        << Output();
    // The id was given in lower case, yet the file name is upper case.
    const std::string file = root + "/support_files/9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F.txt";
    EXPECT_EQ(ReadWholeFile(file), "coins,500\nanalytics,0\n");
    EXPECT_EQ(Tool({"check-support", file}), 0) << Output();
    EXPECT_NE(Output().find("coins set to 500"), std::string::npos);

    // Most rows name the player already granted above, so a wrongly accepted one would show as a
    // change in that file. The row just over the coin limit adds 1LL to compute in 64 bits, where
    // an int sum could overflow.
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"grant", root, "../../etc/passwd", "--coins", "5"}, 1},
        {{"grant", root, "9F1C2D3E", "--coins", "5"}, 1},
        {{"grant", root, "9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F", "--coins", "-5"}, 1},
        {{"grant", root, "9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F", "--coins",
          std::to_string(kMaxSupportCoins + 1LL)},
         1},
        {{"grant", root, "9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F", "--add-coins", "12x"}, 1},
        {{"grant", root, "9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F"}, 64},
        {{"grant", root, "9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F", "--gems", "5"}, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tool(c.args), c.exitCode) << c.args[2] << ": " << Output();
    EXPECT_EQ(ReadWholeFile(file), "coins,500\nanalytics,0\n"); // untouched by the refusals
    // The arguments are valid but folders cannot be created under /proc, so this failure to write
    // gets its own code, 2, apart from 1 and 64.
    EXPECT_EQ(Tool({"grant", "/proc/no/such/place", "9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F", "--coins", "5"}), 2);
}

} // namespace
