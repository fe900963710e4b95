// The screens as a whole: the ones a start can open by name (the host's --screen option,
// tests), the category names and numbers the options take, the game screen on the player's
// next level (the lessons of --tutorial), and the version line the logo and the main menu show.
#pragma once

#include <string>

namespace eng
{
class Scene;
}

// One screen that can be opened by name.
struct SNamedScreen
{
    const char* szName;  // as --screen takes it; "map" is given as "map:CATEGORY"
    const char* szAbout; // a few words for --help
    bool bTakesCategory; // the name is followed by ":" and a category (1 to 13)
    // The screen, opened with the saved game; the category when it takes one.
    eng::Scene* (*pCreate)(int category);
};

// Every named screen, ended by an entry without a name.
extern const SNamedScreen g_sNamedScreens[];
// The screen a --screen value names ("menu", "map:movies", "map:8"; categories as
// CCategories::FindCategory takes them), or null; the category of one that takes it goes to
// *category.
const SNamedScreen* FindNamedScreen(const char* name, int* category = nullptr);
// Opens the screen a --screen value names; null when there is none or it cannot be made.
eng::Scene* OpenNamedScreen(const char* name);
// "logo, menu, category, map:CATEGORY": the names, for messages.
std::string NamedScreenList();

// The game screen on the player's next level of the first category (the last level once
// all are done); null when it cannot be made.
eng::Scene* CreatePlayersNextLevelScene();

// Two lines: the game's name and version, then the build number and the build string.
std::string GetVersionText();
