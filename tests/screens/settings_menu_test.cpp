// The settings wheel as the main menu opens it (the status base's settings states): the gear,
// the swooshes, every way out and where it leads, the music switch with the menu's music
// playing and after a restart, and the help over the wheel.
#include "ScreenFixture.h"

#include "Settings.h"
#include "Sounds.h"
#include "screens/SceneHelp.h"
#include "screens/SceneSettings.h"

#include "engine/AudioEngine.h"

using namespace screenfx;

namespace
{

class SettingsOverMenuTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        KvSettingOverrideServerURL(""); // offline: no status check, straight to idle
    }
    // The main menu, idle, then its gear: the wheel over it.
    CSceneSettings* OpenWheel()
    {
        EnterMenu();
        if (!RunUntilState(eStatusState::Idle) || !Tap(MenuButton(kTagMenuSettings)))
            return nullptr;
        Frames(2);
        return dynamic_cast<CSceneSettings*>(
            m_harness.find([](eng::Node* n) { return dynamic_cast<CSceneSettings*>(n) != nullptr; }));
    }
    eng::Node* Item(CSceneSettings* wheel, int tag) const { return wheel->GetMenu()->getChildByTag(tag); }
    // Effects played since the log was cleared, by file name.
    static int Played(const char* file)
    {
        int n = 0;
        for (const eng::AudioEvent& e : eng::AudioEngine::getInstance()->getLog())
            n += e.kind == eng::AudioEvent::Kind::PlayEffect && e.path.find(file) != std::string::npos;
        return n;
    }
};

} // namespace

TEST_F(SettingsOverMenuTest, EveryWayOutLeadsBackToTheIdleMenu)
{
    enum Way
    {
        Gear,
        BackButton,
        BackKey,
        TouchBeside,
    };
    for (Way way : {Gear, BackButton, BackKey, TouchBeside})
    {
        eng::AudioEngine::getInstance()->clearLog();
        CSceneSettings* wheel = OpenWheel();
        ASSERT_NE(wheel, nullptr) << way;
        EXPECT_TRUE(Menu()->IsState(eStatusState::Settings));
        EXPECT_EQ(Played("swoosh_01.ogg"), 1);
        EXPECT_FALSE(MenuButton(kTagMenuPlay)->isEnabled()) << "the menu's own buttons wait";
        // The main menu shows the back button; its back target is its own idle state.
        ASSERT_NE(Item(wheel, kTagSettingsBack), nullptr);
        switch (way)
        {
        case Gear:
            ASSERT_TRUE(Tap(Item(wheel, kTagSettingsMenu)));
            break;
        case BackButton:
            ASSERT_TRUE(Tap(Item(wheel, kTagSettingsBack)));
            break;
        case BackKey:
            m_harness.pressBack();
            break;
        case TouchBeside:
            m_harness.tap(600.f, 500.f);
            break;
        }
        Frames(2);
        EXPECT_EQ(eng::Director::getInstance()->isEndRequested(), false)
            << "the back key only closes the wheel";
        EXPECT_EQ(Played("swoosh_02.ogg"), 1) << way;
        ASSERT_NE(Menu(), nullptr) << "still the main menu";
        EXPECT_TRUE(Menu()->IsState(eStatusState::Idle)) << way;
        EXPECT_EQ(m_harness.find([](eng::Node* n) { return dynamic_cast<CSceneSettings*>(n) != nullptr; }),
                  nullptr);
        EXPECT_TRUE(MenuButton(kTagMenuPlay)->isEnabled());
        EXPECT_EQ(CSceneSettings::s_bBackButtonPressed, way == BackButton);
    }
    // Idle again, the back key is the menu's: it asks whether to quit.
    m_harness.pressBack();
    Frames(2);
    EXPECT_FALSE(eng::Director::getInstance()->isEndRequested());
    EXPECT_NE(Menu()->GetQuitPopupMenu(), nullptr);
}

TEST_F(SettingsOverMenuTest, MusicOffStopsTheMenuMusicAndStaysOffAfterARestart)
{
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    CSceneSettings* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
    ASSERT_TRUE(Tap(Item(wheel, kTagSettingsMusicOn)));
    EXPECT_TRUE(g_bMuteMusic);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.f) << "silent at once";
    ASSERT_TRUE(Tap(Item(wheel, kTagSettingsMenu)));
    Frames(2);
    // Quitting from the idle menu (the back key, then yes) is a save point; the next start
    // reads the switch back.
    m_harness.pressBack();
    ASSERT_TRUE(RunUntil([this] { return Menu()->GetQuitPopupMenu() && Menu()->IsQuitPopupSettled(); }, 120));
    ASSERT_TRUE(Tap(Menu()->GetQuitPopupMenu()->getChildByTag(kTagMenuQuitYes)));
    ASSERT_TRUE(eng::Director::getInstance()->isEndRequested());
    Restart();
    EXPECT_TRUE(g_bMuteMusic);
    wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.f) << "the menu's music starts silent";
    EXPECT_TRUE(Item(wheel, kTagSettingsMusicOff)->isVisible());
    EXPECT_FALSE(Item(wheel, kTagSettingsMusicOn)->isVisible());
}

TEST_F(SettingsOverMenuTest, HelpOverTheWheelShowsFivePagesAndGivesTheWheelBack)
{
    CSceneSettings* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(Tap(Item(wheel, kTagSettingsHelp)));
    Frames(2);
    CSceneHelp* help = dynamic_cast<CSceneHelp*>(
        m_harness.find([](eng::Node* n) { return dynamic_cast<CSceneHelp*>(n) != nullptr; }));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetPageCount(), 5);
    m_harness.pressBack();
    Frames(2);
    EXPECT_EQ(wheel->GetState(), CSceneSettings::eSettingsState::Idle);
    EXPECT_TRUE(Menu()->IsState(eStatusState::Settings)) << "the wheel is still open";
    m_harness.pressBack();
    Frames(2);
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
}

TEST_F(SettingsOverMenuTest, PictureOverTheMainMenu)
{
    EnterMenu();
    Frames(180); // the menu's pictures have come in
    ASSERT_TRUE(Menu()->IsState(eStatusState::Idle));
    ASSERT_TRUE(Tap(MenuButton(kTagMenuSettings)));
    Frames(2);
    EXPECT_TRUE(Screenshot("settings_over_menu.png"));
}
