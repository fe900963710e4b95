// The options that open the game screen directly and run the autoplay bot.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Passes short argument lists to ParseHostOptions and checks its verdict, the HostOptions it fills
// and the error text. The helper puts a program name in front, the place argv[0] has on a real
// command line, so a test writes just the options. Within a test the later calls share one
// HostOptions, and a check on it reads what the call just before left there.
bool parse(std::vector<const char*> args, HostOptions& out, std::string& error)
{
    args.insert(args.begin(), "tilequill");
    return ParseHostOptions(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(GameOptions, LevelTakesACategoryAndALevelFromOne)
{
    struct Case
    {
        const char* value;
        bool ok;
        const char* category;
        int level;
    } cases[] = {
        {"3:12", true, "3", 12},  {"movies:1", true, "movies", 1},
        {"0:200", false, "", 0},  {"13:60", true, "13", 60},
        {"3", false, "", 0},      {"3:0", false, "", 0},
        {"3:61", false, "", 0},   {":4", false, "", 0},
        {"../x:1", false, "", 0}, {"Movies:1", true, "Movies", 1},
        {"3:1x", false, "", 0},   {"Food and Drink:2", true, "Food and Drink", 2},
        {"a/b:1", false, "", 0},  {"a\\b:1", false, "", 0},
    };
    // Levels run from 1 to 60: 13:60 passes while 3:0 and 3:61 do not. The category stays as
    // typed, so Movies keeps its capital.
    for (const Case& c : cases)
    {
        HostOptions o;
        std::string error;
        EXPECT_EQ(parse({"--level", c.value}, o, error), c.ok) << c.value;
        if (c.ok)
        {
            EXPECT_EQ(o.levelCategory, c.category);
            EXPECT_EQ(o.level, c.level);
        }
        else
        {
            EXPECT_NE(error.find("--level"), std::string::npos) << error;
        }
    }
}

TEST(GameOptions, PuzzleNeedsALevel)
{
    HostOptions o;
    std::string error;
    EXPECT_FALSE(parse({"--puzzle", "2"}, o, error));
    EXPECT_TRUE(parse({"--level", "2:5", "--puzzle", "2"}, o, error)) << error;
    EXPECT_EQ(o.puzzle, 2);
    EXPECT_FALSE(parse({"--level", "2:5", "--puzzle", "6"}, o, error));
}

TEST(GameOptions, AutoplayRunsHeadlessAndScreenshotsNeedIt)
{
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--autoplay", "200"}, o, error)) << error;
    EXPECT_EQ(o.autoplay, 200);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, -1) << "the bot decides when the run ends";
    ASSERT_TRUE(parse({"--autoplay=5", "--screenshot-every", "600"}, o, error)) << error;
    EXPECT_EQ(o.screenshotEvery, 600);
    // The options still hold the autoplay of the accepted call above; the refusal shows that an
    // earlier parse does not count.
    EXPECT_FALSE(parse({"--screenshot-every", "600"}, o, error));
    EXPECT_FALSE(parse({"--autoplay", "0"}, o, error));
    // The flow is the bot's way of playing: it needs the bot.
    ASSERT_TRUE(parse({"--autoplay", "20", "--flow", "--seed", "5"}, o, error)) << error;
    EXPECT_TRUE(o.flow);
    // Same here: the bot asked for in the previous call does not carry over to a lone --flow.
    EXPECT_FALSE(parse({"--flow"}, o, error));
    EXPECT_NE(error.find("--flow needs --autoplay"), std::string::npos) << error;
    EXPECT_FALSE(parse({"--flow", "--level", "1:1"}, o, error));
}

} // namespace
