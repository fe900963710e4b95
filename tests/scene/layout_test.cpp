// The game screen's layout: the board frame's pieces, the top bar for each star row, the
// buttons of each situation, and pictures of the screen in each phase (written to
// test-output/ for a look).
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "engine/ParticleSystem.h"

#include "KvSpriteAnimation.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using scenefx::HavePictures;
using scenefx::SceneFixture;

namespace
{

// Board layouts ('#' open, '.' closed) and the piece expected at chosen cells.
struct PieceCase
{
    // Streamed into the failure message, so a failing case can be told from the others that run in
    // the same loop.
    const char* name;
    // Nine strings of nine characters, read as rows[r][column], with row 0 at the top of the
    // board. A shorter string would put the reading loop on or past its terminator.
    const char* rows[9];
    // The cell to ask about and the number GetBoardPiece must give for it. 0 stands for the plain
    // piece, which also serves a cell that fits none of the corner or edge shapes.
    int column, row, piece;
};

// The numbers run in groups: 1 to 4 are outer corners, 5 to 8 straight edges, 9 to 12 inner
// corners. An inner corner comes from a closed diagonal neighbour: with cell (3, 3) closed, the
// open cell (4, 4) gets 9. With (5, 3) closed as well, 10 would fit too, but 9 is expected, so the
// order in which the shapes are tried matters. The last two cases close both sides of the cell,
// which no single edge piece can draw, and expect 0.
const PieceCase kPieceCases[] = {
    {"full board, top-left corner",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     0,
     0,
     1},
    {"full board, top-right corner",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     8,
     0,
     2},
    {"full board, bottom-left corner",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     0,
     8,
     3},
    {"full board, bottom-right corner",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     8,
     8,
     4},
    {"full board, bottom edge",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     4,
     8,
     5},
    {"full board, left edge",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     0,
     4,
     6},
    {"full board, right edge",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     8,
     4,
     7},
    {"full board, top edge",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     4,
     0,
     8},
    {"full board, inside",
     {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
      "#########"},
     4,
     4,
     0},
    {"hole up-left: inner top-left",
     {"#########", "#########", "#########", "###.#####", "#########", "#########", "#########", "#########",
      "#########"},
     4,
     4,
     9},
    {"hole up-right: inner top-right",
     {"#########", "#########", "#########", "#####.###", "#########", "#########", "#########", "#########",
      "#########"},
     4,
     4,
     10},
    {"hole down-left: inner bottom-left",
     {"#########", "#########", "#########", "#########", "#########", "###.#####", "#########", "#########",
      "#########"},
     4,
     4,
     11},
    {"hole down-right: inner bottom-right",
     {"#########", "#########", "#########", "#########", "#########", "#####.###", "#########", "#########",
      "#########"},
     4,
     4,
     12},
    {"two holes: upper-left wins",
     {"#########", "#########", "#########", "###.#.###", "#########", "#########", "#########", "#########",
      "#########"},
     4,
     4,
     9},
    {"one-cell-wide column: plain",
     {"....#....", "....#....", "....#....", "....#....", "....#....", "....#....", "....#....", "....#....",
      "....#...."},
     4,
     4,
     0},
    {"lone cell: plain",
     {".........", ".........", ".........", ".........", "....#....", ".........", ".........", ".........",
      "........."},
     4,
     4,
     0},
};

} // namespace

// One started scene serves all the cases. Each layout is written straight into g_nGameBoard and
// GetBoardPiece is asked at once, so the answer has to come from the current contents of the array
// and not from pieces chosen when the scene was built.
TEST(Layout, TheBoardFrameFollowsTheOpenCells)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    for (const PieceCase& c : kPieceCases)
    {
        // Both loops cover the full board, so nothing of the previous case's layout is left. The
        // text is indexed row first, while Cell takes the column first.
        for (int r = 0; r < kBoardRows; ++r)
            for (int col = 0; col < kBoardColumns; ++col)
                g_nGameBoard[Cell(col, r)] = c.rows[r][col] == '#' ? 1 : 0;
        // An EXPECT, so one wrong piece does not hide the results of the cases after it.
        EXPECT_EQ(fx.game->GetBoardPiece(c.column, c.row), c.piece) << c.name;
    }
}

// The board's see-through cell pieces tile the board in windows whose scale rounds the cell
// centres unevenly: each piece meets its neighbours with no gap and no overlap (either shows
// as a line across the board).
TEST(Layout, TheBoardsCellPiecesMeetWithoutSeamsAtAnyScale)
{
    // All three windows have the same 3:4 shape (660 / 880 = 612 / 816 = 600 / 800 = 0.75), so
    // only the scale differs between the passes, not the arrangement of the screen.
    for (const auto& window : {std::make_pair(660, 880), std::make_pair(612, 816), std::make_pair(600, 800)})
    {
        // The window size is fixed when the fixture is made, so each size needs a scene of its
        // own.
        SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, window.first, window.second);
        ASSERT_TRUE(fx.Start());
        // Filled with the world rectangles of the sprites whose texture path contains "/board/".
        // The order of the game's children is kept, and the checks below depend on it.
        std::vector<eng::Rect> pieces;
        for (eng::Node* child : fx.game->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child))
                if (sprite->getTexture() &&
                    sprite->getTexture()->getPath().find("/board/") != std::string::npos)
                    pieces.push_back(sprite->worldBoundingBox());
        // This must stop the test: the loops below index the list up to the last cell, and a
        // missing piece would make them read past its end.
        ASSERT_EQ(pieces.size(), static_cast<size_t>(kBoardCells)) << window.first << "x" << window.second;
        for (int row = 0; row < kBoardRows; ++row)
            for (int column = 0; column < kBoardColumns; ++column)
            {
                // The sprites carry no cell number here, so the piece of a cell is found by
                // position alone. This holds only while the board sprites are added to the scene
                // in Cell order.
                const eng::Rect& piece = pieces[static_cast<size_t>(Cell(column, row))];
                const std::string where = std::to_string(window.first) + "x" + std::to_string(window.second) +
                                          ", cell " + std::to_string(column) + "," + std::to_string(row);
                // Each seam is tested once, from the cell on its left or above it; the last column
                // and the last row have no further neighbour to meet.
                if (column + 1 < kBoardColumns)
                {
                    // The difference is checked in both directions, so a gap and an overlap both
                    // fail. The tolerance is a hundredth of a pixel, enough for float error but
                    // not for a centre rounded to a whole pixel.
                    EXPECT_NEAR(piece.getMaxX(), pieces[static_cast<size_t>(Cell(column + 1, row))].getMinX(),
                                0.01f)
                        << where;
                }
                if (row + 1 < kBoardRows)
                {
                    // World y grows upwards while row numbers grow downwards, so the lower edge of
                    // this piece has to meet the upper edge of the piece in the next row.
                    EXPECT_NEAR(piece.getMinY(), pieces[static_cast<size_t>(Cell(column, row + 1))].getMaxY(),
                                0.01f)
                        << where;
                }
            }
    }
}

// Levels share three arrangements, and the cases take both ends of each group: 0 and 9, 10 and 19,
// 20 and 35. A limit moved by one level, say 10 counted with the first group, would then show as a
// wrong position.
TEST(Layout, StarMarksAndTheScoreSitWhereTheLevelsRowPutsThem)
{
    struct Case
    {
        int level;
        // Design x of the three marks from left to right; the third stays at 653 in all the
        // arrangements.
        int stars[3];
        // Design x of the score label, which is placed in a gap between marks: 570 lies between
        // 487 and 653, and 383 lies left of 452.
        int score;
    } cases[] = {{0, {383, 487, 653}, 570},  {9, {383, 487, 653}, 570},  {10, {418, 522, 653}, 587},
                 {19, {418, 522, 653}, 587}, {20, {452, 556, 653}, 383}, {35, {452, 556, 653}, 383}};
    for (const Case& c : cases)
    {
        // The level is given when the scene is made, so each case builds a new one.
        SceneFixture fx(1, c.level);
        ASSERT_TRUE(fx.Start());
        for (int i = 0; i < 3; ++i)
        {
            // Only x is compared, so the y handed to DesignToScreen is a filler. The comparison is
            // exact, without a tolerance, so the scene must reach its position by the same
            // conversion.
            EXPECT_EQ(fx.probe().StarDark()[i]->getPositionX(), CSceneGame::DesignToScreen(c.stars[i], 0).x)
                << "level " << c.level << " star " << i;
            // The lit star must lie exactly over its dark one, or lighting it would seem to move
            // the mark.
            EXPECT_EQ(fx.probe().StarLight()[i]->getPositionX(), fx.probe().StarDark()[i]->getPositionX());
        }
        EXPECT_EQ(fx.probe().ScoreLabel()->getPositionX(), CSceneGame::DesignToScreen(c.score, 0).x)
            << c.level;
    }
}

// The window rectangle a node's picture covers.
eng::Rect WindowRect(eng::Node* node)
{
    // The content size is in the node's own units; scale and the parents' positions come in only
    // through the conversion of the two opposite corners below.
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0.f, 0.f));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
    // The smaller coordinate and the absolute difference keep the size positive even if a negative
    // scale swaps the corners. Two corners are enough only for a node that is not rotated.
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// The largest score a puzzle shows stays between the star pictures of every row, in windows of
// three shapes, also at the height of its pop.
TEST(Layout, TheLargestScoreFitsBetweenTheStarsOfEveryRow)
{
    // A 3:4 window, a wide one and a tall one of 1:2, because the horizontal and vertical room
    // differ between them.
    const std::pair<int, int> shapes[] = {{648, 864}, {1280, 720}, {480, 960}};
    // One level from each of the three star arrangements.
    for (const auto& shape : shapes)
        for (int level : {0, 10, 20})
        {
            SCOPED_TRACE(testing::Message() << shape.first << "x" << shape.second << ", level " << level);
            // The measurements need only node geometry, so the test still runs on the null
            // backend; the offscreen one is needed for the screenshot alone.
            SceneFixture fx(1, level, HavePictures() ? eng::Backend::Offscreen : eng::Backend::Null, 99,
                            shape.first, shape.second);
            ASSERT_TRUE(fx.Start());
            // Written directly into the game's score, so no moves have to be played; UpdateScore
            // then carries it to the label.
            fx.probe().Score() = 999999;
            fx.game->UpdateScore();
            // The first pass measures right after the update, while the label is popping, and the
            // second after 30 frames, when it is at rest. So popFrame 0 is the pop and 1 the rest,
            // as the messages below say.
            for (int popFrame = 0; popFrame < 2; ++popFrame)
            {
                const eng::Rect score = WindowRect(fx.probe().ScoreLabel());
                for (int i = 0; i < 3; ++i)
                {
                    const eng::Rect star = WindowRect(fx.probe().StarDark()[i]);
                    // The label has to lie wholly to one side of the star. Half a pixel of slack
                    // absorbs rounding at the edges.
                    EXPECT_TRUE(score.getMaxX() <= star.getMinX() + 0.5f ||
                                score.getMinX() >= star.getMaxX() - 0.5f)
                        << "star " << i << (popFrame ? " at rest" : " in the pop");
                }
                // Being clear of the stars is not enough, since the label could still run out at
                // the far side; 308 and 666 are the design limits it has to keep within.
                EXPECT_GE(score.getMinX(), CSceneGame::DesignToScreen(308, 0).x - 0.5f);
                EXPECT_LE(score.getMaxX(), CSceneGame::DesignToScreen(666, 0).x + 0.5f);
                fx.Frames(30);
            }
            EXPECT_EQ(fx.probe().ScoreLabel()->getString(), "999999");
            // Readable: at least half its size.
            EXPECT_GE(fx.probe().ScoreLabel()->getScaleX(), 0.5f * VeRev::g_fCommonScaleX);
            // One picture for each window shape is enough, so only the middle star arrangement is
            // saved.
            if (HavePictures() && level == 10)
            {
                const std::string name = "scene_score_" + std::to_string(shape.first) + "x" +
                                         std::to_string(shape.second) + ".png";
                EXPECT_TRUE(fx.Screenshot(name.c_str()));
            }
        }
}

// The booster the meter earns grows from the middle of the boost window, never from the
// window's corner, and the empty window shows a mark of what comes there.
TEST(Layout, TheEarnedBoosterGrowsInTheBoostWindowsMiddle)
{
    // The meter, the preview and the window are measured in world coordinates, so the position
    // checks also run on the null backend; only the pixel check and the pictures need drawing.
    SceneFixture fx(1, 0, HavePictures() ? eng::Backend::Offscreen : eng::Backend::Null, 99, 648, 864);
    ASSERT_TRUE(fx.Start());
    eng::Node* window = fx.probe().BoosterWindow();
    eng::Node* preview = fx.probe().MeterPreview();
    ASSERT_TRUE(window && preview);
    const eng::Rect w = WindowRect(window);
    // The window's well: a circle of 30 units round (44, 42) of its 88 units from the top-left.
    const float unit = w.size.width / 88.f;
    // The well's centre is given from the top-left while world y grows upwards, hence the
    // subtraction from the top edge. For a window drawn 66 pixels wide a unit is 0.75, so the
    // centre lies 33 pixels right of the left edge and 31.5 below the top.
    const eng::Vec2 well(w.getMinX() + 44.f * unit, w.getMaxY() - 42.f * unit);
    if (HavePictures())
    {
        // Empty: the well has a light mark inside, not only its dark fill.
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(fx.harness().capture(rgba, width, height));
        int light = 0;
        // A square of 31 by 31 pixels, 961 in all, round the centre of the well.
        for (int dy = -15; dy <= 15; ++dy)
            for (int dx = -15; dx <= 15; ++dx)
            {
                // The captured rows are counted from the top and world y from the bottom, so y is
                // mirrored: in a picture 864 high, world y 800 is row 63. Each pixel takes four
                // bytes, which gives the factor 4 in the index below.
                const int x = static_cast<int>(well.x) + dx, y = height - 1 - (static_cast<int>(well.y) + dy);
                const uint8_t* p =
                    &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                // The comparison adds 1 or 0. The mean is a whole-number division, so channels
                // adding up to 452 give 150 and do not count, while 453 gives 151 and does.
                light += (p[0] + p[1] + p[2]) / 3 > 150;
            }
        EXPECT_GT(light, 40) << "the empty boost window reads as a slot, not a missing picture";
        EXPECT_TRUE(fx.Screenshot("scene_boost_empty.png"));
    }
    for (int percent : {1, 50, 99})
    {
        // Cleared so that the fill reached for the previous percentage does not carry over into
        // this one.
        fx.probe().MeterPercent() = 0;
        // Multiplying before dividing keeps small percentages: a span of 1000 at 1 percent gives
        // 10, whereas 1 / 100 taken first would be 0.
        fx.probe().Score() = fx.probe().MeterStart() + fx.probe().MeterSpan() * percent / 100;
        fx.probe().UpdateBoosterMeter(); // the fill, then its picture
        fx.probe().UpdateBoosterMeter();
        ASSERT_TRUE(preview->isVisible()) << percent;
        const eng::Rect r = WindowRect(preview);
        // The centre is checked at 1, 50 and 99 percent. A picture that grew from a corner would
        // have its centre near that corner at 1 percent and move as it fills.
        EXPECT_NEAR(r.getMidX(), well.x, 1.5f) << percent << "%: grows from the middle";
        EXPECT_NEAR(r.getMidY(), well.y, 1.5f * unit + 1.f) << percent << "%";
        EXPECT_GE(r.getMinX(), w.getMinX() - 0.5f) << percent << "%: inside the window";
        EXPECT_LE(r.getMaxX(), w.getMaxX() + 0.5f) << percent;
        EXPECT_LE(r.getMaxY(), w.getMaxY() + 0.5f) << percent;
    }
    if (HavePictures())
    {
        EXPECT_TRUE(fx.Screenshot("scene_boost_growing.png"));
    }
}

TEST(Layout, TheTopBarShowsTheButtonsOfTheSituation)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    // A child that is missing or is not a menu item gives null, and the loop below stops the test
    // on that before any button is dereferenced.
    auto item = [&](int tag)
    { return dynamic_cast<eng::MenuItem*>(fx.probe().HudMenu()->getChildByTag(tag)); };
    for (int tag : {kTagHudMenu, kTagHudCancel, kTagHudActivate, kTagHudFreeBooster})
        ASSERT_NE(item(tag), nullptr) << tag;
    // Playing, meter below full: the menu button only.
    fx.probe().MeterPercent() = 40;
    // EnableUI is what chooses the buttons, from the meter's percentage and g_nCurrentBooster.
    // Changing either value shows nothing until it is called, so each situation below sets the
    // value first.
    fx.game->EnableUI();
    EXPECT_TRUE(item(kTagHudMenu)->isVisible());
    EXPECT_FALSE(item(kTagHudCancel)->isVisible());
    EXPECT_FALSE(item(kTagHudActivate)->isVisible());
    EXPECT_FALSE(item(kTagHudFreeBooster)->isVisible());
    // Under a popup the meter button shows, disabled, whatever the meter.
    fx.game->DisableUI();
    EXPECT_TRUE(item(kTagHudFreeBooster)->isVisible());
    EXPECT_FALSE(item(kTagHudFreeBooster)->isEnabled());
    EXPECT_FALSE(item(kTagHudMenu)->isEnabled());
    // The meter is still at 40, so the button that the popup brought up has to go away again.
    fx.game->EnableUI();
    EXPECT_FALSE(item(kTagHudFreeBooster)->isVisible());
    // A full meter offers the free booster.
    fx.probe().MeterPercent() = 100;
    fx.game->EnableUI();
    EXPECT_TRUE(item(kTagHudFreeBooster)->isVisible());
    EXPECT_TRUE(item(kTagHudFreeBooster)->isEnabled());
    // Placing a booster: cancel at the left, activate at the right.
    g_nCurrentBooster = 3;
    // The meter is still full here, yet the choice of buttons has to follow the booster being
    // placed: the menu button gives way to the other two.
    fx.game->EnableUI();
    EXPECT_FALSE(item(kTagHudMenu)->isVisible());
    EXPECT_TRUE(item(kTagHudCancel)->isVisible());
    EXPECT_TRUE(item(kTagHudActivate)->isVisible());
    // The pictures carry consecutive tags in the order of the booster types, and only the one for
    // type 3 may show.
    for (int i = 0; i < kNumBoosterTypes; ++i)
        EXPECT_EQ(fx.game->getChildByTag(kTagDashBooster + i)->isVisible(), i == 3)
            << "booster window picture " << i;
    // -1 means that no booster is being placed; 0 could not say that, since it is a valid type.
    g_nCurrentBooster = -1;
    fx.game->EnableUI();
    EXPECT_FALSE(fx.game->getChildByTag(kTagDashBooster + 3)->isVisible());
}

TEST(Layout, CloudsDriftAndStartOverFromTheLeft)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    eng::Node* cloud = fx.probe().Clouds()[0];
    ASSERT_NE(cloud, nullptr);
    const float y = cloud->getPositionY();
    // The two steps lie on either side of the restart: after 27.9 seconds the cloud is still short
    // of design x 963, and after 28.1 it must be left of 0. A drift of another length would fail
    // the second check.
    fx.Seconds(27.9f);
    EXPECT_LT(cloud->getPositionX(), CSceneGame::DesignToScreen(963, 0).x);
    fx.Seconds(0.2f);
    EXPECT_LT(cloud->getPositionX(), CSceneGame::DesignToScreen(0, 0).x) << "back at the restart point";
    // The restart may change x only, so the height is compared exactly with the one read at the
    // start.
    EXPECT_EQ(cloud->getPositionY(), y);
}

// Pictures of each phase, written for a look; each must show the layout's pictures.
TEST(Layout, PicturesOfEachPhase)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    // The phases below share this one scene, and each begins in the state the previous one ended
    // in, so their order cannot be changed freely.
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    ASSERT_TRUE(fx.Start());
    fx.Frames(30);
    EXPECT_TRUE(fx.Screenshot("scene_start.png"));
    // The board frame and the phrase box are drawn, not the black of an empty screen.
    const eng::Vec2 centre = GetPositionFromTilePos(4, 4);
    const eng::Color4B board =
        fx.harness().pixelAt(static_cast<int>(centre.x) + 40, static_cast<int>(centre.y) + 40);
    // The sum of three channels, out of 765. A black screen gives 0, so 60 asks only that
    // something is drawn at that point.
    EXPECT_GT(board.r + board.g + board.b, 60);

    // A cascade: a matching move, a few frames in.
    fx.Load({"0 0 1 0 2 3 4 2 3", "3 4 0 4 3 4 3 4 3", "1 2 0 1 2 0 1 2 0"});
    // With a single move left, the swipe below uses it up, which leads to the BuyMoves state
    // awaited further down.
    fx.probe().Moves() = 1;
    fx.SetPhrase("QQQQQ QQQQ");
    // Columns 2 and 3 of row 0 change places, so "0 0 1 0" becomes "0 0 0 1" and three equal tiles
    // stand side by side.
    fx.Swipe(2, 0, 3, 0);
    fx.Frames(14);
    EXPECT_TRUE(fx.Screenshot("scene_cascade.png"));

    ASSERT_TRUE(fx.RunUntil(eGameState::BuyMoves));
    fx.Seconds(0.85f);
    EXPECT_TRUE(fx.Screenshot("scene_out_of_moves.png"));
    // Set before the tap so that the purchase meets a known balance; going back to Idle shows that
    // it went through.
    g_nNumCoins = 50;
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagBuyMoves)));
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));

    fx.Load({"0 0a 1 0 2 3 4 2 3"});
    // A phrase of one letter, which the tile written "0a" carries. The swipe puts that tile into a
    // match, so this single move solves the puzzle.
    fx.SetPhrase("A");
    fx.probe().Moves() = 4;
    fx.Swipe(2, 0, 3, 0);
    ASSERT_TRUE(fx.RunUntil(eGameState::SolveAnother));
    fx.Seconds(0.85f);
    EXPECT_TRUE(fx.Screenshot("scene_solve_another.png"));
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagNextPuzzle)));
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));

    // Moved to the last puzzle of the level, so solving the same board again leads to the level's
    // end and not to the offer of another puzzle.
    fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
    fx.Load({"0 0a 1 0 2 3 4 2 3"});
    fx.SetPhrase("A");
    fx.probe().Moves() = 2;
    fx.Swipe(2, 0, 3, 0);
    ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteAnim));
    fx.Seconds(0.5f);
    EXPECT_TRUE(fx.Screenshot("scene_level_complete_anim.png"));
    // Cut the celebration short: the popup follows once the animation stops.
    if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(fx.probe().LevelCompleteAnim()))
        anim->stop();
    // The stopped animation gives way to the popup, and the wait is given a far larger limit than
    // the other waits.
    ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteCoins, 4000));
    fx.Seconds(0.9f);
    EXPECT_TRUE(fx.Screenshot("scene_level_complete.png"));

    // The notice is brought up by hand here, outside the normal flow: the state is put back, the
    // old popup is removed, and PendingState names where to go on once the notice is closed, which
    // the wait for Idle below relies on.
    fx.game->SetState(eGameState::Idle);
    fx.game->DestroyLevelCompletePopup();
    fx.probe().PendingState() = eGameState::IdleEnter;
    fx.game->ShowInGameHelpPopup(kHelpPopupFirstBooster);
    fx.game->SetState(eGameState::ShowInGameHelp);
    fx.Frames(2);
    EXPECT_TRUE(fx.Screenshot("scene_booster_notice.png"));
    ASSERT_TRUE(fx.Tap(fx.probe().HelpPopupMenu()->getChildByTag(kTagHelpClose)));
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));

    fx.harness().pressBack();
    fx.Frames(2);
    EXPECT_TRUE(fx.Screenshot("scene_quit.png"));
}

// The same pixels just above the board are read before the move and while the new tiles are on
// their way in. Whatever else could alter them is stopped or hidden, so a difference has to come
// from a tile.
TEST(Layout, TilesFallingIntoTheBoardDoNotShowAboveIt)
{
    // Three tiles of row 0 go and three new ones fall in from above the board; on their way
    // they are drawn only inside the board, never over the strip of the top bar above it.
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    for (const auto& size : {std::pair<int, int>{768, 1024}, std::pair<int, int>{612, 816}})
    {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, size.first, size.second);
        ASSERT_TRUE(fx.Start());
        // The swipe turns "0 0 1 0" into "0 0 0 1", so columns 0 to 2 of row 0 are cleared. These
        // are the three columns that the strip watches.
        fx.Load({"0 0 1 0 2 3 4 2 3", "0 1 2 0 1 2 0 1 2", "1 2 0 1 2 0 1 2 0"});
        // The top edge of the board in world pixels: the centre of a cell in row 0 plus half a
        // tile at the window's scale.
        const int top = static_cast<int>(GetPositionFromTilePos(0, 0).y) +
                        KvRound(static_cast<float>(kTilePitch / 2) * VeRev::g_fPosScaleX);
        // Three columns, seven offsets from -30 to 30 and two heights above the edge, 3 and 12
        // pixels, make 42 samples. They come in the same order at each call, so two results can be
        // compared index by index.
        auto strip = [&fx, top]()
        {
            std::vector<eng::Color4B> row;
            for (int column = 0; column < 3; ++column)
                for (int dx = -30; dx <= 30; dx += 10)
                    for (int up : {3, 12})
                        row.push_back(fx.harness().pixelAt(
                            static_cast<int>(GetPositionFromTilePos(column, 0).x) + dx, top + up));
            return row;
        };
        // The clouds and the menu button's pulse hold still, so only the tiles could change.
        for (eng::Node* cloud : fx.probe().Clouds())
            if (cloud)
                cloud->stopAllActions();
        for (eng::Node* button : fx.probe().HudMenu()->getChildren())
            button->stopAllActions();
        // Read only after the actions are stopped, or the drift of a cloud could pass for a tile.
        const std::vector<eng::Color4B> before = strip();
        fx.Swipe(2, 0, 3, 0);
        ASSERT_TRUE(fx.RunUntil(eGameState::MoveTiles, 200));
        fx.Frames(2); // the new tiles one row above the board, on their way in
        // The removal's sparkles and points fly where they like; only the tiles are judged.
        for (eng::Node* child : fx.game->getChildren())
            if (dynamic_cast<eng::ParticleSystem*>(child))
                child->setVisible(false);
        // An entry may have no label, so the pointer is tested first.
        for (const auto& balloon : fx.probe().Balloons())
            if (balloon.pLabel)
                balloon.pLabel->setVisible(false);
        // Counts samples, not amounts: channel differences adding up to exactly 40 are taken as
        // noise, and 41 counts as one changed pixel.
        int changed = 0;
        const std::vector<eng::Color4B> during = strip();
        for (size_t i = 0; i < before.size(); ++i)
            changed += std::abs(before[i].r - during[i].r) + std::abs(before[i].g - during[i].g) +
                           std::abs(before[i].b - during[i].b) >
                       40;
        EXPECT_EQ(changed, 0) << "of " << before.size() << " pixels above the board";
        char name[64];
        std::snprintf(name, sizeof(name), "scene_refill_%dx%d.png", size.first, size.second);
        EXPECT_TRUE(fx.Screenshot(name));
    }
}

// The clouds are put right over the logo, the spot is read with them and again without them, and
// both readings must agree. That shows the cover without knowing what the logo looks like.
TEST(Layout, TheCloudsNeverShowOverTheMenuRollout)
{
    // The clouds drift between the back and the front pictures; over the rollout, its front
    // picture covers them, logo and all.
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, 612, 816);
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(scenefx::OpenRollout(fx));
    // Negative because the rollout lies left of the play screen in design units. -467 comes into
    // view only once the opened rollout has moved the layer to the right.
    constexpr int logoX = -607 + 140, logoY = 60; // over the logo's letters
    for (eng::Node* cloud : fx.probe().Clouds())
    {
        ASSERT_NE(cloud, nullptr);
        // A running drift would move the cloud away from the logo again.
        cloud->stopAllActions();
        cloud->setPosition(CSceneGame::DesignToScreen(logoX, logoY));
    }
    // Nine rows of 17 samples, 153 in all, ten pixels apart.
    auto patch = [&fx]()
    {
        std::vector<eng::Color4B> pixels;
        // The layer has been moved by the slide, and pixelAt needs window positions, so the point
        // goes through the layer's own conversion. Without that the samples would miss the logo.
        const eng::Vec2 at = fx.game->convertToWorldSpace(CSceneGame::DesignToScreen(logoX, logoY));
        for (int dy = -40; dy <= 40; dy += 10)
            for (int dx = -80; dx <= 80; dx += 10)
                pixels.push_back(
                    fx.harness().pixelAt(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy));
        return pixels;
    };
    const std::vector<eng::Color4B> withClouds = patch();
    for (eng::Node* cloud : fx.probe().Clouds())
        cloud->setVisible(false);
    const std::vector<eng::Color4B> without = patch();
    // Here a difference of 1 in any channel counts, as nothing but the clouds' visibility was
    // changed between the readings.
    int differing = 0;
    for (size_t i = 0; i < without.size(); ++i)
        differing += withClouds[i].r != without[i].r || withClouds[i].g != without[i].g ||
                     withClouds[i].b != without[i].b;
    EXPECT_EQ(differing, 0) << "pixels of " << without.size() << " that a cloud changes";
}
