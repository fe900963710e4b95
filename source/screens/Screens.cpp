// The table of named screens, the category names the options take, the way to the player's
// next level and the version line.
#include "screens/Screens.h"

#include <cstdio>
#include <cstring>

#include "Categories.h"
#include "Globals.h"
#include "KvBuildSettings.h"
#include "Rules.h"
#include "game/SceneGame.h"
#include "screens/SceneCategory.h"
#include "screens/SceneCredits.h"
#include "screens/SceneHelp.h"
#include "screens/SceneLogo.h"
#include "screens/SceneMap.h"
#include "screens/SceneMenu.h"

namespace
{

// A screen opened directly skips the logo, so it starts the server data itself.
eng::Scene* OpenLogo(int)
{
    return CSceneLogo::scene();
}

eng::Scene* OpenMenu(int)
{
    CSceneLogo::StartServerData();
    return CSceneMenu::scene();
}

// The help asks the server for a pending support grant, so it needs the server data too.
eng::Scene* OpenHelp(int)
{
    CSceneLogo::StartServerData();
    return CSceneHelp::StandaloneScene();
}

eng::Scene* OpenCredits(int)
{
    return CSceneCredits::scene();
}

eng::Scene* OpenCategories(int)
{
    CSceneLogo::StartServerData();
    return CSceneCategorySelect::scene();
}

eng::Scene* OpenMap(int category)
{
    CSceneLogo::StartServerData();
    g_nCurrentCategory = category;
    return CSceneLevelSelect::scene();
}

} // namespace

const SNamedScreen g_sNamedScreens[] = {
    {"logo", "the logo and loading screen (what a plain start shows)", false, &OpenLogo},
    {"menu", "the main menu", false, &OpenMenu},
    {"help", "the help pages (all seven) over the title background", false, &OpenHelp},
    {"credits", "the credits scroll", false, &OpenCredits},
    {"category", "the category list", false, &OpenCategories},
    {"map", "the level map of a category", true, &OpenMap},
    {nullptr, nullptr, false, nullptr},
};

const SNamedScreen* FindNamedScreen(const char* name, int* category)
{
    if (!name)
        return nullptr;
    const char* colon = std::strchr(name, ':');
    const std::string head = colon ? std::string(name, colon) : std::string(name);
    for (const SNamedScreen* s = g_sNamedScreens; s->szName; ++s)
    {
        if (head != s->szName || s->bTakesCategory != (colon != nullptr))
            continue;
        int k = 0;
        if (s->bTakesCategory)
        {
            // Only the phrase categories have maps; the daily challenge has none.
            k = CCategories::GetInstance()->FindCategory(colon + 1);
            if (k < 1)
                return nullptr;
        }
        if (category)
            *category = k;
        return s;
    }
    return nullptr;
}

eng::Scene* OpenNamedScreen(const char* name)
{
    int category = 0;
    const SNamedScreen* screen = FindNamedScreen(name, &category);
    return screen ? screen->pCreate(category) : nullptr;
}

std::string NamedScreenList()
{
    std::string list;
    for (const SNamedScreen* s = g_sNamedScreens; s->szName; ++s)
        list += std::string(list.empty() ? "" : ", ") + s->szName + (s->bTakesCategory ? ":CATEGORY" : "");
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
