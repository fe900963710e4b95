// The desktop program around the game: the window (or the off-screen surface), the frame
// loop, the mapping of window events onto the application's lifecycle, and the options of
// the command line.
#pragma once

#include "CommandLine.h"

#include <string>

namespace host
{

struct WindowPlan
{
    int width = 768;
    int height = 1024;
};

// The window size for a display's usable area (points): portrait 3:4 at about 80 % of the
// display height, at most 768 by 1024, never wider than 90 % of the display. An explicit
// --window size wins.
WindowPlan PlanWindow(int displayWidth, int displayHeight, const HostOptions& options);

// Runs the game as the options say; returns the process exit code.
int RunHost(const HostOptions& options);

// The text printed when no display can be opened.
std::string NoDisplayMessage();

} // namespace host
