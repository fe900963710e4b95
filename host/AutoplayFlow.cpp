// The autoplay bot's flow through the screens: the library clock it runs, the main menu, the
// category list, the level maps, the first game's lessons and the gestures it makes there,
// all by touch (and the back key) as a player does.

#include "Autoplay.h"

#include "Globals.h"
#include "KvUtils.h"
#include "Rules.h"
#include "VeRev.h"
#include "game/SceneGame.h"
#include "screens/SceneCategorySelect.h"
#include "screens/SceneLevelSelect.h"
#include "screens/SceneMenu.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Touch.h"

#include <algorithm>
#include <functional>

namespace host
{

namespace
{

// Levels played on one visit to a map before the bot goes back to the category list.
constexpr int kLevelsPerVisit = 3;
// Every so many level choices one puzzle of a solved level is replayed instead.
constexpr int kReplayEvery = 8;

// The first menu item with the tag under root, depth first.
eng::MenuItem* FindItem(eng::Node* root, int tag)
{
    if (!root)
        return nullptr;
    if (root->getTag() == tag)
        if (eng::MenuItem* item = dynamic_cast<eng::MenuItem*>(root))
            return item;
    for (eng::Node* child : root->getChildren())
        if (eng::MenuItem* item = FindItem(child, tag))
            return item;
    return nullptr;
}

bool Usable(const eng::MenuItem* item)
{
    if (!item || !item->isEnabled() || !item->isVisible())
        return false;
    const eng::Menu* menu = dynamic_cast<const eng::Menu*>(item->getParent());
    return menu && menu->isEnabled();
}

eng::Vec2 CentreOf(eng::Node* node)
{
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

} // namespace

void AutoplayBot::TickClock()
{
    if (++m_frames % 60 == 0)
        ++m_clock;
    KvSetTimeInSeconds(m_clock);
}

void AutoplayBot::NoteScreen(const char* name, int state)
{
    m_lastScreenName = std::string(name) + ", state " + std::to_string(state);
}

void AutoplayBot::Drag(const eng::Vec2& from, const eng::Vec2& to)
{
    m_gesture.clear();
    m_gesture.push_back({0, from.x, from.y});
    const int moves = 6;
    for (int i = 1; i <= moves; ++i)
    {
        const float t = static_cast<float>(i) / moves;
        m_gesture.push_back({1, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    // It rests before letting go, so the map stops where the finger did.
    for (int i = 0; i < 8; ++i)
        m_gesture.push_back({1, to.x, to.y});
    m_gesture.push_back({2, to.x, to.y});
}

bool AutoplayBot::ClosePopup(eng::Node* menu)
{
    if (!menu)
        return false;
    // Close where there is one; a required update has only okay.
    for (int tag : {kTagNewsClose, kTagRateClose, kTagUpdateClose, kTagNewsGo, kTagRateOkay, kTagUpdateOkay})
        if (eng::Node* button = menu->getChildByTag(tag))
        {
            TapNode(button);
            return true;
        }
    return true;
}

bool AutoplayBot::CloseSettingsOverlay(bool open)
{
    if (!open)
    {
        m_overlayCloseSent = false;
        return false;
    }
    // Once per opening: the overlay takes a frame to go after its back key.
    if (!m_overlayCloseSent)
    {
        m_overlayCloseSent = true;
        ++m_flowCounts.overlaysClosed;
        eng::KeypadDispatcher::getInstance()->dispatchBackClicked();
    }
    return true;
}

bool AutoplayBot::StepScreens()
{
    // A gesture under way goes on, one step a frame.
    if (!m_gesture.empty())
    {
        const SGestureStep step = m_gesture.front();
        m_gesture.erase(m_gesture.begin());
        eng::TouchDispatcher* touches = eng::TouchDispatcher::getInstance();
        const eng::Vec2 at(step.x, step.y);
        if (step.kind == 0)
            touches->touchBegan(at);
        else if (step.kind == 1)
            touches->touchMoved(at);
        else
            touches->touchEnded(at);
        return true;
    }
    eng::Director* director = eng::Director::getInstance();
    if (director->isInTransition())
        return true;
    if (eng::runningLayer<CSceneGame>())
        return false;
    if (CSceneMenu* menu = eng::runningLayer<CSceneMenu>())
    {
        NoteScreen("main menu", menu->GetState());
        StepMenu(*menu);
        return true;
    }
    if (CSceneCategorySelect* list = eng::runningLayer<CSceneCategorySelect>())
    {
        NoteScreen("category list", list->GetState());
        StepCategories(*list);
        return true;
    }
    if (CSceneLevelSelect* map = eng::runningLayer<CSceneLevelSelect>())
    {
        NoteScreen("level map", map->GetState());
        StepMap(*map);
        return true;
    }
    // The logo and loading screen runs by itself.
    NoteScreen("first screen", 0);
    return true;
}

void AutoplayBot::StepMenu(CSceneMenu& menu)
{
    if (ClosePopup(menu.GetPopupMenu()) || CloseSettingsOverlay(menu.IsState(eStatusState::Settings)))
        return;
    if (!menu.IsState(eStatusState::Idle))
        return;
    eng::MenuItem* play = FindItem(&menu, kTagMenuPlay);
    if (Usable(play))
        TapNode(play);
}

void AutoplayBot::StepCategories(CSceneCategorySelect& list)
{
    if (ClosePopup(list.GetPopupMenu()) || CloseSettingsOverlay(list.IsState(eStatusState::Settings)))
        return;
    if (list.IsState(eCategoryState::LockedPopup))
    {
        if (!list.IsLockedPopupSettled() || !list.GetLockedPopupMenu())
            return;
        const bool unlock = g_nNumCoins >= kCategoryUnlockPrice && g_nCurrentCategory == m_targetCategory;
        if (unlock)
            ++m_flowCounts.categoriesUnlocked;
        else
            m_targetCategory = 0; // choose again
        TapNode(
            list.GetLockedPopupMenu()->getChildByTag(unlock ? kTagCategoryUnlock : kTagCategoryUnlockClose));
        return;
    }
    if (!list.IsState(eStatusState::Idle) && !list.IsState(eCategoryState::Tutorial))
        return;
    // The daily challenge when it is offered (after a first level, as a new player would),
    // once a day of game time even when it was lost.
    eng::MenuItem* challenge = FindItem(&list, kTagDailyChallenge);
    if (Usable(challenge) && m_flowCounts.levelsStarted > 0 &&
        (m_flowCounts.dailyChallenges == 0 || m_clock - m_lastDailyTry >= kDailyChallengePeriod))
    {
        ++m_flowCounts.dailyChallenges;
        m_lastDailyTry = m_clock;
        TapNode(challenge);
        return;
    }
    if (m_targetCategory == 0)
    {
        // The next category in turn that is open, or that the coins open.
        for (int n = 0; n < kNumPhraseCategories && m_targetCategory == 0; ++n)
        {
            const int k = (m_nextCategory - 1 + n) % kNumPhraseCategories + 1;
            if (g_bCategoryUnlocked[k] || g_nNumCoins >= kCategoryUnlockPrice)
                m_targetCategory = k;
        }
        if (m_targetCategory == 0)
        {
            std::fprintf(m_out, "autoplay: no category is open and there are not %d coins to open one\n",
                         kCategoryUnlockPrice);
            m_stuck = true;
            return;
        }
        m_nextCategory = m_targetCategory % kNumPhraseCategories + 1;
    }
    // Pages are turned by their arrows.
    const int page = (m_targetCategory - 1) / kCategoriesPerPage;
    if (page != list.GetPage())
    {
        eng::MenuItem* arrow = FindItem(&list, page > list.GetPage() ? kTagPageNext : kTagPagePrevious);
        if (Usable(arrow))
            TapNode(arrow);
        return;
    }
    eng::MenuItem* card = list.GetCategoryButton(m_targetCategory);
    if (!Usable(card))
        return;
    if (g_bCategoryUnlocked[m_targetCategory])
    {
        m_levelsThisVisit = 0;
        m_targetCategory = 0;
    }
    TapNode(card);
}

void AutoplayBot::StepMap(CSceneLevelSelect& map)
{
    if (ClosePopup(map.GetPopupMenu()) || CloseSettingsOverlay(map.IsState(eStatusState::Settings)))
        return;
    eng::Menu* popup = map.GetMapPopupMenu();
    if (popup && !map.IsMapPopupSettled())
        return;
    if (map.IsState(eMapState::BuyLivesPopup) && popup)
    {
        // Coins go to lives and to new categories in turn: one refill for each category
        // opened, then the bot saves for the next one (and waits for lives meanwhile).
        const bool saving = m_flowCounts.livesBought >= m_flowCounts.categoriesUnlocked &&
                            m_flowCounts.categoriesUnlocked < kNumPhraseCategories;
        const bool buy = !saving && g_nNumCoins >= GetLivesRefillCost();
        if (buy)
            ++m_flowCounts.livesBought;
        else
            m_waitForLife = true;
        TapNode(popup->getChildByTag(buy ? kTagMapBuyLives : kTagMapBuyLivesClose));
        return;
    }
    if (map.IsState(eMapState::LevelPlayWait) && popup)
    {
        const int tag = m_replayPuzzle >= 0 ? kTagMapReplayFirst + m_replayPuzzle : kTagMapPlay;
        eng::Node* button = popup->getChildByTag(tag);
        if (!button)
            button = popup->getChildByTag(kTagMapPlay);
        if (button && m_replayPuzzle >= 0 && button->getTag() != kTagMapPlay)
            ++m_flowCounts.puzzleReplays;
        ++m_flowCounts.levelsStarted;
        ++m_levelsThisVisit;
        m_replayPuzzle = -1;
        TapNode(button);
        return;
    }
    if (map.IsState(eMapState::CategoryComplete) && popup)
    {
        TapNode(popup->getChildByTag(kTagMapCompleteOkay));
        return;
    }
    if (!map.IsState(eStatusState::Idle))
        return;
    if (m_waitForLife && g_nNumLives < 1)
    {
        // No coins for lives: wait for the next one on the game's clock.
        const uint32_t now = KvGetTimeInSeconds();
        uint32_t wait = 1;
        if (now >= g_dwNextLifeTime && now - g_dwNextLifeTime < kSecondsPerLife)
            wait = kSecondsPerLife - (now - g_dwNextLifeTime);
        m_clock += wait;
        KvSetTimeInSeconds(m_clock);
        ++m_flowCounts.waits;
        m_flowCounts.waitedSeconds += wait;
        m_waitForLife = false;
        return;
    }
    m_waitForLife = false;
    const int last = map.GetLevelCount() - 1;
    if (m_levelsThisVisit >= kLevelsPerVisit || last < 0)
    {
        eng::KeypadDispatcher::getInstance()->dispatchBackClicked();
        return;
    }
    // The next level in turn, now and then one puzzle of a solved level again.
    const int highest = map.GetHighestCompleted();
    int level = std::min(highest + 1, last);
    m_replayPuzzle = -1;
    if (++m_levelChoices % kReplayEvery == 0 && highest >= 0)
    {
        level = (m_levelChoices / kReplayEvery) % (highest + 1);
        m_replayPuzzle = (m_levelChoices / kReplayEvery) % 3;
    }
    eng::MenuItem* button = map.GetLevelButton(level);
    if (!button || !button->isEnabled())
        return;
    // A level out of sight, or under the bar or the gear, is dragged into the clear first.
    const eng::Vec2 at = CentreOf(button);
    const float height = static_cast<float>(VeRev::g_nHeight);
    float bottom = 0.f, top = 0.f;
    map.GetClearBand(level, bottom, top);
    if (at.y > top || at.y < bottom)
    {
        const float middle = height * 0.5f;
        const float dy = std::max(-300.f, std::min(300.f, middle - at.y)) * VeRev::g_fPosScaleY;
        const eng::Vec2 from(VeRev::g_nWidth * 0.5f, middle);
        Drag(from, eng::Vec2(from.x, from.y + dy));
        --m_levelChoices;
        return;
    }
    TapNode(button);
}

bool AutoplayBot::StepTutorial(CSceneGame& game)
{
    if (game.GetState() != eGameState::Idle)
        return false;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (game.GetTutorialSwap(c1, r1, c2, r2))
    {
        const eng::Vec2 from = GetPositionFromTilePos(c1, r1);
        const eng::Vec2 to = GetPositionFromTilePos(c2, r2);
        eng::TouchDispatcher::getInstance()->touchBegan(from);
        m_releasePending = true;
        m_releaseX = to.x;
        m_releaseY = to.y;
        return true;
    }
    eng::Menu* menu = game.GetTutorialMenu();
    eng::Node* okay = menu ? menu->getChildByTag(kTagTutorialOkay) : nullptr;
    if (okay && okay->isVisible() && menu->isEnabled())
    {
        TapNode(okay);
        return true;
    }
    return false;
}

} // namespace host
