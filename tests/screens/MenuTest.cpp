// The main menu by touch and clock: the daily rate prompt, the back key's save, the cloud
// crossings, the music, and play (the settings wheel over it: settings_menu_test.cpp).

#include "ScreenFixture.h"

#include "Settings.h"
#include "screens/SceneCategorySelect.h"

#include "engine/AudioEngine.h"
#include "engine/Navigation.h"

#include <cmath>

using namespace screenfx;

namespace
{

class MenuTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        KvSettingOverrideServerURL(""); // offline: no status check, straight to idle
    }
    // The menu's picture at z order z (the clouds are 100 to 102).
    eng::Node* PictureAtZ(int z) const
    {
        CSceneMenu* menu = Menu();
        for (eng::Node* child : menu->getChildren())
            if (child->getZOrder() == z)
                return child;
        return nullptr;
    }
};

TEST_F(MenuTest, RatePromptComesAtMostOnceADay)
{
    g_dwRatePopupTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    Frames(290); // 4.8 seconds of idle
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    Frames(20);
    ASSERT_TRUE(Menu()->IsState(eStatusState::ShowRatePopup));
    EXPECT_EQ(g_dwRatePopupTime, kNow);
    ASSERT_TRUE(PopupButton(kTagRateOkay));
    ASSERT_TRUE(PopupButton(kTagRateClose));
    EXPECT_TRUE(Screenshot("menu_rate_prompt.png"));
    // The play button under the prompt takes no touch.
    EXPECT_FALSE(MenuButton(kTagMenuPlay)->isEnabled());
    Tap(MenuButton(kTagMenuPlay));
    Frames(30);
    EXPECT_TRUE(Menu()->IsState(eStatusState::ShowRatePopup));
    ASSERT_TRUE(Tap(PopupButton(kTagRateClose)));
    Frames(2);
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    EXPECT_TRUE(MenuButton(kTagMenuPlay)->isEnabled());

    // Not again within the day, whatever the time on the menu.
    KvSetTimeInSeconds(kNow + 86399);
    Frames(700);
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    // A day later it comes back; okay opens the store page.
    KvSetTimeInSeconds(kNow + 86400);
    ASSERT_TRUE(RunUntilState(eStatusState::ShowRatePopup, 400));
    ASSERT_TRUE(Tap(PopupButton(kTagRateOkay)));
    ASSERT_TRUE(RunUntilState(eStatusState::Idle, 30));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], kStorePage);
    EXPECT_EQ(g_dwRatePopupTime, kNow + 86400);
}

TEST_F(MenuTest, NoStorePageMeansNoRatePrompt)
{
    ::unsetenv("TILEQUILL_STORE_HOST");
    g_dwRatePopupTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    Frames(900);
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    EXPECT_EQ(g_dwRatePopupTime, 0u);
}

// The back key asks before the game ends: a second back key or no stays, yes saves and quits.
TEST_F(MenuTest, BackKeyAsksQuitTilequillAndOnlyYesSavesAndQuits)
{
    enum eAnswer
    {
        BackAgain,
        No,
        Yes
    };
    for (eAnswer answer : {BackAgain, No, Yes})
    {
        SCOPED_TRACE(answer);
        EnterMenu();
        ASSERT_TRUE(RunUntilState(eStatusState::Idle));
        g_nNumCoins = 777;
        g_bMuteMusic = true;
        m_harness.pressBack();
        ASSERT_TRUE(
            RunUntil([this] { return Menu()->GetQuitPopupMenu() && Menu()->IsQuitPopupSettled(); }, 120));
        EXPECT_FALSE(eng::Director::getInstance()->isEndRequested()) << "the back key only asks";
        EXPECT_TRUE(m_harness.find(
            [](eng::Node* n)
            {
                auto* label = dynamic_cast<eng::BitmapLabel*>(n);
                return label && label->getString() == "Quit Tilequill?";
            }));
        EXPECT_FALSE(MenuButton(kTagMenuPlay)->isEnabled()) << "the menu waits under the question";
        if (answer == Yes)
            Screenshot("menu_quit_question.png");
        switch (answer)
        {
        case BackAgain:
            m_harness.pressBack();
            break;
        case No:
            ASSERT_TRUE(Tap(Menu()->GetQuitPopupMenu()->getChildByTag(kTagMenuQuitNo)));
            break;
        case Yes:
            ASSERT_TRUE(Tap(Menu()->GetQuitPopupMenu()->getChildByTag(kTagMenuQuitYes)));
            break;
        }
        Frames(2);
        if (answer != Yes)
        {
            EXPECT_FALSE(eng::Director::getInstance()->isEndRequested());
            EXPECT_EQ(Menu()->GetQuitPopupMenu(), nullptr);
            EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
            EXPECT_TRUE(MenuButton(kTagMenuPlay)->isEnabled());
            continue;
        }
        EXPECT_TRUE(eng::Director::getInstance()->isEndRequested());
        // What yes saved is what the next start loads.
        g_nNumCoins = 1;
        g_bMuteMusic = false;
        Restart();
        EXPECT_EQ(g_nNumCoins, 777);
        EXPECT_TRUE(g_bMuteMusic);
    }
}

// Over a status popup the question comes and goes, and the popup's buttons work again after no.
TEST_F(MenuTest, BackKeyOverTheRatePromptAsksAndNoReturnsToIt)
{
    g_dwRatePopupTime = 0;
    EnterMenu();
    // The status check first (it waits on the server in real time), then the prompt's 5 s of
    // idle, counted in frames: a slow build must not run out of the wall-clock cap meanwhile.
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    Frames(310);
    ASSERT_TRUE(Menu()->IsState(eStatusState::ShowRatePopup));
    m_harness.pressBack();
    ASSERT_TRUE(RunUntil([this] { return Menu()->GetQuitPopupMenu() && Menu()->IsQuitPopupSettled(); }, 120));
    EXPECT_FALSE(Menu()->GetPopupMenu()->isEnabled()) << "the prompt waits under the question";
    m_harness.pressBack();
    Frames(2);
    EXPECT_FALSE(eng::Director::getInstance()->isEndRequested());
    ASSERT_TRUE(Menu()->IsState(eStatusState::ShowRatePopup));
    ASSERT_TRUE(Tap(PopupButton(kTagRateClose)));
    ASSERT_TRUE(RunUntilState(eStatusState::Idle, 30));
}

TEST_F(MenuTest, CloudsCrossFromTheirPlacesThenFromTheLeft)
{
    EnterMenu();
    // Each cloud's first pass ends at its place's crossing time, every later one after its
    // own: 8 then 15 s, 15 then 24 s, 18 then 19 s.
    const struct
    {
        int z;
        float startX;
        std::vector<float> wraps;
    } clouds[] = {
        {100, 339.f, {8.f, 23.f, 38.f}},
        {101, 240.f, {15.f, 39.f}},
        {102, -152.f, {18.f, 37.f}},
    };
    eng::Node* nodes[3];
    float lastX[3];
    std::vector<float> seen[3];
    for (int i = 0; i < 3; ++i)
    {
        nodes[i] = PictureAtZ(clouds[i].z);
        ASSERT_TRUE(nodes[i]);
        EXPECT_NEAR(nodes[i]->getPosition().x, clouds[i].startX, 12.f); // one frame of motion
        lastX[i] = nodes[i]->getPosition().x;
    }
    const eng::Vec2 firstShot = nodes[1]->getPosition();
    for (int frame = 1; frame <= 42 * 60; ++frame)
    {
        Frames();
        for (int i = 0; i < 3; ++i)
        {
            const float x = nodes[i]->getPosition().x;
            if (x < lastX[i] - 100.f)
                seen[i].push_back(frame * kDt);
            lastX[i] = x;
        }
        if (frame == 60)
        {
            EXPECT_GT(nodes[1]->getPosition().x, firstShot.x); // moved between two frames
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(seen[i].size(), clouds[i].wraps.size()) << "cloud " << i;
        for (size_t k = 0; k < seen[i].size(); ++k)
            EXPECT_NEAR(seen[i][k], clouds[i].wraps[k], 0.05f) << "cloud " << i << " pass " << k;
    }
}

TEST_F(MenuTest, MusicStartsOnceAndFollowsTheSetting)
{
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    audio->clearLog();
    EnterMenu();
    EnterMenu(); // coming back does not restart it
    int plays = 0;
    for (const eng::AudioEvent& e : audio->getLog())
    {
        if (e.kind != eng::AudioEvent::Kind::PlayMusic)
            continue;
        ++plays;
        EXPECT_NE(e.path.find("music_01.ogg"), std::string::npos);
        EXPECT_TRUE(e.loop);
    }
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
    // Muted music starts silent.
    g_bMuteMusic = true;
    ASSERT_TRUE(SaveGame());
    Restart();
    EnterMenu();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.f);
}

TEST_F(MenuTest, KeysReachTheMenuAndThePopupOverIt)
{
    g_dwRatePopupTime = 0;
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    eng::FocusNavigator* focus = eng::FocusNavigator::getInstance();
    m_harness.pressKey("Tab");
    ASSERT_TRUE(focus->getFocusedItem());
    const int tag = focus->getFocusedItem()->getTag();
    EXPECT_TRUE(tag == kTagMenuPlay || tag == kTagMenuSettings) << tag;
    // The rate prompt takes the keys from the buttons under it; Enter answers it.
    Frames(310);
    ASSERT_TRUE(Menu()->IsState(eStatusState::ShowRatePopup));
    m_harness.pressKey("Tab");
    ASSERT_TRUE(focus->getFocusedItem());
    EXPECT_EQ(focus->getFocusedItem()->getParent(), Menu()->GetPopupMenu());
    m_harness.pressKey("Return");
    Frames(10);
    EXPECT_FALSE(Menu()->IsState(eStatusState::ShowRatePopup));
    EXPECT_EQ(Menu()->GetPopupMenu(), nullptr);
}

// The version and commit stay on the title scene for bug reports, but small and faint on one
// line at its bottom edge, clear of the play button.
TEST_F(MenuTest, TheVersionLineIsSmallAndFaint)
{
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    auto* version = dynamic_cast<eng::BitmapLabel*>(Menu()->getChildByTag(kTagMenuVersion));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->getString().find('\n'), std::string::npos) << "one line";
    EXPECT_NE(version->getString().find(g_szVersion), std::string::npos);
    // About one small line tall (the old two lines were some 80 units), and faint.
    const float height = version->getContentSize().height * version->getScaleY() / VeRev::g_fPosScaleY;
    EXPECT_LE(height, 28.f);
    EXPECT_LE(version->getOpacity(), 160);
    EXPECT_TRUE(Screenshot("menu_version_line.png"));
}

// The keyboard's ring round the gear in the corner shows whole: its yellow band runs along the
// window's left and bottom edges instead of being cut off by them.
TEST_F(MenuTest, TheFocusRingRoundTheGearShowsWhole)
{
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    eng::FocusNavigator* focus = eng::FocusNavigator::getInstance();
    for (int i = 0;
         i < 3 && !(focus->getFocusedItem() && focus->getFocusedItem()->getTag() == kTagMenuSettings); ++i)
        m_harness.pressKey("Tab");
    ASSERT_TRUE(focus->getFocusedItem());
    ASSERT_EQ(focus->getFocusedItem()->getTag(), kTagMenuSettings);
    Frames();
    const eng::Rect gear = focus->getFocusedItem()->worldBoundingBox();
    const eng::Color4B yellow(255, 222, 70, 255);
    EXPECT_EQ(m_harness.pixelAt(4, static_cast<int>(gear.getMidY())), yellow) << "along the left edge";
    EXPECT_EQ(m_harness.pixelAt(static_cast<int>(gear.getMidX()), 4), yellow) << "along the bottom edge";
    EXPECT_TRUE(Screenshot("menu_focus_gear.png"));
}

TEST_F(MenuTest, PlayOpensTheCategoryList)
{
    EnterMenu();
    ASSERT_TRUE(RunUntilState(eStatusState::Idle));
    ASSERT_TRUE(Tap(MenuButton(kTagMenuPlay)));
    EXPECT_TRUE(Menu() == nullptr || Menu()->GetState() == static_cast<int32_t>(eMenuState::ExitScene));
    ASSERT_TRUE(RunUntil([this] { return RunningLayer<CSceneCategorySelect>() != nullptr; }, 60));
    EXPECT_EQ(g_nNumLives, kMaxLives) << "no level was started";
}

} // namespace
