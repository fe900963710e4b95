// The game screen's life cycle and frame: construction, the level setup, entering the
// screen, the per-frame dispatch of the board states, and the counters the board refreshes.
// The top bar, popups and touch handling build on the members declared in SceneGame.h.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Globals.h"
#include "KvSound.h"
#include "Rules.h"
#include "KvUtils.h"
#include "SceneGame.h"
#include "AssetPaths.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"

// The shown-value caches are static and outlive a screen, so they are set to -1 here. The first
// UpdateMoves and UpdatePuzzles of a new screen then write their fresh labels even when the
// numbers match the previous screen's. The score's cache needs no reset, because UpdateScore also
// compares the label's text.
CSceneGame::CSceneGame()
{
    InitExplosions();
    InitClouds();
    s_nLastPuzzleShown = -1;
    s_nLastMovesShown = -1;
}

// Each tile's pAction holds a retained reference, so it must be released here. The sprites belong
// to their layer and are left alone.
CSceneGame::~CSceneGame()
{
    for (STileInfo& tile : m_sTiles)
        if (tile.pAction)
        {
            tile.pAction->release();
            tile.pAction = nullptr;
        }
}

eng::Scene* CSceneGame::scene()
{
    eng::Scene* scene = eng::Scene::create();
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

// m_bBoardOnly is set before InitBoardOnly runs, so the setup can already see it.
CSceneGame* CSceneGame::createBoardOnly()
{
    CSceneGame* layer = new CSceneGame();
    layer->m_bBoardOnly = true;
    return eng::autoreleaseIfInit(layer, layer->InitBoardOnly());
}

// Runs only the level setup: no layout, clouds, balloons or settings. It decides on the tutorial
// board straight from the seen flag, where init asks IsTutorialDue.
bool CSceneGame::InitBoardOnly()
{
    return SetupLevel(!g_bSeenTutorial[4]);
}

// Works out the level's data first, then initialises the base layer, and only then adds the tile
// layer as its child. Only a failed layer init makes it return false.
bool CSceneGame::SetupLevel(bool tutorialBoard)
{
    // A negative current puzzle counts as the first one.
    m_nPuzzleIndex = (g_nCurrentPuzzle < 0) ? 0 : g_nCurrentPuzzle;
    m_nWidth = 9;
    m_nHeight = 9;
    m_nCells = 81;
    g_nBoardXOffset = 0;
    g_nBoardYOffset = 0;

    // Cleared first, so a category or level outside the table below leaves all stars at zero.
    for (int i = 0; i < kMaxPuzzlesPerLevel; ++i)
        m_nStartStars[i] = 0;
    // Both numbers are checked because they combine into one flat index, category times
    // kLevelSlotsPerCategory plus level. Category 0 is left out and starts without stars.
    if (g_nCurrentCategory > 0 && g_nCurrentCategory < kNumCategorySlots && g_nCurrentLevel >= 0 &&
        g_nCurrentLevel < kLevelSlotsPerCategory)
    {
        const SLevelInfo& info = g_sLevelInfo[g_nCurrentCategory * kLevelSlotsPerCategory + g_nCurrentLevel];
        for (int i = 0; i < kMaxPuzzlesPerLevel; ++i)
            m_nStartStars[i] = info.nStars[i];
    }

    m_nPlayableCells = 0;
    if (!tutorialBoard)
    {
        // Layouts are numbered from 1 and repeat every 30 levels: level 0 loads 1, level 29 loads
        // 30 and level 30 loads 1 again.
        LoadLevel(g_nCurrentLevel % 30 + 1);
        m_nPlayableCells = GetNumBoardCells();
    }
    else
    {
        // Code 1 marks a cell as part of the layout, so the tutorial plays on the full board and
        // the playable count is simply kBoardCells.
        for (int& code : g_nGameBoard)
            code = 1;
        m_nPlayableCells = kBoardCells;
    }

    m_nEarnedType = GetEarnedBoosterType(g_nCurrentLevel);
    m_nMeterPercent = 0;
    m_nMeterStart = 0;
    m_nMeterSpan = 1000;
    g_nWhichPercentTable = GetPercentTableForLevel(g_nCurrentLevel);
    m_nColors = GetMaxLevelColors(g_nCurrentCategory, g_nCurrentLevel);
    if (!eng::Layer::init())
        return false;
    CreateTileLayer();
    return true;
}

void CSceneGame::CreateTileLayer()
{
    // The tiles' parent, clipped to the board's cells: new tiles start above the board and
    // fall in, and must not show over the top bar on their way. Without it the tiles go
    // straight onto the layer, unclipped.
    m_pTileLayer = eng::Node::create();
    if (!m_pTileLayer)
        return;
    const int half = KvRound(static_cast<float>(kTilePitch / 2) * VeRev::g_fPosScaleX);
    // Copied, not bound to a reference: GetPositionFromTilePos returns one shared point, which the
    // next call overwrites.
    const eng::Vec2 topLeft = GetPositionFromTilePos(0, 0);
    const eng::Vec2 bottomRight = GetPositionFromTilePos(kBoardColumns - 1, kBoardRows - 1);
    const float left = topLeft.x - static_cast<float>(half);
    // Screen y grows upwards while rows count downwards, so the lower edge comes from the last
    // row. Half a pitch is added on every side because the positions are cell centres: at scale 1,
    // nine columns give 8 * 84 + 2 * 42 = 756.
    const float bottom = bottomRight.y - static_cast<float>(half);
    m_pTileLayer->setClippingRect(eng::Rect(left, bottom, bottomRight.x + static_cast<float>(half) - left,
                                            topLeft.y + static_cast<float>(half) - bottom));
    addChild(m_pTileLayer, kTileZOrder);
}

// The seen flag has to be set before IsTutorialDue is asked. Each later step runs only if those
// before it succeeded, and the board cursor alone may fail without failing the screen.
bool CSceneGame::init()
{
    // Without the scripted lessons the first game is a regular one, on a real layout.
    if (!s_bTutorialScript)
        g_bSeenTutorial[4] = true;
    if (!SetupLevel(IsTutorialDue()))
        return false;
    if (!CreateLayout())
        return false;
    if (!(CreateClouds() && CreateTextBalloons() && CreateBombAnims() && CreateSettingScene()))
        return false;
    CreateBoardCursor(); // without its pictures the keys still play, unseen
    return true;
}

// ------------------------------------------------------------------------ counters

void CSceneGame::UpdateMoves()
{
    if (!m_pMovesLabel || s_nLastMovesShown == m_nMoves)
        return;
    s_nLastMovesShown = m_nMoves;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", m_nMoves);
    m_pMovesLabel->setString(text);
}

void CSceneGame::UpdatePuzzles()
{
    if (!m_pPuzzlesLabel)
        return;
    char text[32];
    // The index counts from 0 and is capped at the total: in a level of five, index 0 shows 1/5,
    // and index 5, past the last puzzle, still shows 5/5.
    const int shown = (m_nPuzzleIndex + 1 < m_nPuzzlesInLevel) ? m_nPuzzleIndex + 1 : m_nPuzzlesInLevel;
    if (s_nLastPuzzleShown == shown)
        return;
    s_nLastPuzzleShown = shown;
    std::snprintf(text, sizeof(text), "%d/%d", shown, m_nPuzzlesInLevel);
    m_pPuzzlesLabel->setString(text);
}

// Design units the top bar's score may span at its place in star-threshold row: up to the
// nearest star picture (44 wide) or the end of the point bar's trough, less a margin.
static float ScoreRoom(int row)
{
    // Takes the smallest free distance on either side of the score's x and doubles it, since the
    // text spreads both ways. With x at 487 both trough ends are 179 away; a star centred at 587
    // leaves 100 - 22 = 78, so the room is 2 * (78 - 4) = 148.
    const float kStarHalf = 22.f, kMargin = 4.f, kTroughLeft = 308.f, kTroughRight = 666.f;
    const float x = static_cast<float>(g_nScorePosX[row]);
    float half = std::min(x - kTroughLeft, kTroughRight - x);
    for (int i = 0; i < 3; ++i)
        half = std::min(half, std::fabs(static_cast<float>(g_nPercentPosX[row][i]) - x) - kStarHalf);
    return 2.f * (half - kMargin);
}

void CSceneGame::UpdateScore()
{
    if (m_pScoreLabel)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", m_nScore);
        // The text is compared as well because the cached score is shared between screens: a new
        // label may hold other text while the score is the same.
        if (s_nLastScoreShown != m_nScore || m_pScoreLabel->getString() != text)
            m_pScoreLabel->setString(text);
        s_nLastScoreShown = m_nScore;
        // A long score is scaled down to stay between the star pictures, and pops no wider.
        const float room = ScoreRoom(GetPercentTableForLevel(g_nCurrentLevel)) * VeRev::g_fPosScaleX;
        const float width = m_pScoreLabel->getContentSize().width * VeRev::g_fCommonScaleX;
        // Only shrinks, never enlarges: a width of 300 in a room of 240 gives 0.8. The test for a
        // positive width keeps an empty label from dividing by zero.
        const float fit = width > room && width > 0.f ? room / width : 1.f;
        m_fScoreLabelScale = VeRev::g_fCommonScaleX * fit;
        m_fScoreLabelScaleY = VeRev::g_fCommonScaleY * fit;
        // The pop is cut to what the room allows. A width of 110 in a room of 120 would reach 132
        // at 1.2, so it pops to about 1.09; a score already shrunk to fit does not pop at all.
        const float pop = width * fit * 1.2f > room ? std::max(1.f, room / (width * fit)) : 1.2f;
        // The score pops on every change: up to 1.2 times at once, back over 0.2 s.
        if (m_pScorePop)
        {
            // The previous pop is stopped first, or two scale actions would pull on the label at
            // once.
            m_pScoreLabel->stopAction(m_pScorePop.get());
            m_pScorePop.reset();
        }
        m_pScoreLabel->setScaleX(pop * m_fScoreLabelScale);
        m_pScoreLabel->setScaleY(pop * m_fScoreLabelScaleY);
        m_pScorePop.reset(eng::ScaleTo::create(0.2f, m_fScoreLabelScale, m_fScoreLabelScaleY));
        if (m_pScorePop)
            m_pScoreLabel->runAction(m_pScorePop.get());
    }
    // A target of zero counts as no progress and avoids the division. The fraction may pass 1; the
    // bar's width is clamped below, while the stars compare the raw value.
    const float f =
        (m_nTargetScore != 0) ? static_cast<float>(m_nScore) / static_cast<float>(m_nTargetScore) : 0.f;
    if (m_pPointBar)
    {
        // 346 is the full bar: 1500 points of a 3000 target give 0.5 and a width of 173.
        int width = static_cast<int>(f * 346.f);
        if (width > 346)
            width = 346;
        if (width < 0)
            width = 0;
        m_pPointBar->setScaleX(static_cast<float>(width) * VeRev::g_fContentScaleX);
    }
    const int row = GetCurrentPercentTable();
    for (int i = 0; i < 3; ++i)
    {
        const bool lit = f >= g_fPercentThresholds[row][i];
        if (m_pStarLight[i])
            m_pStarLight[i]->setVisible(lit);
        if (m_pStarDark[i])
            m_pStarDark[i]->setVisible(!lit);
    }
    UpdateBoosterMeter();
}

// UpdateScore comes after the resets, so the bar, stars and meter are drawn from the cleared
// values. The moves are worked out from the phrase's distinct letters and the playable cells, so
// both must be set before this call.
void CSceneGame::ClearPuzzleForReplay()
{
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

// Unlike ClearPuzzleForReplay, this also returns to the puzzle the level was entered with, and it
// leaves the move count alone.
void CSceneGame::ClearLevelForReplay()
{
    m_nMovePoints = 0;
    m_bSpecialPhase = false;
    m_nScore = 0;
    m_nPuzzleIndex = (g_nCurrentPuzzle < 0) ? 0 : g_nCurrentPuzzle;
    m_bFreeBooster = false;
    m_bTilesHit = false;
    m_nMeterPercent = 0;
    m_nMeterStart = 0;
    CalcScoreThreshold();
    UpdateScore();
}

void CSceneGame::UpdateCoins()
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", g_nNumCoins);
    if (m_pSettingsCoinLabel)
    {
        m_pSettingsCoinLabel->setString(text);
        FitRolloutCoins(m_pSettingsCoinLabel);
    }
    if (m_pStoreCoinLabel)
    {
        m_pStoreCoinLabel->setString(text);
        FitStoreCoins(m_pStoreCoinLabel);
    }
}

// ------------------------------------------------------------------------ top bar

static void SetHudItem(eng::Node* item, bool visible, bool enabled)
{
    item->setVisible(visible);
    // Nodes in the menu that are not menu items only take the visibility.
    if (eng::MenuItem* menuItem = dynamic_cast<eng::MenuItem*>(item))
        menuItem->setEnabled(enabled);
}

// With no booster being placed g_nCurrentBooster is -1, which matches no type, so every picture is
// hidden.
void CSceneGame::UpdateDashBooster()
{
    // The booster window shows the booster being placed, if any.
    for (int i = 0; i < kNumBoosterTypes; ++i)
        if (eng::Node* picture = getChildByTag(kTagDashBooster + i))
            picture->setVisible(i == g_nCurrentBooster);
}

// Every item stops responding, but its visibility still follows the state, so the bar keeps its
// look while the board is busy. EnableUI is the counterpart that gives input back.
void CSceneGame::DisableUI()
{
    UpdateDashBooster();
    if (m_pHudMenu)
    {
        const bool placing = g_nCurrentBooster != -1;
        for (eng::Node* item : m_pHudMenu->getChildren())
        {
            bool visible = true;
            switch (item->getTag())
            {
            case kTagHudMenu:
                visible = !placing;
                break;
            case kTagHudCancel:
            case kTagHudActivate:
                visible = placing;
                break;
            case kTagHudFreeBooster:
                visible = !m_bSpecialPhase;
                break;
            default:
                break;
            }
            SetHudItem(item, visible, false);
        }
    }
    m_bBoardInput = false;
}

// Here an item is visible exactly when it is enabled, so items that do not apply vanish instead of
// showing as disabled.
void CSceneGame::EnableUI()
{
    UpdateDashBooster();
    if (m_pHudMenu)
    {
        m_pHudMenu->setEnabled(true);
        const bool placing = g_nCurrentBooster != -1;
        for (eng::Node* item : m_pHudMenu->getChildren())
        {
            bool on = true;
            switch (item->getTag())
            {
            case kTagHudMenu:
                on = !placing;
                break;
            case kTagHudCancel:
            case kTagHudActivate:
                on = placing;
                break;
            case kTagHudFreeBooster:
                // The free booster needs a full meter, 100 percent, and no other booster being
                // placed.
                on = !placing && m_nMeterPercent > 99;
                break;
            default:
                break;
            }
            SetHudItem(item, on, on);
        }
    }
    m_bBoardInput = true;
}

void CSceneGame::UpdateBoosterButton(int type)
{
    // The type indexes both the button and count arrays, so values outside them, such as -1 for no
    // booster, are ignored.
    if (type < 0 || type >= kNumBoosterTypes)
        return;
    SBoosterButton& b = m_sBoosterButtons[type];
    const int count = g_nBoosterCounts[type];
    if (b.pCountLabel)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", count);
        b.pCountLabel->setString(text);
        b.pCountLabel->setVisible(count >= 1);
    }
    if (b.pCountBadge)
        b.pCountBadge->setVisible(count >= 1);
    // The buy badge takes the place of the count and its badge once none are left.
    if (b.pBuyBadge)
        b.pBuyBadge->setVisible(count < 1);
}

// ------------------------------------------------------------------------ helpers

void CSceneGame::PlaySound(int index)
{
    // The range is tested before the list is read; an index outside it or a sound that is not
    // loaded stays silent.
    if (index < 0 || index >= kNumCommonSounds || !g_pSoundList[index])
        return;
    g_pSoundList[index]->Play(false);
}

// Takes the pointer by reference and clears it, so the caller's member does not dangle and a
// second call does nothing.
void CSceneGame::RemoveNode(eng::Node*& node)
{
    if (!node)
        return;
    node->removeFromParentAndCleanup(true);
    node = nullptr;
}
