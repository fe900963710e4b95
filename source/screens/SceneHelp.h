// The help overlay: pages through the help pictures and offers the credits, the privacy page
// and customer support. Support works by e-mail: the player's mail carries a fresh tracking
// identifier (g_szSupportGUID), and on a later visit the overlay fetches the support file of
// that identifier from the maker's server and applies the coins granted there, once. Laid
// over the settings wheel or the game screen, it speaks to its opener only through
// s_bTimeToRemoveScene. Depends on the game's globals, the server data and the host's
// services (reachability, identifiers, mail, links).
#pragma once

#include <cstdint>
#include <string>

#include "screens/ScenePopup.h"

#include "engine/Layer.h"

namespace eng
{
class Menu;
class Node;
class Scene;
class Sprite;
} // namespace eng

// Tags of the overlay's buttons.
constexpr int kTagHelpScreenPrevious = 0;
constexpr int kTagHelpScreenNext = 1;
constexpr int kTagHelpScreenClose = 2;
constexpr int kTagHelpScreenCredits = 4;
constexpr int kTagHelpScreenPrivacy = 5;
constexpr int kTagHelpScreenSupport = 6;
constexpr int kTagHelpScreenOkay = 8; // the message box's okay

constexpr int kMaxHelpPages = 7;

// One help page: its picture in the resolution image folder.
struct SHelpScreenInfo
{
    const char* szFile;
};

class CSceneHelp : public eng::Layer
{
public:
    enum class eHelpState : int32_t
    {
        None = 0,
        IdleEnter = 1,         // enables the buttons
        Idle = 2,              // waits for a button
        ShowCreditsEnter = 3,  // replaces the running scene with the credits
        ShowCredits = 4,       // the credits are on their way
        SupportCheckEnter = 5, // asks the server for the player's support file
        SupportCheck = 6,      // waits up to five seconds for it, then applies what it grants
        ShowMessage = 7,       // a message box waits for its okay
        PrivacyEnter = 17,     // opens the privacy page in the browser
        Privacy = 18,          // keeps the buttons off for four seconds
        SupportMailEnter = 19, // a new tracking identifier and the support mail
        SupportMail = 20,      // a short pause before the buttons come back
    };

    static bool s_bTimeToRemoveScene; // the overlay asks its opener to remove it
    static bool s_bShowAllHelp;       // all seven pages instead of the first five
    // Read when a help is made: CREDITS does not open the credits itself but asks its opener
    // to (s_bCreditsRequested with s_bTimeToRemoveScene), which first asks whether to leave
    // what the player is in (a level).
    static bool s_bAskBeforeCredits;
    static bool s_bCreditsRequested;

    // A new scene node holding a new help layer, for the opener to add as a child; null when
    // the layer cannot be built.
    static eng::Scene* scene();
    static CSceneHelp* create();
    // The help on its own: all seven pages over the title background; closing it opens the
    // main menu (for opening the help directly).
    static eng::Scene* StandaloneScene();

    bool init() override;
    // Takes every touch (priority 0, swallowing) and the back key; per-frame update.
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool ccTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // Closes the overlay while it is idle, or the open message box.
    void keyBackClicked() override;
    void onButtonCallback(eng::Ref* sender);
    void EnableMenu(bool enable);
    // A message over the pages with an okay button; false when the box cannot be built (what
    // was built is removed).
    bool CreateMessageBox(const char* title, const char* text);
    void DestroyMessageBox();
    // Keeps up to count page names (at most kMaxHelpPages) and goes to the first page.
    void SetFileList(int count, const SHelpScreenInfo* list);

    // The support mail of a tracking identifier: subject and body.
    static std::string SupportSubject(const char* guid);
    static std::string SupportBody(const char* guid);
    // Applies a support grant to g_nNumCoins (coins set, then coins added, as the server's file
    // gives them) and returns the message that tells the player.
    static std::string ApplySupportGrant(int coins, int addedCoins);

    eHelpState GetState() const { return m_eState; }
    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    eng::Sprite* GetPageSprite(int page) const;
    eng::Menu* GetMenu() const { return m_pMenu; }
    eng::Menu* GetMessageMenu() const { return m_messageBox.Menu(); }
    eng::Node* GetMessageNode() const { return m_messageBox.Box(); }
    eng::Sprite* GetActivityIndicator() const { return m_pActivityIndicator; }

private:
    CSceneHelp() = default;
    bool AddButton(const char* stem, bool withDisabled, int tag, float x, float y, float anchorX,
                   float anchorY);
    void ShowPage(int page);
    void OnStateIdleEnter();
    void OnStateShowCreditsEnter();
    void OnStateSupportCheckEnter();
    void OnStateSupportCheck(float dt);
    void OnStatePrivacyEnter();
    void OnStatePrivacy(float dt);
    void OnStateSupportMailEnter();
    void OnStateSupportMail(float dt);

    eHelpState m_eState = eHelpState::None;
    int m_nPage = 0;
    int m_nPageCount = 0;
    SHelpScreenInfo m_sPages[kMaxHelpPages] = {};
    eng::Sprite* m_pPageSprites[kMaxHelpPages] = {};
    eng::Node* m_pContent = nullptr;
    eng::Menu* m_pMenu = nullptr;
    eng::Sprite* m_pActivityIndicator = nullptr;
    CScenePopup m_messageBox; // the message over the pages (support, credits)
    bool m_bClosing = false;
    bool m_bAskBeforeCredits = false; // CREDITS asks the opener (see s_bAskBeforeCredits)
    float m_fTimer = 0.f;
};
