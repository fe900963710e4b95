// The screen table: every screen by its id, made anew through the makers the top of the game
// registers (so no screen includes another screen's header), the overlays the game screen and
// the status screens open over themselves, the screens a start can open by name (the host's
// first screen, --screen, tests), the game screen on the player's next level (the lessons of
// --tutorial), and the version line the logo and the main menu show.
#pragma once

#include <cstdint>
#include <string>

namespace eng
{
class Node;
class Scene;
} // namespace eng

// The screens that replace the running scene, by id.
enum class eScene : int32_t
{
    Logo,
    Menu,
    Help, // the help pages as a screen of their own; closing them opens the main menu
    Credits,
    CategorySelect,
    LevelSelect, // the map of g_nCurrentCategory
};
constexpr int kSceneCount = 6;

// How each screen is made, registered once by the top of the game (RegisterScenes). Every
// maker returns a new, autoreleased screen, or null when it cannot be made (reported).
struct SSceneMakers
{
    eng::Scene* (*pScreens[kSceneCount])(); // by eScene
    // The game screen on a level (level and puzzle count from 0; puzzle -1: the next unsolved).
    eng::Scene* (*pGame)(int category, int level, int puzzle);
    // The help over another screen: all pages or the first five; CREDITS asks the opener first.
    eng::Scene* (*pHelpOverlay)(bool allPages, bool askBeforeCredits);
    bool (*pHelpOverlayDone)();        // the help asks its opener to remove it
    bool (*pTakeHelpCreditsRequest)(); // CREDITS was chosen (cleared by the call)
    // The settings wheel over a status screen, with or without its back button.
    eng::Scene* (*pSettingsOverlay)(bool showBack);
    bool (*pSettingsOverlayDone)(); // the wheel asks its opener to remove it
    bool (*pSettingsBackPressed)(); // the wheel was closed with its back button
};
void SetSceneMakers(const SSceneMakers& makers);

// A new screen; null when it cannot be made or no maker is registered (reported).
eng::Scene* CreateScene(eScene screen);
// Replaces the running scene with a new screen, faded over fadeSeconds (0: at once). false
// when the screen cannot be made: the running scene stays.
bool ShowScene(eScene screen, float fadeSeconds = 0.f);
// The game screen on a level; null when it cannot be made.
eng::Scene* CreateGameScene(int category, int level, int puzzle);

// The overlays, added by their opener as its child and removed by it when they say so.
eng::Scene* CreateHelpOverlay(bool allPages, bool askBeforeCredits);
bool IsHelpOverlayDone();
bool TakeHelpCreditsRequest();
eng::Scene* CreateSettingsOverlay(bool showBack);
bool IsSettingsOverlayDone();
bool WasSettingsBackPressed();

// What the logo screen starts before any status screen: the server data with the
// application's and the stored data build, and a status check due at once. Screens opened
// directly (tests, --screen) start it too.
void StartServerData();

// One screen that can be opened by name.
struct SNamedScreen
{
    const char* szName;  // as --screen takes it; "map" is given as "map:CATEGORY"
    const char* szAbout; // a few words for --help
    bool bTakesCategory; // the name is followed by ":" and a category (1 to 13)
    eScene eId;
    bool bStartsServerData; // opened directly, it starts the server data the logo would have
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
