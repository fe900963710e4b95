// The readers of the server's text files on their own: line splitting, the status grammar
// with its overrides and candidates, the support grammar, and the lines that are cut,
// ignored or refused.

#include "net/KvNet.h"
#include "server/ServerFiles.h"

#include <gtest/gtest.h>

namespace
{

// Runs one whole status text through ApplyStatusText and returns the state it leaves. The defaults
// are the common ground of these tests: system 6.0.1, application build 100 and data build 40, so
// an expected 40 means that no data line took effect. Pass outcome to see the pictures and
// refusals as well; with null they go into a local that is dropped.
SStatusState Status(const std::string& text, int major = 6, int minor = 0, int revision = 1,
                    int appBuild = 100, int dataBuild = 40, SStatusOutcome* outcome = nullptr)
{
    SStatusDevice device;
    device.osMajor = major;
    device.osMinor = minor;
    device.osRevision = revision;
    device.applicationBuild = appBuild;
    SStatusState state;
    state.dataBuild = dataBuild;
    SStatusOutcome local;
    // Both arms of the conditional are lvalues, so it yields a reference and the results land
    // directly in the caller's object, not in a copy.
    ApplyStatusText(text.data(), text.size(), device, state, outcome ? *outcome : local);
    return state;
}

TEST(ServerFiles, LinesAreSplitOnCrLfWhenTheFileHasOneElseOnLf)
{
    using Lines = std::vector<std::string>;
    const struct
    {
        // A std::string and not a char pointer, so that the row with a zero byte keeps all 7 of
        // its bytes and the splitter itself has to stop at the zero.
        std::string text;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb\r\nc", {"a\nb", "c"}}, // both kinds: only "\r\n" separates
        {"\n\na\n\n\nb", {"a", "b"}}, // empty lines are skipped
        {"a\r\n\r\n\r\nb", {"a", "b"}},
        {"a\rb\n", {"a\rb"}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}}, // nothing after a zero byte
        {"", {}},
        {"only", {"only"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitServerLines(c.text.data(), c.text.size()), c.lines) << c.text;
    // A null pointer gives no lines even when the length beside it says 5.
    EXPECT_TRUE(SplitServerLines(nullptr, 5).empty());
}

TEST(ServerFiles, StatusFilesAreReadTheSameWithEveryKindOfLineEnd)
{
    // The order and the numbers matter. The device at 6.0.1 meets the os_forced line for 5.0.0,
    // but its build 90 is not above the application build 100, so the data line after it may still
    // raise 40 to 42.
    const std::string lines[] = {"news,3,news/a.png,news", "software,optional,250", "os_forced,5,0,0,90",
                                 "data,42,x,y,z"};
    for (const char* end : {"\r\n", "\n"})
    {
        std::string text;
        for (const std::string& l : lines)
            text += l + end;
        // Made anew for each line end, so the single picture expected below can only come from
        // this pass.
        SStatusOutcome outcome;
        SStatusState s = Status(text, 6, 0, 1, 100, 40, &outcome);
        EXPECT_EQ(s.newsNumber, 3) << end;
        EXPECT_TRUE(s.hasNews);
        EXPECT_EQ(s.optionalBuild, 250);
        EXPECT_EQ(s.forcedBuild, 90);
        EXPECT_EQ(s.dataBuild, 42);
        ASSERT_EQ(outcome.pictures.size(), 1u);
        EXPECT_EQ(outcome.pictures[0].picture, "news/a.png");
        EXPECT_EQ(outcome.pictures[0].folder, "news");
    }
    // Mixed: the "\n" inside the first line ends the folder (%s stops at white space).
    SStatusOutcome outcome;
    SStatusState s =
        Status("news,3,news/a.png,news\nsoftware,forced,7\r\ndata,41,a,b,c\r\n", 6, 0, 1, 100, 40, &outcome);
    EXPECT_TRUE(s.hasNews);
    EXPECT_EQ(s.forcedBuild, -1); // not a line of its own
    EXPECT_EQ(s.dataBuild, 41);
}

TEST(ServerFiles, SoftwareLinesSetTheBuildTheirWordNames)
{
    // -1 stands for a build that no line has set; each word fills its own field and leaves the
    // other at -1.
    SStatusState optional = Status("software,optional,250\n");
    EXPECT_EQ(optional.optionalBuild, 250);
    EXPECT_EQ(optional.forcedBuild, -1);
    SStatusState forced = Status("software,forced,250\n");
    EXPECT_EQ(forced.forcedBuild, 250);
    EXPECT_EQ(forced.optionalBuild, -1);
    // "forced" anywhere makes it a forced line, which this one then fails to be.
    SStatusState odd = Status("software,optional,250,not forced\n");
    EXPECT_EQ(odd.optionalBuild, -1);
    EXPECT_EQ(odd.forcedBuild, -1);
}

TEST(ServerFiles, TheLastSystemVersionLineTheDeviceMeetsCounts)
{
    // Device 6.0.1 meets all three lines, so the second os_forced line replaces the first and the
    // forced build goes from 10 to 20. Device 4.4.2 meets only the line for 4.0.0 and keeps 10.
    // Forced and optional builds are tracked apart, so the last line does not disturb the forced
    // one.
    const std::string text = "os_forced,4,0,0,10\nos_forced,5,0,0,20\nos_optional,4,4,3,30\n";
    SStatusState newer = Status(text, 6, 0, 1);
    EXPECT_EQ(newer.forcedMajor, 5);
    EXPECT_EQ(newer.forcedBuild, 20);
    EXPECT_EQ(newer.optionalBuild, 30);
    SStatusState older = Status(text, 4, 4, 2);
    EXPECT_EQ(older.forcedMajor, 4);
    EXPECT_EQ(older.forcedBuild, 10);
    EXPECT_EQ(older.optionalBuild, -1); // 4.4.2 is below 4.4.3
}

TEST(ServerFiles, DataBuildsRiseToTheHighestCandidate)
{
    // Every case starts from data build 40: 42 raises it, 39 does not lower it, and 44 followed by
    // 42 stays at 44. Lines take effect in file order, so a forced build of 200 above application
    // build 100 blocks only the data lines that come after it.
    EXPECT_EQ(Status("data,42,a,b,c\n").dataBuild, 42);
    EXPECT_EQ(Status("data,39,a,b,c\n").dataBuild, 40);
    EXPECT_EQ(Status("data,44,a,b,c\ndata,42,a,b,c\n").dataBuild, 44);
    EXPECT_EQ(Status("software,forced,200\ndata,42,a,b,c\n", 6, 0, 1, 100).dataBuild, 40); // app too old
    EXPECT_EQ(Status("data,42,a,b,c\nsoftware,forced,200\n", 6, 0, 1, 100).dataBuild, 42); // forced later
    EXPECT_EQ(Status("data,42\n").dataBuild, 42); // the texts are not needed
}

TEST(ServerFiles, TheLaterNewsLineDecidesWhileBothPicturesAreFetched)
{
    SStatusOutcome outcome;
    // hasNews and hasNewsLink exclude each other: the later line sets its own flag and clears the
    // other, which is checked in both directions. The pictures add up in line order instead, so
    // index 1 belongs to the link_news line.
    SStatusState s =
        Status("news,4,news/a.png,news\nlink_news,5,news/b.png,promo,https://example.org/x?a=1\n", 6, 0, 1,
               100, 40, &outcome);
    EXPECT_EQ(s.newsNumber, 5);
    EXPECT_FALSE(s.hasNews);
    EXPECT_TRUE(s.hasNewsLink);
    EXPECT_EQ(s.newsLink, "https://example.org/x?a=1");
    ASSERT_EQ(outcome.pictures.size(), 2u);
    EXPECT_EQ(outcome.pictures[1].folder, "promo");
    SStatusState back = Status("link_news,5,news/b.png,promo,https://x\nnews,6,news/a.png,news/\n");
    EXPECT_TRUE(back.hasNews);
    EXPECT_FALSE(back.hasNewsLink);
}

TEST(ServerFiles, LinesThatCannotBeReadChangeNothing)
{
    // Each row is applied alone to a fresh state, so whatever changes comes from that row. The
    // overflowing numbers, such as 3000000000, are beyond the int limit of 2147483647 and make the
    // line unreadable; they are not clamped.
    const char* lines[] = {
        "news,x,news/a.png,news",           // no number
        "news,1,,news",                     // empty picture
        "news,1,news/a.png",                // no folder
        "news,99999999999,news/a.png,news", // number overflows
        "software,optional,",
        "software,optional,3000000000", // overflows
        "os_forced,5,0,0",              // build missing
        "os_optional,5,x,0,1",
        "data,",
        "data,-",
        "NEWS,1,news/a.png,news", // keys are exact
        "garbage",
        "news1,news/a.png,news",
    };
    for (const char* line : lines)
    {
        SStatusOutcome outcome;
        SStatusState s = Status(std::string(line) + "\n", 6, 0, 1, 100, 40, &outcome);
        EXPECT_FALSE(s.hasNews) << line;
        EXPECT_EQ(s.forcedBuild, -1) << line;
        EXPECT_EQ(s.optionalBuild, -1) << line;
        EXPECT_EQ(s.dataBuild, 40) << line;
        EXPECT_TRUE(outcome.pictures.empty()) << line;
        // An unreadable line is passed over silently; refused is kept for lines that can be read
        // but name a forbidden place.
        EXPECT_TRUE(outcome.refused.empty()) << line;
    }
    // Numbers as %d reads them: white space and a sign first, anything after the digits ignored.
    EXPECT_EQ(Status("software,forced, +250abc\n").forcedBuild, 250);
    // The lowest int is still accepted. It is written as a subtraction because 2147483648 does not
    // fit an int, so the plain negative literal would have a wider type.
    EXPECT_EQ(Status("software,forced,-2147483648\n").forcedBuild, -2147483647 - 1);
}

TEST(ServerFiles, LongTextsAreCutAt255Characters)
{
    const std::string longName(400, 'p');
    // The picture field is 5 + 400 + 4 = 409 characters long. Only 255 are kept, but the rest must
    // be skipped up to the comma, or the folder would not come out as "news".
    SStatusLine line =
        ReadStatusLine("link_news,1,news/" + longName + ".png,news," + "https://x/" + longName);
    // The picture path is cut, so its name is not the server's: still read, safely.
    ASSERT_TRUE(line.readable) << line.problem;
    EXPECT_EQ(line.picture.size(), 255u);
    EXPECT_EQ(line.folder, "news");
    EXPECT_EQ(line.link.size(), 255u);
    SStatusLine data = ReadStatusLine("data,3," + longName + ",b," + longName);
    EXPECT_EQ(data.texts[0].size(), 255u);
    EXPECT_EQ(data.texts[1], "b");
    EXPECT_EQ(data.texts[2].size(), 255u);
}

TEST(ServerFiles, NewsLinesNamingFilesOutsideTheDownloadFolderAreRefused)
{
    // Sets names shared beyond this test, so they have to be cleared again at its end.
    KvSetProtectedDownloadNames({"tquill1.dat", "backup_tquill1.dat", "error.dat"});
    const struct
    {
        const char* line;
        bool refused;
    } cases[] = {
        {"news,1,news/a.png,news", false},
        {"news,1,news/a.png?v=2,news/", false},
        {"news,1,x.png,../../", true},
        {"news,1,../../tquill1.dat,news", true},
        {"news,1,/etc/passwd,news", true},
        {"news,1,news/a.png,/tmp", true},
        {"news,1,news/a.png,.", true},
        {"news,1,news/a.png,news//deep", true},
        {"news,1,news/../a.png,news", true},
        {"link_news,1,a.png,..,https://x", true},
        {"link_news,1,a.png,ok/../..,https://x", true},
    };
    // Each line is checked twice: as ReadStatusLine judges it, and by its effect on the state. A
    // refused line is recorded once, queues no picture and leaves the news number at 0, while an
    // accepted one sets it to 1.
    for (const auto& c : cases)
    {
        SStatusLine line = ReadStatusLine(c.line);
        EXPECT_EQ(line.refused, c.refused) << c.line;
        EXPECT_EQ(line.readable, !c.refused) << c.line;
        SStatusOutcome outcome;
        SStatusState s = Status(std::string(c.line) + "\n", 6, 0, 1, 100, 40, &outcome);
        EXPECT_EQ(outcome.refused.size(), c.refused ? 1u : 0u) << c.line;
        EXPECT_EQ(outcome.pictures.size(), c.refused ? 0u : 1u) << c.line;
        EXPECT_EQ(s.newsNumber, c.refused ? 0 : 1) << c.line;
    }
    // The checks above are EXPECT, which carry on after a failure, so this reset is still reached
    // and later tests do not inherit the names.
    KvSetProtectedDownloadNames({});
}

TEST(ServerFiles, SupportFilesGrantClampedCoinsAndSwitchAnalytics)
{
    const struct
    {
        std::string text;
        int coins;
        int added;
        // Tells a file with an analytics line from one without. Without it analyticsOn stays true;
        // with it 0 switches off and other numbers, such as 7, switch on.
        bool analyticsSet;
        bool analyticsOn;
    } cases[] = {
        {"coins,500\r\nadd_coins,25\r\n", 500, 25, false, true},
        {"hello\n", 0, 0, false, true},
        {"", 0, 0, false, true},
        {"coins,5\ncoins,7\n", 7, 0, false, true},
        {"coins,2000000000\nadd_coins,-2000000000\n", kMaxSupportCoins, -kMaxSupportCoins, false, true},
        {"coins,-5\n", 0, 0, false, true},
        {"coins,99999999999\n", 0, 0, false, true}, // overflows: ignored
        {"analytics,0\n", 0, 0, true, false},
        {"analytics,1\ncoins,x\n", 0, 0, true, true},
        {"add_coins,25\nanalytics,7\n", 0, 25, true, true},
    };
    for (const auto& c : cases)
    {
        SSupportState s;
        // No row expects 123, so even the empty text shows whether the old coins were dropped.
        // Coins below zero become 0, while added coins may go down to -kMaxSupportCoins.
        s.coins = 123; // reset by every file
        ApplySupportText(c.text.data(), c.text.size(), s);
        EXPECT_EQ(s.coins, c.coins) << c.text;
        EXPECT_EQ(s.addedCoins, c.added) << c.text;
        EXPECT_EQ(s.analyticsSet, c.analyticsSet) << c.text;
        EXPECT_EQ(s.analyticsOn, c.analyticsOn) << c.text;
    }
}

} // namespace
