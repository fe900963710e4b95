// The screens as a whole: the ones a start can open by name (the host's --screen option,
// tests), the game screen the play button leads to until the category select screen
// exists, and the version line the logo and the main menu show.
#pragma once

#include <string>

namespace eng
{
class Scene;
}

// One screen that can be opened by name.
struct SNamedScreen
{
    const char* szName;  // as --screen takes it
    const char* szAbout; // a few words for --help
    eng::Scene* (*pCreate)();
};

// Every named screen, ended by an entry without a name.
extern const SNamedScreen g_sNamedScreens[];
// The screen of that name, or null.
const SNamedScreen* FindNamedScreen(const char* name);
// "logo, menu": the names, for messages.
std::string NamedScreenList();

// The game screen on the player's next level of the first category (the last level once
// all are done); null when it cannot be made.
eng::Scene* CreatePlayersNextLevelScene();

// Two lines: the game's name and version, then the build number and the build string.
std::string GetVersionText();
