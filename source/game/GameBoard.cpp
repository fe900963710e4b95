// The board model: the tile record and cell geometry, the booster table, marking tiles
// for removal, the hidden phrase and its letter pool, and the valid-move list (swaps tried
// on a scratch copy of the kinds). Depends on the level layout (g_nGameBoard) and the
// rules of the current level; draws nothing.
#include "GameBoard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "KvRandom.h"
#include "KvUtils.h"
#include "Rules.h"
#include "VeRev.h"
#include "engine/Node.h"

namespace
{

// The order fixes the colour numbers: GetImageColor returns an index into this table, and the
// names become part of the picture file names.
const char* const kColorNames[6] = {"blue", "green", "orange", "pink", "red", "yellow"};

struct SLetterWeight
{
    char cLetter;
    int nWeight;
};
// English letter frequencies (per 10,002) for the random part of the pool.
const SLetterWeight kLetterWeights[26] = {
    {'E', 1270}, {'T', 906}, {'A', 817}, {'O', 751}, {'I', 697}, {'N', 675}, {'S', 633},
    {'H', 609},  {'R', 599}, {'D', 425}, {'L', 403}, {'C', 278}, {'U', 276}, {'M', 241},
    {'W', 236},  {'F', 223}, {'G', 202}, {'Y', 197}, {'P', 193}, {'B', 149}, {'V', 98},
    {'K', 77},   {'J', 15},  {'X', 15},  {'Q', 10},  {'Z', 7},
};
// Must equal the sum of the weights above. A smaller value would make the last letters undrawable,
// and a larger one would send the surplus draws to the 'Z' fallback in GetLetterForDraw.
const int kLetterWeightTotal = 10002;

// A row's position is its booster type, because FindBoosterInfo indexes the table directly;
// reordering the rows would change what an existing type number means.
const SBoosterInfo kBoosters[kNumBoosterTypes] = {
    {"bomb", "STRIPED BOMB", "Use a striped bomb to remove\nall tiles of the same color!", 1.0f, 0, 8, 19, 0,
     8},
    {"cannon", "CANNON", "Use a cannon to remove an\nentire column of tiles!", 1.25f, 5, 10, 7, 0, 8},
    {"dynamite", "DYNAMITE", "Use dynamite to remove\n25 tiles in one move!", 2.0f, 5, 10, 7, 2, 6},
    {"hammer", "HAMMER", "Use a hammer to remove\nany single tile!", 1.0f, 3, 8, 13, 0, 8},
    {"mallet", "MALLET", "Use a mallet to remove\n9 tiles in one move!", 1.25f, 3, 8, 14, 1, 7},
    {"quad_cannon", "QUAD CANNON", "Use a quad cannon to remove an\nentire row and column of tiles!", 1.0f, 5,
     10, 7, 0, 8},
};

// Normalises a neighbour pair to (first cell, direction 0 right / 1 down); false when the
// two cells are not neighbours.
bool NormalisePair(int& column1, int& row1, int& column2, int& row2, int& dir)
{
    // Swapping the arguments in place gives both drag directions one form: (4,2)-(3,2) becomes
    // (3,2)-(4,2) with dir 0. The valid-move flags therefore need just two entries per cell.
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
    // After the ordering above, the first cell holds the smaller coordinates and the second the
    // larger, so testing one bound on each covers both cells.
    return column1 >= 0 && row1 >= 0 && column2 < kBoardColumns && row2 < kBoardRows;
}

} // namespace

// Kind -1 means no tile, which MarkTile and the line tests skip. The pointers are only cleared,
// not released, so whoever owns a sprite or action has to deal with it before calling this.
void STileInfo::Init()
{
    nKind = -1;
    nNextKind = -1;
    nFlags = 0;
    nX = 0;
    nY = 0;
    nState = 0;
    cLetter = 0;
    pSprite = nullptr;
    pAction = nullptr;
}

const eng::Vec2& GetPositionFromTilePos(int column, int row)
{
    // One static point is shared by all calls, and the next call overwrites it. Copy the values
    // out before asking for another position.
    static eng::Vec2 s_pos;
    const float sx = VeRev::g_fPosScaleX;
    // 44 is the distance from the board origin to the centre of the first cell, before scaling. At
    // scale 0.5, column 0 lies 22 to the right of the origin. Rounding comes after scaling, so
    // spacing between neighbours can differ by one.
    s_pos.x = static_cast<float>(g_nBoardX + g_nBoardXOffset +
                                 KvRound(static_cast<float>(kTilePitch * column + 44) * sx));
    // Rows are counted downwards while y grows upwards, hence the subtraction. The vertical step
    // uses the horizontal scale too, which keeps the pitch equal in both directions.
    s_pos.y = static_cast<float>(g_nBoardY + g_nBoardYOffset -
                                 KvRound(static_cast<float>(kTilePitch * row + 44) * sx));
    return s_pos;
}

eng::Rect GetCellRect(int column, int row)
{
    // Column and row are not range-checked in the position lookup, so border cells can use the
    // point one step outside the board as their neighbour.
    const float left =
        (GetPositionFromTilePos(column - 1, row).x + GetPositionFromTilePos(column, row).x) * 0.5f;
    const float right =
        (GetPositionFromTilePos(column, row).x + GetPositionFromTilePos(column + 1, row).x) * 0.5f;
    const float top =
        (GetPositionFromTilePos(column, row - 1).y + GetPositionFromTilePos(column, row).y) * 0.5f;
    const float bottom =
        (GetPositionFromTilePos(column, row).y + GetPositionFromTilePos(column, row + 1).y) * 0.5f;
    // The rectangle starts at its lower left corner; top has the larger y, so the height comes out
    // positive.
    return eng::Rect(left, bottom, right - left, top - bottom);
}

void FitToCell(eng::Node* node, int column, int row)
{
    // A node without a size is left untouched, because the scales below divide by its width and
    // height.
    const eng::Size size = node->getContentSize();
    if (size.width <= 0.f || size.height <= 0.f)
        return;
    const eng::Rect cell = GetCellRect(column, row);
    node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    node->setPosition(eng::Vec2(cell.getMidX(), cell.getMidY()));
    // Each axis gets its own scale, so the picture fills the cell even if that changes its
    // proportions.
    node->setScaleX(cell.size.width / size.width);
    node->setScaleY(cell.size.height / size.height);
}

const char* GetColorName(int colourIndex)
{
    // An index out of range falls back to "blue", so the result can go straight into a format
    // string without a null check.
    return (colourIndex >= 0 && colourIndex < 6) ? kColorNames[colourIndex] : kColorNames[0];
}

const SBoosterInfo* FindBoosterInfo(int type)
{
    return (type >= 0 && type < kNumBoosterTypes) ? &kBoosters[type] : nullptr;
}

const char* GetBoosterKeyWord(int type)
{
    const SBoosterInfo* info = FindBoosterInfo(type);
    return info ? info->szKey : kBoosters[0].szKey;
}

// ------------------------------------------------------------------ cells and tiles

CGameBoard::CGameBoard()
{
    for (STileInfo& tile : m_sTiles)
        tile.Init();
}

// Judges the layout, not the tiles: a playable cell whose tile has gone still returns false.
// Coordinates off the board count as empty, so callers can probe neighbours without a range check.
bool CGameBoard::IsTileEmpty(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_nWidth || row >= m_nHeight)
        return true;
    return g_nGameBoard[row * m_nWidth + column] != 1;
}

void CGameBoard::FixTilePos(int cell)
{
    if (cell < 0 || cell >= kBoardCells)
        return;
    m_sTiles[cell].nX = ColumnOf(cell);
    m_sTiles[cell].nY = RowOf(cell);
}

// With five colours the slots are rotated through the six pictures by level, so the unused colour
// changes. On level 7 the shift is 1: slots 0 to 4 show colours 1 to 5 and blue is absent. With
// another colour count the slot is the colour.
int CGameBoard::GetImageColor(int slot) const
{
    int set = (m_nColors == 5) ? (g_nCurrentLevel % 6) : 0;
    // The remainder of a negative level is negative in C++; adding 6 brings it back into range,
    // for example -1 to 5.
    if (set < 0)
        set += 6;
    return (slot + set) % 6;
}

// Kinds 8 to 13 are the bombs of slots 0 to 5 and go through the same rotation, so a bomb matches
// its blocks. Kind 10 on level 7 with five colours is slot 2, colour 3, "bombs/bomb_pink.png". The
// result sits in a static buffer that the next call overwrites; unknown kinds give null.
const char* CGameBoard::GetTileImageName(int kind) const
{
    static char s_name[64];
    if (kind >= 0 && kind <= 5)
        std::snprintf(s_name, sizeof(s_name), "blocks/block_%s.png", GetColorName(GetImageColor(kind)));
    else if (kind == kTileBlackBlock)
        std::snprintf(s_name, sizeof(s_name), "blocks/block_black.png");
    else if (kind >= 8 && kind <= 13)
        std::snprintf(s_name, sizeof(s_name), "bombs/bomb_%s.png", GetColorName(GetImageColor(kind - 8)));
    else if (kind == kTileBlackBomb)
        std::snprintf(s_name, sizeof(s_name), "bombs/bomb_black.png");
    else if (kind == kTileStripedBomb)
        std::snprintf(s_name, sizeof(s_name), "bombs/bomb_rainbow.png");
    else
        return nullptr;
    return s_name;
}

// --------------------------------------------------------------- marking for removal

void CGameBoard::TriggerBlackTiles()
{
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        STileInfo& t = m_sTiles[cell];
        if (g_nGameBoard[cell] != 1 || t.nState != kTileRest || t.GetColorType() != kColorTypeBlack)
            continue;
        if (t.nKind == kTileBlackBlock)
            t.nState = kTileFading;
        else
            t.nState = t.GetBlastState();
        t.nNextKind = -1;
    }
}

// Returns true only for a resting tile on a playable cell. Marking moves the tile out of
// kTileRest, so overlapping blasts score it once. The points are added to the caller's running
// total, which is not reset here.
bool CGameBoard::MarkTile(int cell, int bombState, int& points)
{
    if (cell < 0 || cell >= kBoardCells || g_nGameBoard[cell] != 1)
        return false;
    STileInfo& t = m_sTiles[cell];
    if (t.nState != kTileRest || t.nKind < 0)
        return false;
    t.nState = t.IsRegularBomb() ? bombState : kTileFading;
    t.nNextKind = -1;
    points += kPointsPerTile * m_nMultiplier;
    // Must come after the state change: the bomb has left kTileRest by now, so the sweep passes
    // over it.
    if (t.nKind == kTileBlackBomb)
        TriggerBlackTiles();
    return true;
}

void CGameBoard::MarkTileAlternating(int cell, int& alternate, int& points)
{
    // The kind is read before marking, and the direction flips only if MarkTile accepted the bomb.
    // Starting from kTileColumnBomb, two bombs in turn become a column and a row blast; plain
    // tiles and refused cells between them do not disturb the sequence.
    const bool bomb = cell >= 0 && cell < kBoardCells && m_sTiles[cell].IsRegularBomb();
    if (MarkTile(cell, alternate, points) && bomb)
        alternate = (alternate == kTileColumnBomb) ? kTileRowBomb : kTileColumnBomb;
}

// The target coordinates must already lie on the board, since they are used as an index unchecked.
// A striped bomb as target collects every resting tile; otherwise only tiles of the target's
// colour type are taken. The target itself is left out.
void CGameBoard::BuildMatchingTileList()
{
    const int target = Cell(m_nTargetX, m_nTargetY);
    const bool everything = m_sTiles[target].IsStripedBomb();
    const int color = m_sTiles[target].GetColorType();
    m_nNumLightning = 0;
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        const STileInfo& t = m_sTiles[cell];
        if (cell == target || g_nGameBoard[cell] != 1 || t.nState != kTileRest || t.nKind < 0)
            continue;
        if (!everything && t.GetColorType() != color)
            continue;
        m_sLightning[m_nNumLightning++] = {ColumnOf(cell), RowOf(cell), cell};
    }
}

void CGameBoard::AddScoreEvent(int points, int column, int row, int balloon, eBlast blast)
{
    // Once the list is full, further events are dropped silently. Only the event is lost, as no
    // score is changed here.
    if (m_nNumScoreEvents < kMaxScoreEvents)
        m_sScoreEvents[m_nNumScoreEvents++] = {points, column, row, balloon, blast};
}

// --------------------------------------------------------------------------- phrase

void CGameBoard::SetPhrase(const char* line1, const char* line2)
{
    // Through copies, so a caller may hand the board its own lines.
    char first[kGoalLineSize], second[kGoalLineSize];
    // Lines longer than kGoalLineSize - 1 characters are cut, and null becomes an empty line.
    std::snprintf(first, sizeof(first), "%s", line1 ? line1 : "");
    std::snprintf(second, sizeof(second), "%s", line2 ? line2 : "");
    std::memcpy(m_szGoalLine1, first, sizeof(first));
    std::memcpy(m_szGoalLine2, second, sizeof(second));
    std::memset(m_bRevealed, 0, sizeof(m_bRevealed));
    // Every character except a space takes a slot, punctuation included: "IT'S ME" counts 6. The
    // count is taken from the stored, possibly shortened lines, so it agrees with what the board
    // holds.
    m_nSlotsLeft = 0;
    for (const char* p : {m_szGoalLine1, m_szGoalLine2})
        for (; *p; ++p)
            if (*p != ' ')
                ++m_nSlotsLeft;
}

// ---------------------------------------------------------------------- letter pool

int CGameBoard::GetLetterPoolWindow(int moves) const
{
    // Integer division drops the fraction. For 30 moves on level 5, five colours give (35 * 2 +
    // 81) / 4 = 37, and other counts give (81 + 45 + 10) / 4 = 34, before the cap at the pool
    // size.
    int w = (m_nColors == 5) ? ((moves + g_nCurrentLevel) * 2 + 81) / 4
                             : (81 + moves * 3 / 2 + g_nCurrentLevel * 2) / 4;
    return w > kLetterPoolSize ? kLetterPoolSize : w;
}

// Only capitals A to Z count, each once: "HELLO" has 4 distinct letters and puts E, H, L and O at
// the front of the pool. m_nPlayableCells must be set before this call, because the number of
// moves, and through it the shuffled window, depends on it.
void CGameBoard::InitLetterPool(const char* text)
{
    bool seen[26] = {};
    m_nDistinctLetters = 0;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p >= 'A' && *p <= 'Z' && !seen[*p - 'A'])
        {
            seen[*p - 'A'] = true;
            ++m_nDistinctLetters;
        }

    // The phrase's letters come first, so the shuffle below keeps them within the window.
    int n = 0;
    for (int i = 0; i < 26; ++i)
        if (seen[i])
            m_szLetterPool[n++] = static_cast<char>('A' + i);
    // The filler is drawn evenly from the alphabet in 40 of 100 cases and by English frequency in
    // the other 60, so rare letters turn up more often than the weights alone would allow.
    for (; n < kLetterPoolSize; ++n)
        m_szLetterPool[n] =
            (KvRandomInt(100) > 59) ? static_cast<char>('A' + KvRandomInt(26)) : GetRandomLetter();

    const int moves =
        GetMovesForLevel(g_nCurrentCategory, g_nCurrentLevel, m_nDistinctLetters, m_nPlayableCells);
    const int w = GetLetterPoolWindow(moves);
    // Each pass shuffles positions k to w - 1 again, leaving the ones before k alone. The partner
    // j is never below i and never reaches w, so letters from w onwards stay where they were
    // filled in.
    for (int k = 0; k <= w - 2; ++k)
        for (int i = k; i <= w - 1; ++i)
        {
            const int j = i + KvRandomInt(w - i);
            const char t = m_szLetterPool[i];
            m_szLetterPool[i] = m_szLetterPool[j];
            m_szLetterPool[j] = t;
        }
    m_nPoolPos = 0;
}

// Walks the running total until it reaches r: 1270 still gives 'E', while 1271 gives 'T', whose
// total is 2176. The final 'Z' is reached only by a draw above the sum of the weights.
char CGameBoard::GetLetterForDraw(int r)
{
    int total = 0;
    for (const SLetterWeight& w : kLetterWeights)
    {
        total += w.nWeight;
        if (total >= r)
            return w.cLetter;
    }
    return 'Z';
}

char CGameBoard::GetRandomLetter()
{
    return GetLetterForDraw(KvRandomInt(kLetterWeightTotal));
}

char CGameBoard::GetNextLetter()
{
    // Brings a position outside the pool back to the start before it is used as an index.
    if (m_nPoolPos < 0 || m_nPoolPos >= kLetterPoolSize)
        m_nPoolPos = 0;
    const char letter = m_szLetterPool[m_nPoolPos];
    // At the end the pool starts over in the same order; it is not shuffled again.
    m_nPoolPos = (m_nPoolPos + 1) % kLetterPoolSize;
    return letter;
}

// Zero means no letter, which happens in 75 of 100 calls. The pool position moves only when a
// letter is handed out, so the misses use up none of the phrase's letters.
char CGameBoard::GetRandomLetterFromPool()
{
    if (KvRandomInt(100) > 24)
        return 0;
    return GetNextLetter();
}

// ---------------------------------------------------------------------- valid moves

void CGameBoard::ClearValidMoveList()
{
    m_nNumValidMoves = 0;
    std::memset(m_nValidMoves, 0, sizeof(m_nValidMoves));
    // The flags have to be cleared together with the list, because IsMoveInValidMoveList answers
    // for neighbouring cells from the flags alone.
    std::memset(m_bPairListed, 0, sizeof(m_bPairListed));
}

void CGameBoard::AddMoveToValidMoveList(int column1, int row1, int column2, int row2)
{
    int dir = 0;
    const bool neighbours = NormalisePair(column1, row1, column2, row2, dir);
    // A full list drops the move and leaves its flag unset, so list and flags keep agreeing.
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

bool CGameBoard::IsMoveInValidMoveList(int column1, int row1, int column2, int row2) const
{
    int dir = 0;
    if (NormalisePair(column1, row1, column2, row2, dir))
        return m_bPairListed[Cell(column1, row1)][dir];
    // Pairs without a flag, meaning cells that are not neighbours or lie off the board, are
    // searched for in the list, with both cells in the given order.
    for (int i = 0; i < m_nNumValidMoves; ++i)
    {
        const int* m = m_nValidMoves[i];
        if (m[0] == column1 && m[1] == row1 && m[2] == column2 && m[3] == row2)
            return true;
    }
    return false;
}

// Pass 0 reads rows and pass 1 columns. Both use kBoardColumns for the lines and the positions, so
// the scan relies on a square board. Kinds are compared, not colours, so a bomb does not continue
// a line of blocks in its own colour.
bool CGameBoard::EvaluateScratchBoard() const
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

// Applies the same line rule as EvaluateScratchBoard, but only to the row and column of one cell.
// The run starts at 1 for the cell itself and grows outwards both ways: equal kinds at columns 2
// and 3 beside a cell at column 4 make 3.
bool CGameBoard::ScratchLineThrough(int cell) const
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

// Fills the list and returns how many listed swaps make a line. Bomb pairs are listed but not
// counted, so a result of 0 can come with a list that is not empty.
int CGameBoard::BuildValidMoveList()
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
            // Looking only right and down tries each neighbouring pair once, from its left or
            // upper cell.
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
                // Swapping equal kinds leaves the board as it was, so no trial is needed.
                if (a == b)
                    continue;
                m_nScratchBoard[cell] = b;
                m_nScratchBoard[other] = a;
                // Both cells need testing, since the swap can complete a line at either end.
                const bool line = lineStanding ? EvaluateScratchBoard()
                                               : (ScratchLineThrough(cell) || ScratchLineThrough(other));
                if (line)
                {
                    AddMoveToValidMoveList(j, r, oc, orow);
                    ++found;
                }
                // Undo the trial before moving on, as each later swap has to start from the real
                // board.
                m_nScratchBoard[cell] = a;
                m_nScratchBoard[other] = b;
            }
        }
    return found;
}

bool CGameBoard::IsSwapSafe(int kind, int cell) const
{
    // Holes and cells off the board are refused before any lookup. The tests that follow read the
    // live tiles, not the scratch copy, so this does not depend on BuildValidMoveList having run.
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
