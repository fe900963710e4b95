// The desktop program end to end: the window plan, a headless run that draws, saves a
// screenshot and leaves the saved game in the data directory, and a start without display.

#include "FileSizeLimit.h"
#include "HostApp.h"
#include "HostTempDir.h"

#include "Globals.h"

#include "KvFile.h"
#include "KvHostBridge.h"
#include "KvLog.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <iterator>
#include <fstream>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

// Runs the whole desktop program inside the test process: a test fills a HostOptions, calls
// host::RunHost and then looks at what the run left behind. The evidence is the exit code, the
// captured output, the files in a temporary data directory, the saved screenshot and the game's
// global variables. Two tests need no run and check just the arithmetic of host::PlanWindow.
// Because the globals, the environment and the working directory outlive a run, the tests reset or
// restore what would disturb the next one.
bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(HostApp, WindowFitsTheDisplayInPortrait)
{
    // With no size asked, the height is at most 80 % of the display's and the width follows at
    // 3:4. For 1280 by 1024 that is 819 rows, lowered to 816 so that the width is a whole 612. In
    // the narrow case the width leads: 540 is nine tenths of 600, which gives 720 rows.
    const struct
    {
        int dw, dh;
        int w, h;
    } cases[] = {
        {1920, 1080, 648, 864},  // 80 % of 1080
        {2560, 1440, 768, 1024}, // capped at the design size
        {1280, 1024, 612, 816},  {800, 600, 360, 480},
        {600, 2000, 540, 720}, // a narrow display limits the width
        {0, 0, 768, 1024},     // unknown display
    };
    HostOptions options;
    for (const auto& c : cases)
    {
        host::WindowPlan plan = host::PlanWindow(c.dw, c.dh, options);
        EXPECT_EQ(plan.width, c.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(plan.height, c.h) << c.dw << "x" << c.dh;
        // Multiplied out, so the 3:4 shape is checked exactly, with no division to round.
        EXPECT_EQ(plan.width * 4, plan.height * 3);
    }
}

// An asked size wins when the area holds it; otherwise it is scaled down whole, never cut.
TEST(HostApp, AskedWindowSizeIsScaledDownToFit)
{
    // The smaller of the two ratios scales both sides: 600 by 2000 in 1080 rows gives 0.54, hence
    // 324 by 1080. An asked size equal to the area counts as fitting. The 16384 by 64 case is the
    // one that loses its shape: a quarter of 64 would be 16, so the height stays at 64.
    const struct
    {
        int areaW, areaH;
        int askedW, askedH;
        int w, h;
        bool scaled;
    } cases[] = {
        {1920, 1080, 500, 900, 500, 900, false},
        {1920, 1080, 1920, 1080, 1920, 1080, false},
        {1920, 1080, 16384, 16384, 1080, 1080, true},
        {1920, 1080, 600, 2000, 324, 1080, true},
        {host::kMaxOffscreenSide, host::kMaxOffscreenSide, 16384, 16384, 4096, 4096, true},
        {host::kMaxOffscreenSide, host::kMaxOffscreenSide, 8192, 4096, 4096, 2048, true},
        {host::kMaxOffscreenSide, host::kMaxOffscreenSide, 16384, 64, 4096, 64, true}, // never below 64
        {0, 0, 5000, 5000, 5000, 5000, false}, // unknown display: as asked
    };
    for (const auto& c : cases)
    {
        HostOptions options;
        options.windowWidth = c.askedW;
        options.windowHeight = c.askedH;
        host::WindowPlan plan = host::PlanWindow(c.areaW, c.areaH, options);
        EXPECT_EQ(plan.width, c.w) << c.askedW << "x" << c.askedH << " in " << c.areaW << "x" << c.areaH;
        EXPECT_EQ(plan.height, c.h) << c.askedW << "x" << c.askedH << " in " << c.areaW << "x" << c.areaH;
        EXPECT_EQ(plan.scaledDown, c.scaled) << c.askedW << "x" << c.askedH;
    }
}

// Gives each test its own directory for saved games and pictures. The writable path, the
// saved-game paths and the host bridge are shared by the whole process, so they are put back after
// each test, before m_dir is destroyed.
class HostRunTest : public ::testing::Test
{
protected:
    // Back to the default documents directory, without creating it (a test run must never
    // touch the player's own).
    void TearDown() override
    {
        eng::FileUtils::getInstance()->setWritablePath("");
        CKvFile::ResetPaths();
        CKvHostBridge::Clear();
    }
    tqtest::TempDir m_dir;
};

TEST_F(HostRunTest, HeadlessRunDrawsAndSavesTheGame)
{
    HostOptions options;
    options.headless = true;
    options.frames = 30;
    options.demo = true;
    options.hasSeed = true;
    options.seed = 5;
    // The folder is not made here; the run has to create it before it can save.
    options.dataDir = m_dir.path() + "/docs";
    options.screenshot = m_dir.path() + "/shot.png";
    ASSERT_EQ(host::RunHost(options), 0);

    EXPECT_TRUE(fileExists(options.dataDir + "/tquill1.dat"));
    EXPECT_TRUE(fileExists(options.dataDir + "/backup_tquill1.dat"));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(eng::loadImageRGBA(options.screenshot, rgba, w, h));
    // No window size was asked and a headless run has no display to fit, so the picture has the
    // design size.
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 1024);
    // Something was drawn: the picture is not one flat colour.
    bool varied = false;
    // Compares every 97th pixel with the first one, colour channels only. As 768 is no multiple of
    // 97, the samples move to other columns from row to row instead of following one vertical
    // line. The loop stops at the first difference.
    for (size_t i = 4; i < rgba.size() && !varied; i += 4 * 97)
        varied = rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2];
    EXPECT_TRUE(varied);
}

// A huge off-screen picture is drawn at the limit instead (it took 2 GB at 16384 by 16384),
// and the run says so.
TEST_F(HostRunTest, HeadlessSizeIsCappedAndSaysSo)
{
    HostOptions options;
    options.headless = true;
    options.demo = true;
    options.frames = 2;
    // Twice the limit of 4096 in width, so both sides are halved: 4096 by 2048.
    options.windowWidth = 8192;
    options.windowHeight = 4096;
    options.dataDir = m_dir.path() + "/docs";
    options.screenshot = m_dir.path() + "/big.png";
    // The capture ends before the first assertion, because a failing ASSERT leaves the test at
    // once and would keep stderr redirected.
    testing::internal::CaptureStderr();
    const int code = host::RunHost(options);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << err;
    EXPECT_NE(err.find("off-screen limit of 4096x4096; drawing at 4096x2048"), std::string::npos) << err;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(eng::loadImageRGBA(options.screenshot, rgba, w, h));
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 2048);
}

// The bot's screenshots go where it was started; when that folder is gone they are not
// written elsewhere (once they went into the scratch documents folder, deleted at the end):
// the run says so and fails.
TEST_F(HostRunTest, AutoplayScreenshotThatCannotBeWrittenIsNamed)
{
    const std::string gone = m_dir.path() + "/gone";
    ASSERT_TRUE(eng::FileUtils::createDirectories(gone));
    const std::filesystem::path here = std::filesystem::current_path();
    // The process steps into the folder and then removes it, which leaves it with a working
    // directory that no longer exists. A relative file name cannot be created there, while the
    // data directory is named by its full path and still works.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    HostOptions options;
    options.headless = true;
    options.autoplay = 1;
    options.screenshotEvery = 2;
    // A frame limit besides the bot's single puzzle keeps the run short; the picture of frame 0 is
    // enough to meet the failure.
    options.frames = 5;
    options.hasSeed = true;
    options.seed = 5;
    options.dataDir = m_dir.path() + "/docs";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = host::RunHost(options);
    const std::string err = testing::internal::GetCapturedStderr();
    // The bot's report is taken off stdout and dropped, as the message under test goes to stderr.
    testing::internal::GetCapturedStdout();
    // Back to a real directory before any check, since the tests that follow share this process.
    std::filesystem::current_path(here);
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("could not save the screenshot tilequill_autoplay_0000000.png"), std::string::npos)
        << err;
    // The picture must not turn up in the data directory as a substitute.
    EXPECT_FALSE(fileExists(options.dataDir + "/tilequill_autoplay_0000000.png"));
}

// A screenshot that cannot be written whole is reported with its reason and fails the run:
// a full disk leaves no cut or empty picture, and a device, a pipe or a link in its place is
// not written to (a link's target keeps its bytes).
TEST_F(HostRunTest, ScreenshotThatCannotBeWrittenFailsTheRunAndSaysWhy)
{
    const std::string victim = m_dir.path() + "/victim.txt";
    int reader = -1;
    std::unique_ptr<tqtest::FileSizeLimit> full;
    const struct
    {
        const char* name;
        std::string path;
        std::function<bool()> prepare;
        const char* why;
    } cases[] = {
        {"/dev/full", "/dev/full", [] { return true; }, "not a regular file"},
        {"a full disk", m_dir.path() + "/full.png",
         [&]
         {
             full = std::make_unique<tqtest::FileSizeLimit>(16 * 1024);
             return full->On();
         },
         "File too large"},
        {"a named pipe", m_dir.path() + "/pipe.png",
         [&]
         {
             reader = ::mkfifo((m_dir.path() + "/pipe.png").c_str(), 0644) == 0
                          ? ::open((m_dir.path() + "/pipe.png").c_str(), O_RDONLY | O_NONBLOCK)
                          : -1;
             return reader >= 0;
         },
         "not a regular file (a named pipe)"},
        {"a link to another file", m_dir.path() + "/link.png",
         [&] { return ::symlink(victim.c_str(), (m_dir.path() + "/link.png").c_str()) == 0; },
         "it is a symbolic link"},
    };
    for (const auto& c : cases)
    {
        std::ofstream(victim) << "the player's own file";
        HostOptions options;
        options.headless = true;
        options.frames = 3;
        options.hasSeed = true;
        options.seed = 5;
        options.dataDir = m_dir.path() + "/docs";
        options.screenshot = c.path;
        ASSERT_TRUE(c.prepare()) << c.name;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = host::RunHost(options);
        full.reset();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 1) << c.name << "\n" << err;
        EXPECT_NE(err.find("could not save the screenshot " + c.path + ": " + c.why), std::string::npos)
            << c.name << "\n"
            << err;
        EXPECT_EQ(out.find("screenshot saved"), std::string::npos) << c.name << "\n" << out;
        struct stat st;
        if (std::string(c.name) == "a full disk")
        {
            EXPECT_NE(::lstat(c.path.c_str(), &st), 0) << "no cut picture is left";
        }
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's own file") << c.name;
        if (reader >= 0)
        {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reaches the pipe";
            ::close(reader);
            reader = -1;
        }
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << c.name;
    }
}

// --frames counts every frame the host runs, paused or not: a scripted run whose window lost
// focus (the game is paused, the engine steps no frame) still ends when its count is reached.
TEST_F(HostRunTest, FramesCountsPausedFramesToo)
{
    HostOptions options;
    options.headless = true;
    options.frames = 30;
    options.hasSeed = true;
    options.seed = 5;
    options.dataDir = m_dir.path() + "/paused";
    int lastFrame = 0;
    host::SetFrameObserver(
        [&lastFrame](int frame)
        {
            lastFrame = frame;
            if (frame == 5)
                eng::Director::getInstance()->stopAnimation(); // what going to the background does
        });
    // Should the count never be reached, the run is stopped rather than left hanging.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog(
        [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
                std::raise(SIGTERM);
        });
    testing::internal::CaptureStdout();
    const int code = host::RunHost(options);
    testing::internal::GetCapturedStdout();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    host::SetFrameObserver(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(lastFrame, 30);
}

// Mean colour of a band of rows of a picture (rows counted from the top).
void meanColour(const std::vector<uint8_t>& rgba, int w, int top, int bottom, double out[3])
{
    out[0] = out[1] = out[2] = 0;
    // Counts pixels, not channels, and alpha is left out of the sums. The row at bottom is not
    // included, so bottom must be greater than top or the division below is by zero.
    long n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < w; ++x, ++n)
            for (int c = 0; c < 3; ++c)
                out[c] += rgba[(static_cast<size_t>(y) * w + x) * 4 + c];
    for (int c = 0; c < 3; ++c)
        out[c] /= static_cast<double>(n);
}

TEST_F(HostRunTest, PlainStartShowsTheLogoThenTheMainMenu)
{
    // The same start twice: a short run ends on the logo screen, a longer one on the menu.
    std::vector<uint8_t> shots[2];
    // Each run starts from the beginning, so the frame count alone decides which screen the last
    // picture shows.
    const int frames[2] = {20, 400};
    for (int i = 0; i < 2; ++i)
    {
        HostOptions options;
        options.headless = true;
        options.frames = frames[i];
        options.hasSeed = true;
        options.seed = 3;
        // A folder for each run, so that the second is a first start too and not a return to the
        // saved game of the first.
        options.dataDir = m_dir.path() + "/plain" + std::to_string(i);
        options.screenshot = m_dir.path() + "/plain" + std::to_string(i) + ".png";
        ASSERT_EQ(host::RunHost(options), 0);
        int w = 0, h = 0;
        ASSERT_TRUE(eng::loadImageRGBA(options.screenshot, shots[i], w, h));
        ASSERT_EQ(w, 768);
        double top[3];
        // Averages rows 60 to 119 over the full width, 46080 pixels, so that single details hardly
        // matter. Both screens are strongly blue there, which is why red against green tells them
        // apart.
        meanColour(shots[i], w, 60, 120, top);
        if (i == 0)
            EXPECT_GT(top[0], top[1]) << "the logo's violet background"; // more red than green
        else
            EXPECT_GT(top[1], top[0]) << "the menu's blue sky"; // more green than red
        EXPECT_GT(top[2], 150) << i;
    }
    // Nothing was played: no level started, no life spent.
    EXPECT_EQ(g_nNumLives, 5);
}

TEST_F(HostRunTest, TutorialStillOpensTheGameScreenDirectly)
{
    HostOptions options;
    options.headless = true;
    options.frames = 10;
    options.tutorial = true;
    options.dataDir = m_dir.path() + "/tutorial";
    ASSERT_EQ(host::RunHost(options), 0);
    // The lessons play on the player's next level of the first category.
    EXPECT_EQ(g_nCurrentCategory, 1);
    // In a new data directory nothing has been played, so that next level is index 0.
    EXPECT_EQ(g_nCurrentLevel, 0);
}

TEST_F(HostRunTest, LevelTakesTheCategoryAsTheScreenNamesItAndListsTheNamesWhenUnknown)
{
    const struct
    {
        const char* category;
        int code;
        int opened; // the category on screen, when the run starts
    } cases[] = {{"Actors", 0, 1}, {"food and drink", 0, 5}, {"TV", 0, 12}, {"Actorz", 64, -1}};
    // Names match without regard to case, and a name may be the one on screen: food and drink
    // opens category 5, which the error text lists as foods. The misspelt Actorz ends the run with
    // code 64.
    for (const auto& c : cases)
    {
        HostOptions options;
        options.headless = true;
        options.frames = 2;
        options.hasSeed = true;
        options.seed = 3;
        options.levelCategory = c.category;
        options.level = 1;
        options.dataDir = m_dir.path() + "/level";
        // Cleared before each run, so a category left by the previous case cannot pass for the one
        // this run opened.
        g_nCurrentCategory = -1;
        testing::internal::CaptureStderr();
        const int code = host::RunHost(options);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << c.category << ": " << err;
        if (c.opened >= 0)
        {
            EXPECT_EQ(g_nCurrentCategory, c.opened) << c.category;
            continue;
        }
        EXPECT_NE(err.find("\"Actorz\""), std::string::npos) << err;
        // The message has to offer the accepted names as well as repeat the wrong one.
        for (const char* name : {"daily", "actors", "foods", "historic_people", "tv", "technology"})
            EXPECT_NE(err.find(name), std::string::npos) << name << " missing from: " << err;
    }
}

TEST_F(HostRunTest, ErrorsOfARunGoToTheDaysLogInTheDataFolderWhichKeepsAWeek)
{
    HostOptions options;
    options.headless = true;
    options.frames = 5;
    options.dataDir = m_dir.path() + "/logs";
    ASSERT_TRUE(eng::FileUtils::createDirectories(options.dataDir));
    // Twelve log files of past days, more than the run may keep. The day is padded to two digits,
    // so the names sort in the order of the days.
    for (int day = 1; day <= 12; ++day)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "/kv_log_2020_03_%02d.txt", day);
        std::ofstream(options.dataDir + name) << "old\n";
    }
    // RunHost calls the observer with the frame number. Frame 2 lies inside the five-frame run, so
    // the messages are written while the run's log is in use.
    host::SetFrameObserver(
        [](int frame)
        {
            if (frame == 2)
            {
                DebugLogError("a failure a bug report needs\n");
                DebugLogInfo("chatter that stays out\n");
            }
        });
    ASSERT_EQ(host::RunHost(options), 0);
    // The observer is held outside the test and would be called in later runs too if it stayed
    // set.
    host::SetFrameObserver(nullptr);
    EXPECT_EQ(VeRev::g_nLogLevel, 0) << "the library's mask is given back";

    int logs = 0;
    std::string today;
    for (const auto& entry : std::filesystem::directory_iterator(options.dataDir))
    {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match just at the start of the name, so this is
        // a prefix test. It passes over the saved game and other files in the folder.
        if (name.rfind("kv_log_", 0) != 0)
            continue;
        ++logs;
        if (name.rfind("kv_log_2020_03_", 0) != 0)
        {
            std::ifstream in(entry.path());
            today.assign(std::istreambuf_iterator<char>(in), {});
        }
        else
        {
            // Comparing the text is enough thanks to the padded days. Of 01 to 12 the last seven,
            // 06 to 12, remain. All of them are long past, so it is the number of files that
            // decides and not their age.
            EXPECT_GE(name, std::string("kv_log_2020_03_06.txt")) << "an old day is removed";
        }
    }
    EXPECT_EQ(logs, 8) << "seven days kept, and today's";
    EXPECT_NE(today.find("[ERROR] a failure a bug report needs"), std::string::npos) << today;
    EXPECT_EQ(today.find("chatter"), std::string::npos) << today;
}

TEST_F(HostRunTest, LevelOpensTheLevelDirectlyAndSaysWhichOfTheMapsChecksItSkips)
{
    // The expected text includes the line end. For daily it follows directly after the map, which
    // proves that no skipped check was listed. The category is typed as daily but reported as
    // random.
    const struct
    {
        const char* category;
        int level;
        const char* said;
        int livesAfter;
    } cases[] = {
        {"movies", 3,
         "--level opens level 3 of movies without the map; skipped: the category is locked, the level is "
         "locked\n",
         4},
        {"daily", 1, "--level opens level 1 of random without the map\n", 5},
    };
    for (const auto& c : cases)
    {
        HostOptions options;
        options.headless = true;
        options.frames = 5;
        options.levelCategory = c.category;
        options.level = c.level;
        // Each case has its own folder, so the life spent on movies is not missing when daily
        // starts with five.
        options.dataDir = m_dir.path() + "/" + c.category;
        testing::internal::CaptureStdout();
        const int code = host::RunHost(options);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(code, 0) << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_EQ(g_nNumLives, c.livesAfter) << c.category << ": a level of a category costs a life";
    }
}

TEST_F(HostRunTest, ScreenOpensTheCategoryListAndAnyCategorysMap)
{
    const struct
    {
        const char* screen;
        const char* said; // "" nothing
    } cases[] = {{"category", ""}, {"map:tv", "tv is locked in this saved game; its map opens all the same"}};
    // Both cases use the same data directory, and the second starts from what the first one saved.
    for (const auto& c : cases)
    {
        HostOptions options;
        options.headless = true;
        options.frames = 20;
        options.screen = c.screen;
        options.dataDir = m_dir.path() + "/screen";
        options.screenshot = m_dir.path() + "/screen.png";
        testing::internal::CaptureStdout();
        const int code = host::RunHost(options);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(code, 0) << out;
        EXPECT_TRUE(fileExists(options.screenshot));
        // An empty text means that the output is not checked for this case; the exit code and the
        // picture still are.
        if (*c.said)
        {
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
        }
    }
    // Checked after the loop, so it speaks of the last case, the map of tv.
    EXPECT_EQ(g_nCurrentCategory, 12) << "the map's category";
}

// The bot's way through the whole game, short: from the logo through the menu and the
// category list (opening the first category with the coins of a new game) to its map, the
// first game's lessons and its levels.
TEST_F(HostRunTest, FlowBotPlaysFromTheLogoThroughTheScreens)
{
    HostOptions options;
    options.autoplay = 8;
    options.flow = true;
    options.headless = true;
    options.hasSeed = true;
    options.seed = 5;
    options.dataDir = m_dir.path() + "/flow";
    testing::internal::CaptureStdout();
    const int code = host::RunHost(options);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << out;
    size_t lines = 0;
    // Counts the lines that begin with the word puzzle by looking for the line break in front of
    // it. The very first line of the output has none, so the check below adds it separately: seven
    // found here and one at the start would make eight.
    for (size_t at = out.find("\npuzzle "); at != std::string::npos; at = out.find("\npuzzle ", at + 1))
        ++lines;
    EXPECT_EQ(lines + (out.rfind("puzzle ", 0) == 0 ? 1 : 0), 8u) << out;
    // The columns are padded with spaces, so this text depends on the exact layout of the bot's
    // report.
    EXPECT_NE(out.find("category  1 actors      level  1 puzzle 1"), std::string::npos) << out;
    EXPECT_NE(out.find("1 categories unlocked"), std::string::npos) << out;
    EXPECT_TRUE(g_bSeenTutorial[4]) << "the lessons came first";
    EXPECT_TRUE(g_bCategoryUnlocked[1]);
}

TEST_F(HostRunTest, SameSeedRepeatsTheSamePicture)
{
    // Both runs happen in one process, so the second must also be unaffected by what the first
    // left in the globals. Separate data directories keep the saved game of the first out of the
    // second.
    std::vector<uint8_t> shots[2];
    for (int i = 0; i < 2; ++i)
    {
        HostOptions options;
        options.headless = true;
        options.demo = true;
        options.frames = 45;
        options.hasSeed = true;
        options.seed = 77;
        options.dataDir = m_dir.path() + "/docs" + std::to_string(i);
        options.screenshot = m_dir.path() + "/seed" + std::to_string(i) + ".png";
        ASSERT_EQ(host::RunHost(options), 0);
        int w = 0, h = 0;
        ASSERT_TRUE(eng::loadImageRGBA(options.screenshot, shots[i], w, h));
    }
    // Compares the size and every byte, alpha included; one differing pixel fails the test.
    EXPECT_TRUE(shots[0] == shots[1]);
}

TEST_F(HostRunTest, NoDisplayExplainsHowToRunHeadless)
{
    // Copied into strings because the pointer from getenv may not survive a change of the
    // environment. An unset variable becomes an empty string, and an empty one is not set again
    // afterwards.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER"); // SDL's own fallback drivers must not count as a display
    // Headless stays off, so the run has to look for a display.
    HostOptions options;
    options.dataDir = m_dir.path() + "/docs";
    testing::internal::CaptureStderr();
    int code = host::RunHost(options);
    std::string err = testing::internal::GetCapturedStderr();
    // Put back before the checks, so that a failure cannot leave later tests without the variable.
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty())
        ::setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    // The run has to give up before it writes a saved game.
    EXPECT_FALSE(fileExists(options.dataDir + "/tquill1.dat"));
}

} // namespace
