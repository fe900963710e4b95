// Touches on the game screen. They come only from the engine's touch dispatcher (the
// screen registers in onEnter and claims every touch; menus are offered a touch first), for
// players, the autoplay bot and tests alike. A press picks the first tile (or aims a
// booster), the release picks its neighbour in the direction of the swipe, however far the
// finger went. Touches set the swap cells and the state (or aim a booster, or close the
// menu); the next frame's handler does the rest.
#include "Globals.h"
#include "KvUtils.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Touch.h"

void CSceneGame::GetCellFromTouch(const eng::Vec2& location, int& column, int& row) const
{
    // Screen pixels with y measured from the top.
    const float x = location.x;
    const float y = static_cast<float>(KvRound(1024.f * VeRev::g_fPosScaleY)) - location.y;
    const int tileW = g_nScaledTileWidth > 0 ? g_nScaledTileWidth : 1;
    const int tileH = g_nScaledTileHeight > 0 ? g_nScaledTileHeight : 1;
    const float boardTop = static_cast<float>(VeRev::g_nHeight - g_nBoardY - g_nBoardYOffset);
    column = KvClamp(
        static_cast<int>((x - static_cast<float>(g_nBoardX + g_nBoardXOffset)) / static_cast<float>(tileW)),
        0, kBoardColumns - 1);
    row = KvClamp(static_cast<int>((y - boardTop) / static_cast<float>(tileH)), 0, kBoardRows - 1);
}

bool CSceneGame::ccTouchBegan(eng::Touch* touch, eng::Event*)
{
    if (!touch)
        return true;
    const eng::Vec2 location = touch->getLocation();
    CancelTutorialPrompt();
    // A press ends a hint or a first selection at once (the idle entry's work, done now),
    // so that this same press can select.
    if (m_eState == eGameState::Hint)
    {
        CancelHints();
        OnStateIdleEnter();
    }
    else if (m_eState == eGameState::SelectedFirst || m_eState == eGameState::SelectedFirstEnter)
    {
        OnStateIdleEnter();
    }

    if (m_eState == eGameState::Idle || m_eState == eGameState::PlaceBooster)
    {
        if (m_nMoves <= 0 || !m_bBoardInput)
            return true;
        const float right = 768.f * VeRev::g_fPosScaleX, top = 1024.f * VeRev::g_fPosScaleY;
        const float fromTop = static_cast<float>(KvRound(top)) - location.y;
        if (location.x < 0.f || location.x >= right || fromTop < 0.f || fromTop >= top)
            return true;
        int column = 0, row = 0;
        GetCellFromTouch(location, column, row);
        m_nSwapX1 = column;
        m_nSwapY1 = row;
        if (m_nTutorialMode && !IsTutorialCellAllowed(column, row))
        {
            m_nSwapX1 = m_nSwapY1 = -1;
            return true;
        }
        if (m_eState == eGameState::PlaceBooster)
            PlaceBoosterAt(column, row);
        else
            m_eState = eGameState::SelectedFirstEnter;
        return true;
    }

    if (m_eState == eGameState::ShowMenu && location.x >= 680.f * VeRev::g_fPosScaleX)
        HideSettingsPopup(); // the strip of the board still in view closes the menu
    return true;
}

void CSceneGame::ccTouchEnded(eng::Touch* touch, eng::Event*)
{
    // A press and a release in the same frame arrive before the selected state is entered.
    if ((m_eState != eGameState::SelectedFirst && m_eState != eGameState::SelectedFirstEnter) || !touch)
        return;
    int column = 0, row = 0;
    GetCellFromTouch(touch->getLocation(), column, row);
    const int ax = m_nSwapX1, ay = m_nSwapY1;
    if (ax < 0 || ay < 0 || (column == ax && row == ay) || (column != ax && row != ay))
    {
        m_nSwapX1 = m_nSwapY1 = m_nSwapX2 = m_nSwapY2 = -1;
        m_eState = eGameState::IdleEnter;
        return;
    }
    if (row == ay)
        SwapPickedWith(ax + (column > ax ? 1 : -1), ay);
    else
        SwapPickedWith(ax, ay + (row > ay ? 1 : -1));
}

void CSceneGame::ccTouchCancelled(eng::Touch*, eng::Event*)
{
    if (m_eState == eGameState::SelectedFirstEnter || m_eState == eGameState::SelectedFirst)
        m_eState = eGameState::IdleEnter;
}
