// The game screen's state machine: the per-frame dispatch, the puzzle's start, the move
// bonus, the completion of a puzzle and of a level (stars, coins, lives, unlocks, save
// points), the steps between puzzles, the quit question and leaving for the map.
#include <cstdio>

#include "Categories.h"
#include "Globals.h"
#include "KvAnalytics.h"
#include "KvGameNetwork.h"
#include "KvScreen.h"
#include "KvSound.h"
#include "KvSpriteAnimation.h"
#include "KvSpriteSheet.h"
#include "KvUtils.h"
#include "Rules.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"

namespace
{

const float kMoveBonusInterval = 0.15f;
const int kMoveBonusPoints = 125;
const float kCoinInterval = 0.4f;
const float kMenuSlideSeconds = 0.5f;

CSceneGame::SceneFactory& ReturnSceneFactory()
{
    static CSceneGame::SceneFactory s_factory;
    return s_factory;
}

} // namespace

int CSceneGame::s_nLastPuzzleShown = -1;
int CSceneGame::s_nLastMovesShown = -1;
int CSceneGame::s_nLastScoreShown = 0;
bool CSceneGame::s_bTutorialScript = true;

void CSceneGame::SetReturnSceneFactory(SceneFactory factory)
{
    ReturnSceneFactory() = std::move(factory);
}

eng::Scene* CSceneGame::LaunchLevel(int category, int level, int puzzle)
{
    if (category < 0 || category >= kNumCategories)
        return nullptr;
    const int levels = g_nMaxLevelPerCategory[category];
    if (level < 0 || level >= levels || levels <= 0)
        return nullptr;
    if (puzzle >= GetNumPuzzlesForLevel(category, level))
        return nullptr;
    g_nCurrentCategory = category;
    g_nCurrentLevel = level;
    g_nCurrentPuzzle = puzzle < 0 ? -1 : puzzle;
    g_nCurrentBooster = -1;
    // A level of a category costs a life, as on the map (its completion gives it back);
    // the daily challenge is free.
    if (category != 0)
    {
        UpdateLives(KvGetTimeInSeconds());
        if (g_nNumLives > 0)
        {
            if (g_nNumLives >= kMaxLives)
                g_dwNextLifeTime = KvGetTimeInSeconds(); // the countdown to a new life starts now
            --g_nNumLives;
        }
    }
    return scene();
}

void CSceneGame::onEnter()
{
    eng::Layer::onEnter();
    if (m_bBoardOnly)
        return;
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, true);
    setKeypadEnabled(true);
    m_nState = 1;
    m_nFirstItem = 0;
    for (int i = 0; i < g_nCurrentLevel; ++i)
        m_nFirstItem += GetNumPuzzlesForLevel(g_nCurrentCategory, i);
    m_nPuzzlesInLevel = GetNumPuzzlesForLevel(g_nCurrentCategory, g_nCurrentLevel);
    scheduleUpdate();
}

void CSceneGame::onExit()
{
    unscheduleUpdate();
    DestroyClouds();
    if (m_bCoinLoopPlaying && g_pSoundList[kSoundCoinLoop])
        g_pSoundList[kSoundCoinLoop]->Stop();
    m_bCoinLoopPlaying = false;
    eng::TouchDispatcher::getInstance()->removeDelegate(this);
    eng::Layer::onExit();
}

void CSceneGame::update(float dt)
{
    if (m_pScorePop && m_pScorePop->isDone())
    {
        m_pScorePop->release();
        m_pScorePop = nullptr;
    }
    UpdateExplosions();
    UpdateClouds();
    UpdateTextBalloons();
    UpdateBombAnims();
    UpdateNewPlayerTutorials();
    UpdateState(dt);
}

void CSceneGame::UpdateState(float dt)
{
    switch (m_nState)
    {
    case 1:
        OnStateGameEnter();
        break;
    case 2:
        OnStateInitBoardEnter();
        break;
    case 3:
        m_nState = 4;
        break;
    case 4:
        OnStateIdleEnter();
        break;
    case 5:
        OnStateIdle(dt);
        break;
    case 6:
        OnStateHintEnter();
        break;
    case 7:
        OnStateHint();
        break;
    case 8:
        m_nState = 9;
        break;
    case 9:
        break; // waits for the finger to lift
    case 10:
        OnStateSwapTilesEnter();
        break;
    case 11:
        OnStateSwapTiles();
        break;
    case 12:
        OnStateRestoreTilesEnter();
        break;
    case 13:
        OnStateRestoreTiles();
        break;
    case 14:
        OnStateEvaluateBoardEnter();
        break;
    case 15:
        OnStateEvaluateBoard();
        break;
    case 16:
        OnStateSquashEnter();
        break;
    case 17:
        OnStateSquash();
        break;
    case 18:
        OnStateMoveTilesEnter();
        break;
    case 19:
        OnStateMoveTiles();
        break;
    case 20:
        OnStateAddTilesEnter();
        break;
    case 21:
        OnStateAddTiles();
        break;
    case 22:
        OnStateShuffleEnter();
        break;
    case 23:
        OnStateShuffleWait(dt);
        break;
    case 24:
        OnStateShuffleMove(dt);
        break;
    case 25:
        OnStateShowMenuEnter();
        break;
    case 26:
        OnStateShowMenu();
        break;
    case 27:
        OnStateHideMenuEnter();
        break;
    case 28:
        OnStateHideMenu();
        break;
    case 29:
        OnStatePlaceBoosterEnter();
        break;
    case 30:
        break; // placing: touches aim the booster
    case 31:
        OnStatePlaceBoosterExit();
        break;
    case 32:
        OnStateActivateBoosterEnter();
        break;
    case 33:
        OnStateActivateBooster(dt);
        break;
    case 34:
        OnStateLightningEnter();
        break;
    case 35:
        OnStateLightning(dt);
        break;
    case 36:
        OnStateSolveAnotherEnter();
        break;
    case 37:
        OnStateSolveAnother();
        break;
    case 38:
        OnStateSolveAnotherExit();
        break;
    case 39:
        OnStateBuyMovesEnter();
        break;
    case 40:
        OnStateBuyMoves();
        break;
    case 41:
        OnStateBuyMovesExit();
        break;
    case 42:
        OnStateTriggerSpecialEnter();
        break;
    case 43:
        OnStateTriggerSpecial();
        break;
    case 44:
        OnStateAwardPointsEnter();
        break;
    case 45:
        OnStateAwardPoints(dt);
        break;
    case 46:
        OnStateCheckCompleteEnter();
        break;
    case 47:
        break;
    case 48:
        OnStateLevelCompleteAnimEnter();
        break;
    case 49:
        OnStateLevelCompleteAnim();
        break;
    case 50:
        OnStateLevelCompleteCoinsEnter();
        break;
    case 51:
        OnStateLevelCompleteCoins(dt);
        break;
    case 52:
        OnStateLevelCompleteExit();
        break;
    case 53:
        OnStateReturnToMapEnter();
        break;
    case 54:
        break; // the scene is being replaced
    case 55:
        break; // the menu rollout waits for its buttons
    case 56:
        OnStateShowHelp();
        break;
    case 59:
        OnStateShowBoosterStoreEnter();
        break;
    case 60:
        break; // the booster store waits for its buttons
    case 63:
        OnStateCheckForExitEnter();
        break;
    case 64:
        OnStateCheckForExit();
        break;
    case 65:
        OnStateContinue();
        break;
    case 69:
        break; // the first-booster notice waits for its close button
    default:
        break;
    }
}

// ------------------------------------------------------------------ puzzle start

void CSceneGame::OnStateGameEnter()
{
    m_nTutorialMode = IsTutorialDue() ? 1 : 0;
    m_nTutorialStep = m_nTutorialMode ? 1 : 0;
    m_nState = 2;
}

void CSceneGame::OnStateInitBoardEnter()
{
    RemoveNode(m_pShuffleDimmer);
    RemoveNode(m_pDimSprite);
    ClearBoard();
    RemoveNode(m_pGoalNode);
    m_pGoalNode = eng::Node::create();
    if (m_pGoalNode)
        addChild(m_pGoalNode, 626);
    GetGoalWords();
    DisplayGoalWords();
    InitBoard();
    CreateBoardTiles();
    UpdateMoves();
    UpdateScore();
    UpdatePuzzles();
    if (!m_nTutorialMode)
        EnableUI();
    m_nState = 3;
}

// --------------------------------------------------------------- the move bonus

void CSceneGame::OnStateTriggerSpecial()
{
    m_nState = (m_nMoves <= 0) ? 46 : 44;
}

void CSceneGame::OnStateAwardPointsEnter()
{
    if (m_pHudMenu)
        m_pHudMenu->setEnabled(false);
    DisableUI();
    StopMeterSparkle();
    if (m_pMeterPreview)
        m_pMeterPreview->setVisible(false);
    m_fStateTimer = 0.f;
    if (g_pSoundList[kSoundCoinLoop])
    {
        g_pSoundList[kSoundCoinLoop]->Play(true);
        m_bCoinLoopPlaying = true;
    }
    m_nState = 45;
}

void CSceneGame::OnStateAwardPoints(float dt)
{
    m_fStateTimer += dt;
    if (m_fStateTimer >= kMoveBonusInterval && m_nMoves > 0)
    {
        --m_nMoves;
        m_nScore += kMoveBonusPoints;
        UpdateMoves();
        UpdateScore();
        m_fStateTimer = 0.f;
    }
    if (m_nMoves <= 0)
    {
        if (m_bCoinLoopPlaying && g_pSoundList[kSoundCoinLoop])
            g_pSoundList[kSoundCoinLoop]->Stop();
        m_bCoinLoopPlaying = false;
        m_nState = 46;
    }
}

// -------------------------------------------------------------------- completion

void CSceneGame::OnStateCheckCompleteEnter()
{
    const int row = GetCurrentPercentTable();
    const int stars = GetStarsForPuzzle(m_nTargetScore, &m_nScore, row);
    m_nLastStars = stars;
    UpdateScore();
    StorePuzzleResult(g_nCurrentCategory, g_nCurrentLevel, m_nPuzzleIndex, stars, m_nScore);
    ++m_nPuzzleIndex;
    if (g_nCurrentPuzzle >= 0)
    {
        m_nState = IsLevelSolved() ? 48 : 53;
        return;
    }
    m_nState = (m_nPuzzleIndex < m_nPuzzlesInLevel) ? 36 : 48;
}

bool CSceneGame::IsLevelSolved() const
{
    if (g_nCurrentCategory <= 0 || g_nCurrentCategory >= kNumCategorySlots || g_nCurrentLevel < 0 ||
        g_nCurrentLevel >= kLevelSlotsPerCategory)
        return false;
    return g_sLevelInfo[g_nCurrentCategory * kLevelSlotsPerCategory + g_nCurrentLevel].IsSolved();
}

void CSceneGame::OnStateLevelCompleteAnimEnter()
{
    m_bTilesHit = false;
    m_bFreeBooster = false;
    m_nMeterPercent = 0;
    m_nMeterStart = m_nScore;
    CalcScoreThreshold();
    UpdateScore();
    StopMeterSparkle();
    if (m_pMeterPreview)
        m_pMeterPreview->setVisible(false);
    if (m_pHudMenu)
        m_pHudMenu->setEnabled(false);
    RemoveNode(m_pDimSprite);
    if (CKvSprite* dim = CKvSprite::create(0, 0, 768, 1024, 0, 0, 0, 160, true))
    {
        addChild(dim, 699);
        m_pDimSprite = dim;
    }
    RemoveNode(m_pLevelCompleteAnim);
    if (CKvSpriteAnimation* anim = CKvSpriteAnimation::create("level_complete.plist", true, false))
    {
        anim->setScale(VeRev::g_fContentScaleX * 1.25f * 1.5f);
        anim->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        anim->setPosition(DesignToScreen(384, 512));
        addChild(anim, 700);
        m_pLevelCompleteAnim = anim;
        anim->play(kKvSpriteAnimPlayLoop, 15, 4);
    }
    PlaySound(kSoundApplause);
    m_nState = 49;
}

void CSceneGame::OnStateLevelCompleteAnim()
{
    if (!m_pPopupNode)
    {
        CKvSpriteSheet* sheet = dynamic_cast<CKvSpriteSheet*>(m_pLevelCompleteAnim);
        if (sheet && sheet->isPlaying())
            return;
        if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(m_pLevelCompleteAnim))
            anim->stop();
        RemoveNode(m_pLevelCompleteAnim);
        CreateLevelCompletePopup();
        if (g_nCurrentCategory != 0)
            ++g_nNumLives; // the life spent on starting the level comes back
        const int category = g_nCurrentCategory;
        if (category >= 0 && category < kNumCategories &&
            g_nCurrentLevel < g_nMaxLevelPerCategory[category] - 1)
        {
            if (category == 0)
                g_nDailyChallengeSolved = g_nCurrentLevel + 1;
            else
                UnlockNextLevel(category, g_nCurrentLevel);
            if (g_pAnalytics)
            {
                char level[16];
                std::snprintf(level, sizeof(level), "%d", g_nCurrentLevel + 2);
                g_pAnalytics->logEventWithParam(g_pMapImageFiles[category], "LevelUnlocked", level);
            }
        }
        SlidePopupTo(PopupCentre(), true, 0.8f);
        if (!m_pPopupNode)
            m_nState = 50; // nothing to show: go straight on
        return;
    }
    if (!m_pPopupAction || m_pPopupAction->isDone())
    {
        ReleasePopupAction();
        m_nState = 50;
    }
}

void CSceneGame::OnStateLevelCompleteCoinsEnter()
{
    // The first level completed outside the daily challenge explains the popup once.
    if (g_nCurrentCategory != 0 && !g_bSeenTutorial[2])
    {
        CancelTutorial();
        if (eng::Node* tip = CreateTutorial(2))
        {
            tip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            tip->setScale(VeRev::g_fContentScaleX);
            const int x = KvRound(150.f * VeRev::g_fPosScaleX);
            const int y = KvRound(512.f * VeRev::g_fPosScaleY) - KvRound(44.f * VeRev::g_fPosScaleX);
            tip->setPosition(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
            addChild(tip, 701);
            m_pTipNode = tip;
            m_pTipParent = this;
        }
        g_bSeenTutorial[2] = true;
    }
    m_fCoinTimer = kCoinInterval;
    m_bAwardDone = false;
    m_nState = 51;
}

void CSceneGame::OnStateLevelCompleteCoins(float dt)
{
    CKvSpriteSheet* sparkle = dynamic_cast<CKvSpriteSheet*>(m_pCoinSparkle);
    if (sparkle && sparkle->isVisible() && sparkle->getCurrentFrame() >= sparkle->getFrameCount())
    {
        sparkle->setVisible(false);
        sparkle->stop();
    }
    m_fCoinTimer -= dt;
    if (m_nCoinsToAward != 0 && m_fCoinTimer <= 0.f)
    {
        ++g_nNumCoins;
        PlaySound(kSoundCoin2);
        if (m_pAwardCoinLabel)
        {
            char text[16];
            std::snprintf(text, sizeof(text), "%d", g_nNumCoins);
            m_pAwardCoinLabel->setString(text);
        }
        if (sparkle)
        {
            sparkle->setVisible(true);
            sparkle->setFrame(1);
            sparkle->play(kKvSpriteAnimPlayOnce, 30, -1);
        }
        UpdateCoins();
        m_fCoinTimer = kCoinInterval;
        --m_nCoinsToAward;
    }
    if (m_nCoinsToAward == 0 && !m_bAwardDone)
    {
        KvSetMenuEnabled(m_pPopupMenu, true);
        // Replay needs a life; the popup was built before the level's life came back.
        if (m_pPopupMenu)
            if (eng::MenuItem* replay = dynamic_cast<eng::MenuItem*>(m_pPopupMenu->getChildByTag(kTagReplay)))
                replay->setEnabled(m_bReplayAllowed);
        m_bAwardDone = true;
    }
}

void CSceneGame::OnStateLevelCompleteExit()
{
    if (m_pPopupAction && !m_pPopupAction->isDone())
        return;
    ReleasePopupAction();
    DestroyLevelCompletePopup();
    if (g_pGameNetwork && g_pGameNetwork->IsLoggedIn() && g_nCurrentCategory >= 0 &&
        g_nCurrentCategory < kNumCategorySlots)
        g_pGameNetwork->PostScore(GetCategoryScore(g_nCurrentCategory),
                                  g_szLeaderboardIds[g_nCurrentCategory]);
    if (m_pHudMenu)
        m_pHudMenu->setEnabled(true);
    SaveGame();
    m_nState = 65;
}

void CSceneGame::OnStateContinue()
{
    m_nState = m_nPendingState;
    m_nPendingState = 0;
}

void CSceneGame::OnStateReturnToMapEnter()
{
    SaveGame();
    m_nState = 54;
    g_nCurrentBooster = -1;
    eng::Scene* next = nullptr;
    if (ReturnSceneFactory())
        next = ReturnSceneFactory()();
    else
        next = LaunchLevel(g_nCurrentCategory, g_nCurrentLevel, -1);
    if (next)
        eng::Director::getInstance()->replaceScene(next);
}

// ---------------------------------------------------------------- the menu slide

void CSceneGame::OnStateShowMenuEnter()
{
    PlaySound(kSoundSwoosh2);
    ReleaseMenuAction();
    const float x = static_cast<float>(KvRound(680.f * VeRev::g_fPosScaleX));
    m_pMenuAction = eng::MoveTo::create(kMenuSlideSeconds, eng::Vec2(x, getPositionY()));
    if (m_pMenuAction)
    {
        m_pMenuAction->retain();
        runAction(m_pMenuAction);
    }
    m_nState = 26;
}

void CSceneGame::OnStateShowMenu()
{
    if (m_pMenuAction && !m_pMenuAction->isDone())
        return;
    ReleaseMenuAction();
    m_nState = 55;
}

void CSceneGame::OnStateHideMenuEnter()
{
    PlaySound(kSoundSwoosh1);
    ReleaseMenuAction();
    m_pMenuAction = eng::MoveTo::create(kMenuSlideSeconds, eng::Vec2(0.f, getPositionY()));
    if (m_pMenuAction)
    {
        m_pMenuAction->retain();
        runAction(m_pMenuAction);
    }
    m_nState = 28;
}

void CSceneGame::OnStateHideMenu()
{
    if (m_pMenuAction && !m_pMenuAction->isDone())
        return;
    ReleaseMenuAction();
    EnableUI();
    m_nState = (m_bBoosterChosen || g_nCurrentBooster != -1) ? 29 : 4;
    m_bBoosterChosen = false;
}

void CSceneGame::ReleaseMenuAction()
{
    if (!m_pMenuAction)
        return;
    stopAction(m_pMenuAction);
    m_pMenuAction->release();
    m_pMenuAction = nullptr;
}

// -------------------------------------------------------------- quit question

void CSceneGame::OnStateCheckForExitEnter()
{
    DisablePopupUI();
    DisableUI();
    CreateQuitPopup();
    m_nPopupResult = 0;
    m_nState = 64;
}

void CSceneGame::OnStateCheckForExit()
{
    if (m_nPopupResult == 0)
        return;
    const int result = m_nPopupResult;
    m_nPopupResult = 0;
    DestroyQuitPopup();
    if (result == kTagQuitOkay)
    {
        // Straight to the map, without the slide back.
        ReleaseMenuAction();
        EnableUI();
        setPositionX(0.f);
        m_bQuitFromGame = false;
        m_nState = 53;
        return;
    }
    EnablePopupUI();
    if (m_bQuitFromGame || !m_pSettingsMenu)
    {
        m_bQuitFromGame = false;
        m_nState = 4;
    }
    else
    {
        ShowSettingsPopup(); // the rollout's frozen top bar, as when it opened
        m_nState = 55;
    }
}

// --------------------------------------------------------------------- helpers

bool CSceneGame::IsTutorialDue() const
{
    return s_bTutorialScript && !g_bSeenTutorial[4];
}

void CSceneGame::StopMeterSparkle()
{
    if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(m_pMeterSparkle))
        anim->stop();
    if (m_pMeterSparkle)
        m_pMeterSparkle->setVisible(false);
}
