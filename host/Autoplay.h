// The autoplay bot: plays puzzles through the game screen's real state machine with touch
// input only, as a soak test of the game and a balance tool. It swipes moves from the
// screen's valid-move list (letters first, then longer lines), never buys moves, taps the
// popups' buttons to go on, and prints one line per puzzle and a summary.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CSceneGame;
namespace eng
{
class Node;
class Scene;
} // namespace eng

namespace host
{

class AutoplayBot
{
public:
    struct Result
    {
        int category = 0;
        int level = 0;  // from 0
        int puzzle = 0; // from 0
        bool solved = false;
        int movesUsed = 0;
        int movesLeft = 0;
        int score = 0;
        int stars = 0;
        int frames = 0;
    };

    AutoplayBot(int puzzles, FILE* out);

    // The scene of the next level in the bot's round of categories and levels.
    eng::Scene* NextLevelScene();
    // Acts on the running scene before a frame is stepped; false once the bot is done
    // (all puzzles played) or stuck.
    bool Step();
    bool isStuck() const { return m_stuck; }
    const std::vector<Result>& results() const { return m_results; }
    void PrintSummary() const;

    // Index into the valid-move list of the best move, -1 when the list is empty.
    static int ChooseMove(const CSceneGame& game);

private:
    CSceneGame* FindGame() const;
    void TapNode(eng::Node* node);
    void Swipe(CSceneGame& game, int index);
    void Finish(CSceneGame& game, bool solved);
    // Prints where the run is stuck and the board, so it can be rebuilt in a test.
    void ReportStuck(const CSceneGame* running) const;

    int m_target;
    FILE* m_out;
    int m_levelsStarted = 0;
    std::vector<Result> m_results;
    // The puzzle being played.
    CSceneGame* m_game = nullptr;
    bool m_open = false;
    bool m_solved = false;
    Result m_current;
    int m_startMoves = 0;
    // A touch waiting to be lifted next frame.
    bool m_releasePending = false;
    float m_releaseX = 0.f, m_releaseY = 0.f;
    int m_framesSinceFinish = 0; // frames since the last puzzle ended (or the run began)
    bool m_stuck = false;
};

} // namespace host
