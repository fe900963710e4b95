// Match evaluation and tile removal: the swap effects of bombs and striped bombs, the row,
// column and crossing scans that mark tiles and place new bombs, the per-tile removal
// machine that unfolds bomb chains frame by frame, the scoring and the removal waves. The
// rules keep their scores as events; their balloons and bangs are SceneGameEffects.cpp's.
#include <cstdio>
#include <cstring>

#include "KvLog.h"
#include "KvScreen.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"

namespace
{

// These base points, like kPointsPerTile, are multiplied by m_nMultiplier wherever they are
// counted.
const int kPointsBomb = 100;
const int kPointsStriped = 500;
const int kPointsDoubleStriped = 1000;
const float kFadeSeconds = 0.12f;
const int kSoundGlass = 8;

} // namespace

// ------------------------------------------------------------------------ evaluation

bool CSceneGame::EvaluateStripedSwap(int cellA, int cellB, bool horizontal)
{
    // EvaluateBoard calls this when at least one of the two cells holds a striped bomb. Both
    // branches fill m_sLightning from index 0, one entry per tile hit, and a count above zero
    // makes OnStateEvaluateBoardEnter choose the lightning state.
    const int m = m_nMultiplier;
    STileInfo& a = m_sTiles[cellA];
    STileInfo& b = m_sTiles[cellB];
    int points = 0;
    m_nNumLightning = 0;

    if (a.IsStripedBomb() && b.IsStripedBomb())
    {
        // Two striped bombs clear the whole board.
        points = kPointsDoubleStriped * m;
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            STileInfo& t = m_sTiles[cell];
            if (g_nGameBoard[cell] != 1 || t.nState != kTileRest)
                continue;
            t.nState = kTileFading;
            t.nNextKind = -1;
            m_sLightning[m_nNumLightning++] = {ColumnOf(cell), RowOf(cell), cell};
            points += kPointsPerTile * m;
        }
        m_nTargetX = 4;
        m_nTargetY = 4;
    }
    else
    {
        STileInfo& striped = a.IsStripedBomb() ? a : b;
        const int partnerCell = a.IsStripedBomb() ? cellB : cellA;
        const int stripedCell = a.IsStripedBomb() ? cellA : cellB;
        const int color = m_sTiles[partnerCell].GetColorType();
        points = kPointsStriped * m;
        // The striped bomb leaves the rest state before SweepColour runs, which takes resting
        // tiles only. So it is not swept itself, and its own tile adds nothing to the 500 base
        // points.
        striped.nState = kTileFading;
        striped.nNextKind = -1;
        m_nTargetX = ColumnOf(stripedCell);
        m_nTargetY = RowOf(stripedCell);
        // The partner, when a bomb, goes off along the swap; the colour's other bombs take
        // turns, column first.
        int alternate = kTileColumnBomb;
        points += SweepColour(color,
                              [&](int cell)
                              {
                                  // The partner does not use up a turn. With bombs of the colour
                                  // in cells 3, 10 and 20 and the partner in cell 10 of a
                                  // horizontal swap, cell 3 clears its column, cell 10 its row and
                                  // cell 20, next in turn, its row.
                                  if (cell == partnerCell)
                                      return horizontal ? kTileRowBomb : kTileColumnBomb;
                                  const int state = alternate;
                                  alternate = (alternate == kTileColumnBomb) ? kTileRowBomb : kTileColumnBomb;
                                  return state;
                              });
    }
    m_nMovePoints += points;
    AddScoreEvent(points, m_nTargetX, m_nTargetY, kBalloonRainbow, eBlast::Colour);
    return true;
}

// Marks the resting tiles of one colour, asking bombState which way a regular bomb goes off. The
// points are returned and not yet added to m_nMovePoints, which is left to the caller. Lightning
// entries are appended, so the caller has to set m_nNumLightning to 0 first.
int CSceneGame::SweepColour(int color, const std::function<int(int cell)>& bombState)
{
    int points = 0;
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        STileInfo& t = m_sTiles[cell];
        if (g_nGameBoard[cell] != 1 || t.nState != kTileRest || t.GetColorType() != color)
            continue;
        t.nState = t.IsRegularBomb() ? bombState(cell) : kTileFading;
        t.nNextKind = -1;
        m_sLightning[m_nNumLightning++] = {ColumnOf(cell), RowOf(cell), cell};
        points += kPointsPerTile * m_nMultiplier;
        if (t.nKind == kTileBlackBomb)
            TriggerBlackTiles();
    }
    return points;
}

// Marks the n tiles of a line found by EvaluateBoard, decides which one becomes a bomb and scores
// the run. n counts tiles, not positions: from start 2 with n 3 and a hole at 4, the tiles at 2, 3
// and 5 are marked and last ends at 5.
void CSceneGame::MatchRun(bool isRow, int line, int start, int n, int colorType, int refPos, int* counters)
{
    const int m = m_nMultiplier;
    const int cellA = (m_nSwapX1 >= 0 && m_nSwapY1 >= 0) ? Cell(m_nSwapX1, m_nSwapY1) : -1;
    const int cellB = (m_nSwapX2 >= 0 && m_nSwapY2 >= 0) ? Cell(m_nSwapX2, m_nSwapY2) : -1;
    auto cellAt = [&](int pos) { return isRow ? Cell(pos, line) : Cell(line, pos); };

    bool swappedInRun = false;
    int count = 0;
    int last = start;
    for (int pos = start; pos < kBoardColumns && count < n; ++pos)
    {
        const int cell = cellAt(pos);
        if (g_nGameBoard[cell] != 1)
            continue; // holes neither extend nor end a run
        STileInfo& t = m_sTiles[cell];
        ++count;
        last = pos;
        if (t.nKind > 7)
        {
            // A bomb inside the run goes off along it. The column pass comes second, so a bomb
            // lying in both a row run and a column run ends up clearing its column.
            t.nState = isRow ? kTileRowBomb : kTileColumnBomb;
            if (t.nKind == kTileBlackBomb)
                TriggerBlackTiles();
        }
        else
            t.nState = kTileFading;
        // The row pass comes first and clears whatever stood here. The column pass keeps a next
        // kind above 7, so a bomb just placed by a row run is not lost where a column run crosses
        // it.
        if (isRow || t.nNextKind <= 7)
            t.nNextKind = -1;
        ++counters[cell];
        if (cell == cellA || cell == cellB)
        {
            swappedInRun = true;
            // The swapped tile turns into the bomb: four in line leave one of the run's colour,
            // flagged with the run's direction in place of the other, and five leave a striped
            // bomb. Other lengths leave none here.
            if (n == 4)
            {
                t.nNextKind = kTileFirstBomb + colorType;
                t.nFlags = isRow ? ((t.nFlags & ~kTileFlagColumnBomb) | kTileFlagRowBomb)
                                 : ((t.nFlags & ~kTileFlagRowBomb) | kTileFlagColumnBomb);
            }
            else if (n == 5)
                t.nNextKind = kTileStripedBomb;
        }
    }

    // A cascade line of four or five still makes its bomb, where the player last swapped
    // when that lies in the line's end, else in the middle.
    if (isRow && !swappedInRun && (n == 4 || n == 5))
    {
        // refPos is the fallback. For a row run over columns 2 to 5, last is 5 and refPos is 4: a
        // swap in column 3 lies between 2 and 5 and moves the bomb there, while one in column 1
        // leaves it in column 4.
        int column = refPos;
        if (n == 4 && cellA >= 0 && cellB >= 0)
        {
            const bool horizontal = (m_nSwapY1 == m_nSwapY2);
            const int swapColumn = horizontal ? m_nSwapX2 : m_nSwapX1;
            if (swapColumn >= last - 3 && swapColumn <= last && g_nGameBoard[Cell(swapColumn, line)] == 1)
                column = swapColumn;
        }
        if (column >= 0 && column < kBoardColumns && g_nGameBoard[Cell(column, line)] == 1)
        {
            STileInfo& t = m_sTiles[Cell(column, line)];
            if (n == 4)
            {
                t.nNextKind = kTileFirstBomb + colorType;
                t.nFlags = (t.nFlags & ~kTileFlagColumnBomb) | kTileFlagRowBomb;
            }
            else
                t.nNextKind = kTileStripedBomb;
        }
    }

    const int points = n * kPointsPerTile * m;
    m_nMovePoints += points;
    AddScoreEvent(points, isRow ? refPos : line, isRow ? line : refPos, colorType, eBlast::None);
}

// Marks what the board clears and tells whether there was anything. A swap of special tiles is
// settled first and returns without looking for lines; otherwise rows, columns and crossings
// follow in that order. Nothing is removed here: ProcessTiles carries out the marks.
bool CSceneGame::EvaluateBoard()
{
    if (m_bSwapFlag && m_nSwapX1 >= 0 && m_nSwapY1 >= 0 && m_nSwapX2 >= 0 && m_nSwapY2 >= 0)
    {
        const int cellA = Cell(m_nSwapX1, m_nSwapY1);
        const int cellB = Cell(m_nSwapX2, m_nSwapY2);
        const bool horizontal = (m_nSwapY1 == m_nSwapY2);
        STileInfo& a = m_sTiles[cellA];
        STileInfo& b = m_sTiles[cellB];
        if (a.IsRegularBomb() && b.IsRegularBomb())
        {
            // Two bombs swapped together blast across and down from the swap.
            b.nState = horizontal ? kTileColumnBomb : kTileRowBomb;
            a.nState = horizontal ? kTileRowBomb : kTileColumnBomb;
            if (a.nKind == kTileBlackBomb || b.nKind == kTileBlackBomb)
                TriggerBlackTiles();
            return true;
        }
        if (a.IsStripedBomb() || b.IsStripedBomb())
            return EvaluateStripedSwap(cellA, cellB, horizontal);
    }
    m_bSwapFlag = false;

    int counters[kBoardCells] = {};
    bool found = false;

    for (int pass = 0; pass < 2; ++pass)
    {
        const bool isRow = (pass == 0);
        for (int line = 0; line < kBoardColumns; ++line)
        {
            auto cellAt = [&](int pos) { return isRow ? Cell(pos, line) : Cell(line, pos); };
            // Position 0 may be a hole, but its colour does no harm: n is still 0, and the first
            // real tile sets start whether its colour is the same or not.
            int runColor = m_sTiles[cellAt(0)].GetColorType();
            int start = 0;
            int n = 0;
            for (int pos = 0; pos < kBoardColumns; ++pos)
            {
                const int cell = cellAt(pos);
                if (g_nGameBoard[cell] != 1)
                    continue;
                const int q = m_sTiles[cell].GetColorType();
                if (q == runColor)
                {
                    if (++n == 1)
                        start = pos;
                    continue;
                }
                // Empty cells (no tile) never form a line.
                if (n >= 3 && runColor >= 0)
                {
                    MatchRun(isRow, line, start, n, runColor, isRow ? pos - (n + 1) / 2 : start + (n + 1) / 2,
                             counters);
                    found = true;
                }
                runColor = q;
                start = pos;
                n = 1;
            }
            // A run that reaches the last position meets no colour change, so it is closed here.
            if (n >= 3 && runColor >= 0)
            {
                MatchRun(isRow, line, start, n, runColor, start + (n + 1) / 2, counters);
                found = true;
            }
        }
    }

    // Crossing lines (L, T, +) make one black bomb at the crossing.
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        if (g_nGameBoard[cell] != 1 || counters[cell] < 2 || m_sTiles[cell].nNextKind > 7)
            continue;
        STileInfo& t = m_sTiles[cell];
        t.nNextKind = kTileBlackBomb;
        t.nFlags = (t.nFlags & ~kTileFlagColumnBomb) | kTileFlagRowBomb;
        counters[cell] = 1;
        // A count of 2 means a row run and a column run share the cell. Further crossings directly
        // to the right or below drop to 1, so with cells 20 and 21 of one row both at 2, cell 20
        // gets the black bomb and 21 is passed over. Reaching column 0 means the row has ended.
        for (int c = cell + 1; ColumnOf(c) != 0 && counters[c] >= 2; ++c)
            counters[c] = 1;
        for (int c = cell + kBoardColumns; c < kBoardCells && counters[c] >= 2; c += kBoardColumns)
            counters[c] = 1;
    }
    return found;
}

// -------------------------------------------------------------------------- removal

void CSceneGame::ProcessBomb(int cell, bool row)
{
    // The blast runs over the whole row or column and is stopped neither by holes nor by other
    // bombs. It scores 100 times the multiplier, plus the tile points for each resting tile
    // caught; tiles already marked are not paid for again.
    const int m = m_nMultiplier;
    STileInfo& bomb = m_sTiles[cell];
    const int x = ColumnOf(cell);
    const int y = RowOf(cell);
    int points = kPointsBomb * m;
    for (int i = 0; i < kBoardColumns; ++i)
    {
        const int c = row ? Cell(i, y) : Cell(x, i);
        STileInfo& t = m_sTiles[c];
        if (c == cell || g_nGameBoard[c] != 1 || t.nState != kTileRest)
            continue;
        // Bombs caught in a blast go off the other way round.
        t.nState = (t.nKind > 7) ? (row ? kTileColumnBomb : kTileRowBomb) : kTileFading;
        t.nNextKind = -1;
        points += kPointsPerTile * m;
        if (t.nKind == kTileBlackBomb)
            TriggerBlackTiles();
    }
    const int kind = bomb.nKind;
    bomb.nState = kTileFading;
    bomb.nNextKind = -1;
    m_nMovePoints += points;
    AddScoreEvent(points, x, y, kind, row ? eBlast::Row : eBlast::Column);
}

// Takes the tiles one step further, from bomb or fading through removed to rest, and returns how
// many were still at work. OnStateSquash repeats it until that is 0. The pass that sets
// kTileRemoved still counts the tile, so another pass follows and empties the cell.
int CSceneGame::ProcessTiles()
{
    // Tiles marked during this pass wait for the next one, so chains unfold frame by frame.
    int startStates[kBoardCells];
    for (int cell = 0; cell < kBoardCells; ++cell)
        startStates[cell] = m_sTiles[cell].nState;

    int busy = 0;
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        STileInfo& t = m_sTiles[cell];
        if (t.nState != startStates[cell])
            continue;
        switch (t.nState)
        {
        case kTileHint:
        case kTileSwapping:
        case 3:
        case kTileFalling:
            // A tile that moves or pulses rests once its action is over.
            if (t.pAction && !t.pAction->isDone())
            {
                ++busy;
                break;
            }
            StopTileAction(t);
            t.nState = kTileRest;
            break;
        case kTileFading:
            ++busy;
            // A tile with a sprite and no action starts its fade now. A running fade is waited
            // for; a finished one, or a tile with neither sprite nor action, goes on to
            // kTileRemoved.
            if (!t.pAction && t.pSprite)
            {
                // Tiles caught by a blast fade out like matched ones.
                FadeTile(cell);
                break;
            }
            if (t.pAction && !t.pAction->isDone())
                break;
            StopTileAction(t);
            t.nState = kTileRemoved; // removed on the next pass
            break;
        case kTileRemoved:
        {
            // For a letter the phrase lacks, a next kind above 7 stands, so a coming bomb wins
            // over the black block. A tile that is a black block already gets -2, and like any
            // negative next kind that creates no new tile below.
            if (t.cLetter && !CheckLetterWithGoal(t.cLetter))
            {
                // A letter the phrase lacks turns its tile into a black block that keeps it.
                if (t.nKind == kTileBlackBlock)
                    t.nNextKind = -2;
                else if (t.nNextKind <= 7)
                    t.nNextKind = kTileBlackBlock;
            }
            StopTileAction(t);
            t.nState = kTileRest;
            // The effect depends on the old kind, so it is chosen before nKind is cleared.
            if (t.nKind == kTileBlackBlock || t.nKind == kTileStripedBomb)
            {
                const char* fx =
                    (t.nKind == kTileBlackBlock) ? "fx_explode_black_tile.plist" : "fx_bomb_action.plist";
                if (eng::Node* explosion = CreateExplosion(fx, ColumnOf(cell), RowOf(cell), 30))
                    addChild(explosion, 110);
                PlaySound(kSoundGlass);
            }
            t.nKind = -1;
            if (t.nNextKind != kTileBlackBlock)
                t.cLetter = 0;
            if (t.pSprite)
            {
                t.pSprite->removeFromParentAndCleanup(true);
                t.pSprite = nullptr;
            }
            if (t.nNextKind >= 0)
                CreateTile(t.nNextKind, ColumnOf(cell), RowOf(cell), ColumnOf(cell), RowOf(cell));
            break;
        }
        case kTileRowBomb:
        case kTileColumnBomb:
            ProcessBomb(cell, t.nState == kTileRowBomb);
            ++busy;
            break;
        default:
            break;
        }
    }
    return busy;
}

void CSceneGame::RemoveTiles()
{
    ProcessTiles();
    KvPurgeData(kKvPurgeTextures | kKvPurgeFonts);
}

// Runs after ProcessTiles in OnStateSquashEnter, so that tiles caught by a blast in that pass
// begin to fade at once and not one pass later. The test of pAction keeps a running fade from
// being started again.
void CSceneGame::StartFadingTiles()
{
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        const STileInfo& t = m_sTiles[cell];
        if (t.nState == kTileFading && t.pSprite && !t.pAction)
            FadeTile(cell);
    }
}

// Needs a tile with a sprite, which both callers check. ProcessTiles waits for the FadeTo action
// started here; the particles remove themselves, and the removal goes on without them if they
// cannot be created.
void CSceneGame::FadeTile(int cell)
{
    STileInfo& t = m_sTiles[cell];
    {
        RunTileAction(t, eng::FadeTo::create(kFadeSeconds, 0));
        const int color = t.GetColorType();
        char file[320];
        if (color >= 0 && color <= 5)
            std::snprintf(file, sizeof(file), "%s/tile_disappear_%s.plist", VeRev::g_szAppSheetResDir,
                          GetColorName(GetImageColor(color)));
        else
            std::snprintf(file, sizeof(file), "%s/tile_disappear.plist", VeRev::g_szAppSheetResDir);
        if (eng::ParticleSystem* fx = eng::ParticleSystem::create(file))
        {
            fx->setPosition(GetPositionFromTilePos(ColumnOf(cell), RowOf(cell)));
            fx->setScale(VeRev::g_fContentScaleX);
            fx->setAutoRemoveOnFinish(true);
            addChild(fx, 1000);
        }
    }
}

void CSceneGame::AddMovePointsToScore()
{
    // Each wave's points reach the score once: the total is cleared once it is added, so a
    // later wave or a booster does not count earlier waves again.
    if (m_nMovePoints == 0)
        return;
    m_nScore += m_nMovePoints;
    m_nMovePoints = 0;
    UpdateScore();
}

// Sets off the first resting bomb in cell order, one per call, and returns the state that plays it
// out: squash for a regular bomb, lightning for a striped one. TriggerSpecial means that no
// resting bomb was found.
eGameState CSceneGame::TriggerSpecialBomb()
{
    const int m = m_nMultiplier;
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        STileInfo& t = m_sTiles[cell];
        if (g_nGameBoard[cell] != 1 || t.nState != kTileRest)
            continue;
        if (t.IsRegularBomb())
        {
            t.nState = t.GetBlastState();
            t.nNextKind = -1;
            if (t.nKind == kTileBlackBomb)
                TriggerBlackTiles();
            m_bSwapFlag = false;
            return eGameState::SquashEnter;
        }
        if (t.IsStripedBomb())
        {
            const int x = ColumnOf(cell);
            const int y = RowOf(cell);
            m_nTargetX = x;
            m_nTargetY = y;
            t.nState = kTileFading;
            t.nNextKind = -1;
            // There is no swap partner here, so the colour comes from the cell one row before, or
            // from row 1 when the bomb is in row 0. If that cell gives no colour, nothing is swept
            // and the bomb brings its 500 points alone.
            const int other = (y == 0) ? cell + kBoardColumns : cell - kBoardColumns;
            const int color = (other >= 0 && other < kBoardCells) ? m_sTiles[other].GetColorType() : -1;
            int points = kPointsStriped * m;
            m_nNumLightning = 0;
            if (color >= 0)
                points += SweepColour(color, [this](int c) { return m_sTiles[c].GetBlastState(); });
            m_nMovePoints += points;
            AddScoreEvent(points, x, y, kBalloonRainbow, eBlast::Colour);
            return eGameState::LightningEnter;
        }
    }
    return eGameState::TriggerSpecial;
}

// ------------------------------------------------------------------- removal waves

void CSceneGame::OnStateEvaluateBoardEnter()
{
    // Each move starts from fresh totals. A swap that clears nothing goes to RestoreTilesEnter
    // before the move counter is touched, so it costs no move.
    m_nMultiplier = 1;
    m_nMovePoints = 0;
    m_nNumLightning = 0;
    if (!EvaluateBoard())
    {
        m_eState = eGameState::RestoreTilesEnter;
        return;
    }
    // EvaluateBoard returns with the flag still set after a swap of two bombs or of a striped
    // bomb. Cleared here, it cannot apply those swap rules a second time.
    m_bSwapFlag = false;
    if (m_nSwapX1 >= 0 && m_nSwapY1 >= 0)
        FixTilePos(Cell(m_nSwapX1, m_nSwapY1));
    if (m_nSwapX2 >= 0 && m_nSwapY2 >= 0)
        FixTilePos(Cell(m_nSwapX2, m_nSwapY2));
    if (m_nMoves > 0)
    {
        --m_nMoves;
        UpdateMoves();
    }
    // The log (when raised) keeps the player's moves, for bug reports and scripted checks.
    DebugLogInfo("move: (%d,%d) with (%d,%d), %d moves left\n", m_nSwapX1, m_nSwapY1, m_nSwapX2, m_nSwapY2,
                 m_nMoves);
    m_eState = (m_nNumLightning > 0) ? eGameState::LightningEnter : eGameState::EvaluateBoard;
}

void CSceneGame::OnStateEvaluateBoard()
{
    m_eState = eGameState::SquashEnter;
}

void CSceneGame::OnStateSquashEnter()
{
    // The multiplier rises before the bombs are processed. Lines of a fresh move are scored at 1,
    // but a bomb going off in the same wave is scored at 2 and brings 200 points before its tiles.
    ++m_nMultiplier;
    ProcessTiles();
    StartFadingTiles();
    m_eState = eGameState::Squash;
}

void CSceneGame::OnStateSquash()
{
    if (ProcessTiles() > 0)
        return;
    AddMovePointsToScore();
    RemoveTiles();
    m_eState = eGameState::MoveTilesEnter;
}

void CSceneGame::OnStateTriggerSpecialEnter()
{
    // Every wave of the finale comes back here until no bomb is left.
    DisableUI();
    m_nMultiplier = 1;
    // The points are dropped only on entering the finale; on later rounds m_bSpecialPhase is
    // already set and the total is left alone.
    if (!m_bSpecialPhase)
        m_nMovePoints = 0;
    m_bSpecialPhase = true;
    m_eState = TriggerSpecialBomb();
}
