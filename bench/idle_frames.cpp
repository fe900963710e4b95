// Frame costs of the screens that keep moving when left alone, drawn off-screen with the
// window's partial redraw at the size the desktop benchmarks' window gets (612 x 816):
//   credits frame      one frame of the credits' scroll (state machine, actions, drawing)
//   credits redrawn    pixels drawn again per frame, and quads drawn from kept pixels
// Prints one `name: value unit` line per figure. Compare a build before and after a change.
#include <chrono>
#include <cstdio>

#include "GameStart.h"
#include "Globals.h"
#include "KvFile.h"
#include "KvScreen.h"
#include "KvUtils.h"
#include "SceneMakers.h"
#include "screens/SceneCredits.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/TestHarness.h"

namespace
{

using Clock = std::chrono::steady_clock;

} // namespace

int main()
{
    eng::TestHarness::Options options;
    options.width = 612;
    options.height = 816;
    eng::TestHarness harness(options);
    CKvFile::ResetPaths();
    KvSetTimeInSeconds(1700000000u);
    KvSetRandomSeedOverride(42);
    VeRevInit(612, 816);
    InitGlobals();
    RegisterScenes();
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    renderer->setPartialRedraw(true);
    harness.run(CSceneCredits::scene(g_sCreditInfo));
    harness.step(120); // the scroll under way, the copies made
    const int frames = 1200;
    double pixels = 0.0, fromKept = 0.0;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
    {
        harness.step(1);
        pixels += renderer->stats().redrawnPixels;
        fromKept += renderer->stats().baseQuads > 0;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("credits frame: %.3f ms at 612x816 (%d frames, partial redraw)\n", seconds / frames * 1e3,
                frames);
    std::printf("credits redrawn: %.0f pixels a frame (%.0f %% of the window), %.0f %% of frames from kept "
                "pixels\n",
                pixels / frames, pixels / frames / (612.0 * 816.0) * 100.0, fromKept / frames * 100.0);
    UnloadGlobals();
    VeRevShutdown();
    KvClearRandomSeedOverride();
    return 0;
}
