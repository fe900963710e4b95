// The first-time bubbles of the category list, the level map and a started level's popup:
// where each shows and when (the first time, never again, also after a restart), what puts
// it away (the buttons it explains, a tap on it, the back key, Enter and the pad), and that
// the buttons under it keep working.
#include "FlowFixture.h"

#include "screens/SceneSettings.h"

using flowfx::FlowGame;

namespace
{

// The middle of a bubble's words in window points: the text bubble's centre; the tips'
// bubbles lie to the left in their pictures (the map's at the top left, the popup's up the
// left side), so a point is taken there, in the picture's own units.
eng::Vec2 BubbleCentre(eng::Node* bubble)
{
    return flowfx::CentreOf(bubble);
}
eng::Vec2 MapTipWords(eng::Node* tip)
{
    return tip->convertToWorldSpace(eng::Vec2(176.f, 181.f));
}
eng::Vec2 PopupTipWords(eng::Node* tip)
{
    return tip->convertToWorldSpace(eng::Vec2(84.f, 232.f));
}

void TapAt(FlowGame& fx, const eng::Vec2& p)
{
    fx.harness().tap(p.x, p.y);
    fx.Frames();
}

// The level popup of a level whose first puzzle has stars, settled.
bool OpenStartedLevelPopup(FlowGame& fx, int category, int level)
{
    g_sLevelInfo[category * kLevelSlotsPerCategory + level].nStars[0] = 2;
    CSceneLevelSelect* map = fx.OpenMap(category);
    return map && fx.Tap(map->GetLevelButton(level)) && fx.MapPopupButton(kTagMapPlay) != nullptr;
}

// --------------------------------------------------------------- category list

TEST(Bubbles, TheCategoryListExplainsItselfUntilACategoryIsOpen)
{
    FlowGame fx;
    ASSERT_FALSE(g_bSeenTutorial[kSeenCategoryTutorial]);
    CSceneCategorySelect* list = fx.OpenList();
    ASSERT_TRUE(list);
    eng::Node* bubble = list->GetTutorialBubble();
    ASSERT_TRUE(bubble) << "the first time";
    EXPECT_TRUE(list->IsState(eCategoryState::Tutorial));
    EXPECT_EQ(bubble->getParent(), list);
    EXPECT_EQ(bubble->getZOrder(), 2000);
    EXPECT_EQ(bubble->getPosition(), eng::Vec2(384.f, 1024.f - 878.f));
    EXPECT_TRUE(g_bSeenTutorial[kSeenCategoryTutorial]);
    EXPECT_TRUE(fx.harness().find(
        [](eng::Node* n) { return flowfx::TextOf(n).rfind("Tap a category to\nunlock it.", 0) == 0; }));

    // The arrows work under it and leave it up; a card puts it away.
    ASSERT_TRUE(fx.Tap(fx.harness().findByTag(kTagPageNext)));
    EXPECT_EQ(list->GetPage(), 1);
    EXPECT_TRUE(list->GetTutorialBubble());
    ASSERT_TRUE(fx.Tap(fx.harness().findByTag(kTagPagePrevious)));
    ASSERT_TRUE(fx.Tap(list->GetCategoryButton(1)));
    EXPECT_EQ(list->GetTutorialBubble(), nullptr);
    EXPECT_FALSE(
        fx.harness().find([](eng::Node* n) { return flowfx::TextOf(n).rfind("Tap a category to", 0) == 0; }))
        << "removed from the screen";

    // Closing the unlock popup with nothing open yet brings it back, and so does coming back.
    ASSERT_TRUE(fx.Tap(fx.LockedPopupButton(kTagCategoryUnlockClose)));
    ASSERT_TRUE(fx.RunUntil([&list] { return list->GetTutorialBubble() != nullptr; }, 30));
    fx.Restart();
    ASSERT_TRUE(fx.OpenList());
    EXPECT_TRUE(fx.List()->GetTutorialBubble()) << "nothing is open yet";

    // The unlock puts it away for good, also after a restart.
    ASSERT_TRUE(fx.Tap(fx.List()->GetCategoryButton(1)));
    ASSERT_TRUE(fx.Tap(fx.LockedPopupButton(kTagCategoryUnlock)));
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.List()->IsState(eStatusState::Idle); }, 60));
    EXPECT_TRUE(g_bCategoryUnlocked[1]);
    EXPECT_EQ(fx.List()->GetTutorialBubble(), nullptr);
    for (const char* when : {"the second time", "after a restart"})
    {
        SCOPED_TRACE(when);
        if (std::string(when) == "after a restart")
            fx.Restart();
        ASSERT_TRUE(fx.OpenList());
        EXPECT_TRUE(fx.RunUntil([&fx] { return fx.List()->IsState(eStatusState::Idle); }, 10));
        EXPECT_EQ(fx.List()->GetTutorialBubble(), nullptr);
    }
}

TEST(Bubbles, TheCategoryBubbleGoesByATapOnItTheBackKeyEnterOrThePad)
{
    const struct
    {
        const char* way;
        bool opensPopup; // the card under the focus was pressed
    } cases[] = {{"tap", false},   {"Escape", false}, {"Backspace", false},
                 {"pad b", false}, {"Return", true},  {"pad a", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.way);
        FlowGame fx;
        CSceneCategorySelect* list = fx.OpenList();
        ASSERT_TRUE(list && list->GetTutorialBubble());
        const std::string way = c.way;
        if (way == "tap")
        {
            TapAt(fx, BubbleCentre(list->GetTutorialBubble()));
        }
        else if (way.rfind("pad ", 0) == 0)
        {
            fx.harness().pressPadButton("dpright"); // the first key shows the focus
            fx.harness().pressPadButton(way.substr(4));
        }
        else
        {
            if (way == "Return")
                fx.harness().pressKey("Right"); // the first key shows the focus
            fx.harness().pressKey(c.way);
        }
        fx.Frames(2);
        EXPECT_EQ(list->GetTutorialBubble(), nullptr);
        ASSERT_EQ(fx.List(), list) << "the list stays";
        EXPECT_EQ(list->GetLockedPopupMenu() != nullptr, c.opensPopup);
        if (c.opensPopup)
            continue;
        ASSERT_TRUE(fx.RunUntil([&list] { return list->IsState(eStatusState::Idle); }, 10));
        // The next back key leaves as ever.
        fx.harness().pressKey("Escape");
        fx.Frames();
        EXPECT_TRUE(fx.Layer<CSceneMenu>());
    }
}

TEST(Bubbles, TheCategoryBubbleWaitsUnderTheSettingsAndGoesWithACard)
{
    FlowGame fx;
    CSceneCategorySelect* list = fx.OpenList();
    ASSERT_TRUE(list && list->GetTutorialBubble());
    const eng::Vec2 onBubble = BubbleCentre(list->GetTutorialBubble());
    ASSERT_TRUE(fx.Tap(fx.harness().findByTag(kTagCategoryMenu)));
    ASSERT_TRUE(fx.RunUntil([&list] { return list->IsState(eStatusState::Settings); }, 10));
    fx.Seconds(1.f);
    // The overlay has the touches (a tap beside the wheel closes it) and the back key: the
    // bubble waits under it.
    TapAt(fx, onBubble);
    EXPECT_TRUE(list->GetTutorialBubble());
    ASSERT_TRUE(fx.RunUntil([&list] { return list->IsState(eStatusState::Idle); }, 120));
    EXPECT_TRUE(list->GetTutorialBubble()) << "still to be read";
    ASSERT_TRUE(fx.Tap(list->GetCategoryButton(2)));
    EXPECT_EQ(list->GetTutorialBubble(), nullptr);
}

// ------------------------------------------------------------------- level map

TEST(Bubbles, TheFirstMapShowsItsTipOnceEver)
{
    FlowGame fx;
    CSceneLevelSelect* map = fx.OpenMap(8);
    ASSERT_TRUE(map);
    eng::Node* tip = map->GetTutorialTip();
    ASSERT_TRUE(tip) << "the first map";
    EXPECT_TRUE(map->IsState(eStatusState::Idle));
    EXPECT_EQ(tip->getParent(), map->GetMapNode()) << "it scrolls with the map";
    EXPECT_EQ(tip->getZOrder(), 2000);
    EXPECT_EQ(tip->getPosition(), eng::Vec2(360.f, -696.f));
    EXPECT_TRUE(g_bSeenTutorial[kSeenMapTutorial]);

    // A drag, also one that starts on it, moves it with the map and leaves it up; level 1
    // under the glow puts it away.
    const eng::Vec2 before = BubbleCentre(tip);
    const float mapBefore = map->GetMapY();
    const eng::Vec2 from = MapTipWords(tip);
    fx.harness().drag(from, from - eng::Vec2(0.f, 100.f));
    fx.Frames(30);
    ASSERT_EQ(map->GetTutorialTip(), tip);
    ASSERT_NE(map->GetMapY(), mapBefore);
    EXPECT_FLOAT_EQ(BubbleCentre(tip).y - before.y, map->GetMapY() - mapBefore);
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
    EXPECT_EQ(map->GetTutorialTip(), nullptr);
    EXPECT_TRUE(map->IsState(eMapState::LevelPlayWait)) << "the level opens as ever";

    // Not on the next map, nor after a restart.
    ASSERT_TRUE(fx.OpenMap(1));
    EXPECT_EQ(fx.Map()->GetTutorialTip(), nullptr);
    fx.Restart();
    ASSERT_TRUE(fx.OpenMap(8));
    EXPECT_EQ(fx.Map()->GetTutorialTip(), nullptr);
}

TEST(Bubbles, TheMapTipGoesByEveryButtonATapOnItTheBackKeyEnterOrThePad)
{
    const struct
    {
        const char* way;
        eMapState leadsTo; // Enter: the map's state after
        bool stays;        // the map is still idle
    } cases[] = {{"tap", eMapState::Enter, true},
                 {"Escape", eMapState::Enter, true},
                 {"pad b", eMapState::Enter, true},
                 {"Return", eMapState::LevelPlayWait, false},
                 {"pad a", eMapState::LevelPlayWait, false},
                 {"menu", eMapState::Enter, false},
                 {"add lives", eMapState::Enter, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.way);
        FlowGame fx;
        g_nNumLives = 4;
        g_nNumCoins = 0; // the add-lives button only clicks
        CSceneLevelSelect* map = fx.OpenMap(8);
        ASSERT_TRUE(map && map->GetTutorialTip());
        const std::string way = c.way;
        if (way == "tap")
            TapAt(fx, MapTipWords(map->GetTutorialTip()));
        else if (way == "menu")
            fx.Tap(map->GetBarMenu()->getChildByTag(kTagMapMenu));
        else if (way == "add lives")
            fx.Tap(map->GetBarMenu()->getChildByTag(kTagMapAddLives));
        else if (way.rfind("pad ", 0) == 0)
        {
            fx.harness().pressPadButton("dpdown"); // the first key shows the cursor
            fx.harness().pressPadButton(way.substr(4));
        }
        else
        {
            fx.harness().pressKey("Down");
            fx.harness().pressKey(c.way);
        }
        fx.Frames(2);
        EXPECT_EQ(map->GetTutorialTip(), nullptr);
        ASSERT_EQ(fx.Map(), map) << "the map stays";
        if (c.leadsTo == eMapState::LevelPlayWait)
        {
            EXPECT_TRUE(map->IsState(eMapState::LevelPlayWait)) << "Enter opens the level under the cursor";
        }
        if (way == "menu")
        {
            EXPECT_TRUE(map->IsState(eStatusState::Settings));
        }
        if (!c.stays)
            continue;
        EXPECT_TRUE(map->IsState(eStatusState::Idle));
        fx.harness().pressKey("Escape");
        fx.Frames();
        EXPECT_TRUE(fx.List()) << "the next back key leaves as ever";
    }
}

// ----------------------------------------------------------------- level popup

TEST(Bubbles, AStartedLevelsPopupExplainsItsPuzzlesOnceEver)
{
    FlowGame fx;
    g_bSeenTutorial[kSeenMapTutorial] = true;
    // A level never played: no puzzle buttons, nothing to explain.
    CSceneLevelSelect* map = fx.OpenMap(8);
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
    ASSERT_TRUE(fx.MapPopupButton(kTagMapPlay));
    fx.Frames(5);
    EXPECT_EQ(map->GetTutorialTip(), nullptr);
    EXPECT_FALSE(g_bSeenTutorial[kSeenLevelPopupTutorial]);
    ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapLevelClose)));

    // A started one: once the popup has dropped in, the tip beside its puzzle buttons.
    g_sLevelInfo[8 * kLevelSlotsPerCategory + 0].nStars[0] = 2;
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 10));
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
    fx.Frames();
    EXPECT_EQ(map->GetTutorialTip(), nullptr) << "not before the popup is in place";
    ASSERT_TRUE(fx.MapPopupButton(kTagMapReplayFirst));
    fx.Frames();
    eng::Node* tip = map->GetTutorialTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->getParent(), map);
    EXPECT_EQ(tip->getZOrder(), 701);
    EXPECT_GT(tip->getZOrder(), map->GetMapPopupBox()->getZOrder()) << "over the popup";
    EXPECT_EQ(tip->getPosition(), eng::Vec2(150.f, 512.f - 66.f));
    EXPECT_TRUE(g_bSeenTutorial[kSeenLevelPopupTutorial]);

    // A tap on it puts it away and leaves the popup up.
    TapAt(fx, PopupTipWords(tip));
    EXPECT_EQ(map->GetTutorialTip(), nullptr);
    EXPECT_TRUE(map->IsState(eMapState::LevelPlayWait));

    // Not the second time, nor after a restart.
    ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapLevelClose)));
    ASSERT_TRUE(fx.RunUntil([&fx] { return fx.MapIdle(); }, 10));
    ASSERT_TRUE(fx.Tap(map->GetLevelButton(0)));
    ASSERT_TRUE(fx.MapPopupButton(kTagMapReplayFirst));
    fx.Frames(5);
    EXPECT_EQ(map->GetTutorialTip(), nullptr);
    fx.Restart();
    ASSERT_TRUE(OpenStartedLevelPopup(fx, 8, 0));
    fx.Frames(5);
    EXPECT_EQ(fx.Map()->GetTutorialTip(), nullptr);
}

TEST(Bubbles, ThePopupTipLeavesTheButtonsUnderItWorkingAndTheBackKeyPutsItAway)
{
    const char* cases[] = {"puzzle 1", "play", "Escape", "Return", "pad b"};
    for (const char* c : cases)
    {
        SCOPED_TRACE(c);
        FlowGame fx;
        g_bSeenTutorial[kSeenMapTutorial] = true;
        ASSERT_TRUE(OpenStartedLevelPopup(fx, 8, 0));
        fx.Frames();
        CSceneLevelSelect* map = fx.Map();
        ASSERT_TRUE(map->GetTutorialTip());
        const std::string way = c;
        if (way == "puzzle 1")
        {
            eng::Node* puzzle = fx.MapPopupButton(kTagMapReplayFirst);
            ASSERT_TRUE(IsPointOnBubble(map->GetTutorialTip(), flowfx::CentreOf(puzzle)))
                << "the button the tip points at lies inside its picture";
            ASSERT_TRUE(fx.Tap(puzzle));
            fx.Frames(2);
            ASSERT_TRUE(fx.Game()) << "the button under the tip's picture plays its puzzle";
            EXPECT_EQ(g_nCurrentPuzzle, 0);
            continue;
        }
        if (way == "play")
        {
            ASSERT_TRUE(fx.Tap(fx.MapPopupButton(kTagMapPlay)));
            fx.Frames(2);
            ASSERT_TRUE(fx.Game());
            EXPECT_EQ(g_nCurrentPuzzle, -1);
            continue;
        }
        if (way == "pad b")
        {
            fx.harness().pressPadButton("b");
        }
        else
        {
            if (way == "Return")
                fx.harness().pressKey("Tab"); // the first key shows the focus
            fx.harness().pressKey(c);
        }
        fx.Frames(2);
        if (way == "Return")
        {
            // The focused button was pressed (close, the first in reading order): no tip is left.
            ASSERT_EQ(fx.Map(), map);
            EXPECT_EQ(map->GetTutorialTip(), nullptr);
            EXPECT_FALSE(map->IsState(eMapState::LevelPlayWait));
            continue;
        }
        ASSERT_EQ(fx.Map(), map);
        EXPECT_EQ(map->GetTutorialTip(), nullptr);
        EXPECT_TRUE(map->IsState(eMapState::LevelPlayWait)) << "the popup stays";
        fx.harness().pressKey("Escape");
        fx.Frames();
        EXPECT_TRUE(fx.List()) << "the next back key leaves as ever";
    }
}

} // namespace
