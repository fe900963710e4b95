// The screen table's makers: each screen class's own way of being made, and the overlays'
// hand-over flags, behind the ids the screens use to open one another.
#include "SceneMakers.h"

#include "game/SceneGame.h"
#include "screens/SceneCategorySelect.h"
#include "screens/SceneCredits.h"
#include "screens/SceneHelp.h"
#include "screens/SceneLogo.h"
#include "screens/SceneLevelSelect.h"
#include "screens/SceneMenu.h"
#include "screens/SceneSettings.h"
#include "screens/SceneTable.h"

#include "engine/Layer.h"

namespace
{

eng::Scene* MakeCredits()
{
    return CSceneCredits::scene();
}

// The pages are chosen when the help is made, so the flags are put back at once: however the
// help is left, the next help elsewhere shows the basic pages.
eng::Scene* MakeHelpOverlay(bool allPages, bool askBeforeCredits)
{
    CSceneHelp::s_bShowAllHelp = allPages;
    CSceneHelp::s_bAskBeforeCredits = askBeforeCredits;
    eng::Scene* help = CSceneHelp::scene();
    CSceneHelp::s_bShowAllHelp = false;
    CSceneHelp::s_bAskBeforeCredits = false;
    CSceneHelp::s_bTimeToRemoveScene = false;
    return help;
}

bool TakeCreditsRequest()
{
    const bool requested = CSceneHelp::s_bCreditsRequested;
    CSceneHelp::s_bCreditsRequested = false;
    return requested;
}

eng::Scene* MakeSettingsOverlay(bool showBack)
{
    CSceneSettings::s_bShowBackButton = showBack;
    CSceneSettings::s_bBackButtonPressed = false;
    CSceneSettings::s_bTimeToRemoveScene = false;
    return CSceneSettings::scene();
}

} // namespace

void RegisterScenes()
{
    SSceneMakers makers{};
    makers.pScreens[static_cast<int>(eScene::Logo)] = &CSceneLogo::scene;
    makers.pScreens[static_cast<int>(eScene::Menu)] = &CSceneMenu::scene;
    makers.pScreens[static_cast<int>(eScene::Help)] = &CSceneHelp::StandaloneScene;
    makers.pScreens[static_cast<int>(eScene::Credits)] = &MakeCredits;
    makers.pScreens[static_cast<int>(eScene::CategorySelect)] = &CSceneCategorySelect::scene;
    makers.pScreens[static_cast<int>(eScene::LevelSelect)] = &CSceneLevelSelect::scene;
    makers.pGame = &CSceneGame::LaunchLevel;
    makers.pHelpOverlay = &MakeHelpOverlay;
    makers.pHelpOverlayDone = [] { return CSceneHelp::s_bTimeToRemoveScene; };
    makers.pTakeHelpCreditsRequest = &TakeCreditsRequest;
    makers.pSettingsOverlay = &MakeSettingsOverlay;
    makers.pSettingsOverlayDone = [] { return CSceneSettings::s_bTimeToRemoveScene; };
    makers.pSettingsBackPressed = [] { return CSceneSettings::s_bBackButtonPressed; };
    SetSceneMakers(makers);
}
