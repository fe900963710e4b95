// Costs of the board rules per call, on a full 9 x 9 board of tile records (no sprites):
//   EvaluateAndProcess/Lines   EvaluateBoard finding three lines, then one ProcessTiles pass
//   EvaluateAndProcess/AtRest  the same on a board with nothing to match (every refill ends so)
//   BuildValidMoveList         every neighbour swap tried on the scratch board
//   ShuffleBoard               shuffle, break up lines, repeat until a move exists
// Targets: evaluation and processing under 5 microseconds, the valid-move list under 30.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Globals.h"
#include "KvRandom.h"
#include "SceneGameProbe.h"
#include "game/SceneGame.h"
#include "engine/Layer.h"
#include "engine/TestHarness.h"

namespace
{

struct BoardBench
{
    BoardBench()
    {
        eng::TestHarness::Options o;
        o.backend = eng::Backend::Null;
        harness = new eng::TestHarness(o);
        g_bSeenTutorial[4] = false;
        g_nCurrentCategory = 1;
        g_nCurrentLevel = 0;
        game = CSceneGame::createBoardOnly();
        game->retain();
        board().m_nColors = 5;
        for (int& code : g_nGameBoard)
            code = 1;
    }
    // The screen's board model.
    CGameBoard& board() const { return Probe(game).Board(); }
    ~BoardBench()
    {
        game->release();
        delete harness;
    }
    // Kinds (r + c) mod 5 have no line and no move; the letters are the phrase's.
    void FillNoMoves()
    {
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            STileInfo& t = board().m_sTiles[cell];
            t.Init();
            t.nX = ColumnOf(cell);
            t.nY = RowOf(cell);
            t.nKind = (RowOf(cell) + ColumnOf(cell)) % 5;
            t.cLetter = (cell % 4 == 0) ? static_cast<char>('A' + cell % 26) : 0;
        }
    }
    void FillRandom()
    {
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            STileInfo& t = board().m_sTiles[cell];
            t.Init();
            t.nX = ColumnOf(cell);
            t.nY = RowOf(cell);
            t.nKind = KvRandomInt(5);
        }
    }
    eng::TestHarness* harness;
    CSceneGame* game;
};

BoardBench& Bench()
{
    static BoardBench s_bench;
    return s_bench;
}

void EvaluateAndProcess(benchmark::State& state, bool lines)
{
    BoardBench& b = Bench();
    srand48(1);
    b.FillNoMoves();
    std::snprintf(b.board().m_szGoalLine1, sizeof(b.board().m_szGoalLine1), "THE QUICK BROWN FOX");
    b.board().m_szGoalLine2[0] = 0;
    if (lines)
    {
        // A row of three, a column of three and a row of four.
        for (int c = 0; c < 3; ++c)
            b.board().m_sTiles[c].nKind = 2;
        for (int r = 4; r < 7; ++r)
            b.board().m_sTiles[Cell(8, r)].nKind = 1;
        for (int c = 3; c < 7; ++c)
            b.board().m_sTiles[Cell(c, 8)].nKind = 0;
    }
    STileInfo saved[kBoardCells];
    std::memcpy(static_cast<void*>(saved), b.board().m_sTiles, sizeof(saved));
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(b.board().m_sTiles), saved, sizeof(saved));
        b.board().m_bSwapFlag = false;
        b.board().m_nMultiplier = 2;
        benchmark::DoNotOptimize(b.game->EvaluateBoard());
        benchmark::DoNotOptimize(b.game->ProcessTiles());
    }
}

void BM_EvaluateAndProcessLines(benchmark::State& state)
{
    EvaluateAndProcess(state, true);
}
void BM_EvaluateAndProcessAtRest(benchmark::State& state)
{
    EvaluateAndProcess(state, false);
}

void BM_BuildValidMoveList(benchmark::State& state)
{
    BoardBench& b = Bench();
    srand48(2);
    b.FillRandom();
    // A board as play leaves it: no line standing, some moves.
    b.game->ShuffleBoard();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.board().BuildValidMoveList());
    state.counters["moves"] = b.board().m_nNumValidMoves;
}

void BM_ShuffleBoard(benchmark::State& state)
{
    BoardBench& b = Bench();
    srand48(3);
    b.FillNoMoves();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.game->ShuffleBoard());
}

} // namespace

BENCHMARK(BM_EvaluateAndProcessLines);
BENCHMARK(BM_EvaluateAndProcessAtRest);
BENCHMARK(BM_BuildValidMoveList);
BENCHMARK(BM_ShuffleBoard);
BENCHMARK_MAIN();
