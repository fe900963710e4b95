// Valid moves, hints and shuffling: the list of swaps that would make a line (tried on a
// scratch copy of the kinds), the idle hint, the player's swap and its reversal, and the
// reshuffle of a board without moves.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "KvSprite.h"
#include "KvRandom.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Node.h"

namespace
{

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

void CSceneGame::ClearValidMoveList()
{
    m_nNumValidMoves = 0;
    std::memset(m_nValidMoves, 0, sizeof(m_nValidMoves));
    std::memset(m_bPairListed, 0, sizeof(m_bPairListed));
}

// Normalises a neighbour pair to (first cell, direction 0 right / 1 down); false when the
// two cells are not neighbours.
static bool NormalisePair(int& column1, int& row1, int& column2, int& row2, int& dir)
{
    if (row1 == row2 && std::abs(column1 - column2) == 1)
    {
        if (column2 < column1)
        {
            std::swap(column1, column2);
        }
        dir = 0;
    }
    else if (column1 == column2 && std::abs(row1 - row2) == 1)
    {
        if (row2 < row1)
        {
            std::swap(row1, row2);
        }
        dir = 1;
    }
    else
        return false;
    return column1 >= 0 && row1 >= 0 && column2 < kBoardColumns && row2 < kBoardRows;
}

void CSceneGame::AddMoveToValidMoveList(int column1, int row1, int column2, int row2)
{
    int dir = 0;
    const bool neighbours = NormalisePair(column1, row1, column2, row2, dir);
    if (m_nNumValidMoves >= kMaxValidMoves)
        return;
    int* move = m_nValidMoves[m_nNumValidMoves++];
    move[0] = column1;
    move[1] = row1;
    move[2] = column2;
    move[3] = row2;
    if (neighbours)
        m_bPairListed[Cell(column1, row1)][dir] = true;
}

bool CSceneGame::IsMoveInValidMoveList(int column1, int row1, int column2, int row2) const
{
    int dir = 0;
    if (NormalisePair(column1, row1, column2, row2, dir))
        return m_bPairListed[Cell(column1, row1)][dir];
    for (int i = 0; i < m_nNumValidMoves; ++i)
    {
        const int* m = m_nValidMoves[i];
        if (m[0] == column1 && m[1] == row1 && m[2] == column2 && m[3] == row2)
            return true;
    }
    return false;
}

bool CSceneGame::EvaluateScratchBoard() const
{
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int line = 0; line < kBoardColumns; ++line)
        {
            int run = 0;
            int previous = -1;
            for (int pos = 0; pos < kBoardColumns; ++pos)
            {
                const int cell = pass == 0 ? Cell(pos, line) : Cell(line, pos);
                const int kind = m_nScratchBoard[cell];
                if (g_nGameBoard[cell] != 1 || kind < 0)
                {
                    run = 0; // holes break a line in this test
                    continue;
                }
                if (run > 0 && kind == previous)
                {
                    if (++run >= 3)
                        return true;
                }
                else
                {
                    run = 1;
                    previous = kind;
                }
            }
        }
    }
    return false;
}

bool CSceneGame::ScratchLineThrough(int cell) const
{
    const int kind = m_nScratchBoard[cell];
    if (kind < 0 || g_nGameBoard[cell] != 1)
        return false;
    const int x = ColumnOf(cell);
    const int y = RowOf(cell);
    auto same = [&](int c) { return g_nGameBoard[c] == 1 && m_nScratchBoard[c] == kind; };
    int run = 1;
    for (int c = x - 1; c >= 0 && same(Cell(c, y)); --c)
        ++run;
    for (int c = x + 1; c < kBoardColumns && same(Cell(c, y)); ++c)
        ++run;
    if (run >= 3)
        return true;
    run = 1;
    for (int r = y - 1; r >= 0 && same(Cell(x, r)); --r)
        ++run;
    for (int r = y + 1; r < kBoardRows && same(Cell(x, r)); ++r)
        ++run;
    return run >= 3;
}

int CSceneGame::BuildValidMoveList()
{
    ClearValidMoveList();
    for (int cell = 0; cell < kBoardCells; ++cell)
        m_nScratchBoard[cell] = m_sTiles[cell].nKind;
    // A board at rest has no line, so a trial swap can only make one through the two cells
    // it changed; only a board that already shows a line needs the whole scan per trial.
    const bool lineStanding = EvaluateScratchBoard();
    int found = 0;
    for (int r = 0; r < kBoardRows; ++r)
        for (int j = 0; j < kBoardColumns; ++j)
        {
            const int cell = Cell(j, r);
            if (g_nGameBoard[cell] != 1)
                continue;
            for (int dir = 0; dir < 2; ++dir)
            {
                const int other = dir == 0 ? cell + 1 : cell + kBoardColumns;
                if ((dir == 0 && j >= kBoardColumns - 1) || (dir == 1 && r >= kBoardRows - 1) ||
                    g_nGameBoard[other] != 1)
                    continue;
                const int oc = dir == 0 ? j + 1 : j;
                const int orow = dir == 0 ? r : r + 1;
                if (IsMoveInValidMoveList(j, r, oc, orow))
                    continue;
                const int a = m_nScratchBoard[cell];
                const int b = m_nScratchBoard[other];
                // Two bombs side by side always go off together: a hint, but not a reason to
                // keep a board that has no other move.
                if (a >= 8 && a <= 14 && b >= 8 && b <= 14)
                {
                    AddMoveToValidMoveList(j, r, oc, orow);
                    continue;
                }
                if (a == b)
                    continue;
                m_nScratchBoard[cell] = b;
                m_nScratchBoard[other] = a;
                const bool line = lineStanding ? EvaluateScratchBoard()
                                               : (ScratchLineThrough(cell) || ScratchLineThrough(other));
                if (line)
                {
                    AddMoveToValidMoveList(j, r, oc, orow);
                    ++found;
                }
                m_nScratchBoard[cell] = a;
                m_nScratchBoard[other] = b;
            }
        }
    return found;
}

bool CSceneGame::IsSwapSafe(int kind, int cell) const
{
    if (cell < 0 || cell >= kBoardCells || g_nGameBoard[cell] != 1)
        return false;
    const int x = ColumnOf(cell);
    const int y = RowOf(cell);
    for (int k = x - 2; k <= x - 1; ++k)
    {
        if (k < 0 || k + 3 >= 9)
            continue;
        const int c1 = Cell(k, y), c2 = c1 + 1;
        if (g_nGameBoard[c1] == 1 && g_nGameBoard[c2] == 1 && m_sTiles[c1].nKind == kind &&
            m_sTiles[c2].nKind == kind)
            return false;
    }
    for (int k = y - 2; k <= y - 1; ++k)
    {
        if (k < 0 || k + 3 >= 9)
            continue;
        const int c1 = Cell(x, k), c2 = c1 + kBoardColumns;
        if (g_nGameBoard[c1] == 1 && g_nGameBoard[c2] == 1 && m_sTiles[c1].nKind == kind &&
            m_sTiles[c2].nKind == kind)
            return false;
    }
    return true;
}

// ------------------------------------------------------------------------ shuffle

int CSceneGame::ShuffleBoard()
{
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

    for (int round = 0; round < kMaxShuffleRounds; ++round)
    {
        for (int i = count; i >= 2; --i)
            SwapTiles(cells[i - 1], cells[lrand48() % i]);

        // Break up lines of three the shuffle made, so the board starts at rest.
        for (int row = 0; row < kBoardRows; ++row)
        {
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
                    for (int c = cell + 1; c < Cell(0, row + 1); ++c)
                        if (g_nGameBoard[c] == 1 && m_sTiles[c].GetColorType() != q)
                        {
                            with = c;
                            break;
                        }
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
                if (row >= 2 && m_sTiles[cell - kBoardColumns].nKind == q &&
                    m_sTiles[cell - 2 * kBoardColumns].nKind == q)
                {
                    int with = -1;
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
        if (tile.pSprite)
            tile.pSprite->setScale(VeRev::g_fContentScaleX);
        tile.nState = kTileRest;
    }
}

bool CSceneGame::StartHint()
{
    if (m_nNumValidMoves <= 0 || m_nHintMove < 0 || m_nHintMove >= m_nNumValidMoves)
        return false;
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
        RunTileAction(tile,
                      eng::Sequence::create(
                          eng::ScaleTo::create(0.28f, 0.8f * cs), eng::ScaleTo::create(0.28f, cs),
                          eng::DelayTime::create(0.2f), eng::ScaleTo::create(0.28f, 0.8f * cs),
                          eng::ScaleTo::create(0.28f, cs), eng::DelayTime::create(0.2f),
                          eng::ScaleTo::create(0.28f, 0.8f * cs), eng::ScaleTo::create(0.28f, cs), nullptr));
    }
    return true;
}

// ------------------------------------------------------------------------- swaps

bool CSceneGame::StartSwap(bool restore)
{
    if (m_nSwapX1 < 0 || m_nSwapY1 < 0 || m_nSwapX2 < 0 || m_nSwapY2 < 0)
        return false;
    const int cellA = Cell(m_nSwapX1, m_nSwapY1);
    const int cellB = Cell(m_nSwapX2, m_nSwapY2);
    STileInfo& a = m_sTiles[cellA];
    STileInfo& b = m_sTiles[cellB];
    if (!a.pSprite || !b.pSprite)
        return false;
    const STileInfo t = a;
    a = b;
    b = t;
    m_bSwapFlag = !restore;
    if (restore)
    {
        FixTilePos(cellA);
        FixTilePos(cellB);
    }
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
    m_eState = StartSwap(false) ? eGameState::SwapTiles : eGameState::EvaluateBoardEnter;
}

void CSceneGame::OnStateSwapTiles()
{
    if (ProcessTiles() == 0)
        m_eState = eGameState::EvaluateBoardEnter;
}

void CSceneGame::OnStateRestoreTilesEnter()
{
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
    m_nSwapX1 = m_nSwapY1 = m_nSwapX2 = m_nSwapY2 = -1;
    m_fIdleTimer = 0.f;
    m_eState = eGameState::Idle;
}

void CSceneGame::OnStateIdle(float dt)
{
    m_fIdleTimer += dt;
    ReleaseFinishedSlotActions();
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
    if (m_fStateTimer + 1e-4f < kShuffleWaitSeconds)
        return;
    ShuffleBoard();
    m_fStateTimer = 0.f;
    m_eState = eGameState::ShuffleMove;
}

void CSceneGame::OnStateShuffleMove(float dt)
{
    ProcessTiles();
    m_fStateTimer += dt;
    if (m_fStateTimer + 1e-4f < kShuffleMoveStateSeconds)
        return;
    RemoveNode(m_pShuffleDimmer);
    if (m_pShuffleNotice)
        m_pShuffleNotice->setVisible(false);
    m_eState = eGameState::IdleEnter;
}
