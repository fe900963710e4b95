// A small language for puzzle boards in tests, and a headless game screen to play them on.
//
// A board is 9 rows of 9 cells; cells are tokens separated by spaces:
//   0 .. 5   coloured block of that colour slot        K    black block
//   !0 .. !5 regular bomb of that colour slot          !K   black bomb
//   *        striped bomb                              _    playable cell without a tile
//   .        hole (not part of the layout)
// A trailing lower-case letter puts that letter on the tile: "3e" is colour 3 carrying E.
// Rows may be given as fewer than 9 strings; missing rows are filled with "background"
// rows whose colours never line up (see FillerRow), so a test shows only what matters.
//
// Read-backs use the same language: Kinds() writes tokens without letters, Letters() one
// character per cell ('-' none, '.' hole), States() the tile state digits, NextKinds() the
// replacement kind tokens ('-' for none).
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "Globals.h"
#include "KvRandom.h"
#include "VeRev.h"
#include "SceneGameProbe.h"
#include "game/SceneGame.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/TestHarness.h"

namespace boardfx
{

// Rows that make no line with each other or with themselves: colours cycle 0..4 with a
// shift per row.
inline std::string FillerRow(int row)
{
    static const int kPattern[4][9] = {
        {0, 1, 2, 0, 1, 2, 0, 1, 2},
        {3, 4, 3, 4, 3, 4, 3, 4, 3},
        {1, 2, 0, 1, 2, 0, 1, 2, 0},
        {4, 3, 4, 3, 4, 3, 4, 3, 4},
    };
    std::string s;
    for (int c = 0; c < kBoardColumns; ++c)
    {
        if (c)
            s += ' ';
        s += static_cast<char>('0' + kPattern[row % 4][c]);
    }
    return s;
}

inline std::vector<std::string> Tokens(const std::string& row)
{
    std::vector<std::string> out;
    std::istringstream in(row);
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

// Kind of a token's tile part: -1 empty, -2 hole, else the kind. Returns false when the
// token cannot be read.
inline bool ParseToken(const std::string& token, int& kind, char& letter)
{
    letter = 0;
    std::string body = token;
    if (body.size() > 1 && body.back() >= 'a' && body.back() <= 'z')
    {
        letter = static_cast<char>(body.back() - 'a' + 'A');
        body.pop_back();
    }
    if (body == ".")
        kind = -2;
    else if (body == "_")
        kind = -1;
    else if (body == "K")
        kind = kTileBlackBlock;
    else if (body == "!K")
        kind = kTileBlackBomb;
    else if (body == "*")
        kind = kTileStripedBomb;
    else if (body.size() == 1 && body[0] >= '0' && body[0] <= '5')
        kind = body[0] - '0';
    else if (body.size() == 2 && body[0] == '!' && body[1] >= '0' && body[1] <= '5')
        kind = 8 + body[1] - '0';
    else
        return false;
    return true;
}

inline std::string KindToken(int kind)
{
    if (kind == -1 || kind == -2)
        return "_";
    if (kind == kTileBlackBlock)
        return "K";
    if (kind == kTileBlackBomb)
        return "!K";
    if (kind == kTileStripedBomb)
        return "*";
    if (kind >= 0 && kind <= 5)
        return std::string(1, static_cast<char>('0' + kind));
    if (kind >= 8 && kind <= 13)
        return std::string("!") + static_cast<char>('0' + kind - 8);
    return "?";
}

inline std::string Join(const std::vector<std::string>& rows)
{
    std::string s;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i)
            s += '\n';
        s += rows[i];
    }
    return s;
}

// The expected form of a read-back: rows joined by newlines.
inline std::string Rows(std::initializer_list<const char*> rows)
{
    std::vector<std::string> v;
    for (const char* r : rows)
        v.push_back(r);
    return Join(v);
}

// The first n rows of a read-back.
inline std::string FirstRows(const std::string& board, int n)
{
    size_t end = 0;
    for (int i = 0; i < n; ++i)
    {
        end = board.find('\n', end);
        if (end == std::string::npos)
            return board;
        if (i < n - 1)
            ++end;
    }
    return board.substr(0, end);
}

// The centre of a node in window points: where a finger taps a button.
inline eng::Vec2 CentreOf(eng::Node* node)
{
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

// A headless game screen on the null backend with a board set from the language.
// Lays nine rows of the board language onto a cleared board: layout codes, kinds and letters,
// the playable-cell count, and one tile node per tile. A cell that does not parse becomes a
// hole and, when error is given, is reported there.
inline void LayOutBoard(CSceneGame* game, const std::vector<std::string>& rows, std::string* error)
{
    CGameBoard& board = Probe(game).Board();
    int playable = 0;
    for (int r = 0; r < kBoardRows; ++r)
    {
        std::vector<std::string> tokens = Tokens(rows[r]);
        for (int c = 0; c < kBoardColumns; ++c)
        {
            int kind = 0;
            char letter = 0;
            const bool ok = c < static_cast<int>(tokens.size()) && ParseToken(tokens[c], kind, letter);
            if (!ok)
            {
                if (error)
                    *error += "bad cell " + std::to_string(r) + "," + std::to_string(c) + "\n";
                kind = -2;
                letter = 0;
            }
            const int cell = Cell(c, r);
            g_nGameBoard[cell] = (kind == -2) ? 0 : 1;
            STileInfo& t = board.m_sTiles[cell];
            t.Init();
            t.nX = c;
            t.nY = r;
            t.nKind = kind < 0 ? -1 : kind;
            t.cLetter = letter;
            if (kind != -2)
                ++playable;
        }
    }
    board.m_nPlayableCells = playable;
    for (int cell = 0; cell < kBoardCells; ++cell)
    {
        STileInfo& t = board.m_sTiles[cell];
        if (g_nGameBoard[cell] == 1 && t.nKind >= 0)
            game->CreateTile(t.nKind, ColumnOf(cell), RowOf(cell), ColumnOf(cell), RowOf(cell));
    }
}

class BoardFixture
{
public:
    static constexpr float kDt = 0.01f;

    explicit BoardFixture(long seed = 1234) : m_harness(MakeOptions())
    {
        srand48(seed);
        g_bSeenTutorial[4] = false; // full layout, no level file read
        g_nCurrentCategory = 1;
        g_nCurrentLevel = 0;
        g_nCurrentPuzzle = -1;
        g_nCurrentBooster = -1;
        g_bFirstTimeBoosterShown = true;
        for (int& count : g_nBoosterCounts)
            count = 3;
        // The window the harness opens, so touches find the cells they are on.
        VeRev::g_nWidth = 768;
        VeRev::g_nHeight = 1024;
        m_scene = eng::Scene::create();
        game = CSceneGame::createBoardOnly();
        m_scene->addChild(game);
        m_harness.run(m_scene);
        board().m_nColors = 5;
        probe().Moves() = 20;
        probe().TargetScore() = 1000;
        probe().PuzzlesInLevel() = 3;
    }

    ~BoardFixture()
    {
        if (game)
            game->ClearBoard();
    }

    // Lays out the board: layout codes, kinds and letters, one node per tile.
    void Load(std::initializer_list<const char*> rows)
    {
        std::vector<std::string> all;
        for (const char* r : rows)
            all.push_back(r);
        for (int r = static_cast<int>(all.size()); r < kBoardRows; ++r)
            all.push_back(FillerRow(r));
        game->ClearBoard();
        LayOutBoard(game, all, &m_error);
    }

    // Sets the hidden phrase (no display) and the slots to fill.
    void SetPhrase(const char* line1, const char* line2 = "") { board().SetPhrase(line1, line2); }

    void SetSwap(int x1, int y1, int x2, int y2)
    {
        board().m_nSwapX1 = x1;
        board().m_nSwapY1 = y1;
        board().m_nSwapX2 = x2;
        board().m_nSwapY2 = y2;
    }

    std::string Kinds() const
    {
        return Render([](const STileInfo& t) { return KindToken(t.nKind); }, ".", " ");
    }
    std::string NextKinds() const
    {
        return Render([](const STileInfo& t)
                      { return t.nNextKind < 0 ? std::string("-") : KindToken(t.nNextKind); },
                      ".", " ");
    }
    std::string States() const
    {
        return Render([](const STileInfo& t) { return std::to_string(t.nState); }, ".", "");
    }
    std::string Letters() const
    {
        return Render([](const STileInfo& t) { return std::string(1, t.cLetter ? t.cLetter : '-'); }, ".",
                      "");
    }

    // One frame: engine actions, then the board's state handler.
    void Frame(float dt = kDt)
    {
        m_harness.step(1, dt);
        game->UpdateState(dt);
    }
    // Frames until the state is reached (true) or maxFrames pass (false).
    bool RunUntilState(eGameState state, int maxFrames = 2000)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (game->GetState() == state)
                return true;
            Frame();
        }
        return game->GetState() == state;
    }
    // Runs ProcessTiles once a frame until no tile is busy; false when it never settles.
    bool Settle(int maxFrames = 1000)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (game->ProcessTiles() == 0)
                return true;
            m_harness.step(1, kDt);
        }
        return false;
    }
    // A press and release on a cell, through the engine's touch dispatcher like a finger.
    void Touch(int column, int row)
    {
        const eng::Vec2 p = GetPositionFromTilePos(column, row);
        m_harness.touchDown(p.x, p.y);
        m_harness.touchUp(p.x, p.y);
    }
    // A tap on the centre of a node (a button); false when there is no node.
    bool Tap(eng::Node* node)
    {
        if (!node)
            return false;
        const eng::Vec2 p = CentreOf(node);
        m_harness.touchDown(p.x, p.y);
        m_harness.touchUp(p.x, p.y);
        return true;
    }
    // Engine frames only (actions run, no state handler).
    void StepActions(int frames, float dt = kDt) { m_harness.step(frames, dt); }

    const std::string& error() const { return m_error; }
    eng::TestHarness& harness() { return m_harness; }
    // The screen's private parts, and its board model.
    CSceneGameProbe probe() const { return CSceneGameProbe(game); }
    CGameBoard& board() const { return probe().Board(); }

    CSceneGame* game = nullptr;

private:
    static eng::TestHarness::Options MakeOptions()
    {
        eng::TestHarness::Options o;
        o.backend = eng::Backend::Null;
        return o;
    }

    template <class F> std::string Render(F f, const char* hole, const char* sep) const
    {
        std::vector<std::string> rows;
        for (int r = 0; r < kBoardRows; ++r)
        {
            std::string s;
            for (int c = 0; c < kBoardColumns; ++c)
            {
                if (c)
                    s += sep;
                const int cell = Cell(c, r);
                s += (g_nGameBoard[cell] == 1) ? f(board().m_sTiles[cell]) : std::string(hole);
            }
            rows.push_back(s);
        }
        return Join(rows);
    }

    eng::TestHarness m_harness;
    eng::Scene* m_scene = nullptr;
    std::string m_error;
};

} // namespace boardfx
