// Frame costs of the main menu off-screen, drawn as in a window on the software renderer
// (partial redraw, smooth filtering):
//   entrance frame    one frame of the menu's 5 s entrance (the hills and the wing zooming in,
//                     the logo growing) at 60 frames a second
//   idle frame        one frame after it (the clouds' drift, the logo's bob, PLAY's pulse) at
//                     15 frames a second, as the window draws it while nobody plays
// at the window the desktop benchmarks open (612 x 816), or at the size given as WIDTHxHEIGHT.
// Each figure is the median of five runs of the menu from its start. Prints one
// `name: value unit` line per figure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "GameStart.h"
#include "Globals.h"
#include "KvScreen.h"
#include "KvUtils.h"
#include "SceneMakers.h"
#include "screens/SceneTable.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/TestHarness.h"

namespace
{

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One size's figures: the medians of `runs` runs of the menu from its start.
void MeasureAt(int width, int height)
{
    const int entranceFrames = 300, idleFrames = 150, runs = 5;
    std::vector<double> entrance, idle, redrawn;
    for (int run = 0; run < runs; ++run)
    {
        eng::TestHarness harness(width, height);
        if (!harness.ok())
            return;
        KvSetTimeInSeconds(1700000000u);
        KvSetRandomSeedOverride(42);
        VeRevInit(768, 1024);
        InitGlobals();
        RegisterScenes();
        eng::Director::getInstance()->getRenderer()->setPartialRedraw(true);
        harness.run(CreateScene(eScene::Menu));
        auto start = Clock::now();
        harness.step(entranceFrames - 1, 1.f / 60.f);
        entrance.push_back(std::chrono::duration<double>(Clock::now() - start).count() /
                           (entranceFrames - 1));
        harness.stepSeconds(3.f, 1.f / 60.f);
        double pixels = 0.0;
        start = Clock::now();
        for (int i = 0; i < idleFrames; ++i)
        {
            harness.step(1, 1.f / 15.f);
            pixels += eng::Director::getInstance()->getRenderer()->stats().redrawnPixels;
        }
        idle.push_back(std::chrono::duration<double>(Clock::now() - start).count() / idleFrames);
        redrawn.push_back(pixels / idleFrames);
        UnloadGlobals();
        VeRevShutdown();
        KvClearRandomSeedOverride();
    }
    std::printf("entrance frame: %.3f ms at %dx%d (%d frames at 60 a second)\n", Median(entrance) * 1e3,
                width, height, entranceFrames);
    std::printf("idle frame: %.3f ms at %dx%d (%d frames at 15 a second, %.0f pixels redrawn a frame)\n",
                Median(idle) * 1e3, width, height, idleFrames, Median(redrawn));
}

} // namespace

int main(int argc, char** argv)
{
    // Smooth filtering, as the window draws. By default the window the desktop benchmarks open
    // (80 % of a 1,024-pixel-high display); another size as WIDTHxHEIGHT (one a run: the
    // screens' state carries from one run of the menu to the next in a process).
    setenv("SDL_RENDER_SCALE_QUALITY", "1", 1);
    int width = 612, height = 816;
    if (argc > 1 && (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width < 64 || height < 64 ||
                     width > 4096 || height > 4096))
    {
        std::fprintf(stderr, "usage: %s [WIDTHxHEIGHT]\n", argv[0]);
        return 64;
    }
    MeasureAt(width, height);
    return 0;
}
