// The help overlay through touches and the back key: paging, closing from each opener, the
// credits, the privacy page and the support mail handed to the desktop (recorded, never
// started), and the coins a support grant brings.
#include "OverlayFixture.h"

#include <algorithm>
#include <regex>

#include "Settings.h"

using overlayfx::DesktopHost;
using scenefx::SceneFixture;

namespace
{

// The help over an empty screen, as the settings wheel opens it.
CSceneHelp* OpenHelp(SceneFixture& fx, bool allPages)
{
    // The flag has to be set before the scene is created, which is when it decides the number of
    // pages. It is static, so it is cleared again right after creation, before any early return,
    // and cannot leak into the next test.
    CSceneHelp::s_bShowAllHelp = allPages;
    // Also static: a close request left by an earlier help must not reach this one.
    CSceneHelp::s_bTimeToRemoveScene = false;
    eng::Scene* screen = eng::Scene::create();
    eng::Scene* help = CSceneHelp::scene();
    CSceneHelp::s_bShowAllHelp = false;
    if (!screen || !help)
        return nullptr;
    // The help is itself a scene but is added as a child, high above anything else on the screen.
    screen->addChild(help, 5000);
    fx.harness().run(screen);
    fx.Frames(2);
    return overlayfx::Find<CSceneHelp>(fx.harness());
}

// Looks in the help's own menu. The okay button of a message sits in a separate menu, reached
// through GetMessageMenu().
eng::Node* Button(CSceneHelp* help, int tag)
{
    return overlayfx::ItemOf(help->GetMenu(), tag);
}

// Returns the index of the visible page, or -1 if none is visible. If several are visible, the
// check inside fails the test and the last of them is returned.
int VisiblePage(CSceneHelp* help)
{
    int visible = -1;
    for (int i = 0; i < help->GetPageCount(); ++i)
        if (help->GetPageSprite(i) && help->GetPageSprite(i)->isVisible())
        {
            EXPECT_EQ(visible, -1) << "one page at a time";
            visible = i;
        }
    return visible;
}

// The game's rollout, then its help button (untagged: the rollout menu's second item).
bool OpenHelpOverTheGame(SceneFixture& fx)
{
    // The && chain stops at the first step that fails. The wait matters: the rollout's item is
    // tapped only once the game has reached ShowMenu.
    return fx.Start() && fx.Tap(fx.probe().HudMenu()->getChildByTag(kTagHudMenu)) &&
           fx.RunUntil(eGameState::ShowMenu, 60) && fx.Tap(fx.probe().SettingsMenu()->getChildren().at(1));
}

std::string MessageText(SceneFixture& fx, CSceneHelp* help)
{
    // A bar follows each label's text, so searching for a title together with its bar also checks
    // that the label ends there.
    std::string all;
    for (const std::string& t : overlayfx::LabelTexts(fx.harness(), help->GetMessageNode()))
        all += t + "|";
    return all;
}

} // namespace

TEST(Help, PagesWrapAtBothEnds)
{
    for (bool all : {false, true})
    {
        SceneFixture fx;
        CSceneHelp* help = OpenHelp(fx, all);
        ASSERT_NE(help, nullptr);
        // The short help has five pages; the full one adds the booster pages and has seven.
        const int pages = all ? 7 : 5;
        ASSERT_EQ(help->GetPageCount(), pages);
        EXPECT_EQ(VisiblePage(help), 0);
        EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle);
        // Back from the first page is the last; on from the last is the first.
        ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenPrevious)));
        // Going back from index 0 gives 4 with five pages and 6 with seven.
        EXPECT_EQ(VisiblePage(help), pages - 1) << pages;
        ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenNext)));
        EXPECT_EQ(VisiblePage(help), 0) << pages;
        // A full round: with five pages the indices are 1, 2, 3, 4 and then 0 again.
        for (int i = 1; i <= pages; ++i)
        {
            ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenNext)));
            EXPECT_EQ(VisiblePage(help), i % pages) << pages;
        }
    }
}

TEST(Help, OverTheGameItCoversTheRolloutAndLeadsBackToIt)
{
    for (bool backKey : {false, true})
    {
        SceneFixture fx;
        ASSERT_TRUE(OpenHelpOverTheGame(fx));
        EXPECT_EQ(fx.game->GetState(), eGameState::ShowHelp);
        eng::Scene* helpScene = fx.probe().HelpScene();
        ASSERT_NE(helpScene, nullptr);
        // The open rollout has shifted the game sideways, and the help moves along with it. Its
        // own position is the opposite of that shift, so the two add up to zero and the help
        // starts at the window's left edge.
        EXPECT_EQ(helpScene->getPositionX(), -static_cast<float>(KvRound(680.f * VeRev::g_fPosScaleX)));
        EXPECT_EQ(helpScene->getPositionX() + fx.game->getPositionX(), 0.f) << "it covers the window";
        fx.Frames(2);
        CSceneHelp* help = overlayfx::Find<CSceneHelp>(fx.harness(), helpScene);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->GetPageCount(), 7) << "the booster pages too";
        EXPECT_EQ(eng::FocusNavigator::getInstance()->getFrontMenu(), help->GetMenu())
            << "keys reach the help";
        // With the rollout's menu off, touches cannot reach its buttons through the help.
        EXPECT_FALSE(fx.probe().SettingsMenu()->isEnabled());
        // A touch on the board below does nothing.
        fx.harness().tap(700.f, 300.f);
        fx.Frames();
        EXPECT_EQ(fx.game->GetState(), eGameState::ShowHelp);
        if (backKey)
            fx.harness().pressBack();
        else
            ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenClose)));
        // Both ways of closing must leave the same state: the rollout open, no help scene held by
        // the game, the page flag cleared and the rollout's menu on again.
        fx.Frames(2);
        EXPECT_EQ(fx.game->GetState(), eGameState::ShowMenu) << backKey;
        EXPECT_EQ(fx.probe().HelpScene(), nullptr);
        EXPECT_FALSE(CSceneHelp::s_bShowAllHelp);
        EXPECT_TRUE(fx.probe().SettingsMenu()->isEnabled());
        // The rollout works as before: the back key closes it.
        fx.harness().pressBack();
        EXPECT_TRUE(fx.RunUntil(eGameState::Idle, 60));
    }
}

TEST(Help, CreditsOverALevelAskFirstAsHomeDoes)
{
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    ASSERT_TRUE(OpenHelpOverTheGame(fx));
    fx.Frames(2);
    const int lives = g_nNumLives; // the level's life is spent
    ASSERT_TRUE(fx.Tap(Button(overlayfx::Find<CSceneHelp>(fx.harness()), kTagHelpScreenCredits)));
    // The help goes, the level's quit question comes, and the help's page choice is put back.
    ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 10));
    EXPECT_EQ(overlayfx::Find<CSceneHelp>(fx.harness()), nullptr);
    EXPECT_FALSE(CSceneHelp::s_bShowAllHelp);
    const std::vector<std::string> texts = overlayfx::LabelTexts(fx.harness(), fx.probe().PopupNode());
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Are you sure you want to\nleave the level?\nYou will lose a life."),
              texts.end());
    EXPECT_TRUE(fx.Screenshot("help_credits_question.png"));
    // No: back in the level's menu, the puzzle as it was.
    const std::string board = fx.Kinds();
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitClose)));
    ASSERT_TRUE(fx.RunUntil(eGameState::ShowMenu, 10));
    EXPECT_TRUE(overlayfx::RunningSceneIsGame(fx.harness()));
    EXPECT_EQ(fx.Kinds(), board);
    // Again, and yes: the level is left (saved) for the credits.
    ASSERT_TRUE(fx.Tap(fx.probe().SettingsMenu()->getChildren().at(1)));
    fx.Frames(2);
    ASSERT_TRUE(fx.Tap(Button(overlayfx::Find<CSceneHelp>(fx.harness()), kTagHelpScreenCredits)));
    ASSERT_TRUE(fx.RunUntil(eGameState::CheckForExit, 10));
    ASSERT_TRUE(fx.Tap(fx.PopupButton(kTagQuitOkay)));
    fx.Frames(2);
    EXPECT_NE(overlayfx::Find<CSceneCredits>(fx.harness()), nullptr);
    EXPECT_FALSE(overlayfx::RunningSceneIsGame(fx.harness()));
    EXPECT_EQ(g_nNumLives, lives);
    // A help opened elsewhere afterwards shows the basic pages.
    CSceneHelp* later = OpenHelp(fx, false);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetPageCount(), 5);
}

TEST(Help, CreditsReplaceTheScreenAndLeadToTheMainMenu)
{
    for (bool backKey : {false, true})
    {
        SceneFixture fx;
        CSceneHelp* help = OpenHelp(fx, false);
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenCredits)));
        fx.Frames(2);
        CSceneCredits* credits = overlayfx::Find<CSceneCredits>(fx.harness());
        ASSERT_NE(credits, nullptr) << "the game and its overlays went with the old scene";
        EXPECT_FALSE(overlayfx::RunningSceneIsGame(fx.harness()));
        fx.Seconds(3.f);
        EXPECT_TRUE(overlayfx::LeaveCredits(fx, credits, backKey)) << backKey;
    }
}

TEST(Help, PrivacyOpensInTheBrowserAndRestsTheButtonsFourSeconds)
{
    SceneFixture fx;
    // Has to exist before the tap, so that the start of the browser is recorded instead of carried
    // out.
    DesktopHost host;
    CSceneHelp* help = OpenHelp(fx, false);
    ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenPrivacy)));
    fx.Frames();
    // Stops the test if nothing was started, because the next check reads the first entry.
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0],
              (std::vector<std::string>{"xdg-open", "https://privacy.example.org/privacy.html"}));
    EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Privacy);
    EXPECT_FALSE(help->GetMenu()->isEnabled());
    // Checked on both sides of the limit: still off after 3.9 seconds, on again after 4.1.
    fx.Seconds(3.9f);
    EXPECT_FALSE(help->GetMenu()->isEnabled());
    fx.Seconds(0.2f);
    EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle);
    EXPECT_TRUE(help->GetMenu()->isEnabled());

    // A copy of the game without a privacy address says so instead of doing nothing.
    overlayfx::ScopedEnv noHost("TILEQUILL_PRIVACY_HOST", "");
    overlayfx::ScopedEnv offline("TILEQUILL_SERVER_URL", "");
    ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenPrivacy)));
    fx.Frames();
    // Still the one start from the first tap: the second one opened a message instead.
    EXPECT_EQ(host.started.size(), 1u);
    EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::ShowMessage);
    EXPECT_NE(MessageText(fx, help).find("PRIVACY POLICY|"), std::string::npos);
    // With a message up, the back key closes the message and leaves the help open and idle.
    fx.harness().pressBack();
    fx.Frames();
    EXPECT_EQ(help->GetMessageNode(), nullptr);
    EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle);
}

TEST(Help, SupportMailGoesToTheMailProgramTheBrowserOrAMessageWithTheIdToQuote)
{
    enum Desktop
    {
        MailProgram,
        BrowserOnly,
        Neither,
        NoAddress,
    };
    for (Desktop desktop : {MailProgram, BrowserOnly, Neither, NoAddress})
    {
        SceneFixture fx;
        DesktopHost host;
        if (desktop == MailProgram)
            host.AddMailProgram();
        if (desktop == BrowserOnly)
            host.AddProgram("x-www-browser", "exit 0");
        overlayfx::ScopedEnv address("TILEQUILL_SUPPORT_EMAIL",
                                     desktop == NoAddress ? "" : "help@example.org");
        // What the mail reports about the player and the machine.
        CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "GetOSVersionString", KV_SIG_S_V,
                                            [](const std::vector<std::string>&)
                                            { return SKvHostValue::Str("6.1.0"); });
        CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "GetCountryCode", KV_SIG_S_V,
                                            [](const std::vector<std::string>&)
                                            { return SKvHostValue::Str("AT"); });
        // The version strings are the process's: put back when this case ends, so the tests
        // after it (in a whole-program run) draw the real ones.
        struct KeptText
        {
            char* text;
            size_t size;
            std::string was;
            KeptText(char* t, size_t n) : text(t), size(n), was(t) {}
            ~KeptText() { std::snprintf(text, size, "%s", was.c_str()); }
        };
        const KeptText keptVersion(g_szVersion, sizeof(g_szVersion));
        const KeptText keptBuild(g_szBuildVersion, sizeof(g_szBuildVersion));
        const KeptText keptModel(VeRev::g_szModelName, sizeof(VeRev::g_szModelName));
        std::snprintf(g_szVersion, sizeof(g_szVersion), "1.5.9");
        std::snprintf(g_szBuildVersion, sizeof(g_szBuildVersion), "42");
        std::snprintf(VeRev::g_szModelName, sizeof(VeRev::g_szModelName), "Test Box");
        g_nNumCoins = 20;
        const int boosters[kNumBoosterTypes] = {0, 1, 2, 10, 255, 4096};
        for (int t = 0; t < kNumBoosterTypes; ++t)
            g_nBoosterCounts[t] = boosters[t];
        std::snprintf(g_szSupportGUID, sizeof(g_szSupportGUID), "%s", "OLDID");

        CSceneHelp* help = OpenHelp(fx, false);
        ASSERT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle) << "no server: no support check";
        ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenSupport)));
        fx.Frames();
        const std::string id = g_szSupportGUID;
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{32}"))) << id;
        // Kept at once: the maker's grant for this id must find it after any restart.
        g_szSupportGUID[0] = '\0';
        ASSERT_TRUE(CSettings().LoadBinary(kSaveFileName));
        EXPECT_EQ(std::string(g_szSupportGUID), id) << desktop;

        const std::string subject = "Tilequill Support [Tracking ID: " + id + "]";
        const std::string body = "\n\n\n\n\n\n\n\n------------------------------------------\n"
                                 "Please do not remove the info below\n"
                                 "------------------------------------------\n"
                                 "Tracking ID: " +
                                 id +
                                 "\nv1.5.9-42\n6.1.0\n14-0-1-2-A-FF-1000\nAT\nTest Box\n"
                                 "------------------------------------------\n\n\n";
        switch (desktop)
        {
        case MailProgram:
            ASSERT_EQ(host.started.size(), 1u);
            EXPECT_EQ(host.started[0], (std::vector<std::string>{"xdg-email", "--utf8", "--subject", subject,
                                                                 "--body", body, "help@example.org"}));
            break;
        case BrowserOnly:
            ASSERT_EQ(host.started.size(), 1u);
            EXPECT_EQ(host.started[0],
                      (std::vector<std::string>{host.Bin() + "/x-www-browser",
                                                host::BuildMailtoUrl(subject, body, "help@example.org")}));
            break;
        case Neither:
        case NoAddress:
            EXPECT_TRUE(host.started.empty());
            break;
        }
        if (desktop == MailProgram || desktop == BrowserOnly)
        {
            EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::SupportMail);
            fx.Seconds(0.5f);
            EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle);
            continue;
        }
        // Nowhere to hand the mail: the player reads where to write and the id to quote.
        ASSERT_EQ(help->GetState(), CSceneHelp::eHelpState::ShowMessage);
        const std::string text = MessageText(fx, help);
        EXPECT_NE(text.find("CUSTOMER SUPPORT|"), std::string::npos) << text;
        EXPECT_NE(text.find(id), std::string::npos) << text;
        EXPECT_EQ(text.find("help@example.org") != std::string::npos, desktop == Neither) << text;
        EXPECT_FALSE(help->GetMenu()->isEnabled());
        ASSERT_TRUE(fx.Tap(overlayfx::ItemOf(help->GetMessageMenu(), kTagHelpScreenOkay)));
        fx.Frames();
        EXPECT_EQ(help->GetState(), CSceneHelp::eHelpState::Idle);
        EXPECT_TRUE(help->GetMenu()->isEnabled());
    }
}

TEST(Help, SupportGrantsSetThenAddAndTellThePlayer)
{
    SceneFixture fx;
    const struct
    {
        int held, coins, added;
        int after;
        const char* message;
    } cases[] = {
        {20, 500, 0, 500, "Coins set to $500"},
        {20, 100, 50, 150,
         "Coins set to $100\n\nYou had 100 coins\nWe added 50 coins\nYou now have 150 coins"},
        {20, 0, 25, 45, "You had 20 coins\nWe added 25 coins\nYou now have 45 coins"},
        // A count never goes below nothing or past the cap, on each change: a set to the cap
        // then an add stays at the cap, as does an add to a small balance.
        {20, 0, -50, 0, "You had 20 coins\nWe added -50 coins\nYou now have 0 coins"},
        {20, 999999999, 999999999, 999999999,
         "Coins set to $999999999\n\nYou had 999999999 coins\nWe added 999999999 coins\n"
         "You now have 999999999 coins"},
        {100, 0, 999999999, 999999999,
         "You had 100 coins\nWe added 999999999 coins\nYou now have 999999999 coins"},
        {20, 2000000000, 0, 999999999, "Coins set to $999999999"},
        {20, -5, 0, 0, "Coins set to $0"},
    };
    for (const auto& c : cases)
    {
        g_nNumCoins = c.held;
        EXPECT_EQ(CSceneHelp::ApplySupportGrant(c.coins, c.added), c.message);
        EXPECT_EQ(g_nNumCoins, c.after);
    }
}

TEST(Help, PicturesOfPagesOneAndSevenAndTheSupportMessage)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    DesktopHost host; // no mail program, no browser
    // The help as a scene of its own, with no game below it. It has all seven pages, and closing
    // it must lead somewhere, which the end of this test checks.
    eng::Scene* scene = CSceneHelp::StandaloneScene();
    ASSERT_NE(scene, nullptr);
    fx.harness().run(scene);
    fx.Frames(2);
    CSceneHelp* help = overlayfx::Find<CSceneHelp>(fx.harness());
    ASSERT_EQ(help->GetPageCount(), 7);
    EXPECT_TRUE(fx.Screenshot("help_page_1.png"));
    ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenPrevious)));
    // One step back from the first page wraps to the last, index 6, so page seven needs a single
    // tap.
    EXPECT_EQ(VisiblePage(help), 6);
    EXPECT_TRUE(fx.Screenshot("help_page_7.png"));
    ASSERT_TRUE(fx.Tap(Button(help, kTagHelpScreenSupport)));
    fx.Frames();
    // With no program to take the mail, the tap must end in a message; without one there is
    // nothing to measure below.
    ASSERT_NE(help->GetMessageNode(), nullptr);
    EXPECT_TRUE(fx.Screenshot("help_support_message.png"));
    // Every line of the message stays inside the window's inner frame (box units 158 to 610).
    for (eng::Node* n : fx.harness().findAll([](eng::Node* n) { return dynamic_cast<eng::BitmapLabel*>(n); },
                                             help->GetMessageNode()))
    {
        const eng::Rect box = n->boundingBox();
        EXPECT_GE(box.getMinX(), 158.f) << static_cast<eng::BitmapLabel*>(n)->getString();
        EXPECT_LE(box.getMaxX(), 610.f) << static_cast<eng::BitmapLabel*>(n)->getString();
    }
    // Closing the help on its own opens the main menu.
    ASSERT_TRUE(fx.Tap(overlayfx::ItemOf(help->GetMessageMenu(), kTagHelpScreenOkay)));
    // The message has to be gone before the back key is pressed, or the key would close the
    // message instead of the help.
    fx.Frames();
    fx.harness().pressBack();
    // Leaves time for the change of scene.
    fx.Frames(3);
    EXPECT_TRUE(overlayfx::RunningSceneIsMainMenu(fx.harness()));
}

TEST(Help, PictureOverTheGamesRollout)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures missing";
    SceneFixture fx(1, 0, eng::Backend::Offscreen);
    ASSERT_TRUE(OpenHelpOverTheGame(fx));
    fx.Frames(2);
    EXPECT_TRUE(fx.Screenshot("help_over_game.png"));
    // The page frame is where it is over any other screen (the rollout's shift is undone), and
    // the board at the right edge lies dark under the dimmer.
    const eng::Color4B frame = fx.harness().pixelAt(384, 1024 - 580);
    EXPECT_GT(frame.r, 200) << "the gold page frame";
    const eng::Color4B board = fx.harness().pixelAt(740, 1024 - 600);
    // The three channels together stay under 150 of a possible 765, which an undimmed bright board
    // would exceed.
    EXPECT_LT(board.r + board.g + board.b, 150) << "dimmed";
}
