// The level map of one category (g_nCurrentCategory, 1 to 13): numbered level buttons along
// a winding path on a tall picture that scrolls by drag, fling and the mouse wheel; solved
// levels show their stars, the next level bounces and glows, locked ones show a lock. The top
// bar shows coins, lives with the time to the next life (lives come back while the map is
// up, catching up on the time the game was closed) and the category's score. A level opens
// the level popup (play all, or replay one puzzle), which starts the game for a life; with no
// life left the lives popup sells them. A category solved for the first time this session
// shows its fireworks popup on entry. Derived from the status base: its check runs on every
// entry. The first map and the first started level's popup each show a tip once. The arrow
// keys move a cursor along the levels, Enter opens one; Escape goes back to the category list.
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

class CKvButton;
class CKvSpriteAnimation;

// The map's own states, after the status base's.
enum class eMapState : int32_t
{
    Enter = kFirstDerivedState, // after the status check: the category-complete popup or idle
    LaunchGameEnter = 25,       // pays a life and opens the game screen
    BuyLivesPopupEnter = 26,
    BuyLivesPopup = 27, // waits for buy or close
    LevelPlayEnter = 28,
    LevelPlayWait = 29, // waits for play, a puzzle or close
    LevelPlayExit = 30,
    CategoryCompleteEnter = 31,
    CategoryComplete = 32, // waits for okay or close
};

// Button tags: level i (from 0) is i + 1 on the map; the rest are the bar's and the popups'.
constexpr int kTagMapMenu = 106;
constexpr int kTagMapPlay = 107;
constexpr int kTagMapReplayFirst = 108; // puzzles 1 to 3: 108 to 110
constexpr int kTagMapLevelClose = 111;
constexpr int kTagMapAddLives = 113;
constexpr int kTagMapCompleteOkay = 115;
constexpr int kTagMapCompleteClose = 116;
constexpr int kTagMapBuyLives = 117;
constexpr int kTagMapBuyLivesClose = 118;

constexpr int kMapMaxLevels = 60;
constexpr int kMapNumFloaters = 8;

class CSceneLevelSelect : public CSceneStatus
{
public:
    // A new scene holding the map of g_nCurrentCategory; null (with the reason logged) when a
    // picture or font is missing or the category has no map.
    static eng::Scene* scene();
    static CSceneLevelSelect* create();
    ~CSceneLevelSelect() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Lives and their timer, the fling, the floaters, the keyboard cursor, then the states.
    void update(float dt) override;
    // Back to the category list, in any state; a first-time tip on show is put away first.
    void keyBackClicked() override;

    // Drag anywhere on the map (also from a level button: a press that moves does not open
    // it); a drag ends in a fling at the finger's last speed. A tap on a first-time tip puts
    // it away.
    bool ccTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void ccTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void ccTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void ccTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    // The wheel scrolls the map (toward the player: down to the first levels).
    bool ccScrollWheel(const eng::Vec2& location, float notches) override;
    // While idle the arrows move a cursor over the open levels and Enter opens the one under
    // it; Tab takes the keys to the bar's buttons.
    bool wantsNavigation() const override;
    bool navKeyPressed(eng::NavKey key) override;

    // ============================================== read-only view (tests, the bot)
    int GetLevelCount() const { return m_nLevels; }
    // The last solved level before the first unsolved one (-1: none; L - 2: all solved).
    int GetHighestCompleted() const { return m_nHighestCompleted; }
    int GetChosenLevel() const { return m_nChosenLevel; }
    // The map's vertical position (window points) and the limits a drag or fling keeps to.
    float GetMapY() const { return m_fMapY; }
    float GetMinMapY() const;
    float GetMaxMapY() const;
    float GetVelocity() const { return m_fVelocity; }
    eng::Node* GetMapNode() const { return m_pMapNode; }
    // The button and number label of level i (from 0), null outside the map.
    eng::MenuItem* GetLevelButton(int level) const;
    eng::BitmapLabel* GetLevelLabel(int level) const;
    CKvSpriteAnimation* GetNextLevelGlow() const { return m_pNextLevelGlow; }
    eng::Menu* GetBarMenu() const { return m_pBarMenu; }
    eng::BitmapLabel* GetCoinsLabel() const { return m_pCoinsLabel; }
    eng::BitmapLabel* GetLivesLabel() const { return m_pLivesLabel; }
    eng::BitmapLabel* GetTimerLabel() const { return m_pTimerLabel; }
    eng::BitmapLabel* GetScoreLabel() const { return m_pScoreLabel; }
    // The buttons of the map's popup that is up (level, lives or category complete), null
    // when none; settled once its slide is over.
    eng::Menu* GetMapPopupMenu() const { return m_popup.Menu(); }
    eng::Node* GetMapPopupBox() const { return m_popup.Box(); }
    bool IsMapPopupSettled() const { return m_popup.IsSettled(); }
    // The lives popup's line on the next free life, null when that popup is not up.
    eng::BitmapLabel* GetNextLifeLabel() const { return m_pNextLifeLabel; }
    // The first-time tip on show (the map's or the level popup's), else null.
    eng::Node* GetTutorialTip() const { return m_pTutorialNode; }
    // The level the keyboard cursor is on.
    int GetCursorLevel() const { return m_nCursorLevel; }
    // The window heights (bottom, top) level i's centre keeps to so that its button, at its
    // largest bounce, lies clear of the bar, of the gear (where it shares the gear's columns)
    // and of the window's bottom edge.
    void GetClearBand(int level, float& bottom, float& top) const;
    // Floater i: its picture kind (0 feather, 1 and 2 leaves, 3 bubble) and sprite.
    int GetFloaterKind(int i) const;
    eng::Sprite* GetFloaterSprite(int i) const;

protected:
    CSceneLevelSelect();
    void UpdateDerivedState(int32_t state, float dt) override;
    void multiButtonCallback(eng::Ref* sender) override;
    void EnableAllButtons() override;
    void DisableAllButtons() override;
    void OnStateIdleEnter(float dt) override;
    void OnStateIdle(float dt) override;

private:
    struct SFloater
    {
        int nKind = 0;
        eng::Sprite* pSprite = nullptr;
        eng::RefPtr<eng::Action> pAction; // held while it runs
    };
    // One point of the finger's way, for the fling's speed.
    struct SDragSample
    {
        float fTime = 0.f;
        float fY = 0.f;
    };
    static constexpr int kDragSamples = 8;

    void OnStateEnter(float dt);
    void OnStateLaunchGameEnter(float dt);
    void OnStateBuyLivesPopupEnter(float dt);
    void OnStateBuyLivesPopup(float dt);
    void OnStateLevelPlayEnter(float dt);
    void OnStateLevelPlayWait(float dt);
    void OnStateLevelPlayExit(float dt);
    void OnStateCategoryCompleteEnter(float dt);
    void OnStateCategoryComplete(float dt);

    void BtnLevelPickCallback(eng::Ref* sender);
    bool CreateTopBar();
    bool CreateLevelButtons();
    void InitFloaters();
    bool CreateFloaters();
    void UpdateFloaters();
    void UpdateCoins();
    void UpdateLives();
    // Lives that came back since the stamp, and the countdown to the next.
    void UpdateNextLifeTime();
    // Moves the map to y (clamped to the limits); false when a limit stopped it.
    bool SetMapY(float y);
    void UpdateFling(float dt);
    void UpdateCursor();
    // Scrolls just enough to show level i whole and clear of the bar and the gear.
    void ScrollToLevel(int level);
    // Widens the scroll limits where the layout's own would leave a level under the bar or
    // the gear at every position (the last level of a short map, level 1 in some shapes).
    void FitLimitsToLevels();
    // The map point of level i from the layout tables.
    eng::Vec2 LevelPoint(int level, int dy = 0) const;

    // The popup's buttons of this screen (the handler and the box's menu).
    CKvButton* AddPopupButton(const char* name, int tag, float x, float y, float anchorY = 0.5f);
    bool CreateLevelPlayPopup();
    void DestroyLevelPlayPopup();
    bool CreateBuyLivesPopup();
    // The lives popup's next-life line by the clock; the notice when coins are short.
    void UpdateNextLifeLine();
    void PostLivesShortOfCoins() const;
    // Removes the popup that is up and forgets its nodes.
    void ClosePopup();
    void DestroyBuyLivesPopup();
    bool CreateCategoryCompletePopup();
    void DestroyCategoryCompletePopup();
    // Opens a popup state's popup; back to idle (logged) when it cannot be built.
    void OpenPopup(bool (CSceneLevelSelect::*create)(), eMapState waiting, const char* what);
    // The popup's waiting states: the slide is let go once it is over.
    void WaitForPopup();

    // The first-time tips of the map and of a started level's popup, each once ever (see the
    // definitions); CancelTutorial puts the one on show away.
    void ShowMapTutorial();
    void ShowLevelPopupTutorial();
    void CancelTutorial();
    // A tip is on show over the map or the level popup, not under the settings overlay.
    bool IsTutorialDismissable() const;
    void PlaySound(int index) const;
    void GoBackToCategories();

    // Map geometry and progress.
    int m_nLevels = 0;
    int m_nHighestCompleted = -1;
    int m_nChosenLevel = 0;
    int m_nMapScreens = 2;
    int m_nMapTop = 0;
    const int (*m_pPositions)[2] = nullptr; // the layout table in use
    const int* m_pScroll = nullptr;

    // Scrolling.
    eng::Node* m_pMapNode = nullptr;
    float m_fMapY = 0.f;
    bool m_bDragging = false;
    bool m_bDragMoved = false;  // past the slop: a drag, no longer a tap
    bool m_bPressOnTip = false; // the press began on a first-time tip
    eng::Vec2 m_touchStart;     // where the finger went down (window points, y up)
    float m_fDragStartMapY = 0.f;
    float m_fVelocity = 0.f; // points per second, y up
    float m_fMinMapY = 0.f;  // the scroll limits, set by FitLimitsToLevels
    float m_fMaxMapY = 0.f;
    float m_fClock = 0.f; // seconds of frames, for the drag samples
    SDragSample m_aSamples[kDragSamples];
    int m_nSamples = 0;

    // Nodes.
    eng::MenuItem* m_aLevelButtons[kMapMaxLevels] = {};
    eng::BitmapLabel* m_aLevelLabels[kMapMaxLevels] = {};
    eng::BitmapLabel* m_pCoinsLabel = nullptr;
    eng::BitmapLabel* m_pLivesLabel = nullptr;
    eng::BitmapLabel* m_pTimerLabel = nullptr;
    eng::BitmapLabel* m_pScoreLabel = nullptr;
    eng::Menu* m_pBarMenu = nullptr;
    eng::Menu* m_pLevelMenu = nullptr;
    CKvButton* m_pMenuButton = nullptr;
    CKvButton* m_pAddLivesButton = nullptr;
    CKvSpriteAnimation* m_pNextLevelGlow = nullptr;
    SFloater m_aFloaters[kMapNumFloaters];

    // The popup that is up (one at a time).
    CScenePopup m_popup;
    eng::BitmapLabel* m_pNextLifeLabel = nullptr; // in the lives popup

    eng::Node* m_pTutorialNode = nullptr;
    eng::Node* m_pTutorialParent = nullptr;
    bool m_bPopupTipDue = false; // the level popup's tip, once the popup has settled

    // Keyboard.
    int m_nCursorLevel = 0;
    eng::Sprite* m_pCursor = nullptr;
};
