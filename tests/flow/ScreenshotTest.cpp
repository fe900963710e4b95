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

// The window rectangle a node's picture covers.
eng::Rect WorldRect(eng::Node* node)
{
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0.f, 0.f));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// A bubble lies whole inside the window, and its words (a label on it) inside the bubble.
void ExpectWhole(eng::Node* bubble, const char* what)
{
    ASSERT_TRUE(bubble) << what;
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    const eng::Rect r = WorldRect(bubble);
    EXPECT_GE(r.getMinX(), -0.5f) << what;
    EXPECT_GE(r.getMinY(), -0.5f) << what;
    EXPECT_LE(r.getMaxX(), window.width + 0.5f) << what;
    EXPECT_LE(r.getMaxY(), window.height + 0.5f) << what;
    for (eng::Node* child : bubble->getChildren())
    {
        const eng::Rect t = WorldRect(child);
        EXPECT_TRUE(t.getMinX() >= r.getMinX() && t.getMaxX() <= r.getMaxX() && t.getMinY() >= r.getMinY() &&
                    t.getMaxY() <= r.getMaxY())
            << what << ": its words stay on it";
    }
}

TEST_P(Shots, CategoryList)
{
    FlowGame fx(eng::Backend::Offscreen, GetParam().first, GetParam().second);
    g_bSeenTutorial[kSeenCategoryTutorial] = true; // the bubble has its own picture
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
    g_bSeenTutorial[kSeenMapTutorial] = g_bSeenTutorial[kSeenLevelPopupTutorial] = true; // their own pictures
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
        // The arrow keys down the path to level 1 (it stays clear of the gear), and back up to
        // the last (clear of the bar).
        for (int l = 0; l < g_nMaxLevelPerCategory[8]; ++l)
            fx.harness().pressKey("Down");
        fx.Seconds(0.5f);
        Take(fx, "map_keys_level_1");
        for (int l = 0; l < g_nMaxLevelPerCategory[8]; ++l)
            fx.harness().pressKey("Up");
        fx.Seconds(0.5f);
        Take(fx, "map_keys_last_level");
    }
}

// The three first-time bubbles as a new player meets them, and the settings wheel over the map.
TEST_P(Shots, FirstTimeBubbles)
{
    FlowGame fx(eng::Backend::Offscreen, GetParam().first, GetParam().second);
    ASSERT_TRUE(fx.OpenList());
    fx.Seconds(0.5f);
    ExpectWhole(fx.List()->GetTutorialBubble(), "category list");
    Take(fx, "bubble_categories");

    g_bCategoryUnlocked[1] = true;
    ASSERT_TRUE(fx.OpenMap(1));
    fx.Seconds(0.5f);
    ExpectWhole(fx.Map()->GetTutorialTip(), "map");
    Take(fx, "bubble_map");

    FlowGame::Solve(1, 0, 2);
    g_sLevelInfo[1 * kLevelSlotsPerCategory + 1].nStars[0] = 3; // level 2 begun
    ASSERT_TRUE(fx.OpenMap(1));
    fx.Tap(fx.Map()->GetLevelButton(1));
    ASSERT_TRUE(fx.MapPopupButton(kTagMapReplayFirst));
    fx.Frames();
    ExpectWhole(fx.Map()->GetTutorialTip(), "level popup");
    Take(fx, "bubble_level_popup");

    ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapLevelClose)));
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 30));
    ASSERT_TRUE(fx.Tap(fx.Map()->GetBarMenu()->getChildByTag(kTagMapMenu)));
    fx.Seconds(1.f); // the wheel rolls out
    ASSERT_TRUE(fx.Map()->IsState(eStatusState::Settings));
    Take(fx, "map_settings");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Shots, testing::Values(std::make_pair(768, 1024), std::make_pair(600, 800)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
