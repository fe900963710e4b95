// Frame costs of the main menu off-screen at 768 x 1024, drawn as in a window on the software
// renderer (partial redraw, smooth filtering):
//   entrance frame    one frame of the menu's 5 s entrance (the hills and the wing zooming in,
//                     the logo growing) at 60 frames a second
//   idle frame        one frame after it (the clouds' drift, the logo's bob, PLAY's pulse) at
//                     15 frames a second, as the window draws it while nobody plays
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

} // namespace

int main()
{
    const int entranceFrames = 300, idleFrames = 150, runs = 5;
    std::vector<double> entrance, idle;
    std::vector<double> redrawn;
    // Smooth filtering, as the window draws.
    setenv("SDL_RENDER_SCALE_QUALITY", "1", 1);
    for (int run = 0; run < runs; ++run)
    {
        eng::TestHarness harness(768, 1024);
        if (!harness.ok())
            return 1;
        KvSetTimeInSeconds(1700000000u);
        KvSetRandomSeedOverride(42);
        VeRevInit(768, 1024);
        InitGlobals();
        RegisterScenes();
        eng::Director::getInstance()->getRenderer()->setPartialRedraw(true);
        harness.run(CreateScene(eScene::Menu));
        auto start = Clock::now();
        harness.step(entranceFrames - 1, 1.f / 60.f);
        entrance.push_back(std::chrono::duration<double>(Clock::now() - start).count() / (entranceFrames - 1));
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
    std::printf("entrance frame: %.3f ms at 768x1024 (%d frames at 60 a second)\n", Median(entrance) * 1e3,
                entranceFrames);
    std::printf("idle frame: %.3f ms (%d frames at 15 a second, %.0f pixels redrawn a frame)\n",
                Median(idle) * 1e3, idleFrames, Median(redrawn));
    return 0;
}
