// Frame costs of the game screen during play, driven by the autoplay bot through touches:
//   null fps          frames per second of whole frames on the Null backend
//   offscreen frame   one whole frame (state machine, actions, software drawing) at 768 x 1024
//   peak memory       the process's peak resident memory after the null run (the pictures
//                     of every puzzle and screen change it went through) and after both
// Prints one `name: value unit` line per figure. Compare the off-screen frame with the
// engine benchmark's floor (bench_engine_frame).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Autoplay.h"
#include "GameStart.h"
#include "Globals.h"
#include "SceneMakers.h"
#include "KvFile.h"
#include "KvScreen.h"
#include "KvUtils.h"
#include "game/SceneGame.h"
#include "engine/Director.h"
#include "engine/TestHarness.h"

namespace
{

using Clock = std::chrono::steady_clock;

// Plays `frames` frames of autoplay on a backend and returns the seconds they took.
double PlayFrames(eng::Backend backend, int frames, int warmup, int* played, std::FILE* log)
{
    eng::TestHarness::Options options;
    options.backend = backend;
    eng::TestHarness harness(options);
    CKvFile::ResetPaths();
    KvSetTimeInSeconds(1700000000u);
    KvSetRandomSeedOverride(42);
    VeRevInit(768, 1024);
    InitGlobals();
    RegisterScenes();
    srand48(42);
    double seconds = 0.0;
    {
        host::AutoplayBot bot(1000000, log);
        CSceneGame::SetReturnSceneFactory([&bot] { return bot.NextLevelScene(); });
        harness.run(bot.NextLevelScene());
        for (int i = 0; i < warmup; ++i)
        {
            bot.Step();
            harness.step(1, 1.f / 60.f);
        }
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i)
        {
            bot.Step();
            harness.step(1, 1.f / 60.f);
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        *played = static_cast<int>(bot.results().size());
        CSceneGame::SetReturnSceneFactory(nullptr);
    }
    UnloadGlobals();
    VeRevShutdown();
    KvClearRandomSeedOverride();
    return seconds;
}

// Peak resident memory of this process so far, MB.
double PeakResidentMB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0.0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof(line), f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

} // namespace

int main()
{
    // The bot prints a line per puzzle; keep the figures readable.
    std::FILE* quiet = std::fopen("/dev/null", "w");
    int puzzlesNull = 0, puzzlesOff = 0;
    const int nullFrames = 60000, offFrames = 1200;
    const double nullSeconds = PlayFrames(eng::Backend::Null, nullFrames, 300, &puzzlesNull, quiet);
    const double nullPeak = PeakResidentMB();
    const double offSeconds = PlayFrames(eng::Backend::Offscreen, offFrames, 60, &puzzlesOff, quiet);
    if (quiet)
        std::fclose(quiet);
    std::printf("null fps: %.0f frames/s (%d frames, %d puzzles finished)\n", nullFrames / nullSeconds,
                nullFrames, puzzlesNull);
    std::printf("null frame: %.1f us\n", nullSeconds / nullFrames * 1e6);
    std::printf("offscreen frame: %.2f ms at 768x1024 (%d frames)\n", offSeconds / offFrames * 1e3,
                offFrames);
    std::printf("peak memory: %.1f MB after the null run, %.1f MB after both\n", nullPeak, PeakResidentMB());
    return 0;
}
