// The settings wheel through touches and the back key, laid over a running game screen: its
// buttons on their slots, the music and sound switches (at once on the mixer, kept across a
// restart), the help overlay opened over it, and the ways it asks its opener to close.
#include "OverlayFixture.h"

#include "AppDelegate.h"
#include "GameStart.h"
#include "SceneMakers.h"
#include "Settings.h"

#include <algorithm>

using scenefx::SceneFixture;

namespace
{

// The wheel over the running game, as the status screens open it.
CSceneSettings* OpenWheel(SceneFixture& fx, bool withBack)
{
    // These flags are static and outlive any one wheel, so each opening sets all three before the
    // scene is built. Without the reset, a wheel closed by its back button would leave
    // s_bBackButtonPressed true, and the next case in a loop over the ways out would fail its
    // check.
    CSceneSettings::s_bShowBackButton = withBack;
    CSceneSettings::s_bBackButtonPressed = false;
    CSceneSettings::s_bTimeToRemoveScene = false;
    eng::Scene* wheel = CSceneSettings::scene();
    if (!wheel)
        return nullptr;
    // The wheel hangs on whatever scene is running, so the caller must have started the game or
    // run a screen first. The search after the two frames starts at this new scene, so it finds
    // this wheel and no other.
    eng::Director::getInstance()->getRunningScene()->addChild(wheel, 5000);
    fx.Frames(2);
    return overlayfx::Find<CSceneSettings>(fx.harness(), wheel);
}

eng::Node* Item(CSceneSettings* wheel, int tag)
{
    return overlayfx::ItemOf(wheel->GetMenu(), tag);
}

// Takes away the wheel's parent, the scene OpenWheel added, and not just the layer. The wheel
// pointer must not be used afterwards; a test that goes on has to open a new one.
void CloseWheel(CSceneSettings* wheel)
{
    wheel->getParent()->removeFromParentAndCleanup(true);
}

// A screen under the wheel that counts the touches it is offered.
class CTouchCounter : public eng::Layer
{
public:
    static CTouchCounter* create()
    {
        CTouchCounter* layer = new CTouchCounter();
        return eng::autoreleaseIfInit(layer, layer->init());
    }
    void onEnter() override
    {
        eng::Layer::onEnter();
        // Registered on entering and taken off again in onExit, so the layer is offered touches
        // only while it is on stage.
        eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, true);
    }
    void onExit() override
    {
        eng::TouchDispatcher::getInstance()->removeDelegate(this);
        eng::Layer::onExit();
    }
    bool ccTouchBegan(eng::Touch*, eng::Event*) override
    {
        // Counted when a touch begins, so one tap that reaches this layer is enough to make the
        // count differ from 0.
        ++touches;
        return true;
    }
    int touches = 0;
};

} // namespace

TEST(SettingsWheel, ButtonsSitOnTheirSlotsWithAndWithoutTheBackButton)
{
    const struct
    {
        // The window's size varies in one direction at a time: 600 is narrower than the 768 by
        // 1024 design, 900 is lower.
        int width, height;
        bool withBack;
    } cases[] = {{768, 1024, true}, {768, 1024, false}, {600, 1024, true}, {768, 900, false}};
    for (const auto& c : cases)
    {
        SceneFixture fx(1, 0, eng::Backend::Null, 99, c.width, c.height);
        ASSERT_TRUE(fx.Start());
        CSceneSettings* wheel = OpenWheel(fx, c.withBack);
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->GetState(), CSceneSettings::eSettingsState::Idle);
        EXPECT_EQ(eng::FocusNavigator::getInstance()->getFrontMenu(), wheel->GetMenu())
            << "keys reach the wheel";
        const float sx = VeRev::g_fPosScaleX;
        // The back button takes the slot at (271, 962), which is the help button's when there is
        // no back button. Sound and help then move along the wheel to make room, while music stays
        // at (62, 753) in both layouts.
        const struct
        {
            int tag;
            int x, y; // design, y from the top
        } slots[] = {{kTagSettingsMusicOn, 62, 753},
                     {kTagSettingsSoundOn, c.withBack ? 157 : 197, c.withBack ? 794 : 827},
                     {kTagSettingsHelp, c.withBack ? 230 : 271, c.withBack ? 867 : 962},
                     {kTagSettingsBack, 271, 962}};
        for (const auto& s : slots)
        {
            eng::Node* item = Item(wheel, s.tag);
            // The table lists the back button in every case; without it the item must not exist at
            // all, rather than be hidden.
            if (s.tag == kTagSettingsBack && !c.withBack)
            {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_NE(item, nullptr) << s.tag;
            // Both axes follow the horizontal factor: the buttons keep to the round wheel.
            EXPECT_EQ(item->getPositionX(), static_cast<float>(KvRound(s.x * sx))) << s.tag;
            // The table counts y from the top and the engine from the bottom, so y is flipped in
            // design units before scaling: the music button's 753 becomes 1024 - 753 = 271, then
            // times sx. The flip uses the design height of 1024 even in the window that is 900
            // high.
            EXPECT_EQ(item->getPositionY(), static_cast<float>(KvRound((1024 - s.y) * sx))) << s.tag;
            EXPECT_TRUE(item->isVisible());
            // Whole in the window: no button is cut by its left or bottom edge.
            const eng::Size size = item->getContentSize();
            const eng::Vec2 low = item->convertToWorldSpace(eng::Vec2(0.f, 0.f));
            const eng::Vec2 high = item->convertToWorldSpace(eng::Vec2(size.width, size.height));
            EXPECT_GE(std::min(low.x, high.x), 0.f) << s.tag;
            EXPECT_GE(std::min(low.y, high.y), 0.f) << s.tag;
        }
        // Each switch is a pair of items, on and off, that both exist all the time; only the one
        // matching the current setting is visible.
        EXPECT_FALSE(Item(wheel, kTagSettingsMusicOff)->isVisible());
        EXPECT_FALSE(Item(wheel, kTagSettingsSoundOff)->isVisible());
        EXPECT_EQ(Item(wheel, kTagSettingsMenu)->getPosition(), eng::Vec2(0.f, 0.f));
        CloseWheel(wheel);
    }
}

TEST(SettingsWheel, MusicOffSilencesTheMusicAtOnceAndStaysOffAfterARestart)
{
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    {
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        ASSERT_NE(g_pSoundList[kSoundMusic01], nullptr);
        g_pSoundList[kSoundMusic01]->Play(true);
        // The level with the switch on. The end of the test expects the same 0.6 again, so muting
        // must not lose it.
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
        CSceneSettings* wheel = OpenWheel(fx, false);
        ASSERT_TRUE(fx.Tap(Item(wheel, kTagSettingsMusicOn)));
        EXPECT_TRUE(g_bMuteMusic);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.f) << "no music is heard";
        EXPECT_FALSE(Item(wheel, kTagSettingsMusicOn)->isVisible());
        EXPECT_TRUE(Item(wheel, kTagSettingsMusicOff)->isVisible());
        EXPECT_FALSE(g_bMuteAudio) << "the effects are another switch";
        // Closing the window is a save point.
        AppDelegate app;
        app.applicationDidEnterBackground();
        ASSERT_EQ(app.getLastSaveResult(), 1);
        app.applicationWillEnterForeground();
        CloseWheel(wheel);

        // The next start reads the switch back before any sound plays.
        UnloadGlobals();
        VeRevShutdown();
        // Cleared by hand between shutdown and start, so that the true expected below can only
        // have come from the save file.
        g_bMuteMusic = false;
        VeRevInit(768, 1024);
        InitGlobals();
        RegisterScenes();
        EXPECT_TRUE(g_bMuteMusic);
        // Checked before the game screen starts: loading the settings must silence the mixer by
        // itself, without help from a screen or the wheel.
        EXPECT_FLOAT_EQ(CKvSoundManager::SharedSoundManager()->GetMixerVolume(kMixerMusic), 0.f);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.f);
        ASSERT_TRUE(fx.Start());
        // The first wheel went with CloseWheel, so the pointer is filled anew here.
        wheel = OpenWheel(fx, false);
        EXPECT_TRUE(Item(wheel, kTagSettingsMusicOff)->isVisible());
        // And on again.
        ASSERT_TRUE(fx.Tap(Item(wheel, kTagSettingsMusicOff)));
        EXPECT_FALSE(g_bMuteMusic);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
    }
}

TEST(SettingsWheel, SoundOffSilencesEveryEffectAfterItsOwnClick)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    CSceneSettings* wheel = OpenWheel(fx, false);
    ASSERT_TRUE(fx.Tap(Item(wheel, kTagSettingsSoundOn)));
    EXPECT_TRUE(g_bMuteAudio);
    EXPECT_FALSE(g_bMuteMusic);
    // The two volumes are separate: effects drop to 0 while the music stays at its 0.6.
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
    EXPECT_TRUE(Item(wheel, kTagSettingsSoundOff)->isVisible());
    // Effects still play, unheard: every later click and swoosh is at volume 0.
    audio->clearLog();
    ASSERT_TRUE(fx.Tap(Item(wheel, kTagSettingsHelp)));
    bool clicked = false;
    // The log was emptied after the sound switch was tapped, so an effect found here was played
    // while muted. Muting works through the volume, not by leaving effects out.
    for (const eng::AudioEvent& e : audio->getLog())
        clicked = clicked || e.kind == eng::AudioEvent::Kind::PlayEffect;
    EXPECT_TRUE(clicked);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.f);
    // Saved with the game at its next save point.
    ASSERT_TRUE(SaveGame());
    // Cleared in memory first; otherwise the check after loading would pass even if the switch had
    // never been saved.
    g_bMuteAudio = false;
    ASSERT_TRUE(CSettings().LoadBinary(kSaveFileName));
    EXPECT_TRUE(g_bMuteAudio);
}

TEST(SettingsWheel, GearBackButtonBackKeyAndTouchesBesideTheButtonsAskToClose)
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
        SceneFixture fx;
        // An empty screen with only the counter stands in for the game, so the count shows exactly
        // what gets past the wheel.
        eng::Scene* screen = eng::Scene::create();
        CTouchCounter* below = CTouchCounter::create();
        screen->addChild(below);
        fx.harness().run(screen);
        CSceneSettings* wheel = OpenWheel(fx, true);
        ASSERT_FALSE(CSceneSettings::s_bTimeToRemoveScene);
        switch (way)
        {
        case Gear:
            ASSERT_TRUE(fx.Tap(Item(wheel, kTagSettingsMenu)));
            break;
        case BackButton:
            ASSERT_TRUE(fx.Tap(Item(wheel, kTagSettingsBack)));
            break;
        case BackKey:
            fx.harness().pressBack();
            break;
        case TouchBeside:
            // Well to the right of the buttons, whose slots end at x 271 in design units.
            fx.harness().tap(600.f, 600.f);
            break;
        }
        // No frame is run after the back key or the touch beside, so the flag must go up while the
        // input is handled. The wheel only asks: nothing here acts on the flag, and the test
        // removes the wheel itself.
        EXPECT_TRUE(CSceneSettings::s_bTimeToRemoveScene) << way;
        EXPECT_EQ(CSceneSettings::s_bBackButtonPressed, way == BackButton) << way;
        EXPECT_EQ(below->touches, 0) << "the screen below gets no touch";
        CloseWheel(wheel);
    }
}

TEST(SettingsWheel, HelpOpensOverTheWheelAndOnlyItTakesTheBackKeyAndTouches)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    CSceneSettings* wheel = OpenWheel(fx, false);
    ASSERT_TRUE(fx.Tap(Item(wheel, kTagSettingsHelp)));
    fx.Frames();
    ASSERT_EQ(wheel->GetState(), CSceneSettings::eSettingsState::ShowHelp);
    // Searched from the wheel down, since the help hangs below the wheel that opened it.
    CSceneHelp* help = overlayfx::Find<CSceneHelp>(fx.harness(), wheel);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetPageCount(), 5) << "the booster pages belong to the game screen";
    EXPECT_FALSE(wheel->GetMenu()->isEnabled());
    fx.Frames();
    // A touch beside the help's buttons closes nothing, not even the wheel.
    fx.harness().tap(40.f, 40.f);
    fx.Frames();
    EXPECT_FALSE(CSceneSettings::s_bTimeToRemoveScene);
    EXPECT_FALSE(CSceneHelp::s_bTimeToRemoveScene);
    // The back key closes the help only; the wheel comes back.
    fx.harness().pressBack();
    // Both flags are read before the next frame, to show which overlay took the key. The frames
    // that follow give the wheel time to drop the help and return to idle.
    EXPECT_TRUE(CSceneHelp::s_bTimeToRemoveScene);
    EXPECT_FALSE(CSceneSettings::s_bTimeToRemoveScene);
    fx.Frames(2);
    EXPECT_EQ(wheel->GetState(), CSceneSettings::eSettingsState::Idle);
    EXPECT_EQ(wheel->GetHelpScene(), nullptr);
    EXPECT_TRUE(wheel->GetMenu()->isEnabled());
    // With the help gone, the same key now reaches the wheel and asks for it to close.
    fx.harness().pressBack();
    EXPECT_TRUE(CSceneSettings::s_bTimeToRemoveScene);
    CloseWheel(wheel);
}

TEST(SettingsWheel, PictureOverTheGame)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    for (bool withBack : {true, false})
    {
        SceneFixture fx(1, 0, eng::Backend::Offscreen);
        ASSERT_TRUE(fx.Start());
        // Read before the wheel opens, as the undimmed reference for the same pixel further down.
        const eng::Color4B board = fx.harness().pixelAt(383, 554);
        CSceneSettings* wheel = OpenWheel(fx, withBack);
        ASSERT_NE(wheel, nullptr);
        fx.Frames();
        EXPECT_TRUE(fx.Screenshot(withBack ? "settings_over_game_back.png" : "settings_over_game.png"));
        // The purple wheel in its corner; the dimmer darkens the board to about 37 %.
        const eng::Color4B corner = fx.harness().pixelAt(120, 150);
        EXPECT_GT(corner.b, corner.g) << "the purple wheel";
        const eng::Color4B dimmed = fx.harness().pixelAt(383, 554);
        // The dimmer leaves 95 of 255 parts of the board's light: a red of 200 should come out as
        // 200 * 95 / 255 = 74, give or take 3 for rounding in the blend.
        EXPECT_NEAR(dimmed.r, board.r * 95 / 255, 3);
        EXPECT_NEAR(dimmed.g, board.g * 95 / 255, 3);
        CloseWheel(wheel);
    }
}
