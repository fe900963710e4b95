// Pictures, a bitmap font, a sprite sheet and a particle emitter for the engine demo,
// generated at start-up into a folder so the demo needs no asset build.
#pragma once

#include <string>

namespace demo
{

struct Content
{
    std::string font;     // .fnt
    std::string sheet;    // sprite-sheet .plist (frames spin_01..spin_08)
    std::string fountain; // particle emitter, runs for ever
    std::string burst;    // particle emitter, 0.3 s
    std::string tile;     // 64 x 64 rounded tile
    std::string buttonUp, buttonDown, buttonOff;
};

// Writes everything into dir (which must exist); false if a file cannot be written.
bool writeContent(const std::string& dir, Content& out);

} // namespace demo
