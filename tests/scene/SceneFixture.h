// A whole game screen on a headless engine, driven like a player: touches at window
// points, frames of a fixed dt, the library clock fixed, a private documents directory.
// Boards are laid out with the board language of BoardFixture.h once the screen is idle.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "BoardFixture.h"
#include "GameStart.h"
#include "Globals.h"
#include "SceneMakers.h"
#include "KvFile.h"
#include "KvNotice.h"
#include "KvScreen.h"
#include "KvUtils.h"
#include "Rules.h"
#include "SceneGameProbe.h"
#include "TestOutput.h"
#include "game/SceneGame.h"
#include "VeRev.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/TestHarness.h"

namespace scenefx
{

constexpr float kDt = 1.f / 60.f;
constexpr uint32_t kNow = 1700000000u;

inline eng::TestHarness::Options HarnessOptions(eng::Backend backend, int width = 768, int height = 1024)
{
    eng::TestHarness::Options o;
    o.backend = backend;
    o.width = width;
    o.height = height;
    o.dt = kDt;
    return o;
}

inline bool HavePictures()
{
    struct stat st;
    return stat((std::string(TQ_BINARY_DIR) + "/assets/images/hi/game_background_back.png").c_str(), &st) ==
           0;
}

class SceneFixture
{
public:
    explicit SceneFixture(int category = 1, int level = 0, eng::Backend backend = eng::Backend::Null,
                          long seed = 99, int width = 768, int height = 1024)
        : m_harness(HarnessOptions(backend, width, height))
    {
        CKvFile::ResetPaths(); // the saved game goes to the harness's documents directory
        KvSetTimeInSeconds(kNow);
        KvSetRandomSeedOverride(seed);
        // The library starts once per process in the game; put back what a start changes
        // so each screen here starts like the first.
        VeRev::g_fPosScaleX = VeRev::g_fPosScaleY = 1.f;
        VeRev::g_nWidthLowRes = 480;
        VeRev::g_nHeightLowRes = 320;
        VeRevInit(768, 1024);
        InitGlobals();
        RegisterScenes();
        srand48(seed);
        g_nNumLives = kMaxLives;
        g_nNumCoins = 100;
        g_bFirstTimeBoosterShown = true;
        g_bSeenTutorial[4] = true; // tutorial tests clear it to get the first game ever
        m_category = category;
        m_level = level;
    }

    ~SceneFixture()
    {
        CSceneGame::SetReturnSceneFactory(nullptr);
        CKvNotice::Clear(); // the notices a test caused, with their nodes
        UnloadGlobals();
        VeRevShutdown();
        KvClearRandomSeedOverride();
    }

    // Launches the level (one life spent) and plays frames until the first board is idle.
    bool Start(int puzzle = -1)
    {
        eng::Scene* scene = CSceneGame::LaunchLevel(m_category, m_level, puzzle);
        if (!scene)
            return false;
        m_harness.run(scene);
        game = Game();
        return game && RunUntil(eGameState::Idle);
    }

    CSceneGame* Game() const { return eng::runningLayer<CSceneGame>(); }

    void Frames(int n = 1) { m_harness.step(n, kDt); }
    void Seconds(float s) { m_harness.stepSeconds(s, kDt); }

    bool RunUntil(eGameState state, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            CSceneGame* g = Game();
            if (g && g->GetState() == state)
                return true;
            Frames();
        }
        CSceneGame* g = Game();
        return g && g->GetState() == state;
    }

    // A swipe from one cell to another: press, a frame, release, a frame.
    void Swipe(int c1, int r1, int c2, int r2)
    {
        const eng::Vec2 a = GetPositionFromTilePos(c1, r1);
        const eng::Vec2 b = GetPositionFromTilePos(c2, r2);
        m_harness.touchDown(a.x, a.y);
        Frames();
        m_harness.touchUp(b.x, b.y);
        Frames();
    }

    // A tap on the centre of a node (a button in a popup).
    bool Tap(eng::Node* node)
    {
        if (!node)
            return false;
        const eng::Vec2 p = boardfx::CentreOf(node);
        m_harness.tap(p.x, p.y);
        Frames();
        return true;
    }

    eng::Node* PopupButton(int tag) const
    {
        return game && probe().PopupMenu() ? probe().PopupMenu()->getChildByTag(tag) : nullptr;
    }

    // Replaces the board of the idle screen (rows in the board language; missing rows are
    // filler rows that make no line).
    void Load(std::initializer_list<const char*> rows)
    {
        Load(std::vector<std::string>(rows.begin(), rows.end()));
    }
    void Load(std::vector<std::string> all)
    {
        for (int r = static_cast<int>(all.size()); r < kBoardRows; ++r)
            all.push_back(boardfx::FillerRow(r));
        game->ClearBoard();
        boardfx::LayOutBoard(game, all, nullptr);
        board().BuildValidMoveList();
    }

    // Sets the hidden phrase and redraws its slots.
    void SetPhrase(const char* line1, const char* line2 = "")
    {
        board().SetPhrase(line1, line2);
        if (probe().GoalNode())
            probe().GoalNode()->removeAllChildren();
        game->DisplayGoalWords();
    }

    std::string Kinds() const
    {
        std::string s;
        for (int r = 0; r < kBoardRows; ++r)
        {
            for (int c = 0; c < kBoardColumns; ++c)
            {
                if (c)
                    s += ' ';
                const int cell = Cell(c, r);
                s += g_nGameBoard[cell] == 1 ? boardfx::KindToken(board().m_sTiles[cell].nKind) : ".";
            }
            if (r < 8)
                s += '\n';
        }
        return s;
    }

    std::string RowOf(int r) const
    {
        const std::string all = Kinds();
        size_t start = 0;
        for (int i = 0; i < r; ++i)
            start = all.find('\n', start) + 1;
        const size_t end = all.find('\n', start);
        return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    bool Screenshot(const char* name) { return m_harness.saveScreenshot(tqtest::TestOutputPath(name)); }

    eng::TestHarness& harness() { return m_harness; }
    // The screen's private parts, and its board model.
    CSceneGameProbe probe() const { return CSceneGameProbe(game); }
    CGameBoard& board() const { return probe().Board(); }
    CSceneGame* game = nullptr;

private:
    eng::TestHarness m_harness;
    int m_category;
    int m_level;
};

// ------------------------------------------------------------ ways to the popups

inline eng::Node* RolloutItem(CSceneGame* game, int tag)
{
    return Probe(game).SettingsMenu()->getChildByTag(tag);
}

// Home carries no tag: it is the rollout menu's first button.
inline eng::Node* HomeButton(CSceneGame* game)
{
    return Probe(game).SettingsMenu()->getChildren().at(0);
}

// Opens the rollout with the top bar's menu button and waits for the slide to end.
inline bool OpenRollout(SceneFixture& fx)
{
    return fx.Tap(fx.probe().HudMenu()->getChildByTag(kTagHudMenu)) && fx.RunUntil(eGameState::ShowMenu, 60);
}

// Swapping (2,0) with (3,0) lines up three tiles of colour 0 in row 0; the middle one
// carries the letter A.
constexpr const char* kMatchRowWithA = "0 0a 1 0 2 3 4 2 3";
// A regular bomb in row 8 that the finale must set off.
constexpr const char* kBombRow = "4 3 4 3 !4 3 4 3 4";

// Plays the matching move with a phrase that the move does not solve and no moves after it.
inline void RunOutOfMoves(SceneFixture& fx)
{
    fx.Load({kMatchRowWithA});
    fx.SetPhrase("QQQQQ QQQQ");
    fx.probe().Moves() = 1;
    fx.Swipe(2, 0, 3, 0);
}

// The matching move solves the one-letter phrase "A".
inline void SolveWithMovesLeft(SceneFixture& fx, int movesAfter, bool withBomb)
{
    std::vector<std::string> rows = {kMatchRowWithA};
    for (int r = 1; r < 8; ++r)
        rows.push_back(boardfx::FillerRow(r));
    rows.push_back(withBomb ? kBombRow : boardfx::FillerRow(8));
    fx.Load(rows);
    fx.SetPhrase("A");
    fx.probe().Moves() = movesAfter + 1;
    fx.Swipe(2, 0, 3, 0);
}

// Runs to a popup's waiting state and until its slide has ended.
inline bool WaitForPopup(SceneFixture& fx, eGameState state)
{
    if (!fx.RunUntil(state))
        return false;
    for (int i = 0; i < 200 && fx.probe().PopupAction(); ++i)
        fx.Frames();
    return fx.probe().PopupAction() == nullptr;
}

} // namespace scenefx
