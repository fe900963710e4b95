// How a puzzle ends: out of moves (buy moves, retry, close), a solved phrase (bombs, move
// bonus, stars, the solve-another popup), a completed level (life back, unlock, coins
// counted up, save) and the daily challenge.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KvBuildSettings.h"
#include "KvHostBridge.h"
#include "net/KvNet.h"
#include "SceneFixture.h"

using scenefx::RunOutOfMoves;
using scenefx::SceneFixture;
using scenefx::SolveWithMovesLeft;
using scenefx::WaitForPopup;

namespace
{

bool FileExists(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

} // namespace

// WaitForPopup returns with the box at rest, so its height can be compared exactly. The HUD menu
// has to be off meanwhile, and the three ways on (buy, retry, close) need their buttons.
TEST(OutOfMoves, TheLastMoveWithLettersMissingOpensThePopup)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    RunOutOfMoves(fx);
    ASSERT_TRUE(WaitForPopup(fx, eGameState::BuyMoves));
    ASSERT_NE(fx.probe().PopupNode(), nullptr);
    EXPECT_EQ(fx.probe().PopupNode()->getPosition().y, CSceneGame::PopupCentre().y) << "slid into the middle";
    EXPECT_FALSE(fx.probe().HudMenu()->isEnabled());
    ASSERT_NE(fx.PopupButton(kTagBuyMoves), nullptr);
    ASSERT_NE(fx.PopupButton(kTagRetry), nullptr);
    ASSERT_NE(fx.PopupButton(kTagBuyMovesClose), nullptr);
}

// 10 and 9 coins lie on the two sides of the price; 250 shows that a larger balance loses the same
// 10 and ends at 240. Each case gets its own fixture, because a purchase puts the game back into
// play.
TEST(OutOfMoves, FiveMovesCostTenCoinsAndNineCoinsBuyNothing)
{
    struct Case
    {
        int coins;
        bool bought;
    } cases[] = {{10, true}, {9, false}, {250, true}};
    for (const Case& c : cases)
    {
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        RunOutOfMoves(fx);
        ASSERT_TRUE(WaitForPopup(fx, eGameState::BuyMoves));
        // The balance is set while the popup is already open, so the price has to be checked at
        // the tap and not when the popup is built.
        g_nNumCoins = c.coins;
        ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagBuyMoves)));
        fx.Frames(2);
        if (c.bought)
        {
            EXPECT_EQ(g_nNumCoins, c.coins - 10);
            EXPECT_EQ(fx.probe().Moves(), 5);
            EXPECT_EQ(fx.game->GetState(), eGameState::Idle) << "play goes on with the same board";
            EXPECT_EQ(fx.probe().PopupNode(), nullptr);
            EXPECT_TRUE(fx.probe().BoardInput());
            EXPECT_EQ(fx.probe().MovesLabel()->getString(), "5");
        }
        else
        {
            EXPECT_EQ(g_nNumCoins, c.coins);
            EXPECT_EQ(fx.probe().Moves(), 0);
            EXPECT_EQ(fx.game->GetState(), eGameState::BuyMoves);
            EXPECT_NE(fx.probe().PopupNode(), nullptr);
            EXPECT_EQ(CKvNotice::GetShownText(),
                      "Not enough coins: 10 needed for 5 more moves, you have 9.\n"
                      "Earn a coin for each new star on a level, 15 for the daily challenge.")
                << "the player is told why and how to earn coins";
        }
    }
}

// The life has to be gone right after the tap, before the test runs further frames. The second
// half goes on with the same fixture, back in play after the retry, and runs out of moves again
// with no life.
TEST(OutOfMoves, RetryCostsALifeAndIsOffWithoutOne)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    RunOutOfMoves(fx);
    ASSERT_TRUE(WaitForPopup(fx, eGameState::BuyMoves));
    const int lives = g_nNumLives;
    ASSERT_GT(lives, 0);
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagRetry)));
    EXPECT_EQ(g_nNumLives, lives - 1);
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));
    EXPECT_GT(fx.probe().Moves(), 0) << "a fresh puzzle";
    EXPECT_EQ(fx.probe().Score(), 0);
    EXPECT_EQ(fx.probe().PopupNode(), nullptr);

    // No life left: the retry button is disabled and a tap takes nothing.
    g_nNumLives = 0;
    // The lives are set to 0 before the moves run out, so the popup is built with none left and
    // its retry button comes up disabled.
    RunOutOfMoves(fx);
    ASSERT_TRUE(WaitForPopup(fx, eGameState::BuyMoves));
    eng::MenuItem* retry = dynamic_cast<eng::MenuItem*>(fx.PopupButton(kTagRetry));
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(retry->isEnabled());
    fx.Tap(retry);
    EXPECT_EQ(g_nNumLives, 0);
    EXPECT_EQ(fx.game->GetState(), eGameState::BuyMoves);
}

TEST(OutOfMoves, CloseLeavesForTheMapWithoutGivingTheLifeBack)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    int returns = 0;
    // The factory decides which scene follows the game. This one counts its calls and gives an
    // empty scene, so leaving can be seen without building the map. The lambda holds the counter
    // by reference, so the counter must live as long as the factory can be called.
    CSceneGame::SetReturnSceneFactory(
        [&returns]
        {
            ++returns;
            return eng::Scene::create();
        });
    RunOutOfMoves(fx);
    ASSERT_TRUE(WaitForPopup(fx, eGameState::BuyMoves));
    const int lives = g_nNumLives;
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagBuyMovesClose)));
    fx.Frames(4);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(g_nNumLives, lives);
    EXPECT_EQ(fx.Game(), nullptr);
}

// The finale has to clear the bombs before AwardPoints begins; that state then turns the moves
// left into points one at a time, 7 * 125 = 875. The score is noted between the two, so the bombs'
// own points stay out of the sum.
TEST(Solved, BombsGoOffThenEachMoveLeftPays125EveryFifteenHundredths)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    SolveWithMovesLeft(fx, 7, true);
    ASSERT_TRUE(fx.RunUntil(eGameState::TriggerSpecialEnter));
    EXPECT_EQ(fx.board().m_nSlotsLeft, 0);
    ASSERT_TRUE(fx.RunUntil(eGameState::AwardPoints));
    for (int cell = 0; cell < kBoardCells; ++cell)
        EXPECT_FALSE(fx.board().m_sTiles[cell].IsRegularBomb()) << "bomb left at cell " << cell;
    EXPECT_EQ(fx.probe().Moves(), 7);
    EXPECT_FALSE(fx.probe().BoardInput());
    const int score = fx.probe().Score();
    fx.Frames(8); // 0.133 s: no move paid yet
    EXPECT_EQ(fx.probe().Moves(), 7);
    // 0.15 s is 9 frames at 60 per second. The 8 frames already run are included, so seven
    // payments need at least 63. One frame of rounding for each payment and one for the change of
    // state give the upper limit of 71.
    int frames = 8;
    while (fx.game->GetState() == eGameState::AwardPoints && frames < 200)
    {
        fx.Frames();
        ++frames;
    }
    EXPECT_EQ(fx.game->GetState(), eGameState::CheckCompleteEnter);
    EXPECT_EQ(fx.probe().Moves(), 0);
    EXPECT_EQ(fx.probe().Score(), score + 7 * 125);
    EXPECT_GE(frames, 7 * 9);
    EXPECT_LE(frames, 7 * 10 + 1) << "one move every 0.15 s";
}

TEST(Solved, AFinaleWhoseLastWaveLeavesNoMoveStillEndsThePuzzle)
{
    // The phrase is solved and the finale's bomb goes off; the board its wave leaves has no
    // swap that makes a line. The puzzle must end as any other (move bonus, stars stored,
    // the solve-another popup), not shuffle into a frozen board.
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    SolveWithMovesLeft(fx, 4, true);
    ASSERT_TRUE(fx.RunUntil(eGameState::TriggerSpecialEnter));
    ASSERT_TRUE(fx.RunUntil(eGameState::SquashEnter)) << "the bomb goes off";
    // The board is replaced after the wave has removed its tiles, in the state that leads to the
    // refill, so the striped board is the one the game judges once things settle.
    ASSERT_TRUE(fx.RunUntil(eGameState::AddTilesEnter));
    // Diagonal stripes of five colours: no swap lines up three.
    std::vector<std::string> rows;
    for (int r = 0; r < kBoardRows; ++r)
    {
        // Row 0 reads 0 1 2 3 4 0 1 2 3 and row 1 starts with 1. Equal colours touch at corners,
        // so a swap brings no more than two together: swapping the first two tiles of row 0 puts a
        // 1 above the 1 of row 1, but a 2 follows below.
        std::string row;
        for (int c = 0; c < kBoardColumns; ++c)
            row += (c ? " " : "") + std::to_string((c + r) % 5);
        rows.push_back(row);
    }
    fx.Load(rows);
    ASSERT_EQ(fx.board().BuildValidMoveList(), 0);
    ASSERT_EQ(fx.board().m_nSlotsLeft, 0);
    const int score = fx.probe().Score();
    // ShuffleEnter may last a single frame, so it is looked for after each one and the sighting is
    // kept.
    bool shuffled = false;
    for (int i = 0; i < 3000 && fx.game->GetState() != eGameState::SolveAnother; ++i)
    {
        fx.Frames();
        shuffled = shuffled || fx.game->GetState() == eGameState::ShuffleEnter;
    }
    EXPECT_FALSE(shuffled);
    ASSERT_EQ(fx.game->GetState(), eGameState::SolveAnother) << "the puzzle ends";
    EXPECT_EQ(fx.probe().Score(), score + 4 * 125) << "the moves left are paid";
    // The level table is flat: category times kLevelSlotsPerCategory plus level, here category 1
    // and level 0. nStars[0] belongs to the first puzzle, while the puzzle index has already moved
    // on to the second when the popup is up.
    EXPECT_GE(g_sLevelInfo[1 * kLevelSlotsPerCategory + 0].nStars[0], 1) << "the win is recorded";
    EXPECT_EQ(fx.probe().PuzzleIndex(), 1);
}

TEST(Solved, StarsAreStoredAndTheSolveAnotherPopupLeadsToTheNextPuzzle)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    SolveWithMovesLeft(fx, 3, false);
    ASSERT_TRUE(WaitForPopup(fx, eGameState::SolveAnother));
    const int stars = fx.probe().LastStars();
    EXPECT_GE(stars, 1);
    EXPECT_LE(stars, 3);
    // A reference into the global table, so it shows what the game has just stored. The stored
    // score is compared before the next puzzle starts, because that sets the running score back to
    // 0.
    const SLevelInfo& info = g_sLevelInfo[1 * kLevelSlotsPerCategory + 0];
    EXPECT_EQ(info.nStars[0], stars);
    EXPECT_EQ(info.nScores[0], fx.probe().Score());
    EXPECT_EQ(fx.probe().PuzzleIndex(), 1);
    EXPECT_FALSE(fx.probe().HudMenu()->isEnabled());
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagNextPuzzle)));
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle));
    EXPECT_EQ(fx.probe().PopupNode(), nullptr);
    EXPECT_EQ(fx.probe().Score(), 0);
    EXPECT_EQ(fx.probe().PuzzlesLabel()->getString(), "2/3");
    EXPECT_TRUE(fx.probe().HudMenu()->isEnabled());
}

TEST(LevelComplete, GivesTheLifeBackUnlocksCountsCoinsAndSaves)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    EXPECT_EQ(g_nNumLives, kMaxLives - 1) << "starting the level took a life";
    const SLevelInfo& next = g_sLevelInfo[1 * kLevelSlotsPerCategory + 1];
    EXPECT_FALSE(next.bUnlocked);
    int returns = 0;
    CSceneGame::SetReturnSceneFactory(
        [&returns]
        {
            ++returns;
            return eng::Scene::create();
        });
    // Jumping to the last puzzle lets one solution complete the level without playing the two
    // before it.
    fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
    SolveWithMovesLeft(fx, 0, false);
    ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteAnim));
    EXPECT_NE(fx.probe().DimSprite(), nullptr);
    EXPECT_NE(fx.probe().LevelCompleteAnim(), nullptr);
    ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteCoins));
    EXPECT_EQ(g_nNumLives, kMaxLives);
    EXPECT_TRUE(next.bUnlocked);
    const int stars = fx.probe().LastStars();
    ASSERT_EQ(fx.probe().CoinsToAward(), stars) << "one coin per star improved";
    EXPECT_EQ(fx.probe().AwardCoinLabel()->getString(), std::to_string(g_nNumCoins));

    // One coin every 0.4 s; the buttons wake after the last.
    const int coins = g_nNumCoins;
    eng::MenuItem* nextButton = dynamic_cast<eng::MenuItem*>(fx.PopupButton(kTagLevelNext));
    ASSERT_NE(nextButton, nullptr);
    // Each coin is caught between two readings: after 0.38 s the balance is unchanged, 0.04 s
    // later it has grown by one. With 20 coins and 2 stars the readings are 20, 21, 21, 22. The
    // next button is checked at the start of each round, because it has to stay asleep until the
    // last coin is paid.
    for (int i = 1; i <= stars; ++i)
    {
        EXPECT_FALSE(nextButton->isEnabled());
        fx.Seconds(0.38f);
        EXPECT_EQ(g_nNumCoins, coins + i - 1);
        fx.Seconds(0.04f);
        EXPECT_EQ(g_nNumCoins, coins + i);
    }
    fx.Frames();
    EXPECT_TRUE(nextButton->isEnabled());
    EXPECT_EQ(fx.probe().AwardCoinLabel()->getString(), std::to_string(coins + stars));

    const std::string save = fx.harness().documentsDir() + kSaveFileName;
    std::remove(save.c_str());
    ASSERT_TRUE(fx.Tap(nextButton));
    EXPECT_EQ(g_nCurrentLevel, 1);
    ASSERT_TRUE(fx.RunUntil(eGameState::Continue, 200));
    EXPECT_TRUE(FileExists(save)) << "saved on leaving the popup";
    EXPECT_EQ(fx.probe().PopupNode(), nullptr);
    fx.Frames(4);
    EXPECT_EQ(returns, 1) << "then back to the map";
}

// The award is the gain over StartStars, the stars held when the level began. With 3 for each
// puzzle there is nothing to gain, so no coin is counted and the buttons need not wait. The
// completed level gives its life back first, and the replay then takes one.
TEST(LevelComplete, ReplayWithNoStarImprovedAwardsNothingAndCostsALife)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    // Every puzzle already holds three stars.
    for (int i = 0; i < kMaxPuzzlesPerLevel; ++i)
        fx.probe().StartStars()[i] = 3;
    fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
    SolveWithMovesLeft(fx, 0, false);
    ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteCoins));
    EXPECT_EQ(fx.probe().CoinsToAward(), 0);
    fx.Frames();
    EXPECT_TRUE(fx.probe().AwardDone()) << "buttons awake on the first frame";
    const int lives = g_nNumLives;
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagReplay)));
    EXPECT_EQ(g_nNumLives, lives - 1);
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 400));
    EXPECT_EQ(fx.probe().PuzzleIndex(), 0) << "the level starts again";
    EXPECT_EQ(fx.probe().PuzzlesLabel()->getString(), "1/3");
}

// The counter is set to 3 before Start and has to be 4 afterwards, with the fixture's own time
// stored as the time of the last challenge. The lives are compared with the maximum both at the
// start and at the end, since this mode neither takes one nor gives one back.
TEST(DailyChallenge, AdvancesItsCounterAndPaysFifteenCoinsWithoutALife)
{
    SceneFixture fx(0, 3);
    g_nDailyChallengeSolved = 3;
    ASSERT_TRUE(fx.Start());
    EXPECT_EQ(g_nNumLives, kMaxLives) << "the daily challenge costs no life";
    CSceneGame::SetReturnSceneFactory([] { return eng::Scene::create(); });
    fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
    SolveWithMovesLeft(fx, 0, false);
    ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteCoins));
    EXPECT_EQ(g_nNumLives, kMaxLives);
    EXPECT_EQ(g_nDailyChallengeSolved, 4);
    EXPECT_EQ(g_dwLastChallengeTime, scenefx::kNow);
    EXPECT_EQ(fx.probe().CoinsToAward(), 15);
    EXPECT_NE(fx.PopupButton(kTagLevelClose), nullptr);
    EXPECT_EQ(fx.PopupButton(kTagReplay), nullptr);
    EXPECT_EQ(fx.PopupButton(kTagLevelNext), nullptr);
    const int coins = g_nNumCoins;
    // 15 coins at 0.4 s each take 6 s; the extra 0.1 s leaves room for the last one to be paid and
    // the buttons to wake.
    fx.Seconds(15 * 0.4f + 0.1f);
    EXPECT_EQ(g_nNumCoins, coins + 15);
    EXPECT_TRUE(fx.probe().AwardDone());
}

// Puzzle index 1 of a level with three is replayed by itself. If puzzles 0 and 2 already hold
// stars, solving it completes the level and the celebration follows; if they hold none, the game
// goes straight back to the map.
TEST(ReplayOnePuzzle, EndsOnTheLevelCompletePopupOnlyWhenTheLevelIsThenSolved)
{
    struct Case
    {
        bool othersSolved;
        eGameState next;
    } cases[] = {{true, eGameState::LevelCompleteAnimEnter}, {false, eGameState::ReturnToMapEnter}};
    for (const Case& c : cases)
    {
        SceneFixture fx;
        // The stars are written through this reference before Start, so the game begins with them
        // in place. It points into a global table, so it can still be read after the game screen
        // is gone.
        SLevelInfo& info = g_sLevelInfo[1 * kLevelSlotsPerCategory + 0];
        for (int i = 0; i < kMaxPuzzlesPerLevel; ++i)
            info.nStars[i] = 0;
        if (c.othersSolved)
            info.nStars[0] = info.nStars[2] = 2;
        int returns = 0;
        CSceneGame::SetReturnSceneFactory(
            [&returns]
            {
                ++returns;
                return eng::Scene::create();
            });
        ASSERT_TRUE(fx.Start(1));
        EXPECT_EQ(g_nCurrentPuzzle, 1);
        EXPECT_EQ(fx.probe().PuzzleIndex(), 1);
        EXPECT_EQ(fx.probe().PuzzlesLabel()->getString(), "2/3");
        SolveWithMovesLeft(fx, 0, false);
        bool reached = false;
        // The state is read before stepping, since it may last a single frame. Game() turns null
        // once a scene without a game runs, and the loop tests it first so that fx.game is not
        // read after its screen has been replaced.
        for (int i = 0; i < 2000 && !reached && fx.Game(); ++i)
        {
            reached = fx.game->GetState() == c.next;
            if (!reached)
                fx.Frames();
        }
        EXPECT_TRUE(reached) << "others solved: " << c.othersSolved;
        EXPECT_GE(info.nStars[1], 1);
    }
}

TEST(LevelComplete, ShareSendsTheQueryBuiltFromTheSettings)
{
    // The settings of a configured build, put back however the test ends.
    struct SSettings
    {
        SSettings()
        {
            ::setenv("TILEQUILL_SHARE_APP_ID", "123456789012345", 1);
            ::setenv("TILEQUILL_STORE_HOST", "https://store.example/", 1);
            KvSettingOverrideServerURL("http://127.0.0.1:8080/");
        }
        // The destructor also runs when an ASSERT leaves the test early. Without it the handler,
        // which refers to a local vector, would stay registered and the settings would leak into
        // later tests.
        ~SSettings()
        {
            CKvHostBridge::UnregisterStaticMethod(KV_HOST_HELPER_CLASS, "SendFacebook", KV_SIG_V_S);
            KvSettingOverrideServerURL(nullptr);
            ::unsetenv("TILEQUILL_SHARE_APP_ID");
            ::unsetenv("TILEQUILL_STORE_HOST");
        }
    } settings;
    std::vector<std::string> sent;
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "SendFacebook", KV_SIG_V_S,
                                        [&sent](const std::vector<std::string>& args)
                                        {
                                            sent.push_back(args[0]);
                                            return SKvHostValue();
                                        });
    {
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        CSceneGame::SetReturnSceneFactory([] { return eng::Scene::create(); });
        fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
        SolveWithMovesLeft(fx, 0, false);
        ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteCoins));
        for (int i = 0; i < 600 && !fx.probe().AwardDone(); ++i)
            fx.Frames();
        ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagShare)));
        EXPECT_EQ(fx.game->GetState(), eGameState::LevelCompleteCoins) << "the popup stays";
    }
    const char* query =
        "display=touch&app_id=123456789012345"
        "&redirect_uri=http://127.0.0.1:8080/redirect_store.php?GC=TQ&MC=google"
        "&link=https://store.example/store/apps/details?id=com.korvanesoftware.tilequill"
        "&picture=http://127.0.0.1:8080/graphics/tq_facebook.png&name=Tilequill"
        "&description=I found Tilequill, a mix of match 3 and word puzzles. It's FREE to try, so "
        "download it today.";
    // The expected text is encoded with KvUrlEncode itself, so the test checks what the query says
    // and not how the encoding is done. The returned memory is the caller's to free, so it is
    // copied into a string first.
    char* encoded = KvUrlEncode(query);
    ASSERT_NE(encoded, nullptr);
    const std::string expected = encoded;
    std::free(encoded);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expected);
}

// Each popup's way in and out, frame by frame: out of moves rises from below over a shade,
// solve another drops from above over a lighter one, both with the 0.8 s bounce; level complete
// rises without a shade of its own and leaves upwards in 0.4 s without a bounce; the quit
// question stands in the middle at once over its shade, above the HUD.
TEST(Popups, EachBoxComesAndGoesByItsOwnPathAndTime)
{
    const float middle = CSceneGame::PopupCentre().y;
    // The design height of 1024 scaled to the window. As it stands it is the height from which a
    // box drops or to which it leaves; negated it is the depth from which a box rises.
    const float above = static_cast<float>(KvRound(1024.f * VeRev::g_fPosScaleY));
    // How far along from -> to the box stands.
    auto along = [](const SceneFixture& fx, float from, float to)
    { return (fx.probe().PopupNode()->getPosition().y - from) / (to - from); };

    struct Case
    {
        const char* name;
        bool solve;
        eGameState waiting;
        float from;
    } cases[] = {{"out of moves", false, eGameState::BuyMoves, -above},
                 {"solve another", true, eGameState::SolveAnother, above}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        if (c.solve)
            SolveWithMovesLeft(fx, 3, false);
        else
            RunOutOfMoves(fx);
        // RunUntil is used here and not WaitForPopup, because the slide has to be watched from its
        // beginning.
        ASSERT_TRUE(fx.RunUntil(c.waiting));
        ASSERT_NE(fx.probe().PopupNode(), nullptr);
        // along gives 0 at the starting height and 1 at the goal, whichever way the box moves: on
        // the way from -1024 to 512, a height of -256 gives 768 / 1536 = 0.5. It reads the popup
        // node, so a popup has to be open. The small allowance is for movement made in the first
        // frame.
        EXPECT_LT(along(fx, c.from, middle), 0.05f) << "starts off the screen";
        EXPECT_EQ(fx.probe().PopupNode()->getZOrder(), 700);
        ASSERT_NE(fx.probe().PopupShade(), nullptr);
        EXPECT_EQ(fx.probe().PopupShade()->getZOrder(), 699) << "the shade under the box";
        fx.Seconds(0.3f);
        EXPECT_GT(along(fx, c.from, middle), 0.85f) << "the bounce reaches the middle early";
        EXPECT_NE(fx.probe().PopupAction(), nullptr) << "and bounces on";
        // 0.3 and 0.45 s make 0.75 s, just short of the 0.8 s the movement takes. The next 0.1 s
        // lead to 0.85 s, when the action must be gone and the box exactly in place.
        fx.Seconds(0.45f);
        EXPECT_NE(fx.probe().PopupAction(), nullptr) << "not settled before 0.8 s";
        fx.Seconds(0.1f);
        EXPECT_EQ(fx.probe().PopupAction(), nullptr);
        EXPECT_EQ(fx.probe().PopupNode()->getPosition().y, middle);
    }

    {
        SCOPED_TRACE("level complete");
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        for (int i = 0; i < kMaxPuzzlesPerLevel; ++i)
            fx.probe().StartStars()[i] = 3; // no coins to count: the buttons wake at once
        fx.probe().PuzzleIndex() = fx.probe().PuzzlesInLevel() - 1;
        SolveWithMovesLeft(fx, 0, false);
        ASSERT_TRUE(fx.RunUntil(eGameState::LevelCompleteCoins, 4000));
        EXPECT_EQ(fx.probe().PopupShade(), nullptr) << "the celebration's dimmer is its shade";
        EXPECT_EQ(fx.probe().PopupNode()->getPosition().y, middle);
        fx.Frames();
        ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagLevelNext)));
        fx.Seconds(0.2f);
        const float half = along(fx, middle, above);
        // Half of the 0.4 s should be about half of the way. A bounce would be further on by now:
        // the two boxes above are past 0.85 after 0.3 s of their 0.8 s.
        EXPECT_GT(half, 0.4f) << "halfway at 0.2 s: an even slide, no bounce";
        EXPECT_LT(half, 0.6f);
        EXPECT_EQ(fx.game->GetState(), eGameState::LevelCompleteExit) << "the screen waits for the slide";
        // The slide ends within its 0.4 s and the screen goes on (to the map, which replaces
        // the game screen: only the running screen is asked from here).
        bool slid = false;
        for (int i = 0; i < 15 && !slid; ++i)
        {
            fx.Seconds(1.f / 60.f);
            // Asked anew in each step, since the map may have taken over in the frame just run.
            // The probe reads from fx.game, so the popup is looked at just when the running game
            // is still that same object.
            CSceneGame* game = fx.Game();
            slid = !game || game->GetState() != eGameState::LevelCompleteExit;
            if (game && game == fx.game && slid)
            {
                EXPECT_EQ(fx.probe().PopupNode(), nullptr);
            }
        }
        EXPECT_TRUE(slid) << "the screen went on within 0.45 s";
    }

    {
        SCOPED_TRACE("quit question");
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        fx.harness().pressBack();
        // A limit of 3 leaves no time for a slide, so the box is expected in place with no action
        // running.
        ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 3));
        ASSERT_NE(fx.probe().PopupNode(), nullptr);
        EXPECT_EQ(fx.probe().PopupNode()->getPosition().y, middle) << "in the middle at once";
        EXPECT_EQ(fx.probe().PopupAction(), nullptr);
        // The other boxes stand at 700 with their shade at 699; here too the shade is one below
        // its box, so it darkens what is behind without covering the question.
        EXPECT_EQ(fx.probe().PopupNode()->getZOrder(), 5000) << "above the HUD and the rollout";
        ASSERT_NE(fx.probe().PopupShade(), nullptr);
        EXPECT_EQ(fx.probe().PopupShade()->getZOrder(), 4999);
        EXPECT_EQ(fx.probe().PopupShade()->getPosition(), CSceneGame::DesignToScreen(384, 512))
            << "the shade centred on the window";
    }
}
