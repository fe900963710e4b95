// The desktop program around the game: the window (or the off-screen surface), the frame
// loop, the mapping of window events onto the application's lifecycle, and the options of
// the command line.
#pragma once

#include "CommandLine.h"

#include <functional>
#include <string>

namespace host
{

// The largest off-screen picture, each side: a 4096 by 4096 surface is 64 MB.
constexpr int kMaxOffscreenSide = 4096;

struct WindowPlan
{
    int width = 768;
    int height = 1024;
    bool scaledDown = false; // the --window size did not fit and was scaled down
};

// The window size for a display's usable area (points; 0 = unknown): portrait 3:4 at about
// 80 % of the display height, at most 768 by 1024, never wider than 90 % of the display. An
// explicit --window size wins, scaled down with its shape kept when it does not fit the area.
// Off-screen runs plan with kMaxOffscreenSide as the area.
WindowPlan PlanWindow(int displayWidth, int displayHeight, const HostOptions& options);

// Runs the game as the options say; returns the process exit code (128 + the signal number
// when Ctrl+C or SIGTERM stopped it, after saving).
int RunHost(const HostOptions& options);

// Called after each frame the loop steps, with the number of frames so far; for tests and
// tools. Empty to stop.
void SetFrameObserver(std::function<void(int frame)> observer);

// The text printed when no display can be opened.
std::string NoDisplayMessage();

} // namespace host
