// The settings overlay's hand-over of the status screens: opening the overlay with its
// statics set, and the two flags it reports back through, polled each frame of the
// Settings state. Until the overlay exists nothing opens: the gear plays its sound, the
// log says why, and the screen goes straight back to idle.
#include "screens/SceneStatus.h"

#include "KvLog.h"
#include "engine/Node.h"

eng::Node* CSceneStatus::OpenSettingsOverlay()
{
    // With the overlay: CSceneSettings::s_bShowBackButton = m_bShowSettingsBack;
    // s_bBackButtonPressed and s_bTimeToRemoveScene cleared; return CSceneSettings::scene().
    static_cast<void>(m_bShowSettingsBack); // the overlay's back-button static, once it exists
    KvReport("the settings are not available yet");
    return nullptr;
}

bool CSceneStatus::IsSettingsOverlayDone() const
{
    // With the overlay: CSceneSettings::s_bTimeToRemoveScene.
    return true;
}

bool CSceneStatus::WasSettingsBackPressed() const
{
    // With the overlay: CSceneSettings::s_bBackButtonPressed.
    return false;
}
