// Pictures of the category list and the level map in their states, drawn off-screen at the
// design size and a smaller 3:4 window, into <build>/test-output/ for looking at; each is
// checked to have drawn the screen (its middle is not the empty backdrop) and its popups
// to have dimmed what lies under them.
#include "FlowFixture.h"

using flowfx::FlowGame;
using flowfx::kNow;

namespace
{

// The mean brightness of a band of rows of the window (0 to 255).
double Brightness(FlowGame& fx, int fromY, int toY)
{
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!fx.harness().capture(rgba, w, h))
        return -1.0;
    double sum = 0.0;
    long n = 0;
    for (int y = std::max(0, fromY); y < std::min(h, toY); ++y)
        for (int x = 0; x < w; x += 3, ++n)
        {
            const uint8_t* p =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    return n ? sum / static_cast<double>(n) : -1.0;
}

class Shots : public testing::TestWithParam<std::pair<int, int>>
{
protected:
    std::string Name(const char* what) const
    {
        return std::string("flow_") + what + "_" + std::to_string(GetParam().first) + "x" +
               std::to_string(GetParam().second) + ".png";
    }
    // Saves the picture and checks the screen drew something in its middle band.
    void Take(FlowGame& fx, const char* what)
    {
        const int h = GetParam().second;
        EXPECT_TRUE(fx.Screenshot(Name(what))) << what;
        EXPECT_GT(Brightness(fx, h / 3, h * 2 / 3), 20.0) << what;
    }
};

TEST_P(Shots, CategoryList)
{
    FlowGame fx(eng::Backend::Offscreen, GetParam().first, GetParam().second);
    g_bCategoryUnlocked[1] = g_bCategoryUnlocked[2] = true;
    for (int l = 0; l < 6; ++l)
        FlowGame::Solve(1, l);
    for (int l = 0; l < g_nMaxLevelPerCategory[2]; ++l)
        FlowGame::Solve(2, l);
    g_bNewCategory[3] = g_bNewCategory[13] = true;
    g_dwLastChallengeTime = kNow - 3600 * 5 - 754; // 18:47:26 to go
    ASSERT_TRUE(fx.OpenList());
    fx.Seconds(0.5f);
    Take(fx, "categories_first_page");
    for (int i = 0; i < 3; ++i)
        fx.Tap(fx.harness().findByTag(kTagPageNext));
    fx.Seconds(0.5f);
    EXPECT_EQ(fx.List()->GetPage(), 3);
    Take(fx, "categories_last_page");

    const double open = Brightness(fx, 0, GetParam().second / 4);
    fx.Tap(fx.List()->GetCategoryButton(13));
    ASSERT_TRUE(fx.LockedPopupButton(kTagCategoryUnlock));
    Take(fx, "categories_unlock_popup");
    EXPECT_LT(Brightness(fx, 0, GetParam().second / 10), open) << "the popup dims the list";

    // The daily challenge open again.
    fx.Tap(fx.LockedPopupButton(kTagCategoryUnlockClose));
    KvSetTimeInSeconds(kNow + 86400);
    fx.Seconds(0.5f);
    Take(fx, "categories_daily_open");
}

TEST_P(Shots, LevelMap)
{
    FlowGame fx(eng::Backend::Offscreen, GetParam().first, GetParam().second);
    {
        ASSERT_TRUE(fx.OpenMap(8));
        fx.Seconds(3.f); // the floaters on their way
        Take(fx, "map_start");
        fx.Tap(fx.Map()->GetLevelButton(0));
        ASSERT_TRUE(fx.MapPopupButton(kTagMapPlay));
        Take(fx, "map_level_popup_new");
    }
    const int stars[] = {3, 2, 3, 1, 3, 3, 2, 3, 3, 2, 3, 3};
    for (int l = 0; l < 12; ++l)
        FlowGame::Solve(8, l, stars[l]);
    g_sLevelInfo[8 * kLevelSlotsPerCategory + 12].nStars[0] = 2; // level 13 begun
    g_nNumLives = 2;
    g_dwNextLifeTime = kNow - 300;
    g_nNumCoins = 1234;
    {
        ASSERT_TRUE(fx.OpenMap(8));
        fx.Seconds(2.f);
        Take(fx, "map_middle");
        fx.Tap(fx.Map()->GetLevelButton(12));
        ASSERT_TRUE(fx.MapPopupButton(kTagMapPlay));
        Take(fx, "map_level_popup_started");
    }
    g_nNumLives = 0;
    {
        ASSERT_TRUE(fx.OpenMap(8));
        fx.Tap(fx.Map()->GetLevelButton(12));
        ASSERT_TRUE(fx.MapPopupButton(kTagMapBuyLives));
        Take(fx, "map_lives_popup");
    }
    for (int l = 0; l < g_nMaxLevelPerCategory[8]; ++l)
        FlowGame::Solve(8, l, l % 4 == 0 ? 2 : 3);
    g_nNumLives = 5;
    {
        ASSERT_TRUE(fx.OpenMap(8));
        ASSERT_TRUE(fx.MapPopupButton(kTagMapCompleteOkay));
        fx.Seconds(0.8f); // rockets up and a first burst
        Take(fx, "map_category_complete");
        fx.Tap(fx.MapPopupButton(kTagMapCompleteClose));
        fx.Seconds(2.f);
        Take(fx, "map_end");
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Shots, testing::Values(std::make_pair(768, 1024), std::make_pair(600, 800)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
