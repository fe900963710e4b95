// The desktop program end to end: the window plan, a headless run that draws, saves a
// screenshot and leaves the saved game in the data directory, and a start without display.

#include "HostApp.h"
#include "HostTempDir.h"

#include "Globals.h"

#include "KvFile.h"
#include "KvHostBridge.h"

#include "engine/FileUtils.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

namespace
{

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(HostApp, WindowFitsTheDisplayInPortrait)
{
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
        EXPECT_EQ(plan.width * 4, plan.height * 3);
    }
    options.windowWidth = 500;
    options.windowHeight = 900;
    host::WindowPlan plan = host::PlanWindow(1920, 1080, options);
    EXPECT_EQ(plan.width, 500);
    EXPECT_EQ(plan.height, 900);
}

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
    options.dataDir = m_dir.path() + "/docs";
    options.screenshot = m_dir.path() + "/shot.png";
    ASSERT_EQ(host::RunHost(options), 0);

    EXPECT_TRUE(fileExists(options.dataDir + "/tquill1.dat"));
    EXPECT_TRUE(fileExists(options.dataDir + "/backup_tquill1.dat"));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(eng::loadImageRGBA(options.screenshot, rgba, w, h));
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 1024);
    // Something was drawn: the picture is not one flat colour.
    bool varied = false;
    for (size_t i = 4; i < rgba.size() && !varied; i += 4 * 97)
        varied = rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2];
    EXPECT_TRUE(varied);
}

TEST_F(HostRunTest, PlainStartOpensThePlayersNextLevel)
{
    HostOptions options;
    options.headless = true;
    options.frames = 10;
    options.hasSeed = true;
    options.seed = 3;
    options.dataDir = m_dir.path() + "/plain";
    ASSERT_EQ(host::RunHost(options), 0);
    // A fresh game: the first level of the first category is on screen.
    EXPECT_EQ(g_nCurrentCategory, 1);
    EXPECT_EQ(g_nCurrentLevel, 0);
}

TEST_F(HostRunTest, SameSeedRepeatsTheSamePicture)
{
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
    EXPECT_TRUE(shots[0] == shots[1]);
}

TEST_F(HostRunTest, NoDisplayExplainsHowToRunHeadless)
{
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER"); // SDL's own fallback drivers must not count as a display
    HostOptions options;
    options.dataDir = m_dir.path() + "/docs";
    testing::internal::CaptureStderr();
    int code = host::RunHost(options);
    std::string err = testing::internal::GetCapturedStderr();
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty())
        ::setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_FALSE(fileExists(options.dataDir + "/tquill1.dat"));
}

} // namespace
