// The in-game menu through touches and the back key: the rollout sliding the layer in and
// out, the music and sound toggles, the booster shortcuts and the store, and the quit
// question from the home button and from the back key.
#include <cmath>

#include "KvSoundManager.h"
#include "Settings.h"
#include "SceneFixture.h"

using scenefx::HomeButton;
using scenefx::OpenRollout;
using scenefx::RolloutItem;
using scenefx::SceneFixture;

namespace
{

// How far the layer moves when the rollout is open: 680 design units at the window's scale,
// rounded to the nearest pixel. At a scale of 0.78125 that is 531.25, and adding 0.5 before the
// cut gives 531.
int SlideX()
{
    return static_cast<int>(680.f * VeRev::g_fPosScaleX + 0.5f);
}

// Gives null while no store is open, as its menu does not exist then, and also when the menu has
// no child with the tag.
eng::Node* StoreButton(CSceneGame* game, int tag)
{
    return Probe(game).BoosterStoreMenu() ? Probe(game).BoosterStoreMenu()->getChildByTag(tag) : nullptr;
}

// The text of the store's label in a pack row at box x.
std::string StoreLabelAt(CSceneGame* game, float x, float y)
{
    // Positions are compared exactly as floats. This works because the store's labels sit at whole
    // numbers in the box's own units, which no window scale has touched.
    for (eng::Node* child : Probe(game).BoosterStoreNode()->getChildren())
        if (eng::BitmapLabel* label = dynamic_cast<eng::BitmapLabel*>(child))
            if (label->getPositionX() == x && label->getPositionY() == y)
                return label->getString();
    // An ordinary string rather than a failure, so the caller's comparison reports the missing
    // label together with the text it wanted.
    return "<none>";
}

} // namespace

// Each way of closing gets a new scene and the same opening, followed step by step: the layer
// starts at 0, board input goes off as the slide begins, and after closing both must be back as
// they were.
TEST(Menu, TheRolloutSlidesInWithTheLayerAndEachWayOutSlidesItBack)
{
    enum Way
    {
        MenuButton,
        BackKey,
        BoardStrip
    };
    for (Way way : {MenuButton, BackKey, BoardStrip})
    {
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        // Built once, left of the screen: nothing of it shows during play.
        ASSERT_NE(fx.probe().SettingsMenu(), nullptr);
        // The rollout is a part of the game layer placed left of x 0, so it is hidden by its
        // position alone and comes into view when the whole layer moves.
        EXPECT_LT(RolloutItem(fx.game, kTagMusicOn)->convertToWorldSpace(eng::Vec2(0, 0)).x, 0.f);
        EXPECT_EQ(fx.game->getPositionX(), 0.f);

        ASSERT_TRUE(fx.Tap(fx.probe().HudMenu()->getChildByTag(kTagHudMenu)));
        EXPECT_EQ(fx.game->GetState(), eGameState::ShowMenuNode) << "sliding";
        EXPECT_FALSE(fx.probe().BoardInput());
        // The second argument limits the wait, so a slide that does not finish fails here instead
        // of hanging the test.
        ASSERT_TRUE(fx.RunUntil(eGameState::ShowMenu, 60)) << "the slide takes half a second";
        EXPECT_EQ(static_cast<int>(fx.game->getPositionX()), SlideX());
        const eng::Vec2 home = HomeButton(fx.game)->convertToWorldSpace(eng::Vec2(0, 0));
        EXPECT_GE(home.x, 0.f) << "the rollout is in view";
        eng::MenuItem* menuButton =
            dynamic_cast<eng::MenuItem*>(fx.probe().HudMenu()->getChildByTag(kTagHudMenu));
        // The menu button stays usable while the board does not, because it is one of the three
        // ways to close the rollout.
        EXPECT_TRUE(menuButton->isEnabled()) << "the menu button closes the rollout again";

        switch (way)
        {
        case MenuButton:
            ASSERT_TRUE(fx.Tap(menuButton));
            break;
        case BackKey:
            fx.harness().pressBack();
            break;
        case BoardStrip:
            // With the layer 680 units to the right, x 740 falls on the part of the board that is
            // still in view, right of the rollout.
            fx.harness().tap(740.f, 500.f);
            break;
        }
        fx.Frames();
        // Two states are accepted, since the entering state may already have passed on to the
        // slide itself within the frame.
        EXPECT_TRUE(fx.game->GetState() == eGameState::HideMenuNodeEnter ||
                    fx.game->GetState() == eGameState::HideMenuNode)
            << way;
        ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 60)) << way;
        // Exactly 0, not nearly: a leftover fraction would shift the board, and repeated openings
        // could add up.
        EXPECT_EQ(fx.game->getPositionX(), 0.f);
        EXPECT_TRUE(fx.probe().BoardInput());
    }
}

// Each setting is held in three places that must agree: which of two buttons is visible, the
// global mute flag and the volume of the mixer's channel. The loops check all three after each
// tap, and the saved file is tested between muting and unmuting.
TEST(Menu, MusicAndSoundTogglesSetTheMixerTheFlagsAndTheSavedGame)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    CKvSoundManager* mixer = CKvSoundManager::SharedSoundManager();
    ASSERT_TRUE(OpenRollout(fx));
    struct Toggle
    {
        // Two buttons share one place, and one of them is visible at a time. The "on" button shows
        // while the sound plays, and tapping it mutes.
        int onTag, offTag;
        // Points at the global itself, so the test reads the value the game has just written.
        bool* flag;
        eMixerType channel;
        // The volume that must come back after unmuting. Music returns to 0.6 and not to full, so
        // a toggle that simply set 1 would fail.
        float volume;
    } toggles[] = {{kTagMusicOn, kTagMusicOff, &g_bMuteMusic, kMixerMusic, 0.6f},
                   {kTagSoundOn, kTagSoundOff, &g_bMuteAudio, kMixerEffects, 1.0f}};
    for (const Toggle& t : toggles)
    {
        EXPECT_TRUE(RolloutItem(fx.game, t.onTag)->isVisible());
        EXPECT_FALSE(RolloutItem(fx.game, t.offTag)->isVisible());
        ASSERT_TRUE(fx.Tap(RolloutItem(fx.game, t.onTag)));
        EXPECT_TRUE(*t.flag);
        EXPECT_FLOAT_EQ(mixer->GetMixerVolume(t.channel), 0.f);
        EXPECT_FALSE(RolloutItem(fx.game, t.onTag)->isVisible());
        EXPECT_TRUE(RolloutItem(fx.game, t.offTag)->isVisible());
    }
    // Saved muted, then back on.
    ASSERT_TRUE(SaveGame());
    // Cleared in memory first, so the true values checked after loading can only have come from
    // the file.
    g_bMuteMusic = g_bMuteAudio = false;
    // The loader is a temporary object; what it reads ends up in the global flags, so nothing
    // needs to be kept from it.
    ASSERT_TRUE(CSettings().LoadBinary(kSaveFileName));
    EXPECT_TRUE(g_bMuteMusic);
    EXPECT_TRUE(g_bMuteAudio);
    for (const Toggle& t : toggles)
    {
        // The buttons were not touched by the loading, so the "off" ones are still showing from
        // the first loop and can be tapped.
        ASSERT_TRUE(fx.Tap(RolloutItem(fx.game, t.offTag)));
        EXPECT_FALSE(*t.flag);
        EXPECT_FLOAT_EQ(mixer->GetMixerVolume(t.channel), t.volume);
        EXPECT_TRUE(RolloutItem(fx.game, t.onTag)->isVisible());
        EXPECT_FALSE(RolloutItem(fx.game, t.offTag)->isVisible());
    }
}

TEST(Menu, AShortcutWithBoostersLeftPlacesOneAndCancellingGivesItBack)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    // The count is written directly, and the shortcut shows it only after UpdateBoosterButton has
    // been called for that type.
    g_nBoosterCounts[3] = 2; // hammers
    fx.game->UpdateBoosterButton(3);
    ASSERT_TRUE(OpenRollout(fx));
    // Shortcuts and the marks on them are found by a base tag plus the booster type, so 3 is added
    // to each of these tags.
    eng::Node* shortcut = RolloutItem(fx.game, kTagMenuBooster + 3);
    // The badge and the plus sign exclude each other: a stock above zero shows the number, an
    // empty one the plus.
    EXPECT_TRUE(shortcut->getChildByTag(kTagMenuBoosterBadge + 3)->isVisible());
    EXPECT_FALSE(shortcut->getChildByTag(kTagMenuBoosterPlus + 3)->isVisible());
    EXPECT_EQ(static_cast<eng::BitmapLabel*>(shortcut->getChildByTag(kTagMenuBoosterCount + 3))->getString(),
              "2");
    ASSERT_TRUE(fx.Tap(shortcut));
    // The booster leaves the stock at the tap, 2 to 1, and not when it is used. Cancelling
    // therefore has to put it back, which the end of the test checks.
    EXPECT_EQ(g_nBoosterCounts[3], 1);
    EXPECT_EQ(g_nCurrentBooster, 3);
    EXPECT_EQ(static_cast<eng::BitmapLabel*>(shortcut->getChildByTag(kTagMenuBoosterCount + 3))->getString(),
              "1");
    ASSERT_TRUE(fx.RunUntil(eGameState::PlaceBooster, 60))
        << "the rollout slides away and the hammer is aimed";
    EXPECT_EQ(fx.game->getPositionX(), 0.f);
    // The cancel button belongs to the top bar and can be tapped only once the layer is back at
    // its place, so the wait above has to come first.
    ASSERT_TRUE(fx.Tap(fx.probe().HudMenu()->getChildByTag(kTagHudCancel)));
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 10));
    EXPECT_EQ(g_nBoosterCounts[3], 2) << "taken from the stock, so given back";
    EXPECT_EQ(g_nCurrentBooster, -1);
}

// For each booster type this follows one store visit: an empty shortcut opens the store, a pack
// that takes the whole balance is bought, and then a pack that cannot be paid for closes the store
// with a notice.
TEST(Menu, AnEmptyShortcutOpensItsStoreWhichSellsAtTheListedPrices)
{
    for (int type = 0; type < kNumBoosterTypes; ++type)
    {
        SceneFixture fx;
        ASSERT_TRUE(fx.Start());
        // All the types are emptied, not only the one under test, so the starting stock cannot
        // influence which shortcuts show a plus.
        for (int& n : g_nBoosterCounts)
            n = 0;
        for (int t = 0; t < kNumBoosterTypes; ++t)
            fx.game->UpdateBoosterButton(t);
        ASSERT_TRUE(OpenRollout(fx));
        eng::Node* shortcut = RolloutItem(fx.game, kTagMenuBooster + type);
        EXPECT_TRUE(shortcut->getChildByTag(kTagMenuBoosterPlus + type)->isVisible());
        EXPECT_FALSE(shortcut->getChildByTag(kTagMenuBoosterCount + type)->isVisible());
        ASSERT_TRUE(fx.Tap(shortcut));
        fx.Frames();
        ASSERT_EQ(fx.game->GetState(), eGameState::ShowBoosterStore);
        EXPECT_EQ(CSceneGame::GetStoreBooster(), type);
        ASSERT_NE(fx.probe().BoosterStoreNode(), nullptr);
        ASSERT_NE(fx.probe().DimSprite(), nullptr);
        EXPECT_FALSE(fx.probe().SettingsMenu()->isEnabled()) << "the rollout waits under the store";
        // Boosters in each pack, in the order of the store's rows and of the price table's second
        // index.
        const int sizes[] = {1, 3, 6, 12};
        for (int p = 0; p < kNumBoosterPacks; ++p)
        {
            // The rows lie 120 units apart and y grows upwards, so the four packs sit at 490, 370,
            // 250 and 130.
            const float y = static_cast<float>(490 - 120 * p);
            EXPECT_EQ(StoreLabelAt(fx.game, 532, y), std::to_string(g_nBoosterCoinCost[type][p]))
                << type << "/" << p;
            EXPECT_EQ(StoreLabelAt(fx.game, 300, y), "x" + std::to_string(sizes[p]));
        }

        // The 3-pack costs exactly the balance: bought, 0 left, the store stays open.
        g_nNumCoins = g_nBoosterCoinCost[type][1];
        // The balance equals the price exactly, the edge at which a purchase must still be
        // allowed. Pack 1 is the second row, which holds three boosters.
        ASSERT_TRUE(fx.Tap(StoreButton(fx.game, kTagStorePack + 1)));
        EXPECT_EQ(g_nNumCoins, 0);
        EXPECT_EQ(g_nBoosterCounts[type], 3);
        EXPECT_EQ(fx.game->GetState(), eGameState::ShowBoosterStore);
        ASSERT_NE(fx.probe().StoreCoinLabel(), nullptr);
        EXPECT_EQ(fx.probe().StoreCoinLabel()->getString(), "0");
        // The balance stands in two labels, one in the store and one in the rollout under it, and
        // a purchase has to refresh both.
        EXPECT_EQ(fx.probe().SettingsCoinLabel()->getString(), "0");
        EXPECT_TRUE(shortcut->getChildByTag(kTagMenuBoosterCount + type)->isVisible());
        EXPECT_FALSE(shortcut->getChildByTag(kTagMenuBoosterPlus + type)->isVisible());
        EXPECT_EQ(
            static_cast<eng::BitmapLabel*>(shortcut->getChildByTag(kTagMenuBoosterCount + type))->getString(),
            "3");

        // A pack the player cannot afford buys nothing and closes the store, and says why.
        EXPECT_EQ(CKvNotice::GetShownText(), "");
        // The balance is now 0, so even the single booster is too dear. No notice was showing
        // before this tap, so the text checked below must come from it.
        ASSERT_TRUE(fx.Tap(StoreButton(fx.game, kTagStorePack + 0)));
        // The words for a single booster, in the order of the type numbers.
        const char* const one[kNumBoosterTypes] = {"striped bomb", "cannon", "stick of dynamite",
                                                   "hammer",       "mallet", "quad cannon"};
        EXPECT_EQ(CKvNotice::GetShownText(),
                  "Not enough coins: " + std::to_string(g_nBoosterCoinCost[type][0]) + " needed for 1 " +
                      one[type] +
                      ", you have 0.\nEarn a coin for each new star on a level, 15 for the daily "
                      "challenge.");
        EXPECT_EQ(g_nBoosterCounts[type], 3);
        EXPECT_EQ(g_nNumCoins, 0);
        // Closing hands control back to the rollout, not to the board: the store's window and its
        // dimming are gone, and the rollout's menu answers again.
        EXPECT_EQ(fx.game->GetState(), eGameState::ShowMenu);
        EXPECT_EQ(fx.probe().BoosterStoreNode(), nullptr);
        EXPECT_EQ(fx.probe().DimSprite(), nullptr);
        EXPECT_TRUE(fx.probe().SettingsMenu()->isEnabled());
    }
}

TEST(Menu, TheStoreClosesByItsButtonAndByTheBackKey)
{
    SceneFixture fx;
    ASSERT_TRUE(fx.Start());
    // An empty stock is needed, since a shortcut with boosters left would start placing one
    // instead of opening the store.
    g_nBoosterCounts[0] = 0;
    fx.game->UpdateBoosterButton(0);
    ASSERT_TRUE(OpenRollout(fx));
    // Both ways run in the same scene. That works only because each closing leaves the rollout
    // open, ready for the next tap on the shortcut.
    for (bool backKey : {false, true})
    {
        ASSERT_TRUE(fx.Tap(RolloutItem(fx.game, kTagMenuBooster + 0)));
        ASSERT_TRUE(fx.RunUntil(eGameState::ShowBoosterStore, 3));
        if (backKey)
            fx.harness().pressBack();
        else
            ASSERT_TRUE(fx.Tap(StoreButton(fx.game, kTagStoreClose)));
        fx.Frames();
        EXPECT_EQ(fx.game->GetState(), eGameState::ShowMenu) << backKey;
        EXPECT_EQ(fx.probe().BoosterStoreNode(), nullptr);
        EXPECT_EQ(g_nNumCoins, 100) << "closing buys nothing";
    }
}

// Each case asks twice: the first question is closed, to see that play goes on from where it was
// asked, and the second is confirmed, to see that the level is left.
TEST(Menu, TheQuitQuestionFromHomeOrTheBackKeyLeavesWithoutTheLifeOrReturns)
{
    struct Case
    {
        int category;
        // Decides more than the key pressed: from the back key the question comes up over the
        // board, from the home button over the open rollout, and closing it must lead back to the
        // same place.
        bool fromBackKey;
        // Only category 1 warns of losing a life. The text is compared whole, line breaks
        // included.
        const char* text;
    } cases[] = {
        {1, false, "Are you sure you want to\nreturn to the level map?\nYou will lose a life."},
        {1, true, "Are you sure you want to\nreturn to the level map?\nYou will lose a life."},
        {0, true, "Are you sure you want to\nreturn to the category list?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "category " << c.category << (c.fromBackKey ? " back key" : " home"));
        SceneFixture fx(c.category);
        ASSERT_TRUE(fx.Start());
        // Read after the start, so it already includes whatever starting the level took. Leaving
        // must not take more.
        const int lives = g_nNumLives;
        bool left = false;
        // Puts an empty scene in place of the one the game would return to and notes that it was
        // asked for. The function refers to this pass's own variable, so it has to be set again in
        // each pass.
        CSceneGame::SetReturnSceneFactory(
            [&left]()
            {
                left = true;
                return eng::Scene::create();
            });

        // A failed ASSERT in here ends only this lambda, not the test, and for that the lambda has
        // to return nothing. The check for the popup after the first call is what stops the test.
        auto ask = [&]()
        {
            if (c.fromBackKey)
            {
                fx.harness().pressBack();
            }
            else
            {
                ASSERT_TRUE(OpenRollout(fx));
                ASSERT_TRUE(fx.Tap(HomeButton(fx.game)));
            }
            ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 3));
        };
        ask();
        ASSERT_NE(fx.probe().PopupNode(), nullptr);
        EXPECT_FALSE(fx.probe().SettingsMenu()->isEnabled());
        // The window is centred on the visible screen, whichever way it was opened.
        eng::Node* window = fx.probe().PopupNode()->getChildren().at(0);
        const eng::Vec2 centre = window->convertToWorldSpace(
            eng::Vec2(window->getContentSize().width / 2, window->getContentSize().height / 2));
        // 384 design units are the middle of the screen. Opened from the rollout, the layer stands
        // 680 units to the right, so a window placed without regard to that would miss the middle.
        EXPECT_NEAR(centre.x, 384.f * VeRev::g_fPosScaleX, 1.f);
        bool found = false;
        // The words keep inside the window's inner panel (42 of its 560 units in) with a margin.
        const eng::Vec2 w0 = window->convertToWorldSpace(eng::Vec2(0.f, 0.f));
        const eng::Vec2 w1 = window->convertToWorldSpace(
            eng::Vec2(window->getContentSize().width, window->getContentSize().height));
        // The window's width in pixels divided by its 560 units, which lets the rim be measured at
        // whatever scale the window is drawn.
        const float unit = (w1.x - w0.x) / 560.f;
        for (eng::Node* child : fx.probe().PopupNode()->getChildren())
            if (eng::BitmapLabel* label = dynamic_cast<eng::BitmapLabel*>(child))
            {
                // Collected over all the labels, as the question may be any of them; the limits
                // below apply to each label.
                found = found || label->getString() == c.text;
                const eng::Vec2 t0 = label->convertToWorldSpace(eng::Vec2(0.f, 0.f));
                const eng::Vec2 t1 = label->convertToWorldSpace(
                    eng::Vec2(label->getContentSize().width, label->getContentSize().height));
                // 64 is the 42 units of the rim plus 22 of margin.
                EXPECT_GE(t0.x, w0.x + 64.f * unit) << "clear of the left rim";
                EXPECT_LE(t1.x, w1.x - 64.f * unit) << "clear of the right rim";
                EXPECT_GE(t0.y, w0.y + 64.f * unit);
                EXPECT_LE(t1.y, w1.y - 64.f * unit);
            }
        EXPECT_TRUE(found);

        // Close returns to where the question came from.
        ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitClose)));
        ASSERT_TRUE(fx.RunUntil(c.fromBackKey ? eGameState::Idle : eGameState::ShowMenu, 3));
        EXPECT_EQ(fx.probe().PopupNode(), nullptr);
        // Board input comes back only when the question was asked from play; with the rollout open
        // the board stays blocked.
        EXPECT_EQ(fx.probe().BoardInput(), c.fromBackKey);
        if (!c.fromBackKey)
        {
            EXPECT_TRUE(fx.probe().SettingsMenu()->isEnabled());
            // Closes the rollout too, so the second question starts from play like the first one
            // did.
            fx.harness().pressBack();
            ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 60));
        }

        // Okay leaves the level; the life spent on it stays spent.
        ask();
        ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitOkay)));
        fx.Frames(2);
        EXPECT_TRUE(left);
        EXPECT_EQ(g_nNumLives, lives);
    }
}

// The largest balance a saved game holds stays in the rollout's coin well and in the store
// between its coin and its rim, at two window shapes.
TEST(Menu, TheLargestBalanceFitsTheRolloutAndTheStore)
{
    for (const auto& shape : {std::make_pair(648, 864), std::make_pair(1280, 720)})
    {
        SCOPED_TRACE(testing::Message() << shape.first << "x" << shape.second);
        SceneFixture fx(1, 0, scenefx::HavePictures() ? eng::Backend::Offscreen : eng::Backend::Null, 99,
                        shape.first, shape.second);
        // Set before the start, so that the labels are built with the large number and not only
        // updated to it.
        g_nNumCoins = 999999999;
        ASSERT_TRUE(fx.Start());
        g_nBoosterCounts[0] = 0;
        fx.game->UpdateBoosterButton(0);
        ASSERT_TRUE(OpenRollout(fx));
        // Measured in world coordinates, because the limits below are in pixels and the label may
        // have been shrunk to fit.
        const auto width = [](eng::Node* n)
        {
            const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2(0.f, 0.f));
            const eng::Vec2 b = n->convertToWorldSpace(eng::Vec2(n->getContentSize().width, 0.f));
            return std::fabs(b.x - a.x);
        };
        eng::BitmapLabel* rollout = fx.probe().SettingsCoinLabel();
        ASSERT_TRUE(rollout);
        EXPECT_EQ(rollout->getString(), "999999999");
        // The rollout's limit follows the screen's position scale and the store's the content
        // scale, so the two must not be exchanged.
        EXPECT_LE(width(rollout), 210.f * VeRev::g_fPosScaleX + 0.5f) << "the rollout's coin well";
        if (scenefx::HavePictures())
        {
            // The name is a temporary string that lives until the end of the whole statement, so
            // the pointer stays valid for the length of the call.
            EXPECT_TRUE(fx.Screenshot(("menu_rollout_coins_" + std::to_string(shape.first) + "x" +
                                       std::to_string(shape.second) + ".png")
                                          .c_str()));
        }
        ASSERT_TRUE(fx.Tap(RolloutItem(fx.game, kTagMenuBooster + 0)));
        ASSERT_TRUE(fx.RunUntil(eGameState::ShowBoosterStore, 3));
        eng::BitmapLabel* store = fx.probe().StoreCoinLabel();
        ASSERT_TRUE(store);
        EXPECT_LE(width(store), 116.f * VeRev::g_fContentScaleX + 0.5f) << "between the store's coin and rim";
        if (scenefx::HavePictures())
        {
            EXPECT_TRUE(fx.Screenshot(("menu_store_coins_" + std::to_string(shape.first) + "x" +
                                       std::to_string(shape.second) + ".png")
                                          .c_str()));
        }
    }
}

TEST(Menu, PicturesOfTheRolloutTheStoreAndTheQuitQuestion)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    ASSERT_TRUE(fx.Start());
    // One empty stock and one of four, so that the picture shows a plus as well as a number.
    g_nBoosterCounts[0] = 0;
    g_nBoosterCounts[3] = 4;
    for (int t = 0; t < kNumBoosterTypes; ++t)
        fx.game->UpdateBoosterButton(t);
    ASSERT_TRUE(OpenRollout(fx));
    EXPECT_TRUE(fx.Screenshot("menu_rollout.png"));
    ASSERT_TRUE(fx.Tap(RolloutItem(fx.game, kTagMenuBooster + 0)));
    ASSERT_TRUE(fx.RunUntil(eGameState::ShowBoosterStore, 3));
    EXPECT_TRUE(fx.Screenshot("menu_booster_store.png"));
    fx.harness().pressBack();
    ASSERT_TRUE(fx.RunUntil(eGameState::ShowMenu, 3));
    ASSERT_TRUE(fx.Tap(HomeButton(fx.game)));
    ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 3));
    EXPECT_TRUE(fx.Screenshot("menu_quit_from_rollout.png"));
    // From here the way back is walked in steps: closing the question returns to the rollout, the
    // back key then closes the rollout, and only from Idle does the same key ask the question over
    // the board.
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitClose)));
    fx.harness().pressBack();
    ASSERT_TRUE(fx.RunUntil(eGameState::Idle, 60));
    fx.harness().pressBack();
    ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 3));
    EXPECT_TRUE(fx.Screenshot("menu_quit_from_play.png"));
}

// 600 by 1000 is narrower than 3:4, the shape in which a slide scaled by the wrong side of the
// window would leave the rollout's edge off the screen's.
TEST(Menu, PictureOfTheRolloutInANarrowWindow)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, 600, 1000);
    ASSERT_TRUE(fx.Start());
    ASSERT_TRUE(OpenRollout(fx));
    EXPECT_EQ(static_cast<int>(fx.game->getPositionX()), SlideX());
    // The rollout's left edge meets the window's.
    eng::Node* background = fx.game->getChildren().front();
    // The rollout's background is not looked up by a tag; it is taken to be the child furthest to
    // the left, so the search starts with the first child and keeps the smallest x.
    for (eng::Node* child : fx.game->getChildren())
        if (child->getPositionX() < background->getPositionX())
            background = child;
    // Checked after the slide, so this ties the rollout's width to the distance the layer moves: a
    // pixel more of either would show as a gap or a cut edge.
    EXPECT_NEAR(background->convertToWorldSpace(eng::Vec2(0, 0)).x, 0.f, 1.f);
    EXPECT_TRUE(fx.Screenshot("menu_rollout_600x1000.png"));
}
