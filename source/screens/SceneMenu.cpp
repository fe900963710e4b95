// The main menu: building the title scene, its opening animations and the endless cloud,
// wing and logo motion, the music, the two buttons, the back key and the way to play.
#include "screens/SceneMenu.h"

#include <cstdio>
#include <string>

#include "Globals.h"
#include "KvBuildSettings.h"
#include "KvButton.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSound.h"
#include "KvSprite.h"
#include "KvUtils.h"
#include "Rules.h"
#include "VeRev.h"
#include "AssetPaths.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "screens/SceneTable.h"

namespace
{

// Indexes into g_pSoundList. Each use checks the slot for null first, so a sound that is not there
// leaves its button working in silence.
const int kSoundButton1 = 2;
const int kSoundButton2 = 3;
const int kSoundButton3 = 4;
const int kSoundSwooshIn = 9;

// A design point (y from the top) in window points.
eng::Vec2 DesignPoint(float x, float y)
{
    // Each axis is scaled and rounded to a whole point before y is turned over, because window
    // points count up from the bottom. With scales of 1 and a height of 1024, design point 384,
    // 165 becomes 384, 859.
    return eng::Vec2(static_cast<float>(KvRound(x * VeRev::g_fPosScaleX)),
                     static_cast<float>(VeRev::g_nHeight - KvRound(y * VeRev::g_fPosScaleY)));
}

// One picture of the title scene: file, design position, anchor, scale and z.
struct SMenuPicture
{
    const char* szFile;
    int x, y;
    float anchorX, anchorY;
    // For layer 1, layer 2 and the wing this is only the scale at the start: the opening animation
    // grows them from 0.9 or 0.75 to the full content scale.
    float scale;
    int z;
};

// The scene back to front; the index is where init keeps each node.
enum eMenuPicture
{
    // The order must match the rows of kMenuPictures, since init reads a row and stores its node
    // under the same index. Drawing order comes from the z column, not from this order.
    kPicSky,
    kPicCloud1,
    kPicCloud2,
    kPicCloud3,
    kPicLayer3,
    kPicLayer2,
    kPicWing,
    kPicLayer1,
    kNumMenuPictures
};

// The clouds' y values (467, 137, 283) are repeated in kCloudPasses. They have to agree, or a
// cloud would drift up or down on its first crossing.
const SMenuPicture kMenuPictures[kNumMenuPictures] = {
    {"menu_background_sky.png", 384, 315, 0.5f, 0.5f, 1.f, 99},
    {"menu_background_cloud.png", 339, 467, 0.5f, 0.5f, 1.f, 100},
    {"menu_background_cloud.png", 240, 137, 0.5f, 0.5f, 0.6f, 101},
    {"menu_background_cloud.png", -152, 283, 0.5f, 0.5f, 0.8f, 102},
    {"menu_background_3.png", 384, 647, 0.5f, 0.5f, 1.f, 105},
    {"menu_background_2.png", 384, 689, 0.5f, 0.5f, 0.9f, 106},
    {"menu_background_1_wing.png", 482, 756, 1.f, 1.f, 0.75f, 107},
    {"menu_background_1.png", 384, 641, 0.5f, 0.5f, 0.75f, 108},
};

// A cloud's crossing: where it goes on the first pass and how long that takes, then where
// every later pass starts off-screen to the left and how long it takes.
struct SCloudPass
{
    int endX, y;
    float firstSeconds;
    int restartX;
    float seconds;
};

// The times keep each cloud's speed the same on the first and later passes. Cloud 1 first goes
// from 339 to 963, 624 points in 8 seconds, then from -207 to 963, 1170 points in 15 seconds: 78 a
// second both times. Clouds 2 and 3 keep 48 and 63. Changing a start, an end or a time means
// working out the others again.
const SCloudPass kCloudPasses[3] = {
    {963, 467, 8.f, -207, 15.f},
    {960, 137, 15.f, -192, 24.f},
    {982, 283, 18.f, -215, 19.f},
};

// Half a bob in the opening sequence; the endless bob that follows takes a full second each way.
const float kLogoBobSeconds = 0.66666f;
const float kVersionScale = 0.8f;
const uint8_t kVersionOpacity = 150;

} // namespace

CSceneMenu::CSceneMenu() : CSceneStatus(eSettingsBack::Idle, true, true) {}

CSceneMenu::~CSceneMenu() = default;

eng::Scene* CSceneMenu::scene()
{
    eng::Scene* scene = eng::Scene::create();
    CSceneMenu* layer = scene ? create() : nullptr;
    // A layer whose init failed arrives here as null and is passed on as a null scene, so the
    // caller has to check before showing it.
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CSceneMenu* CSceneMenu::create()
{
    CSceneMenu* layer = new CSceneMenu();
    return eng::autoreleaseIfInit(layer, layer->init());
}

// Builds the whole screen or fails: the first missing picture or font is reported and ends it with
// false. The nodes that will move are noted in m_aHeld on the way, and the animation methods find
// them there.
bool CSceneMenu::init()
{
    if (!CSceneStatus::init())
        return false;

    eng::Node* pictures[kNumMenuPictures] = {};
    for (int i = 0; i < kNumMenuPictures; ++i)
    {
        const SMenuPicture& p = kMenuPictures[i];
        CKvSprite* sprite = CKvSprite::create(ImagePath(p.szFile).c_str());
        if (!sprite)
        {
            KvReport("the main menu cannot be shown: %s is missing", p.szFile);
            return false;
        }
        KvSetNodePosAnchorScaleContent(sprite, p.x, p.y, p.anchorX, p.anchorY, p.scale, p.scale);
        addChild(sprite, p.z);
        pictures[i] = sprite;
    }
    // The sky and layer 3 are left out because they stand still. These slots hold only the nodes
    // for now; the actions are added on entry.
    m_aHeld[kAnimLayer1].pNode = pictures[kPicLayer1];
    m_aHeld[kAnimWing].pNode = pictures[kPicWing];
    m_aHeld[kAnimLayer2].pNode = pictures[kPicLayer2];
    m_aHeld[kAnimCloud1].pNode = pictures[kPicCloud1];
    m_aHeld[kAnimCloud2].pNode = pictures[kPicCloud2];
    m_aHeld[kAnimCloud3].pNode = pictures[kPicCloud3];

    CKvSprite* logo = CKvSprite::create(ImagePath("tilequill_logo.png").c_str());
    if (!logo)
    {
        KvReport("the main menu cannot be shown: tilequill_logo.png is missing");
        return false;
    }
    KvSetNodePosAnchor(logo, 384, 165, 0.5f, 0.5f);
    // The horizontal scale is used for both axes, so the logo keeps its shape in a window of other
    // proportions. The opening animation ends at this same scale.
    logo->setScale(VeRev::g_fContentScaleX);
    addChild(logo, 1000);
    m_aHeld[kAnimLogo].pNode = logo;

    // The version for a bug report, small and faint on one line at the bottom edge: the
    // title scene is the game's, not the build's (help shows it too).
    std::string version = GetVersionText();
    for (char& c : version)
        if (c == '\n')
            c = ' ';
    eng::BitmapLabel* label =
        eng::BitmapLabel::create(version, FontPath("futura_condensed_bold_white_24_shadow_black_2.fnt"));
    if (!label)
    {
        KvReport("the main menu cannot be shown: its font is missing");
        return false;
    }
    label->setAlignment(eng::TextAlignment::Center);
    KvSetNodePosAnchorScaleCommon(label, 384, 1022, 0.5f, 0.f, kVersionScale, kVersionScale);
    label->setOpacity(kVersionOpacity);
    label->setTag(kTagMenuVersion);
    addChild(label, 400);

    m_pMenu = eng::Menu::create();
    if (!m_pMenu)
        return false;
    // With the menu's origin in the window's corner, the buttons below can be placed by window
    // position with no offset.
    m_pMenu->setPosition(eng::Vec2(0.f, 0.f));
    addChild(m_pMenu, 500);

    m_pPlayButton = CKvButton::createWithFile(ImagePath("buttons/btn_play_large_up.png").c_str(),
                                              ImagePath("buttons/btn_play_large_down.png").c_str(),
                                              ImagePath("buttons/btn_play_large_disabled.png").c_str(), this,
                                              menu_selector(CSceneMenu::multiButtonCallback));
    m_pSettingsButton = CKvButton::createWithFile(ImagePath("buttons/btn_menu_up.png").c_str(),
                                                  ImagePath("buttons/btn_menu_down.png").c_str(),
                                                  ImagePath("buttons/btn_menu_disabled.png").c_str(), this,
                                                  menu_selector(CSceneMenu::multiButtonCallback));
    if (!m_pPlayButton || !m_pSettingsButton)
    {
        KvReport("the main menu cannot be shown: a button picture is missing");
        return false;
    }
    KvSetNodePosAnchor(m_pPlayButton, 384, 456, 0.5f, 0.5f);
    m_pPlayButton->setScale(VeRev::g_fContentScaleX);
    // The same value as the button's own scale, so the bounce is based on the size the button has
    // at rest.
    m_pPlayButton->setBounceNormalScale(VeRev::g_fContentScaleX);
    m_pPlayButton->setBouncing(true);
    m_pPlayButton->setTag(kTagMenuPlay);
    m_pMenu->addChild(m_pPlayButton, 200);

    // Design y 1024 with anchor 0, 0 puts the button's lower left corner in the lower left corner
    // of the window.
    KvSetNodePosAnchorScaleContentXX(m_pSettingsButton, 0, 1024, 0.f, 0.f, 1.f);
    m_pSettingsButton->setBounceNormalScale(VeRev::g_fContentScaleX);
    m_pSettingsButton->setTag(kTagMenuSettings);
    m_pMenu->addChild(m_pSettingsButton, 200);

    // Needed for the back key to reach keyBackClicked.
    setKeypadEnabled(true);
    return true;
}

// Runs on every entry, so the opening animations begin afresh each time, while music that is
// already playing is left alone.
void CSceneMenu::onEnter()
{
    CSceneStatus::onEnter();
    StartOpeningAnimations();
    StartMusic();
    SetReturnState(eStatusState::IdleEnter);
}

void CSceneMenu::onExit()
{
    CSceneStatus::onExit();
}

void CSceneMenu::update(float dt)
{
    // Done outside the states, so the scene keeps moving while the settings or the quit question
    // are up.
    UpdateAnimations();
    CSceneStatus::update(dt);
}

void CSceneMenu::UpdateDerivedState(int32_t state, float dt)
{
    switch (static_cast<eMenuState>(state))
    {
    case eMenuState::ExitSceneEnter:
        OnStateExitSceneEnter(dt);
        break;
    case eMenuState::ExitScene:
        OnStateExitScene(dt);
        break;
    case eMenuState::QuitPopupEnter:
        OnStateQuitPopupEnter(dt);
        break;
    case eMenuState::QuitPopup:
        OnStateQuitPopup(dt);
        break;
    case eMenuState::QuitPopupExit:
        OnStateQuitPopupExit(dt);
        break;
    }
}

// ------------------------------------------------------------- animations

void CSceneMenu::Hold(eAnimated which, eng::Action* action)
{
    // The slot is emptied first, so a missing node or action leaves it empty and UpdateAnimations
    // skips it. Dropping only lets go of the reference and does not stop the action on the node;
    // UpdateAnimations calls stopAllActions before it replaces one.
    Drop(which);
    SHeld& held = m_aHeld[which];
    if (!held.pNode || !action)
        return;
    // The reference is kept so that isDone can still be asked after the node has finished with the
    // action and let it go.
    held.pAction.reset(held.pNode->runAction(action));
}

void CSceneMenu::Drop(eAnimated which)
{
    m_aHeld[which].pAction.reset();
}

// The sky drifts on its own: an idle animation, which may slow while nobody plays.
static eng::Action* Drifting(eng::Action* move)
{
    // A null move is passed through, and Hold ignores it.
    if (move)
        move->setIdleAnimation(true);
    return move;
}

void CSceneMenu::StartOpeningAnimations()
{
    const float csx = VeRev::g_fContentScaleX, csy = VeRev::g_fContentScaleY;
    if (eng::Node* logo = m_aHeld[kAnimLogo].pNode)
        logo->setScale(0.f);
    // The logo grows from nothing in 1 second, rests for 1, then dips 5 design points and comes
    // back in 1.33. After about 3.33 seconds the sequence is done and UpdateAnimations starts the
    // endless bob.
    Hold(kAnimLogo,
         eng::Sequence::create(eng::ScaleTo::create(1.f, csx), eng::DelayTime::create(1.f),
                               eng::MoveTo::create(kLogoBobSeconds, DesignPoint(384, 170)),
                               eng::MoveTo::create(kLogoBobSeconds, DesignPoint(384, 165)), nullptr));
    // Layer 1, the wing and layer 2 all take 5 seconds to grow and rise. The wing is a picture of
    // its own, so a different time here would pull it away from layer 1.
    Hold(kAnimLayer1, eng::Spawn::create(eng::ScaleTo::create(5.f, csx, csy),
                                         eng::MoveTo::create(5.f, DesignPoint(384, 551)), nullptr));
    Hold(kAnimWing, eng::Spawn::create(eng::ScaleTo::create(5.f, csx, csy),
                                       eng::MoveTo::create(5.f, DesignPoint(524, 706)), nullptr));
    Hold(kAnimLayer2, eng::Spawn::create(eng::ScaleTo::create(5.f, csx, csy),
                                         eng::MoveTo::create(5.f, DesignPoint(384, 662)), nullptr));
    for (int i = 0; i < 3; ++i)
    {
        const SCloudPass& pass = kCloudPasses[i];
        // Relies on the three cloud values of eAnimated following one another in the order of
        // kCloudPasses; UpdateAnimations subtracts kAnimCloud1 to get back to the row.
        Hold(static_cast<eAnimated>(kAnimCloud1 + i),
             Drifting(eng::MoveTo::create(
                 pass.firstSeconds, DesignPoint(static_cast<float>(pass.endX), static_cast<float>(pass.y)))));
    }
}

// Looks every frame for held actions that have finished and starts what follows. Each case must
// drop the action or hold a new one, or the finished one would be handled again on the next frame.
// The wing and logo go on to actions that repeat forever, so they come through here once per
// opening; the clouds come back after every crossing.
void CSceneMenu::UpdateAnimations()
{
    for (int i = 0; i < kNumAnimated; ++i)
    {
        SHeld& held = m_aHeld[i];
        if (!held.pAction || !held.pAction->isDone() || !held.pNode)
            continue;
        const eAnimated which = static_cast<eAnimated>(i);
        switch (which)
        {
        case kAnimLayer1:
        case kAnimLayer2:
            // The layers have arrived and stay where they are, with an empty slot that is skipped
            // from now on.
            held.pNode->stopAllActions();
            Drop(which);
            break;
        case kAnimWing:
            held.pNode->stopAllActions();
            Hold(which, eng::RepeatForever::create(eng::Sequence::create(
                            eng::RotateTo::create(1.f, -20.f), eng::RotateTo::create(1.f, 0.f), nullptr)));
            break;
        case kAnimLogo:
            held.pNode->stopAllActions();
            // Starts from design y 165, where the opening sequence left the logo, so the change of
            // action does not show.
            Hold(which, eng::RepeatForever::create(
                            eng::Sequence::create(eng::MoveTo::create(1.f, DesignPoint(384, 170)),
                                                  eng::MoveTo::create(1.f, DesignPoint(384, 165)), nullptr)));
            break;
        case kAnimCloud1:
        case kAnimCloud2:
        case kAnimCloud3:
        {
            // Every later pass starts off-screen to the left, so the clouds keep crossing; the
            // jump back is part of the idle drift.
            eng::IdleChanges idle;
            const SCloudPass& pass = kCloudPasses[i - kAnimCloud1];
            // The jump must come before the new move, because MoveTo starts from wherever the node
            // is at that moment.
            held.pNode->setPosition(
                DesignPoint(static_cast<float>(pass.restartX), static_cast<float>(pass.y)));
            Hold(which, Drifting(eng::MoveTo::create(pass.seconds, DesignPoint(static_cast<float>(pass.endX),
                                                                               static_cast<float>(pass.y)))));
            break;
        }
        // Not reached, since the loop stops before this value; it only completes the switch.
        case kNumAnimated:
            break;
        }
    }
}

void CSceneMenu::StartMusic()
{
    // The music keeps playing into the next screens; coming back does not restart it.
    CKvSound* music = g_pSoundList[0];
    if (music && !music->IsPlaying())
        music->Play(true);
}

// ------------------------------------------------------------------ buttons

void CSceneMenu::EnableAllButtons()
{
    if (m_pSettingsButton)
        m_pSettingsButton->setVisible(true);
    KvSetMenuEnabled(m_pMenu, true);
}

// The settings button disappears, while the play button stays in view but dead: the menu is
// disabled, and multiButtonCallback checks that too.
void CSceneMenu::DisableAllButtons()
{
    if (m_pSettingsButton)
        m_pSettingsButton->setVisible(false);
    KvSetMenuEnabled(m_pMenu, false);
}

void CSceneMenu::multiButtonCallback(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    // A sender that is not a node gets -1 and falls through to the base class, like any tag this
    // screen does not know.
    const int tag = node ? node->getTag() : -1;
    switch (tag)
    {
    case kTagMenuPlay:
        // Play asks whether the menu is enabled, not which state is on, so it also works before
        // the screen has reached idle. Settings, below, needs the idle state itself.
        if (!m_pMenu || !m_pMenu->isEnabled())
            return;
        if (g_pSoundList[kSoundButton3])
            g_pSoundList[kSoundButton3]->Play(false);
        SetState(eMenuState::ExitSceneEnter);
        break;
    case kTagMenuSettings:
        if (!IsState(eStatusState::Idle))
            return;
        if (g_pSoundList[kSoundButton2])
            g_pSoundList[kSoundButton2]->Play(false);
        SetState(eStatusState::SettingsEnter);
        break;
    case kTagMenuQuitYes:
    case kTagMenuQuitNo:
        // Once an answer of no has changed the state, further presses on the question's buttons
        // are ignored.
        if (!IsState(eMenuState::QuitPopup))
            return;
        if (g_pSoundList[kSoundButton1])
            g_pSoundList[kSoundButton1]->Play(false);
        if (tag == kTagMenuQuitYes)
            SaveAndQuit();
        else
            SetState(eMenuState::QuitPopupExit);
        break;
    default:
        CSceneStatus::multiButtonCallback(sender);
        break;
    }
}

void CSceneMenu::keyBackClicked()
{
    // The overlay has the back key; a screen on its way out is not asked about.
    if (IsState(eStatusState::Settings) || IsState(eStatusState::Leaving) ||
        IsState(eMenuState::ExitSceneEnter) || IsState(eMenuState::ExitScene) ||
        IsState(eMenuState::QuitPopupExit))
        return;
    // A second back key answers no.
    if (IsState(eMenuState::QuitPopupEnter) || IsState(eMenuState::QuitPopup))
    {
        SetState(eMenuState::QuitPopupExit);
        return;
    }
    // On a desktop the back key is also what closes popups: ending the game at once would
    // let two presses of it quit by accident, so it asks first.
    m_nQuitReturnState = GetState();
    // The interrupted state was stored just before, as this call replaces it. QuitPopupExit goes
    // back to it, so a question asked over a status popup returns to that popup.
    SetState(eMenuState::QuitPopupEnter);
}

void CSceneMenu::SaveAndQuit()
{
    // A failed save is reported but does not keep the player from leaving.
    if (!SaveGame())
        KvReport("the game could not be saved on leaving");
    eng::Director::getInstance()->end();
}

// ------------------------------------------------------------------ quit question

void CSceneMenu::OnStateQuitPopupEnter(float)
{
    // The buttons under the question wait: the screen's and a status popup's.
    m_bQuitMenuWasEnabled = m_pMenu && m_pMenu->isEnabled();
    // The menu's enabled flag has to be read before this call, which would otherwise make it false
    // every time and leave the buttons off after a no.
    DisableAllButtons();
    // A status popup has a menu of its own that DisableAllButtons does not touch, so its buttons
    // would still take presses under the question.
    if (eng::Menu* statusPopup = GetPopupMenu())
        statusPopup->setEnabled(false);
    if (!CreateQuitPopup())
    {
        // Without its buttons the question could not be answered: quit as before.
        m_quitPopup.Destroy();
        KvReport("the quit question cannot be shown: a picture or font is missing");
        SaveAndQuit();
        return;
    }
    if (g_pSoundList[kSoundSwooshIn])
        g_pSoundList[kSoundSwooshIn]->Play(false);
    m_quitPopup.SlideIn();
    SetState(eMenuState::QuitPopup);
}

void CSceneMenu::OnStateQuitPopup(float)
{
    // Only keeps the popup going. The answer comes from outside this state, through
    // multiButtonCallback or the back key.
    m_quitPopup.Update();
}

// Undoes QuitPopupEnter. The screen's buttons come back only if they were on before: when the
// question covered a popup that had them disabled, they stay disabled.
void CSceneMenu::OnStateQuitPopupExit(float)
{
    m_quitPopup.Destroy();
    if (eng::Menu* statusPopup = GetPopupMenu())
        statusPopup->setEnabled(true);
    if (m_bQuitMenuWasEnabled)
        EnableAllButtons();
    SetState(m_nQuitReturnState);
}

bool CSceneMenu::CreateQuitPopup()
{
    if (!m_quitPopup.Create(this, 160, 1999))
        return false;
    static const eng::Color3B kNavy = {0, 46, 109};
    // The chain stops at the first part that cannot be made and gives false; the caller then
    // destroys whatever was already built. Both buttons report to this screen's own handler.
    return m_quitPopup.AddPicture("window_quit_puzzle.png", 384.f, 512.f, 10) &&
           m_quitPopup.AddLabel("Quit Tilequill?", "futura_condensed_bold_white_48.fnt", 384.f, 560.f, 40,
                                &kNavy) &&
           m_quitPopup.AddLabel("Your progress is saved.", "futura_condensed_bold_white_36.fnt", 384.f, 488.f,
                                40, &kNavy) &&
           m_quitPopup.AddButton("btn_okay", kTagMenuQuitYes, 384.f, 344.f, this,
                                 menu_selector(CSceneMenu::multiButtonCallback)) &&
           m_quitPopup.AddButton("btn_x", kTagMenuQuitNo, 632.f, 764.f, this,
                                 menu_selector(CSceneMenu::multiButtonCallback));
}

// ------------------------------------------------------------------- leaving

eng::Scene* CSceneMenu::CreatePlayScene()
{
    return CreateScene(eScene::CategorySelect);
}

void CSceneMenu::OnStateExitSceneEnter(float)
{
    // The next scene is built before anything here is stopped, so if that fails the menu is still
    // intact and simply goes back to idle with its animations running.
    eng::Scene* next = CreatePlayScene();
    if (!next)
    {
        KvReport("the next screen cannot be opened; the main menu stays");
        SetState(eStatusState::IdleEnter);
        return;
    }
    for (SHeld& held : m_aHeld)
        if (held.pNode)
            held.pNode->stopAllActions();
    SetState(eMenuState::ExitScene);
    eng::Director::getInstance()->replaceScene(next, 0.2f);
}

// Nothing to do: the state only lasts until the new scene takes over.
void CSceneMenu::OnStateExitScene(float) {}
