// The board model: cell geometry, empty cells, swapping records, tile images per colour
// set, tile creation, the tutorial board and the fill of a new board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BoardFixture.h"
#include "Rules.h"
#include "VeRev.h"
#include "engine/Node.h"

using boardfx::BoardFixture;
using boardfx::FirstRows;
using boardfx::Rows;

// Drives the board model through a fixture that loads a board from rows of text tokens, calls the
// game's own operations on it, then compares the tile records, or their text dump, with the
// expected result. The tile record and its sprite are checked together, because a cell's kind,
// letter, state and node have to move and vanish as one. The layout, level, scale and tutorial
// flag are globals shared between tests, so tests set the ones they depend on, and several put
// them back at the end. A new board comes from ClearBoard followed by InitBoard, with the tutorial
// flag deciding between the fixed board and a random fill.
TEST(BoardModel, CellCentresOnScreen)
{
    g_nBoardX = 4;
    g_nBoardY = 934;
    // At scale 1 the first centre lies 44 in from the origin and cells are 84 apart: column 8
    // gives 4 + 44 + 8 * 84 = 720, row 8 gives 934 - 44 - 672 = 218. Rows count downwards while y
    // grows upwards.
    VeRev::g_fPosScaleX = 1.f;
    EXPECT_EQ(GetPositionFromTilePos(0, 0), eng::Vec2(48, 890));
    EXPECT_EQ(GetPositionFromTilePos(8, 8), eng::Vec2(720, 218));
    // The scale applies to the offset and not to the board origin: cell (1, 1) is (44 + 84) * 0.5
    // = 64 from the corner, and 4 and 934 stay as they are.
    VeRev::g_fPosScaleX = 0.5f;
    EXPECT_EQ(GetPositionFromTilePos(1, 1), eng::Vec2(4 + 64, 934 - 64));
    VeRev::g_fPosScaleX = 1.f;
}

TEST(BoardModel, CellsOutsideTheBoardOrTheLayoutAreEmpty)
{
    BoardFixture fx;
    fx.Load({"0 . 2 0 1 2 0 1 2"});
    struct Case
    {
        int column, row;
        bool empty;
    } cases[] = {{-1, 0, true}, {9, 0, true},  {0, 9, true}, {0, -1, true},
                 {1, 0, true},  {0, 0, false}, {8, 8, false}};
    for (const Case& c : cases)
        EXPECT_EQ(fx.board().IsTileEmpty(c.column, c.row), c.empty) << c.column << "," << c.row;
    // The arguments are kind, start column and row, then target column and row. Column 1 of the
    // top row is the hole in the loaded text, so the call must return null and leave the record
    // without a sprite.
    EXPECT_EQ(fx.game->CreateTile(3, 1, 0, 1, 0), nullptr) << "no tile in a hole";
    EXPECT_EQ(fx.board().m_sTiles[1].pSprite, nullptr);
}

TEST(BoardModel, SwapTilesExchangesRecordsAndPlacesSpritesAtOnce)
{
    BoardFixture fx;
    fx.Load({"0a 1 2 0 1 2 0 1 !2b"});
    eng::Node* a = fx.board().m_sTiles[0].pSprite;
    eng::Node* b = fx.board().m_sTiles[8].pSprite;
    // Kind, letter and sprite travel to the other cell, but nX keeps naming the cell that holds
    // the record. No actions are stepped before the position check, so the move has to be
    // immediate.
    fx.game->SwapTiles(0, 8);
    EXPECT_EQ(FirstRows(fx.Kinds(), 1), "!2 1 2 0 1 2 0 1 0");
    EXPECT_EQ(FirstRows(fx.Letters(), 1), "B-------A");
    EXPECT_EQ(fx.board().m_sTiles[0].pSprite, b);
    EXPECT_EQ(fx.board().m_sTiles[8].nX, 8);
    EXPECT_EQ(a->getPosition(), GetPositionFromTilePos(8, 0));
    // Swapping a cell with itself must leave the record intact.
    fx.game->SwapTiles(3, 3);
    EXPECT_EQ(FirstRows(fx.Kinds(), 1), "!2 1 2 0 1 2 0 1 0");
}

TEST(BoardModel, TileImagesFollowTheLevelsColourSet)
{
    // With five colours the level picks the set: level 7 uses set 1 and level 11 set 5. With six
    // colours level 7 still starts with blue. A bomb's kind is its block's kind plus 8, so 8 is
    // the bomb of slot 0 and 14 the black one (6 + 8).
    struct Case
    {
        int colours, level, kind;
        const char* image;
    } cases[] = {
        {6, 7, 0, "blocks/block_blue.png"},    {5, 7, 0, "blocks/block_green.png"}, // set 1 starts with green
        {5, 7, 5, "blocks/block_blue.png"},                                         // ...and ends with blue
        {5, 11, 0, "blocks/block_yellow.png"}, // set 5 starts with yellow
        {5, 0, 4, "blocks/block_red.png"},     {5, 7, 8, "bombs/bomb_green.png"},
        {5, 3, 6, "blocks/block_black.png"},   {5, 3, 14, "bombs/bomb_black.png"},
        {6, 3, 15, "bombs/bomb_rainbow.png"},
    };
    BoardFixture fx;
    for (const Case& c : cases)
    {
        fx.board().m_nColors = c.colours;
        g_nCurrentLevel = c.level;
        EXPECT_STREQ(fx.board().GetTileImageName(c.kind), c.image)
            << c.colours << " colours, level " << c.level;
    }
    // Kind 7 has no block picture, though 7 + 8 = 15 is the rainbow bomb.
    EXPECT_EQ(fx.board().GetTileImageName(7), nullptr);
    g_nCurrentLevel = 0;
}

TEST(BoardModel, CreateTileDropsFromItsStartAndKeepsTheLetterOfAGivenKind)
{
    BoardFixture fx;
    fx.Load({"_ 1 2 0 1 2 0 1 2", "3q 4 3 4 3 4 3 4 3"});
    // The letter is put into the record before the tile exists; an explicit kind must carry it
    // over to the new tile.
    fx.board().m_sTiles[0].cLetter = 'M';
    // The tile starts two rows above the board and falls to row 0, so its node has to be at row -2
    // until actions are stepped.
    eng::Node* node = fx.game->CreateTile(2, 0, -2, 0, 0);
    ASSERT_NE(node, nullptr);
    const STileInfo& t = fx.board().m_sTiles[0];
    EXPECT_EQ(t.nKind, 2);
    EXPECT_EQ(t.cLetter, 'M');
    EXPECT_EQ(t.nState, kTileFalling);
    EXPECT_EQ(node->getPosition(), GetPositionFromTilePos(0, -2));
    EXPECT_EQ(node->getTag(), 256);
    fx.StepActions(20);
    EXPECT_EQ(fx.game->ProcessTiles(), 0);
    EXPECT_EQ(node->getPosition(), GetPositionFromTilePos(0, 0));

    // Kind -2 clears the letter and draws a colour other than the one beneath.
    fx.game->CreateTile(-2, 0, 0, 0, 0);
    // The tile beneath, in row 1, is kind 3, which is why 3 is the one colour ruled out here.
    // Start and target are the same cell, so the tile skips the falling state.
    EXPECT_EQ(fx.board().m_sTiles[0].cLetter, 0);
    EXPECT_NE(fx.board().m_sTiles[0].nKind, 3);
    EXPECT_EQ(fx.board().m_sTiles[0].nState, kTileRest) << "made in place: no move";
}

TEST(BoardModel, TheFirstGameUsesTheTutorialBoard)
{
    BoardFixture fx;
    g_bSeenTutorial[4] = false;
    // Every cell is opened so that no hole left by an earlier layout cuts into the fixed board.
    for (int& code : g_nGameBoard)
        code = 1;
    fx.game->InitBoard();
    EXPECT_EQ(FirstRows(fx.Kinds(), 2), Rows({"2 0 1 3 1 4 3 1 K", "0 2 1 3 2 4 2 0 K"}));
    EXPECT_EQ(fx.Letters(), Rows({"--------B", "--Z-Y-Q-G", "E--------", "-P-------", "---------",
                                  "L--A-----", "------S--", "-R-------", "--K------"}));
    EXPECT_GT(fx.board().m_nNumValidMoves, 0);
}

TEST(BoardModel, ANewBoardIsFilledFromThePoolAndAvoidsLinesOfThree)
{
    for (long seed : {1L, 2L, 3L, 4L})
    {
        BoardFixture fx(seed);
        // Without this flag InitBoard would lay out the tutorial board instead of a random one.
        g_bSeenTutorial[4] = true;
        fx.Load({". 0 0 0 0 0 0 0 .", ". 0 0 0 0 0 0 0 ."});
        for (int cell = 0; cell < kBoardCells; ++cell)
            fx.board().m_sTiles[cell].cLetter = 0;
        // With one letter throughout the pool, any other letter found on the board must have come
        // from somewhere else.
        std::memset(fx.board().m_szLetterPool, 'Q', sizeof(fx.board().m_szLetterPool));
        fx.game->ClearBoard();
        fx.game->InitBoard();
        int letters = 0, lines = 0;
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardColumns; ++c)
            {
                const STileInfo& t = fx.board().m_sTiles[Cell(c, r)];
                if (g_nGameBoard[Cell(c, r)] != 1)
                {
                    EXPECT_EQ(t.nKind, -1);
                    continue;
                }
                EXPECT_GE(t.nKind, 0);
                EXPECT_LT(t.nKind, 5);
                if (t.cLetter)
                {
                    EXPECT_EQ(t.cLetter, 'Q');
                    ++letters;
                }
                // Looks only to the left, so it counts horizontal lines. The c >= 2 test keeps the
                // two lookups in the same row, and a hole's kind of -1 cannot equal a filled
                // cell's kind.
                if (c >= 2 && t.nKind == fx.board().m_sTiles[Cell(c, r) - 1].nKind &&
                    t.nKind == fx.board().m_sTiles[Cell(c, r) - 2].nKind)
                    ++lines;
            }
        // The four holes leave at most 77 cells, a quarter of which is about 19, so the limits
        // leave wide room for chance.
        EXPECT_GT(letters, 5) << "about one tile in four carries a letter";
        EXPECT_LT(letters, 35);
        EXPECT_EQ(lines, 0) << "seed " << seed;
        EXPECT_EQ(fx.probe().Score(), 0);
        EXPECT_EQ(fx.board().m_nMultiplier, 1);
        g_bSeenTutorial[4] = false;
    }
}

TEST(BoardModel, ClearBoardRemovesEveryTile)
{
    BoardFixture fx;
    fx.Load({});
    // The tiles live in the board's own clipped node.
    eng::Node* tiles = fx.board().m_sTiles[0].pSprite->getParent();
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(tiles->hasClippingRect());
    const size_t children = tiles->getChildrenCount();
    fx.game->ClearBoard();
    EXPECT_EQ(tiles->getChildrenCount(), children - 81);
    for (const STileInfo& t : fx.board().m_sTiles)
    {
        EXPECT_EQ(t.nKind, -1);
        EXPECT_EQ(t.pSprite, nullptr);
    }
}

TEST(BoardModel, EveryNewBoardHasAMoveOnTheSmallestLayouts)
{
    // A random fill of a small layout now and then leaves no swap that makes a line; the
    // player would face a board without a move and no reshuffle. Such a fill is shuffled
    // before the board is shown. Layouts 26 (a cross of 45 cells) and 27 (63 cells) with six
    // colours, as the later levels play them.
    BoardFixture fx;
    g_bSeenTutorial[4] = true;
    for (int layout : {26, 27})
    {
        ASSERT_TRUE(LoadLevel(layout));
        for (long seed = 1; seed <= 3000; ++seed)
        {
            // Reseeding for each board ties a failure to the seed in its message.
            srand48(seed);
            fx.game->ClearBoard();
            fx.board().m_nColors = 6;
            fx.game->InitBoard();
            // Read before the list is rebuilt, so the value checked is the one InitBoard left
            // behind. It is an index into the move list and must be below the move count.
            const int hint = fx.board().m_nHintMove;
            ASSERT_GT(fx.board().BuildValidMoveList(), 0) << "layout " << layout << " seed " << seed;
            EXPECT_GE(hint, 0);
            EXPECT_LT(hint, fx.board().m_nNumValidMoves);
            for (int cell = 0; cell < kBoardCells; ++cell)
            {
                if (g_nGameBoard[cell] == 1)
                {
                    // A shuffle during InitBoard must finish with its tiles at rest, not sliding
                    // to new cells.
                    ASSERT_EQ(fx.board().m_sTiles[cell].nState, kTileRest) << "nothing slides on a new board";
                }
            }
        }
    }
}
