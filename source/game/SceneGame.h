// The game screen: the 9 x 9 puzzle board with its tiles, matching and removal, gravity and
// the letter supply of the hidden phrase, valid moves, hints and shuffling, boosters and the
// bomb lightning, driven by the screen's state machine (eGameState, SceneGameStates.h).
//
// The screen owns the board model (CGameBoard, GameBoard.h: records and picture-free rules)
// and adds its pictures, effects, top bar, popups and lessons. Its data is private: the
// autoplay bot and tools read it through the accessors below, tests through one friend
// probe (tests/common/SceneGameProbe.h).
//
// The board rules run without pictures: a missing picture leaves that piece of a tile out,
// so a layer made with createBoardOnly() can be stepped headless on the null backend.
// Each area lives in its own source file (SceneGameBoard, SceneGameMatch, SceneGameLetters,
// SceneGameMoves, SceneGameBoosters, SceneGameEffects, SceneGameLayout, SceneGameMenu for
// the menu rollout and booster store, SceneGamePopups, SceneGameTutorial for the lessons,
// SceneGameTouch; SceneGame.cpp the life cycle, SceneGameStates.cpp the state machine).
#pragma once

#include <cstdint>
#include <functional>

#include "GameBoard.h"
#include "Globals.h"
#include "SceneGameStates.h"
#include "SceneGameTags.h"
#include "screens/ScenePopup.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "engine/Types.h"

namespace eng
{
class Action;
class BitmapLabel;
class Event;
class Ref;
class Touch;
class Menu;
class MenuItem;
class Node;
class Scene;
class Sprite;
} // namespace eng

constexpr int kNumBalloons = 17; // 0 to 15 small, 16 large
constexpr int kNumBombAnims = 16;
constexpr int kMaxExplosions = 81;
constexpr int kBalloonRainbow = 15;   // balloon colour of striped-bomb and booster points
constexpr int kTutorialDoneStep = 28; // the scripted tutorial's step once its lessons are over
constexpr int kTileZOrder = 100;      // the board's tiles, over the frame and under the effects

// Notices of the in-game help popup.
enum eHelpPopup
{
    kHelpPopupFirstBooster = 0, // the first time the booster meter is full
};

class CKvButton;
class CSceneGameProbe;

class CSceneGame : public eng::Layer, private CGameBoard
{
public:
    using SceneFactory = std::function<eng::Scene*()>;

    // ======================================================================= screen
    static eng::Scene* scene();
    // Selects a level (and a single puzzle to replay, or -1 for all in order), makes its game
    // screen and spends the life a level costs when one is left; null (nothing spent) for a
    // level that does not exist or a screen that cannot be made. Locks and lives are the
    // caller's to check (the level map does).
    static eng::Scene* LaunchLevel(int category, int level, int puzzle);
    // Replaces the screen shown on leaving a level (tools, the direct-play bot); without one
    // it is the level's map, or the category list after the daily challenge.
    static void SetReturnSceneFactory(SceneFactory factory);
    static CSceneGame* create();
    // A layer holding only the board logic and tiles (no top bar, no effects): for tools,
    // tests and benchmarks. The level setup is that of the current globals.
    static CSceneGame* createBoardOnly();
    bool init() override;
    bool InitBoardOnly();
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool ccTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void ccTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void ccTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    void keyBackClicked() override;
    // The arrows and accept while the board is in play (SceneGameKeys.cpp).
    bool wantsNavigation() const override;
    bool navKeyPressed(eng::NavKey key) override;
    // Runs one frame of the board's state handlers (the part of update that plays puzzles).
    void UpdateState(float dt);
    // Switches state; its handler runs on the next UpdateState.
    void SetState(eGameState state) { m_eState = state; }
    eGameState GetState() const { return m_eState; }

    // ============================================== read-only view (the bot, tools)
    // The board: tiles, phrase, valid moves.
    const CGameBoard& Board() const { return *this; }
    int GetMoves() const { return m_nMoves; } // moves left
    int GetScore() const { return m_nScore; }
    int GetPuzzleIndex() const { return m_nPuzzleIndex; } // 0-based, within the level
    int GetLastStars() const { return m_nLastStars; }     // of the puzzle just finished
    // Touches on the board are taken (EnableUI / DisableUI).
    bool IsBoardInputEnabled() const { return m_bBoardInput; }
    // The buttons of the popup that is up, null when none; settled once its slide is over.
    eng::Menu* GetPopupMenu() const { return m_popup.Menu(); }
    bool IsPopupSettled() const { return m_popup.IsSettled(); }
    // The level-complete popup has counted its coins and enabled its buttons.
    bool IsLevelAwardDone() const { return m_bAwardDone; }
    // The buttons of the first-booster notice, null when it is not up.
    eng::Menu* GetHelpPopupMenu() const { return m_pHelpPopupMenu; }
    // The first game's lessons are running; their buttons (skip, okay), null when not.
    bool IsTutorialRunning() const { return m_nTutorialStep != 0; }
    eng::Menu* GetTutorialMenu() const { return m_pTutorialMenu; }
    // The swap the lesson shown waits for (two cells, column and row); false when it waits
    // for none.
    bool GetTutorialSwap(int& columnA, int& rowA, int& columnB, int& rowB) const;

    // ============================================================ board and tiles
    void SwapTiles(int cellA, int cellB);
    eng::Node* CreateTile(int kind, int startColumn, int startRow, int column, int row);
    bool CreateBoardTiles();
    void ClearBoard();
    void InitBoard();
    // A centred tile picture from path, or a bare 80 by 80 node when the picture is missing,
    // so play goes on without it; null only when no node can be made.
    static eng::Node* CreateTileBody(const char* path);

    // ============================================================ match and removal
    bool EvaluateBoard();
    // One pass of the per-tile removal machine; returns how many tiles are still busy.
    int ProcessTiles();
    int ShuffleBoard();
    void CancelHints();

    // ================================================= gravity, refill and letters
    void DisplayGoalWords();
    bool CheckLetterWithGoal(char letter);
    bool MoveColumn(int column);
    // Centre of phrase slot j of line i (0 or 1) of a line of n characters, screen points.
    eng::Vec2 GetGoalSlotPosition(int line, int j, int n) const;
    // Places the phrase rows (m_fGoalRowY), shrinking m_fSlotScale where two rows need it.
    void LayOutGoalRows();

    // ====================================================== boosters and lightning
    void SetBoosterAnimPosition(int column, int row);
    void BoosterRemoveTiles();
    // Placement of lightning beam i (what UpdateBombLightning applies to its node).
    struct SBeam
    {
        eng::Vec2 position;
        float fScale = 0.f;
        float fRotation = 0.f;
    };
    SBeam GetLightningBeam(int i) const;
    // Count text, count badge and "buy" badge of a booster menu button (m_sBoosterButtons).
    void UpdateBoosterButton(int type);
    void CalcScoreThreshold();

    // ========================================== displays, effects and UI (seams)
    // These belong to the screen's layout and state machine; the board calls them and they
    // tolerate missing nodes.
    void UpdateScore();
    void EnableUI();
    void DisableUI();
    bool CreateTextBalloons();
    bool CreateBombAnims();
    // Frame piece (0 to 12) of an open cell from its open neighbours.
    int GetBoardPiece(int column, int row) const;
    void ShowInGameHelpPopup(eHelpPopup kind);
    void DestroyLevelCompletePopup();
    // Booster type whose store is open (or was last opened).
    static int GetStoreBooster();
    // Design point (768 x 1024, y down) to window points.
    static eng::Vec2 DesignToScreen(int x, int y);
    // Centred position of a popup box.
    static eng::Vec2 PopupCentre();
    // The cell under a window point, clamped to the board.
    void GetCellFromTouch(const eng::Vec2& location, int& column, int& row) const;

    ~CSceneGame() override;

protected:
    CSceneGame();

private:
    friend class CSceneGameProbe;

    // ============================================================ match and removal
    void RemoveTiles();
    // Fades every tile in the fading state over 0.12 s with its disappear effect.
    void StartFadingTiles();
    // Fades one tile out over 0.12 s with the disappear effect of its colour.
    void FadeTile(int cell);
    // Adds the move points of the wave that just ended to the score (once) and clears them.
    void AddMovePointsToScore();
    // Sets off the next bomb left when the phrase is solved; returns the next state.
    eGameState TriggerSpecialBomb();
    // Sets off a row (7) or column (8) bomb at a cell.
    void ProcessBomb(int cell, bool row);
    // Row or column run found by the scans.
    void MatchRun(bool isRow, int line, int start, int n, int colorType, int refPos, int* counters);
    // Striped-bomb swap effect; returns true (always an effect).
    bool EvaluateStripedSwap(int cellA, int cellB, bool horizontal);
    // The striped bomb's rule: every resting tile of a colour goes and is listed for the
    // lightning; a regular bomb among them goes off as bombState(cell) says (row or column).
    // Returns the points of the tiles taken.
    int SweepColour(int color, const std::function<int(int cell)>& bombState);
    void StopTileAction(STileInfo& tile);
    void RunTileAction(STileInfo& tile, eng::Action* action);

    // ================================================= gravity, refill and letters
    void GetGoalWords();
    eng::Node* BuildTile(const eng::Color3B& block, char letter, const eng::Color3B& letterColor,
                         uint8_t opacity);
    // Praise for the cascades of the move just ended ("NICE!" from a multiplier of 3).
    void ShowCascadePraise();
    void ReleaseFinishedSlotActions();

    // ======================================================== hints and swaps
    // Starts the hint pulse on the hint move's two tiles; false when there is nothing to show.
    bool StartHint();
    // Player swap of the swap cells: exchanges records and starts the slides; false when a
    // cell has no tile.
    bool StartSwap(bool restore);

    // ====================================================== boosters and lightning
    // A touch on a cell while a booster is placed: confirms on the target, else re-aims.
    void PlaceBoosterAt(int column, int row);
    void CreateBoosterAnims(bool preview);
    void DestroyBoosterAnims();
    void UpdateBombLightning(int i);
    // Refreshes the booster meter from the score (called by UpdateScore).
    void UpdateBoosterMeter();
    // Frame count and hit frame of the main booster effect's timeline.
    int GetBoosterEffectFrame() const;
    void StopMeterSparkle();

    // ======================================================= displays and effects
    void UpdateMoves();
    void UpdatePuzzles();
    void UpdateCoins();
    void ClearPuzzleForReplay();
    void ClearLevelForReplay();
    // Shows the first-time booster help; false when it cannot be shown (play continues).
    bool ShowBoosterHelpPopup();
    void UpdateDashBooster();
    void StartSmallBalloon(int points, int column, int row, int colourIndex);
    // The balloons, strips and bangs of the scores the rules made since the last call, in the
    // order they were made (once a frame, after the state handlers).
    void ShowScoreEvents();
    void UpdateTextBalloons();
    void StartLargeBalloon(const char* text, int column, int row, const eng::Color3B& colour);
    void StartBombAnim(int line, bool isRow);
    void UpdateBombAnims();
    void InitExplosions();
    void UpdateExplosions();
    // A one-shot animation at a cell, not yet added to the layer; null when unavailable.
    eng::Node* CreateExplosion(const char* file, int column, int row, int framesPerSecond);
    void PlaySound(int index);
    void RemoveNode(eng::Node*& node);
    template <class T> void RemoveNode(T*& node)
    {
        eng::Node* n = node;
        RemoveNode(n);
        node = nullptr;
    }

    // ============================================================ layout and clouds
    bool CreateLayout();
    bool CreateHudMenu();
    bool CreateTileBackgrounds();
    void InitClouds();
    bool CreateClouds();
    void UpdateClouds();
    void DestroyClouds();
    // Builds the menu rollout left of the screen (panel, toggles, shortcuts, coin balance);
    // false when one of its pictures is missing.
    bool CreateSettingScene();
    eng::Node* AddPicture(const char* name, int x, int y, float anchorX, float anchorY, float scaleX,
                          float scaleY, int z);
    void buttonMainMenuCallback(eng::Ref* sender);

    // ============================================ menu rollout and booster store
    void ShowSettingsPopup();
    void HideSettingsPopup();
    void EnablePopupUI();
    void DisablePopupUI();
    bool CreateBoosterStore();
    void DestroyBoosterStore();
    void buttonHomeCallback(eng::Ref* sender);
    void buttonHelpCallback(eng::Ref* sender);
    void buttonMuteMusicCallback(eng::Ref* sender);
    void buttonMuteSoundCallback(eng::Ref* sender);
    void buttonMenuBoosterCallback(eng::Ref* sender);
    void buttonBoosterStoreCallback(eng::Ref* sender);
    // Rollout picture in design units at negative x; null when it cannot be loaded.
    eng::Node* AddRolloutPicture(const char* name, int x, int y, float anchorX, float anchorY, float scaleX,
                                 float scaleY, int z);
    eng::MenuItem* AddRolloutButton(const char* stem, int tag, int x, int y,
                                    void (CSceneGame::*handler)(eng::Ref*));
    void ShowMuteButtons();
    void ReleaseMenuAction();

    // ================================================== new-player tutorials
    // One step of the scripted first-game tutorial; nothing when none runs.
    void UpdateNewPlayerTutorials();
    void tutorialCallback(eng::Ref* sender);
    // Removes the level-complete tip, if shown.
    void CancelTutorial();
    bool IsTutorialCellAllowed(int column, int row) const;
    bool IsTutorialPartner(int column, int row) const;
    void CancelTutorialPrompt();
    bool IsTutorialDue() const;
    // The lesson of the scripted tutorial that starts at this step.
    void RunTutorialLesson(int step);
    bool BuildTutorialNodes();
    void StopTutorialPointer();
    void EndTutorial();
    // Window point of the hand's fingertip where the hand is now.
    eng::Vec2 GetTutorialFingertip() const;
    // The lessons' words, and the tail from their bubble to the cell they explain.
    void ShowTutorialBubble(const char* text, const eng::Vec2& p);
    eng::Vec2 TutorialTarget(int columnA, int rowA, int columnB, int rowB) const;
    void PointTutorialTail(const eng::Vec2& target);
    // Window point of the tail's tip; (-1, -1) while no tail shows.
    eng::Vec2 GetTutorialTailTip() const;

    // ===================================================================== popups
    bool CreateSolveAnotherPopup();
    bool CreateBuyMovesPopup();
    bool CreateLevelCompletePopup();
    void DestroyInGameHelpPopup();
    bool CreateQuitPopup();
    void DestroyQuitPopup();
    void buttonNextPuzzleCallback(eng::Ref* sender);
    void buttonPopupCallback(eng::Ref* sender);
    void levelCompleteCallback(eng::Ref* sender);
    void buttonInGameHelpCloseCallback(eng::Ref* sender);
    bool IsLevelSolved() const;
    // The popup's box at startY with its shade (none when shadeAlpha is 0) at shadeZ, the box
    // above it.
    bool CreatePopupBox(float startY, int shadeAlpha, int shadeZ = 699);
    CKvButton* AddPopupButton(const char* stem, bool withDisabled, int tag, float x, float y, float anchorX,
                              float anchorY, void (CSceneGame::*handler)(eng::Ref*));
    void DestroyPopup();
    // The steps the popups' enter, wait and exit states share. OpenPopup turns the HUD's
    // buttons off, builds the popup (logging what is missing), drops it in and goes to the
    // waiting state; WaitForPopup releases the slide once it is over (true when settled);
    // ClosePopup takes the popup down and goes to next.
    void OpenPopup(bool (CSceneGame::*create)(), eGameState waiting, const char* what);
    bool WaitForPopup();
    void ClosePopup(eGameState next);

    // ============================================================ state handlers
    // Handlers of the eGameState of the same name, dispatched by UpdateState.
    void OnStateSwapTilesEnter();
    void OnStateSwapTiles();
    void OnStateRestoreTilesEnter();
    void OnStateRestoreTiles();
    void OnStateEvaluateBoardEnter();
    void OnStateEvaluateBoard();
    void OnStateSquashEnter();
    void OnStateSquash();
    void OnStateMoveTilesEnter();
    void OnStateMoveTiles();
    void OnStateAddTilesEnter();
    void OnStateAddTiles();
    void OnStateShuffleEnter();
    void OnStateShuffleWait(float dt);
    void OnStateShuffleMove(float dt);
    void OnStatePlaceBoosterEnter();
    void OnStatePlaceBoosterExit();
    void OnStateActivateBoosterEnter();
    void OnStateActivateBooster(float dt);
    void OnStateLightningEnter();
    void OnStateLightning(float dt);
    void OnStateTriggerSpecialEnter();
    void OnStateIdleEnter();
    void OnStateIdle(float dt);
    void OnStateHintEnter();
    void OnStateHint();

    void OnStateGameEnter();
    void OnStateInitBoardEnter();
    void OnStateShowMenuNodeEnter();
    void OnStateShowMenuNode();
    void OnStateHideMenuNodeEnter();
    void OnStateHideMenuNode();
    void OnStateSolveAnotherEnter();
    void OnStateSolveAnother();
    void OnStateSolveAnotherExit();
    void OnStateBuyMovesEnter();
    void OnStateBuyMoves();
    void OnStateBuyMovesExit();
    void OnStateTriggerSpecial();
    void OnStateAwardPointsEnter();
    void OnStateAwardPoints(float dt);
    void OnStateCheckCompleteEnter();
    void OnStateLevelCompleteAnimEnter();
    void OnStateLevelCompleteAnim();
    void OnStateLevelCompleteCoinsEnter();
    void OnStateLevelCompleteCoins(float dt);
    void OnStateLevelCompleteExit();
    void OnStateReturnToMapEnter();
    void OnStateShowHelp();
    void OnStateShowBoosterStoreEnter();
    void OnStateCheckForExitEnter();
    void OnStateCheckForExit();
    bool LeaveForCredits();
    void OnStateContinue();

    // Level setup shared by the full screen and the board-only layer.
    bool SetupLevel(bool tutorialBoard);
    // The tiles' parent, clipped to the board (m_pTileLayer).
    void CreateTileLayer();

    // ========================================================= keyboard and pad
    bool CreateBoardCursor();
    void UpdateBoardCursor();
    bool IsCursorCellOpen(int column, int row) const;
    // One step to the next open cell that way; stays when there is none.
    void MoveCursor(int dx, int dy);
    // Swap cell B is (column, row), the neighbour of A: the lesson's rule, then the swap.
    // False when a lesson refuses the partner (A stays selected).
    bool SwapPickedWith(int column, int row);
    int m_nCursorX = 4, m_nCursorY = 4;        // the cursor's cell
    int m_nCursorLesson = 0;                   // the lesson step the cursor last went to
    eng::Node* m_pBoardCursor = nullptr;       // ring over the cursor's cell
    eng::Node* m_pBoardCursorPicked = nullptr; // the same over a picked tile

    // ============================================================ tutorial state
    int m_nTutorialStep = 0;                           // 0: no scripted tutorial, else its step
    int m_nTutorialCells[2][2] = {{-1, -1}, {-1, -1}}; // the only swap accepted
    eng::Node* m_pTutorialMask = nullptr;              // dark squares over the board
    eng::Node* m_pTutorialLayer = nullptr;             // bubble, pointer and buttons
    eng::Menu* m_pTutorialMenu = nullptr;
    eng::Node* m_pTutorialBubble = nullptr;
    eng::Node* m_pTutorialTail = nullptr; // the bubble's tail, turned toward what it explains
    eng::Node* m_pTutorialPointer = nullptr;
    eng::RefPtr<eng::Action> m_pTutorialPointerAction;
    bool m_bTutorialPaused = false;  // the quit question is over the lesson
    eng::Node* m_pTipNode = nullptr; // the level-complete tip
    eng::Node* m_pTipParent = nullptr;
    // Whether the first game ever runs the scripted lessons (on; cleared, the first game is
    // a regular one).
    static bool s_bTutorialScript;

    // ========================================================== score and phrase
    int m_nScore = 0;
    float m_fSlotScale = 1.f;
    float m_fGoalRowY[2] = {}; // screen y of each phrase row's slot centres
    eng::RefPtr<eng::Action> m_pSlotActions[2 * kGoalLineSize];
    eng::Node* m_pGoalNode = nullptr; // phrase display, owned by the layer
    float m_fIdleTimer = 0.f;
    float m_fStateTimer = 0.f;
    eng::Node* m_pShuffleDimmer = nullptr;

    // ============================================================== boosters
    int m_nBoosterStep = 0;
    bool m_bTilesHit = false;
    bool m_bFreeBooster = false;
    int m_nEarnedType = 0;
    int m_nMeterPercent = 0;
    int m_nMeterStart = 0;
    int m_nMeterSpan = 1000;
    eng::Node* m_pBoosterContainer = nullptr;
    eng::Node* m_pBoosterDimmer = nullptr;
    eng::Node* m_pBoosterEffect = nullptr;
    eng::Node* m_pQuadBeams[2] = {};
    eng::Node* m_pLightningBeams[kBoardCells] = {};
    eng::Node* m_pLightningSparks[kBoardCells] = {};
    float m_fEffectTime = 0.f;    // seconds the main booster effect has played
    float m_fLightningTime = 0.f; // seconds the lightning beams or sparks have played

    // ============================================= game flow (the state machine's)
    eGameState m_eState = eGameState::None;
    eGameState m_ePendingState = eGameState::None; // where a popup, the menu or the help screen goes on
    int m_nMoves = 0;
    int m_nTargetScore = 0;
    int m_nPuzzleIndex = 0;
    int m_nPuzzlesInLevel = 0;
    int m_nFirstItem = 0;
    bool m_bBoardInput = true;
    int m_nStartStars[kMaxPuzzlesPerLevel] = {};
    bool m_bBoardOnly = false; // made by createBoardOnly: no puzzle flow on entry
    bool m_bQuitFromGame = false;
    bool m_bCreditsAfterQuit = false; // the quit question came from the help's CREDITS
    int m_nCoinsToAward = 0;
    float m_fCoinTimer = 0.f;
    bool m_bAwardDone = false;
    bool m_bReplayAllowed = false; // replay had a life when the level-complete popup was built
    int m_nLastStars = 0;          // stars of the puzzle just finished
    int m_nPopupResult = 0;
    bool m_bBoosterChosen = false; // the menu picked a booster to place when it closes
    bool m_bCoinLoopPlaying = false;
    // Last values written to the counters, shared by every game screen.
    static int s_nLastPuzzleShown;
    static int s_nLastMovesShown;
    static int s_nLastScoreShown;

    // ====================================== layout and effect nodes (may be null)
    eng::Node* m_pTileLayer = nullptr; // holds the tiles, clipped to the board
    eng::Node* m_pBoosterWindow = nullptr;
    eng::Node* m_pMeterPreview = nullptr;
    eng::Node* m_pMeterSparkle = nullptr;
    eng::Node* m_pPointBar = nullptr;
    eng::Node* m_pStarDark[3] = {};
    eng::Node* m_pStarLight[3] = {};
    eng::BitmapLabel* m_pPuzzlesLabel = nullptr;
    eng::BitmapLabel* m_pMovesLabel = nullptr;
    eng::BitmapLabel* m_pScoreLabel = nullptr;
    eng::Node* m_pShuffleNotice = nullptr;
    eng::Menu* m_pHudMenu = nullptr;
    struct SBalloon
    {
        eng::BitmapLabel* pLabel;
        eng::RefPtr<eng::Action> pAction; // its rise and fade, held while it runs
    };
    SBalloon m_aBalloons[kNumBalloons] = {};
    // The booster menu's buttons, refreshed by UpdateBoosterButton (the menu fills them).
    struct SBoosterButton
    {
        eng::BitmapLabel* pCountLabel;
        eng::Node* pCountBadge;
        eng::Node* pBuyBadge;
    };
    SBoosterButton m_sBoosterButtons[kNumBoosterTypes] = {};
    eng::Node* m_pClouds[3] = {};
    eng::RefPtr<eng::Action> m_pCloudActions[3];
    eng::RefPtr<eng::Action> m_pScorePop;
    float m_fScoreLabelScale = 1.f; // the score counter's resting scale, x and y
    float m_fScoreLabelScaleY = 1.f;
    eng::RefPtr<eng::Action> m_pMenuAction;

    // ===================================================== popups (may be null)
    CScenePopup m_popup; // solve another, out of moves, level complete and the quit question
    eng::Node* m_pDimSprite = nullptr;
    eng::BitmapLabel* m_pAwardCoinLabel = nullptr;
    eng::Node* m_pCoinSparkle = nullptr;
    eng::Node* m_pLevelCompleteAnim = nullptr;
    eng::Node* m_pHelpPopupNode = nullptr;
    eng::Menu* m_pHelpPopupMenu = nullptr;
    eHelpPopup m_eHelpPopup = kHelpPopupFirstBooster;
    bool m_bHelpPopupShown = false;
    // The menu rollout's pieces (built with it).
    eng::Menu* m_pSettingsMenu = nullptr;
    eng::BitmapLabel* m_pSettingsCoinLabel = nullptr;
    eng::BitmapLabel* m_pStoreCoinLabel = nullptr;
    eng::Node* m_pBoosterStoreNode = nullptr;
    eng::Menu* m_pBoosterStoreMenu = nullptr;
    eng::Scene* m_pHelpScene = nullptr;
    eng::Node* m_pBombAnims[kNumBombAnims] = {};
    eng::RefPtr<eng::Node> m_pExplosions[kMaxExplosions]; // held until their last frame
    int m_nNumExplosions = 0;
};
