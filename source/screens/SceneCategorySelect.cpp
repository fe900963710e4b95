// The category select screen: building the cards, page arrows and daily challenge button,
// locks and progress, the countdown, the unlock popup, the first-time bubble, the buttons
// and the ways out (a level map, the daily challenge, the main menu).
#include "screens/SceneCategorySelect.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Categories.h"
#include "CoinsNotice.h"
#include "Globals.h"
#include "KvAnalytics.h"
#include "KvButton.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSound.h"
#include "KvSprite.h"
#include "KvSpriteAnimation.h"
#include "KvUtils.h"
#include "Rules.h"
#include "TutorialBubbles.h"
#include "VeRev.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Touch.h"
#include "AssetPaths.h"
#include "screens/SceneTable.h"

namespace
{

// These sound numbers are used only as arguments to PlaySound in this screen.
const int kSoundClick1 = 2;
const int kSoundClick2 = 3;
const int kSoundClick3 = 4;
const int kSoundSwooshIn = 9;
// While this time runs down after a wheel page turn, further notches are dropped and not saved up,
// so one long spin cannot race through the pages.
const float kWheelPageSeconds = 0.3f;
// Design units the countdown may span inside the daily challenge button's well.
const float kCountdownWidth = 150.f;

// Picture base names of categories 1 to 13.
const char* const kCategoryButtons[kNumPhraseCategories] = {
    "btn_category_actors",      "btn_category_athletes",       "btn_category_books",
    "btn_category_events",      "btn_category_food_and_drink", "btn_category_historic_people",
    "btn_category_locations",   "btn_category_movies",         "btn_category_musicians",
    "btn_category_occupations", "btn_category_phrases",        "btn_category_tv_shows",
    "btn_category_technology"};

// Card centres by place on the page (design units).
const SDesignPoint kCardPlaces[kCategoriesPerPage] = {{240, 224}, {528, 224}, {240, 640}, {528, 640}};

// The cast also gives null for a null sender, so -1 covers both a missing sender and one that is
// not a node.
int TagOf(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : -1;
}

// Category numbers start at 1, so the loop runs from 1 to kNumPhraseCategories inclusive and never
// reads slot 0 of the flags.
bool AnyCategoryUnlocked()
{
    for (int k = 1; k <= kNumPhraseCategories; ++k)
        if (g_bCategoryUnlocked[k])
            return true;
    return false;
}

// Joins base and ending under the buttons folder: "btn_menu" and "_up.png" ask ImagePath for
// "buttons/btn_menu_up.png". The endings _up, _down, _disabled and _empty must match the picture
// names exactly.
std::string ButtonPath(const char* base, const char* ending)
{
    return ImagePath((std::string("buttons/") + base + ending).c_str());
}

// A window point from design units scaled by the horizontal factor, from the bottom-left.
eng::Vec2 BottomLeftPoint(float x, float y)
{
    // Both axes use the horizontal factor, so the distance from the bottom edge grows with the
    // window's width and not its height. With a factor of 1.5, (640, 58) becomes (960, 87).
    return eng::Vec2(static_cast<float>(KvRound(x * VeRev::g_fPosScaleX)),
                     static_cast<float>(KvRound(y * VeRev::g_fPosScaleX)));
}

// A picture or label on a card: anchor (0.5, 0.5) at the card's own units (y up).
eng::Node* CardChild(eng::Node* box, eng::Node* child, float x, float y, int z)
{
    // A null box or child adds nothing and returns null, so a caller that has not checked its
    // pieces beforehand can still test the result.
    if (!box || !child)
        return nullptr;
    child->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    child->setPosition(eng::Vec2(x, y));
    box->addChild(child, z);
    return child;
}

// May return null when the label cannot be created; the callers test for that and refuse to build
// the screen.
eng::BitmapLabel* CentredLabel(const char* text, const char* font)
{
    eng::BitmapLabel* label = eng::BitmapLabel::create(text, FontPath(font));
    if (label)
        label->setAlignment(eng::TextAlignment::Center);
    return label;
}

} // namespace

CSceneCategorySelect::CSceneCategorySelect() : CSceneStatus(eSettingsBack::MainMenu, true, false) {}

CSceneCategorySelect::~CSceneCategorySelect() = default;

// Returns null when either the scene or the layer cannot be made, so whoever asked for the screen
// can stay where it is instead of showing an empty scene.
eng::Scene* CSceneCategorySelect::scene()
{
    eng::Scene* scene = eng::Scene::create();
    CSceneCategorySelect* layer = scene ? create() : nullptr;
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CSceneCategorySelect* CSceneCategorySelect::create()
{
    CSceneCategorySelect* layer = new CSceneCategorySelect();
    // init() runs while the arguments are evaluated, so the layer is fully built, or has failed,
    // before autoreleaseIfInit decides what to return.
    return eng::autoreleaseIfInit(layer, layer->init());
}

// ------------------------------------------------------------------- building

bool CSceneCategorySelect::init()
{
    // Any missing piece makes init return false after a report naming it, so later code can count
    // on the pieces existing once the screen is up. The null checks elsewhere are a second guard.
    if (!CSceneStatus::init())
        return false;

    // Drawing order from back to front: back picture 0, fore picture 10, coin plate 150, menu 200,
    // challenge animation and countdown 201, first-time bubble 2000. The unlock popup is created
    // with 1999.
    const char* backgrounds[2] = {"game_background_back.png", "game_background_fore.png"};
    for (int i = 0; i < 2; ++i)
    {
        CKvSprite* sprite = CKvSprite::create(ImagePath(backgrounds[i]).c_str());
        if (!sprite)
        {
            KvReport("the category list cannot be shown: %s is missing", backgrounds[i]);
            return false;
        }
        KvSetNodePosAnchorScaleContent(sprite, 0, 0, 0.f, 1.f, 1.f, 1.f);
        addChild(sprite, i == 0 ? 0 : 10);
    }

    m_pMenu = eng::Menu::create();
    if (!m_pMenu)
        return false;
    // The menu sits at the origin so that its buttons can be placed directly in screen positions.
    m_pMenu->setPosition(eng::Vec2(0.f, 0.f));
    addChild(m_pMenu, 200);

    const float csx = VeRev::g_fContentScaleX;
    CKvButton* menuButton = CKvButton::createWithFile(
        ButtonPath("btn_menu", "_up.png").c_str(), ButtonPath("btn_menu", "_down.png").c_str(),
        ButtonPath("btn_menu", "_disabled.png").c_str(), this,
        menu_selector(CSceneCategorySelect::multiButtonCallback));
    // Normal and pressed share the same _empty picture, because the look of an available challenge
    // comes from m_pChallengeAnim, which lies over this button at the same point and is shown and
    // hidden along with it.
    eng::MenuItemImage* challenge = eng::MenuItemImage::create(
        ButtonPath("btn_daily_challenge", "_empty.png"), ButtonPath("btn_daily_challenge", "_empty.png"),
        ButtonPath("btn_daily_challenge", "_disabled.png"), this,
        menu_selector(CSceneCategorySelect::multiButtonCallback));
    CKvButton* arrows[2] = {
        CKvButton::createWithFile(ButtonPath("btn_arrow_left", "_up.png").c_str(),
                                  ButtonPath("btn_arrow_left", "_down.png").c_str(),
                                  ButtonPath("btn_arrow_left", "_disabled.png").c_str(), this,
                                  menu_selector(CSceneCategorySelect::multiButtonCallback)),
        CKvButton::createWithFile(ButtonPath("btn_arrow_right", "_up.png").c_str(),
                                  ButtonPath("btn_arrow_right", "_down.png").c_str(),
                                  ButtonPath("btn_arrow_right", "_disabled.png").c_str(), this,
                                  menu_selector(CSceneCategorySelect::multiButtonCallback))};
    // All four buttons are created before this one test, so none is positioned or added to the
    // menu unless the whole set is there.
    if (!menuButton || !challenge || !arrows[0] || !arrows[1])
    {
        KvReport("the category list cannot be shown: a button picture is missing");
        return false;
    }
    KvSetNodePosAnchorScaleContentXX(menuButton, 0, 1024, 0.f, 0.f, 1.f);
    // The bounce gets the same factor as the button's drawn scale; if the two differed, the button
    // would change size when it bounces.
    menuButton->setBounceNormalScale(csx);
    menuButton->setBouncing(true);
    menuButton->setTag(kTagCategoryMenu);
    m_pMenu->addChild(menuButton, 10);

    challenge->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    challenge->setScale(csx);
    challenge->setPosition(BottomLeftPoint(640.f, 100.f));
    challenge->setTag(kTagDailyChallenge);
    // Starts disabled, so the first countdown check shows the animation when it is due.
    challenge->setEnabled(false);
    m_pMenu->addChild(challenge, 10);
    m_pChallengeButton = challenge;

    const int arrowX[2] = {64, 704};
    const int arrowTag[2] = {kTagPagePrevious, kTagPageNext};
    for (int i = 0; i < 2; ++i)
    {
        KvSetNodePosAnchorScaleContentXX(arrows[i], arrowX[i], 416, 0.5f, 0.5f, 1.f);
        arrows[i]->setBounceNormalScale(csx);
        arrows[i]->setBouncing(true);
        arrows[i]->setTag(arrowTag[i]);
        m_pMenu->addChild(arrows[i], 10);
    }

    m_pChallengeAnim = CKvSpriteAnimation::create("btn_daily_challenge_animated.plist", true, false);
    if (!m_pChallengeAnim)
    {
        KvReport("the category list cannot be shown: btn_daily_challenge_animated.plist is missing");
        return false;
    }
    m_pChallengeAnim->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_pChallengeAnim->setScale(csx);
    m_pChallengeAnim->setPosition(BottomLeftPoint(640.f, 100.f));
    // The loop is started here once and then hidden. From now on the code just switches
    // visibility, so showing the animation needs no new play call.
    m_pChallengeAnim->play(kKvSpriteAnimPlayLoop, 15, -1);
    m_pChallengeAnim->setVisible(false);
    addChild(m_pChallengeAnim, 201);

    // The cards are added to m_pMenu, so this has to come after the menu is created.
    if (!CreateCategoryButtons() || !CreateCoinBalance())
        return false;

    m_pCountdownLabel = CentredLabel("", "futura_condensed_bold_white_36_shadow_black_4.fnt");
    if (!m_pCountdownLabel)
    {
        KvReport("the category list cannot be shown: its font is missing");
        return false;
    }
    m_pCountdownLabel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_pCountdownLabel->setScale(VeRev::g_fCommonScaleX);
    // In the waiting button's well, under its words (the button is 208 by 168 at (640, 100)).
    m_pCountdownLabel->setPosition(BottomLeftPoint(640.f, 58.f));
    m_pCountdownLabel->setVisible(false);
    addChild(m_pCountdownLabel, 201);

    // Both calls need everything above in place: the first sets the challenge button, animation
    // and countdown by the clock, the second hides the cards that are not on the current page and
    // sets the arrows.
    UpdateChallenge();
    UpdateButtonLocks();
    setKeypadEnabled(true);
    setNavigationEnabled(true); // for the page turns of the arrow keys
    setSwallowsTouches(false);
    setTouchEnabled(true); // for the wheel, and a tap on the first-time bubble
    return true;
}

// Builds the cards of all pages at once. Cards that share a place lie on top of each other until
// UpdateButtonLocks shows those of the current page and hides the rest.
bool CSceneCategorySelect::CreateCategoryButtons()
{
    for (int k = 1; k <= kNumPhraseCategories; ++k)
    {
        // Two numberings run side by side: k from 1 for the game's category arrays, i from 0 for
        // pictures, tags and places. Mixing them up shifts a card to its neighbour's data.
        const int i = k - 1;
        const char* base = kCategoryButtons[i];
        CKvButton* button = CKvButton::createWithFile(
            ButtonPath(base, "_up.png").c_str(), ButtonPath(base, "_down.png").c_str(), this,
            menu_selector(CSceneCategorySelect::multiButtonCallback));
        if (!button)
        {
            KvReport("the category list cannot be shown: %s_up.png or _down.png is missing", base);
            return false;
        }
        // The remainder picks the place on the page. With four places, category 6 has i = 5, and 5
        // % 4 = 1 is the upper right one; UpdateButtonLocks finds its page as 5 / 4 = 1, the
        // second page.
        const SDesignPoint& place = kCardPlaces[i % kCategoriesPerPage];
        KvSetNodePosAnchor(button, place.x, place.y, 0.5f, 0.5f);
        button->setScale(VeRev::g_fContentScaleX);
        button->setBounceNormalScale(VeRev::g_fContentScaleX);
        button->setTag(kTagCategoryFirst + i);

        const int highest = GetHighestLevelCompleted(k);
        const int levels = g_nMaxLevelPerCategory[k];
        eng::Node* mark = nullptr;
        // The highest completed level counts from 0, so the level to play next, counted from 1, is
        // highest + 2. With 20 levels and highest = 4 the card says "6/20"; at highest = 19 all
        // are done and the check mark takes its place.
        if (highest < levels - 1)
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%d/%d", highest + 2, levels);
            mark = CentredLabel(text, "futura_condensed_bold_white_28.fnt");
            if (mark)
                mark->setTag(kTagCategoryProgressFirst + i);
        }
        else
        {
            mark = CKvSprite::create(ImagePath("checkmark_icon.png").c_str());
        }
        CKvSprite* lock = CKvSprite::create(ImagePath("lock_icon.png").c_str());
        if (!mark || !lock)
        {
            KvReport("the category list cannot be shown: its font, checkmark_icon.png or lock_icon.png is "
                     "missing");
            return false;
        }
        // Only the text label was given the progress tag, so the tag tells the two marks apart
        // here: 130 for the text, 132 for the check mark. UpdateButtonLocks finds the mark by the
        // same tag, so it leaves a check mark alone.
        CardChild(button, mark, 202.f, mark->getTag() == kTagCategoryProgressFirst + i ? 130.f : 132.f, 201);
        lock->setTag(kTagCategoryLockFirst + i);
        CardChild(button, lock, 192.f, 150.f, 110);
        // The burst exists only on cards that are new when the screen is built. UpdateButtonLocks
        // can hide it later but cannot add one.
        if (g_bNewCategory[k])
        {
            CKvSprite* burst = CKvSprite::create(ImagePath("starburst_new_category.png").c_str());
            if (!burst)
            {
                KvReport("the category list cannot be shown: starburst_new_category.png is missing");
                return false;
            }
            burst->setTag(kTagCategoryNewFirst + i);
            CardChild(button, burst, 52.f, 150.f, 110);
        }
        m_pMenu->addChild(button, 10);
        // A locked card stays enabled because pressing it is what opens the unlock popup; it just
        // does not bounce.
        button->setEnabled(true);
        button->setBouncing(g_bCategoryUnlocked[k]);
    }
    return true;
}

// Builds the plate and puts the amount on it as a child, so the label's position and fitted width
// are in the plate's own units.
bool CSceneCategorySelect::CreateCoinBalance()
{
    CKvSprite* plate = CKvSprite::create(ImagePath("category_coins.png").c_str());
    m_pCoinsLabel = CentredLabel("", "futura_condensed_bold_white_32_shadow_black_2.fnt");
    if (!plate || !m_pCoinsLabel)
    {
        KvReport("the category list cannot be shown: category_coins.png or its font is missing");
        return false;
    }
    // Hangs from the top edge in the margin above the cards, between their two columns.
    KvSetNodePosAnchorScaleContentXX(plate, 384, 2, 0.5f, 1.f, 1.f);
    addChild(plate, 150);
    static const eng::Color3B kGold = {255, 199, 3};
    m_pCoinsLabel->setColor(kGold);
    CardChild(plate, m_pCoinsLabel, 170.f, 27.f, 1);
    m_pCoinsPlate = plate;
    // The label was created empty; this fills in the first amount.
    UpdateCoins();
    return true;
}

// Has to be called after g_nNumCoins changes while the screen is up, as the unlock does; nothing
// here refreshes the amount by itself.
void CSceneCategorySelect::UpdateCoins()
{
    if (!m_pCoinsLabel)
        return;
    char text[32];
    VeRev::StrFormatValueWithCommas(text, g_nNumCoins);
    if (m_pCoinsLabel->getString() != text)
        m_pCoinsLabel->setString(text);
    KvFitNodeWidth(m_pCoinsLabel, 1.f, 228.f); // the plate's well, in its own units
}

// Takes a category number from 1 and returns null for one out of range. Category 3 is looked up
// under kTagCategoryFirst + 2.
eng::MenuItem* CSceneCategorySelect::GetCategoryButton(int category) const
{
    if (!m_pMenu || category < 1 || category > kNumPhraseCategories)
        return nullptr;
    return dynamic_cast<eng::MenuItem*>(m_pMenu->getChildByTag(kTagCategoryFirst + category - 1));
}

// ------------------------------------------------------------------ entering

void CSceneCategorySelect::onEnter()
{
    CSceneStatus::onEnter();
    SetReturnState(eCategoryState::TutorialEnter);
    // Until one category is open the bubble explains how to open one, on every entry.
    if (!AnyCategoryUnlocked())
        g_bSeenTutorial[kSeenCategoryTutorial] = false;
}

void CSceneCategorySelect::onExit()
{
    CSceneStatus::onExit();
}

void CSceneCategorySelect::update(float dt)
{
    // Runs on each update whatever the state, so the countdown keeps ticking behind a popup or the
    // bubble, and the button is up to date before the state code in the base class runs.
    UpdateChallenge();
    if (m_fWheelPause > 0.f)
        m_fWheelPause -= dt;
    CSceneStatus::update(dt);
}

void CSceneCategorySelect::UpdateDerivedState(int32_t state, float dt)
{
    // Handles just the states this screen adds; any other value falls through without effect.
    switch (static_cast<eCategoryState>(state))
    {
    case eCategoryState::TutorialEnter:
        OnStateTutorialEnter(dt);
        break;
    case eCategoryState::Tutorial:
        OnStateTutorial(dt);
        break;
    case eCategoryState::LockedPopupEnter:
        OnStateLockedPopupEnter(dt);
        break;
    case eCategoryState::LockedPopup:
        OnStateLockedPopup(dt);
        break;
    case eCategoryState::LockedPopupExit:
        OnStateLockedPopupExit(dt);
        break;
    }
}

// ------------------------------------------------------------ locks and pages

void CSceneCategorySelect::UpdateButtonLocks()
{
    // Brings the cards and arrows in line with m_nPage, g_bCategoryUnlocked and g_bNewCategory. It
    // must run after any of these change, and after a call that enables the whole menu, or cards
    // of other pages would take presses.
    if (!m_pMenu)
        return;
    for (eng::Node* child : m_pMenu->getChildren())
    {
        eng::MenuItem* item = dynamic_cast<eng::MenuItem*>(child);
        if (!item)
            continue;
        const int tag = item->getTag();
        if (tag >= kTagCategoryFirst && tag < kTagCategoryFirst + kNumPhraseCategories)
        {
            const int i = tag - kTagCategoryFirst;
            const int k = i + 1;
            const bool unlocked = g_bCategoryUnlocked[k];
            // Looking the marks up by tag allows for cards that lack one: a finished category has
            // no progress label, and one that was not new has no burst.
            if (eng::Node* lock = item->getChildByTag(kTagCategoryLockFirst + i))
                lock->setVisible(!unlocked);
            if (eng::Node* burst = item->getChildByTag(kTagCategoryNewFirst + i))
                burst->setVisible(g_bNewCategory[k]);
            if (eng::Node* progress = item->getChildByTag(kTagCategoryProgressFirst + i))
                progress->setVisible(unlocked);
            // Being enabled follows the page alone, while the bounce also needs the category to be
            // open.
            const bool shown = i / kCategoriesPerPage == m_nPage;
            CKvButton* button = dynamic_cast<CKvButton*>(item);
            if (button)
                button->setBouncing(shown && unlocked);
            item->setEnabled(shown);
            item->setVisible(shown);
        }
        else if (tag == kTagPagePrevious)
        {
            // The arrows go off at the first and the last page, matching the range TurnPage
            // accepts.
            item->setEnabled(m_nPage >= 1);
        }
        else if (tag == kTagPageNext)
        {
            item->setEnabled(m_nPage < kLastCategoryPage);
        }
    }
}

// The one place that changes the page, shared by arrows, wheel and keys. A page out of range, or
// the current one, returns false with no sound, so callers may pass m_nPage + 1 or - 1 unchecked.
bool CSceneCategorySelect::TurnPage(int page)
{
    if (page < 0 || page > kLastCategoryPage || page == m_nPage)
        return false;
    PlaySound(kSoundClick1);
    m_nPage = page;
    UpdateButtonLocks();
    return true;
}

bool CSceneCategorySelect::ccScrollWheel(const eng::Vec2&, float notches)
{
    // Pages turn only while the cards take taps, and not faster than the eye follows.
    if (!(IsState(eStatusState::Idle) || IsState(eCategoryState::Tutorial)) || IsPopupShown())
        return false;
    // Notches that arrive during the pause are taken but not added to m_fWheelTurn.
    if (m_fWheelPause > 0.f)
        return true;
    // A whole notch turns a page (a touchpad's small steps add up to one); toward the player
    // goes on, as a page scrolls down.
    m_fWheelTurn += notches;
    // Three steps of -0.4 add up to -0.4, -0.8, then -1.2: the third one turns to the next page.
    // The sum then restarts at 0, so the extra -0.2 is not carried over.
    if (std::fabs(m_fWheelTurn) < 1.f)
        return true;
    const bool onward = m_fWheelTurn < 0.f;
    m_fWheelTurn = 0.f;
    // The pause starts only after a real turn. Scrolling past the first or last page clears the
    // sum but leaves the wheel free to turn back at once.
    if (TurnPage(onward ? m_nPage + 1 : m_nPage - 1))
        m_fWheelPause = kWheelPageSeconds;
    return true;
}

// Accepts keys under the same conditions as the wheel. At the first or last page TurnPage's false
// is passed on, so the key counts as unused.
bool CSceneCategorySelect::navKeyUnused(eng::NavKey key)
{
    if (!(IsState(eStatusState::Idle) || IsState(eCategoryState::Tutorial)) || IsPopupShown())
        return false;
    if (key == eng::NavKey::Right)
        return TurnPage(m_nPage + 1);
    if (key == eng::NavKey::Left)
        return TurnPage(m_nPage - 1);
    return false;
}

// ------------------------------------------------------------ daily challenge

void CSceneCategorySelect::UpdateChallenge()
{
    // The time is read once and used throughout, so the comparison and the remaining time agree.
    // Both values are unsigned: without the test below, a clock behind the last challenge would
    // wrap to a huge difference and open the challenge.
    const uint32_t now = KvGetTimeInSeconds();
    const uint32_t last = g_dwLastChallengeTime;
    if (now < last || !m_pChallengeButton)
        return; // a clock set back leaves the button and the countdown as they are
    if (now - last < kDailyChallengePeriod)
    {
        if (m_pChallengeAnim)
            m_pChallengeAnim->setVisible(false);
        m_pChallengeButton->setEnabled(false);
        // Seconds left, from the full period down to 1; at 0 the branch is no longer taken. 3725
        // seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds, shown as "01:02:05".
        const uint32_t r = last + kDailyChallengePeriod - now;
        char text[40];
        std::snprintf(text, sizeof(text), "%02u:%02u:%02u", r / 3600, (r % 3600) / 60, r % 60);
        if (m_pCountdownLabel)
        {
            // This runs each update but the text changes once a second, so the label is set and
            // fitted again only when it differs.
            if (m_pCountdownLabel->getString() != text)
            {
                m_pCountdownLabel->setString(text);
                KvFitNodeWidth(m_pCountdownLabel, VeRev::g_fCommonScaleX,
                               kCountdownWidth * VeRev::g_fPosScaleX);
            }
            m_pCountdownLabel->setVisible(true);
        }
        return;
    }
    // An enabled button means the switch was already made, so the steps below run once when the
    // wait ends.
    if (m_pChallengeButton->isEnabled())
        return;
    if (m_pChallengeAnim)
        m_pChallengeAnim->setVisible(true);
    m_pChallengeButton->setEnabled(true);
    if (m_pCountdownLabel)
    {
        m_pCountdownLabel->setString("");
        m_pCountdownLabel->setVisible(false);
    }
}

// ------------------------------------------------------------------- buttons

void CSceneCategorySelect::EnableAllButtons()
{
    // The challenge's availability by the clock now, so its button does not go off for a
    // frame when the screen comes in.
    const uint32_t now = KvGetTimeInSeconds();
    // With the clock behind the last challenge, m_bChallengeAvailable keeps its previous value.
    if (now >= g_dwLastChallengeTime)
        m_bChallengeAvailable = now - g_dwLastChallengeTime >= kDailyChallengePeriod;
    // The whole menu comes first, then the exceptions: the challenge button by its availability,
    // and the cards and arrows by page. In the other order the first call would override them.
    KvSetMenuEnabled(m_pMenu, true);
    if (m_pChallengeButton)
        m_pChallengeButton->setEnabled(m_bChallengeAvailable);
    if (m_pChallengeAnim)
        m_pChallengeAnim->setVisible(m_bChallengeAvailable);
    UpdateButtonLocks();
}

void CSceneCategorySelect::DisableAllButtons()
{
    KvSetMenuEnabled(m_pMenu, false);
}

void CSceneCategorySelect::multiButtonCallback(eng::Ref* sender)
{
    const int tag = TagOf(sender);
    // Handed on before the state test below, because the news and update popups run in states that
    // test would turn away. The range check relies on these tags being numbered without foreign
    // ones between them.
    if (tag >= kTagNewsGo && tag <= kTagUpdateClose)
    {
        // The status popups answer in their own states (news, update).
        CSceneStatus::multiButtonCallback(sender);
        return;
    }
    // Presses in other states, such as while a popup is closing or the screen is leaving, are
    // ignored. LockedPopup has to be let through because the popup's own buttons report here as
    // well.
    if (!IsState(eStatusState::Idle) && !IsState(eCategoryState::Tutorial) &&
        !IsState(eCategoryState::LockedPopup))
        return;
    if (tag >= kTagCategoryFirst && tag < kTagCategoryFirst + kNumPhraseCategories)
    {
        CancelTutorial();
        PlaySound(kSoundClick1);
        // Set before the state changes, since CreateLockedPopup takes the name from it and the
        // unlock button uses it to know which category to open.
        g_nCurrentCategory = tag - kTagCategoryFirst + 1;
        if (g_bCategoryUnlocked[g_nCurrentCategory])
            LeaveFor(CreateScene(eScene::LevelSelect), 0.2f, "the level map");
        else
            SetState(eCategoryState::LockedPopupEnter);
        return;
    }
    switch (tag)
    {
    case kTagCategoryMenu:
        PlaySound(kSoundClick2);
        SetState(eStatusState::SettingsEnter);
        break;
    case kTagDailyChallenge:
        PlaySound(kSoundClick3);
        // The daily challenge costs no life.
        LeaveFor(CreateGameScene(0, g_nDailyChallengeSolved, -1), 0.f, "the daily challenge");
        break;
    case kTagPagePrevious:
        TurnPage(m_nPage - 1);
        break;
    case kTagPageNext:
        TurnPage(m_nPage + 1);
        break;
    case kTagCategoryUnlock:
        PlaySound(kSoundClick2);
        // The coins are tested when the button is pressed, as the popup opens whether or not they
        // suffice. The range test protects the array writes below.
        if (g_nNumCoins >= kCategoryUnlockPrice && g_nCurrentCategory >= 1 &&
            g_nCurrentCategory <= kNumPhraseCategories)
        {
            CancelTutorial();
            g_nNumCoins -= kCategoryUnlockPrice;
            g_bCategoryUnlocked[g_nCurrentCategory] = true;
            g_bNewCategory[g_nCurrentCategory] = false;
            if (g_pAnalytics)
                g_pAnalytics->logEventWithParam("Category", "Unlocked", g_pMapImageFiles[g_nCurrentCategory]);
            // Coins and flags are all changed by now, so the cards, the plate and the save that
            // follows see the same finished purchase.
            UpdateButtonLocks();
            UpdateCoins();
            SaveGame(); // a save that fails is named and shown by the saved game itself
        }
        else if (IsState(eCategoryState::LockedPopup))
        {
            // The popup closes as it would; the notice says why nothing was unlocked.
            const char* name = CCategories::GetInstance()->GetCategoryName(g_nCurrentCategory);
            PostNotEnoughCoins(eCoinsFor::Unlock, name ? name : "this category", kCategoryUnlockPrice);
        }
        // Bought or not, the popup closes: LockedPopupExit takes it down and goes on to this
        // return state, which enables the buttons again.
        SetReturnState(eCategoryState::TutorialEnter);
        SetState(eCategoryState::LockedPopupExit);
        break;
    case kTagCategoryUnlockClose:
        // Closing without having opened any category makes the bubble due again, and the return to
        // TutorialEnter below then shows it.
        if (!AnyCategoryUnlocked())
            g_bSeenTutorial[kSeenCategoryTutorial] = false;
        PlaySound(kSoundClick2);
        SetReturnState(eCategoryState::TutorialEnter);
        SetState(eCategoryState::LockedPopupExit);
        break;
    default:
        break;
    }
}

void CSceneCategorySelect::keyBackClicked()
{
    // The settings overlay has the back key while it is open; a screen on its way out
    // does not leave twice.
    if (IsState(eStatusState::Settings) || IsState(eStatusState::Leaving))
        return;
    // The first-time bubble is put away first, as a tap on it would.
    if (IsTutorialDismissable())
    {
        CancelTutorial();
        return;
    }
    // The menu is created before the state changes. Had Leaving been set first, a failure would
    // leave this screen up but ignoring its buttons.
    eng::Scene* menu = CreateScene(eScene::Menu);
    if (!menu)
    {
        KvReport("the main menu cannot be opened; the category list stays");
        return;
    }
    SetState(eStatusState::Leaving);
    eng::Director::getInstance()->replaceScene(menu);
}

// The caller creates the next scene before this call, so a null leaves the state untouched and the
// list usable. The text in what serves only for the report.
void CSceneCategorySelect::LeaveFor(eng::Scene* next, float fadeSeconds, const char* what)
{
    if (!next)
    {
        KvReport("%s cannot be opened; the category list stays", what);
        return;
    }
    // Leaving is not among the states multiButtonCallback accepts, so a second press during the
    // fade cannot start another scene change.
    SetState(eStatusState::Leaving);
    // A time of zero takes the plain replacement without a fade, as for the daily challenge; the
    // level map passes 0.2 seconds.
    if (fadeSeconds > 0.f)
        eng::Director::getInstance()->replaceScene(next, fadeSeconds);
    else
        eng::Director::getInstance()->replaceScene(next);
}

// ---------------------------------------------------------------- tutorial

void CSceneCategorySelect::OnStateTutorialEnter(float)
{
    // This state is also the way back from the unlock popup, so it undoes the DisableAllButtons
    // done when that opened.
    EnableAllButtons();
    m_nTutorialStep = 0;
    m_pTutorialNode = nullptr;
    m_pTutorialParent = nullptr;
    SetState(eCategoryState::Tutorial);
}

void CSceneCategorySelect::OnStateTutorial(float)
{
    // One step per call: 0 shows the bubble if due, 1 waits until it is gone, 2 enables the
    // buttons, 3 moves on to idle. With no bubble due, the fourth call reaches IdleEnter.
    switch (m_nTutorialStep)
    {
    case 0:
        if (!g_bSeenTutorial[kSeenCategoryTutorial])
            ShowTutorialBubble();
        m_nTutorialStep = 1;
        break;
    case 1:
        // The bubble goes only when a card or the unlock button is pressed.
        if (!m_pTutorialNode)
            m_nTutorialStep = 2;
        break;
    case 2:
        EnableAllButtons();
        m_nTutorialStep = 3;
        break;
    default:
        if (!m_pTutorialNode)
            SetState(eStatusState::IdleEnter);
        break;
    }
}

// The first-time bubble: how to open a category, low in the middle over the lower cards.
// Shown while g_bSeenTutorial says it is due (onEnter makes it due again until a category is
// open) and recorded at once, so a restart does not show it again.
void CSceneCategorySelect::ShowTutorialBubble()
{
    // Removes a bubble still standing, so there are never two with just one of them tracked.
    CancelTutorial();
    eng::Node* bubble = CreateTextTutorial(
        "Tap a category to\nunlock it.  Use the\nblue arrows to see\nmore categories.", 0, false);
    // On failure m_pTutorialNode stays null, so the steps run on to idle without waiting. The seen
    // flag is not set either, so the bubble is tried again the next time the tutorial starts.
    if (!bubble)
    {
        KvReport("the category list's first-time bubble cannot be shown: its picture is missing");
        return;
    }
    bubble->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    bubble->setScale(VeRev::g_fContentScaleX);
    KvSetNodePosAnchor(bubble, 384, 878, 0.5f, 0.5f);
    addChild(bubble, 2000);
    // OnStateTutorial waits on this pointer, and CancelTutorial needs both it and the parent to
    // take the bubble down.
    m_pTutorialNode = bubble;
    m_pTutorialParent = this;
    g_bSeenTutorial[kSeenCategoryTutorial] = true;
    SaveGame(); // a save that fails is named and shown by the saved game itself
}

bool CSceneCategorySelect::IsTutorialDismissable() const
{
    // The back key and a touch share this test, so neither can remove the bubble while a popup is
    // shown or in states other than idle and tutorial.
    return m_pTutorialNode && (IsState(eStatusState::Idle) || IsState(eCategoryState::Tutorial)) &&
           !IsPopupShown();
}

bool CSceneCategorySelect::ccTouchBegan(eng::Touch* touch, eng::Event*)
{
    // The buttons have had the touch first; one on the bubble itself puts it away.
    if (!touch || !IsTutorialDismissable() || !IsPointOnBubble(m_pTutorialNode, touch->getLocation()))
        return false;
    CancelTutorial();
    return true;
}

// May be called with no bubble up; it then just clears the pointers. Clearing m_pTutorialNode is
// what lets the waiting tutorial step go on.
void CSceneCategorySelect::CancelTutorial()
{
    if (m_pTutorialNode && m_pTutorialParent)
        m_pTutorialParent->removeChild(m_pTutorialNode, true);
    m_pTutorialNode = nullptr;
    m_pTutorialParent = nullptr;
}

// --------------------------------------------------------------------- idle

void CSceneCategorySelect::OnStateIdleEnter(float)
{
    // The buttons are set once on the way in; Idle itself then looks after the challenge button
    // alone.
    EnableAllButtons();
    SetState(eStatusState::Idle);
}

void CSceneCategorySelect::OnStateIdle(float)
{
    // No rate prompt on this screen: only the daily challenge's availability is watched.
    const uint32_t now = KvGetTimeInSeconds();
    if (now < g_dwLastChallengeTime)
        return;
    // Besides the button, this keeps m_bChallengeAvailable current, which EnableAllButtons falls
    // back on when the clock is behind.
    m_bChallengeAvailable = now - g_dwLastChallengeTime >= kDailyChallengePeriod;
    if (m_pChallengeButton && m_pChallengeButton->isEnabled() != m_bChallengeAvailable)
    {
        if (m_pChallengeAnim)
            m_pChallengeAnim->setVisible(m_bChallengeAvailable);
        m_pChallengeButton->setEnabled(m_bChallengeAvailable);
    }
}

// ------------------------------------------------------------ unlock popup

void CSceneCategorySelect::OnStateLockedPopupEnter(float)
{
    // The list's buttons go off before the popup is built; both ways out of here lead back through
    // TutorialEnter, which enables them again.
    DisableAllButtons();
    if (!CreateLockedPopup())
    {
        // Without its buttons the popup could never be left: the list comes back.
        DestroyLockedPopup();
        // Creation may have stopped halfway, which is why the popup is taken down before this
        // report and the return to the list.
        KvReport("the unlock popup cannot be shown: a picture or font is missing");
        SetState(eCategoryState::TutorialEnter);
        return;
    }
    PlaySound(kSoundSwooshIn);
    m_popup.SlideIn();
    SetReturnState(eCategoryState::TutorialEnter);
    SetState(eCategoryState::LockedPopup);
}

void CSceneCategorySelect::OnStateLockedPopup(float)
{
    m_popup.Update();
}

void CSceneCategorySelect::OnStateLockedPopupExit(float)
{
    DestroyLockedPopup();
    // The return state was set on opening and again by the button that closed the popup; here it
    // is TutorialEnter in both cases.
    SetState(GetReturnState());
}

// Builds the popup for g_nCurrentCategory and returns false at the first piece that fails, leaving
// the rest to DestroyLockedPopup. The coin amount is read once here and is not refreshed while the
// popup is open.
bool CSceneCategorySelect::CreateLockedPopup()
{
    if (!m_popup.Create(this, 192, 1999))
        return false;
    const char* name = CCategories::GetInstance()->GetCategoryName(g_nCurrentCategory);
    char message[160];
    std::snprintf(message, sizeof(message), "%s is locked\nUnlock for %d coins",
                  name ? name : "This category", kCategoryUnlockPrice);
    char coins[16];
    std::snprintf(coins, sizeof(coins), "%d", g_nNumCoins);
    char price[16];
    std::snprintf(price, sizeof(price), "%d", kCategoryUnlockPrice);
    static const eng::Color3B kGold = {255, 199, 3};
    // The && chain stops at the first failure, so later pieces are not attempted. Heights in the
    // layer order run from the window at 10 through pictures at 20 to text at 40.
    const bool built =
        m_popup.AddPicture("window_purple.png", 384.f, 512.f, 10) &&
        m_popup.AddPicture("window_text_category_locked.png", 384.f, 636.f, 20) &&
        m_popup.AddPicture("window_your_coins.png", 255.f, 340.f, 20) &&
        m_popup.AddLabel(message, "futura_condensed_bold_white_36_shadow_black_4.fnt", 384.f, 464.f, 40,
                         nullptr) &&
        FitCoinWell(m_popup.AddLabel(coins, "futura_condensed_bold_white_48_shadow_black_4.fnt", 275.f, 322.f,
                                     40, &kGold));
    // Null both when an earlier piece failed and when the button itself did, so the single test
    // below covers the two cases.
    CKvButton* unlock = built ? m_popup.AddButton("btn_buy_coins", kTagCategoryUnlock, 486.f, 340.f, this,
                                                  menu_selector(CSceneCategorySelect::multiButtonCallback))
                              : nullptr;
    // The price is attached to the unlock button, so its position (172, 58) is measured on the
    // button and not on the screen.
    if (!unlock ||
        !m_popup.AddLabel(price, "futura_condensed_bold_white_72_shadow_black_4.fnt", 172.f, 58.f, 140,
                          nullptr, unlock) ||
        !m_popup.AddButton("btn_x", kTagCategoryUnlockClose, 632.f, 798.f, this,
                           menu_selector(CSceneCategorySelect::multiButtonCallback), 1.f))
        return false;
    // Set only once the popup is complete; from here on the wheel, the arrow keys and dismissing
    // the bubble are blocked.
    SetPopupShown(true);
    return true;
}

void CSceneCategorySelect::DestroyLockedPopup()
{
    // Also runs after a failed creation, when the flag was not yet set, so clearing it must not
    // depend on the popup having been shown.
    SetPopupShown(false);
    m_popup.Destroy();
}
