// The game screen played with the keyboard and with a game pad only: the board cursor, picking
// and swapping, the top bar's and the popups' buttons through the focus ring, and whole
// puzzles from the first move to the popup that follows.
#include "SceneFixture.h"

#include "engine/Navigation.h"

#include <cstring>
#include <string>

namespace
{

using scenefx::SceneFixture;

// The keys of one kind of input, by the names the test harness sends.
struct Controls
{
    const char* up;
    const char* down;
    const char* left;
    const char* right;
    const char* accept;
    bool pad;
};
const Controls kKeyboard = {"Up", "Down", "Left", "Right", "Return", false};
const Controls kPad = {"dpup", "dpdown", "dpleft", "dpright", "a", true};

void Press(SceneFixture& fx, const Controls& in, const char* key)
{
    if (in.pad)
        fx.harness().pressPadButton(key);
    else
        fx.harness().pressKey(key);
}

bool Waiting(eGameState s)
{
    return s == eGameState::Idle || s == eGameState::SolveAnother || s == eGameState::BuyMoves ||
           s == eGameState::LevelCompleteCoins || s == eGameState::ShowInGameHelp;
}

// Plays frames until the screen waits for the player (a popup once it has slid in).
eGameState Settle(SceneFixture& fx, int maxFrames = 4000)
{
    for (int i = 0; i < maxFrames && (!Waiting(fx.game->GetState()) || !fx.game->IsPopupSettled()); ++i)
        fx.Frames();
    fx.Frames(); // a popup's buttons take the focus on the next frame
    return fx.game->GetState();
}

// Moves the cursor onto a cell with the direction keys.
void CursorTo(SceneFixture& fx, const Controls& in, int column, int row)
{
    for (int i = 0; i < 2 * (kBoardColumns + kBoardRows) && fx.probe().CursorX() != column; ++i)
        Press(fx, in, fx.probe().CursorX() < column ? in.right : in.left);
    for (int i = 0; i < 2 * (kBoardColumns + kBoardRows) && fx.probe().CursorY() != row; ++i)
        Press(fx, in, fx.probe().CursorY() < row ? in.down : in.up);
}

// The valid move that reveals the most letters of the phrase, else the first.
const int* ChooseMove(SceneFixture& fx)
{
    CGameBoard& b = fx.board();
    const int* best = nullptr;
    int bestReveals = -1;
    for (int i = 0; i < b.m_nNumValidMoves; ++i)
    {
        const int* m = b.m_nValidMoves[i];
        int reveals = 0;
        for (int k = 0; k < 2; ++k)
        {
            const char letter = b.m_sTiles[Cell(m[2 * k], m[2 * k + 1])].cLetter;
            for (const char* line : {b.m_szGoalLine1, b.m_szGoalLine2})
                if (letter && std::strchr(line, letter))
                    ++reveals;
        }
        if (reveals > bestReveals)
        {
            best = m;
            bestReveals = reveals;
        }
    }
    return best;
}

// One move from the valid-move list by keys alone: to the tile, pick it, push it over.
void PlayMove(SceneFixture& fx, const Controls& in, const int* m)
{
    CursorTo(fx, in, m[0], m[1]);
    Press(fx, in, in.accept);
    ASSERT_EQ(fx.game->GetState(), eGameState::SelectedFirst);
    const char* toward = m[2] > m[0] ? in.right : m[2] < m[0] ? in.left : m[3] > m[1] ? in.down : in.up;
    Press(fx, in, toward);
}

// A whole puzzle by keys: moves until it is solved or the moves run out. Returns the state
// the screen then waits in.
eGameState PlayPuzzle(SceneFixture& fx, const Controls& in, int* movesMade)
{
    *movesMade = 0;
    Press(fx, in, in.left); // the first key brings the cursor into view
    EXPECT_TRUE(fx.probe().BoardCursor()->isVisible());
    eGameState state = Settle(fx);
    while (state == eGameState::Idle)
    {
        const int* m = ChooseMove(fx);
        if (!m)
            return state;
        const int before = fx.probe().Moves();
        PlayMove(fx, in, m);
        state = Settle(fx);
        if (state == eGameState::Idle)
        {
            EXPECT_EQ(fx.probe().Moves(), before - 1) << "a valid move by keys uses one move";
        }
        ++*movesMade;
        if (*movesMade > 60)
            break;
    }
    return state;
}

void WholePuzzleThenTheNextByKeys(const Controls& in)
{
    SceneFixture fx(1, 0, eng::Backend::Null, 7);
    ASSERT_TRUE(fx.Start());
    int moves = 0;
    const eGameState end = PlayPuzzle(fx, in, &moves);
    EXPECT_GT(moves, 3);
    ASSERT_EQ(end, eGameState::SolveAnother) << "the keys solve the phrase";
    EXPECT_EQ(fx.board().m_nSlotsLeft, 0);
    // The popup's button has the focus ring: accept goes on to the next puzzle.
    eng::MenuItem* focused = eng::FocusNavigator::getInstance()->getFocusedItem();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->getParent(), fx.probe().PopupMenu());
    EXPECT_FALSE(fx.probe().BoardCursor()->isVisible()) << "no cursor under a popup";
    Press(fx, in, in.accept);
    EXPECT_EQ(Settle(fx), eGameState::Idle);
    EXPECT_EQ(fx.probe().PuzzleIndex(), 1);
    Press(fx, in, in.right);
    EXPECT_TRUE(fx.probe().BoardCursor()->isVisible()) << "the board has the keys again";
}

} // namespace

TEST(Keys, AWholePuzzleWithTheKeyboardOnly)
{
    WholePuzzleThenTheNextByKeys(kKeyboard);
}

TEST(Keys, AWholePuzzleWithPadEventsOnly)
{
    WholePuzzleThenTheNextByKeys(kPad);
}

TEST(Keys, TheCursorMovesOverOpenCellsAndPicksAndPutsBack)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    eng::TestHarness& h = fx.harness();
    EXPECT_FALSE(fx.probe().BoardCursor()->isVisible()) << "no cursor before a key";
    h.pressKey("Up");
    EXPECT_TRUE(fx.probe().BoardCursor()->isVisible());
    EXPECT_EQ(fx.probe().CursorX(), 4) << "it starts in the board's middle and the first key only shows it";
    EXPECT_EQ(fx.probe().CursorY(), 4);
    for (int i = 0; i < 12; ++i)
        h.pressKey("Left");
    EXPECT_EQ(fx.probe().CursorX(), 0) << "the edge holds it";
    // Cells the layout leaves out are stepped over.
    g_nGameBoard[Cell(0, 3)] = 0;
    g_nGameBoard[Cell(0, 2)] = 0;
    h.pressKey("Up");
    EXPECT_EQ(fx.probe().CursorY(), 1);
    g_nGameBoard[Cell(0, 3)] = g_nGameBoard[Cell(0, 2)] = 1;
    // Pick, then accept again: the tile goes back, no move used.
    const int moves = fx.probe().Moves();
    h.pressKey("Return");
    EXPECT_EQ(fx.game->GetState(), eGameState::SelectedFirst);
    EXPECT_TRUE(fx.probe().BoardCursorPicked()->isVisible());
    EXPECT_FALSE(fx.probe().BoardCursor()->isVisible());
    h.pressKey("Space");
    fx.Frames();
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
    EXPECT_EQ(fx.probe().Moves(), moves);
    // A swap that makes no line goes back and costs nothing.
    fx.Load({}); // rows that never line up
    const std::string top = fx.RowOf(0);
    CursorTo(fx, kKeyboard, 0, 0);
    h.pressKey("Return");
    h.pressKey("Right");
    EXPECT_EQ(Settle(fx), eGameState::Idle);
    EXPECT_EQ(fx.probe().Moves(), moves);
    EXPECT_EQ(fx.RowOf(0), top);
    // A pick on the edge ignores the arrow that leads off the board.
    h.pressKey("Return");
    h.pressKey("Up");
    EXPECT_EQ(fx.game->GetState(), eGameState::SelectedFirst);
}

TEST(Keys, TabTakesTheKeysToTheTopBarAndTheRolloutThenBack)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    eng::TestHarness& h = fx.harness();
    eng::FocusNavigator* nav = eng::FocusNavigator::getInstance();
    h.pressKey("Right");
    EXPECT_TRUE(nav->isShowingFocus(fx.game));
    h.pressKey("Tab");
    ASSERT_NE(nav->getFocusedItem(), nullptr);
    EXPECT_EQ(nav->getFocusedItem()->getTag(), kTagHudMenu) << "the menu button, top left";
    EXPECT_FALSE(fx.probe().BoardCursor()->isVisible());
    h.pressKey("Return");
    ASSERT_TRUE(fx.RunUntil(eGameState::ShowMenu, 120));
    fx.Frames();
    ASSERT_NE(nav->getFocusedItem(), nullptr);
    EXPECT_EQ(nav->getFocusedItem()->getParent(), fx.probe().SettingsMenu()) << "the rollout's buttons";
    h.pressKey("Escape"); // the back key closes the rollout
    EXPECT_EQ(Settle(fx), eGameState::Idle);
    h.pressKey("Down");
    EXPECT_TRUE(nav->isShowingFocus(fx.game)) << "the board has the keys again";
    EXPECT_TRUE(fx.probe().BoardCursor()->isVisible());
}

TEST(Keys, TheFreeBoosterIsChosenAimedAndSetOffWithTheKeys)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    eng::TestHarness& h = fx.harness();
    fx.probe().Moves() = 10;
    fx.probe().MeterPercent() = 100;
    fx.game->EnableUI();
    h.pressKey("Tab"); // the menu button
    h.pressKey("Tab"); // the full meter's button, top right
    ASSERT_NE(eng::FocusNavigator::getInstance()->getFocusedItem(), nullptr);
    EXPECT_EQ(eng::FocusNavigator::getInstance()->getFocusedItem()->getTag(), kTagHudFreeBooster);
    h.pressKey("Return");
    fx.Frames();
    ASSERT_EQ(fx.game->GetState(), eGameState::PlaceBooster);
    EXPECT_TRUE(eng::FocusNavigator::getInstance()->isShowingFocus(fx.game)) << "pressed: the board aims";
    EXPECT_EQ(fx.probe().CursorX(), fx.board().m_nTargetX) << "the cursor is the aim";
    const int x = fx.board().m_nTargetX, y = fx.board().m_nTargetY;
    h.pressKey("Left");
    h.pressKey("Down");
    EXPECT_EQ(fx.board().m_nTargetX, x - 1);
    EXPECT_EQ(fx.board().m_nTargetY, y + 1);
    EXPECT_EQ(fx.game->GetState(), eGameState::PlaceBooster);
    h.pressKey("Return");
    EXPECT_TRUE(fx.game->GetState() == eGameState::ActivateBoosterEnter ||
                fx.game->GetState() == eGameState::ActivateBooster);
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));
    EXPECT_EQ(fx.probe().Moves(), 9) << "using a booster takes a move";
}

TEST(Keys, ALessonIsPlayedWithTheKeys)
{
    SceneFixture fx;
    g_bSeenTutorial[4] = false; // the first game ever, with its lessons
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(fx.probe().TutorialStep() > 0);
    for (int i = 0; i < 240 && fx.probe().TutorialCells()[0][0] < 0; ++i)
        fx.Frames();
    const int ax = fx.probe().TutorialCells()[0][0], ay = fx.probe().TutorialCells()[0][1];
    const int bx = fx.probe().TutorialCells()[1][0], by = fx.probe().TutorialCells()[1][1];
    ASSERT_GE(ax, 0);
    const int step = fx.probe().TutorialStep();
    fx.harness().pressKey("Left"); // shows the cursor, on the lesson's tile
    EXPECT_EQ(fx.probe().CursorX(), ax);
    EXPECT_EQ(fx.probe().CursorY(), ay);
    fx.harness().pressKey("Return");
    fx.harness().pressKey(bx > ax ? "Right" : bx < ax ? "Left" : by > ay ? "Down" : "Up");
    EXPECT_GT(fx.probe().TutorialStep(), step) << "the lesson's swap made by keys";
    EXPECT_TRUE(fx.game->GetState() == eGameState::SwapTilesEnter ||
                fx.game->GetState() == eGameState::SwapTiles);
    // Away from the next lesson's tile, accept brings the cursor back to it.
    for (int i = 0;
         i < 600 && (fx.probe().TutorialCells()[0][0] < 0 || fx.game->GetState() != eGameState::Idle); ++i)
        fx.Frames();
    ASSERT_GE(fx.probe().TutorialCells()[0][0], 0);
    const int cx = fx.probe().TutorialCells()[0][0], cy = fx.probe().TutorialCells()[0][1];
    CursorTo(fx, kKeyboard, cx == 0 ? 1 : 0, cy);
    fx.harness().pressKey("Return");
    EXPECT_EQ(fx.probe().CursorX(), cx);
    EXPECT_EQ(fx.probe().CursorY(), cy);
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle) << "a cell the lesson does not show is not picked";
}

TEST(Keys, PicturesOfTheCursorAndTheRing)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, 1200, 700);
    ASSERT_TRUE(fx.Start());
    fx.harness().pressKey("Right");
    fx.harness().pressKey("Right");
    EXPECT_TRUE(fx.Screenshot("keys_cursor.png"));
    fx.harness().pressKey("Return");
    EXPECT_TRUE(fx.Screenshot("keys_picked.png"));
    fx.harness().pressKey("Return");
    fx.harness().pressKey("Tab");
    EXPECT_TRUE(fx.Screenshot("keys_ring_on_menu_button.png"));
}
