// Start-up and shutdown of the game state (the globals of Globals.h): what the launch runs
// before the first screen and what the shutdown runs after the last.
#pragma once

#include <string>

// Builds the whole game state: InitGlobalServices, then InitGlobalState. Needs no window and no
// audio device. false when the game cannot start (a documents directory that cannot be used);
// GetStartupError then says why, naming the file or folder and the reason, and nothing has
// been saved.
bool InitGlobals();
// Its first part: the service objects, the asset directories and the version strings, all a
// screen needing no game state (the logo) is built from.
void InitGlobalServices();
// The rest, after InitGlobalServices: the phrase lists, level records, defaults, the saved game,
// the sound settings and sounds, the board geometry. false as InitGlobals.
bool InitGlobalState();
const char* GetStartupError();
// Records why the start cannot go on after InitGlobals (the first screen cannot be built).
void SetStartupError(const std::string& text);
// Releases the sounds, the preloaded textures and the service objects.
void UnloadGlobals();
