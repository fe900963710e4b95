// The category select screen: the thirteen phrase categories as picture cards, four to a
// page, with page arrows, a lock on each locked category, the "new" starburst and the
// player's progress; a locked card opens the unlock popup (90 coins), an unlocked one its
// level map. The daily challenge button starts the day's challenge once every 24 hours and
// counts down to the next one. Derived from the status base: its check runs on every entry.
// Until a category is open a bubble says how to open one (a tap on it, or the back key, puts
// it away). Desktop: the wheel and the arrow keys past the last button turn the pages;
// Escape goes back to the main menu.
#pragma once

#include <cstdint>

#include "screens/SceneStatus.h"
#include "screens/ScenePopup.h"

namespace eng
{
class Action;
class BitmapLabel;
class Menu;
class MenuItem;
class Node;
class Scene;
class Sprite;
} // namespace eng

class CKvSpriteAnimation;

// The screen's own states, after the status base's (26 and 27 are not used).
enum class eCategoryState : int32_t
{
    TutorialEnter = kFirstDerivedState, // buttons on; then the first-time bubble, if due
    Tutorial = 25,                      // the buttons work; idle once no bubble is left
    LockedPopupEnter = 28,              // builds the unlock popup and slides it in
    LockedPopup = 29,                   // waits for unlock or close
    LockedPopupExit = 30,               // removes the popup, then the return state
};

// Button tags: category k (1 to 13) is kTagCategoryFirst + k - 1; its lock icon, starburst
// and progress label are children tagged from their own first tag on.
constexpr int kTagCategoryFirst = 106;
constexpr int kTagCategoryLockFirst = 119;
constexpr int kTagCategoryNewFirst = 132;
constexpr int kTagCategoryProgressFirst = 145;
constexpr int kTagCategoryMenu = 158;
constexpr int kTagDailyChallenge = 159;
constexpr int kTagPagePrevious = 160;
constexpr int kTagPageNext = 161;
constexpr int kTagCategoryUnlock = 163;
constexpr int kTagCategoryUnlockClose = 164;

constexpr int kCategoriesPerPage = 4;
constexpr int kLastCategoryPage = 3;
constexpr int kNumPhraseCategories = 13;

class CSceneCategorySelect : public CSceneStatus
{
public:
    // A new scene holding a new screen; null (with the reason logged) when a picture or
    // font is missing.
    static eng::Scene* scene();
    static CSceneCategorySelect* create();
    ~CSceneCategorySelect() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The daily challenge's countdown, then the states.
    void update(float dt) override;
    // Back to the main menu, in any state; a first-time bubble on show is put away first.
    void keyBackClicked() override;
    // A tap on the first-time bubble puts it away (the buttons under it still take theirs).
    bool ccTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // The wheel turns the pages (one a notch, at most one every 0.3 seconds; smaller steps add up).
    bool ccScrollWheel(const eng::Vec2& location, float notches) override;
    // Left and right past the last button that way turn the pages.
    bool wantsNavigation() const override { return false; }
    bool navKeyUnused(eng::NavKey key) override;

    // The page shown, 0 to 3.
    int GetPage() const { return m_nPage; }
    // The screen's buttons (categories, arrows, menu, daily challenge).
    eng::Menu* GetMenu() const { return m_pMenu; }
    // The unlock popup's buttons while it is up, else null; settled once its slide is over.
    eng::Menu* GetLockedPopupMenu() const { return m_popup.Menu(); }
    bool IsLockedPopupSettled() const { return m_popup.IsSettled(); }
    // The daily challenge may be started now; the countdown's text while it may not.
    bool IsChallengeAvailable() const { return m_bChallengeAvailable; }
    eng::BitmapLabel* GetCountdownLabel() const { return m_pCountdownLabel; }
    // The card of category k (1 to 13), null for another number.
    eng::MenuItem* GetCategoryButton(int category) const;
    // The first-time bubble while it is on show, else null.
    eng::Node* GetTutorialBubble() const { return m_pTutorialNode; }
    // The coin balance at the top of the list, and the plate it sits on.
    eng::BitmapLabel* GetCoinsLabel() const { return m_pCoinsLabel; }
    eng::Node* GetCoinsPlate() const { return m_pCoinsPlate; }

protected:
    CSceneCategorySelect();
    void UpdateDerivedState(int32_t state, float dt) override;
    void multiButtonCallback(eng::Ref* sender) override;
    void EnableAllButtons() override;
    void DisableAllButtons() override;
    void OnStateIdleEnter(float dt) override;
    void OnStateIdle(float dt) override;

private:
    void OnStateTutorialEnter(float dt);
    void OnStateTutorial(float dt);
    void OnStateLockedPopupEnter(float dt);
    void OnStateLockedPopup(float dt);
    void OnStateLockedPopupExit(float dt);

    bool CreateCategoryButtons();
    // The coin balance: where the coins are spent, the player sees how many there are.
    bool CreateCoinBalance();
    void UpdateCoins();
    // Locks, starbursts and progress by the saved game; only the shown page's cards and the
    // arrows that lead somewhere are enabled.
    void UpdateButtonLocks();
    // The challenge button, its animation and the countdown by the library clock.
    void UpdateChallenge();
    // Turns to page (0 to 3) with the click; false when there is no such page.
    bool TurnPage(int page);
    bool CreateLockedPopup();
    void DestroyLockedPopup();
    // The first-time bubble of this screen (see the definition); CancelTutorial puts it away.
    void ShowTutorialBubble();
    void CancelTutorial();
    // The bubble is on show over the buttons, not under the settings overlay or a popup.
    bool IsTutorialDismissable() const;
    // Leaves for the screen made by create (logged and stays when it cannot be made).
    void LeaveFor(eng::Scene* next, float fadeSeconds, const char* what);

    int m_nPage = 0;
    int m_nTutorialStep = 0;
    bool m_bChallengeAvailable = false;
    float m_fWheelPause = 0.f; // seconds until the wheel may turn another page
    float m_fWheelTurn = 0.f;  // notches turned toward the next page turn
    eng::Menu* m_pMenu = nullptr;
    CKvSpriteAnimation* m_pChallengeAnim = nullptr;
    eng::MenuItem* m_pChallengeButton = nullptr;
    eng::BitmapLabel* m_pCountdownLabel = nullptr;
    eng::Node* m_pCoinsPlate = nullptr;
    eng::BitmapLabel* m_pCoinsLabel = nullptr;
    eng::Node* m_pTutorialNode = nullptr;
    eng::Node* m_pTutorialParent = nullptr;
    CScenePopup m_popup; // the unlock popup
};
