// The status base screen: the layer the main menu, the category select screen and the level
// map derive from. On every entry it checks the maker's server (at most every four hours)
// for its status file, shows a required or optional update prompt, a news picture once per
// news number, records the data build, and in its idle state asks at most once a day for a
// rating. It opens the settings overlay and hands over to the derived screen's own states.
//
// Hand-over to a derived screen:
// - Its constructor passes the settings back target, whether the overlay shows its back
//   button, and the cloud-restore flag; its onEnter calls CSceneStatus::onEnter (state
//   CheckStatusEnter, buttons disabled) and then SetReturnState with the state the status
//   part ends in (the menu: eStatusState::IdleEnter; the others their own entry state).
// - Its own states are an enum class numbered from kFirstDerivedState (24) on; the base's
//   update hands every number from there to UpdateDerivedState, whose switch covers that
//   enum. State 23 (eStatusState::Leaving) is shared: "the screen is being replaced".
// - It overrides EnableAllButtons / DisableAllButtons for its own menu (the base calls them
//   on entry, when idle and around the overlay and popups) and multiButtonCallback for its
//   own tags, passing every other tag on to CSceneStatus::multiButtonCallback.
// - It sets states only through SetState, never touches the base's popups, dimmer or
//   overlay, and overrides a state handler only where its table says so.
#pragma once

#include <cstdint>
#include <string>

#include "screens/ScenePopup.h"

#include "engine/Layer.h"

namespace eng
{
class Menu;
class Node;
class Ref;
class Scene;
class Sprite;
} // namespace eng

// The states every status screen shares, numbered as the status table numbers them (7, 8
// and 13 to 16 are not used). Handlers named ...Enter run once and move on.
enum class eStatusState : int32_t
{
    None = 0,
    CheckStatusEnter = 1, // asks for the status file, at most every four hours
    CheckStatus = 2,      // waits for it (ten seconds at most); the update prompts
    ShowNewsEnter = 3,    // a news picture with a number not shown before
    ShowNews = 4,         // waits for the news popup's buttons
    ShowNewsLinkEnter = 5,
    ShowNewsLink = 6,
    UpdateEnter = 9, // opens the store page; the update popup stays
    Update = 10,     // waits for the update popup's buttons
    SettingsEnter = 11,
    Settings = 12, // the settings overlay is open
    ShowRatePopupEnter = 17,
    ShowRatePopup = 18, // waits for the rate popup's buttons
    ShowRateLinkEnter = 19,
    ShowRateLink = 20,
    IdleEnter = 21,
    Idle = 22,    // the derived screen's buttons work; the rate prompt when it is due
    Leaving = 23, // the screen is being replaced
};

// The first state number of a derived screen's own states.
constexpr int32_t kFirstDerivedState = 24;

// Tags of the popups' buttons.
constexpr int kTagNewsGo = 100;
constexpr int kTagNewsClose = 101;
constexpr int kTagRateOkay = 102;
constexpr int kTagRateClose = 103;
constexpr int kTagUpdateOkay = 104;
constexpr int kTagUpdateClose = 105;

// Seconds between two status checks, and the limit of one check.
constexpr uint32_t kStatusCheckInterval = 14400;
constexpr float kStatusCheckTimeout = 10.f;

class CSceneStatus : public eng::Layer
{
public:
    ~CSceneStatus() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // States 1 to 23 here; every later number goes to UpdateDerivedState.
    void update(float dt) override;

    // The state now: an eStatusState, or one of the derived screen's own.
    int32_t GetState() const { return m_nState; }
    template <class E> bool IsState(E state) const { return m_nState == static_cast<int32_t>(state); }
    int32_t GetReturnState() const { return m_nReturnState; }
    // The update or news popup is up.
    bool IsPopupShown() const { return m_bPopupShown; }
    // The buttons of the popup that is up (news, update or rate), null when none.
    eng::Menu* GetPopupMenu() const { return m_popup.Menu(); }

    // The store page of the game (empty when no store host is set).
    static std::string StorePageURL();

protected:
    // Where the settings overlay's back button leads.
    enum class eSettingsBack : int32_t
    {
        Idle = 0,           // this screen's idle state
        MainMenu = 1,       // a new main menu
        CategorySelect = 2, // a new category select screen
    };

    CSceneStatus(eSettingsBack backTarget, bool showBackButton, bool cloudRestore);

    template <class E> void SetState(E state) { m_nState = static_cast<int32_t>(state); }
    template <class E> void SetReturnState(E state) { m_nReturnState = static_cast<int32_t>(state); }
    // A derived screen's own states (kFirstDerivedState on); nothing here.
    virtual void UpdateDerivedState(int32_t state, float dt);

    // The popups' buttons (tags 100 to 105); other tags are ignored.
    virtual void multiButtonCallback(eng::Ref* sender);

    virtual void OnStateCheckStatusEnter(float dt);
    virtual void OnStateCheckStatus(float dt);
    virtual void OnStateShowNewsEnter(float dt);
    virtual void OnStateShowNews(float dt);
    virtual void OnStateShowNewsLinkEnter(float dt);
    virtual void OnStateShowNewsLink(float dt);
    virtual void OnStateUpdateEnter(float dt);
    virtual void OnStateUpdate(float dt);
    virtual void OnStateSettingsEnter(float dt);
    virtual void OnStateSettings(float dt);
    virtual void OnStateShowRatePopupEnter(float dt);
    virtual void OnStateShowRatePopup(float dt);
    virtual void OnStateShowRateLinkEnter(float dt);
    virtual void OnStateShowRateLink(float dt);
    virtual void OnStateIdleEnter(float dt);
    virtual void OnStateIdle(float dt);
    virtual void OnStateExitWait(float dt);
    // The derived screen's own buttons; nothing here.
    virtual void EnableAllButtons() {}
    virtual void DisableAllButtons() {}
    // The news popup of a local picture, with the go button when link is given. False (and
    // nothing built) when the picture fails its checks or cannot be loaded.
    virtual bool CreateGenericPopup(const char* picture, const char* link);
    virtual void DestroyGenericPopup();
    virtual void CreateRatePopup();
    virtual void DestroyRatePopup();
    virtual void CreateUpdatePopup(bool required);
    virtual void DestroyUpdatePopup();
    // The scene the settings overlay's back button opens (MainMenu or CategorySelect); null
    // when it cannot be made, which keeps this screen.
    virtual eng::Scene* CreateSettingsBackScene(eSettingsBack target);

    float GetTimer() const { return m_fTimer; }
    // A derived screen's own popup is up (or gone): the news wait meanwhile.
    void SetPopupShown(bool shown) { m_bPopupShown = shown; }
    // Plays common sound index (g_pSoundList); a missing sound is skipped.
    void PlaySound(int index) const;

private:
    // The popup's shade, box and menu, shared by the three popups; the box stands in the middle.
    bool CreatePopupBase();
    // A button of the popup's menu from "buttons/<name>_up.png" and "_down.png".
    bool AddPopupButton(const char* name, int tag, float x, float y);
    void DestroyPopup();
    void RemoveDimmer();
    void OpenStorePage();

    int32_t m_nState = 0;
    int32_t m_nReturnState = 0;
    eSettingsBack m_eSettingsBack = eSettingsBack::Idle;
    bool m_bShowSettingsBack = false;
    bool m_bCloudRestore = false;
    float m_fTimer = 0.f;
    eng::Node* m_pSettingsLayer = nullptr; // child while the overlay is open
    bool m_bPopupShown = false;
    eng::Sprite* m_pDimmer = nullptr; // over the screen while the status check runs
    CScenePopup m_popup;              // the news, update or rate popup
    eng::Sprite* m_pActivityIndicator = nullptr;
};
