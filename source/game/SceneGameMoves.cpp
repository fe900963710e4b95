// Hints, swaps and shuffling: the idle hint, the player's swap and its reversal, and the
// reshuffle of a board without moves (the valid-move list itself is the board model's).
#include <cstdlib>

#include "KvSprite.h"
#include "KvRandom.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Node.h"

namespace
{

// The shuffle's two timers fit together: tiles slide for 0.4 seconds while the state that shows
// them lasts 1 second, so they have arrived 0.6 seconds before it ends.
const float kSwapSeconds = 0.12f;
const float kShuffleMoveSeconds = 0.4f;
const float kHintDelaySeconds = 8.f;
const float kShuffleWaitSeconds = 0.8f;
const float kShuffleMoveStateSeconds = 1.f;
const int kSoundSwap = 9;
const int kSoundSwapBack = 10;
// A layout too small for any line could never be shuffled into a move; stop trying then.
const int kMaxShuffleRounds = 1000;

} // namespace

// ---------------------------------------------------------------- valid-move list

// ------------------------------------------------------------------------ shuffle

int CSceneGame::ShuffleBoard()
{
    // cells and sprites share one index: sprites[i] is the sprite that stood on cells[i] before
    // any swap. Noting both first lets the slide at the end find where each sprite went.
    int cells[kBoardCells];
    eng::Node* sprites[kBoardCells];
    int count = 0;
    for (int cell = 0; cell < kBoardCells; ++cell)
        if (g_nGameBoard[cell] == 1)
        {
            cells[count] = cell;
            sprites[count] = m_sTiles[cell].pSprite;
            ++count;
        }

    // A round works on from the arrangement the last one left and ends the loop once it yields a
    // valid move. If none of the rounds does, the last arrangement stays.
    for (int round = 0; round < kMaxShuffleRounds; ++round)
    {
        // Fisher-Yates from the back: with 5 cells, i = 5 draws an index from 0 to 4 for the last
        // place, then i = 4 draws from 0 to 3. With fewer than two cells nothing is swapped.
        for (int i = count; i >= 2; --i)
            SwapTiles(cells[i - 1], cells[lrand48() % i]);

        // Break up lines of three the shuffle made, so the board starts at rest.
        for (int row = 0; row < kBoardRows; ++row)
        {
            // p1 and p2 are the colours of the last two playable cells passed in this row, nearest
            // first; -1 means none yet.
            int p1 = -1, p2 = -1;
            for (int column = 0; column < kBoardColumns; ++column)
            {
                const int cell = Cell(column, row);
                if (g_nGameBoard[cell] != 1)
                    continue;
                int q = m_sTiles[cell].GetColorType();
                if (q == p1 && q == p2)
                {
                    int with = -1;
                    // Look to the right first. Those cells are still to be visited, so a q sent
                    // there is checked in its turn: 2 2 2 5 becomes 2 2 5 2.
                    for (int c = cell + 1; c < Cell(0, row + 1); ++c)
                        if (g_nGameBoard[c] == 1 && m_sTiles[c].GetColorType() != q)
                        {
                            with = c;
                            break;
                        }
                    // The rest of the row is all q, so take a cell already passed. It will not be
                    // visited again this round, which is why IsSwapSafe has to accept q there
                    // first.
                    if (with < 0)
                        for (int c = 0; c <= cell - 2; ++c)
                            if (IsSwapSafe(q, c))
                            {
                                with = c;
                                break;
                            }
                    if (with >= 0)
                    {
                        SwapTiles(cell, with);
                        q = m_sTiles[cell].GetColorType();
                    }
                }
                // The row test keeps the index two rows up from going negative. q may be new by
                // now, as the row check above rereads it after its swap.
                if (row >= 2 && m_sTiles[cell - kBoardColumns].nKind == q &&
                    m_sTiles[cell - 2 * kBoardColumns].nKind == q)
                {
                    int with = -1;
                    // Search down the column, in rows not yet visited. A tile coloured like p1 is
                    // refused too, since it could trade the column's line for one in the row:
                    // after 4 4, bringing up a 4 makes 4 4 4.
                    for (int c = cell + kBoardColumns; c < kBoardCells; c += kBoardColumns)
                        if (g_nGameBoard[c] == 1 && m_sTiles[c].GetColorType() != q &&
                            m_sTiles[c].GetColorType() != p1)
                        {
                            with = c;
                            break;
                        }
                    if (with < 0)
                        for (int c = 0; c <= cell - 2 * kBoardColumns; ++c)
                            if (IsSwapSafe(q, c))
                            {
                                with = c;
                                break;
                            }
                    if (with >= 0)
                    {
                        SwapTiles(cell, with);
                        q = m_sTiles[cell].GetColorType();
                    }
                }
                // q was reread after each swap, so the next cell is compared with what stands here
                // now, not with the tile sent away.
                p2 = p1;
                p1 = q;
            }
        }
        if (BuildValidMoveList() > 0)
            break;
    }

    // Each tile slides from where it was to its new cell.
    for (int i = 0; i < count; ++i)
    {
        // Sprite i began on cells[i]; the inner loop finds the record j that holds it now. It is
        // put back on the old cell before the move to cells[j] starts, so the player sees the
        // whole path.
        eng::Node* sprite = sprites[i];
        if (!sprite)
            continue;
        for (int j = 0; j < count; ++j)
        {
            STileInfo& tile = m_sTiles[cells[j]];
            if (tile.pSprite != sprite)
                continue;
            sprite->setPosition(GetPositionFromTilePos(ColumnOf(cells[i]), RowOf(cells[i])));
            tile.nState = kTileFalling;
            RunTileAction(tile,
                          eng::MoveTo::create(kShuffleMoveSeconds,
                                              GetPositionFromTilePos(ColumnOf(cells[j]), RowOf(cells[j]))));
            break;
        }
    }

    // The index points into the list BuildValidMoveList has just rebuilt; StartHint checks it
    // against m_nNumValidMoves again before using it.
    m_nHintMove = KvRandomInt(m_nNumValidMoves);
    return m_nHintMove;
}

// -------------------------------------------------------------------------- hints

void CSceneGame::CancelHints()
{
    for (STileInfo& tile : m_sTiles)
    {
        if (tile.nState != kTileHint)
            continue;
        StopTileAction(tile);
        // A pulse stopped halfway leaves the sprite somewhere between 0.8 and full size, so the
        // normal scale is set again.
        if (tile.pSprite)
            tile.pSprite->setScale(VeRev::g_fContentScaleX);
        tile.nState = kTileRest;
    }
}

bool CSceneGame::StartHint()
{
    if (m_nNumValidMoves <= 0 || m_nHintMove < 0 || m_nHintMove >= m_nNumValidMoves)
        return false;
    // A move is four numbers: column and row of the first cell, then column and row of the second.
    const int* move = m_nValidMoves[m_nHintMove];
    const int cellA = Cell(move[0], move[1]);
    const int cellB = Cell(move[2], move[3]);
    if (cellA == cellB || !m_sTiles[cellB].pSprite)
        return false;
    const float cs = VeRev::g_fContentScaleX;
    for (int cell : {cellA, cellB})
    {
        STileInfo& tile = m_sTiles[cell];
        if (!tile.pSprite)
            continue;
        tile.nState = kTileHint;
        // Three dips to 0.8 with two pauses take 6 x 0.28 + 2 x 0.2 = 2.08 seconds. The last step
        // returns to cs, so a pulse that runs out leaves the tile at normal size.
        eng::Sequence* pulse = eng::Sequence::create(
            eng::ScaleTo::create(0.28f, 0.8f * cs), eng::ScaleTo::create(0.28f, cs),
            eng::DelayTime::create(0.2f), eng::ScaleTo::create(0.28f, 0.8f * cs),
            eng::ScaleTo::create(0.28f, cs), eng::DelayTime::create(0.2f),
            eng::ScaleTo::create(0.28f, 0.8f * cs), eng::ScaleTo::create(0.28f, cs), nullptr);
        if (pulse)
        {
            // Shown only while the player waits, so an idle animation; a lasting one, since a
            // player stuck and thinking long after the last input is the one who needs it.
            pulse->setIdleAnimation(true);
            pulse->setLastingIdleAnimation(true);
        }
        RunTileAction(tile, pulse);
    }
    return true;
}

// ------------------------------------------------------------------------- swaps

bool CSceneGame::StartSwap(bool restore)
{
    // -1 is what OnStateIdleEnter stores for "no cell chosen".
    if (m_nSwapX1 < 0 || m_nSwapY1 < 0 || m_nSwapX2 < 0 || m_nSwapY2 < 0)
        return false;
    const int cellA = Cell(m_nSwapX1, m_nSwapY1);
    const int cellB = Cell(m_nSwapX2, m_nSwapY2);
    STileInfo& a = m_sTiles[cellA];
    STileInfo& b = m_sTiles[cellB];
    if (!a.pSprite || !b.pSprite)
        return false;
    // The whole records change places before anything moves on screen, so the board already holds
    // the swapped state during the animation. Exchanging the same two cells again undoes it, which
    // is why the reversal shares this code.
    const STileInfo t = a;
    a = b;
    b = t;
    m_bSwapFlag = !restore;
    if (restore)
    {
        FixTilePos(cellA);
        FixTilePos(cellB);
    }
    // Each sprite came along with its record, so it slides to the cell where that record now sits.
    for (int cell : {cellA, cellB})
    {
        STileInfo& tile = m_sTiles[cell];
        tile.nState = kTileSwapping;
        RunTileAction(tile,
                      eng::MoveTo::create(kSwapSeconds, GetPositionFromTilePos(ColumnOf(cell), RowOf(cell))));
    }
    PlaySound(restore ? kSoundSwapBack : kSoundSwap);
    return true;
}

void CSceneGame::OnStateSwapTilesEnter()
{
    // If no swap could start there is nothing to wait for, and the board is evaluated at once.
    m_eState = StartSwap(false) ? eGameState::SwapTiles : eGameState::EvaluateBoardEnter;
}

void CSceneGame::OnStateSwapTiles()
{
    if (ProcessTiles() == 0)
        m_eState = eGameState::EvaluateBoardEnter;
}

void CSceneGame::OnStateRestoreTilesEnter()
{
    // Cleared here as well because StartSwap leaves the flag alone when it returns false.
    m_bSwapFlag = false;
    m_eState = StartSwap(true) ? eGameState::RestoreTiles : eGameState::IdleEnter;
}

void CSceneGame::OnStateRestoreTiles()
{
    if (ProcessTiles() == 0)
        m_eState = eGameState::IdleEnter;
}

// ------------------------------------------------------------------ idle and hint

void CSceneGame::OnStateIdleEnter()
{
    // The cells are forgotten only now, not after the swap, because StartSwap(true) needs the same
    // four coordinates to reverse it.
    m_nSwapX1 = m_nSwapY1 = m_nSwapX2 = m_nSwapY2 = -1;
    m_fIdleTimer = 0.f;
    m_eState = eGameState::Idle;
}

void CSceneGame::OnStateIdle(float dt)
{
    m_fIdleTimer += dt;
    ReleaseFinishedSlotActions();
    // Each way back through OnStateIdleEnter zeroes the timer, so after a finished hint the player
    // gets another full 8 seconds before the next.
    if (m_fIdleTimer >= kHintDelaySeconds && m_nNumValidMoves > 0 && !m_nTutorialMode)
        m_eState = eGameState::HintEnter;
}

void CSceneGame::OnStateHintEnter()
{
    m_eState = StartHint() ? eGameState::Hint : eGameState::IdleEnter;
}

void CSceneGame::OnStateHint()
{
    if (ProcessTiles() == 0)
        m_eState = eGameState::IdleEnter;
}

// ------------------------------------------------------------------ shuffle states

void CSceneGame::OnStateShuffleEnter()
{
    m_fStateTimer = 0.f;
    // Drop a dimmer left from an earlier shuffle before the pointer is overwritten.
    RemoveNode(m_pShuffleDimmer);
    if (CKvSprite* dimmer = CKvSprite::create(0, 0, 768, 1024, 0, 0, 0, 160, true))
    {
        addChild(dimmer, 699);
        m_pShuffleDimmer = dimmer;
    }
    if (m_pShuffleNotice)
        m_pShuffleNotice->setVisible(true);
    m_eState = eGameState::ShuffleWait;
}

void CSceneGame::OnStateShuffleWait(float dt)
{
    m_fStateTimer += dt;
    // The small margin absorbs rounding in the summed frame times; a total a hair under 0.8 would
    // otherwise cost one more frame.
    if (m_fStateTimer + 1e-4f < kShuffleWaitSeconds)
        return;
    ShuffleBoard();
    m_fStateTimer = 0.f;
    m_eState = eGameState::ShuffleMove;
}

void CSceneGame::OnStateShuffleMove(float dt)
{
    // The result is not used: this state ends by its clock, not when the tiles come to rest.
    ProcessTiles();
    m_fStateTimer += dt;
    if (m_fStateTimer + 1e-4f < kShuffleMoveStateSeconds)
        return;
    RemoveNode(m_pShuffleDimmer);
    if (m_pShuffleNotice)
        m_pShuffleNotice->setVisible(false);
    m_eState = eGameState::IdleEnter;
}
