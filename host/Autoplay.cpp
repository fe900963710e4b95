// The autoplay bot: level rounds, move choice, popup taps and the results.

#include "Autoplay.h"

#include "Globals.h"
#include "KvUtils.h"
#include "game/SceneGame.h"
#include "screens/SceneTable.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cstring>

namespace host
{

namespace
{

// A run is stuck when no puzzle ends within this many frames (three minutes of game time
// at 60 frames a second): the longest puzzles take well under a minute, popups included.
// States are not watched one by one, since a locked board can keep cycling through a few
// (idle, hint, idle...) without ever going on.
constexpr int kStuckFrames = 60 * 180;

// Level bands of the summary, by level number from 1.
struct SBand
{
    // Both ends are inclusive, and PrintSummary compares them with level + 1, because results
    // store levels from 0.
    int first, last;
};
const SBand kBands[] = {{1, 10}, {11, 20}, {21, 30}, {31, 60}, {61, 200}};

// A letter counts as needed while at least one goal slot holding it is still hidden, so a letter
// shown in one place can still be wanted in another. A zero letter means the tile carries none.
bool LetterNeeded(const CSceneGame& game, char letter)
{
    if (!letter)
        return false;
    const char* lines[2] = {game.Board().m_szGoalLine1, game.Board().m_szGoalLine2};
    for (int l = 0; l < 2; ++l)
        for (int j = 0; lines[l][j] && j < kGoalLineSize; ++j)
            if (lines[l][j] == letter && !game.Board().m_bRevealed[l][j])
                return true;
    return false;
}

int ColourAt(const int* colours, int column, int row)
{
    // Off the board gives -1, the same value as a cell without a usable colour, so the line scans
    // in ChooseMove stop at the edges without tests of their own.
    if (column < 0 || column >= kBoardColumns || row < 0 || row >= kBoardRows)
        return -1;
    return colours[Cell(column, row)];
}

} // namespace

// A null out falls back to stdout, and the flow stays off when there are no puzzles to play, so
// the library clock is then left alone.
AutoplayBot::AutoplayBot(int puzzles, FILE* out, bool flow)
    : m_target(puzzles), m_out(out ? out : stdout), m_flow(flow && puzzles > 0)
{
    if (!m_flow)
        return;
    // The flow runs the library clock itself: a frame is a 60th of a second of game time.
    m_clockWasSet = KvIsTimeSet();
    // The clock is fixed at the time it already shows, so game time goes on from there without a
    // jump.
    m_clock = KvGetTimeInSeconds();
    KvSetTimeInSeconds(m_clock);
}

AutoplayBot::~AutoplayBot()
{
    // The clock is released only if this bot was the one to fix it; a caller that had set it
    // beforehand still finds it set.
    if (m_flow && !m_clockWasSet)
        KvClearTimeInSeconds();
}

// Each attempt uses up a number from m_levelsStarted, even when the category has no levels or the
// scene can't be made, so the next call goes on from there. Null comes back only after four full
// rounds without a scene.
eng::Scene* AutoplayBot::NextLevelScene()
{
    // Categories in turn (the daily challenge among them), levels spread over every band.
    for (int attempt = 0; attempt < kNumCategories * 4; ++attempt)
    {
        const int k = m_levelsStarted++;
        // The first number, 0, opens category 1, and category 0 comes last in each round.
        const int category = (k + 1) % kNumCategories;
        const int levels = g_nMaxLevelPerCategory[category];
        if (levels <= 0)
            continue;
        // The level moves by 3 with each attempt and by a further 7 after each whole round:
        // numbers 0, 1 and 2 give levels 0, 3 and 6 before the remainder keeps them below the
        // category's count.
        const int level = (k / kNumCategories * 7 + k * 3) % levels;
        g_nNumLives = kMaxLives; // the bot measures puzzles, not the life economy
        g_bSeenTutorial[4] = true;
        if (eng::Scene* scene = CreateGameScene(category, level, -1))
            return scene;
    }
    return nullptr;
}

CSceneGame* AutoplayBot::FindGame() const
{
    return eng::runningLayer<CSceneGame>();
}

// Tries each valid move on a flat copy of the colours, scores the lines it makes at once and takes
// it back. Tiles that would fall in afterwards are not foreseen. An empty list gives -1.
int AutoplayBot::ChooseMove(const CSceneGame& game)
{
    int colours[kBoardCells];
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        const STileInfo& t = game.Board().m_sTiles[cell];
        // Cells out of play, tiles with a negative kind and striped bombs get -1, so they neither
        // form nor extend a line.
        colours[cell] =
            (g_nGameBoard[cell] == 1 && t.nKind >= 0 && !t.IsStripedBomb()) ? t.GetColorType() : -1;
    }
    int best = -1;
    long bestValue = -1;
    for (int i = 0; i < game.Board().m_nNumValidMoves; ++i)
    {
        const int* m = game.Board().m_nValidMoves[i];
        const int a = Cell(m[0], m[1]), b = Cell(m[2], m[3]);
        if (a < 0 || a >= kBoardCells || b < 0 || b >= kBoardCells)
            continue;
        std::swap(colours[a], colours[b]);
        bool matched[kBoardCells] = {};
        int longest = 0;
        // Only the two swapped cells change colour, so any line the move creates runs through one
        // of them.
        for (int cell : {a, b})
        {
            const int c = colours[cell];
            if (c < 0)
                continue;
            const int x = ColumnOf(cell), y = RowOf(cell);
            int l = x, r = x, u = y, d = y;
            while (ColourAt(colours, l - 1, y) == c)
                --l;
            while (ColourAt(colours, r + 1, y) == c)
                ++r;
            while (ColourAt(colours, x, u - 1) == c)
                --u;
            while (ColourAt(colours, x, d + 1) == c)
                ++d;
            // The run includes the cell itself: with l = 2 and r = 4 it is 3 long, just enough.
            // Marking cells in matched rather than adding lengths counts a shared corner once, so
            // two crossing lines of 3 give 5 cells.
            if (r - l + 1 >= 3)
            {
                longest = std::max(longest, r - l + 1);
                for (int k = l; k <= r; ++k)
                    matched[Cell(k, y)] = true;
            }
            if (d - u + 1 >= 3)
            {
                longest = std::max(longest, d - u + 1);
                for (int k = u; k <= d; ++k)
                    matched[Cell(x, k)] = true;
            }
        }
        // The copy must be put back before the next candidate, which is tried on the board as it
        // stands.
        std::swap(colours[a], colours[b]);
        // Letters outweigh line length, and length outweighs cell count: two new letters with a
        // line of 3 and 3 cells score 20303, ahead of one letter with a line of 5 and 9 cells at
        // 10509.
        int reveals = 0, count = 0;
        // Holds each letter already counted, so two matched tiles with the same letter earn one
        // reveal. The zero filling keeps it a valid string for strchr with up to 26 letters.
        char seen[27] = {};
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            if (!matched[cell])
                continue;
            ++count;
            // The tiles trade places, so a matched cell's letter is the one that moved in.
            const int from = (cell == a) ? b : (cell == b) ? a : cell;
            const char letter = game.Board().m_sTiles[from].cLetter;
            if (LetterNeeded(game, letter) && !std::strchr(seen, letter))
            {
                seen[reveals++] = letter;
            }
        }
        // Swaps with a special effect (striped bombs) make no line here but still count.
        const long value = reveals * 10000L + longest * 100L + count;
        // The strict comparison keeps the earliest of equal moves, and starting from -1 lets a
        // move worth 0 still be chosen.
        if (value > bestValue)
        {
            bestValue = value;
            best = i;
        }
    }
    return best;
}

// Presses the middle of the node now and leaves the release to the next Step. A null node is
// ignored, so callers can pass the result of a child lookup directly.
void AutoplayBot::TapNode(eng::Node* node)
{
    if (!node)
        return;
    const eng::Size size = node->getContentSize();
    const eng::Vec2 p = node->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    eng::TouchDispatcher::getInstance()->touchBegan(p);
    m_releasePending = true;
    m_releaseX = p.x;
    m_releaseY = p.y;
}

// The press lands on the first tile and the release, one Step later, on the second, which makes
// the drag. The index must be a valid entry of the move list.
void AutoplayBot::Swipe(CSceneGame& game, int index)
{
    const int* m = game.Board().m_nValidMoves[index];
    const eng::Vec2 from = GetPositionFromTilePos(m[0], m[1]);
    const eng::Vec2 to = GetPositionFromTilePos(m[2], m[3]);
    eng::TouchDispatcher::getInstance()->touchBegan(from);
    m_releasePending = true;
    m_releaseX = to.x;
    m_releaseY = to.y;
}

// Expects Step to have filled in the move counts already; it adds score and stars, stores a copy
// and prints it.
void AutoplayBot::Finish(CSceneGame& game, bool solved)
{
    m_current.solved = solved;
    m_current.score = game.GetScore();
    m_current.stars = solved ? game.GetLastStars() : 0;
    m_results.push_back(m_current);
    // Indexed by category number, so the order here must follow the numbering of the categories.
    static const char* const kNames[kNumCategories] = {
        "daily",     "actors", "athletes",  "books",       "events",  "foods", "historic",
        "locations", "movies", "musicians", "occupations", "phrases", "tv",    "technology"};
    const Result& r = m_current;
    std::fprintf(m_out,
                 "puzzle %4zu  category %2d %-11s level %2d puzzle %d  %-12s moves %2d  score %6d  stars %d  "
                 "frames %6d\n",
                 m_results.size(), r.category, kNames[r.category % kNumCategories], r.level + 1, r.puzzle + 1,
                 solved ? "solved" : "out of moves", r.movesUsed, r.score, r.stars, r.frames);
    std::fflush(m_out);
    // Closing the record lets Step open the next one at the next idle state, and the zeroed
    // counter gives the next puzzle the full stuck limit.
    m_open = false;
    m_framesSinceFinish = 0;
}

void AutoplayBot::ReportStuck(const CSceneGame* running) const
{
    if (!running)
    {
        // The joined text is a temporary that lives until the end of this call, so its c_str()
        // stays valid while printing.
        std::fprintf(m_out, "autoplay: stuck: no puzzle ended in %d frames and no game screen is running%s\n",
                     kStuckFrames,
                     m_lastScreenName.empty() ? "" : (" (on the " + m_lastScreenName + ")").c_str());
        std::fflush(m_out);
        return;
    }
    // What a maintainer needs to rebuild the board in a test: where, the state, the counts,
    // and the kinds (letters where a tile has one).
    const CSceneGame& game = *running;
    const CGameBoard& board = game.Board();
    std::fprintf(m_out,
                 "autoplay: stuck: no puzzle ended in %d frames; category %d level %d puzzle %d, state %d, "
                 "moves %d, letters missing %d, valid moves %d, board input %s\n",
                 kStuckFrames, g_nCurrentCategory, g_nCurrentLevel + 1, game.GetPuzzleIndex() + 1,
                 static_cast<int>(game.GetState()), game.GetMoves(), board.m_nSlotsLeft,
                 board.m_nNumValidMoves, game.IsBoardInputEnabled() ? "on" : "off");
    for (int row = 0; row < kBoardRows; ++row)
    {
        std::fprintf(m_out, "autoplay:  ");
        for (int column = 0; column < kBoardColumns; ++column)
        {
            const int cell = Cell(column, row);
            const STileInfo& t = board.m_sTiles[cell];
            // Both forms are four characters wide, so the columns line up: kind 3 with letter A
            // prints as two spaces and 3A.
            if (g_nGameBoard[cell] != 1)
                std::fprintf(m_out, "  . ");
            else
                std::fprintf(m_out, " %2d%c", t.nKind, t.cLetter ? t.cLetter : ' ');
        }
        std::fprintf(m_out, "\n");
    }
    std::fflush(m_out);
}

// Called once a frame and does at most one thing with touch: lift a pending press, act on another
// screen, walk through a lesson, or make the next move or tap.
bool AutoplayBot::Step()
{
    if (m_stuck || static_cast<int>(m_results.size()) >= m_target)
        return false;
    // Frames on other screens count too. The limit is 60 * 180 = 10800, so the run gives up on the
    // 10801st step without a finished puzzle.
    if (++m_framesSinceFinish > kStuckFrames)
    {
        ReportStuck(FindGame());
        m_stuck = true;
        return false;
    }
    if (m_flow)
        TickClock();
    // The release takes a step of its own, so a new press never starts while the last one is still
    // down. The clock above has ticked by then, keeping game time even.
    if (m_releasePending)
    {
        eng::TouchDispatcher::getInstance()->touchEnded(eng::Vec2(m_releaseX, m_releaseY));
        m_releasePending = false;
        return true;
    }
    if (m_flow && StepScreens())
        return !m_stuck;
    CSceneGame* game = FindGame();
    // Without a game screen there is nothing to do but wait; the frame counter above still bounds
    // the wait.
    if (!game)
        return true;
    // A new screen drops any record left open by the old one, so a half-played puzzle is not
    // reported.
    if (game != m_game)
    {
        m_game = game;
        m_open = false;
    }
    const eGameState state = game->GetState();
    if (m_open)
        ++m_current.frames;

    // The first game's lessons are no puzzle of the level: they are walked through first.
    if (game->IsTutorialRunning())
    {
        StepTutorial(*game);
        return true;
    }
    // The idle state returns after each move, so m_open makes sure that only the first one of a
    // puzzle starts the record and takes the move count to measure from.
    if (state == eGameState::Idle && !m_open)
    {
        m_open = true;
        m_solved = false;
        m_current = Result();
        m_current.category = g_nCurrentCategory;
        m_current.level = g_nCurrentLevel;
        m_current.puzzle = game->GetPuzzleIndex();
        m_startMoves = game->GetMoves();
    }
    // Moves are read here, as soon as the puzzle is seen solved, and not when the result is
    // written: 25 at the start and 9 now means 16 used.
    if (m_open && !m_solved && state == eGameState::TriggerSpecialEnter)
    {
        m_solved = true;
        m_current.movesLeft = game->GetMoves();
        m_current.movesUsed = m_startMoves - game->GetMoves();
    }
    // Whichever of these states comes first writes the result; Finish then clears m_open, so a
    // later one cannot write it twice.
    if (m_open && m_solved &&
        (state == eGameState::SolveAnotherEnter || state == eGameState::LevelCompleteAnimEnter ||
         state == eGameState::ReturnToMapEnter))
    {
        Finish(*game, true);
        return static_cast<int>(m_results.size()) < m_target;
    }
    // Running out means all the starting moves were used, and movesLeft keeps its 0. If more
    // puzzles are wanted, a later step closes the offer below.
    if (m_open && state == eGameState::BuyMovesEnter)
    {
        m_current.movesUsed = m_startMoves;
        Finish(*game, false);
        return static_cast<int>(m_results.size()) < m_target;
    }

    switch (state)
    {
    case eGameState::Idle:
        if (game->IsBoardInputEnabled() && game->GetMoves() > 0)
        {
            const int move = ChooseMove(*game);
            if (move >= 0)
                Swipe(*game, move);
        }
        break;
    case eGameState::SolveAnother:
        // The tap waits until the popup has settled, and is tried again on later frames as long as
        // this state lasts.
        if (game->IsPopupSettled() && game->GetPopupMenu())
            TapNode(game->GetPopupMenu()->getChildByTag(kTagNextPuzzle));
        break;
    case eGameState::BuyMoves:
        if (game->IsPopupSettled() && game->GetPopupMenu())
            TapNode(game->GetPopupMenu()->getChildByTag(kTagBuyMovesClose));
        break;
    case eGameState::LevelCompleteCoins:
        if (game->IsLevelAwardDone() && game->GetPopupMenu())
        {
            // The close button is the fallback when the popup has no button for a next level.
            eng::Node* next = game->GetPopupMenu()->getChildByTag(kTagLevelNext);
            TapNode(next ? next : game->GetPopupMenu()->getChildByTag(kTagLevelClose));
        }
        break;
    case eGameState::ShowInGameHelp:
        if (game->GetHelpPopupMenu())
            TapNode(game->GetHelpPopupMenu()->getChildByTag(kTagHelpClose));
        break;
    default:
        break;
    }
    return true;
}

// Moves left are averaged over solved puzzles only, frames over all of them, and each average
// falls back to 0 when there is nothing to divide by.
void AutoplayBot::PrintSummary() const
{
    int solved = 0;
    long movesLeft = 0, frames = 0;
    for (const Result& r : m_results)
    {
        frames += r.frames;
        if (r.solved)
        {
            ++solved;
            movesLeft += r.movesLeft;
        }
    }
    const int n = static_cast<int>(m_results.size());
    std::fprintf(
        m_out,
        "\nautoplay summary: %d puzzles, %d solved (%.1f %%), average moves left %.2f, average frames %.0f\n",
        n, solved, n ? 100.0 * solved / n : 0.0, solved ? static_cast<double>(movesLeft) / solved : 0.0,
        n ? static_cast<double>(frames) / n : 0.0);
    if (m_flow)
    {
        const FlowCounts& c = m_flowCounts;
        std::fprintf(
            m_out,
            "  flow: %d levels started from the map (%d replaying one puzzle), %d categories unlocked, "
            "%d daily challenges, %d refills of lives bought, %d waits for a life (%ld minutes of game "
            "time), %d settings overlays closed that a tap opened by mistake\n",
            c.levelsStarted, c.puzzleReplays, c.categoriesUnlocked, c.dailyChallenges, c.livesBought, c.waits,
            c.waitedSeconds / 60, c.overlaysClosed);
    }
    for (const SBand& band : kBands)
    {
        int played = 0, won = 0;
        long left = 0;
        for (const Result& r : m_results)
            if (r.level + 1 >= band.first && r.level + 1 <= band.last)
            {
                ++played;
                if (r.solved)
                {
                    ++won;
                    left += r.movesLeft;
                }
            }
        // Bands without a played puzzle are left out, which also keeps the percentage from
        // dividing by zero.
        if (played)
            std::fprintf(m_out, "  levels %3d-%3d: %3d puzzles, %5.1f %% solved, average moves left %.2f\n",
                         band.first, band.last, played, 100.0 * won / played,
                         won ? static_cast<double>(left) / won : 0.0);
    }
    std::fflush(m_out);
}

} // namespace host
