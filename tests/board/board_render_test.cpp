// The board drawn off-screen with the generated pictures: each kind shows its own picture
// at its cell, letters over the block, nothing in holes. Writes board.png to the build's
// test-output folder for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "TestOutput.h"
#include "BoardFixture.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/TestHarness.h"

namespace
{

// Puts a bare board screen into an off-screen window and hands the tests its model, so they can
// fill cells by hand, have nodes built from them and read pixels back. The model comes first:
// CreateBoardTiles() builds from what m_sTiles and g_nGameBoard hold at that moment. The layout
// and level settings are globals shared with other tests, so the constructor sets the ones it
// relies on. The harness has to outlive the nodes, which is why the drawing tests end with
// ClearBoard() while this object still exists.
struct Rendered
{
    eng::TestHarness harness;
    CSceneGame* game = nullptr;

    Rendered() : harness(768, 1024, eng::Backend::Offscreen)
    {
        g_bSeenTutorial[4] = false;
        g_nCurrentCategory = 1;
        g_nCurrentLevel = 0;
        eng::Scene* scene = eng::Scene::create();
        game = CSceneGame::createBoardOnly();
        scene->addChild(game);
        harness.run(scene);
        board().m_nColors = 5;
    }
    // The screen's board model.
    CGameBoard& board() const { return Probe(game).Board(); }
};

bool HavePictures()
{
    struct stat st;
    // One block picture stands for the whole generated set; stat() gives 0 only when the path
    // exists.
    return stat((std::string(TQ_BINARY_DIR) + "/assets/images/hi/blocks/block_blue.png").c_str(), &st) == 0;
}

} // namespace

TEST(BoardRender, KindsShowTheirPicturesAtTheirCells)
{
    if (!HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    Rendered r;
    // Row 0 holds one of each sort of tile and a hole at column 8. Row 1 puts letters on columns 0
    // to 5 only.
    const char* rows[9] = {"0 1 2 3 4 K !0 * .", "0a 1b 2c 3d 4e Kz !4 !K .", "3 4 3 4 3 4 3 4 3",
                           "1 2 0 1 2 0 1 2 0",  "4 3 4 3 4 3 4 3 4",         "0 1 2 0 1 2 0 1 2",
                           "3 4 3 4 3 4 3 4 3",  "1 2 0 1 2 0 1 2 0",         "4 3 4 3 4 3 4 3 4"};
    for (int row = 0; row < kBoardRows; ++row)
    {
        auto tokens = boardfx::Tokens(rows[row]);
        for (int c = 0; c < kBoardColumns; ++c)
        {
            int kind;
            char letter;
            ASSERT_TRUE(boardfx::ParseToken(tokens[c], kind, letter));
            // ParseToken() gives -2 for a hole and -1 for an empty cell. Both become nKind -1
            // below, so only this layout code keeps them apart.
            g_nGameBoard[Cell(c, row)] = kind == -2 ? 0 : 1;
            STileInfo& t = r.board().m_sTiles[Cell(c, row)];
            t.Init();
            t.nKind = kind < 0 ? -1 : kind;
            t.cLetter = letter;
        }
    }
    ASSERT_TRUE(r.game->CreateBoardTiles());
    r.harness.step(2);

    r.harness.saveScreenshot(tqtest::TestOutputPath("board.png"));

    // Reads 20 points right of and above the cell's position, away from its middle.
    auto at = [&](int column, int row)
    {
        const eng::Vec2 p = GetPositionFromTilePos(column, row);
        return r.harness.pixelAt(static_cast<int>(p.x) + 20, static_cast<int>(p.y) + 20);
    };
    const eng::Color4B blue = at(0, 0), green = at(1, 0), red = at(4, 0), black = at(5, 0), hole = at(8, 0);
    // Channels are compared with each other, not with exact values, so shading in the pictures may
    // change.
    EXPECT_GT(blue.b, blue.r) << "slot 0 of colour set 0 is blue";
    EXPECT_GT(green.g, green.r);
    EXPECT_GT(red.r, red.b);
    EXPECT_LT(black.r + black.g + black.b, blue.r + blue.g + blue.b);
    EXPECT_EQ(hole.r + hole.g + hole.b, 0) << "nothing drawn in a hole";
    // Columns 6 and 7 are bombs without a letter, and their sprites must have a child as well.
    // Column 8 is a hole and is left out.
    for (int c = 0; c < 8; ++c)
        EXPECT_NE(r.board().m_sTiles[Cell(c, 1)].pSprite->getChildrenCount(), 0u) << "letter over tile " << c;
    r.game->ClearBoard();
}

TEST(BoardRender, ABombBlastShowsItsStripAndScoreBalloon)
{
    if (!HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    Rendered r;
    for (int& code : g_nGameBoard)
        code = 1;
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        STileInfo& t = r.board().m_sTiles[cell];
        t.Init();
        // Neighbours differ by one modulo 5, so no two touching tiles share a colour and no line
        // can form by itself.
        t.nKind = (RowOf(cell) + ColumnOf(cell)) % 5;
    }
    // Kind 10 is the bomb of colour slot 2 (8 + 2).
    r.board().m_sTiles[Cell(4, 4)].nKind = 10;
    ASSERT_TRUE(r.game->CreateBoardTiles());
    ASSERT_TRUE(r.game->CreateTextBalloons());
    ASSERT_TRUE(r.game->CreateBombAnims());
    // Stops here on a null first strip, since the checks below dereference it.
    ASSERT_NE(Probe(r.game).BombAnims()[0], nullptr);
    // Setting the state by hand fires the bomb without a swap.
    r.board().m_sTiles[Cell(4, 4)].nState = kTileRowBomb;
    r.game->SetState(eGameState::SquashEnter);
    // Six frames of 0.01 s: far enough for the effects to have started, too early for them to have
    // ended.
    for (int i = 0; i < 6; ++i)
    {
        r.harness.step(1, 0.01f);
        r.game->update(0.01f);
    }
    EXPECT_TRUE(Probe(r.game).BombAnims()[0]->isVisible()) << "the row strip plays";
    EXPECT_TRUE(Probe(r.game).Balloons()[0].pLabel->isVisible()) << "the blast's points rise";
    r.harness.saveScreenshot(tqtest::TestOutputPath("board_blast.png"));
    // Three more seconds let the strip, the balloon and the explosion count run out.
    for (int i = 0; i < 300; ++i)
    {
        r.harness.step(1, 0.01f);
        r.game->update(0.01f);
    }
    EXPECT_FALSE(Probe(r.game).BombAnims()[0]->isVisible()) << "the strip hides after its last frame";
    EXPECT_FALSE(Probe(r.game).Balloons()[0].pLabel->isVisible());
    EXPECT_EQ(Probe(r.game).NumExplosions(), 0);
    r.game->ClearBoard();
}

TEST(BoardRender, PhraseSlotsSitUnderTheBoardAndRevealLetters)
{
    if (!HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    Rendered r;
    g_nGoalDisplayScale = 75; // what the start-up picks for a 768 x 1024 window
    std::snprintf(r.board().m_szCategoryName, sizeof(r.board().m_szCategoryName), "Foods");
    r.board().SetPhrase("BANANA", "SPLIT");
    r.game->DisplayGoalWords();
    // Six slots for BANANA and five for SPLIT.
    EXPECT_EQ(r.board().m_nSlotsLeft, 11);
    // A sits three times in BANANA and not in SPLIT, so one call fills three slots: 11 - 3 = 8.
    EXPECT_TRUE(r.game->CheckLetterWithGoal('A'));
    EXPECT_EQ(r.board().m_nSlotsLeft, 8);
    r.harness.stepSeconds(0.5f);
    r.harness.saveScreenshot(tqtest::TestOutputPath("board_phrase.png"));
    // The revealed slot is white, an unrevealed one is the slot picture.
    const eng::Vec2 shown = r.game->GetGoalSlotPosition(0, 1, 6);
    // Slot 1 of the first line is a revealed A, slot 0 the B that is still hidden.
    const eng::Vec2 hidden = r.game->GetGoalSlotPosition(0, 0, 6);
    EXPECT_LT(shown.y, GetPositionFromTilePos(0, 8).y - 42) << "below the board";
    // A point well inside the slot, whatever size the rows were given to fit the box.
    const int in = static_cast<int>(80.f * Probe(r.game).SlotScale() * 0.3f);
    const eng::Color4B a = r.harness.pixelAt(static_cast<int>(shown.x) - in, static_cast<int>(shown.y) + in);
    const eng::Color4B b =
        r.harness.pixelAt(static_cast<int>(hidden.x) - in, static_cast<int>(hidden.y) + in);
    EXPECT_GT(a.r + a.g + a.b, b.r + b.g + b.b);
    EXPECT_GT(r.game->GetGoalSlotPosition(1, 0, 5).y - 30.f * Probe(r.game).SlotScale(), 0.f)
        << "the second line is on screen";
    // The scale is a global that outlives this test, so it is put back for the ones that follow.
    g_nGoalDisplayScale = 100;
}
