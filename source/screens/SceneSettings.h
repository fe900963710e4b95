// The settings overlay: a quarter-wheel of buttons in the bottom-left corner, laid over a
// running screen: music and sound switches, help, and a back button when the opener asks for
// one. It speaks to its opener only through the static flags below, which the opener polls
// each frame; the help overlay (CSceneHelp) opens over it. Depends on the game's globals and
// sounds.
#pragma once

#include <cstdint>

#include "engine/Layer.h"

namespace eng
{
class Menu;
class Scene;
} // namespace eng

// Tags of the wheel's buttons.
constexpr int kTagSettingsMenu = 1; // the gear: closes the wheel
constexpr int kTagSettingsSoundOn = 2;
constexpr int kTagSettingsSoundOff = 3;
constexpr int kTagSettingsMusicOn = 4;
constexpr int kTagSettingsMusicOff = 5;
constexpr int kTagSettingsHelp = 6;
constexpr int kTagSettingsBack = 8;

class CSceneSettings : public eng::Layer
{
public:
    enum class eSettingsState : int32_t
    {
        None = 0,
        IdleEnter = 1,     // enables the buttons
        Idle = 2,          // waits for a button or a touch beside them
        ShowHelpEnter = 3, // opens the help overlay over the wheel
        ShowHelp = 4,      // waits until the help overlay asks to be removed
    };

    static bool s_bShowBackButton;    // the wheel shows its back button
    static bool s_bBackButtonPressed; // the wheel was closed with its back button
    static bool s_bTimeToRemoveScene; // the wheel asks its opener to remove it

    // A new scene node holding a new settings layer, for the opener to add as a child; null
    // when the layer cannot be built.
    static eng::Scene* scene();
    static CSceneSettings* create();

    bool init() override;
    // Takes every touch (priority 0, swallowing), state IdleEnter, per-frame update.
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // A touch beside the buttons closes the wheel while it is idle; no touch reaches the
    // screen below.
    bool ccTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // Acts as the gear, except while the help overlay is up (the key is the help's then).
    void keyBackClicked() override;
    void ButtonCallback(eng::Ref* sender);
    void EnableAllButtons();
    void DisableAllButtons();

    eSettingsState GetState() const { return m_eState; }
    eng::Menu* GetMenu() const { return m_pMenu; }
    eng::Scene* GetHelpScene() const { return m_pHelpScene; }

private:
    CSceneSettings() = default;
    // Shows (and enables) exactly one button of each on/off pair.
    void ShowSwitches();
    bool AddSlotButton(const char* stem, int tag, int slot);
    void OnStateIdleEnter();
    void OnStateShowHelpEnter();
    void OnStateShowHelp();

    eSettingsState m_eState = eSettingsState::None;
    eng::Menu* m_pMenu = nullptr;
    eng::Scene* m_pHelpScene = nullptr;
};
