// The status base as the main menu runs it, against a real status server on 127.0.0.1: the
// check at most every four hours, a server that never answers, the update prompts and the
// store page, news pictures once per number (also after a restart) and broken ones skipped.

#include "ScreenFixture.h"

#include "screens/SceneCategorySelect.h"

#include "game/SceneGame.h"

using namespace screenfx;

namespace
{

class StatusScreenTest : public ScreenTest
{
};

TEST_F(StatusScreenTest, StatusIsCheckedAtMostEveryFourHours)
{
    const struct
    {
        uint32_t lastCheck; // g_dwCheckForUpdateTime
        bool asks;
    } cases[] = {
        {kNow - 14340, false}, // 3 hours 59 minutes ago: straight on, no traffic
        {kNow - 14400, true},  // four hours ago
        {0, true},             // what the logo screen leaves: checked at once
        {kNow + 60, true},     // a check time in the future (a clock set back) does not block it
    };
    for (const auto& c : cases)
    {
        m_statusRequests = 0;
        g_dwCheckForUpdateTime = c.lastCheck;
        EnterMenu();
        ASSERT_TRUE(RunUntilState(eStatusState::Idle)) << c.lastCheck;
        EXPECT_EQ(m_statusRequests.load(), c.asks ? 1 : 0) << c.lastCheck;
        // A good check records its time, so the next four hours ask nothing.
        EXPECT_EQ(g_dwCheckForUpdateTime, c.asks ? kNow : c.lastCheck);
        EXPECT_TRUE(MenuButton(kTagMenuPlay)->isEnabled());
    }
}

TEST_F(StatusScreenTest, SilentServerLeavesTheMenuUsableAfterTenSeconds)
{
    m_silent = true;
    g_dwCheckForUpdateTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntil([this] { return m_statusRequests.load() == 1; }));
    ASSERT_TRUE(Menu()->IsState(eStatusState::CheckStatus));
    // While the check runs the screen is dimmed and its buttons are off: play does nothing
    // and the settings button is hidden.
    eng::MenuItem* play = MenuButton(kTagMenuPlay);
    eng::MenuItem* settings = MenuButton(kTagMenuSettings);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_FALSE(play->isEnabled());
    Tap(play);
    EXPECT_TRUE(Menu()->IsState(eStatusState::CheckStatus));

    Frames(580); // 9.7 seconds in: still waiting
    EXPECT_TRUE(Menu()->IsState(eStatusState::CheckStatus));
    Frames(30); // past ten seconds
    ASSERT_TRUE(Menu()->IsState(eStatusState::Idle));
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(play->isEnabled());
    EXPECT_EQ(g_dwCheckForUpdateTime, 0u); // nothing was learnt: the next entry asks again

    // The menu is usable: play opens the category list.
    Tap(play);
    EXPECT_TRUE(RunUntil([this] { return RunningLayer<CSceneCategorySelect>() != nullptr; }, 120));
}

TEST_F(StatusScreenTest, UpdatePromptsFollowTheStatusFile)
{
    enum ePrompt
    {
        kNone,
        kRequired,
        kOptional
    };
    // The game's build is 100 and the device's system 6.0.1.
    const struct
    {
        const char* status;
        ePrompt prompt;
    } cases[] = {
        {"os_forced,5,0,0,200\n", kRequired},
        {"software,forced,200\n", kRequired},
        {"os_optional,5,0,0,200\n", kOptional},
        {"software,optional,101\n", kOptional},
        {"os_optional,5,0,0,100\n", kNone}, // the optional build equals the game's: nothing to offer
        {"os_forced,7,0,0,200\n", kNone},   // a forced system above the device's does not apply
        {"os_forced,5,0,0,100\nos_optional,6,0,2,200\n", kNone}, // the device is below the optional system
        {"data,41,a,b,c\n", kNone},
    };
    for (const auto& c : cases)
    {
        SetStatus(c.status);
        g_dwCheckForUpdateTime = 0;
        EnterMenu();
        ASSERT_TRUE(RunUntilState(eStatusState::Idle)) << c.status;
        CSceneMenu* menu = Menu();
        EXPECT_EQ(menu->IsPopupShown(), c.prompt != kNone) << c.status;
        EXPECT_EQ(Label("Required Update") != nullptr, c.prompt == kRequired) << c.status;
        EXPECT_EQ(Label("Optional Update") != nullptr, c.prompt == kOptional) << c.status;
        EXPECT_EQ(PopupButton(kTagUpdateOkay) != nullptr, c.prompt != kNone) << c.status;
        EXPECT_EQ(PopupButton(kTagUpdateClose) != nullptr, c.prompt == kOptional) << c.status;
        // Under a prompt the menu's own buttons stay off.
        EXPECT_EQ(MenuButton(kTagMenuPlay)->isEnabled(), c.prompt == kNone) << c.status;
        // Only a required update leaves the check unrecorded.
        EXPECT_EQ(g_dwCheckForUpdateTime, c.prompt == kRequired ? 0u : kNow) << c.status;
    }
    EXPECT_EQ(g_nDataBuildNum, 41); // the data build of the last file
}

TEST_F(StatusScreenTest, RequiredUpdateComesBackOnEveryEntryAndOkayOpensTheStore)
{
    SetStatus("os_forced,5,0,0,200\n");
    g_dwCheckForUpdateTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    ASSERT_TRUE(Label("Required Update"));
    EXPECT_TRUE(Label("THIS UPDATE IS REQUIRED\nFOR ALL PLAYERS.\n\nYOUR PROGRESS WILL BE SAVED."));
    EXPECT_TRUE(Screenshot("status_required_update.png"));

    // Okay opens the store page every time and the prompt stays.
    for (int i = 1; i <= 2; ++i)
    {
        ASSERT_TRUE(Tap(PopupButton(kTagUpdateOkay)));
        Frames(2);
        ASSERT_EQ(m_opened.size(), static_cast<size_t>(i));
        EXPECT_EQ(m_opened.back(), kStorePage);
        EXPECT_TRUE(Menu()->IsState(eStatusState::Update));
        EXPECT_TRUE(Menu()->IsPopupShown());
    }
    // The next entry asks again and shows it again; the rate prompt never comes over it.
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    EXPECT_EQ(m_statusRequests.load(), 2);
    EXPECT_TRUE(Label("Required Update"));
    g_dwRatePopupTime = 0;
    Frames(600);
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    EXPECT_EQ(PopupButton(kTagRateOkay), nullptr);
}

TEST_F(StatusScreenTest, RequiredUpdateWithNoStorePageIsToldAndLetsThePlayerGoOn)
{
    ::setenv("TILEQUILL_STORE_HOST", "", 1); // the fixture puts its own back afterwards
    SetStatus("os_forced,5,0,0,200\n");
    g_dwCheckForUpdateTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    ASSERT_TRUE(Label("Required Update"));
    EXPECT_TRUE(
        Label("A NEWER VERSION IS REQUIRED\nFOR ALL PLAYERS.\n\nPLEASE UPDATE THE GAME\nWHERE YOU GOT IT."));
    EXPECT_TRUE(Screenshot("status_required_update_no_store.png"));
    EXPECT_FALSE(MenuButton(kTagMenuPlay)->isEnabled());
    // Okay goes on: nothing to open, the prompt gone, the menu's buttons back.
    ASSERT_TRUE(Tap(PopupButton(kTagUpdateClose)));
    Frames(2);
    EXPECT_TRUE(m_opened.empty());
    EXPECT_FALSE(Menu()->IsPopupShown());
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    EXPECT_TRUE(MenuButton(kTagMenuPlay)->isEnabled());
    // Told once per check: the screens after it are not held up again.
    EXPECT_EQ(g_dwCheckForUpdateTime, kNow);
    Tap(MenuButton(kTagMenuPlay));
    ASSERT_TRUE(RunUntil([this] { return RunningLayer<CSceneCategorySelect>() != nullptr; }, 120));
    Frames(300);
    EXPECT_FALSE(RunningLayer<CSceneCategorySelect>()->IsPopupShown());
    EXPECT_EQ(m_statusRequests.load(), 1);
}

TEST_F(StatusScreenTest, OptionalUpdateClosesIntoTheIdleMenu)
{
    SetStatus("os_optional,5,0,0,200\n");
    g_dwCheckForUpdateTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    ASSERT_TRUE(Label("Optional Update"));
    EXPECT_TRUE(Label("AN UPDATE IS AVAILABLE\nTHAT IMPROVES THE GAME.\n\nYOUR PROGRESS WILL BE SAVED."));
    EXPECT_TRUE(Screenshot("status_optional_update.png"));
    ASSERT_TRUE(Tap(PopupButton(kTagUpdateClose)));
    Frames(2);
    EXPECT_FALSE(Menu()->IsPopupShown());
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    EXPECT_TRUE(MenuButton(kTagMenuPlay)->isEnabled());
    EXPECT_TRUE(MenuButton(kTagMenuSettings)->isVisible());
    EXPECT_TRUE(m_opened.empty());
    // Recorded: within four hours the menu does not ask again.
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    EXPECT_EQ(m_statusRequests.load(), 1);
    EXPECT_FALSE(Menu()->IsPopupShown());
}

TEST_F(StatusScreenTest, NewsShowsOncePerNumberAlsoAfterARestart)
{
    const std::string picture = NewsPicture();
    ASSERT_FALSE(picture.empty());
    ServeFile("news_001.png", picture);
    SetStatus("news,3,news/news_001.png,news\n");
    g_dwCheckForUpdateTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::ShowNews));
    EXPECT_FALSE(PopupButton(kTagNewsGo)); // no link, no go button
    // The close button sits on the picture's top-right corner (560 x 700 at the centre), on
    // the screen.
    eng::Node* close = PopupButton(kTagNewsClose);
    ASSERT_TRUE(close);
    const eng::Vec2 corner = CentreOf(close);
    EXPECT_NEAR(corner.x, 384.f + 280.f, 1.f);
    EXPECT_NEAR(corner.y, 512.f + 350.f, 1.f);
    EXPECT_LE(corner.x + close->getContentSize().width / 2.f, 768.f);
    EXPECT_EQ(g_nLastNewsNum, 3);
    EXPECT_EQ(g_dwRatePopupTime, kNow - 79200); // the rate prompt waits two hours more
    // The picture is kept in the download folder, nowhere else.
    EXPECT_EQ(ReadFile(m_harness.documentsDir() + "downloads/news/news_001.png"), picture);
    EXPECT_TRUE(Screenshot("status_news.png"));
    ASSERT_TRUE(Tap(PopupButton(kTagNewsClose)));
    Frames(2);
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    EXPECT_TRUE(MenuButton(kTagMenuPlay)->isEnabled());

    // Checked again: the same number is not shown again, in this run or after a restart.
    g_dwCheckForUpdateTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    EXPECT_EQ(m_statusRequests.load(), 2);
    EXPECT_FALSE(Menu()->IsPopupShown());
    ASSERT_TRUE(SaveGame());
    Restart();
    EXPECT_EQ(g_nLastNewsNum, 3);
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    EXPECT_EQ(m_statusRequests.load(), 3);
    EXPECT_FALSE(Menu()->IsPopupShown());

    // A new number with a link: go opens the link and the menu goes on idle.
    SetStatus("link_news,4,news/news_001.png,promo,https://news.example/daily\n");
    g_dwCheckForUpdateTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::ShowNews));
    EXPECT_TRUE(PopupButton(kTagNewsClose));
    ASSERT_TRUE(PopupButton(kTagNewsGo));
    EXPECT_TRUE(Screenshot("status_news_link.png"));
    ASSERT_TRUE(Tap(PopupButton(kTagNewsGo)));
    ASSERT_TRUE(RunUntilState(eStatusState::Idle, 60));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], "https://news.example/daily");
    EXPECT_FALSE(Menu()->IsPopupShown());
    EXPECT_EQ(g_nLastNewsNum, 4);
}

TEST_F(StatusScreenTest, BrokenNewsPicturesAreSkippedWithALogLine)
{
    const std::string picture = NewsPicture();
    ASSERT_GT(picture.size(), 200u);
    // A PNG that claims to be enormous: only its header, rewritten to 40000 x 40000.
    std::string huge = picture.substr(0, 33);
    huge[16] = huge[20] = 0;
    huge[17] = huge[21] = 0;
    huge[18] = huge[22] = static_cast<char>(0x9c);
    huge[19] = huge[23] = 0x40;
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text", "this is not a picture"},
        {"truncated", picture.substr(0, picture.size() / 3)},
        {"huge", huge},
        {"empty", ""},
    };
    int number = 10;
    for (const auto& c : cases)
    {
        ServeFile(std::string(c.name) + ".png", c.bytes);
        SetStatus("news," + std::to_string(++number) + ",news/" + c.name + ".png,news\n");
        g_dwCheckForUpdateTime = 0;
        testing::internal::CaptureStderr();
        EnterMenu();
        const bool idle = RunUntilState(eStatusState::Idle);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(idle) << c.name;
        EXPECT_FALSE(Menu()->IsPopupShown()) << c.name;
        EXPECT_TRUE(MenuButton(kTagMenuPlay)->isEnabled()) << c.name;
        EXPECT_NE(err.find("news picture"), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find("skipped"), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(g_nLastNewsNum, number) << c.name; // skipped for good, not logged on every entry
    }
}

} // namespace
