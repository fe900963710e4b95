// The category list by touch, wheel, keys and clock: the unlock price, the pages, the
// progress on the cards, the daily challenge's countdown, and the ways out.
#include "FlowFixture.h"

#include "Categories.h"

using flowfx::FlowGame;
using flowfx::kNow;
using flowfx::TextOf;

namespace
{

// Turns the list to the page of category k by its arrows.
void TurnTo(FlowGame& fx, int category)
{
    // Categories count from 1 and pages from 0, with four cards to a page: category 4 gives 3 / 4
    // = page 0, category 5 gives page 1 and category 13 gives 12 / 4 = page 3.
    const int page = (category - 1) / kCategoriesPerPage;
    // The page is read again before each tap, so the direction follows where the list really is.
    // Three taps cross all four pages; the limit of 4 ends the loop if an arrow does not turn the
    // page, and the caller's check that the card is visible then fails.
    for (int i = 0; i < 4 && fx.List()->GetPage() != page; ++i)
        fx.Tap(fx.harness().findByTag(page > fx.List()->GetPage() ? kTagPageNext : kTagPagePrevious));
}

TEST(CategoryList, ALockedCategoryOpensItsPopupAndNinetyCoinsUnlockIt)
{
    // Category 1 is tried with exactly the price and with one coin less. Category 13 sits alone on
    // the last page, so it needs TurnTo, and it is the one marked as new; its 1000 coins also
    // bring a thousands separator into the balance.
    const struct
    {
        int category;
        int coins;
        bool unlocks;
    } cases[] = {{1, 90, true}, {1, 89, false}, {13, 90, true}, {13, 1000, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "category " << c.category << ", " << c.coins << " coins");
        FlowGame fx;
        // Globals are set after the fixture is built, because its constructor runs InitGlobals,
        // and before the list opens, so that the cards are made from them.
        g_nNumCoins = c.coins;
        g_bNewCategory[13] = true; // as a saved game from before technology came marks it
        ASSERT_TRUE(fx.OpenList());
        TurnTo(fx, c.category);
        eng::MenuItem* card = fx.List()->GetCategoryButton(c.category);
        // The tags of a card's children count from 0: the lock of category 13 is
        // kTagCategoryLockFirst + 12.
        const int i = c.category - 1;
        ASSERT_TRUE(card && card->isVisible());
        EXPECT_TRUE(card->getChildByTag(kTagCategoryLockFirst + i)->isVisible());
        eng::Node* burst = card->getChildByTag(kTagCategoryNewFirst + i);
        EXPECT_EQ(burst != nullptr, c.category == 13) << "only technology is new";
        EXPECT_FALSE(dynamic_cast<CKvButton*>(card)->isBouncing()) << "a locked card is still";

        ASSERT_TRUE(fx.Tap(card));
        // This waits up to 120 frames for the popup to settle, since a tap goes to where the
        // button is at that moment. It returns null if the popup never came up.
        eng::Node* unlock = fx.LockedPopupButton(kTagCategoryUnlock);
        ASSERT_TRUE(unlock);
        const std::string name = CCategories::GetInstance()->GetCategoryName(c.category);
        EXPECT_TRUE(fx.harness().find([&name](eng::Node* n)
                                      { return TextOf(n) == name + " is locked\nUnlock for 90 coins"; }));
        EXPECT_TRUE(fx.harness().find([&c](eng::Node* n) { return TextOf(n) == std::to_string(c.coins); }))
            << "the balance shows in the popup";
        // The two balances are written differently: the popup shows plain digits, "1000", while
        // the list's label groups them, "1,000".
        char balance[32];
        VeRev::StrFormatValueWithCommas(balance, c.coins);
        EXPECT_EQ(TextOf(fx.List()->GetCoinsLabel()), balance) << "and on the list";
        ASSERT_TRUE(fx.Tap(unlock));
        ASSERT_TRUE(fx.RunUntil([&fx] { return fx.List()->IsState(eStatusState::Idle); }));
        EXPECT_EQ(fx.List()->GetLockedPopupMenu(), nullptr) << "the popup closes either way";
        EXPECT_EQ(g_bCategoryUnlocked[c.category], c.unlocks);
        // 90 coins leave 0 and 1000 leave 910; a refused unlock leaves the 89 untouched.
        EXPECT_EQ(g_nNumCoins, c.unlocks ? c.coins - 90 : c.coins);
        VeRev::StrFormatValueWithCommas(balance, g_nNumCoins);
        EXPECT_EQ(TextOf(fx.List()->GetCoinsLabel()), balance) << "the list's balance follows";
        // Too few coins are said so, with the price, the balance and how coins are earned.
        const std::string notice = CKvNotice::GetShownText();
        // An empty text means no notice is up. The fixture clears notices when it stops, so one
        // from an earlier case cannot show here.
        if (c.unlocks)
            EXPECT_EQ(notice, "");
        else
            EXPECT_EQ(notice, "Not enough coins: 90 needed for " + name + ", you have " +
                                  std::to_string(c.coins) +
                                  ".\nEarn a coin for each new star on a level, 15 for the daily challenge.");
        EXPECT_NE(card->getChildByTag(kTagCategoryLockFirst + i)->isVisible(), c.unlocks);
        EXPECT_EQ(dynamic_cast<CKvButton*>(card)->isBouncing(), c.unlocks);
        if (burst)
        {
            EXPECT_NE(burst->isVisible(), c.unlocks) << "the starburst goes with the lock";
        }

        // An unlock is a save point: it survives a restart.
        fx.Restart();
        // Restart replaced the scene and read the globals again, so only globals are checked from
        // here on; card, burst and unlock belonged to the old list.
        EXPECT_EQ(g_bCategoryUnlocked[c.category], c.unlocks);
        if (c.unlocks)
        {
            EXPECT_EQ(g_nNumCoins, c.coins - 90);
        }
    }
}

TEST(CategoryList, PagesTurnByTheArrowsTheWheelAndTheArrowKeys)
{
    FlowGame fx;
    ASSERT_TRUE(fx.OpenList());
    CSceneCategorySelect* list = fx.List();
    auto arrow = [&fx](int tag) { return dynamic_cast<eng::MenuItem*>(fx.harness().findByTag(tag)); };
    EXPECT_FALSE(arrow(kTagPagePrevious)->isEnabled());
    EXPECT_TRUE(arrow(kTagPageNext)->isEnabled());
    // Only the shown page's cards are there to press.
    for (int k = 1; k <= kNumPhraseCategories; ++k)
        EXPECT_EQ(list->GetCategoryButton(k)->isVisible(), k <= 4) << k;

    const eng::Vec2 middle(384.f, 512.f);
    // The steps run in order on one list, so each expected page builds on the step before. The
    // repeated steps at page 3 and page 0 show that the list stops at its ends and does not wrap
    // round.
    const struct
    {
        const char* input;
        int page;
    } steps[] = {
        {"right arrow", 1}, {"right arrow", 2}, {"right arrow", 3}, {"right arrow", 3},
        {"wheel up", 2},    {"wheel up", 1},    {"wheel down", 2},  {"key Left", 1},
        {"key Left", 0},    {"key Left", 0},    {"key Right", 1},   {"left arrow", 0},
    };
    for (const auto& s : steps)
    {
        const std::string input = s.input;
        if (input == "right arrow")
            fx.Tap(arrow(kTagPageNext));
        else if (input == "left arrow")
            fx.Tap(arrow(kTagPagePrevious));
        else if (input == "wheel up" || input == "wheel down")
        {
            fx.harness().mouseWheel(middle.x, middle.y, input == "wheel up" ? 1.f : -1.f);
            fx.Seconds(0.35f); // a page at most every 0.3 s
        }
        else
        {
            // The arrow keys move the ring between the buttons; past the last one that way
            // they turn the page. Left from the left arrow, right from the right arrow.
            const bool left = input == "key Left";
            // How many presses a turn takes depends on where the ring stands, so up to six are
            // sent, stopping at the first page change; going on could turn a second page. At page
            // 0 all six Left presses go by and the page stays.
            const int from = list->GetPage();
            for (int i = 0; i < 6 && list->GetPage() == from; ++i)
                fx.harness().pressKey(left ? "Left" : "Right");
        }
        EXPECT_EQ(list->GetPage(), s.page) << s.input;
    }
    // A touchpad's small steps add up to a notch.
    EXPECT_EQ(list->GetPage(), 0);
    // Three steps of -0.3 make -0.9, still short of a notch; the fourth makes -1.2 and turns to
    // page 1.
    for (int i = 0; i < 4; ++i)
    {
        fx.harness().mouseWheel(middle.x, middle.y, -0.3f);
        fx.Frames();
        EXPECT_EQ(list->GetPage(), i < 3 ? 0 : 1) << i;
    }
    // Back to page 0, so that the three taps below end exactly on page 3.
    fx.Tap(arrow(kTagPagePrevious));
    // The last page shows technology alone, with no way further.
    for (int i = 0; i < 3; ++i)
        fx.Tap(arrow(kTagPageNext));
    EXPECT_EQ(list->GetPage(), 3);
    EXPECT_FALSE(arrow(kTagPageNext)->isEnabled());
    for (int k = 1; k <= kNumPhraseCategories; ++k)
        EXPECT_EQ(list->GetCategoryButton(k)->isVisible(), k == 13) << k;
}

TEST(CategoryList, CardsShowTheNextLevelOverTheLevelsOrACheckMark)
{
    FlowGame fx;
    for (int k = 1; k <= kNumPhraseCategories; ++k)
        g_bCategoryUnlocked[k] = true;
    // Levels 0 to 3 are solved, so the next one is the fifth and the card reads "5/60".
    for (int l = 0; l < 4; ++l)
        FlowGame::Solve(2, l);
    for (int l = 0; l < g_nMaxLevelPerCategory[6]; ++l)
        FlowGame::Solve(6, l);
    FlowGame::Solve(7, 0); // level 2 half done does not count
    // Level records lie in one array, at category times kLevelSlotsPerCategory plus the level
    // counted from 0. This gives stars to the first puzzle of level 2 only, so the card must still
    // say "2/30".
    g_sLevelInfo[7 * kLevelSlotsPerCategory + 1].nStars[0] = 2;
    ASSERT_TRUE(fx.OpenList());
    const struct
    {
        int category;
        const char* text; // null: the check mark instead
    } cases[] = {{1, "1/60"}, {2, "5/60"}, {5, "1/60"}, {6, nullptr}, {7, "2/30"}, {13, "1/30"}};
    for (const auto& c : cases)
    {
        // The cards of all pages exist at once and are only hidden, so those of later pages can be
        // read without turning to them.
        eng::Node* progress = fx.List()
                                  ->GetCategoryButton(c.category)
                                  ->getChildByTag(kTagCategoryProgressFirst + c.category - 1);
        if (c.text)
        {
            ASSERT_TRUE(progress) << c.category;
            EXPECT_EQ(TextOf(progress), c.text) << c.category;
        }
        else
        {
            EXPECT_EQ(progress, nullptr) << c.category << ": the check mark, no progress";
        }
    }
}

TEST(CategoryList, TheDailyChallengeComesOnceADayAndCountsDown)
{
    // The wait is 86400 seconds from the last completion: 3661 seconds ago leaves 82739, which is
    // 22:58:59. At exactly 86400 the challenge is already open.
    const struct
    {
        uint32_t ago;      // seconds since the last challenge was completed
        const char* shown; // the countdown, or null when the challenge is open
    } cases[] = {
        {1, "23:59:59"}, {3661, "22:58:59"}, {86399, "00:00:01"}, {86400, nullptr}, {200000, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ago);
        FlowGame fx;
        g_dwLastChallengeTime = kNow - c.ago;
        ASSERT_TRUE(fx.OpenList());
        CSceneCategorySelect* list = fx.List();
        eng::MenuItem* button = dynamic_cast<eng::MenuItem*>(fx.harness().findByTag(kTagDailyChallenge));
        EXPECT_EQ(button->isEnabled(), c.shown == nullptr);
        EXPECT_EQ(list->IsChallengeAvailable(), c.shown == nullptr);
        EXPECT_EQ(list->GetCountdownLabel()->isVisible(), c.shown != nullptr);
        if (c.shown)
        {
            EXPECT_EQ(list->GetCountdownLabel()->getString(), c.shown);
            // The clock runs on; the countdown follows it and opens the challenge at zero.
            KvSetTimeInSeconds(kNow + 1);
            fx.Frames();
            // In the 86399 case this one second completes the day and the label is hidden, so its
            // text is compared only while time remains.
            if (c.ago + 1 < 86400)
            {
                EXPECT_NE(list->GetCountdownLabel()->getString(), c.shown);
            }
            KvSetTimeInSeconds(g_dwLastChallengeTime + 86400);
            fx.Frames();
            EXPECT_TRUE(button->isEnabled());
            EXPECT_FALSE(list->GetCountdownLabel()->isVisible());
        }
        // A clock set back leaves it as it is.
        KvSetTimeInSeconds(g_dwLastChallengeTime - 10);
        // Taken after the clock is set back but before the frame that notices it. The challenge is
        // open by now in every case, so this checks that an earlier clock does not lock it again.
        const bool before = button->isEnabled();
        fx.Frames();
        EXPECT_EQ(button->isEnabled(), before);
    }
}

TEST(CategoryList, TheDailyChallengeStartsWithoutALifeAndItsEndReturnsHereCountingDown)
{
    FlowGame fx;
    g_nNumCoins = 2000; // moves are bought when a puzzle runs out
    // With this set the first game's lessons are skipped and play starts with the puzzle.
    g_bSeenTutorial[4] = true;
    // The count of solved challenges picks the next one: after 4 the game opens level index 4 of
    // category 0.
    g_nDailyChallengeSolved = 4;
    ASSERT_TRUE(fx.OpenList());
    ASSERT_TRUE(fx.Tap(fx.harness().findByTag(kTagDailyChallenge)));
    fx.Frames();
    ASSERT_TRUE(fx.Game());
    EXPECT_EQ(g_nCurrentCategory, 0);
    EXPECT_EQ(g_nCurrentLevel, 4);
    EXPECT_EQ(g_nNumLives, kMaxLives) << "no life spent";
    ASSERT_TRUE(fx.PlayLevelByTouch(60000));
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.ListReady(); }));
    EXPECT_EQ(g_nDailyChallengeSolved, 5);
    const uint32_t played = g_dwLastChallengeTime;
    EXPECT_GE(played, kNow);
    // The list was built anew after the game, so the button has to be looked up again.
    eng::MenuItem* button = dynamic_cast<eng::MenuItem*>(fx.harness().findByTag(kTagDailyChallenge));
    EXPECT_FALSE(button->isEnabled()) << "once a day";
    EXPECT_EQ(fx.List()->GetCountdownLabel()->getString(), "24:00:00");
    KvSetTimeInSeconds(played + 86399);
    fx.Frames();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(fx.List()->GetCountdownLabel()->getString(), "00:00:01");
    KvSetTimeInSeconds(played + 86400);
    fx.Frames(2);
    EXPECT_TRUE(button->isEnabled());
}

TEST(CategoryList, BackGoesToTheMainMenuFromEveryStateAndAnOpenCategoryToItsMap)
{
    const char* cases[] = {"idle", "unlock popup", "turning to its map"};
    for (const char* c : cases)
    {
        SCOPED_TRACE(c);
        FlowGame fx;
        // Category 2 leads to its map, while category 1 stays locked and brings up the popup.
        g_bCategoryUnlocked[2] = true;
        // A first-time bubble on show takes the first back key (BubblesTest).
        g_bSeenTutorial[kSeenCategoryTutorial] = g_bSeenTutorial[kSeenMapTutorial] = true;
        ASSERT_TRUE(fx.OpenList());
        if (std::string(c) == "unlock popup")
        {
            ASSERT_TRUE(fx.Tap(fx.List()->GetCategoryButton(1)));
            ASSERT_TRUE(fx.LockedPopupButton(kTagCategoryUnlockClose));
        }
        if (std::string(c) == "turning to its map")
        {
            ASSERT_TRUE(fx.Tap(fx.List()->GetCategoryButton(2)));
            // Waits only until the map exists, not until it is idle, so the back key arrives while
            // the screens are still changing.
            ASSERT_TRUE(fx.RunUntil([&fx] { return fx.Map() != nullptr; }, 60));
            EXPECT_EQ(g_nCurrentCategory, 2);
            fx.harness().pressBack();
            ASSERT_TRUE(fx.RunUntil([&fx] { return fx.List() != nullptr; }, 10)) << "the map's back";
        }
        // With the popup open, this one key must lead straight to the menu and not merely close
        // the popup. In the map case it is the second back key, pressed as soon as the list is
        // there again.
        fx.harness().pressKey("Escape");
        fx.Frames();
        EXPECT_TRUE(fx.Layer<CSceneMenu>()) << "Escape is the back key";
    }
}

} // namespace
