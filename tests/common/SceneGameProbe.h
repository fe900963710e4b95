// The one way tests and benchmarks reach into the game screen: the board model whole, and
// the screen's own fields by name (each accessor returns the field itself, so a test can
// read or set it). A friend of CSceneGame; nothing else gets at its private parts.
#pragma once

#include <ostream>

#include "game/SceneGame.h"
#include "engine/Sprite.h"

// Wraps a borrowed game pointer and hands out live references into that object, so a test reads
// the game's current state and its writes land there at once. Fields come back by reference, the
// popup's parts and the tutorial's points by value, and UpdateBoosterMeter() runs the game's own
// method. Probe() builds one on the spot, and since the pointer is its whole state, copies and
// temporaries are interchangeable. The game must outlive the probe and every reference taken from
// it.
class CSceneGameProbe
{
public:
    // Explicit, so a CSceneGame* never turns into a probe unasked.
    explicit CSceneGameProbe(CSceneGame* game) : m_game(game) {}

    // The board model: tiles, swap, removal wave, phrase, letter pool, valid moves.
    CGameBoard& Board() const { return *m_game; }

    // Game flow
    decltype(auto) Moves() const { return (m_game->m_nMoves); }
    // The parentheses around the member matter: decltype(auto) then deduces a reference, while a
    // bare m_game->m_nScore would deduce the member's declared type and return a copy. So
    // Probe(game).Score() = 500 writes 500 into m_nScore, but auto s = Probe(game).Score() takes a
    // copy that no longer follows the game.
    decltype(auto) Score() const { return (m_game->m_nScore); }
    decltype(auto) TargetScore() const { return (m_game->m_nTargetScore); }
    decltype(auto) PuzzleIndex() const { return (m_game->m_nPuzzleIndex); }
    decltype(auto) PuzzlesInLevel() const { return (m_game->m_nPuzzlesInLevel); }
    decltype(auto) StartStars() const { return (m_game->m_nStartStars); }
    decltype(auto) BoardInput() const { return (m_game->m_bBoardInput); }
    // Setting this only stores the state; the assignment calls no game method.
    decltype(auto) PendingState() const { return (m_game->m_ePendingState); }
    decltype(auto) CoinsToAward() const { return (m_game->m_nCoinsToAward); }
    decltype(auto) AwardDone() const { return (m_game->m_bAwardDone); }
    decltype(auto) LastStars() const { return (m_game->m_nLastStars); }

    // Boosters and the meter
    decltype(auto) BoosterStep() const { return (m_game->m_nBoosterStep); }
    decltype(auto) FreeBooster() const { return (m_game->m_bFreeBooster); }
    decltype(auto) EarnedType() const { return (m_game->m_nEarnedType); }
    // Writing the percentage does not run UpdateBoosterMeter(); a test that wants that method to
    // act on the new value calls it afterwards.
    decltype(auto) MeterPercent() const { return (m_game->m_nMeterPercent); }
    decltype(auto) MeterStart() const { return (m_game->m_nMeterStart); }
    decltype(auto) MeterSpan() const { return (m_game->m_nMeterSpan); }
    // This refers to the member, not just to what it points at: auto& sees a later reassignment by
    // the game, while plain auto keeps the old value.
    decltype(auto) BoosterContainer() const { return (m_game->m_pBoosterContainer); }
    decltype(auto) BoosterDimmer() const { return (m_game->m_pBoosterDimmer); }

    // Top bar, phrase and effects
    decltype(auto) HudMenu() const { return (m_game->m_pHudMenu); }
    decltype(auto) PuzzlesLabel() const { return (m_game->m_pPuzzlesLabel); }
    decltype(auto) MovesLabel() const { return (m_game->m_pMovesLabel); }
    decltype(auto) ScoreLabel() const { return (m_game->m_pScoreLabel); }
    decltype(auto) StarDark() const { return (m_game->m_pStarDark); }
    decltype(auto) StarLight() const { return (m_game->m_pStarLight); }
    decltype(auto) MeterPreview() const { return (m_game->m_pMeterPreview); }
    decltype(auto) BoosterWindow() const { return (m_game->m_pBoosterWindow); }
    // Can be const although it runs a game method, because const covers the probe's pointer and
    // not the game behind it.
    void UpdateBoosterMeter() const { m_game->UpdateBoosterMeter(); }
    decltype(auto) GoalNode() const { return (m_game->m_pGoalNode); }
    decltype(auto) SlotScale() const { return (m_game->m_fSlotScale); }
    decltype(auto) ShuffleDimmer() const { return (m_game->m_pShuffleDimmer); }
    // By reference whatever the member's type is, so nothing is copied and changes reach the
    // game's own collection.
    decltype(auto) Balloons() const { return (m_game->m_aBalloons); }
    decltype(auto) BombAnims() const { return (m_game->m_pBombAnims); }
    decltype(auto) NumExplosions() const { return (m_game->m_nNumExplosions); }
    decltype(auto) Clouds() const { return (m_game->m_pClouds); }

    // Popups, menu rollout and booster store
    eng::Node* PopupNode() const { return m_game->m_popup.Box(); }
    // The popup's parts are asked of m_popup through its methods and returned as plain pointers,
    // so a test can use the object but cannot make the popup point at another one.
    eng::Sprite* PopupShade() const { return m_game->m_popup.Shade(); }
    eng::Menu* PopupMenu() const { return m_game->m_popup.Menu(); }
    eng::Action* PopupAction() const { return m_game->m_popup.Slide(); }
    decltype(auto) DimSprite() const { return (m_game->m_pDimSprite); }
    decltype(auto) AwardCoinLabel() const { return (m_game->m_pAwardCoinLabel); }
    decltype(auto) LevelCompleteAnim() const { return (m_game->m_pLevelCompleteAnim); }
    decltype(auto) HelpPopupNode() const { return (m_game->m_pHelpPopupNode); }
    decltype(auto) HelpPopupMenu() const { return (m_game->m_pHelpPopupMenu); }
    // A field apart from the help popup's node and menu; setting it changes neither of those
    // pointers.
    decltype(auto) HelpPopupShown() const { return (m_game->m_bHelpPopupShown); }
    decltype(auto) SettingsMenu() const { return (m_game->m_pSettingsMenu); }
    decltype(auto) SettingsCoinLabel() const { return (m_game->m_pSettingsCoinLabel); }
    decltype(auto) StoreCoinLabel() const { return (m_game->m_pStoreCoinLabel); }
    decltype(auto) BoosterStoreNode() const { return (m_game->m_pBoosterStoreNode); }
    decltype(auto) BoosterStoreMenu() const { return (m_game->m_pBoosterStoreMenu); }
    decltype(auto) HelpScene() const { return (m_game->m_pHelpScene); }

    // New-player tutorial
    decltype(auto) TutorialStep() const { return (m_game->m_nTutorialStep); }
    decltype(auto) TutorialCells() const { return (m_game->m_nTutorialCells); }
    decltype(auto) TutorialMask() const { return (m_game->m_pTutorialMask); }
    decltype(auto) TutorialLayer() const { return (m_game->m_pTutorialLayer); }
    decltype(auto) TutorialMenu() const { return (m_game->m_pTutorialMenu); }
    decltype(auto) TutorialBubble() const { return (m_game->m_pTutorialBubble); }
    decltype(auto) TutorialPointer() const { return (m_game->m_pTutorialPointer); }
    // Worked out by the game at each call and returned by value, so ask again after anything has
    // moved.
    eng::Vec2 TutorialFingertip() const { return m_game->GetTutorialFingertip(); }
    eng::Vec2 TutorialTailTip() const { return m_game->GetTutorialTailTip(); }
    decltype(auto) TutorialTail() const { return (m_game->m_pTutorialTail); }
    decltype(auto) TipNode() const { return (m_game->m_pTipNode); }
    decltype(auto) TipParent() const { return (m_game->m_pTipParent); }

    // Keyboard and pad play
    decltype(auto) CursorX() const { return (m_game->m_nCursorX); }
    // Column and row are separate fields, and the probe checks no range when either is written.
    decltype(auto) CursorY() const { return (m_game->m_nCursorY); }
    decltype(auto) BoardCursor() const { return (m_game->m_pBoardCursor); }
    decltype(auto) BoardCursorPicked() const { return (m_game->m_pBoardCursorPicked); }

private:
    // Not owned: the probe never deletes it. It must not be null, since the accessors use it
    // without a check.
    CSceneGame* m_game;
};

// The returned temporary may die at the end of the statement: references from its accessors point
// into the game, not into the probe.
inline CSceneGameProbe Probe(CSceneGame* game)
{
    return CSceneGameProbe(game);
}

// Game states print as their numbers in test failures.
inline void PrintTo(eGameState state, std::ostream* os)
{
    *os << static_cast<int>(state);
}
