// Keyboard and game-pad play on the board. The screen is a steering layer of the engine's
// focus navigator: while the board is in play it gets the arrows (the d-pad) and accept
// (Enter, Space, pad A) before the buttons; Tab takes the keys to the top bar's buttons, and
// popups, the menu rollout and the store leave them to their buttons. The arrows move a
// cursor over the open cells; accept picks the tile under it and an arrow then swaps it with
// that neighbour, as a press and a swipe do; accept again puts the tile back. While a booster
// is placed the arrows aim it and accept sets it off on its target.
#include "Globals.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Navigation.h"

namespace
{

const char* const kCursorPicture = "board_cursor.png";
const char* const kCursorPickedPicture = "board_cursor_picked.png";
constexpr int kCursorZOrder = 10002; // over the tiles, the effects and a lesson's mask

} // namespace

bool CSceneGame::CreateBoardCursor()
{
    m_pBoardCursor = AddPicture(kCursorPicture, 0, 0, 0.5f, 0.5f, 1.f, 1.f, kCursorZOrder);
    m_pBoardCursorPicked = AddPicture(kCursorPickedPicture, 0, 0, 0.5f, 0.5f, 1.f, 1.f, kCursorZOrder);
    for (eng::Node* node : {m_pBoardCursor, m_pBoardCursorPicked})
        if (node)
            node->setVisible(false);
    return m_pBoardCursor != nullptr;
}

// The board takes keys while a puzzle is in play on it: at rest, picking, cascading or
// aiming a booster; not under a popup, the menu rollout, the store or the puzzle's finale.
bool CSceneGame::wantsNavigation() const
{
    if (m_bBoardOnly || m_popup.Menu() || m_pHelpPopupMenu || !m_bBoardInput)
        return false;
    switch (m_eState)
    {
    case eGameState::IdleEnter:
    case eGameState::Idle:
    case eGameState::HintEnter:
    case eGameState::Hint:
    case eGameState::SelectedFirstEnter:
    case eGameState::SelectedFirst:
    case eGameState::SwapTilesEnter:
    case eGameState::SwapTiles:
    case eGameState::RestoreTilesEnter:
    case eGameState::RestoreTiles:
    case eGameState::EvaluateBoardEnter:
    case eGameState::EvaluateBoard:
    case eGameState::SquashEnter:
    case eGameState::Squash:
    case eGameState::MoveTilesEnter:
    case eGameState::MoveTiles:
    case eGameState::AddTilesEnter:
    case eGameState::AddTiles:
    case eGameState::ShuffleEnter:
    case eGameState::ShuffleWait:
    case eGameState::ShuffleMove:
    case eGameState::PlaceBoosterEnter:
    case eGameState::PlaceBooster:
    case eGameState::ActivateBoosterEnter:
    case eGameState::ActivateBooster:
    case eGameState::LightningEnter:
    case eGameState::Lightning:
        return true;
    default:
        return false;
    }
}

bool CSceneGame::IsCursorCellOpen(int column, int row) const
{
    return !IsTileEmpty(column, row);
}

// One step in a direction, over cells the layout leaves out, to the next open cell in that
// row or column; the cursor stays when there is none.
void CSceneGame::MoveCursor(int dx, int dy)
{
    for (int c = m_nCursorX + dx, r = m_nCursorY + dy;
         c >= 0 && c < kBoardColumns && r >= 0 && r < kBoardRows; c += dx, r += dy)
    {
        if (IsCursorCellOpen(c, r))
        {
            m_nCursorX = c;
            m_nCursorY = r;
            return;
        }
    }
}

bool CSceneGame::SwapPickedWith(int column, int row)
{
    m_nSwapX2 = column;
    m_nSwapY2 = row;
    if (m_nTutorialMode && !IsTutorialPartner(m_nSwapX2, m_nSwapY2))
    {
        m_nSwapX2 = m_nSwapY2 = -1; // the first selection stays
        return false;
    }
    if (m_nTutorialMode && m_nTutorialStep > 0)
    {
        // The lesson's swap is made once; the next lesson opens the next one.
        ++m_nTutorialStep;
        for (auto& cell : m_nTutorialCells)
            cell[0] = cell[1] = -1;
    }
    m_eState = eGameState::SwapTilesEnter;
    return true;
}

bool CSceneGame::navKeyPressed(eng::NavKey key)
{
    if (key == eng::NavKey::Next || key == eng::NavKey::Previous)
        return false; // the navigator's: Tab goes to the buttons
    CancelTutorialPrompt();
    int dx = 0, dy = 0;
    switch (key)
    {
    case eng::NavKey::Left:
        dx = -1;
        break;
    case eng::NavKey::Right:
        dx = 1;
        break;
    case eng::NavKey::Up:
        dy = -1; // row 0 is at the top
        break;
    case eng::NavKey::Down:
        dy = 1;
        break;
    default:
        break;
    }
    // A key ends a hint as a press does; any key puts off the next one.
    if (m_eState == eGameState::Hint)
    {
        CancelHints();
        OnStateIdleEnter();
    }
    else if (m_eState == eGameState::Idle)
    {
        m_fIdleTimer = 0.f;
    }
    const bool picked = m_eState == eGameState::SelectedFirst || m_eState == eGameState::SelectedFirstEnter;
    const bool canPlay = m_nMoves > 0 && m_bBoardInput;
    if (key != eng::NavKey::Accept)
    {
        if (picked && m_nSwapX1 >= 0 && m_nSwapY1 >= 0)
        {
            // An arrow swaps the picked tile with that neighbour.
            const int bx = m_nSwapX1 + dx, by = m_nSwapY1 + dy;
            if (IsCursorCellOpen(bx, by) && SwapPickedWith(bx, by))
            {
                m_nCursorX = bx;
                m_nCursorY = by;
            }
            return true;
        }
        MoveCursor(dx, dy);
        if (m_eState == eGameState::PlaceBooster && canPlay)
            PlaceBoosterAt(m_nCursorX, m_nCursorY); // aims at the new cell
        return true;
    }
    if (!canPlay)
        return true;
    if (m_eState == eGameState::PlaceBooster)
    {
        PlaceBoosterAt(m_nCursorX, m_nCursorY); // on the target: sets it off
        return true;
    }
    if (picked)
    {
        // Accept again puts the tile back.
        m_nSwapX1 = m_nSwapY1 = m_nSwapX2 = m_nSwapY2 = -1;
        m_eState = eGameState::IdleEnter;
        return true;
    }
    if (m_eState != eGameState::Idle || !IsCursorCellOpen(m_nCursorX, m_nCursorY))
        return true;
    if (m_nTutorialMode && !IsTutorialCellAllowed(m_nCursorX, m_nCursorY))
    {
        // Only the lesson's tile can be picked: the cursor goes back to it.
        if (m_nTutorialCells[0][0] >= 0 && m_nTutorialCells[0][1] >= 0)
        {
            m_nCursorX = m_nTutorialCells[0][0];
            m_nCursorY = m_nTutorialCells[0][1];
        }
        return true;
    }
    m_nSwapX1 = m_nCursorX;
    m_nSwapY1 = m_nCursorY;
    m_eState = eGameState::SelectedFirstEnter;
    return true;
}

// Once a frame: the cursor shows while the keys are in use on the board, picked or not.
void CSceneGame::UpdateBoardCursor()
{
    if (!m_pBoardCursor)
        return;
    const bool shown = eng::FocusNavigator::getInstance()->isShowingFocus(this) && wantsNavigation();
    if (m_nTutorialStep > 0 && m_nTutorialStep != m_nCursorLesson && m_nTutorialCells[0][0] >= 0 &&
        m_nTutorialCells[0][1] >= 0)
    {
        // A lesson opens on its tile: the cursor goes there.
        m_nCursorLesson = m_nTutorialStep;
        m_nCursorX = m_nTutorialCells[0][0];
        m_nCursorY = m_nTutorialCells[0][1];
    }
    if (!IsCursorCellOpen(m_nCursorX, m_nCursorY))
    {
        // A new layout: the open cell nearest the board's middle.
        int best = -1;
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            const int c = cell % kBoardColumns, r = cell / kBoardColumns;
            const int d = (c - 4) * (c - 4) + (r - 4) * (r - 4);
            if (IsCursorCellOpen(c, r) && (best < 0 || d < best))
            {
                best = d;
                m_nCursorX = c;
                m_nCursorY = r;
            }
        }
    }
    if (m_eState == eGameState::PlaceBooster)
    {
        // The cursor is the booster's aim, however it was aimed.
        m_nCursorX = m_nTargetX;
        m_nCursorY = m_nTargetY;
    }
    const bool picked =
        (m_eState == eGameState::SelectedFirst || m_eState == eGameState::SelectedFirstEnter) &&
        m_nSwapX1 == m_nCursorX && m_nSwapY1 == m_nCursorY;
    const eng::Vec2 at = GetPositionFromTilePos(m_nCursorX, m_nCursorY);
    for (eng::Node* node : {m_pBoardCursor, m_pBoardCursorPicked})
        if (node)
            node->setPosition(at);
    const bool ring = shown && !(picked && m_pBoardCursorPicked);
    if (m_pBoardCursor->isVisible() != ring)
        m_pBoardCursor->setVisible(ring);
    if (m_pBoardCursorPicked && m_pBoardCursorPicked->isVisible() != (shown && picked))
        m_pBoardCursorPicked->setVisible(shown && picked);
}
