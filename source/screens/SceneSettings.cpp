// The settings wheel: its buttons on the quarter-wheel picture, the music and sound switches
// (they act on the mixer at once; the flags go into the saved game at the next save point),
// and the help overlay opened over it.
#include "screens/SceneSettings.h"

#include <cstdio>

#include "Globals.h"
#include "KvButton.h"
#include "KvScreen.h"
#include "KvSprite.h"
#include "KvUtils.h"
#include "Sounds.h"
#include "VeRev.h"
#include "AssetPaths.h"
#include "screens/SceneTable.h"

#include "engine/Menu.h"
#include "engine/Touch.h"

namespace
{

// Design position (y from the top) of each slot, with and without the back button.
struct SSlot
{
    // Without the back button the remaining buttons spread out over the wheel, hence two positions
    // for each slot.
    SDesignPoint withBack;
    SDesignPoint withoutBack;
    bool usedWithoutBack;
};
// The buttons stand evenly on an arc of 278 units round the bottom-left corner, the first and
// the last 62 units in from the window's edges so that their 112-unit pictures show whole.
const SSlot kSlots[] = {
    {{62, 753}, {62, 753}, true},   // 0 music
    {{157, 794}, {197, 827}, true}, // 1 sound
    {{230, 867}, {271, 962}, true}, // 2 help
    {{271, 962}, {0, 0}, false},    // 3 back
};

// A sender that is no node gives -1, which no button uses, so ButtonCallback ignores it.
int TagOf(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : -1;
}

} // namespace

// init reads s_bShowBackButton, so it has to be set before the wheel is created. This class sets
// the other two to true and never back to false; a request left standing would close the next
// wheel at its opener's first poll.
bool CSceneSettings::s_bShowBackButton = false;
bool CSceneSettings::s_bBackButtonPressed = false;
bool CSceneSettings::s_bTimeToRemoveScene = false;

eng::Scene* CSceneSettings::scene()
{
    eng::Scene* scene = eng::Scene::create();
    CSceneSettings* layer = scene ? create() : nullptr;
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CSceneSettings* CSceneSettings::create()
{
    CSceneSettings* layer = new CSceneSettings();
    return eng::autoreleaseIfInit(layer, layer->init());
}

// Builds one button from its "_up" and "_down" pictures. The slot is used as an index without a
// range check, so it must be a row of kSlots, and m_pMenu must already exist.
bool CSceneSettings::AddSlotButton(const char* stem, int tag, int slot)
{
    char up[160], down[160];
    std::snprintf(up, sizeof(up), "buttons/%s_up.png", stem);
    std::snprintf(down, sizeof(down), "buttons/%s_down.png", stem);
    CKvButton* button =
        CKvButton::createWithFile(ImagePath(up).c_str(), ImagePath(down).c_str(), this,
                                  static_cast<eng::SEL_MenuHandler>(&CSceneSettings::ButtonCallback));
    if (!button)
        return false;
    const SSlot& s = kSlots[slot];
    const SDesignPoint& p = s_bShowBackButton ? s.withBack : s.withoutBack;
    // This call supplies the anchor and scale; the position it sets is replaced just below.
    KvSetNodePosAnchorScaleContentXX(button, p.x, p.y, 0.5f, 0.5f, 1.f);
    // Both axes follow the horizontal factor, so the buttons keep to the round wheel.
    const float sx = VeRev::g_fPosScaleX;
    // The y is counted from the bottom edge and then scaled. With a factor of 2, slot 1 with the
    // back button, (160, 796), lands at 320 across and (1024 - 796) * 2 = 456 up.
    button->setPosition(eng::Vec2(static_cast<float>(KvRound(static_cast<float>(p.x) * sx)),
                                  static_cast<float>(KvRound(static_cast<float>(1024 - p.y) * sx))));
    button->setBounceNormalScale(VeRev::g_fContentScaleX);
    button->setTag(tag);
    m_pMenu->addChild(button);
    return true;
}

// Only the layer and the menu are essential here. The dimmer, the wheel picture and the gear are
// each left out if they cannot be made.
bool CSceneSettings::init()
{
    if (!eng::Layer::init())
        return false;
    if (CKvSprite* dimmer = CKvSprite::create(0, 0, 768, 1024, 0, 0, 0, 160, true))
    {
        dimmer->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        KvSetNodePosAnchor(dimmer, 384, 512, 0.5f, 0.5f);
        addChild(dimmer, 0);
    }
    if (CKvSprite* wheel = CKvSprite::create(ImagePath("menu_settings_wheel.png").c_str()))
    {
        KvSetNodePosAnchorScaleContentXX(wheel, 0, 1024, 0.f, 0.f, 1.f);
        addChild(wheel, 10);
    }
    m_pMenu = eng::Menu::create();
    if (!m_pMenu)
        return false;
    m_pMenu->setPosition(eng::Vec2(0.f, 0.f));
    addChild(m_pMenu, 100);

    // The gear closes the wheel; it sits where the opener's own gear opened it.
    if (CKvButton* gear = CKvButton::createWithFile(
            ImagePath("buttons/btn_menu_up.png").c_str(), ImagePath("buttons/btn_menu_down.png").c_str(),
            this, static_cast<eng::SEL_MenuHandler>(&CSceneSettings::ButtonCallback)))
    {
        KvSetNodePosAnchorScaleContentXX(gear, 0, 1024, 0.f, 0.f, 1.f);
        gear->setBounceNormalScale(VeRev::g_fContentScaleX);
        gear->setTag(kTagSettingsMenu);
        m_pMenu->addChild(gear);
    }
    // A missing picture leaves that button out; the rest of the wheel still works.
    AddSlotButton("btn_music_on", kTagSettingsMusicOn, 0);
    // The on and off buttons of a pair lie on the same slot; ShowSwitches decides which of them
    // can be seen and pressed.
    AddSlotButton("btn_music_off", kTagSettingsMusicOff, 0);
    AddSlotButton("btn_sound_on", kTagSettingsSoundOn, 1);
    AddSlotButton("btn_sound_off", kTagSettingsSoundOff, 1);
    AddSlotButton("btn_help", kTagSettingsHelp, 2);
    if (s_bShowBackButton)
        AddSlotButton("btn_back", kTagSettingsBack, 3);
    // ShowSwitches finds the buttons by tag, so it has to come after they have been added.
    ShowSwitches();
    DisableAllButtons(); // until the first frame's IdleEnter
    setKeypadEnabled(true);
    return true;
}

// Registration with the touch dispatcher and the per-frame update are both undone in onExit.
// Starting at IdleEnter makes the first update enable the buttons that init left disabled.
void CSceneSettings::onEnter()
{
    eng::Layer::onEnter();
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, true);
    m_eState = eSettingsState::IdleEnter;
    scheduleUpdate();
}

void CSceneSettings::onExit()
{
    unscheduleUpdate();
    eng::TouchDispatcher::getInstance()->removeDelegate(this);
    eng::Layer::onExit();
    KvPurgeData(kKvPurgeTextures | kKvPurgeFonts);
}

// Each of the two Enter states does its work in one update and moves on; Idle and ShowHelp last
// until something happens.
void CSceneSettings::update(float)
{
    switch (m_eState)
    {
    case eSettingsState::None:
        break;
    case eSettingsState::IdleEnter:
        OnStateIdleEnter();
        break;
    case eSettingsState::Idle:
        break; // a button or a touch beside them acts
    case eSettingsState::ShowHelpEnter:
        OnStateShowHelpEnter();
        break;
    case eSettingsState::ShowHelp:
        OnStateShowHelp();
        break;
    }
}

void CSceneSettings::OnStateIdleEnter()
{
    EnableAllButtons();
    m_eState = eSettingsState::Idle;
}

void CSceneSettings::OnStateShowHelpEnter()
{
    m_pHelpScene = CreateHelpOverlay(false, false);
    DisableAllButtons();
    if (!m_pHelpScene)
    {
        m_eState = eSettingsState::IdleEnter;
        return;
    }
    addChild(m_pHelpScene, 5000);
    m_eState = eSettingsState::ShowHelp;
}

void CSceneSettings::OnStateShowHelp()
{
    if (!IsHelpOverlayDone())
        return;
    if (m_pHelpScene)
        m_pHelpScene->removeFromParentAndCleanup(true);
    m_pHelpScene = nullptr;
    m_eState = eSettingsState::IdleEnter;
}

void CSceneSettings::ShowSwitches()
{
    if (!m_pMenu)
        return;
    // With the music muted, the MusicOn button is hidden and MusicOff shown; the sound pair
    // follows g_bMuteAudio in the same way.
    const struct
    {
        int tag;
        bool visible;
    } switches[] = {{kTagSettingsMusicOn, !g_bMuteMusic},
                    {kTagSettingsMusicOff, g_bMuteMusic},
                    {kTagSettingsSoundOn, !g_bMuteAudio},
                    {kTagSettingsSoundOff, g_bMuteAudio}};
    for (const auto& s : switches)
        if (eng::MenuItem* item = dynamic_cast<eng::MenuItem*>(m_pMenu->getChildByTag(s.tag)))
        {
            item->setVisible(s.visible);
            // Hiding alone is not relied on: the hidden twin shares the slot, so it is disabled
            // too. Neither is enabled while the whole menu is off.
            item->setEnabled(s.visible && m_pMenu->isEnabled());
        }
}

void CSceneSettings::EnableAllButtons()
{
    // The menu comes first because ShowSwitches reads its enabled state.
    KvSetMenuEnabled(m_pMenu, true);
    ShowSwitches(); // a hidden switch stays out of reach
}

void CSceneSettings::DisableAllButtons()
{
    KvSetMenuEnabled(m_pMenu, false);
}

bool CSceneSettings::ccTouchBegan(eng::Touch*, eng::Event*)
{
    // In the other states the touch is still claimed but closes nothing, so a tap under the help
    // overlay cannot take the wheel away with it.
    if (m_eState == eSettingsState::Idle)
        s_bTimeToRemoveScene = true;
    return true;
}

void CSceneSettings::keyBackClicked()
{
    if (m_eState == eSettingsState::ShowHelpEnter || m_eState == eSettingsState::ShowHelp)
        return;
    s_bTimeToRemoveScene = true;
    PlayCommonSound(kSoundButton02);
}

void CSceneSettings::ButtonCallback(eng::Ref* sender)
{
    switch (TagOf(sender))
    {
    case kTagSettingsMenu:
        s_bTimeToRemoveScene = true;
        PlayCommonSound(kSoundButton02);
        break;
    case kTagSettingsSoundOn:
    case kTagSettingsSoundOff:
        // Either button of the pair flips the flag, since only the one showing the current setting
        // can be pressed. The mixer is set up before the sound is played, so switching the effects
        // on is heard immediately.
        g_bMuteAudio = !g_bMuteAudio;
        ShowSwitches();
        SetupSoundMixer();
        PlayCommonSound(kSoundButton01); // silent once the effects are off
        break;
    case kTagSettingsMusicOn:
    case kTagSettingsMusicOff:
        g_bMuteMusic = !g_bMuteMusic;
        ShowSwitches();
        SetupSoundMixer();
        PlayCommonSound(kSoundButton01);
        break;
    case kTagSettingsHelp:
        PlayCommonSound(kSoundButton01);
        // The overlay is opened by the next update, not inside the button's callback.
        m_eState = eSettingsState::ShowHelpEnter;
        break;
    case kTagSettingsBack:
        PlayCommonSound(kSoundButton01);
        // Two flags are needed: one closes the wheel, the other tells the opener that it was
        // closed with the back button and not the gear.
        s_bBackButtonPressed = true;
        s_bTimeToRemoveScene = true;
        break;
    default:
        break;
    }
}
