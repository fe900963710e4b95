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
};

// A tile struck by lightning (striped bomb, bomb booster).
struct SLightningTile
{
    int nX, nY, nCell;
};

// Screen position of a cell centre; one shared point, valid until the next call.
const eng::Vec2& GetPositionFromTilePos(int column, int row);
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
