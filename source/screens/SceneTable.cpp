// The screen table: the registered makers, the named screens a start opens, the way to the
// player's next level and the version line. It knows no screen class: the makers are set by
// the top of the game (SceneMakers.cpp).
#include "screens/SceneTable.h"

#include <cstdio>
#include <cstring>

#include "Categories.h"
#include "Globals.h"
#include "KvBuildSettings.h"
#include "KvLog.h"
#include "Rules.h"
#include "server/DataServer.h"

#include "engine/Director.h"

namespace
{

const char* const kScreenNames[kSceneCount] = {"logo",    "main menu",     "help",
                                               "credits", "category list", "level map"};

SSceneMakers& Makers()
{
    static SSceneMakers s_makers{};
    return s_makers;
}

} // namespace

void SetSceneMakers(const SSceneMakers& makers)
{
    Makers() = makers;
}

eng::Scene* CreateScene(eScene screen)
{
    const int index = static_cast<int>(screen);
    if (index < 0 || index >= kSceneCount)
        return nullptr;
    if (!Makers().pScreens[index])
    {
        KvReport("the %s cannot be made: no maker is registered", kScreenNames[index]);
        return nullptr;
    }
    return Makers().pScreens[index]();
}

bool ShowScene(eScene screen, float fadeSeconds)
{
    eng::Scene* next = CreateScene(screen);
    if (!next)
        return false;
    eng::Director::getInstance()->replaceScene(next, fadeSeconds);
    return true;
}

eng::Scene* CreateGameScene(int category, int level, int puzzle)
{
    if (!Makers().pGame)
    {
        KvReport("the game screen cannot be made: no maker is registered");
        return nullptr;
    }
    return Makers().pGame(category, level, puzzle);
}

eng::Scene* CreateHelpOverlay(bool allPages, bool askBeforeCredits)
{
    return Makers().pHelpOverlay ? Makers().pHelpOverlay(allPages, askBeforeCredits) : nullptr;
}

bool IsHelpOverlayDone()
{
    return !Makers().pHelpOverlayDone || Makers().pHelpOverlayDone();
}

bool TakeHelpCreditsRequest()
{
    return Makers().pTakeHelpCreditsRequest && Makers().pTakeHelpCreditsRequest();
}

eng::Scene* CreateSettingsOverlay(bool showBack)
{
    return Makers().pSettingsOverlay ? Makers().pSettingsOverlay(showBack) : nullptr;
}

bool IsSettingsOverlayDone()
{
    return !Makers().pSettingsOverlayDone || Makers().pSettingsOverlayDone();
}

bool WasSettingsBackPressed()
{
    return Makers().pSettingsBackPressed && Makers().pSettingsBackPressed();
}

void StartServerData()
{
    // The application's build number: a whole number from the build settings (the build
    // string names a commit and says nothing about which release is older).
    if (g_pDataServer)
        g_pDataServer->Init(KvSettingApplicationBuild(), g_nDataBuildNum);
    g_dwCheckForUpdateTime = 0; // the first status screen checks the server
}

// A screen opened directly skips the logo, so all but the logo and the credits start the
// server data themselves (the help asks the server for a pending support grant).
const SNamedScreen g_sNamedScreens[] = {
    {"logo", "the logo and loading screen (what a plain start shows)", false, eScene::Logo, false},
    {"menu", "the main menu", false, eScene::Menu, true},
    {"help", "the help pages (all seven) over the title background", false, eScene::Help, true},
    {"credits", "the credits scroll", false, eScene::Credits, false},
    {"category", "the category list", false, eScene::CategorySelect, true},
    {"map", "the level map of a category", true, eScene::LevelSelect, true},
    {nullptr, nullptr, false, eScene::Logo, false},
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
    if (!screen)
        return nullptr;
    if (screen->bStartsServerData)
        StartServerData();
    if (screen->bTakesCategory)
        g_nCurrentCategory = category;
    return CreateScene(screen->eId);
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
    return CreateGameScene(category, level, -1);
}

std::string GetVersionText()
{
    char text[128];
    std::snprintf(text, sizeof(text), "%s v%s\nbuild %d (%s)", g_szGameName, g_szVersion,
                  KvSettingApplicationBuild(), g_szBuildVersion);
    return text;
}
