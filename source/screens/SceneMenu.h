// The main menu: the title scene of sky, drifting clouds, layered hills and the owl with
// the game's logo, the play button, the settings button and the version line. It starts the
// background music, runs the status base's check on every entry, and the back key asks
// "Quit Tilequill?" before it saves the game and quits (a second back key, or no, stays), so
// a player closing popups with Escape does not end the game by accident.
#pragma once

#include <cstdint>

#include "screens/SceneStatus.h"
#include "screens/ScenePopup.h"

namespace eng
{
class Action;
class Menu;
class Node;
class Scene;
} // namespace eng

class CKvButton;

// The menu's own states, after the status base's.
enum class eMenuState : int32_t
{
    ExitSceneEnter = kFirstDerivedState, // opens the next screen
    ExitScene = 25,                      // the screen is being replaced
    QuitPopupEnter = 26,                 // builds the quit question and slides it in
    QuitPopup = 27,                      // waits for yes (save and quit) or no
    QuitPopupExit = 28,                  // removes it, then the state it interrupted
};

// Tags of the menu's buttons.
constexpr int kTagMenuPlay = 106;
constexpr int kTagMenuSettings = 107;
constexpr int kTagMenuQuitYes = 108;
constexpr int kTagMenuQuitNo = 109;
constexpr int kTagMenuVersion = 110; // the version line (a label, not a button)

class CSceneMenu : public CSceneStatus
{
public:
    // A new scene holding a new main menu; null when a picture or font is missing.
    static eng::Scene* scene();
    static CSceneMenu* create();
    ~CSceneMenu() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The cloud and owl animations, then the states.
    void update(float dt) override;
    // Asks whether to quit (yes saves and quits); while it asks, closes the question. Does
    // nothing while the settings overlay is open or the screen is leaving.
    void keyBackClicked() override;
    // The quit question's buttons while it is up, else null; settled once its slide is over.
    eng::Menu* GetQuitPopupMenu() const { return m_quitPopup.Menu(); }
    bool IsQuitPopupSettled() const { return m_quitPopup.IsSettled(); }

    // The screen the play button opens: the category list. Null when it cannot be made.
    static eng::Scene* CreatePlayScene();

protected:
    CSceneMenu();
    void UpdateDerivedState(int32_t state, float dt) override;
    void multiButtonCallback(eng::Ref* sender) override;
    void EnableAllButtons() override;
    void DisableAllButtons() override;

private:
    // A held action: the node's action that the bookkeeping watches.
    struct SHeld
    {
        eng::Node* pNode = nullptr;
        eng::RefPtr<eng::Action> pAction; // held until finished or replaced
    };
    enum eAnimated
    {
        kAnimLogo,
        kAnimLayer1,
        kAnimWing,
        kAnimLayer2,
        kAnimCloud1,
        kAnimCloud2,
        kAnimCloud3,
        kNumAnimated
    };

    void OnStateExitSceneEnter(float dt);
    void OnStateExitScene(float dt);
    void OnStateQuitPopupEnter(float dt);
    void OnStateQuitPopup(float dt);
    void OnStateQuitPopupExit(float dt);
    bool CreateQuitPopup();
    // Yes: the save point, then the director ends, which quits.
    void SaveAndQuit();
    void StartOpeningAnimations();
    void UpdateAnimations();
    void Hold(eAnimated which, eng::Action* action);
    void Drop(eAnimated which);
    void StartMusic();

    SHeld m_aHeld[kNumAnimated];
    eng::Menu* m_pMenu = nullptr;
    CKvButton* m_pPlayButton = nullptr;
    CKvButton* m_pSettingsButton = nullptr;
    CScenePopup m_quitPopup;
    int32_t m_nQuitReturnState = 0; // the state the quit question interrupted
    bool m_bQuitMenuWasEnabled = false;
};
