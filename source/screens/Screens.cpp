// The table of named screens, the way to the player's next level and the version line.
#include "screens/Screens.h"

#include <cstdio>
#include <cstring>

#include "Globals.h"
#include "KvBuildSettings.h"
#include "Rules.h"
#include "game/SceneGame.h"
#include "screens/SceneCredits.h"
#include "screens/SceneHelp.h"
#include "screens/SceneLogo.h"
#include "screens/SceneMenu.h"

namespace
{

// A screen opened directly skips the logo, so it starts the server data itself.
eng::Scene* OpenMenuDirectly()
{
    CSceneLogo::StartServerData();
    return CSceneMenu::scene();
}

// The help asks the server for a pending support grant, so it needs the server data too.
eng::Scene* OpenHelpDirectly()
{
    CSceneLogo::StartServerData();
    return CSceneHelp::StandaloneScene();
}

eng::Scene* OpenCreditsDirectly()
{
    return CSceneCredits::scene();
}

} // namespace

const SNamedScreen g_sNamedScreens[] = {
    {"logo", "the logo and loading screen (what a plain start shows)", &CSceneLogo::scene},
    {"menu", "the main menu", &OpenMenuDirectly},
    {"help", "the help pages (all seven) over the title background", &OpenHelpDirectly},
    {"credits", "the credits scroll", &OpenCreditsDirectly},
    {nullptr, nullptr, nullptr},
};

const SNamedScreen* FindNamedScreen(const char* name)
{
    if (!name)
        return nullptr;
    for (const SNamedScreen* s = g_sNamedScreens; s->szName; ++s)
        if (std::strcmp(s->szName, name) == 0)
            return s;
    return nullptr;
}

std::string NamedScreenList()
{
    std::string list;
    for (const SNamedScreen* s = g_sNamedScreens; s->szName; ++s)
        list += std::string(list.empty() ? "" : ", ") + s->szName;
    return list;
}

eng::Scene* CreatePlayersNextLevelScene()
{
    const int category = 1;
    int level = GetHighestLevelCompleted(category) + 1;
    if (level >= g_nMaxLevelPerCategory[category])
        level = g_nMaxLevelPerCategory[category] - 1;
    return CSceneGame::LaunchLevel(category, level, -1);
}

std::string GetVersionText()
{
    char text[128];
    std::snprintf(text, sizeof(text), "%s v%s\nbuild %d (%s)", g_szGameName, g_szVersion,
                  KvSettingApplicationBuild(), g_szBuildVersion);
    return text;
}
