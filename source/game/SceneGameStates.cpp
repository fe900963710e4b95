// The game screen's state machine: the per-frame dispatch, the puzzle's start, the move
// bonus, the completion of a puzzle and of a level (stars, coins, lives, unlocks, save
// points), the steps between puzzles, the quit question and leaving for the map.
#include <cstdio>

#include "Categories.h"
#include "Globals.h"
#include "KvAnalytics.h"
#include "KvGameNetwork.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSound.h"
#include "KvSpriteAnimation.h"
#include "KvSpriteSheet.h"
#include "KvUtils.h"
#include "Rules.h"
#include "SceneGame.h"
#include "AssetPaths.h"
#include "TutorialBubbles.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "screens/SceneTable.h"

namespace
{

// Seconds between two steps of the move bonus. Each step trades one leftover move for
// kMoveBonusPoints, so 10 moves left add 1250 points and take at least 1.5 seconds.
const float kMoveBonusInterval = 0.15f;
const int kMoveBonusPoints = 125;
const float kCoinInterval = 0.4f;
const float kMenuSlideSeconds = 0.5f;

// Keeping the factory as a local static means it is constructed on first use, whichever caller
// comes first. It stays empty until SetReturnSceneFactory fills it, and OnStateReturnToMapEnter
// tests for that.
CSceneGame::SceneFactory& ReturnSceneFactory()
{
    static CSceneGame::SceneFactory s_factory;
    return s_factory;
}

} // namespace

// These are class-wide, so their values outlive one scene and carry over to the next.
int CSceneGame::s_nLastPuzzleShown = -1;
int CSceneGame::s_nLastMovesShown = -1;
int CSceneGame::s_nLastScoreShown = 0;
// Master switch for the opening tutorial: while it is false, IsTutorialDue answers false whatever
// the seen flags say.
bool CSceneGame::s_bTutorialScript = true;

void CSceneGame::SetReturnSceneFactory(SceneFactory factory)
{
    ReturnSceneFactory() = std::move(factory);
}

// Checks all three arguments before writing a global, so a refused launch returns nullptr and
// leaves the current selection as it was. The globals must be in place before the scene runs,
// because onEnter counts puzzles from them. A negative puzzle plays the whole level; zero or more
// plays that one puzzle.
eng::Scene* CSceneGame::LaunchLevel(int category, int level, int puzzle)
{
    if (category < 0 || category >= kNumCategories)
        return nullptr;
    // Read only after the category check, which keeps the table index in range.
    const int levels = g_nMaxLevelPerCategory[category];
    if (level < 0 || level >= levels || levels <= 0)
        return nullptr;
    // Only the upper end is tested: with 3 puzzles, 0 to 2 pass and 3 is refused, while a negative
    // value passes on purpose as the whole-level request.
    if (puzzle >= GetNumPuzzlesForLevel(category, level))
        return nullptr;
    g_nCurrentCategory = category;
    g_nCurrentLevel = level;
    // Every negative value is folded into -1; OnStateCheckCompleteEnter later tells the two modes
    // apart by the sign.
    g_nCurrentPuzzle = puzzle < 0 ? -1 : puzzle;
    g_nCurrentBooster = -1;
    eng::Scene* game = scene();
    // A level of a category costs a life, once, and only when it opens (its completion gives
    // it back); the daily challenge is free.
    if (game && category != 0)
    {
        // Lives are brought up to date with the clock before the count is read. With none left,
        // nothing is taken and the scene is still returned, so the count cannot go below zero
        // here.
        UpdateLives(KvGetTimeInSeconds());
        if (g_nNumLives > 0)
        {
            // Must be tested before the decrement. Only a drop from the full count restarts the
            // clock; when the count is already below full, a countdown is under way and spending
            // another life must not reset it.
            if (g_nNumLives >= kMaxLives)
                g_dwNextLifeTime = KvGetTimeInSeconds(); // the countdown to a new life starts now
            --g_nNumLives;
        }
    }
    return game;
}

// A board-only layer stops after registering for touches: no update is scheduled, so its state
// machine never ticks by itself. The full game goes on to set the entry state and the puzzle
// counts before scheduling the updates that read them.
void CSceneGame::onEnter()
{
    eng::Layer::onEnter();
    // Touches come through the engine's dispatcher, on the board-only layer too, so tests
    // and tools touch it as a player does.
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, true);
    if (m_bBoardOnly)
        return;
    setKeypadEnabled(true);
    setNavigationEnabled(true); // the board's cursor: SceneGameKeys.cpp
    m_eState = eGameState::GameEnter;
    // Becomes the number of puzzles in the levels before this one. If levels 0 and 1 hold 5 and 6
    // puzzles, level 2 starts at 11.
    m_nFirstItem = 0;
    for (int i = 0; i < g_nCurrentLevel; ++i)
        m_nFirstItem += GetNumPuzzlesForLevel(g_nCurrentCategory, i);
    m_nPuzzlesInLevel = GetNumPuzzlesForLevel(g_nCurrentCategory, g_nCurrentLevel);
    scheduleUpdate();
}

// The scene can be left in the middle of the move bonus. The sound list is global and outlives the
// scene, so a loop started here has to be stopped here or it would play on over the next screen.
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

// Effects advance first, then the state machine, and the board cursor last, so the cursor follows
// the state this frame ended in. The score pop is let go only once it reports that it is done.
void CSceneGame::update(float dt)
{
    if (m_pScorePop && m_pScorePop->isDone())
        m_pScorePop.reset();
    UpdateExplosions();
    UpdateClouds();
    UpdateTextBalloons();
    UpdateBombAnims();
    UpdateNewPlayerTutorials();
    UpdateState(dt);
    UpdateBoardCursor();
}

// Runs one case per call. A state set by a handler is first acted on in the next frame, so an
// entry state and the running state after it never share a frame.
void CSceneGame::UpdateState(float dt)
{
    // One case per state, in the table's order: entry states call their OnState...Enter
    // handler, running states their per-frame handler; a state that only waits for a
    // touch or a button says so. No default, so the compiler names a state left out.
    switch (m_eState)
    {
    case eGameState::None:
        break; // not entered yet
    case eGameState::GameEnter:
        OnStateGameEnter();
        break;
    case eGameState::InitBoardEnter:
        OnStateInitBoardEnter();
        break;
    case eGameState::InitBoard:
        m_eState = eGameState::IdleEnter;
        break;
    case eGameState::IdleEnter:
        OnStateIdleEnter();
        break;
    case eGameState::Idle:
        OnStateIdle(dt);
        break;
    case eGameState::HintEnter:
        OnStateHintEnter();
        break;
    case eGameState::Hint:
        OnStateHint();
        break;
    case eGameState::SelectedFirstEnter:
        m_eState = eGameState::SelectedFirst;
        break;
    case eGameState::SelectedFirst:
        break; // waits for the finger to lift
    case eGameState::SwapTilesEnter:
        OnStateSwapTilesEnter();
        break;
    case eGameState::SwapTiles:
        OnStateSwapTiles();
        break;
    case eGameState::RestoreTilesEnter:
        OnStateRestoreTilesEnter();
        break;
    case eGameState::RestoreTiles:
        OnStateRestoreTiles();
        break;
    case eGameState::EvaluateBoardEnter:
        OnStateEvaluateBoardEnter();
        break;
    case eGameState::EvaluateBoard:
        OnStateEvaluateBoard();
        break;
    case eGameState::SquashEnter:
        OnStateSquashEnter();
        break;
    case eGameState::Squash:
        OnStateSquash();
        break;
    case eGameState::MoveTilesEnter:
        OnStateMoveTilesEnter();
        break;
    case eGameState::MoveTiles:
        OnStateMoveTiles();
        break;
    case eGameState::AddTilesEnter:
        OnStateAddTilesEnter();
        break;
    case eGameState::AddTiles:
        OnStateAddTiles();
        break;
    case eGameState::ShuffleEnter:
        OnStateShuffleEnter();
        break;
    case eGameState::ShuffleWait:
        OnStateShuffleWait(dt);
        break;
    case eGameState::ShuffleMove:
        OnStateShuffleMove(dt);
        break;
    case eGameState::ShowMenuNodeEnter:
        OnStateShowMenuNodeEnter();
        break;
    case eGameState::ShowMenuNode:
        OnStateShowMenuNode();
        break;
    case eGameState::HideMenuNodeEnter:
        OnStateHideMenuNodeEnter();
        break;
    case eGameState::HideMenuNode:
        OnStateHideMenuNode();
        break;
    case eGameState::PlaceBoosterEnter:
        OnStatePlaceBoosterEnter();
        break;
    case eGameState::PlaceBooster:
        break; // touches aim the booster
    case eGameState::PlaceBoosterExit:
        OnStatePlaceBoosterExit();
        break;
    case eGameState::ActivateBoosterEnter:
        OnStateActivateBoosterEnter();
        break;
    case eGameState::ActivateBooster:
        OnStateActivateBooster(dt);
        break;
    case eGameState::LightningEnter:
        OnStateLightningEnter();
        break;
    case eGameState::Lightning:
        OnStateLightning(dt);
        break;
    case eGameState::SolveAnotherEnter:
        OnStateSolveAnotherEnter();
        break;
    case eGameState::SolveAnother:
        OnStateSolveAnother();
        break;
    case eGameState::SolveAnotherExit:
        OnStateSolveAnotherExit();
        break;
    case eGameState::BuyMovesEnter:
        OnStateBuyMovesEnter();
        break;
    case eGameState::BuyMoves:
        OnStateBuyMoves();
        break;
    case eGameState::BuyMovesExit:
        OnStateBuyMovesExit();
        break;
    case eGameState::TriggerSpecialEnter:
        OnStateTriggerSpecialEnter();
        break;
    case eGameState::TriggerSpecial:
        OnStateTriggerSpecial();
        break;
    case eGameState::AwardPointsEnter:
        OnStateAwardPointsEnter();
        break;
    case eGameState::AwardPoints:
        OnStateAwardPoints(dt);
        break;
    case eGameState::CheckCompleteEnter:
        OnStateCheckCompleteEnter();
        break;
    case eGameState::CheckComplete:
        break; // left by the completion above
    case eGameState::LevelCompleteAnimEnter:
        OnStateLevelCompleteAnimEnter();
        break;
    case eGameState::LevelCompleteAnim:
        OnStateLevelCompleteAnim();
        break;
    case eGameState::LevelCompleteCoinsEnter:
        OnStateLevelCompleteCoinsEnter();
        break;
    case eGameState::LevelCompleteCoins:
        OnStateLevelCompleteCoins(dt);
        break;
    case eGameState::LevelCompleteExit:
        OnStateLevelCompleteExit();
        break;
    case eGameState::ReturnToMapEnter:
        OnStateReturnToMapEnter();
        break;
    case eGameState::GameExit:
        break; // the scene is being replaced
    case eGameState::ShowMenu:
        break; // the menu rollout waits for its buttons
    case eGameState::ShowHelp:
        OnStateShowHelp();
        break;
    case eGameState::ShowBoosterStoreEnter:
        OnStateShowBoosterStoreEnter();
        break;
    case eGameState::ShowBoosterStore:
        break; // the booster store waits for its buttons
    case eGameState::CheckForExitEnter:
        OnStateCheckForExitEnter();
        break;
    case eGameState::CheckForExit:
        OnStateCheckForExit();
        break;
    case eGameState::Continue:
        OnStateContinue();
        break;
    case eGameState::ShowInGameHelp:
        break; // the first-booster notice waits for its close button
    }
    // The scores the handler's rules made show now, in the order they were made.
    ShowScoreEvents();
}

// ------------------------------------------------------------------ puzzle start

void CSceneGame::OnStateGameEnter()
{
    // Decided once per scene entry. The step starts at 1 when the tutorial runs; otherwise both
    // values are 0, and OnStateInitBoardEnter reads the mode to decide whether to enable the UI.
    m_nTutorialMode = IsTutorialDue() ? 1 : 0;
    m_nTutorialStep = m_nTutorialMode ? 1 : 0;
    m_eState = eGameState::InitBoardEnter;
}

// Can run again on the same scene: the old dimmers, board and goal node are removed before new
// ones are made, so nothing from an earlier puzzle piles up underneath.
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
    // During the tutorial the UI is not switched on here.
    if (!m_nTutorialMode)
        EnableUI();
    m_eState = eGameState::InitBoard;
}

// --------------------------------------------------------------- the move bonus

void CSceneGame::OnStateTriggerSpecial()
{
    // With no moves left there is nothing to convert, so the bonus states are skipped and the coin
    // loop never starts.
    m_eState = (m_nMoves <= 0) ? eGameState::CheckCompleteEnter : eGameState::AwardPointsEnter;
}

// Shuts off the menu and the UI so the player cannot act while moves are turned into points.
// m_bCoinLoopPlaying records that the loop really started; both the end of the bonus and onExit
// check it before stopping the sound.
void CSceneGame::OnStateAwardPointsEnter()
{
    if (m_pHudMenu)
        m_pHudMenu->setEnabled(false);
    DisableUI();
    StopMeterSparkle();
    if (m_pMeterPreview)
        m_pMeterPreview->setVisible(false);
    // Starting from zero makes the first move wait a full interval as well.
    m_fStateTimer = 0.f;
    if (g_pSoundList[kSoundCoinLoop])
    {
        g_pSoundList[kSoundCoinLoop]->Play(true);
        m_bCoinLoopPlaying = true;
    }
    m_eState = eGameState::AwardPoints;
}

// Pays for at most one move per call, however long the frame was, because the timer goes back to
// zero instead of carrying the remainder. With frames of 0.06 s it reads 0.06, 0.12, 0.18: the
// third call takes a move, adds 125 points and starts over.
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
    // Tested in the same call that takes the last move, so the sound stops and the state moves on
    // without waiting another interval.
    if (m_nMoves <= 0)
    {
        if (m_bCoinLoopPlaying && g_pSoundList[kSoundCoinLoop])
            g_pSoundList[kSoundCoinLoop]->Stop();
        m_bCoinLoopPlaying = false;
        m_eState = eGameState::CheckCompleteEnter;
    }
}

// -------------------------------------------------------------------- completion

void CSceneGame::OnStateCheckCompleteEnter()
{
    // The score is passed by address, so the display and the stored result below both use it as it
    // stands after the star rating.
    const int row = GetCurrentPercentTable();
    const int stars = GetStarsForPuzzle(m_nTargetScore, &m_nScore, row);
    m_nLastStars = stars;
    UpdateScore();
    StorePuzzleResult(g_nCurrentCategory, g_nCurrentLevel, m_nPuzzleIndex, stars, m_nScore);
    // Advanced only after the result is stored, since the result belongs to the index just played.
    // From here on it also equals the number of puzzles finished: in a level of 3, the last one
    // raises it from 2 to 3, and 3 < 3 fails, which ends the level.
    ++m_nPuzzleIndex;
    // A puzzle opened on its own returns to the map, unless the level now counts as solved; then
    // the level completion plays. The question is asked after the result is stored so that this
    // puzzle can count.
    if (g_nCurrentPuzzle >= 0)
    {
        m_eState = IsLevelSolved() ? eGameState::LevelCompleteAnimEnter : eGameState::ReturnToMapEnter;
        return;
    }
    m_eState = (m_nPuzzleIndex < m_nPuzzlesInLevel) ? eGameState::SolveAnotherEnter
                                                    : eGameState::LevelCompleteAnimEnter;
}

// Answers false for category 0, so a daily puzzle played on its own goes back without the level
// completion. The bounds also guard the flat table, where each category owns a block of
// kLevelSlotsPerCategory entries and the level is the offset inside it.
bool CSceneGame::IsLevelSolved() const
{
    if (g_nCurrentCategory <= 0 || g_nCurrentCategory >= kNumCategorySlots || g_nCurrentLevel < 0 ||
        g_nCurrentLevel >= kLevelSlotsPerCategory)
        return false;
    return g_sLevelInfo[g_nCurrentCategory * kLevelSlotsPerCategory + g_nCurrentLevel].IsSolved();
}

// Empties the bonus meter by making the present score its new starting point, and recalculates the
// threshold after that. The HUD menu is disabled here and comes back in OnStateLevelCompleteExit.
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
    // The layers stack by order: the dimmer at 699 covers the board, the animation sits above it
    // at 700, and the tutorial tip added later goes on top at 701.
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
    m_eState = eGameState::LevelCompleteAnim;
}

// Has two phases, told apart by whether the popup is up. The first waits for the animation, then
// builds the popup, returns the life, unlocks the next level and slides the popup in; later calls
// only wait for the slide. The one-time work relies on the popup being up afterwards or the state
// being changed, otherwise the life would be given again every frame.
void CSceneGame::OnStateLevelCompleteAnim()
{
    if (!m_popup.IsUp())
    {
        // A missing animation casts to null and counts as finished, so the completion cannot hang
        // on it.
        CKvSpriteSheet* sheet = dynamic_cast<CKvSpriteSheet*>(m_pLevelCompleteAnim);
        if (sheet && sheet->isPlaying())
            return;
        if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(m_pLevelCompleteAnim))
            anim->stop();
        RemoveNode(m_pLevelCompleteAnim);
        // A failure is only reported; the life and the unlock below are still granted.
        if (!CreateLevelCompletePopup())
            KvReport("the level-complete popup is missing a picture, font or button");
        if (g_nCurrentCategory != 0)
            ++g_nNumLives; // the life spent on starting the level comes back
        // The last level has no successor to unlock: with 10 levels, index 9 fails 9 < 9. The
        // range check also protects the image name lookup used for analytics.
        const int category = g_nCurrentCategory;
        if (category >= 0 && category < kNumCategories &&
            g_nCurrentLevel < g_nMaxLevelPerCategory[category] - 1)
        {
            // The daily challenge keeps a count of solved levels instead of unlock flags, so
            // finishing index 0 stores 1.
            if (category == 0)
                g_nDailyChallengeSolved = g_nCurrentLevel + 1;
            else
                UnlockNextLevel(category, g_nCurrentLevel);
            if (g_pAnalytics)
            {
                char level[16];
                // Adds one for the next level and one more to count from 1: finishing index 4, the
                // fifth level, logs "6".
                std::snprintf(level, sizeof(level), "%d", g_nCurrentLevel + 2);
                g_pAnalytics->logEventWithParam(g_pMapImageFiles[category], "LevelUnlocked", level);
            }
        }
        m_popup.SlideIn();
        if (!m_popup.IsUp())
            m_eState = eGameState::LevelCompleteCoinsEnter; // nothing to show: go straight on
        return;
    }
    if (WaitForPopup())
        m_eState = eGameState::LevelCompleteCoinsEnter;
}

void CSceneGame::OnStateLevelCompleteCoinsEnter()
{
    // The first level completed outside the daily challenge explains the popup once.
    if (g_nCurrentCategory != 0 && !g_bSeenTutorial[kSeenLevelCompleteTutorial])
    {
        CancelTutorial();
        if (eng::Node* tip = CreateTutorial(2))
        {
            tip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            tip->setScale(VeRev::g_fContentScaleX);
            // Right of the popup's words, above PLAY, the button its tail points at.
            const int x = KvRound(644.f * VeRev::g_fPosScaleX);
            // With both scales at 1, the tip lands at x 644 and y 512 - 44 = 468.
            const int y = KvRound(512.f * VeRev::g_fPosScaleY) - KvRound(44.f * VeRev::g_fPosScaleX);
            tip->setPosition(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
            addChild(tip, 701);
            m_pTipNode = tip;
            m_pTipParent = this;
        }
        // Set even when the tip could not be created, so it is attempted only once.
        g_bSeenTutorial[kSeenLevelCompleteTutorial] = true;
    }
    // A full interval passes before the first coin, which gives the popup a moment on screen.
    // Clearing m_bAwardDone lets the buttons be enabled once the coins are paid.
    m_fCoinTimer = kCoinInterval;
    m_bAwardDone = false;
    m_eState = eGameState::LevelCompleteCoins;
}

// Pays the coins one at a time: 3 coins arrive about 0.4, 0.8 and 1.2 seconds after the state
// begins. It never changes the state itself, so the level stays here after the last coin until
// something else moves it on.
void CSceneGame::OnStateLevelCompleteCoins(float dt)
{
    CKvSpriteSheet* sparkle = dynamic_cast<CKvSpriteSheet*>(m_pCoinSparkle);
    // Playback is restarted from frame 1 for each coin, so the last frame's number equals the
    // frame count. The check comes before the payout; that way a sparkle restarted in this call is
    // not hidden straight away.
    if (sparkle && sparkle->isVisible() && sparkle->getCurrentFrame() >= sparkle->getFrameCount())
    {
        sparkle->setVisible(false);
        sparkle->stop();
    }
    m_fCoinTimer -= dt;
    if (m_nCoinsToAward != 0 && m_fCoinTimer <= 0.f)
    {
        AddCoins(1);
        PlaySound(kSoundCoin2);
        if (m_pAwardCoinLabel)
        {
            char text[16];
            // Shows the player's new total, not the coins still to come, so AddCoins has to run
            // first.
            std::snprintf(text, sizeof(text), "%d", g_nNumCoins);
            m_pAwardCoinLabel->setString(text);
            FitCoinWell(m_pAwardCoinLabel);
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
    // Reached in the same call as the last coin, or in the first call when there are none to pay.
    // m_bAwardDone makes it happen once, so later changes to the buttons are not overwritten every
    // frame.
    if (m_nCoinsToAward == 0 && !m_bAwardDone)
    {
        // The whole menu is enabled first; replay then gets its own setting, which this call would
        // otherwise undo.
        KvSetMenuEnabled(m_popup.Menu(), true);
        // Replay needs a life; the popup was built before the level's life came back.
        if (m_popup.Menu())
            if (eng::MenuItem* replay =
                    dynamic_cast<eng::MenuItem*>(m_popup.Menu()->getChildByTag(kTagReplay)))
                replay->setEnabled(m_bReplayAllowed);
        m_bAwardDone = true;
    }
}

// Does nothing until the popup has finished moving. The popup is then destroyed, the category's
// score is posted if the player is logged in, and the game is saved before Continue can lead out
// of the level, so the coins, the life and the unlock are kept.
void CSceneGame::OnStateLevelCompleteExit()
{
    if (!WaitForPopup())
        return;
    DestroyLevelCompletePopup();
    if (g_pGameNetwork && g_pGameNetwork->IsLoggedIn() && g_nCurrentCategory >= 0 &&
        g_nCurrentCategory < kNumCategorySlots)
        g_pGameNetwork->PostScore(GetCategoryScore(g_nCurrentCategory),
                                  g_szLeaderboardIds[g_nCurrentCategory]);
    if (m_pHudMenu)
        m_pHudMenu->setEnabled(true);
    SaveGame();
    m_eState = eGameState::Continue;
}

// Jumps to the state parked in m_ePendingState and clears it so that it cannot be used twice. The
// next state has to be parked before Continue is entered: with None there, the machine would idle
// in None, which has no way out of its own.
void CSceneGame::OnStateContinue()
{
    m_eState = m_ePendingState;
    m_ePendingState = eGameState::None;
}

// Saves before anything is replaced, and sets GameExit first so that any further update of this
// scene does nothing. A factory that has been set decides alone: the fallback screens are tried
// only when there is none.
void CSceneGame::OnStateReturnToMapEnter()
{
    SaveGame();
    m_eState = eGameState::GameExit;
    // The held booster is a global, so it must be cleared here or it would follow the player out
    // of the level.
    g_nCurrentBooster = -1;
    eng::Scene* next = nullptr;
    if (ReturnSceneFactory())
    {
        next = ReturnSceneFactory()();
    }
    else
    {
        // The level's map; the daily challenge goes back to the category list and its
        // countdown. A screen that cannot be made falls back to the next one out.
        if (g_nCurrentCategory != 0)
            next = CreateScene(eScene::LevelSelect);
        // For the daily challenge nothing has been tried yet, so this is its first choice; for
        // other categories it is the fallback.
        if (!next)
            next = CreateScene(eScene::CategorySelect);
        if (!next)
            next = CreateScene(eScene::Menu);
    }
    if (next)
        eng::Director::getInstance()->replaceScene(next);
    else
        KvReport("no screen can be opened after the level; the game stays on it");
}

// ---------------------------------------------------------------- the menu slide

void CSceneGame::OnStateShowMenuNodeEnter()
{
    PlaySound(kSoundSwoosh2);
    ReleaseMenuAction();
    // The whole game layer slides sideways to uncover the menu; its height is left as it is.
    const float x = static_cast<float>(KvRound(680.f * VeRev::g_fPosScaleX));
    // Keeping the action lets OnStateShowMenuNode ask on later frames whether the slide is over.
    m_pMenuAction.reset(eng::MoveTo::create(kMenuSlideSeconds, eng::Vec2(x, getPositionY())));
    if (m_pMenuAction)
        runAction(m_pMenuAction.get());
    m_eState = eGameState::ShowMenuNode;
}

// If the action could not be created there is nothing to wait for, and the menu opens at once.
void CSceneGame::OnStateShowMenuNode()
{
    if (m_pMenuAction && !m_pMenuAction->isDone())
        return;
    ReleaseMenuAction();
    m_eState = eGameState::ShowMenu;
}

void CSceneGame::OnStateHideMenuNodeEnter()
{
    PlaySound(kSoundSwoosh1);
    ReleaseMenuAction();
    m_pMenuAction.reset(eng::MoveTo::create(kMenuSlideSeconds, eng::Vec2(0.f, getPositionY())));
    if (m_pMenuAction)
        runAction(m_pMenuAction.get());
    m_eState = eGameState::HideMenuNode;
}

// Once the layer is back, the UI is enabled and play resumes in one of two ways: placing a booster
// if one was chosen or is held, or the idle board.
void CSceneGame::OnStateHideMenuNode()
{
    if (m_pMenuAction && !m_pMenuAction->isDone())
        return;
    ReleaseMenuAction();
    EnableUI();
    m_eState =
        (m_bBoosterChosen || g_nCurrentBooster != -1) ? eGameState::PlaceBoosterEnter : eGameState::IdleEnter;
    // Cleared after the choice above has read it, so closing the menu next time does not start
    // placing a booster again.
    m_bBoosterChosen = false;
}

// Stops the slide before dropping the pointer, since stopAction needs it. A slide left running
// would keep moving the layer against the next one, or against a position set by hand.
void CSceneGame::ReleaseMenuAction()
{
    if (!m_pMenuAction)
        return;
    stopAction(m_pMenuAction.get());
    m_pMenuAction.reset();
}

// -------------------------------------------------------------- quit question

void CSceneGame::OnStateCheckForExitEnter()
{
    DisablePopupUI();
    DisableUI();
    if (!CreateQuitPopup())
        KvReport("the quit question is missing a picture, font or button");
    // Zero means no answer yet; OnStateCheckForExit waits for another value.
    m_nPopupResult = 0;
    m_eState = eGameState::CheckForExit;
}

// Waits for an answer, then takes it and clears it so that it is handled once. Okay leaves for the
// credits or the map; any other answer returns to the idle board or to the open menu, depending on
// where the question was asked.
void CSceneGame::OnStateCheckForExit()
{
    if (m_nPopupResult == 0)
        return;
    const int result = m_nPopupResult;
    m_nPopupResult = 0;
    DestroyQuitPopup();
    const bool credits = m_bCreditsAfterQuit;
    // Cleared for every answer, so a declined quit does not send a later one to the credits.
    m_bCreditsAfterQuit = false;
    if (result == kTagQuitOkay)
    {
        // Straight to the map (or the credits asked for), without the slide back.
        ReleaseMenuAction();
        EnableUI();
        // The layer may still stand aside for the menu. It is put back in one step, after the
        // slide has been stopped, because a running slide would move it away again.
        setPositionX(0.f);
        m_bQuitFromGame = false;
        // On success LeaveForCredits has already set GameExit, so this returns before the line
        // below can replace it.
        if (credits && LeaveForCredits())
            return;
        m_eState = eGameState::ReturnToMapEnter;
        return;
    }
    EnablePopupUI();
    // A question asked from the board, or with no settings menu to go back to, ends in the idle
    // state; otherwise the menu rollout is shown again.
    if (m_bQuitFromGame || !m_pSettingsMenu)
    {
        m_bQuitFromGame = false;
        m_eState = eGameState::IdleEnter;
    }
    else
    {
        ShowSettingsPopup(); // the rollout's frozen top bar, as when it opened
        m_eState = eGameState::ShowMenu;
    }
}

// Leaves the level as the map's way out does (saved, no booster held), for the credits.
// False when the credits cannot be made: the caller leaves for the map instead.
bool CSceneGame::LeaveForCredits()
{
    // Created before anything is saved or changed, so a failure leaves the game untouched and the
    // caller can still take the way to the map.
    eng::Scene* next = CreateScene(eScene::Credits);
    if (!next)
    {
        KvReport("the credits cannot be shown; leaving the level for the map");
        return false;
    }
    SaveGame();
    g_nCurrentBooster = -1;
    m_eState = eGameState::GameExit;
    eng::Director::getInstance()->replaceScene(next);
    return true;
}

// --------------------------------------------------------------------- helpers

bool CSceneGame::IsTutorialDue() const
{
    return s_bTutorialScript && !g_bSeenTutorial[4];
}

// The sparkle is hidden even when it is not an animation; only stopping it depends on the type.
// Both steps accept a missing node, so this can be called at any time.
void CSceneGame::StopMeterSparkle()
{
    if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(m_pMeterSparkle))
        anim->stop();
    if (m_pMeterSparkle)
        m_pMeterSparkle->setVisible(false);
}
