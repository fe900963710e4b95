// The board model of the game screen: tile kinds and life-cycle states, the tile record,
// cell geometry on screen, and the booster table. Plain data and rules; the screen
// (SceneGame.h) owns one board and its pictures.
#pragma once

#include <cstdint>

#include "Globals.h"
#include "engine/Types.h"

namespace eng
{
class Action;
class Node;
} // namespace eng

// Tile kinds.
constexpr int kTileNone = -1;
constexpr int kTileBlackBlock = 6;
constexpr int kTileFirstBomb = 8; // 8 to 13: regular bombs of colour slots 0 to 5
constexpr int kTileBlackBomb = 14;
constexpr int kTileStripedBomb = 15;
constexpr int kColorTypeBlack = 6;

// Tile life-cycle states.
constexpr int kTileRest = 0;
constexpr int kTileHint = 1;
constexpr int kTileSwapping = 2;
constexpr int kTileFading = 4;
constexpr int kTileRemoved = 5;
constexpr int kTileFalling = 6;
constexpr int kTileRowBomb = 7;
constexpr int kTileColumnBomb = 8;

// Bomb flags: which scan made the bomb (decides the way it goes off later).
constexpr uint32_t kTileFlagRowBomb = 0x2;
constexpr uint32_t kTileFlagColumnBomb = 0x4;

constexpr int kMaxValidMoves = 162;
constexpr int kLetterPoolSize = 256;
constexpr int kGoalLineSize = 48;
constexpr int kPointsPerTile = 20; // each tile a match, blast or booster removes, times the multiplier
constexpr float kFallSecondsPerRow = 0.1f; // a falling tile's speed
constexpr int kTilePitch = 84;             // design units from one cell's centre to the next

// One cell of the board.
struct STileInfo
{
    int nKind;            // kind, -1 for an empty cell
    int nNextKind;        // what replaces the tile when removed: <0 nothing (-2: a spent black block)
    uint32_t nFlags;      // kTileFlagRowBomb / kTileFlagColumnBomb
    int nX, nY;           // column and row of the cell
    int nState;           // life-cycle state
    char cLetter;         // 'A' to 'Z', 0 for none
    eng::Node* pSprite;   // the tile's node in the layer (owned by the layer), null when empty
    eng::Action* pAction; // running move, fade or pulse (retained), null when none

    void Init();
    // Kind with bombs folded onto the colour they match: 8..14 -> 0..6.
    int GetColorType() const { return (nKind >= 8 && nKind <= 14) ? nKind - 8 : nKind; }
    bool IsRegularBomb() const { return nKind >= 8 && nKind <= 14; }
    bool IsStripedBomb() const { return nKind == kTileStripedBomb; }
    // The way a bomb goes off when nothing else decides it: along the scan that made it.
    int GetBlastState() const { return (nFlags & kTileFlagRowBomb) ? kTileRowBomb : kTileColumnBomb; }
};

// A tile struck by lightning (striped bomb, bomb booster).
struct SLightningTile
{
    int nX, nY, nCell;
};

// What a scoring rule did, kept for the screen's effects (the rules play none): the points rise in
// a balloon over a cell; a blast adds its bang, a bomb its strip along its line.
enum class eBlast
{
    None,   // a line matched, a booster hit
    Row,    // a bomb went off along its row
    Column, // a bomb went off along its column
    Colour, // a striped bomb took a colour's tiles, or the whole board
};
struct SScoreEvent
{
    int nPoints;
    int nColumn, nRow; // the balloon's cell
    int nBalloon;      // balloon colour: a colour slot, a bomb's kind, 15 the rainbow
    eBlast eKind;
};
// More than one frame's rules make: a removal pass sets off at most one bomb a cell.
constexpr int kMaxScoreEvents = 2 * kBoardCells;

// Screen position of a cell centre; one shared point, valid until the next call.
const eng::Vec2& GetPositionFromTilePos(int column, int row);
// Screen rectangle a cell covers: from halfway to the cell before to halfway to the next. Cell
// centres are rounded to whole points, so cells a fixed size apart would leave a seam or overlap
// where the rounding steps; these rectangles tile the board with no gap and no overlap.
eng::Rect GetCellRect(int column, int row);
// Stretches a centred node's picture over the cell's rectangle.
void FitToCell(eng::Node* node, int column, int row);
// Name of colour index 0 (blue) to 5 (yellow) in picture and effect file names.
const char* GetColorName(int colourIndex);

// One booster type (0 bomb, 1 cannon, 2 dynamite, 3 hammer, 4 mallet, 5 quad cannon).
struct SBoosterInfo
{
    const char* szKey;         // names its pictures and effects ("fx_%s_action.plist")
    const char* szTitle;       // shown by the booster store
    const char* szDescription; // shown by the booster store
    float fEffectScale;
    int nHitFrame;            // frame of the action effect at which the tiles are hit (0: lightning)
    int nFallbackFrames;      // length of the action effect when its sheet is missing
    int nSound;               // played when the effect ends
    int nClampMin, nClampMax; // the target's column and row are kept within these
};
// The row of a booster type; null for a type that does not exist.
const SBoosterInfo* FindBoosterInfo(int type);
// Key word of a booster type; "bomb" for a type that does not exist.
const char* GetBoosterKeyWord(int type);

// The board of the puzzle in play: the tile records, the swap of the player's move, the
// removal wave in progress, the hidden phrase with its letter pool and the valid moves.
// The rules here touch no node and play no sound; the game screen owns one board, draws
// its tiles and drives it from its state machine. Cells outside the layout (code other
// than 1 in g_nGameBoard) take no part in any rule.
class CGameBoard
{
public:
    CGameBoard();

    // ============================================================ cells and tiles
    // True outside the board and on cells the layout leaves out.
    bool IsTileEmpty(int column, int row) const;
    // Sets the record's column and row from its cell.
    void FixTilePos(int cell);
    // Colour slot -> colour index of the image set in use (0 blue .. 5 yellow).
    int GetImageColor(int slot) const;
    // Tile image path (image directory relative) of a kind under the level's colour set;
    // null for a kind without a picture.
    const char* GetTileImageName(int kind) const;

    // ======================================================== marking for removal
    // Sets off every resting black tile (a black bomb went off).
    void TriggerBlackTiles();
    // Marks one cell for a booster or a blast: resting playable tiles only. Returns true
    // when the cell was marked; bombs get bombState, other tiles the fading state.
    bool MarkTile(int cell, int bombState, int& points);
    // Marks cells with bombs alternating column / row blasts.
    void MarkTileAlternating(int cell, int& alternate, int& points);
    // Lists the resting tiles of the target's colour (all of them on a striped bomb) for
    // the bomb booster's lightning.
    void BuildMatchingTileList();
    // Keeps a score of the wave for the effects; one past kMaxScoreEvents is dropped.
    void AddScoreEvent(int points, int column, int row, int balloon, eBlast blast);

    // ================================================================ phrase
    // Sets the hidden phrase, one or two lines (each cut to kGoalLineSize - 1 characters), with
    // every slot still to fill; the letter pool and the display follow (DisplayGoalWords).
    void SetPhrase(const char* line1, const char* line2 = "");

    // ============================================================ letter pool
    // Fills the pool for a phrase: its letters first, shuffled into the level's window,
    // then random letters.
    void InitLetterPool(const char* text);
    // Letter of a draw r in 0 to 10,001 from the frequency table.
    static char GetLetterForDraw(int r);
    char GetRandomLetter();
    // The pool's next letter, round and round.
    char GetNextLetter();
    // A letter for a new tile one time in four, else 0.
    char GetRandomLetterFromPool();
    // Letter-pool window for a level (the span the phrase's letters are shuffled into).
    int GetLetterPoolWindow(int moves) const;

    // ============================================================ valid moves
    void ClearValidMoveList();
    void AddMoveToValidMoveList(int column1, int row1, int column2, int row2);
    bool IsMoveInValidMoveList(int column1, int row1, int column2, int row2) const;
    // Whether the scratch board shows a line of three or more.
    bool EvaluateScratchBoard() const;
    // Lists every neighbour swap that makes a line; returns how many make one (two bombs
    // side by side are listed but not counted).
    int BuildValidMoveList();
    // Whether a tile of kind could be swapped into cell without making a line there.
    bool IsSwapSafe(int kind, int cell) const;

    // ================================================================ grid
    int m_nColors = 0;
    int m_nWidth = kBoardColumns;
    int m_nHeight = kBoardRows;
    int m_nCells = kBoardCells;
    int m_nPlayableCells = 0;
    STileInfo m_sTiles[kBoardCells];
    int m_nSwapX1 = -1, m_nSwapY1 = -1; // swap cell A (first touched)
    int m_nSwapX2 = -1, m_nSwapY2 = -1; // swap cell B (its partner)
    bool m_bSwapFlag = false;           // a player swap is being evaluated
    int m_nTutorialMode = 0;            // the first game's prepared board is played

    // ========================================================== removal wave
    int m_nMultiplier = 1;
    int m_nMovePoints = 0; // points of the wave in progress, not yet in the score
    int m_nNumLightning = 0;
    SLightningTile m_sLightning[kBoardCells];
    int m_nTargetX = 4, m_nTargetY = 4; // lightning centre and booster target
    bool m_bSpecialPhase = false;       // the phrase is solved: the bombs left go off
    SScoreEvent m_sScoreEvents[kMaxScoreEvents] = {};
    int m_nNumScoreEvents = 0; // scores made and not yet shown

    // ================================================================ phrase
    char m_szCategoryName[64] = {};
    char m_szGoalLine1[kGoalLineSize] = {};
    char m_szGoalLine2[kGoalLineSize] = {};
    bool m_bRevealed[2][kGoalLineSize] = {};
    int m_nSlotsLeft = 0;
    int m_nDistinctLetters = 0;
    char m_szLetterPool[kLetterPoolSize] = {};
    int m_nPoolPos = 0;

    // =========================================================== valid moves
    int m_nNumValidMoves = 0;
    int m_nValidMoves[kMaxValidMoves][4] = {}; // column, row, column, row
    int m_nScratchBoard[kBoardCells] = {};
    bool m_bPairListed[kBoardCells][2] = {}; // listed pairs by first cell, right / down
    int m_nHintMove = 0;

private:
    // Whether the scratch board has a line of three or more through this cell.
    bool ScratchLineThrough(int cell) const;
};
