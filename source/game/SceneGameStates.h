// The game screen's states, numbered as the screen's state table numbers them: the numbers
// are what logs and the table show, and 57, 58, 61, 62 and 66 to 68 stay free. A state
// named ...Enter runs once and moves on; the others run each frame until a handler, a
// touch or a button moves on. The pattern every screen follows is in source/README.md.
#pragma once

#include <cstdint>

enum class eGameState : int32_t
{
    None = 0, // before the screen is entered; also "no pending state"
    GameEnter = 1,
    InitBoardEnter = 2, // builds the next puzzle's board
    InitBoard = 3,
    IdleEnter = 4,
    Idle = 5, // waits for a touch; hint after a while
    HintEnter = 6,
    Hint = 7,
    SelectedFirstEnter = 8,
    SelectedFirst = 9, // waits for the finger to lift
    SwapTilesEnter = 10,
    SwapTiles = 11,
    RestoreTilesEnter = 12, // a swap that made no line goes back
    RestoreTiles = 13,
    EvaluateBoardEnter = 14,
    EvaluateBoard = 15,
    SquashEnter = 16, // matched and blasted tiles fade out
    Squash = 17,
    MoveTilesEnter = 18, // gravity
    MoveTiles = 19,
    AddTilesEnter = 20,
    AddTiles = 21, // the board at rest: next move, out of moves, shuffle or finale
    ShuffleEnter = 22,
    ShuffleWait = 23,
    ShuffleMove = 24,
    ShowMenuNodeEnter = 25, // the menu rollout slides in
    ShowMenuNode = 26,
    HideMenuNodeEnter = 27, // and out
    HideMenuNode = 28,
    PlaceBoosterEnter = 29,
    PlaceBooster = 30, // touches aim the booster
    PlaceBoosterExit = 31,
    ActivateBoosterEnter = 32,
    ActivateBooster = 33,
    LightningEnter = 34, // striped-bomb lightning
    Lightning = 35,
    SolveAnotherEnter = 36, // the solve-another popup
    SolveAnother = 37,
    SolveAnotherExit = 38,
    BuyMovesEnter = 39, // the out-of-moves popup
    BuyMoves = 40,
    BuyMovesExit = 41,
    TriggerSpecialEnter = 42, // the phrase is solved: the bombs left go off
    TriggerSpecial = 43,
    AwardPointsEnter = 44, // the move bonus
    AwardPoints = 45,
    CheckCompleteEnter = 46,
    CheckComplete = 47,
    LevelCompleteAnimEnter = 48, // the level-complete celebration and popup
    LevelCompleteAnim = 49,
    LevelCompleteCoinsEnter = 50,
    LevelCompleteCoins = 51,
    LevelCompleteExit = 52,
    ReturnToMapEnter = 53,
    GameExit = 54, // the screen is being replaced
    ShowMenu = 55, // the menu rollout is open
    ShowHelp = 56, // the help screen is over the game
    ShowBoosterStoreEnter = 59,
    ShowBoosterStore = 60,
    CheckForExitEnter = 63, // the quit question
    CheckForExit = 64,
    Continue = 65,       // on with the pending state
    ShowInGameHelp = 69, // the first-booster notice
};
