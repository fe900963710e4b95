// The game screen's life cycle and frame: construction, the level setup, entering the
// screen, the per-frame dispatch of the board states, and the counters the board refreshes.
// The top bar, popups and touch handling build on the members declared in SceneGame.h.
#include <cstdio>

#include "Globals.h"
#include "KvSound.h"
#include "Rules.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"

namespace {

// These tags are how DisableUI and EnableUI tell the children of m_pHudMenu apart. A child with
// any other tag falls to the default case, so it stays visible and only its enabled state changes.
const int kTagMenuButton = 300;
const int kTagCancelButton = 301;
const int kTagActivateButton = 302;
const int kTagFreeBooster = 303;

} // namespace

CSceneGame::CSceneGame()
{
    // Each tile is put in its starting state here, before either factory runs its setup; the
    // destructor later tests pAction on all of them.
    for (STileInfo& tile : m_sTiles)
        tile.Init();
}

CSceneGame::~CSceneGame()
{
    // The layer gives up its own reference to each action still held by tiles, slots, explosions
    // and balloons. Empty entries are skipped.
    for (STileInfo& tile : m_sTiles)
        if (tile.pAction) {
            tile.pAction->release();
            tile.pAction = nullptr;
        }
    for (eng::Action*& action : m_pSlotActions)
        if (action) {
            action->release();
            action = nullptr;
        }
    // Only the first m_nNumExplosions entries are looked at, so that count must cover every
    // explosion still held.
    for (int i = 0; i < m_nNumExplosions; ++i)
        if (m_pExplosions[i])
            m_pExplosions[i]->release();
    for (SBalloon& balloon : m_aBalloons)
        if (balloon.pAction) {
            balloon.pAction->release();
            balloon.pAction = nullptr;
        }
}

eng::Scene* CSceneGame::scene()
{
    eng::Scene* scene = eng::Scene::create();
    // The layer is created only when there is a scene to hold it, so one null test covers both
    // failures.
    CSceneGame* layer = scene ? create() : nullptr;
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CSceneGame* CSceneGame::create()
{
    CSceneGame* layer = new CSceneGame();
    return eng::autoreleaseIfInit(layer, layer->init());
}

CSceneGame* CSceneGame::createBoardOnly()
{
    CSceneGame* layer = new CSceneGame();
    // Set before the setup runs and read again in onEnter, where it keeps this layer from starting
    // the game loop.
    layer->m_bBoardOnly = true;
    return eng::autoreleaseIfInit(layer, layer->InitBoardOnly());
}

bool CSceneGame::InitBoardOnly()
{
    // A negative g_nCurrentPuzzle starts at puzzle 0.
    m_nPuzzleIndex = (g_nCurrentPuzzle < 0) ? 0 : g_nCurrentPuzzle;
    m_nWidth = 9;
    m_nHeight = 9;
    m_nCells = 81;
    g_nBoardXOffset = 0;
    g_nBoardYOffset = 0;

    for (int i = 0; i < kMaxPuzzlesPerLevel; ++i)
        m_nStartStars[i] = 0;
    // Category 0 and indices outside the record table keep zero stars. The bounds must be tested
    // before the flat index category * kLevelSlotsPerCategory + level is formed, or the read could
    // leave g_sLevelInfo.
    if (g_nCurrentCategory > 0 && g_nCurrentCategory < kNumCategorySlots && g_nCurrentLevel >= 0 &&
        g_nCurrentLevel < kLevelSlotsPerCategory) {
        const SLevelInfo& info = g_sLevelInfo[g_nCurrentCategory * kLevelSlotsPerCategory + g_nCurrentLevel];
        for (int i = 0; i < kMaxPuzzlesPerLevel; ++i)
            m_nStartStars[i] = info.nStars[i];
    }

    m_nPlayableCells = 0;
    if (g_bSeenTutorial[4]) {
        // Layouts repeat every 30 levels: level 0 uses file 1, level 29 file 30 and level 30 file
        // 1 again.
        LoadLevel(g_nCurrentLevel % 30 + 1);
        m_nPlayableCells = GetNumBoardCells();
    } else {
        // Until tutorial 4 has been seen every cell is playable, so the count is simply
        // kBoardCells.
        for (int& code : g_nGameBoard)
            code = 1;
        m_nPlayableCells = kBoardCells;
    }

    m_nEarnedType = GetEarnedBoosterType(g_nCurrentLevel);
    m_nMeterPercent = 0;
    m_nMeterStart = 0;
    m_nMeterSpan = 1000;
    // Levels 0 to 9 use row 0, 10 to 19 row 1, and 20 upwards row 2. UpdateScore reads its star
    // thresholds from this row.
    g_nWhichPercentTable = GetPercentTableForLevel(g_nCurrentLevel);
    m_nColors = GetMaxLevelColors(g_nCurrentCategory, g_nCurrentLevel);
    return eng::Layer::init();
}

bool CSceneGame::init()
{
    // The top bar, backgrounds and effect pools are added on top of the board setup.
    return InitBoardOnly();
}

void CSceneGame::onEnter()
{
    eng::Layer::onEnter();
    if (m_bBoardOnly)
        return;
    // Entering the screen restarts the state machine, so the next update begins the puzzle setup
    // again.
    m_nState = 1;
    // Counts the puzzles of all earlier levels in the category. If levels 0 and 1 had 3 and 4
    // puzzles, level 2 would start at item 7. The reset to 0 keeps a second entry from adding to
    // the old sum.
    m_nFirstItem = 0;
    for (int i = 0; i < g_nCurrentLevel; ++i)
        m_nFirstItem += GetNumPuzzlesForLevel(g_nCurrentCategory, i);
    m_nPuzzlesInLevel = GetNumPuzzlesForLevel(g_nCurrentCategory, g_nCurrentLevel);
    scheduleUpdate();
}

void CSceneGame::update(float dt)
{
    // Balloons, bombs and explosions advance before the state handler, which therefore runs after
    // this frame's effects have moved.
    UpdateTextBalloons();
    UpdateBombAnims();
    UpdateExplosions();
    UpdateState(dt);
}

void CSceneGame::UpdateState(float dt)
{
    // One case runs per call, so a state assigned here takes effect on the next frame: setup
    // passes through 1, 2 and 3 before idle entry in 4. A number without a case does nothing, and
    // the machine stays there until other code changes m_nState.
    switch (m_nState) {
    case 1:
        m_nTutorialMode = g_bSeenTutorial[4] ? 0 : 1;
        m_nState = 2;
        break;
    case 2:
        // State 2 can run again for another puzzle because the old nodes and board are removed
        // before new ones are made. The counters are refreshed last, once the board has been set
        // up.
        RemoveNode(m_pShuffleDimmer);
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
        // In tutorial mode this step leaves the buttons and m_bBoardInput as they were.
        if (!m_nTutorialMode)
            EnableUI();
        m_nState = 3;
        break;
    case 3: m_nState = 4; break;
    case 4: OnStateIdleEnter(); break;
    case 5: OnStateIdle(dt); break;
    case 6: OnStateHintEnter(); break;
    case 7: OnStateHint(); break;
    case 10: OnStateSwapTilesEnter(); break;
    case 11: OnStateSwapTiles(); break;
    case 12: OnStateRestoreTilesEnter(); break;
    case 13: OnStateRestoreTiles(); break;
    case 14: OnStateEvaluateBoardEnter(); break;
    case 15: OnStateEvaluateBoard(); break;
    case 16: OnStateSquashEnter(); break;
    case 17: OnStateSquash(); break;
    case 18: OnStateMoveTilesEnter(); break;
    case 19: OnStateMoveTiles(); break;
    case 20: OnStateAddTilesEnter(); break;
    case 21: OnStateAddTiles(); break;
    case 22: OnStateShuffleEnter(); break;
    case 23: OnStateShuffleWait(dt); break;
    case 24: OnStateShuffleMove(dt); break;
    case 29: OnStatePlaceBoosterEnter(); break;
    case 31: OnStatePlaceBoosterExit(); break;
    case 32: OnStateActivateBoosterEnter(); break;
    case 33: OnStateActivateBooster(dt); break;
    case 34: OnStateLightningEnter(); break;
    case 35: OnStateLightning(dt); break;
    case 42: OnStateTriggerSpecialEnter(); break;
    default: break;
    }
}

// ------------------------------------------------------------------------ counters

void CSceneGame::UpdateMoves()
{
    if (!m_pMovesLabel)
        return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", m_nMoves);
    m_pMovesLabel->setString(text);
}

void CSceneGame::UpdatePuzzles()
{
    if (!m_pPuzzlesLabel)
        return;
    char text[32];
    // The index counts from 0 and is capped at the total: index 2 of 5 shows "3/5", and index 5
    // still shows "5/5".
    const int shown = (m_nPuzzleIndex + 1 < m_nPuzzlesInLevel) ? m_nPuzzleIndex + 1 : m_nPuzzlesInLevel;
    std::snprintf(text, sizeof(text), "%d/%d", shown, m_nPuzzlesInLevel);
    m_pPuzzlesLabel->setString(text);
}

void CSceneGame::UpdateScore()
{
    if (m_pScoreLabel) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", m_nScore);
        m_pScoreLabel->setString(text);
    }
    // A zero target gives ratio 0 instead of a division by zero. Only the bar is capped below; the
    // stars compare the uncapped ratio.
    const float f = (m_nTargetScore != 0) ? static_cast<float>(m_nScore) / static_cast<float>(m_nTargetScore) : 0.f;
    if (m_pPointBar) {
        // With 500 of 1000 points the width is 173; from the full target upwards it stays at 346.
        int width = static_cast<int>(f * 346.f);
        if (width > 346)
            width = 346;
        if (width < 0)
            width = 0;
        m_pPointBar->setScaleX(static_cast<float>(width) * VeRev::g_fContentScaleX);
    }
    // Keeps the row within 0 to 2 before it indexes the threshold table.
    const int row = (g_nWhichPercentTable < 0) ? 0 : (g_nWhichPercentTable > 2 ? 2 : g_nWhichPercentTable);
    for (int i = 0; i < 3; ++i) {
        const bool lit = f >= g_fPercentThresholds[row][i];
        if (m_pStarLight[i])
            m_pStarLight[i]->setVisible(lit);
        if (m_pStarDark[i])
            m_pStarDark[i]->setVisible(!lit);
    }
    UpdateBoosterMeter();
}

void CSceneGame::ClearPuzzleForReplay()
{
    // The score and meter are cleared before UpdateScore, so the bar and stars fall back at once.
    // The moves are worked out again from the letter and cell counts already held, without
    // rebuilding the board.
    m_nMovePoints = 0;
    m_nScore = 0;
    m_bSpecialPhase = false;
    m_bFreeBooster = false;
    m_bTilesHit = false;
    m_nMeterPercent = 0;
    m_nMeterStart = 0;
    CalcScoreThreshold();
    UpdateScore();
    m_nMoves = GetMovesForLevel(g_nCurrentCategory, g_nCurrentLevel, m_nDistinctLetters, m_nPlayableCells);
}

// ------------------------------------------------------------------------ top bar

static void SetHudItem(eng::Node* item, bool visible, bool enabled)
{
    item->setVisible(visible);
    // A child that is not a menu item has no enabled state, so only its visibility changes.
    if (eng::MenuItem* menuItem = dynamic_cast<eng::MenuItem*>(item))
        menuItem->setEnabled(enabled);
}

void CSceneGame::DisableUI()
{
    if (m_pHudMenu) {
        // A g_nCurrentBooster of -1 means no booster is being placed. Otherwise the cancel and
        // activate buttons take the menu button's place.
        const bool placing = g_nCurrentBooster != -1;
        for (eng::Node* item : m_pHudMenu->getChildren()) {
            bool visible = true;
            switch (item->getTag()) {
            case kTagMenuButton: visible = !placing; break;
            case kTagCancelButton:
            case kTagActivateButton: visible = placing; break;
            case kTagFreeBooster: visible = !m_bSpecialPhase; break;
            default: break;
            }
            SetHudItem(item, visible, false);
        }
    }
    // Set outside the menu test, so board input is switched off even when there is no top bar.
    m_bBoardInput = false;
}

void CSceneGame::EnableUI()
{
    if (m_pHudMenu) {
        m_pHudMenu->setEnabled(true);
        const bool placing = g_nCurrentBooster != -1;
        for (eng::Node* item : m_pHudMenu->getChildren()) {
            bool on = true;
            switch (item->getTag()) {
            case kTagMenuButton: on = !placing; break;
            case kTagCancelButton:
            case kTagActivateButton: on = placing; break;
            // The free booster appears only from 100 percent on the meter, and not during
            // placement.
            case kTagFreeBooster: on = !placing && m_nMeterPercent > 99; break;
            default: break;
            }
            SetHudItem(item, on, on);
        }
    }
    m_bBoardInput = true;
}

void CSceneGame::UpdateBoosterButton(int type)
{
    // Rejects a bad type, including the -1 used for no booster, before it indexes either array.
    if (type < 0 || type >= kNumBoosterTypes)
        return;
    SBoosterButton& b = m_sBoosterButtons[type];
    const int count = g_nBoosterCounts[type];
    if (b.pCountLabel) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", count);
        b.pCountLabel->setString(text);
        // With a count of 3 the number and its badge show; with 0 both hide and the buy badge
        // takes over.
        b.pCountLabel->setVisible(count >= 1);
    }
    if (b.pCountBadge)
        b.pCountBadge->setVisible(count >= 1);
    if (b.pBuyBadge)
        b.pBuyBadge->setVisible(count < 1);
}

bool CSceneGame::ShowBoosterHelpPopup()
{
    // The help popup belongs to the popup set; without it play simply continues.
    return false;
}

// ------------------------------------------------------------------------ helpers

void CSceneGame::PlaySound(int index)
{
    // The range test comes first so that the list is never read out of bounds; an empty slot is
    // silent.
    if (index < 0 || index >= kNumCommonSounds || !g_pSoundList[index])
        return;
    g_pSoundList[index]->Play(false);
}

void CSceneGame::RemoveNode(eng::Node*& node)
{
    if (!node)
        return;
    node->removeFromParentAndCleanup(true);
    // The pointer is taken by reference, so the caller's own member becomes null and a repeated
    // call does nothing.
    node = nullptr;
}
