// The in-game menu: the rollout panel left of the board (home, help, music and sound
// toggles, the six booster shortcuts and the coin balance), slid into view by moving the
// whole game layer right; the booster store opened from a shortcut with no boosters left;
// and the back key in play, in the rollout and in the store.
#include <cstdio>
#include <string>

#include "CoinsNotice.h"
#include "Globals.h"
#include "KvButton.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSoundManager.h"
#include "KvSprite.h"
#include "KvUtils.h"
#include "SceneGame.h"
#include "AssetPaths.h"
#include "VeRev.h"
#include "screens/SceneTable.h"
#include "engine/Label.h"
#include "engine/Menu.h"

namespace
{

const eng::Color3B kGold = {255, 199, 3};
const eng::Color3B kYellow = {255, 255, 0};
const eng::Color3B kBlack = {0, 0, 0};
// The rollout lies at negative x in the layer, from -680 to 0, so it is off the screen until the
// layer moves right. Subtracting this width turns a position within the rollout into one in the
// layer: 100 becomes -580.
const int kRolloutWidth = 680; // design units the rollout takes left of the screen
const int kSoundCashRegister = 15;
const float kMusicVolume = 0.6f;
const float kEffectsVolume = 1.0f;
// The index is the pack number used throughout the store: it also picks the price in
// g_nBoosterCoinCost and is added to kTagStorePack to tag the buy button.
const int kPackSizes[kNumBoosterPacks] = {1, 3, 6, 12};
// A pack's boosters in words, one and many, for the not-enough-coins notice.
const char* const kBoosterWords[kNumBoosterTypes][2] = {{"striped bomb", "striped bombs"},
                                                        {"cannon", "cannons"},
                                                        {"stick of dynamite", "sticks of dynamite"},
                                                        {"hammer", "hammers"},
                                                        {"mallet", "mallets"},
                                                        {"quad cannon", "quad cannons"}};

// The booster type on sale, set by the shortcut that opens the store and read when the store is
// built and when a pack is bought. It keeps its value after the store closes.
int s_nStoreBooster = 0;

// Gives -1 for a null sender or one that is not a node, since dynamic_cast then yields null.
// Callers turn the tag into an index and check its range.
int TagOf(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : -1;
}

// A null colour leaves the label's own colour as it is. The label comes back without a parent, and
// null means it could not be made, so callers test it before adding it.
eng::BitmapLabel* MakeLabel(const char* text, const char* font, const eng::Color3B* colour)
{
    eng::BitmapLabel* label = eng::BitmapLabel::create(text, FontPath(font));
    if (!label)
        return nullptr;
    label->setAlignment(eng::TextAlignment::Center);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    if (colour)
        label->setColor(*colour);
    return label;
}

void SetMixer(eMixerType mixer, float volume)
{
    if (CKvSoundManager* manager = CKvSoundManager::SharedSoundManager())
        manager->SetMixerVolume(mixer, volume);
}

} // namespace

int CSceneGame::GetStoreBooster()
{
    return s_nStoreBooster;
}

// ---------------------------------------------------------------------- the rollout

eng::Node* CSceneGame::AddRolloutPicture(const char* name, int x, int y, float anchorX, float anchorY,
                                         float scaleX, float scaleY, int z)
{
    CKvSprite* sprite = CKvSprite::create(ImagePath(name).c_str());
    if (!sprite)
        return nullptr;
    KvSetNodePosAnchor(sprite, x, y, anchorX, anchorY);
    sprite->setScaleX(scaleX);
    sprite->setScaleY(scaleY);
    addChild(sprite, z);
    return sprite;
}

// Makes a button from the stem's up and down images and adds it to m_pSettingsMenu, which has to
// exist first. Without that menu, or when the button cannot be made, null comes back. A negative
// tag leaves the button untagged, as for home and help.
eng::MenuItem* CSceneGame::AddRolloutButton(const char* stem, int tag, int x, int y,
                                            void (CSceneGame::*handler)(eng::Ref*))
{
    if (!m_pSettingsMenu)
        return nullptr;
    char up[160], down[160];
    std::snprintf(up, sizeof(up), "buttons/%s_up.png", stem);
    std::snprintf(down, sizeof(down), "buttons/%s_down.png", stem);
    CKvButton* button = CKvButton::createWithFile(ImagePath(up).c_str(), ImagePath(down).c_str(), this,
                                                  static_cast<eng::SEL_MenuHandler>(handler));
    if (!button)
        return nullptr;
    if (tag >= 0)
        button->setTag(tag);
    KvSetNodePosAnchor(button, x, y, 0.f, 1.f);
    button->setScale(VeRev::g_fContentScaleX);
    button->setBounceNormalScale(VeRev::g_fContentScaleX);
    m_pSettingsMenu->addChild(button);
    return button;
}

// Stops with false at the first piece that cannot be made; pieces already added stay on the layer.
// The z values put the panel's front over its background, the coin window over both, the coin
// label above that and the menu with the buttons on top.
bool CSceneGame::CreateSettingScene()
{
    const float csx = VeRev::g_fContentScaleX, csy = VeRev::g_fContentScaleY;
    const int left = -kRolloutWidth;
    if (!AddRolloutPicture("menu_rollout_background.png", left, 0, 0.f, 1.f, csx, csy, 0))
        return false;
    if (!AddRolloutPicture("menu_rollout_background_front.png", left, 0, 0.f, 1.f, csx, csy, 10))
        return false;
    if (!AddRolloutPicture("tilequill_logo.png", -607, 0, 0.f, 1.f, csx * 0.6666666f, csx * 0.6666666f, 11))
        return false;
    if (!AddRolloutPicture("menu_rollout_owl.png", left, 1024, 0.f, 0.f, csx, csx, 12))
        return false;
    if (!AddRolloutPicture("menu_rollout_coin_window.png", -382, 990, 0.f, 0.f, csx, csx, 11))
        return false;

    eng::Menu* menu = eng::Menu::create();
    if (!menu)
        return false;
    menu->setPosition(eng::Vec2(0.f, 0.f));
    addChild(menu, 601);
    m_pSettingsMenu = menu;

    // The on and off buttons of a toggle share one position. ShowMuteButtons, called as soon as
    // all of them exist, shows the one that fits the mute flag.
    if (!AddRolloutButton("btn_home", -1, -611, 216, &CSceneGame::buttonHomeCallback) ||
        !AddRolloutButton("btn_help", -1, -467, 216, &CSceneGame::buttonHelpCallback) ||
        !AddRolloutButton("btn_music_on", kTagMusicOn, -323, 216, &CSceneGame::buttonMuteMusicCallback) ||
        !AddRolloutButton("btn_music_off", kTagMusicOff, -323, 216, &CSceneGame::buttonMuteMusicCallback) ||
        !AddRolloutButton("btn_sound_on", kTagSoundOn, -179, 216, &CSceneGame::buttonMuteSoundCallback) ||
        !AddRolloutButton("btn_sound_off", kTagSoundOff, -179, 216, &CSceneGame::buttonMuteSoundCallback))
        return false;
    ShowMuteButtons();

    for (int t = 0; t < kNumBoosterTypes; ++t)
    {
        char stem[64];
        std::snprintf(stem, sizeof(stem), "btn_menu_booster_%s", GetBoosterKeyWord(t));
        const SDesignPoint& p = g_sBoosterMenuButtonPos[t];
        eng::MenuItem* button = AddRolloutButton(stem, kTagMenuBooster + t, p.x - kRolloutWidth, p.y,
                                                 &CSceneGame::buttonMenuBoosterCallback);
        if (!button)
            return false;
        // Badge, count and plus sign sit in the button's own unscaled units.
        SBoosterButton& b = m_sBoosterButtons[t];
        if (CKvSprite* badge = CKvSprite::create(ImagePath("booster_number_blank.png").c_str()))
        {
            badge->setAnchorPoint(eng::Vec2(0.f, 1.f));
            badge->setPosition(eng::Vec2(-20.f, 140.f));
            badge->setTag(kTagMenuBoosterBadge + t);
            button->addChild(badge, 100);
            b.pCountBadge = badge;
        }
        else
        {
            return false;
        }
        if (eng::BitmapLabel* count =
                MakeLabel("0", "futura_condensed_bold_white_32_shadow_black_2.fnt", &kYellow))
        {
            count->setPosition(eng::Vec2(6.f, 114.f));
            count->setTag(kTagMenuBoosterCount + t);
            button->addChild(count, 200);
            b.pCountLabel = count;
        }
        else
        {
            return false;
        }
        if (CKvSprite* plus = CKvSprite::create(ImagePath("booster_number_add.png").c_str()))
        {
            plus->setAnchorPoint(eng::Vec2(0.f, 1.f));
            plus->setPosition(eng::Vec2(-20.f, 140.f));
            plus->setTag(kTagMenuBoosterPlus + t);
            button->addChild(plus, 100);
            b.pBuyBadge = plus;
        }
        else
        {
            return false;
        }
        UpdateBoosterButton(t);
    }

    char text[16];
    std::snprintf(text, sizeof(text), "%d", g_nNumCoins);
    eng::BitmapLabel* coins = MakeLabel(text, "futura_condensed_bold_white_72_shadow_black_4.fnt", &kGold);
    if (!coins)
        return false;
    const float sx = VeRev::g_fPosScaleX;
    // y counts upwards from the bottom, hence the subtraction from the original height, and both
    // coordinates use the horizontal scale. A height of 1024 and a scale of 1 would put the label
    // at (-150, 204).
    coins->setPosition(
        eng::Vec2(static_cast<float>(KvRound(-150.f * sx)),
                  static_cast<float>(KvRound(static_cast<float>(VeRev::g_nOriginalHeight - 820) * sx))));
    FitRolloutCoins(coins);
    addChild(coins, 40);
    m_pSettingsCoinLabel = coins;

    EnablePopupUI();
    setKeypadEnabled(true);
    return true;
}

// Shows one button of each on/off pair. While g_bMuteMusic is false the kTagMusicOn button is
// visible, and the kTagMusicOff button is hidden and disabled. A button missing from the menu is
// passed over.
void CSceneGame::ShowMuteButtons()
{
    if (!m_pSettingsMenu)
        return;
    const struct
    {
        int tag;
        bool visible;
    } toggles[] = {{kTagMusicOn, !g_bMuteMusic},
                   {kTagMusicOff, g_bMuteMusic},
                   {kTagSoundOn, !g_bMuteAudio},
                   {kTagSoundOff, g_bMuteAudio}};
    for (const auto& t : toggles)
        if (eng::MenuItem* item = dynamic_cast<eng::MenuItem*>(m_pSettingsMenu->getChildByTag(t.tag)))
        {
            item->setVisible(t.visible);
            // A toggle is enabled only while the whole menu is, so a call made with the rollout
            // disabled wakes nothing.
            item->setEnabled(t.visible && m_pSettingsMenu->isEnabled());
        }
}

void CSceneGame::EnablePopupUI()
{
    // The menu has to come first: ShowMuteButtons reads its enabled state and would otherwise
    // still see the old one.
    KvSetMenuEnabled(m_pSettingsMenu, true);
    ShowMuteButtons(); // a hidden toggle stays out of reach
}

void CSceneGame::DisablePopupUI()
{
    KvSetMenuEnabled(m_pSettingsMenu, false);
}

void CSceneGame::ShowSettingsPopup()
{
    // The menu button is switched on again after this call, so DisableUI has to stay first. The
    // coins are refreshed before the slide begins.
    DisableUI();
    // The menu button stays live: it closes the rollout again.
    if (m_pHudMenu)
        if (eng::MenuItem* item = dynamic_cast<eng::MenuItem*>(m_pHudMenu->getChildByTag(kTagHudMenu)))
        {
            item->setVisible(true);
            item->setEnabled(true);
        }
    UpdateCoins();
    m_eState = eGameState::ShowMenuNodeEnter;
}

// Gives the game's own controls back and starts the slide out. Choosing a booster that is in stock
// and pressing the back key both close the rollout this way.
void CSceneGame::HideSettingsPopup()
{
    EnableUI();
    m_eState = eGameState::HideMenuNodeEnter;
}

// ------------------------------------------------------------------- rollout buttons

void CSceneGame::buttonMuteMusicCallback(eng::Ref*)
{
    // Taps count only in the ShowMenu state. During the slide, the store or the help the state is
    // a different one and they are dropped; the other rollout buttons make the same test.
    if (m_eState != eGameState::ShowMenu)
        return;
    g_bMuteMusic = !g_bMuteMusic;
    PlaySound(kSoundButton1);
    ShowMuteButtons();
    SetMixer(kMixerMusic, g_bMuteMusic ? 0.f : kMusicVolume);
}

void CSceneGame::buttonMuteSoundCallback(eng::Ref*)
{
    if (m_eState != eGameState::ShowMenu)
        return;
    PlaySound(kSoundButton1); // heard before the effects go quiet
    g_bMuteAudio = !g_bMuteAudio;
    ShowMuteButtons();
    SetMixer(kMixerEffects, g_bMuteAudio ? 0.f : kEffectsVolume);
}

void CSceneGame::buttonMenuBoosterCallback(eng::Ref* sender)
{
    const int t = TagOf(sender) - kTagMenuBooster;
    if (m_eState != eGameState::ShowMenu || t < 0 || t >= kNumBoosterTypes)
        return;
    PlaySound(kSoundButton1);
    // With stock left, one booster is taken at once and the rollout closes so that it can be
    // placed. With none left, the type is stored for the store, which is built from it when the
    // new state is handled.
    if (g_nBoosterCounts[t] > 0)
    {
        // Taken from the player's stock: cancelling the placement gives it back.
        --g_nBoosterCounts[t];
        g_nCurrentBooster = t;
        m_bFreeBooster = false;
        m_bBoosterChosen = true;
        UpdateBoosterButton(t);
        HideSettingsPopup();
    }
    else
    {
        s_nStoreBooster = t;
        m_eState = eGameState::ShowBoosterStoreEnter;
    }
}

void CSceneGame::buttonHomeCallback(eng::Ref*)
{
    if (m_eState != eGameState::ShowMenu)
        return;
    PlaySound(kSoundButton1);
    m_eState = eGameState::CheckForExitEnter;
}

void CSceneGame::buttonHelpCallback(eng::Ref*)
{
    if (m_eState != eGameState::ShowMenu)
        return;
    PlaySound(kSoundButton1);
    if (m_pHelpScene)
        return;
    g_bEnableRestoreFromCloud = false;
    // Over the game the help shows every page, the boosters' too, and CREDITS asks first.
    m_pHelpScene = CreateHelpOverlay(true, true);
    if (!m_pHelpScene)
        return;
    DisableUI();
    DisablePopupUI();
    // The layer is shifted right by the rollout: the help goes back by as much to cover the window.
    m_pHelpScene->setPosition(eng::Vec2(-static_cast<float>(KvRound(680.f * VeRev::g_fPosScaleX)), 0.f));
    addChild(m_pHelpScene, 5000);
    m_ePendingState = eGameState::ShowMenu;
    m_eState = eGameState::ShowHelp;
}

// Waits without changing the state until the overlay is done, then removes it and gives back both
// sets of controls that buttonHelpCallback disabled. The next state depends on a request for the
// credits and on m_ePendingState. Clearing m_pHelpScene lets the help button open a new overlay.
void CSceneGame::OnStateShowHelp()
{
    if (m_pHelpScene && !IsHelpOverlayDone())
        return;
    // The call stands first in the test so that it is made even when there is no overlay; the
    // other way round, the && would skip it.
    const bool credits = TakeHelpCreditsRequest() && m_pHelpScene;
    if (m_pHelpScene)
        m_pHelpScene->removeFromParentAndCleanup(true);
    m_pHelpScene = nullptr;
    EnableUI();
    EnablePopupUI();
    if (credits)
    {
        // The credits leave the level: the player is asked first, as HOME asks.
        m_bCreditsAfterQuit = true;
        m_ePendingState = eGameState::None;
        m_eState = eGameState::CheckForExitEnter;
        return;
    }
    m_eState = (m_ePendingState != eGameState::None) ? m_ePendingState : eGameState::ShowMenu;
    m_ePendingState = eGameState::None;
}

// ---------------------------------------------------------------------- the store

void CSceneGame::OnStateShowBoosterStoreEnter()
{
    // The rollout's buttons are disabled under the store, and each way out of the store calls
    // EnablePopupUI again. The state moves on whether or not every piece of the store could be
    // made.
    DisablePopupUI();
    CreateBoosterStore();
    m_eState = eGameState::ShowBoosterStore;
}

// Builds a dark sheet and, above it, a box node that holds the pictures, the labels and the menu,
// so removing the box takes them all along. False means a piece could not be made; what was built
// so far stays until DestroyBoosterStore clears it.
bool CSceneGame::CreateBoosterStore()
{
    DestroyBoosterStore();
    // An index out of range falls back to type 0; the table lookups below rely on b being valid.
    const int b = (s_nStoreBooster >= 0 && s_nStoreBooster < kNumBoosterTypes) ? s_nStoreBooster : 0;
    const float sx = VeRev::g_fPosScaleX, sy = VeRev::g_fPosScaleY;
    if (CKvSprite* shade = CKvSprite::create(-kRolloutWidth, 0, 768, 1024, 0, 0, 0, 192, true))
    {
        addChild(shade, 699);
        m_pDimSprite = shade;
    }
    eng::Node* box = eng::Node::create();
    if (!box)
        return false;
    box->setAnchorPoint(eng::Vec2(0.f, 0.f));
    box->setScale(VeRev::g_fContentScaleX);
    // The x undoes the layer's shift to the right. The y centres the box on a screen that is
    // taller in proportion: with sx 1 and sy 1.2, 512 times 1.2 rounds to 614, and taking off 512
    // leaves 102 below the box.
    box->setPosition(eng::Vec2(static_cast<float>(KvRound(-680.f * sx)),
                               static_cast<float>(KvRound(512.f * sy) - KvRound(512.f * sx))));
    addChild(box, 700);
    m_pBoosterStoreNode = box;

    auto picture = [box](const char* name, float x, float y, float ax, float ay, int z) -> bool
    {
        CKvSprite* sprite = CKvSprite::create(ImagePath(name).c_str());
        if (!sprite)
            return false;
        sprite->setAnchorPoint(eng::Vec2(ax, ay));
        sprite->setPosition(eng::Vec2(x, y));
        box->addChild(sprite, z);
        return true;
    };
    auto label = [box](const char* text, const char* font, const eng::Color3B* colour, float x, float y,
                       int z) -> eng::BitmapLabel*
    {
        eng::BitmapLabel* l = MakeLabel(text, font, colour);
        if (!l)
            return nullptr;
        l->setPosition(eng::Vec2(x, y));
        box->addChild(l, z);
        return l;
    };

    if (!picture("window_booster_store.png", 384, 512, 0.5f, 0.5f, 10))
        return false;
    const SBoosterInfo& info = *FindBoosterInfo(b);
    if (!label(info.szTitle, "futura_condensed_bold_white_36_shadow_black_4.fnt", &kGold, 384, 840, 300) ||
        !label(info.szDescription, "futura_condensed_bold_white_32_shadow_black_2.fnt", nullptr, 384, 774,
               300))
        return false;
    char text[32];
    std::snprintf(text, sizeof(text), "%d", g_nNumCoins);
    m_pStoreCoinLabel = FitStoreCoins(
        label(text, "futura_condensed_bold_white_72_shadow_black_4.fnt", &kGold, 506, 620, 300));
    if (!m_pStoreCoinLabel)
        return false;
    m_pStoreCoinLabel->setTag(kTagStoreCoins);

    eng::Menu* menu = eng::Menu::create();
    if (!menu)
        return false;
    menu->setPosition(eng::Vec2(0.f, 0.f));
    box->addChild(menu, 200);
    // Stored before the buttons are added. With a menu pointer set, the back key goes through the
    // close button; only without one does keyBackClicked close the store itself.
    m_pBoosterStoreMenu = menu;
    auto button = [this, menu](const char* stem, int tag, float x, float y, int z) -> bool
    {
        char up[160], down[160];
        std::snprintf(up, sizeof(up), "buttons/%s_up.png", stem);
        std::snprintf(down, sizeof(down), "buttons/%s_down.png", stem);
        CKvButton* item = CKvButton::createWithFile(
            ImagePath(up).c_str(), ImagePath(down).c_str(), this,
            static_cast<eng::SEL_MenuHandler>(&CSceneGame::buttonBoosterStoreCallback));
        if (!item)
            return false;
        item->setTag(tag);
        item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        item->setPosition(eng::Vec2(x, y));
        menu->addChild(item, z);
        return true;
    };

    char name[96];
    std::snprintf(name, sizeof(name), "dash_booster_%s.png", GetBoosterKeyWord(b));
    for (int p = 0; p < kNumBoosterPacks; ++p)
    {
        // The rows run downwards 120 units apart: pack 0 sits at 490, then come 370, 250 and 130.
        const float y = static_cast<float>(490 - 120 * p);
        if (!picture(name, 161, y, 0.f, 0.5f, 10) || !button("btn_buy_coins", kTagStorePack + p, 492, y, 200))
            return false;
        std::snprintf(text, sizeof(text), "x%d", kPackSizes[p]);
        if (!label(text, "futura_condensed_bold_white_48_shadow_black_4.fnt", nullptr, 300, y, 300))
            return false;
        std::snprintf(text, sizeof(text), "%d", g_nBoosterCoinCost[b][p]);
        if (!label(text, "futura_condensed_bold_white_48.fnt", &kBlack, 532, y, 300))
            return false;
    }
    return button("btn_x", kTagStoreClose, 629, 984, 100);
}

// The menu and the coin label are children of the box and go with it, so their pointers are
// cleared too; keyBackClicked tests the menu pointer and must not find an old node.
void CSceneGame::DestroyBoosterStore()
{
    RemoveNode(m_pDimSprite);
    RemoveNode(m_pBoosterStoreNode);
    m_pBoosterStoreMenu = nullptr;
    m_pStoreCoinLabel = nullptr;
}

void CSceneGame::buttonBoosterStoreCallback(eng::Ref* sender)
{
    if (m_eState != eGameState::ShowBoosterStore)
        return;
    const int tag = TagOf(sender);
    const int b = s_nStoreBooster;
    const int p = tag - kTagStorePack;
    // A pack's tag minus kTagStorePack gives its number. The close button is handled after this
    // block, and a tag that fits neither does nothing.
    if (p >= 0 && p < kNumBoosterPacks && b >= 0 && b < kNumBoosterTypes)
    {
        const int price = g_nBoosterCoinCost[b][p];
        // A price equal to the balance is enough and leaves 0 coins. Buying pack 2 adds 6 boosters
        // to the stock, after which the shortcut button and the coin balance are refreshed.
        if (price <= g_nNumCoins)
        {
            g_nNumCoins -= price;
            g_nBoosterCounts[b] += kPackSizes[p];
            UpdateBoosterButton(b);
            UpdateCoins();
            PlaySound(kSoundCashRegister);
            return; // open for more purchases
        }
        // Not enough coins: nothing is bought and the rollout takes over again; the notice
        // says why.
        char what[64];
        // Pack 0 of booster 3 reads "1 hammer" and pack 1 reads "3 hammers".
        std::snprintf(what, sizeof(what), "%d %s", kPackSizes[p],
                      kBoosterWords[b][kPackSizes[p] == 1 ? 0 : 1]);
        PostNotEnoughCoins(eCoinsFor::Boosters, what, price);
        // Closing takes the same three steps here, at the close button and in the back key's
        // fallback: remove the store, enable the rollout, return to ShowMenu.
        DestroyBoosterStore();
        EnablePopupUI();
        m_eState = eGameState::ShowMenu;
        return;
    }
    if (tag == kTagStoreClose)
    {
        PlaySound(kSoundButton1);
        DestroyBoosterStore();
        EnablePopupUI();
        m_eState = eGameState::ShowMenu;
    }
}

// ---------------------------------------------------------------------- back key

void CSceneGame::keyBackClicked()
{
    // Play and the rollout have their own answers; every popup is closed by the button a
    // player would press to close it, pressed as a tap would press it (only once it is
    // shown and enabled). Popups without a close button go on with the button that leaves
    // them at no cost: the next puzzle, or next level after the level-complete count-up.
    enum eBackMenu
    {
        kBackPopup,
        kBackHelpPopup,
        kBackStore,
    };
    struct SBackButton
    {
        eGameState eState;
        eBackMenu eMenu;
        int nTag;
    };
    // Rows are tried from top to bottom, and a state may have several: in LevelCompleteCoins,
    // kTagLevelNext gets its turn when the kTagLevelClose button is missing, hidden or disabled. A
    // state that has no row and is not handled by the switch below ignores the key.
    static const SBackButton kBackButtons[] = {
        {eGameState::CheckForExit, kBackPopup, kTagQuitClose},
        {eGameState::BuyMoves, kBackPopup, kTagBuyMovesClose},
        {eGameState::SolveAnother, kBackPopup, kTagNextPuzzle},
        {eGameState::LevelCompleteCoins, kBackPopup, kTagLevelClose}, // the daily challenge
        {eGameState::LevelCompleteCoins, kBackPopup, kTagLevelNext},  // the other categories
        {eGameState::ShowInGameHelp, kBackHelpPopup, kTagHelpClose},
        {eGameState::ShowBoosterStore, kBackStore, kTagStoreClose},
    };

    switch (m_eState)
    {
    case eGameState::Idle:
        m_bQuitFromGame = true;
        PlaySound(kSoundButton1);
        m_eState = eGameState::CheckForExitEnter;
        return;
    case eGameState::ShowMenu:
        PlaySound(kSoundButton1);
        HideSettingsPopup();
        return;
    default:
        break;
    }
    for (const SBackButton& b : kBackButtons)
    {
        if (b.eState != m_eState)
            continue;
        eng::Menu* menu = (b.eMenu == kBackPopup)       ? m_popup.Menu()
                          : (b.eMenu == kBackHelpPopup) ? m_pHelpPopupMenu
                                                        : m_pBoosterStoreMenu;
        eng::MenuItem* item = menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(b.nTag)) : nullptr;
        if (!item || !menu->isEnabled() || !item->isEnabled() || !item->isVisible())
            continue;
        // activate runs the button's own callback, so the popup closes along the same path as
        // after a tap, and no state has to be set here.
        item->activate();
        return;
    }
    // A booster store whose close button could not be made still closes.
    if (m_eState == eGameState::ShowBoosterStore && !m_pBoosterStoreMenu)
    {
        DestroyBoosterStore();
        EnablePopupUI();
        m_eState = eGameState::ShowMenu;
    }
}
