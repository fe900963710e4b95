// The popups that end or interrupt a puzzle: solve another, out of moves (buy moves or
// retry), level complete (stars, coins counted up, replay, next, share), the first-booster
// notice, and the quit question. All but the notice are the screen's one CScenePopup; the
// states of SceneGameStates drive them.
#include <cstdio>
#include <string>

#include "Categories.h"
#include "Globals.h"
#include "KvAnalytics.h"
#include "KvBuildSettings.h"
#include "KvButton.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSocial.h"
#include "KvSprite.h"
#include "KvSpriteAnimation.h"
#include "KvUtils.h"
#include "CoinsNotice.h"
#include "Rules.h"
#include "StoreLinks.h"
#include "SceneGame.h"
#include "AssetPaths.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"

namespace
{

const eng::Color3B kGold = {255, 199, 3};
const eng::Color3B kBlack = {0, 0, 0};
const eng::Color3B kNavy = {0, 46, 109};
// Box units the quit question's words may span: inside the window's inner panel (which starts
// 42 units in from either side of the 560-unit window), with a margin.
const float kQuitTextWidth = 420.f;

} // namespace

// ---------------------------------------------------------------- shared pieces

eng::Vec2 CSceneGame::PopupCentre()
{
    return eng::Vec2(0.f, CScenePopup::MiddleY());
}

// The screen has a single m_popup, so the old box goes first, together with the pointers into it
// that DestroyPopup clears. startY is where the box stands before SlideIn moves it.
bool CSceneGame::CreatePopupBox(float startY, int shadeAlpha, int shadeZ)
{
    DestroyPopup();
    return m_popup.Create(this, shadeAlpha, shadeZ, startY);
}

// Builds the picture names from the stem, so "btn_x" gives buttons/btn_x_up.png and
// buttons/btn_x_down.png. The tag is what the shared callbacks switch on. Returns null without a
// menu or when the button can't be created, which the Create functions treat as failure.
CKvButton* CSceneGame::AddPopupButton(const char* stem, bool withDisabled, int tag, float x, float y,
                                      float anchorX, float anchorY, void (CSceneGame::*handler)(eng::Ref*))
{
    eng::Menu* menu = m_popup.Menu();
    if (!menu)
        return nullptr;
    char up[160], down[160], disabled[160];
    std::snprintf(up, sizeof(up), "buttons/%s_up.png", stem);
    std::snprintf(down, sizeof(down), "buttons/%s_down.png", stem);
    std::snprintf(disabled, sizeof(disabled), "buttons/%s_disabled.png", stem);
    CKvButton* button = CKvButton::createWithFile(ImagePath(up).c_str(), ImagePath(down).c_str(),
                                                  withDisabled ? ImagePath(disabled).c_str() : nullptr, this,
                                                  static_cast<eng::SEL_MenuHandler>(handler));
    if (!button)
        return nullptr;
    button->setTag(tag);
    button->setAnchorPoint(eng::Vec2(anchorX, anchorY));
    button->setPosition(eng::Vec2(x, y));
    menu->addChild(button);
    return button;
}

void CSceneGame::DestroyPopup()
{
    m_popup.Destroy();
    m_pAwardCoinLabel = nullptr; // children of the box
    m_pCoinSparkle = nullptr;
}

// Runs the given builder, slides the box in and enters the waiting state. A builder that returns
// false is only reported: whatever it had added by then is still shown. The HUD menu is switched
// off first and stays off until the code that leaves the popup turns it on again.
void CSceneGame::OpenPopup(bool (CSceneGame::*create)(), eGameState waiting, const char* what)
{
    if (m_pHudMenu)
        m_pHudMenu->setEnabled(false);
    if (!(this->*create)())
        KvReport("the %s popup is missing a picture, font or button", what);
    PlaySound(kSoundSwoosh1);
    m_popup.SlideIn();
    m_eState = waiting;
}

bool CSceneGame::WaitForPopup()
{
    return m_popup.Update();
}

void CSceneGame::ClosePopup(eGameState next)
{
    DestroyPopup();
    m_eState = next;
}

// --------------------------------------------------------------- solve another

bool CSceneGame::CreateSolveAnotherPopup()
{
    // This box starts one scaled screen height on the positive side; the out-of-moves and
    // level-complete boxes start on the negative side, so they come in from opposite edges.
    if (!CreatePopupBox(static_cast<float>(KvRound(1024.f * VeRev::g_fPosScaleY)), 160))
        return false;
    char name[64];
    // The picture is chosen by the puzzles left: 5 in the level at index 2 gives
    // window_great_job_3.png. The floor of 1 keeps the number from reaching zero or below.
    int left = m_nPuzzlesInLevel - m_nPuzzleIndex;
    if (left < 1)
        left = 1;
    std::snprintf(name, sizeof(name), "window_great_job_%d.png", left);
    if (!m_popup.AddPicture(name, 384, 512, 0))
        return false;
    return AddPopupButton("btn_play_small", false, kTagNextPuzzle, 384, 338, 0.5f, 0.5f,
                          &CSceneGame::buttonNextPuzzleCallback) != nullptr;
}

void CSceneGame::OnStateSolveAnotherEnter()
{
    OpenPopup(&CSceneGame::CreateSolveAnotherPopup, eGameState::SolveAnother, "solve-another");
}

void CSceneGame::OnStateSolveAnother()
{
    // Nothing here ends the state; buttonNextPuzzleCallback does, by setting the exit state.
    WaitForPopup();
}

void CSceneGame::OnStateSolveAnotherExit()
{
    // Undoes the switch-off in OpenPopup before the next board is set up.
    if (m_pHudMenu)
        m_pHudMenu->setEnabled(true);
    ClosePopup(eGameState::InitBoardEnter);
}

void CSceneGame::buttonNextPuzzleCallback(eng::Ref*)
{
    // A second tap finds the state already at SolveAnotherExit and does nothing. The popup itself
    // is taken down by the exit state, not here.
    if (m_eState != eGameState::SolveAnother)
        return;
    PlaySound(kSoundButton3);
    m_eState = eGameState::SolveAnotherExit;
}

// ----------------------------------------------------------------- out of moves

bool CSceneGame::CreateBuyMovesPopup()
{
    // Pieces are added one by one and the first that fails ends the build, leaving the earlier
    // ones in the box for OpenPopup to show.
    if (!CreatePopupBox(static_cast<float>(-KvRound(1024.f * VeRev::g_fPosScaleY)), 192))
        return false;
    if (!m_popup.AddPicture("window_purple_large.png", 384, 512, 10))
        return false;
    if (!m_popup.AddPicture("window_text_out_of_moves.png", 384, 760, 0.5f, 1.f, 20))
        return false;
    if (!m_popup.AddPicture("window_owl_sad.png", 270, 1015, 0.f, 1.f, 30))
        return false;
    // The wording follows the same count that enables the retry button below, so a life is offered
    // only when there is one to spend.
    const char* message = g_nNumLives >= 1
                              ? "Puzzle not solved. Use a life to\nretry or buy 5 moves and play on."
                              : "Puzzle not solved and no lives left.\nBuy 5 moves and play on.";
    if (!m_popup.AddLabel(message, "futura_condensed_bold_white_32_shadow_black_2.fnt", 384, 528, 40,
                          nullptr))
        return false;
    if (!m_popup.AddPicture("window_your_coins.png", 384, 404, 20))
        return false;
    char coins[16];
    std::snprintf(coins, sizeof(coins), "%d", g_nNumCoins);
    eng::BitmapLabel* balance = FitCoinWell(
        m_popup.AddLabel(coins, "futura_condensed_bold_white_48_shadow_black_4.fnt", 405, 386, 40, &kGold));
    if (!balance)
        return false;
    balance->setTag(kTagBuyMovesCoins);
    if (!AddPopupButton("btn_buy_coins", false, kTagBuyMoves, 364, 332, 0.f, 1.f,
                        &CSceneGame::buttonPopupCallback))
        return false;
    // Created with a disabled picture because it stays visible, but can't be pressed, when no
    // lives are left.
    CKvButton* retry = AddPopupButton("btn_restart", true, kTagRetry, 224, 276, 0.5f, 0.5f,
                                      &CSceneGame::buttonPopupCallback);
    if (!retry)
        return false;
    retry->setEnabled(g_nNumLives > 0);
    if (!AddPopupButton("btn_x", false, kTagBuyMovesClose, 593, 862, 0.f, 1.f,
                        &CSceneGame::buttonPopupCallback))
        return false;
    // The price shown comes from the constant that buttonPopupCallback checks and deducts, so
    // label and charge can't drift apart.
    char price[16];
    std::snprintf(price, sizeof(price), "%d", kBuyMovesPrice);
    return m_popup.AddLabel(price, "futura_condensed_bold_white_72_shadow_black_4.fnt", 536, 274, 140,
                            nullptr) != nullptr;
}

void CSceneGame::OnStateBuyMovesEnter()
{
    OpenPopup(&CSceneGame::CreateBuyMovesPopup, eGameState::BuyMoves, "out-of-moves");
}

void CSceneGame::OnStateBuyMoves()
{
    WaitForPopup();
}

void CSceneGame::OnStateBuyMovesExit()
{
    // Closing the question gives the puzzle up and leads to the map; neither coins nor lives are
    // changed in this step.
    ClosePopup(eGameState::ReturnToMapEnter);
}

// Serves both the out-of-moves popup and the quit question. The tag says which button was pressed,
// and each case also checks the state, so a button acts only while its own popup is the one being
// waited for.
void CSceneGame::buttonPopupCallback(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    if (!node)
        return;
    switch (node->getTag())
    {
    case kTagBuyMoves:
        if (m_eState != eGameState::BuyMoves)
            return;
        // A balance equal to the price is enough and leaves 0 coins.
        if (g_nNumCoins < kBuyMovesPrice)
        {
            // Nothing is bought and the popup stays; the notice says why.
            char what[32];
            std::snprintf(what, sizeof(what), "%d more moves", kBuyMovesCount);
            PostNotEnoughCoins(eCoinsFor::Moves, what, kBuyMovesPrice);
            return;
        }
        // The purchase continues the same board: moves are added and play resumes at IdleEnter,
        // not InitBoardEnter. EnableUI comes before that because OpenPopup had switched the HUD
        // menu off.
        g_nNumCoins -= kBuyMovesPrice;
        m_nMoves += kBuyMovesCount;
        DestroyPopup();
        UpdateMoves();
        UpdateCoins();
        EnableUI();
        m_eState = eGameState::IdleEnter;
        break;
    case kTagRetry:
        // The life count is tested again here, so the decrement below can't take it under zero.
        if (m_eState != eGameState::BuyMoves || g_nNumLives <= 0)
            return;
        DestroyPopup();
        ClearPuzzleForReplay();
        --g_nNumLives;
        m_eState = eGameState::InitBoardEnter;
        break;
    case kTagBuyMovesClose:
        if (m_eState == eGameState::BuyMoves)
            m_eState = eGameState::BuyMovesExit;
        break;
    case kTagQuitOkay:
    case kTagQuitClose:
        if (m_eState == eGameState::CheckForExit)
        {
            PlaySound(kSoundButton1);
            // Only the answer is recorded, as the tag of the button pressed. The state stays
            // CheckForExit, and the popup is not destroyed here.
            m_nPopupResult = node->getTag();
        }
        break;
    default:
        break;
    }
}

// --------------------------------------------------------------- level complete

bool CSceneGame::CreateLevelCompletePopup()
{
    // Category 0 is the daily challenge. It pays a fixed sum, and its popup has no stars, level
    // banner, replay or next button.
    const bool daily = g_nCurrentCategory == 0;
    int average = 0;
    // The award and the challenge time are settled before any picture is loaded, so a popup that
    // fails to build doesn't change what was earned.
    m_nCoinsToAward = 0;
    if (daily)
    {
        m_nCoinsToAward = kDailyChallengeCoins;
        g_dwLastChallengeTime = KvGetTimeInSeconds();
    }
    else if (g_nCurrentCategory > 0 && g_nCurrentCategory < kNumCategorySlots && g_nCurrentLevel >= 0 &&
             g_nCurrentLevel < kLevelSlotsPerCategory)
    {
        const SLevelInfo& info = g_sLevelInfo[g_nCurrentCategory * kLevelSlotsPerCategory + g_nCurrentLevel];
        // Only stars beyond the earlier best pay, one coin each: from 1, 2, 0 to 3, 2, 3 gives 2 +
        // 0 + 3 = 5 coins. A worse result adds nothing. Storing the new count in m_nStartStars
        // keeps a replay from being paid for the same stars again.
        for (int i = 0; i < m_nPuzzlesInLevel && i < kMaxPuzzlesPerLevel; ++i)
            if (info.nStars[i] > m_nStartStars[i])
            {
                m_nCoinsToAward += info.nStars[i] - m_nStartStars[i];
                m_nStartStars[i] = info.nStars[i];
            }
        average = info.GetAverageStars();
    }
    m_bReplayAllowed = g_nNumLives > 0;

    // The daily layout has coins and share side by side at height 340. The level layout moves the
    // coins up to 404 to make room for a row of three buttons at 276, and lifts the message by 64
    // units, from 466 to 530.
    const int offset = daily ? 0 : 64;
    const float coinX = daily ? 512.f : 384.f, coinY = daily ? 340.f : 404.f;
    const float shareX = daily ? 256.f : 384.f, shareY = daily ? 340.f : 276.f;

    if (!CreatePopupBox(static_cast<float>(-KvRound(1024.f * VeRev::g_fPosScaleY)), 0))
        return false;
    eng::Node* box = m_popup.Box();
    // From here on ok carries the first failure along and later steps are skipped. There is no
    // early return, so the menu is switched off at the end even when something is missing.
    bool ok = m_popup.AddPicture(daily ? "window_purple.png" : "window_purple_large.png", 384, 512, 0);
    char name[64];
    if (ok && !daily)
    {
        // The average is in hundredths of a star: 300 gives stars_3.png, 250 gives stars_2_50.png.
        if (average % 100 == 0)
            std::snprintf(name, sizeof(name), "stars_%d.png", average / 100);
        else
            std::snprintf(name, sizeof(name), "stars_%d_%d.png", average / 100, average % 100);
        ok = m_popup.AddPicture(name, 384, 836, 10);
    }
    if (ok)
    {
        if (daily)
            ok = m_popup.AddPicture("window_text_daily_challenge.png", 384, 642, 10);
        else
        {
            // Levels count from 0 but the banner files from 01, so level 0 shows
            // level_text_01.png.
            std::snprintf(name, sizeof(name), "banners/level_text_%02d.png", g_nCurrentLevel + 1);
            ok = m_popup.AddPicture(name, 384, 726, 10);
        }
    }
    if (ok)
        ok = m_popup.AddPicture("window_your_coins.png", coinX, coinY, 10);
    if (ok)
    {
        char coins[16];
        std::snprintf(coins, sizeof(coins), "%d", g_nNumCoins);
        // Shows the balance as it stands, without m_nCoinsToAward. The label is kept in a member
        // so that it can be changed while the popup is open.
        m_pAwardCoinLabel = FitCoinWell(m_popup.AddLabel(
            coins, "futura_condensed_bold_white_48_shadow_black_4.fnt", coinX + 21, coinY - 18, 40, &kGold));
        ok = m_pAwardCoinLabel != nullptr;
    }
    if (ok)
    {
        // Placed on the same point as the coin label, one layer above its 40, and hidden until it
        // is wanted.
        CKvSpriteAnimation* sparkle = CKvSpriteAnimation::create("fx_unlock.plist", true, false);
        if (sparkle)
        {
            sparkle->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            sparkle->setPosition(eng::Vec2(coinX + 21, coinY - 18));
            sparkle->setVisible(false);
            box->addChild(sparkle, 41);
            m_pCoinSparkle = sparkle;
        }
        ok = sparkle != nullptr;
    }
    if (ok && !daily)
    {
        const char* category = CCategories::GetInstance()->GetCategoryName(g_nCurrentCategory);
        ok = m_popup.AddLabel(category, "futura_condensed_bold_white_36.fnt", 384, 608, 10, &kBlack) !=
             nullptr;
    }
    if (ok)
    {
        char message[96];
        // Index of the category's last level: with 12 levels it is 11. A category out of range
        // gives 0.
        const int lastLevel = (g_nCurrentCategory >= 0 && g_nCurrentCategory < kNumCategories)
                                  ? g_nMaxLevelPerCategory[g_nCurrentCategory] - 1
                                  : 0;
        // Earned coins take precedence: finishing the last level with new stars shows the coin
        // message, and the text about the entire category appears only when nothing was earned.
        if (m_nCoinsToAward == 1)
            std::snprintf(message, sizeof(message), "Congratulations\nYou earned 1 coin!");
        else if (m_nCoinsToAward > 0)
            std::snprintf(message, sizeof(message), "Congratulations\nYou earned %d coins!", m_nCoinsToAward);
        else if (g_nCurrentLevel >= lastLevel)
            std::snprintf(message, sizeof(message), "You've solved the\nentire category!");
        else
            std::snprintf(message, sizeof(message), "Congratulations\nYou cleared the level!");
        ok = m_popup.AddLabel(message, "futura_condensed_bold_white_36_shadow_black_4.fnt", 384,
                              static_cast<float>(offset + 466), 10, nullptr) != nullptr;
    }
    if (ok)
        ok = AddPopupButton("btn_share", true, kTagShare, shareX, shareY, 0.5f, 0.5f,
                            &CSceneGame::levelCompleteCallback) != nullptr;
    if (ok && daily)
        ok = AddPopupButton("btn_x", false, kTagLevelClose, 626, static_cast<float>(offset + 757), 0.5f, 0.5f,
                            &CSceneGame::levelCompleteCallback) != nullptr;
    if (ok && !daily)
    {
        CKvButton* replay = AddPopupButton("btn_restart", true, kTagReplay, 232, 276, 0.5f, 0.5f,
                                           &CSceneGame::levelCompleteCallback);
        if (replay)
            replay->setEnabled(m_bReplayAllowed);
        ok = replay && AddPopupButton("btn_play_small", true, kTagLevelNext, 536, 276, 0.5f, 0.5f,
                                      &CSceneGame::levelCompleteCallback);
    }
    // The buttons start switched off. levelCompleteCallback also ignores taps outside
    // LevelCompleteCoins, so none can act while the popup is still arriving.
    KvSetMenuEnabled(m_popup.Menu(), false);
    return ok;
}

void CSceneGame::DestroyLevelCompletePopup()
{
    DestroyPopup();
    RemoveNode(m_pDimSprite);
}

void CSceneGame::levelCompleteCallback(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    if (!node || m_eState != eGameState::LevelCompleteCoins)
        return;
    CancelTutorial();
    // The box came in from the negative side and leaves on the positive one, so it seems to pass
    // through the screen.
    const float away = static_cast<float>(KvRound(1024.f * VeRev::g_fPosScaleY));
    switch (node->getTag())
    {
    case kTagReplay:
        // Leaves before anything is cleared or moved, so without a life the popup simply stays.
        if (g_nNumLives <= 0)
            return;
        PlaySound(kSoundSwoosh2);
        m_popup.SlideTo(away, false, 0.4f);
        ClearLevelForReplay();
        --g_nNumLives;
        RemoveNode(m_pDimSprite);
        // m_ePendingState holds the destination while LevelCompleteExit is the current state; the
        // close and next buttons use the same pair.
        m_ePendingState = eGameState::InitBoardEnter;
        m_eState = eGameState::LevelCompleteExit;
        break;
    case kTagShare:
    {
        if (g_pAnalytics)
            g_pAnalytics->logEvent("Share_Facebook");
        // The state is left alone, so the popup stays open after sharing and its other buttons
        // still work. The string is held in a local so that its c_str() stays valid during the
        // call.
        const std::string query = BuildShareQuery();
        CKvSocial social;
        social.SendFacebook(query.c_str());
        break;
    }
    case kTagLevelClose:
    case kTagLevelNext:
        // Moves on only while a further level exists: with 12 levels, 10 becomes 11 and 11 stays.
        // Close and next share this path, and both return to the map.
        if (g_nCurrentCategory >= 0 && g_nCurrentCategory < kNumCategories &&
            g_nCurrentLevel < g_nMaxLevelPerCategory[g_nCurrentCategory] - 1)
            ++g_nCurrentLevel;
        PlaySound(kSoundSwoosh2);
        m_popup.SlideTo(away, false, 0.4f);
        m_ePendingState = eGameState::ReturnToMapEnter;
        m_eState = eGameState::LevelCompleteExit;
        break;
    default:
        break;
    }
}

// --------------------------------------------------------- first-booster notice

bool CSceneGame::ShowBoosterHelpPopup()
{
    ShowInGameHelpPopup(kHelpPopupFirstBooster);
    // True once the container node is on the screen, even if one of its pictures could not be
    // loaded.
    return m_bHelpPopupShown;
}

void CSceneGame::ShowInGameHelpPopup(eHelpPopup kind)
{
    if (m_bHelpPopupShown)
        DestroyInGameHelpPopup();
    // Remembered because buttonInGameHelpCloseCallback needs the kind after the popup is gone.
    m_eHelpPopup = kind;
    DisableUI();
    eng::Node* node = eng::Node::create();
    if (!node)
        return;
    addChild(node, 700);
    // Node and flag are set before the pictures load, so a popup that stops halfway can still be
    // found and removed by DestroyInGameHelpPopup.
    m_pHelpPopupNode = node;
    m_bHelpPopupShown = true;
    if (CKvSprite* shade = CKvSprite::create(0, 0, 768, 1024, 0, 0, 0, 160, true))
        node->addChild(shade);
    const float csx = VeRev::g_fContentScaleX;
    CKvSprite* window = CKvSprite::create(ImagePath("window_gold.png").c_str());
    if (!window)
        return;
    KvSetNodePosAnchorScaleContentXX(window, 131, 189, 0.f, 1.f, 1.f);
    node->addChild(window, 1);
    CKvSprite* help = CKvSprite::create(ImagePath("helpscreen_6.png").c_str());
    if (!help)
        return;
    KvSetNodePosAnchorScaleContentXX(help, 131, 189, 0.f, 1.f, 1.f);
    node->addChild(help, 5);
    // Raised above the popup's layer 700 so that the HUD menu isn't covered by its shade; the
    // close callback puts it back at 600.
    if (m_pHudMenu)
        reorderChild(m_pHudMenu, 730);
    eng::Menu* menu = eng::Menu::create();
    if (!menu)
        return;
    // With the menu at the origin, the close button's position needs no offset for the menu's own.
    menu->setPosition(eng::Vec2(0.f, 0.f));
    node->addChild(menu, 100);
    m_pHelpPopupMenu = menu;
    CKvButton* close = CKvButton::createWithFile(
        ImagePath("buttons/btn_x_up.png").c_str(), ImagePath("buttons/btn_x_down.png").c_str(), nullptr, this,
        static_cast<eng::SEL_MenuHandler>(&CSceneGame::buttonInGameHelpCloseCallback));
    if (!close)
        return;
    KvSetNodePosAnchor(close, 593, 160, 0.f, 1.f);
    close->setScale(csx);
    close->setTag(kTagHelpClose);
    menu->addChild(close);
}

void CSceneGame::DestroyInGameHelpPopup()
{
    // Noted before the node is removed, because afterwards there is nothing left to tell whether
    // textures and fonts need purging.
    const bool shown = m_pHelpPopupNode != nullptr;
    RemoveNode(m_pHelpPopupNode);
    m_pHelpPopupMenu = nullptr;
    if (shown)
        KvPurgeData(kKvPurgeTextures | kKvPurgeFonts);
    m_bHelpPopupShown = false;
}

void CSceneGame::buttonInGameHelpCloseCallback(eng::Ref*)
{
    if (m_eState != eGameState::ShowInGameHelp)
        return;
    PlaySound(kSoundButton1);
    DestroyInGameHelpPopup();
    // DestroyInGameHelpPopup leaves m_eHelpPopup as it was, so the kind can still be tested here.
    if (m_eHelpPopup == kHelpPopupFirstBooster && m_pHudMenu)
        reorderChild(m_pHudMenu, 600);
    EnableUI();
    // Play goes on in the state that was waiting behind the notice, and the slot is then emptied
    // so it isn't followed twice.
    m_eState = m_ePendingState;
    m_ePendingState = eGameState::None;
}

// ------------------------------------------------------------------ quit question

bool CSceneGame::CreateQuitPopup()
{
    // 384 is the middle of the 768-unit design width. From the rollout, everything stands 680
    // units further left, and each piece below is placed relative to cx: the close button, at cx +
    // 248, lands on 632 or -48.
    const float cx = m_bQuitFromGame ? 384.f : -296.f;
    // Above the menu rollout and the HUD, standing in the middle at once; its shade follows the
    // window, which is off to the left when the question comes from the rollout.
    if (!CreatePopupBox(CScenePopup::MiddleY(), 160, 4999))
        return false;
    m_popup.Shade()->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_popup.Shade()->setPosition(DesignToScreen(static_cast<int>(cx), 512));
    if (!m_popup.AddPicture("window_quit_puzzle.png", cx, 512, 0))
        return false;
    // Only a level warns about losing a life; the daily challenge, category 0, does not.
    // m_bCreditsAfterQuit picks the wording that names no destination.
    const char* question =
        g_nCurrentCategory == 0
            ? (m_bCreditsAfterQuit ? "Are you sure you want to\nleave the challenge?"
                                   : "Are you sure you want to\nreturn to the category list?")
            : (m_bCreditsAfterQuit
                   ? "Are you sure you want to\nleave the level?\nYou will lose a life."
                   : "Are you sure you want to\nreturn to the level map?\nYou will lose a life.");
    eng::BitmapLabel* words =
        m_popup.AddLabel(question, "futura_condensed_bold_white_48.fnt", cx, 512, 200, &kNavy);
    if (!words)
        return false;
    // Clear of the window's rim: its longest line is scaled down to the inside.
    KvFitNodeWidth(words, words->getScale(), kQuitTextWidth);
    CKvButton* okay = AddPopupButton("btn_okay", false, kTagQuitOkay, cx, 344, 0.5f, 0.5f,
                                     &CSceneGame::buttonPopupCallback);
    if (!okay)
        return false;
    okay->setBounceNormalScale(1.f);
    okay->setBounceScale(0.95f, 1.05f);
    okay->setBouncing(true);
    return AddPopupButton("btn_x", false, kTagQuitClose, cx + 248, 764, 0.5f, 0.5f,
                          &CSceneGame::buttonPopupCallback) != nullptr;
}

void CSceneGame::DestroyQuitPopup()
{
    // The UI is switched on again only after the popup is gone, and the purge comes last, when its
    // pictures and fonts are no longer on screen.
    DestroyPopup();
    EnableUI();
    KvPurgeData(kKvPurgeTextures | kKvPurgeFonts);
}
