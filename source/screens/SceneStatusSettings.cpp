// The settings overlay's hand-over of the status screens: opening the overlay with its
// statics set, and the two flags it reports back through, polled each frame of the
// Settings state.
#include "screens/SceneStatus.h"

#include "screens/SceneSettings.h"

#include "engine/Layer.h"

eng::Node* CSceneStatus::OpenSettingsOverlay()
{
    CSceneSettings::s_bShowBackButton = m_bShowSettingsBack;
    CSceneSettings::s_bBackButtonPressed = false;
    CSceneSettings::s_bTimeToRemoveScene = false;
    return CSceneSettings::scene();
}

bool CSceneStatus::IsSettingsOverlayDone() const
{
    return CSceneSettings::s_bTimeToRemoveScene;
}

bool CSceneStatus::WasSettingsBackPressed() const
{
    return CSceneSettings::s_bBackButtonPressed;
}
