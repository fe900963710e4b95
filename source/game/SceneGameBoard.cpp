// The board's tiles on screen: tile sprites and their actions, swapping records with their
// sprites, clearing the board, and the fill of a new puzzle's board. The records and the
// picture-free rules are the board model's (GameBoard.cpp).
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "KvRandom.h"
#include "KvScreen.h"
#include "KvSpriteAnimation.h"
#include "Rules.h"
#include "KvUtils.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace
{

const int kTileTagBase = 256;

// The first game's board, which the tutorial walks through.
const int kTutorialKinds[kBoardCells] = {
    2, 0, 1, 3, 1, 4, 3, 1, 6, 0, 2, 1, 3, 2, 4, 2, 0, 6, 0, 1, 0, 2, 3, 2, 3, 2, 4,
    2, 0, 4, 3, 0, 1, 2, 3, 1, 0, 3, 1, 0, 3, 2, 4, 0, 1, 2, 0, 4, 1, 1, 4, 0, 3, 2,
    0, 1, 0, 2, 3, 0, 1, 1, 4, 2, 6, 1, 3, 3, 4, 2, 4, 1, 0, 1, 6, 2, 2, 3, 1, 0, 2,
};

struct STutorialLetter
{
    int nRow, nColumn;
    char cLetter;
};
const STutorialLetter kTutorialLetters[] = {
    {0, 8, 'B'}, {1, 2, 'Z'}, {1, 4, 'Y'}, {1, 6, 'Q'}, {1, 8, 'G'}, {2, 0, 'E'},
    {3, 1, 'P'}, {5, 0, 'L'}, {5, 3, 'A'}, {6, 6, 'S'}, {7, 1, 'R'}, {8, 2, 'K'},
};

// A picture as a child centred in parent; missing pictures are left out.
eng::Sprite* AddCentredPicture(eng::Node* parent, const char* path, int z)
{
    eng::Sprite* sprite = eng::Sprite::create(path);
    if (!sprite)
        return nullptr;
    const eng::Size& size = parent->getContentSize();
    sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sprite->setPosition(size.width * 0.5f, size.height * 0.5f);
    parent->addChild(sprite, z);
    return sprite;
}

} // namespace

void CSceneGame::SwapTiles(int cellA, int cellB)
{
    if (cellA == cellB || cellA < 0 || cellB < 0 || cellA >= kBoardCells || cellB >= kBoardCells)
        return;
    STileInfo t = m_sTiles[cellA];
    m_sTiles[cellA] = m_sTiles[cellB];
    m_sTiles[cellB] = t;
    for (int cell : {cellA, cellB})
    {
        FixTilePos(cell);
        if (eng::Node* node = m_sTiles[cell].pSprite)
            node->setPosition(GetPositionFromTilePos(ColumnOf(cell), RowOf(cell)));
    }
}

void CSceneGame::StopTileAction(STileInfo& tile)
{
    if (!tile.pAction)
        return;
    if (tile.pSprite)
        tile.pSprite->stopAction(tile.pAction);
    tile.pAction->release();
    tile.pAction = nullptr;
}

void CSceneGame::RunTileAction(STileInfo& tile, eng::Action* action)
{
    StopTileAction(tile);
    if (!action || !tile.pSprite)
        return;
    action->retain();
    tile.pAction = action;
    tile.pSprite->runAction(action);
}

eng::Node* CSceneGame::CreateTileBody(const char* path)
{
    eng::Node* node = (path && *path) ? eng::Sprite::create(path) : nullptr;
    if (!node)
    {
        node = eng::Node::create();
        if (!node)
            return nullptr;
        node->setContentSize(eng::Size(80.f, 80.f));
    }
    node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return node;
}

eng::Node* CSceneGame::CreateTile(int kind, int startColumn, int startRow, int column, int row)
{
    if (IsTileEmpty(column, row))
        return nullptr;
    const int cell = Cell(column, row);
    STileInfo& tile = m_sTiles[cell];
    const int below = (row < kBoardRows - 1) ? m_sTiles[cell + kBoardColumns].nKind : -1;

    if (kind < 0)
    {
        if (kind == -2)
            tile.cLetter = 0;
        else if (!m_nTutorialMode)
            tile.cLetter = GetRandomLetterFromPool();
        // A new tile never repeats the colour beneath it, which keeps refills from lining up
        // straight down.
        kind = KvRandomInt(m_nColors);
        while (m_nColors > 1 && kind == below)
            kind = KvRandomInt(m_nColors);
    }

    StopTileAction(tile);
    if (tile.pSprite)
    {
        tile.pSprite->removeFromParentAndCleanup(true);
        tile.pSprite = nullptr;
    }

    // The block or bomb picture is the tile's node; without it an empty node keeps the
    // tile's place so the board still plays.
    char path[320];
    path[0] = 0;
    if (const char* image = GetTileImageName(kind))
        std::snprintf(path, sizeof(path), "%s/%s", VeRev::g_szAppImageResDir, image);
    eng::Node* node = CreateTileBody(path);
    if (!node)
        return nullptr;
    node->setScale(VeRev::g_fContentScaleX);
    if (tile.cLetter)
    {
        std::snprintf(path, sizeof(path), "%s/letters/letter_white_%c.png", VeRev::g_szAppImageResDir,
                      tile.cLetter - 'A' + 'a');
        AddCentredPicture(node, path, 1);
    }
    if (kind >= kTileFirstBomb && kind <= kTileStripedBomb)
    {
        // The fuse spark that marks a bomb, in front of its letter.
        if (CKvSpriteAnimation* sparks = CKvSpriteAnimation::create("fx_sparks.plist", true, false))
        {
            const float at = static_cast<float>(KvRound(40.f * VeRev::g_fPosScaleX));
            sparks->setPosition(at, at);
            node->addChild(sparks, 2);
            sparks->play(kKvSpriteAnimPlayLoop, 15, -1);
        }
    }
    node->setPosition(GetPositionFromTilePos(startColumn, startRow));
    if (m_pTileLayer)
        m_pTileLayer->addChild(node, 0, cell + kTileTagBase);
    else
        addChild(node, kTileZOrder, cell + kTileTagBase);

    tile.nKind = kind;
    tile.nX = column;
    tile.nY = row;
    tile.nState = kTileRest;
    tile.nNextKind = -1;
    tile.pSprite = node;
    tile.pAction = nullptr;

    if (startColumn != column || startRow != row)
    {
        tile.nState = kTileFalling;
        const float seconds = static_cast<float>(std::abs(startRow - row)) * kFallSecondsPerRow;
        RunTileAction(tile, eng::MoveTo::create(seconds, GetPositionFromTilePos(column, row)));
    }
    return node;
}

bool CSceneGame::CreateBoardTiles()
{
    for (int row = 0; row < kBoardRows; ++row)
        for (int column = 0; column < kBoardColumns; ++column)
        {
            if (IsTileEmpty(column, row))
                continue;
            if (!CreateTile(m_sTiles[Cell(column, row)].nKind, column, row, column, row))
                return false;
        }
    return true;
}

void CSceneGame::ClearBoard()
{
    for (STileInfo& tile : m_sTiles)
    {
        StopTileAction(tile);
        if (tile.pSprite)
            tile.pSprite->removeFromParentAndCleanup(true);
        tile.Init();
    }
    KvPurgeData(kKvPurgeTextures | kKvPurgeFonts);
}

void CSceneGame::InitBoard()
{
    ClearPuzzleForReplay();
    m_nMoves = GetMovesForLevel(g_nCurrentCategory, g_nCurrentLevel, m_nDistinctLetters, m_nPlayableCells);
    m_nTargetScore =
        GetPointsForPuzzle(g_nCurrentCategory, g_nCurrentLevel, m_nDistinctLetters, m_nPlayableCells);
    m_nMultiplier = 1;
    CalcScoreThreshold();
    UpdateMoves();
    UpdateScore();
    UpdatePuzzles();

    // Records only: the sprites were removed by ClearBoard.
    std::memset(static_cast<void*>(m_sTiles), 0, sizeof(m_sTiles));

    if (g_bSeenTutorial[4])
    {
        for (int row = 0; row < kBoardRows; ++row)
        {
            int p1 = -1, p2 = -1; // colours of the last two tiles placed in this row
            for (int column = 0; column < kBoardColumns; ++column)
            {
                const int cell = Cell(column, row);
                STileInfo& tile = m_sTiles[cell];
                tile.nX = column;
                tile.nY = row;
                if (IsTileEmpty(column, row))
                {
                    tile.nKind = -1;
                    tile.nNextKind = -1;
                    tile.cLetter = 0;
                    continue;
                }
                int k = KvRandomInt(m_nColors);
                if (k == p1 && k == p2)
                    k = (k + 1) % m_nColors;
                if (row >= 2 && k == m_sTiles[cell - kBoardColumns].nKind &&
                    k == m_sTiles[cell - 2 * kBoardColumns].nKind)
                {
                    k = (k + 1) % m_nColors;
                    if (column >= 2 && k == m_sTiles[cell - 1].nKind && k == m_sTiles[cell - 2].nKind)
                        k = (k + 1) % m_nColors;
                }
                tile.nKind = k;
                tile.nNextKind = -1;
                tile.cLetter = GetRandomLetterFromPool();
                p2 = p1;
                p1 = k;
            }
        }
    }
    else
    {
        m_nWidth = 9;
        m_nHeight = 9;
        m_nCells = 81;
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            m_sTiles[cell].nKind = kTutorialKinds[cell];
            m_sTiles[cell].nNextKind = -1;
            m_sTiles[cell].cLetter = 0;
            FixTilePos(cell);
        }
        for (const STutorialLetter& l : kTutorialLetters)
            m_sTiles[Cell(l.nColumn, l.nRow)].cLetter = l.cLetter;
    }

    m_bSwapFlag = false;
    EvaluateBoard();
    // A new board the player cannot move on is reshuffled before it is shown (its tiles
    // have no pictures yet, so nothing slides): otherwise the puzzle would open on a board
    // that waits for a move that does not exist.
    if (BuildValidMoveList() == 0)
        ShuffleBoard();
    else
        m_nHintMove = KvRandomInt(m_nNumValidMoves);
}
