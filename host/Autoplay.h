// The autoplay bot: plays puzzles through the game screen's real state machine with touch
// input only, as a soak test of the game and a balance tool. It swipes moves from the
// screen's valid-move list (letters first, then longer lines), never buys moves, taps the
// popups' buttons to go on, and prints one line per puzzle and a summary.
// Direct play (the default) opens levels itself in a round of categories. The flow (--flow)
// plays the whole game from the logo as a player does (AutoplayFlow.cpp): the menu, the
// category list (unlocking categories, the daily challenge when it is due), the maps (levels
// in turn, now and then a single puzzle replayed; lives bought, or waited for on the library
// clock, which it runs at the frame rate), and the first game's lessons.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CSceneGame;
class CSceneCategorySelect;
class CSceneLevelSelect;
class CSceneMenu;
namespace eng
{
class Node;
class Scene;
struct Vec2;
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

    AutoplayBot(int puzzles, FILE* out, bool flow = false);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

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

    // What the flow did besides the puzzles.
    struct FlowCounts
    {
        int levelsStarted = 0;
        int puzzleReplays = 0;
        int categoriesUnlocked = 0;
        int dailyChallenges = 0;
        int livesBought = 0;
        int waits = 0;
        long waitedSeconds = 0;
        int overlaysClosed = 0; // settings overlays a tap opened that was meant for something else
    };
    const FlowCounts& flowCounts() const { return m_flowCounts; }

private:
    CSceneGame* FindGame() const;
    void TapNode(eng::Node* node);
    // The flow: the library clock, and one action on a screen other than the game's (true
    // when such a screen is up, so the game's step is skipped).
    void TickClock();
    bool StepScreens();
    void StepMenu(CSceneMenu& menu);
    void StepCategories(CSceneCategorySelect& list);
    void StepMap(CSceneLevelSelect& map);
    // The first game's lessons: their swap, or okay once they are over; true when acted.
    bool StepTutorial(CSceneGame& game);
    // Notes the screen up now and its state, for the report of a stuck run.
    void NoteScreen(const char* name, int state);
    // The close (or else okay) button of a status popup (news, update, rate); true when one is up.
    bool ClosePopup(eng::Node* menu);
    // The bot never opens the settings: when a tap meant for something else opened them, the
    // back key closes them again. True while they are up.
    bool CloseSettingsOverlay(bool open);
    // A press at from that moves to to over a few frames and lets go.
    void Drag(const eng::Vec2& from, const eng::Vec2& to);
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

    // The flow.
    bool m_flow = false;
    bool m_clockWasSet = false; // a test had set the library clock before
    uint32_t m_clock = 0;       // the library clock the flow runs
    long m_frames = 0;
    struct SGestureStep
    {
        int kind; // 0 down, 1 move, 2 up
        float x, y;
    };
    std::vector<SGestureStep> m_gesture; // one step a frame
    std::string m_lastScreenName; // "category list, state 22": the last screen seen other than the game
    int m_nextCategory = 1;       // the round of categories
    int m_targetCategory = 0;     // the one being opened, 0 for none chosen
    int m_levelsThisVisit = 0;
    int m_levelChoices = 0;
    int m_replayPuzzle = -1; // the puzzle the open level popup replays, -1 for all
    bool m_waitForLife = false;
    uint32_t m_lastDailyTry = 0;
    bool m_overlayCloseSent = false; // the back key went to a settings overlay the bot did not open
    FlowCounts m_flowCounts;
};

} // namespace host
