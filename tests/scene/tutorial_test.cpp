// The new-player tutorials: the scripted first game walked through by the swaps it asks
// for, the touches it refuses, skip during a cascade, quitting midway, the bubble
// factories, and the level-complete tip and where it lies.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "KvSpriteAnimation.h"
#include "engine/Label.h"
#include "SceneFixture.h"
#include "TutorialBubbles.h"

using scenefx::SceneFixture;

namespace
{

const int kSwapSteps[] = {2, 5, 8, 11, 14, 17, 20, 23};

// A fixture whose player has never played.
struct NewPlayer : SceneFixture
{
    explicit NewPlayer(eng::Backend backend = eng::Backend::Null) : SceneFixture(1, 0, backend)
    {
        g_bSeenTutorial[4] = false;
    }
};

bool IsSwapStep(int step)
{
    for (int s : kSwapSteps)
        if (s == step)
            return true;
    return step == 26;
}

// Frames until the tutorial waits for the player (a swap or okay).
bool RunUntilLesson(SceneFixture& fx, int maxFrames = 3000)
{
    for (int i = 0; i < maxFrames; ++i)
    {
        if (fx.game->GetState() == eGameState::Idle && IsSwapStep(fx.probe().TutorialStep()))
            return true;
        fx.Frames();
    }
    return false;
}

bool MaskOpen(CSceneGame* game, int column, int row)
{
    eng::Node* square = Probe(game).TutorialMask()->getChildByTag(kTagTutorialMask + Cell(column, row));
    return square && !square->isVisible();
}

eng::Node* TutorialButton(CSceneGame* game, int tag)
{
    return Probe(game).TutorialMenu()->getChildByTag(tag);
}

std::string BubbleText(eng::Node* bubble)
{
    for (eng::Node* child : bubble->getChildren())
        if (eng::BitmapLabel* label = dynamic_cast<eng::BitmapLabel*>(child))
            return label->getString();
    return "<none>";
}

// The swap the hand shows: the cells under its fingertip at the two ends of its slide, the
// start first. Watches one whole back-and-forth.
struct SHandMove
{
    int c1, r1, c2, r2;
    bool onCells;                // both ends inside their cells, not off the board or on a border
    bool alongSwipe;             // the hand points along its slide, not across it at another pair
    eng::Vec2 slide;             // from the start of the slide to its end
    eng::Vec2 pointing;          // from the middle of the hand to its fingertip
    std::vector<eng::Vec2> path; // the fingertip frame by frame
};

SHandMove WatchHand(SceneFixture& fx)
{
    std::vector<eng::Vec2> points;
    eng::Vec2 pointing;           // from the middle of the hand to its fingertip
    for (int i = 0; i < 100; ++i) // 1.67 s, a little over one slide there and back
    {
        points.push_back(fx.probe().TutorialFingertip());
        const eng::Node* hand = fx.probe().TutorialPointer();
        const eng::Size size = hand->getContentSize();
        const eng::Vec2 middle = hand->convertToWorldSpace(eng::Vec2(size.width / 2.f, size.height / 2.f));
        pointing = eng::Vec2(points.back().x - middle.x, points.back().y - middle.y);
        fx.Frames();
    }
    size_t a = 0, b = 0;
    float best = -1.f;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
        {
            const float dx = points[i].x - points[j].x, dy = points[i].y - points[j].y;
            if (dx * dx + dy * dy > best)
            {
                best = dx * dx + dy * dy;
                a = i;
                b = j;
            }
        }
    auto near = [&](size_t k)
    {
        const float dx = points[k].x - points[0].x, dy = points[k].y - points[0].y;
        return dx * dx + dy * dy;
    };
    if (near(b) < near(a))
        std::swap(a, b); // the hand starts where the lesson begins
    SHandMove move{};
    move.onCells = true;
    move.path = points;
    move.pointing = pointing;
    move.slide = eng::Vec2(points[b].x - points[a].x, points[b].y - points[a].y);
    int* ends[2][2] = {{&move.c1, &move.r1}, {&move.c2, &move.r2}};
    const size_t at[2] = {a, b};
    const float half = static_cast<float>(g_nScaledTileWidth) / 2.f - 4.f;
    for (int e = 0; e < 2; ++e)
    {
        fx.game->GetCellFromTouch(points[at[e]], *ends[e][0], *ends[e][1]);
        const eng::Vec2 centre = GetPositionFromTilePos(*ends[e][0], *ends[e][1]);
        if (std::abs(points[at[e]].x - centre.x) > half || std::abs(points[at[e]].y - centre.y) > half)
            move.onCells = false;
    }
    // Within 60 degrees of the slide's line, either way.
    const float sx = points[b].x - points[a].x, sy = points[b].y - points[a].y;
    const float dot = sx * pointing.x + sy * pointing.y;
    const float lengths =
        std::sqrt((sx * sx + sy * sy) * (pointing.x * pointing.x + pointing.y * pointing.y));
    move.alongSwipe = lengths > 0.f && std::abs(dot) >= 0.5f * lengths;
    return move;
}

// The cell rectangle in window points, shrunk by inset on each side.
eng::Rect CellRect(int column, int row, float inset = 0.f)
{
    const eng::Vec2 c = GetPositionFromTilePos(column, row);
    const float half = static_cast<float>(g_nScaledTileWidth) / 2.f - inset;
    return eng::Rect(c.x - half, c.y - half, 2.f * half, 2.f * half);
}

// How far a point lies from the border of a cell (0 on it).
float FromBorder(const eng::Vec2& p, int column, int row)
{
    const eng::Vec2 c = GetPositionFromTilePos(column, row);
    const float half = static_cast<float>(g_nScaledTileWidth) / 2.f;
    return std::fabs(std::max(std::fabs(p.x - c.x), std::fabs(p.y - c.y)) - half);
}

// After the tutorial: the level's own puzzle, controls live.
void ExpectRealPuzzle(SceneFixture& fx)
{
    for (int i = 0; i < 600 && fx.probe().TutorialStep() != 0; ++i)
        fx.Frames();
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));
    EXPECT_EQ(fx.probe().TutorialStep(), 0);
    EXPECT_EQ(fx.board().m_nTutorialMode, 0);
    EXPECT_TRUE(g_bSeenTutorial[4]);
    EXPECT_EQ(fx.probe().TutorialMask(), nullptr);
    EXPECT_EQ(fx.probe().TutorialLayer(), nullptr);
    EXPECT_STRNE(fx.board().m_szGoalLine1, "EASY PUZZLE");
    EXPECT_TRUE(fx.probe().BoardInput());
}

} // namespace

TEST(Tutorial, TheFirstGameIsWalkedThroughByTheSwapsItAsksForUpToTheRealPuzzle)
{
    NewPlayer fx;
    ASSERT_TRUE(fx.Start());
    EXPECT_EQ(fx.board().m_nTutorialMode, 1);
    EXPECT_STREQ(fx.board().m_szGoalLine1, "EASY PUZZLE");
    ASSERT_TRUE(RunUntilLesson(fx));
    ASSERT_EQ(fx.probe().TutorialStep(), 2);

    // Lesson 1: four cells open (two corner pieces among the dark squares), its bubble at
    // the middle cell, the hand sliding, the top bar frozen.
    const eng::Vec2 middle = GetPositionFromTilePos(4, 4);
    ASSERT_NE(fx.probe().TutorialBubble(), nullptr);
    EXPECT_EQ(fx.probe().TutorialBubble()->getPosition(), middle);
    EXPECT_EQ(BubbleText(fx.probe().TutorialBubble()).rfind("Match three tiles to", 0), 0u);
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        const int c = ColumnOf(cell), r = RowOf(cell);
        const bool open = (r == 2 && c <= 2) || (c == 1 && r == 3);
        EXPECT_EQ(MaskOpen(fx.game, c, r), open) << c << "," << r;
    }
    EXPECT_TRUE(TutorialButton(fx.game, kTagTutorialSkip)->isVisible());
    EXPECT_FALSE(TutorialButton(fx.game, kTagTutorialOkay)->isVisible());
    EXPECT_FALSE(dynamic_cast<eng::MenuItem*>(fx.probe().HudMenu()->getChildByTag(kTagHudMenu))->isEnabled());
    const eng::Vec2 before = fx.probe().TutorialPointer()->getPosition();
    fx.Seconds(0.4f);
    EXPECT_NE(fx.probe().TutorialPointer()->getPosition(), before) << "the hand slides";

    const char* firstWords[] = {"Match three", "If a letter", "Match four", "This tile",
                                "Make an L",   "Black bombs", "Match five", "Striped bombs"};
    int lesson = 0;
    std::string solvedBoard;
    int solvedScore = 0;
    while (fx.probe().TutorialStep() != 26)
    {
        ASSERT_LT(lesson, 8) << "step " << fx.probe().TutorialStep();
        const int step = fx.probe().TutorialStep();
        EXPECT_EQ(step, kSwapSteps[lesson]);
        EXPECT_EQ(BubbleText(fx.probe().TutorialBubble()).rfind(firstWords[lesson], 0), 0u) << step;
        const int(&cells)[2][2] = fx.probe().TutorialCells();
        EXPECT_TRUE(MaskOpen(fx.game, cells[0][0], cells[0][1]));
        EXPECT_TRUE(MaskOpen(fx.game, cells[1][0], cells[1][1]));
        if (step == 20)
        {
            // The lesson on striped bombs plays on the second prepared board.
            EXPECT_EQ(fx.RowOf(3).substr(0, 11), "2 0 0 3 0 0") << fx.Kinds();
        }
        // The bubble's tail points at the swap: at the border of one of its cells, the bomb
        // when the lesson is about one.
        int bomb = -1;
        for (int i = 0; i < 2; ++i)
            if (fx.board().m_sTiles[Cell(cells[i][0], cells[i][1])].nKind >= kTileFirstBomb)
                bomb = i;
        const eng::Vec2 tip = fx.probe().TutorialTailTip();
        ASSERT_GE(tip.x, 0.f) << "step " << step << ": a tail shows";
        const float toA = FromBorder(tip, cells[0][0], cells[0][1]);
        const float toB = FromBorder(tip, cells[1][0], cells[1][1]);
        const float toTarget = bomb < 0 ? std::min(toA, toB) : (bomb == 0 ? toA : toB);
        EXPECT_LE(toTarget, 2.f) << "step " << step << ": the tail ends at (" << tip.x << "," << tip.y << ")";
        EXPECT_FALSE(fx.probe().TutorialBubble()->worldBoundingBox().containsPoint(tip)) << "step " << step;

        // The hand shows the lesson's swap, and exactly that swipe plays the lesson. On a bomb
        // it pushes the other tile toward the bomb and stays off the bomb it explains.
        const SHandMove hand = WatchHand(fx);
        EXPECT_TRUE(hand.onCells) << "step " << step;
        EXPECT_TRUE(hand.alongSwipe) << "step " << step << ": the hand points across its slide";
        const bool same = hand.c1 == cells[0][0] && hand.r1 == cells[0][1] && hand.c2 == cells[1][0] &&
                          hand.r2 == cells[1][1];
        const bool reversed = hand.c1 == cells[1][0] && hand.r1 == cells[1][1] && hand.c2 == cells[0][0] &&
                              hand.r2 == cells[0][1];
        int c2 = hand.c2, r2 = hand.r2;
        if (bomb >= 0)
        {
            const int other = 1 - bomb;
            EXPECT_TRUE(hand.c1 == cells[other][0] && hand.r1 == cells[other][1] && hand.c2 == hand.c1 &&
                        hand.r2 == hand.r1)
                << "step " << step << ": the hand pushes the tile beside the bomb";
            const eng::Vec2 toBomb(static_cast<float>(cells[bomb][0] - cells[other][0]),
                                   static_cast<float>(cells[other][1] - cells[bomb][1])); // y up
            EXPECT_GT(hand.slide.x * toBomb.x + hand.slide.y * toBomb.y, 0.f)
                << "step " << step << ": toward it";
            // The fingertip never enters the bomb's cell, and the hand points at the bomb, so
            // the rest of it lies behind the fingertip, away from the bomb.
            const eng::Rect bombCell = CellRect(cells[bomb][0], cells[bomb][1], 4.f);
            for (const eng::Vec2& p : hand.path)
                EXPECT_FALSE(bombCell.containsPoint(p)) << "step " << step << ": the finger is on the bomb";
            EXPECT_GT(hand.pointing.x * toBomb.x + hand.pointing.y * toBomb.y, 0.f)
                << "step " << step << ": the hand lies over the bomb";
            c2 = cells[bomb][0];
            r2 = cells[bomb][1];
        }
        else
        {
            EXPECT_TRUE(same || reversed)
                << "step " << step << ": the hand shows (" << hand.c1 << "," << hand.r1 << ")-(" << hand.c2
                << "," << hand.r2 << "), the lesson takes (" << cells[0][0] << "," << cells[0][1] << ")-("
                << cells[1][0] << "," << cells[1][1] << ")";
        }
        const int moves = fx.probe().Moves();
        fx.Swipe(hand.c1, hand.r1, c2, r2);
        EXPECT_EQ(fx.probe().TutorialStep(), step + 1);
        EXPECT_EQ(fx.game->GetState(), eGameState::SwapTiles) << "the swap starts";
        if (step == 23)
        {
            // The last lesson completes the practice phrase, and the board comes to rest
            // with no finale or puzzle end.
            bool rested = false;
            for (int i = 0; i < 3000 && !rested; ++i)
            {
                fx.Frames();
                EXPECT_NE(fx.game->GetState(), eGameState::TriggerSpecialEnter);
                rested = fx.game->GetState() == eGameState::Idle && fx.probe().TutorialStep() == 24;
            }
            ASSERT_TRUE(rested);
            EXPECT_EQ(fx.board().m_nSlotsLeft, 0);
            EXPECT_EQ(fx.probe().PopupNode(), nullptr);
            solvedBoard = fx.Kinds();
            solvedScore = fx.probe().Score();
        }
        ASSERT_TRUE(RunUntilLesson(fx)) << "after the swap of step " << step;
        EXPECT_EQ(fx.probe().Moves(), moves - 1) << "the lesson's swap matched, step " << step;
        ++lesson;
    }
    EXPECT_EQ(lesson, 8);

    // The last words come over the solved puzzle: its board, its score and the whole phrase
    // stay as the last lesson left them.
    EXPECT_EQ(fx.Kinds(), solvedBoard);
    EXPECT_GT(solvedScore, 0);
    EXPECT_EQ(fx.probe().Score(), solvedScore);
    EXPECT_EQ(fx.board().m_nSlotsLeft, 0);
    // No swap accepted, okay the only way on.
    EXPECT_EQ(BubbleText(fx.probe().TutorialBubble()),
              "Puzzle solved!\nYou are ready to\nplay the game.\nGood Luck!");
    EXPECT_FALSE(TutorialButton(fx.game, kTagTutorialSkip)->isVisible());
    EXPECT_TRUE(TutorialButton(fx.game, kTagTutorialOkay)->isVisible());
    EXPECT_FALSE(fx.probe().TutorialPointer()->isVisible());
    const std::string board = fx.Kinds();
    fx.Swipe(1, 2, 1, 3);
    fx.Frames(5);
    EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
    EXPECT_EQ(fx.Kinds(), board);
    ASSERT_TRUE(fx.Tap(TutorialButton(fx.game, kTagTutorialOkay)));
    ExpectRealPuzzle(fx);

    // Quitting goes back to the map; the next game of the level is a regular one.
    fx.harness().pressBack();
    ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 3));
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitOkay)));
    fx.Frames(2);
    EXPECT_EQ(fx.Game(), nullptr);
    ASSERT_TRUE(fx.Start());
    EXPECT_EQ(fx.probe().TutorialStep(), 0);
    EXPECT_EQ(fx.probe().TutorialMask(), nullptr);
}

TEST(Tutorial, TouchesOutsideTheLessonsSwapDoNothing)
{
    NewPlayer fx;
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(RunUntilLesson(fx));
    const std::string board = fx.Kinds();
    struct Case
    {
        int c1, r1, c2, r2;
        bool keepsFirst; // the press was on an allowed cell
    } cases[] = {
        {0, 0, 1, 0, false}, // far from the lesson
        {0, 2, 1, 2, false}, // an open cell that is not part of the swap
        {2, 3, 1, 3, false}, // into the allowed cell from outside
        {1, 2, 0, 2, true},  // allowed cell, wrong direction
        {1, 3, 2, 3, true},
    };
    for (const Case& c : cases)
    {
        fx.Swipe(c.c1, c.r1, c.c2, c.r2);
        EXPECT_EQ(fx.probe().TutorialStep(), 2) << c.c1 << "," << c.r1;
        EXPECT_EQ(fx.board().m_nSwapX2, -1);
        if (c.keepsFirst)
        {
            EXPECT_EQ(fx.board().m_nSwapX1, c.c1) << "the first selection stays";
            EXPECT_EQ(fx.game->GetState(), eGameState::SelectedFirst);
        }
        else
        {
            EXPECT_EQ(fx.game->GetState(), eGameState::Idle);
        }
        fx.Frames(3);
        EXPECT_EQ(fx.Kinds(), board);
    }
}

TEST(Tutorial, SkipDuringACascadeEndsItOnlyOnceTheBoardHasSettled)
{
    NewPlayer fx;
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(RunUntilLesson(fx));
    const int(&cells)[2][2] = fx.probe().TutorialCells();
    const eng::Vec2 a = GetPositionFromTilePos(cells[0][0], cells[0][1]);
    const eng::Vec2 b = GetPositionFromTilePos(cells[1][0], cells[1][1]);
    eng::Node* skip = TutorialButton(fx.game, kTagTutorialSkip);
    const eng::Vec2 s = skip->convertToWorldSpace(
        eng::Vec2(skip->getContentSize().width / 2, skip->getContentSize().height / 2));
    // The swap, and skip pressed before the next frame: the tiles are on the move.
    fx.harness().touchDown(a.x, a.y);
    fx.Frames();
    fx.harness().touchUp(b.x, b.y);
    fx.harness().touchDown(s.x, s.y);
    fx.harness().touchUp(s.x, s.y);
    EXPECT_EQ(fx.probe().TutorialStep(), kTutorialDoneStep);
    int busyFrames = 0;
    while (fx.game->GetState() != eGameState::Idle && busyFrames < 600)
    {
        fx.Frames();
        ++busyFrames;
        if (fx.game->GetState() != eGameState::Idle && fx.game->GetState() != eGameState::InitBoardEnter)
        {
            EXPECT_EQ(fx.probe().TutorialStep(), kTutorialDoneStep);
            EXPECT_FALSE(g_bSeenTutorial[4]) << "not before the board settles";
        }
    }
    EXPECT_GT(busyFrames, 10) << "the cascade ran";
    ExpectRealPuzzle(fx);
}

TEST(Tutorial, APlayerWhoQuitsMidwaySeesItAgainNextTime)
{
    NewPlayer fx;
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(RunUntilLesson(fx));
    fx.harness().pressBack();
    ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 3));
    EXPECT_FALSE(fx.probe().TutorialMask()->isVisible()) << "the question is not hidden under the lesson";
    // No keeps the lesson going, with the top bar still frozen.
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitClose)));
    ASSERT_TRUE(RunUntilLesson(fx, 5));
    fx.Frames();
    EXPECT_TRUE(fx.probe().TutorialMask()->isVisible());
    EXPECT_FALSE(dynamic_cast<eng::MenuItem*>(fx.probe().HudMenu()->getChildByTag(kTagHudMenu))->isEnabled());
    EXPECT_EQ(fx.probe().TutorialStep(), 2);

    fx.harness().pressBack();
    ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 3));
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitOkay)));
    fx.Frames(2);
    EXPECT_FALSE(g_bSeenTutorial[4]);
    EXPECT_EQ(fx.Game(), nullptr) << "back on the map";
    // The next game of the level starts the lessons from the beginning.
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(RunUntilLesson(fx));
    EXPECT_EQ(fx.probe().TutorialStep(), 2);
    EXPECT_STREQ(fx.board().m_szGoalLine1, "EASY PUZZLE");
}

TEST(Tutorial, BubbleFactoriesPickTheirPictureAndPlaceTheText)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    for (int index = -1; index <= 3; ++index)
        EXPECT_EQ(CreateTutorial(index) != nullptr, index >= 0 && index <= 2) << index;
    struct Case
    {
        int shape;
        bool shaped;
        float textY;
        float height; // of the bubble picture
    } cases[] = {{0, false, 154, 290}, {0, true, 372, 520}, {1, true, 372, 520}, {2, true, 372, 520},
                 {3, true, 148, 420},  {4, true, 148, 420}, {7, false, 154, 290}};
    for (const Case& c : cases)
    {
        eng::Node* bubble = CreateTextTutorial("Hello", c.shape, c.shaped);
        ASSERT_NE(bubble, nullptr) << c.shape << c.shaped;
        EXPECT_FLOAT_EQ(bubble->getContentSize().height, c.height) << c.shape << c.shaped;
        eng::BitmapLabel* label = dynamic_cast<eng::BitmapLabel*>(bubble->getChildren().at(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "Hello");
        EXPECT_EQ(label->getPosition(), eng::Vec2(150.f, c.textY)) << c.shape << c.shaped;
        EXPECT_EQ(label->getColor(), (eng::Color3B{0, 11, 77}));
    }
    EXPECT_EQ(CreateTextTutorial("No such bubble", 9, true), nullptr);
}

TEST(Tutorial, PicturesOfTheLessonsAndTheSolvedPuzzle)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    NewPlayer fx(eng::Backend::Offscreen);
    ASSERT_TRUE(fx.Start());
    // Lessons whose bubbles point different ways, the bomb lessons and the solved end.
    const std::pair<int, const char*> shots[] = {
        {2, "tutorial_lesson_1.png"},   {5, "tutorial_lesson_4.png"},   {8, "tutorial_lesson_7.png"},
        {11, "tutorial_lesson_10.png"}, {23, "tutorial_lesson_22.png"}, {26, "tutorial_solved.png"}};
    for (const auto& shot : shots)
    {
        while (fx.probe().TutorialStep() < shot.first)
        {
            ASSERT_TRUE(RunUntilLesson(fx));
            if (fx.probe().TutorialStep() >= shot.first)
                break;
            const int(&cells)[2][2] = fx.probe().TutorialCells();
            fx.Swipe(cells[0][0], cells[0][1], cells[1][0], cells[1][1]);
            ASSERT_TRUE(RunUntilLesson(fx));
        }
        ASSERT_EQ(fx.probe().TutorialStep(), shot.first);
        fx.Seconds(0.3f); // the hand part way
        EXPECT_TRUE(fx.Screenshot(shot.second));
    }
}

TEST(Tutorial, TheLevelCompleteTipIsShownOnceOutsideTheDailyChallengeUntilTheNextTouch)
{
    struct Case
    {
        int category, level;
        bool seenBefore;
        bool shown;
    } cases[] = {{1, 0, false, true}, {1, 0, true, false}, {0, 3, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " seen " << c.seenBefore);
        SceneFixture fx(c.category, c.level);
        g_bSeenTutorial[2] = c.seenBefore;
        g_nDailyChallengeSolved = c.level;
        ASSERT_TRUE(fx.Start());
        CSceneGame::SetReturnSceneFactory([] { return eng::Scene::create(); });
        // The last puzzle of the level solved by one matching swap.
        fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
        fx.Load({"0 0a 1 0 2 3 4 2 3"});
        fx.SetPhrase("A");
        fx.probe().Moves() = 1;
        fx.Swipe(2, 0, 3, 0);
        ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteCoins));
        EXPECT_EQ(fx.probe().TipNode() != nullptr, c.shown);
        EXPECT_EQ(g_bSeenTutorial[2], c.shown || c.seenBefore) << "the daily challenge leaves it for later";
        if (!c.shown)
            continue;
        EXPECT_EQ(fx.probe().TipNode()->getParent(), fx.game);
        fx.harness().tap(600.f, 100.f); // anywhere
        fx.Frames();
        EXPECT_EQ(fx.probe().TipNode(), nullptr);
        EXPECT_EQ(fx.probe().TipParent(), nullptr);
    }
}

// Solves the level's last puzzle with one swap (one move left, so one star) and runs on to the
// popup's coin count, the celebration cut short.
namespace
{
testing::AssertionResult SolveTheLevelsLastPuzzle(SceneFixture& fx)
{
    fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
    fx.Load({"0 0a 1 0 2 3 4 2 3"});
    fx.SetPhrase("A");
    fx.probe().Moves() = 1;
    fx.Swipe(2, 0, 3, 0);
    if (!fx.RunUntil(eGameState::LevelCompleteAnim))
        return testing::AssertionFailure() << "no level-complete animation";
    if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(fx.probe().LevelCompleteAnim()))
        anim->stop(); // the popup follows at once
    if (!fx.RunUntil(eGameState::LevelCompleteCoins, 4000))
        return testing::AssertionFailure() << "the popup's coin count never came";
    return testing::AssertionSuccess();
}
} // namespace

// The level-complete tip in large and small windows (every window shows the screen in a 3:4
// box): its picture lies whole inside the window, it leaves the popup's words, pictures and
// buttons as they were, and its tail ends on PLAY, the button its words name. The picture is
// written to <build>/test-output/ for a look.
class LevelCompleteTip : public testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(LevelCompleteTip, LiesInsideTheWindowClearOfThePopupsWordsAndPointsAtPlay)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    const int width = GetParam().first, height = GetParam().second;
    SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, width, height);
    g_bSeenTutorial[kSeenLevelCompleteTutorial] = false;
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(SolveTheLevelsLastPuzzle(fx));
    fx.Seconds(0.9f);
    eng::Node* tip = fx.probe().TipNode();
    ASSERT_TRUE(tip);
    const std::string name =
        "scene_bubble_level_complete_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    EXPECT_TRUE(fx.Screenshot(name.c_str()));

    const eng::Size window = eng::Director::getInstance()->getWinSize();
    const eng::Rect box = tip->worldBoundingBox();
    EXPECT_GE(box.getMinX(), -0.5f);
    EXPECT_GE(box.getMinY(), -0.5f);
    EXPECT_LE(box.getMaxX(), window.width + 0.5f);
    EXPECT_LE(box.getMaxY(), window.height + 0.5f);

    // The window points the tip draws on (its soft shadow aside): the frame with and without it.
    std::vector<uint8_t> with, without;
    int w = 0, h = 0;
    ASSERT_TRUE(fx.harness().capture(with, w, h));
    tip->setVisible(false);
    ASSERT_TRUE(fx.harness().capture(without, w, h));
    tip->setVisible(true);
    ASSERT_EQ(with.size(), without.size());
    const float perPoint = static_cast<float>(w) / window.width;
    std::vector<eng::Vec2> drawn;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            int most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(with[i + k] - without[i + k]));
            if (most > 40)
                drawn.emplace_back((x + 0.5f) / perPoint, (h - y - 0.5f) / perPoint);
        }
    ASSERT_FALSE(drawn.empty());
    auto covered = [&drawn](const eng::Rect& r)
    {
        return std::count_if(drawn.begin(), drawn.end(),
                             [&r](const eng::Vec2& p) { return r.containsPoint(p); });
    };

    // Every word and picture of the popup but its window stays as it was.
    eng::Node* popup = fx.probe().PopupNode();
    ASSERT_TRUE(popup);
    for (eng::Node* part : popup->getChildren())
    {
        if (part == fx.probe().PopupMenu() || part->getZOrder() == 0 || !part->isVisible())
            continue;
        EXPECT_EQ(covered(part->worldBoundingBox()), 0) << "a part of the popup at z " << part->getZOrder();
    }
    eng::Node* play = fx.PopupButton(kTagLevelNext);
    ASSERT_TRUE(play && fx.PopupButton(kTagReplay) && fx.PopupButton(kTagShare));
    EXPECT_EQ(covered(fx.PopupButton(kTagReplay)->worldBoundingBox()), 0) << "retry";
    EXPECT_EQ(covered(fx.PopupButton(kTagShare)->worldBoundingBox()), 0) << "share";
    const eng::Rect button = play->worldBoundingBox();
    const eng::Rect word(button.getMinX() + button.size.width * 0.25f,
                         button.getMinY() + button.size.height * 0.25f, button.size.width * 0.5f,
                         button.size.height * 0.5f);
    EXPECT_EQ(covered(word), 0) << "PLAY's word";

    // The tail's end, the tip's lowest point, lies on PLAY's top edge.
    const eng::Vec2 end = *std::min_element(drawn.begin(), drawn.end(),
                                            [](const eng::Vec2& a, const eng::Vec2& b) { return a.y < b.y; });
    EXPECT_GT(end.x, button.getMinX());
    EXPECT_LT(end.x, button.getMaxX());
    EXPECT_GT(end.y, word.getMaxY());
    EXPECT_LT(end.y, button.getMaxY());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LevelCompleteTip,
    testing::Values(std::make_pair(768, 1024), std::make_pair(600, 800), std::make_pair(360, 480)),
    [](const testing::TestParamInfo<std::pair<int, int>>& info)
    { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

// The popup names a single coin in the singular ("1 coins" read as a slip).
TEST(LevelCompleteMessage, SaysOneCoinInTheSingular)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, 768, 1024);
    g_bSeenTutorial[kSeenLevelCompleteTutorial] = true;
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(SolveTheLevelsLastPuzzle(fx));
    ASSERT_EQ(fx.probe().CoinsToAward(), 1);
    std::vector<std::string> texts;
    for (eng::Node* part : fx.probe().PopupNode()->getChildren())
        if (auto* label = dynamic_cast<eng::BitmapLabel*>(part))
            texts.push_back(label->getString());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Congratulations\nYou earned 1 coin!"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Congratulations\nYou earned 1 coins!"), texts.end());
}

TEST(Tutorial, TheFirstLessonPointsAtItsSwapInOtherWindows)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    const struct
    {
        int w, h;
        const char* name;
    } windows[] = {{1366, 768, "tutorial_lesson_1_1366x768.png"},
                   {600, 1200, "tutorial_lesson_1_600x1200.png"}};
    for (const auto& win : windows)
    {
        SCOPED_TRACE(win.name);
        SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, win.w, win.h);
        g_bSeenTutorial[4] = false;
        ASSERT_TRUE(fx.Start());
        ASSERT_TRUE(RunUntilLesson(fx));
        const eng::Vec2 tip = fx.probe().TutorialTailTip();
        EXPECT_LE(std::min(FromBorder(tip, 1, 2), FromBorder(tip, 1, 3)), 2.f) << tip.x << "," << tip.y;
        fx.Seconds(0.3f);
        EXPECT_TRUE(fx.Screenshot(win.name));
    }
}
