// The level-layout reader: header, comments, zero numbering, missing files, and layouts
// that declare more than the board holds.

#include "GameTestSupport.h"

#include "Globals.h"
#include "Rules.h"

#include <cstdio>

namespace
{

class LevelLayout : public tqtest::GameTest
{
protected:
    void WriteLayout(int n, const std::string& text)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "assets/levels/level_%03d.txt", n);
        WriteAsset(name, text);
    }
    // Fills the board with a marker so a test sees every cell LoadLevel touched.
    static void Scribble()
    {
        for (int& cell : g_nGameBoard)
            cell = 77;
    }
};

TEST_F(LevelLayout, ReadsRowsAndNumbersEmptyCells)
{
    WriteLayout(7, "// level seven\n"
                   "\n"
                   "9,9   // columns, rows\n"
                   "0,1,1,1,1,1,1,1,0\n"
                   "1,1,1,1,1,1,1,1,1 // full row\n"
                   "// a comment line is no row\n"
                   "1,1,1,1,1,1,1,1,1\n"
                   "1,1,1,1,1,1,1,1,1\n"
                   "1,1,1,1,1,1,1,1,1\n"
                   "1,1,1,1,1,1,1,1,1\n"
                   "1,1,1,1,1,1,1,1,1\n"
                   "1,1,1,1,1,1,1,1,1\n"
                   "0,0,1,1,1,1,1,1,1\r\n");
    Scribble();
    EXPECT_TRUE(LoadLevel(7));
    EXPECT_EQ(g_nGameBoard[0], -1);
    EXPECT_EQ(g_nGameBoard[8], -2);
    EXPECT_EQ(g_nGameBoard[9], 1);
    EXPECT_EQ(g_nGameBoard[72], -3);
    EXPECT_EQ(g_nGameBoard[73], -4);
    EXPECT_EQ(g_nGameBoard[80], 1);
    EXPECT_EQ(GetNumBoardCells(), 81 - 4);
}

TEST_F(LevelLayout, SmallLayoutStoresByItsOwnWidth)
{
    WriteLayout(2, "3,1\n1,0,1\n");
    Scribble();
    LoadLevel(2);
    EXPECT_EQ(g_nGameBoard[0], 1);
    EXPECT_EQ(g_nGameBoard[1], -1);
    EXPECT_EQ(g_nGameBoard[2], 1);
    EXPECT_EQ(g_nGameBoard[3], 1); // untouched cells keep the full-board code

    WriteLayout(3, "3,2\n1,0,1\n0,5,x\n");
    LoadLevel(3);
    EXPECT_EQ(g_nGameBoard[3], -2); // the second zero
    EXPECT_EQ(g_nGameBoard[4], 5);  // other numbers are kept as they are
    EXPECT_EQ(g_nGameBoard[5], -3); // text that is not a number counts as 0
}

TEST_F(LevelLayout, LineBreakAloneIsARowButReadingStopsAtTheRowCount)
{
    WriteLayout(4, "2,2\n1,1\n\n1,1\n");
    LoadLevel(4);
    EXPECT_EQ(g_nGameBoard[0], 1);
    EXPECT_EQ(g_nGameBoard[1], 1);
    EXPECT_EQ(g_nGameBoard[2], -1); // the empty line is row 1 with a single 0
    EXPECT_EQ(g_nGameBoard[3], 1);
    EXPECT_EQ(g_nGameBoard[4], 1); // the third line is past the row count
}

TEST_F(LevelLayout, MissingEmptyOrHeaderlessFilesGiveAFullBoard)
{
    WriteLayout(5, "");
    WriteLayout(6, "// only comments\n\n   \n");
    for (int n : {5, 6, 99})
    {
        Scribble();
        EXPECT_TRUE(LoadLevel(n));
        EXPECT_EQ(GetNumBoardCells(), 81) << n;
    }
}

TEST_F(LevelLayout, OversizedLayoutsNeverWriteOutsideTheBoard)
{
    // The sanitizer build's red zones around the board catch any write outside it.
    const std::string longRow = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"12 columns by 12 rows",
         []
         {
             std::string t = "12,12\n";
             for (int r = 0; r < 12; ++r)
                 t += "0,0,0,0,0,0,0,0,0,0,0,0\n";
             return t;
         }()},
        {"rows longer than declared",
         [&]
         {
             std::string t = "9,9\n";
             for (int r = 0; r < 9; ++r)
                 t += longRow;
             return t;
         }()},
        {"huge header", "100000,100000\n" + longRow + longRow},
        {"negative header", "-9,-9\n0,0,0\n"},
        {"81 columns, 2 rows", "81,2\n" + longRow + longRow},
    };
    for (const auto& c : cases)
    {
        WriteLayout(8, c.text);
        Scribble();
        LoadLevel(8);
        int touched = 0;
        for (int cell : g_nGameBoard)
            if (cell != 77)
                ++touched;
        EXPECT_EQ(touched, 81) << c.what;
        for (int cell : g_nGameBoard)
            EXPECT_TRUE(cell == 1 || cell < 0) << c.what;
    }
}

TEST_F(LevelLayout, FullBoardBeforeTheSpecialTilesTutorial)
{
    WriteLayout(1, "9,9\n0,0,0,0,0,0,0,0,0\n");
    g_bSeenTutorial[4] = false;
    Scribble();
    LoadLevelLayout(0);
    EXPECT_EQ(GetNumBoardCells(), 81);

    g_bSeenTutorial[4] = true;
    LoadLevelLayout(30); // level 30 shares layout 1
    EXPECT_EQ(GetNumBoardCells(), 72);
    g_bSeenTutorial[4] = false;
}

} // namespace
