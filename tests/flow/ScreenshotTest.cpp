// Pictures of the category list and the level map in their states, drawn off-screen at the
// design size and a smaller 3:4 window, into <build>/test-output/ for looking at; each is
// checked to have drawn the screen (its middle is not the empty backdrop) and its popups
// to have dimmed what lies under them.
#include "FlowFixture.h"

#include "engine/Sprite.h"

using flowfx::FlowGame;
using flowfx::kNow;
using flowfx::TextOf;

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
        // Too few coins: the notice over the popup says so and when the next life comes.
        g_nNumCoins = 3;
        ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapBuyLives)));
        fx.Seconds(0.5f);
        EXPECT_EQ(CKvNotice::GetShownText().rfind("Not enough coins", 0), 0u);
        Take(fx, "map_lives_short_of_coins");
        g_nNumCoins = 1234;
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

namespace
{

// The largest numbers each place can show, in windows of three shapes: each lies in its well,
// clear of the icons and buttons beside it.
class Fits : public testing::TestWithParam<std::pair<int, int>>
{
protected:
    std::string Name(const char* what) const
    {
        return std::string("fit_") + what + "_" + std::to_string(GetParam().first) + "x" +
               std::to_string(GetParam().second) + ".png";
    }
};

// A design x in window points.
float DesignX(float x)
{
    return x * VeRev::g_fPosScaleX;
}

void ExpectWithinX(eng::Node* label, float minX, float maxX, const std::string& what)
{
    ASSERT_TRUE(label) << what;
    const eng::Rect r = WorldRect(label);
    EXPECT_GE(r.getMinX(), minX - 0.5f) << what << ": " << TextOf(label);
    EXPECT_LE(r.getMaxX(), maxX + 0.5f) << what << ": " << TextOf(label);
}

TEST_P(Fits, TheMapBarHoldsTheLargestCoinsScoreAndEveryTimerText)
{
    FlowGame fx(eng::Backend::Offscreen, GetParam().first, GetParam().second);
    g_bSeenTutorial[kSeenMapTutorial] = true;
    g_nNumCoins = 999999999; // the most a saved game holds
    for (int l = 0; l < 59; ++l)
        FlowGame::Solve(1, l);
    for (int l = 0; l < 59; ++l)
        for (int p = 0; p < kMaxPuzzlesPerLevel; ++p)
            g_sLevelInfo[1 * kLevelSlotsPerCategory + l].nScores[p] = 999999;
    const struct
    {
        int lives;
        uint32_t sinceLife;
        const char* timer;
    } cases[] = {{1, 0, "15:00"}, {0, 11, "14:49"}, {5, 0, "  Full"}};
    for (const auto& c : cases)
    {
        g_nNumLives = c.lives;
        g_dwNextLifeTime = kNow - c.sinceLife;
        CSceneLevelSelect* map = fx.OpenMap(1);
        ASSERT_TRUE(map);
        fx.Frames(2);
        EXPECT_EQ(TextOf(map->GetTimerLabel()), c.timer);
        EXPECT_EQ(TextOf(map->GetCoinsLabel()), "999,999,999");
        EXPECT_GE(TextOf(map->GetScoreLabel()).size(), 11u) << "a score of hundreds of millions";
        ExpectWithinX(map->GetCoinsLabel(), DesignX(68), DesignX(212), "coins");
        ExpectWithinX(map->GetScoreLabel(), DesignX(548), DesignX(760), "score");
        eng::Node* add = map->GetBarMenu()->getChildByTag(kTagMapAddLives);
        const float right = add->isVisible() ? WorldRect(add).getMinX() : DesignX(412);
        ExpectWithinX(map->GetTimerLabel(), DesignX(318), right, "timer");
        // Readable: the numbers keep at least half their size.
        EXPECT_GE(map->GetCoinsLabel()->getScale(), 0.5f * VeRev::g_fCommonScaleX);
        if (c.lives == 1)
        {
            EXPECT_TRUE(fx.Screenshot(Name("map_bar")));
        }
    }
}

TEST_P(Fits, TheListShowsTheLargestBalanceAndTheLongestCountdownInsideTheirPlaces)
{
    FlowGame fx(eng::Backend::Offscreen, GetParam().first, GetParam().second);
    g_bSeenTutorial[kSeenCategoryTutorial] = true;
    g_nNumCoins = 999999999;
    g_dwLastChallengeTime = kNow - 1; // 23:59:59 to go
    ASSERT_TRUE(fx.OpenList());
    fx.Frames(2);
    CSceneCategorySelect* list = fx.List();
    EXPECT_EQ(TextOf(list->GetCoinsLabel()), "999,999,999");
    const eng::Rect plate = WorldRect(list->GetCoinsPlate());
    // The well right of the coin: 50 to 290 of the plate's 300 units.
    const float unit = plate.size.width / 300.f;
    ExpectWithinX(list->GetCoinsLabel(), plate.getMinX() + 50.f * unit, plate.getMinX() + 290.f * unit,
                  "balance");
    EXPECT_LE(plate.getMaxY(), eng::Director::getInstance()->getWinSize().height + 0.5f)
        << "inside the window";

    eng::BitmapLabel* countdown = list->GetCountdownLabel();
    ASSERT_TRUE(countdown);
    EXPECT_EQ(countdown->getString(), "23:59:59");
    eng::Node* button = fx.harness().findByTag(kTagDailyChallenge);
    ASSERT_TRUE(button);
    // The countdown's well in the waiting picture: 22 to 186 across, 103 to 149 down of 208 by 168.
    const eng::Rect b = WorldRect(button);
    const float ux = b.size.width / 208.f, uy = b.size.height / 168.f;
    const eng::Rect t = WorldRect(countdown);
    EXPECT_GE(t.getMinX(), b.getMinX() + 22.f * ux - 0.5f);
    EXPECT_LE(t.getMaxX(), b.getMinX() + 186.f * ux + 0.5f);
    const float mid = (t.getMinY() + t.getMaxY()) / 2.f;
    EXPECT_NEAR(mid, b.getMaxY() - 126.f * uy, 6.f * uy) << "in the well, under the words";
    EXPECT_TRUE(fx.Screenshot(Name("category_list")));

    // The unlock popup's balance stays in its box's well (70 to 244 of the box's 260 units).
    ASSERT_TRUE(fx.Tap(list->GetCategoryButton(1)));
    ASSERT_TRUE(fx.LockedPopupButton(kTagCategoryUnlock));
    eng::Node* balance = fx.harness().find([](eng::Node* n) { return TextOf(n) == "999999999"; });
    eng::Node* box = fx.harness().find(
        [](eng::Node* n)
        {
            auto* sprite = dynamic_cast<eng::Sprite*>(n);
            return sprite && std::fabs(sprite->getContentSize().width - 260.f) < 0.5f &&
                   std::fabs(sprite->getContentSize().height - 110.f) < 0.5f;
        });
    ASSERT_TRUE(balance && box);
    const eng::Rect coins = WorldRect(box);
    const float cu = coins.size.width / 260.f;
    ExpectWithinX(balance, coins.getMinX() + 70.f * cu, coins.getMinX() + 244.f * cu, "popup balance");
    EXPECT_TRUE(fx.Screenshot(Name("unlock_popup")));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Fits,
    testing::Values(std::make_pair(648, 864), std::make_pair(1280, 720), std::make_pair(480, 960)),
    [](const testing::TestParamInfo<std::pair<int, int>>& info)
    { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

} // namespace
