// The back key over every popup of the game screen: it does what the popup's close button
// does (or, on a popup without one, the button that goes on at no cost), and nothing while
// that button is not yet enabled. The help over the game closes itself (tests/screens).
#include <functional>

#include "SceneFixture.h"

using scenefx::HomeButton;
using scenefx::OpenRollout;
using scenefx::RolloutItem;
using scenefx::SceneFixture;

namespace
{

// What a way out of a popup left behind, compared between the button and the back key.
struct SOutcome
{
    bool left = false; // the screen went back to the map
    eGameState state = eGameState::None;
    bool popupUp = false;
    int lives = 0, coins = 0, level = 0, puzzle = 0;

    bool operator==(const SOutcome& o) const
    {
        return left == o.left && state == o.state && popupUp == o.popupUp && lives == o.lives &&
               coins == o.coins && level == o.level && puzzle == o.puzzle;
    }
};

std::ostream& operator<<(std::ostream& os, const SOutcome& o)
{
    return os << (o.left ? "left" : "stayed") << ", state " << static_cast<int>(o.state) << ", popup "
              << (o.popupUp ? "up" : "gone") << ", lives " << o.lives << ", coins " << o.coins << ", level "
              << o.level << ", puzzle " << o.puzzle;
}

bool AnyPopupUp(SceneFixture& fx)
{
    return fx.probe().PopupNode() || fx.probe().BoosterStoreNode() || fx.probe().HelpPopupNode();
}

struct SCase
{
    const char* szPopup;
    int nCategory;
    std::function<bool(SceneFixture&)> open;            // brings the popup up, ready for its buttons
    std::function<eng::Node*(SceneFixture&)> closeWith; // the button the back key stands for
    eGameState eAfter;                                  // where play goes on (None: left the level)
};

bool SolveLastPuzzle(SceneFixture& fx)
{
    fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
    scenefx::SolveWithMovesLeft(fx, 0, false);
    if (!fx.RunUntil(eGameState::LevelCompleteCoins, 4000))
        return false;
    for (int i = 0; i < 1200 && !fx.probe().AwardDone(); ++i)
        fx.Frames();
    return fx.probe().AwardDone();
}

const SCase kCases[] = {
    {"quit question from play", 1,
     [](SceneFixture& fx)
     {
         fx.harness().pressBack();
         return fx.RunUntil(eGameState::CheckForExit, 3);
     },
     [](SceneFixture& fx) { return fx.PopupButton(kTagQuitClose); }, eGameState::Idle},
    {"quit question from the rollout", 1,
     [](SceneFixture& fx)
     { return OpenRollout(fx) && fx.Tap(HomeButton(fx.game)) && fx.RunUntil(eGameState::CheckForExit, 3); },
     [](SceneFixture& fx) { return fx.PopupButton(kTagQuitClose); }, eGameState::ShowMenu},
    {"menu rollout", 1, [](SceneFixture& fx) { return OpenRollout(fx); },
     [](SceneFixture& fx) { return fx.probe().HudMenu()->getChildByTag(kTagHudMenu); }, eGameState::Idle},
    {"booster store", 1,
     [](SceneFixture& fx)
     {
         g_nBoosterCounts[0] = 0;
         return OpenRollout(fx) && fx.Tap(RolloutItem(fx.game, kTagMenuBooster + 0)) &&
                fx.RunUntil(eGameState::ShowBoosterStore, 3);
     },
     [](SceneFixture& fx) { return fx.probe().BoosterStoreMenu()->getChildByTag(kTagStoreClose); },
     eGameState::ShowMenu},
    {"out of moves", 1,
     [](SceneFixture& fx)
     {
         scenefx::RunOutOfMoves(fx);
         return scenefx::WaitForPopup(fx, eGameState::BuyMoves);
     },
     [](SceneFixture& fx) { return fx.PopupButton(kTagBuyMovesClose); }, eGameState::None},
    {"solve another", 1,
     [](SceneFixture& fx)
     {
         scenefx::SolveWithMovesLeft(fx, 0, false);
         return scenefx::WaitForPopup(fx, eGameState::SolveAnother);
     },
     [](SceneFixture& fx) { return fx.PopupButton(kTagNextPuzzle); }, eGameState::Idle},
    {"level complete", 1, SolveLastPuzzle, [](SceneFixture& fx) { return fx.PopupButton(kTagLevelNext); },
     eGameState::None},
    {"daily challenge complete", 0, SolveLastPuzzle,
     [](SceneFixture& fx) { return fx.PopupButton(kTagLevelClose); }, eGameState::None},
    {"first-booster notice", 1,
     [](SceneFixture& fx)
     {
         fx.probe().PendingState() = eGameState::IdleEnter;
         fx.game->ShowInGameHelpPopup(kHelpPopupFirstBooster);
         fx.game->SetState(eGameState::ShowInGameHelp);
         fx.Frames();
         return fx.probe().HelpPopupMenu() != nullptr;
     },
     [](SceneFixture& fx) { return fx.probe().HelpPopupMenu()->getChildByTag(kTagHelpClose); },
     eGameState::Idle},
};

} // namespace

TEST(BackKey, ClosesEveryPopupAsItsCloseButtonWould)
{
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.szPopup);
        SOutcome outcomes[2];
        for (int byKey = 0; byKey < 2; ++byKey)
        {
            SceneFixture fx(c.nCategory);
            ASSERT_TRUE(fx.Start());
            bool left = false;
            CSceneGame::SetReturnSceneFactory(
                [&left]
                {
                    left = true;
                    return eng::Scene::create();
                });
            ASSERT_TRUE(c.open(fx));
            if (byKey)
                fx.harness().pressBack();
            else
                ASSERT_TRUE(fx.Tap(c.closeWith(fx)));
            fx.Seconds(2.f); // slides out, the next board, or the way back to the map
            SOutcome& o = outcomes[byKey];
            o.left = left;
            if (!left)
            {
                o.state = fx.game->GetState();
                o.popupUp = AnyPopupUp(fx);
                o.puzzle = fx.probe().PuzzleIndex();
            }
            o.lives = g_nNumLives;
            o.coins = g_nNumCoins;
            o.level = g_nCurrentLevel;
        }
        EXPECT_EQ(outcomes[1], outcomes[0]) << "back key, then the button";
        EXPECT_EQ(outcomes[1].left, c.eAfter == eGameState::None);
        if (c.eAfter != eGameState::None)
        {
            EXPECT_EQ(outcomes[1].state, c.eAfter);
            EXPECT_FALSE(outcomes[1].popupUp);
        }
    }
}

TEST(BackKey, WaitsForTheLevelCompleteButtonsToWake)
{
    // While the coins are counted up the popup's buttons sleep, and so does the back key.
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
    scenefx::SolveWithMovesLeft(fx, 0, false);
    ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteCoins, 4000));
    ASSERT_GT(fx.probe().CoinsToAward(), 0);
    fx.harness().pressBack();
    fx.Frames();
    EXPECT_EQ(fx.game->GetState(), eGameState::LevelCompleteCoins);
    EXPECT_NE(fx.probe().PopupNode(), nullptr);
}
