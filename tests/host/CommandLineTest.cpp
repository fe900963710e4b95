// The desktop program's options: accepted forms, defaults and refusals.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

bool parse(std::vector<const char*> args, HostOptions& out, std::string& error)
{
    args.insert(args.begin(), "tilequill");
    return ParseHostOptions(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(CommandLine, DefaultsWithoutArguments)
{
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, -1);
    EXPECT_EQ(o.windowWidth, 0);
    EXPECT_FALSE(o.hasSeed);
    EXPECT_TRUE(o.dataDir.empty());
}

TEST(CommandLine, HeadlessScreenshotRun)
{
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--frames", "120", "--screenshot", "/tmp/first.png", "--seed=7",
                       "--data-dir", "/tmp/tq docs", "--window", "600x800", "--fullscreen"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.screenshot, "/tmp/first.png");
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 7);
    EXPECT_EQ(o.dataDir, "/tmp/tq docs");
    EXPECT_EQ(o.windowWidth, 600);
    EXPECT_EQ(o.windowHeight, 800);
    EXPECT_TRUE(o.fullscreen);
}

TEST(CommandLine, ServerUrlTakesWebAddressesOnly)
{
    for (const char* url :
         {"http://127.0.0.1:8080/", "https://content.example/tilequill/", "http://[::1]:9/"})
    {
        HostOptions o;
        std::string error;
        ASSERT_TRUE(parse({"--server-url", url}, o, error)) << url << ": " << error;
        EXPECT_EQ(o.serverUrl, url);
    }
    for (const char* url :
         {"", "ftp://h/", "file:///etc/", "http://", "http:///x", "http://a b/", "127.0.0.1:8080"})
    {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse({"--server-url", url}, o, error)) << url;
        EXPECT_NE(error.find("--server-url"), std::string::npos) << url;
    }
}

TEST(CommandLine, ScreenshotWithoutFramesTakesOneFrame)
{
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--screenshot", "a.png"}, o, error));
    EXPECT_EQ(o.frames, 1);
}

TEST(CommandLine, RefusesBadInput)
{
    const std::vector<std::vector<const char*>> cases = {
        {"--frames"},        {"--frames", "0"},     {"--frames", "12x"},  {"--frames", "-3"},
        {"--window", "600"}, {"--window", "10x10"}, {"--window", "600x"}, {"--seed", "abc"},
        {"--data-dir", ""},  {"--screenshot", ""},  {"--headless=yes"},   {"--bogus"},
        {"stray"},
    };
    for (const auto& c : cases)
    {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse(c, o, error)) << c[0];
        EXPECT_FALSE(error.empty()) << c[0];
    }
}

TEST(CommandLine, UsageNamesEveryOption)
{
    std::string usage = HostUsage("tilequill");
    for (const char* option : {"--data-dir", "--headless", "--frames", "--screenshot", "--window",
                               "--fullscreen", "--seed", "--tutorial", "--server-url", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
