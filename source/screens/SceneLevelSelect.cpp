// The level map: its layout tables, building the map, the bar and the level buttons, the
// drifting floaters, lives and their timer, dragging, the fling and the wheel, the keyboard
// cursor, the three popups, the first-time bubbles and the ways out.
#include "screens/SceneLevelSelect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Categories.h"
#include "CoinsNotice.h"
#include "Globals.h"
#include "KvButton.h"
#include "KvFireworks.h"
#include "KvLog.h"
#include "KvRandom.h"
#include "KvScreen.h"
#include "KvSound.h"
#include "KvSprite.h"
#include "KvSpriteAnimation.h"
#include "KvUtils.h"
#include "Rules.h"
#include "TutorialBubbles.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Navigation.h"
#include "engine/Touch.h"
#include "AssetPaths.h"
#include "screens/SceneTable.h"

namespace
{

const int kSoundClick1 = 2;
const int kSoundClick2 = 3;
const int kSoundClick3 = 4;
const int kSoundSwooshIn = 9;
// The fling loses 5 % of its speed every 60th of a second and stops under a point a second.
const float kFlingKeep = 0.95f;
const float kFlingStop = 1.f;
const float kFlingMaxSpeed = 6000.f; // design units a second
// A press must move this far (design units) before it drags the map instead of tapping.
const float kDragSlop = 10.f;
// The speed of a release is the finger's over its last tenth of a second.
const float kFlingWindow = 0.1f;
// One wheel notch starts a glide of about 120 design units.
const float kWheelSpeedPerNotch = 360.f;
// The category-complete popup's fireworks: over its window, under its words and buttons.
const int kFireworksZ = 5;
// The next level's glow, larger than the button it lies under.
const float kGlowScale = 1.75f;
// Height of the top bar (design units, horizontal scale): touches there are the bar's.
const float kBarHeight = 96.f;
// The bar's numbers, centred in their wells between the icons (design units): every value they
// can show (coins to 999,999,999, any score, the timer's "15:00" and "  Full") is
// scaled down where it would be wider than its well.
const float kBarCoinsX = 138.f;
const float kBarCoinsWidth = 128.f;
const float kBarTimerX = 364.f;
const float kBarTimerWidth = 84.f;
const float kBarScoreX = 650.f;
const float kBarScoreWidth = 190.f;

// A bar label at the common scale, or smaller to fit width design units.
void FitBarLabel(eng::Node* label, float width)
{
    KvFitNodeWidth(label, VeRev::g_fCommonScaleX, width * VeRev::g_fPosScaleX);
}

// The next level's button pulses up to this size; the gear's (the engine button's default)
// up to its own. A level kept clear of the bar and the gear has this much room besides.
const float kLevelBounceGrow = 1.15f;
const float kGearPulseGrow = 1.05f;
const float kLevelClearance = 4.f;

const int kLevelPositions30[30][2] = {
    {68, 1869},  {188, 1842}, {304, 1810}, {420, 1769}, {524, 1716}, {604, 1646}, {609, 1547}, {536, 1469},
    {445, 1412}, {340, 1360}, {246, 1306}, {165, 1233}, {150, 1128}, {241, 1056}, {350, 1003}, {453, 949},
    {541, 892},  {590, 806},  {555, 709},  {470, 651},  {366, 602},  {263, 551},  {182, 488},  {125, 400},
    {165, 307},  {254, 234},  {350, 175},  {453, 124},  {564, 80},   {676, 41}};

const int kLevelPositions60[60][2] = {
    {82, 3930},  {188, 3890}, {304, 3858}, {420, 3817}, {524, 3764}, {604, 3694}, {609, 3595}, {536, 3517},
    {445, 3460}, {340, 3408}, {246, 3354}, {165, 3281}, {150, 3176}, {241, 3104}, {350, 3051}, {453, 2997},
    {541, 2940}, {590, 2854}, {555, 2757}, {470, 2699}, {366, 2650}, {263, 2599}, {182, 2536}, {125, 2448},
    {165, 2355}, {254, 2282}, {350, 2223}, {453, 2172}, {564, 2128}, {676, 2089}, {686, 1920}, {574, 1878},
    {460, 1844}, {350, 1802}, {244, 1750}, {162, 1676}, {158, 1576}, {228, 1508}, {320, 1448}, {424, 1394},
    {512, 1336}, {596, 1266}, {610, 1160}, {520, 1086}, {416, 1034}, {308, 982},  {222, 920},  {182, 836},
    {214, 744},  {296, 686},  {400, 638},  {500, 586},  {586, 520},  {638, 424},  {596, 338},  {512, 268},
    {416, 206},  {308, 154},  {196, 110},  {84, 62}};

// Design units the map is moved down when that level is the next one to play.
const int kLevelScroll30[30] = {0,   0,   0,    0,    0,    0,    0,    0,    78,   112,
                                184, 274, 344,  432,  494,  538,  596,  682,  780,  838,
                                886, 938, 1000, 1024, 1024, 1024, 1024, 1024, 1024, 1024};
const int kLevelScroll60[60] = {0,    0,    0,    0,    0,    0,    2,    66,   130,  170,  222,  296,
                                404,  468,  516,  580,  626,  724,  816,  878,  928,  968,  1028, 1122,
                                1212, 1290, 1342, 1400, 1436, 1476, 1646, 1710, 1746, 1786, 1840, 1908,
                                2012, 2080, 2140, 2196, 2254, 2328, 2434, 2504, 2556, 2608, 2668, 2752,
                                2842, 2906, 2954, 3006, 3076, 3150, 3150, 3150, 3150, 3150, 3150, 3150};

const char* const kLevelColours[5] = {"btn_level_unlocked_red", "btn_level_unlocked_orange",
                                      "btn_level_unlocked_green", "btn_level_unlocked_blue",
                                      "btn_level_unlocked_pink"};
const char* const kFloaterPictures[4] = {"map_floater_feather.png", "map_floater_leaf1.png",
                                         "map_floater_leaf2.png", "map_floater_bubble.png"};
const int kFloaterBubble = 3;

int TagOf(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : -1;
}

std::string ButtonPath(const std::string& base, const char* ending)
{
    return ImagePath(("buttons/" + base + ending).c_str());
}

// "stars_2_33.png" and the like for an average of stars x 100.
std::string StarsPicture(const char* prefix, int average)
{
    char name[64];
    if (average % 100 == 0)
        std::snprintf(name, sizeof(name), "%s_%d.png", prefix, average / 100);
    else
        std::snprintf(name, sizeof(name), "%s_%d_%d.png", prefix, average / 100, average % 100);
    return name;
}

const SLevelInfo* LevelRecord(int category, int level)
{
    if (category < 0 || category >= kNumCategorySlots || level < 0 || level >= kLevelSlotsPerCategory)
        return nullptr;
    return &g_sLevelInfo[category * kLevelSlotsPerCategory + level];
}

// The map's level buttons take no touch that starts on the top bar over them.
class CLevelMenu : public eng::Menu
{
public:
    static CLevelMenu* create()
    {
        CLevelMenu* menu = new CLevelMenu();
        return eng::autoreleaseIfInit(menu, menu->initWithArray({}));
    }
    bool ccTouchBegan(eng::Touch* touch, eng::Event* event) override
    {
        const float barBottom = static_cast<float>(VeRev::g_nHeight) -
                                static_cast<float>(KvRound(kBarHeight * VeRev::g_fPosScaleX));
        if (touch && touch->getLocation().y > barBottom)
            return false;
        return eng::Menu::ccTouchBegan(touch, event);
    }
};

} // namespace

CSceneLevelSelect::CSceneLevelSelect() : CSceneStatus(eSettingsBack::CategorySelect, true, false)
{
    InitFloaters();
}

CSceneLevelSelect::~CSceneLevelSelect() = default;

eng::Scene* CSceneLevelSelect::scene()
{
    eng::Scene* scene = eng::Scene::create();
    CSceneLevelSelect* layer = scene ? create() : nullptr;
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CSceneLevelSelect* CSceneLevelSelect::create()
{
    CSceneLevelSelect* layer = new CSceneLevelSelect();
    return eng::autoreleaseIfInit(layer, layer->init());
}

// ------------------------------------------------------------------- building

bool CSceneLevelSelect::init()
{
    const int category = g_nCurrentCategory;
    if (category < 1 || category >= kNumCategories)
    {
        KvReport("category %d has no level map", category);
        return false;
    }
    m_nLevels = g_nMaxLevelPerCategory[category];
    if (m_nLevels > kMapMaxLevels)
    {
        KV_CHECK(m_nLevels <= kMapMaxLevels); // the map holds at most 60 levels
        m_nLevels = kMapMaxLevels;
    }
    const bool tall = m_nLevels > 30;
    m_pPositions = tall ? kLevelPositions60 : kLevelPositions30;
    m_pScroll = tall ? kLevelScroll60 : kLevelScroll30;
    m_nMapScreens = std::max(2, m_nLevels / 15);
    m_nMapTop = m_nMapScreens == 2 ? 0 : 2048;

    m_nHighestCompleted = m_nLevels - 2;
    for (int i = 0; i < m_nLevels; ++i)
    {
        const SLevelInfo* r = LevelRecord(category, i);
        if (!r || !r->IsSolved())
        {
            m_nHighestCompleted = i - 1;
            break;
        }
    }
    const int next = m_nHighestCompleted + 1;
    m_nCursorLevel = next;

    if (!CSceneStatus::init())
        return false;

    const float sx = VeRev::g_fPosScaleX, sy = VeRev::g_fPosScaleY;
    const float height = static_cast<float>(VeRev::g_nHeight);
    m_pMapNode = eng::Node::create();
    if (!m_pMapNode)
        return false;
    m_pMapNode->setScaleX(VeRev::g_fContentScaleX);
    m_pMapNode->setScaleY(VeRev::g_fContentScaleY);
    m_pMapNode->setAnchorPoint(eng::Vec2(0.f, 1.f));
    m_fMapY = height - static_cast<float>(KvRound(static_cast<float>(m_pScroll[next]) * sy));
    m_pMapNode->setPosition(eng::Vec2(static_cast<float>(KvRound(0.f * sx)), m_fMapY));
    addChild(m_pMapNode, 0);

    for (int k = 0; k < m_nMapScreens; ++k)
    {
        char name[96];
        std::snprintf(name, sizeof(name), "maps/map_screen_%s_%d.png", g_pMapImageFiles[category], k + 1);
        CKvSprite* screen = CKvSprite::create(ImagePath(name).c_str());
        if (!screen)
        {
            KvReport("the level map cannot be shown: %s is missing", name);
            return false;
        }
        screen->setAnchorPoint(eng::Vec2(0.f, 1.f));
        screen->setPosition(eng::Vec2(0.f, 1024.f * static_cast<float>(k)));
        m_pMapNode->addChild(screen, 0);
    }

    if (!CreateTopBar() || !CreateLevelButtons())
        return false;
    // The table leaves the last levels under the bar and some under the gear: bring the next
    // one out, so it can always be tapped.
    FitLimitsToLevels();
    ScrollToLevel(next);

    m_pNextLevelGlow = CKvSpriteAnimation::create("fx_particles.plist", true, false);
    if (!m_pNextLevelGlow)
    {
        KvReport("the level map cannot be shown: fx_particles.plist is missing");
        return false;
    }
    m_pNextLevelGlow->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The twinkle is drawn for the booster meter; here it must stand out round a level's
    // button, which is nearly its size.
    m_pNextLevelGlow->setScale(kGlowScale);
    m_pNextLevelGlow->setPosition(LevelPoint(next));
    m_pMapNode->addChild(m_pNextLevelGlow, 5);
    m_pNextLevelGlow->play(kKvSpriteAnimPlayLoop, 30, -1);

    if (!CreateFloaters())
    {
        KvReport("the level map cannot be shown: a floater picture is missing");
        return false;
    }
    // The keyboard cursor: the board's ring, over the level the arrows are on.
    m_pCursor = CKvSprite::create(ImagePath("board_cursor.png").c_str());
    if (m_pCursor)
    {
        m_pCursor->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        m_pCursor->setVisible(false);
        m_pMapNode->addChild(m_pCursor, 1002);
    }
    setKeypadEnabled(true);
    setNavigationEnabled(true);

    UpdateCoins();
    UpdateLives();
    UpdateNextLifeTime();
    return true;
}

eng::Vec2 CSceneLevelSelect::LevelPoint(int level, int dy) const
{
    const int i = std::max(0, std::min(level, m_nLevels - 1));
    return eng::Vec2(static_cast<float>(m_pPositions[i][0]),
                     static_cast<float>(m_nMapTop + 1024 + dy - m_pPositions[i][1]));
}

bool CSceneLevelSelect::CreateTopBar()
{
    const float sx = VeRev::g_fPosScaleX;
    const float height = static_cast<float>(VeRev::g_nHeight);
    // (x, d): d design units below the top edge, measured with the horizontal scale.
    auto barPoint = [sx, height](float x, float d)
    { return eng::Vec2(static_cast<float>(KvRound(x * sx)), height - static_cast<float>(KvRound(d * sx))); };

    m_pBarMenu = eng::Menu::create();
    CKvSprite* dash = CKvSprite::create(ImagePath("map_dash.png").c_str());
    if (!m_pBarMenu || !dash)
    {
        KvReport("the level map cannot be shown: map_dash.png is missing");
        return false;
    }
    m_pBarMenu->setPosition(eng::Vec2(0.f, 0.f));
    addChild(m_pBarMenu, 101);
    dash->setAnchorPoint(eng::Vec2(0.f, 1.f));
    dash->setScale(VeRev::g_fContentScaleX);
    dash->setPosition(eng::Vec2(0.f, height));
    addChild(dash, 100);

    char score[32];
    VeRev::StrFormatValueWithCommas(score, GetCategoryScore(g_nCurrentCategory));
    struct SBarLabel
    {
        eng::BitmapLabel** ppLabel;
        const char* szText;
        float x, d;
    } labels[] = {{&m_pCoinsLabel, "", kBarCoinsX, 48},
                  {&m_pLivesLabel, "", 286, 34},
                  {&m_pScoreLabel, score, kBarScoreX, 48},
                  {&m_pTimerLabel, "", kBarTimerX, 48}};
    for (SBarLabel& l : labels)
    {
        eng::BitmapLabel* label =
            eng::BitmapLabel::create(l.szText, FontPath("cooper_white_32_shadow_black_2.fnt"));
        if (!label)
        {
            KvReport("the level map cannot be shown: cooper_white_32_shadow_black_2.fnt is missing");
            return false;
        }
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label->setScale(VeRev::g_fCommonScaleX);
        label->setAlignment(eng::TextAlignment::Center);
        label->setPosition(barPoint(l.x, l.d));
        addChild(label, 500);
        *l.ppLabel = label;
    }
    FitBarLabel(m_pScoreLabel, kBarScoreWidth);

    m_pMenuButton = CKvButton::createWithFile(ButtonPath("btn_menu", "_up.png").c_str(),
                                              ButtonPath("btn_menu", "_down.png").c_str(), this,
                                              menu_selector(CSceneLevelSelect::multiButtonCallback));
    m_pAddLivesButton = CKvButton::createWithFile(ButtonPath("btn_add", "_up.png").c_str(),
                                                  ButtonPath("btn_add", "_down.png").c_str(), this,
                                                  menu_selector(CSceneLevelSelect::multiButtonCallback));
    if (!m_pMenuButton || !m_pAddLivesButton)
    {
        KvReport("the level map cannot be shown: a button picture is missing");
        return false;
    }
    KvSetNodePosAnchorScaleContentXX(m_pMenuButton, 0, 1024, 0.f, 0.f, 1.f);
    m_pMenuButton->setBounceNormalScale(VeRev::g_fContentScaleX);
    m_pMenuButton->setBouncing(true);
    m_pMenuButton->setTag(kTagMapMenu);
    m_pBarMenu->addChild(m_pMenuButton, 100);
    m_pAddLivesButton->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_pAddLivesButton->setScale(VeRev::g_fContentScaleX);
    m_pAddLivesButton->setPosition(barPoint(447, 48));
    m_pAddLivesButton->setBounceNormalScale(VeRev::g_fContentScaleX);
    m_pAddLivesButton->setBouncing(true);
    m_pAddLivesButton->setTag(kTagMapAddLives);
    m_pAddLivesButton->setVisible(g_nNumLives < kMaxLives); // nothing to add to full lives
    m_pBarMenu->addChild(m_pAddLivesButton, 100);
    return true;
}

bool CSceneLevelSelect::CreateLevelButtons()
{
    m_pLevelMenu = CLevelMenu::create();
    if (!m_pLevelMenu)
        return false;
    m_pLevelMenu->setPosition(eng::Vec2(0.f, 0.f));
    m_pMapNode->addChild(m_pLevelMenu, 10);
    const int category = g_nCurrentCategory;
    for (int i = 0; i < m_nLevels; ++i)
    {
        const SLevelInfo* r = LevelRecord(category, i);
        const bool unlocked = r && r->bUnlocked;
        const std::string colour = kLevelColours[i % 5];
        const std::string up = ButtonPath(colour, "_up.png");
        CKvButton* button = CKvButton::createWithFile(
            up.c_str(), ButtonPath(colour, "_down.png").c_str(),
            unlocked ? up.c_str() : ImagePath("buttons/btn_level_dot_locked.png").c_str(), this,
            menu_selector(CSceneLevelSelect::BtnLevelPickCallback));
        char number[16];
        std::snprintf(number, sizeof(number), "%d", i + 1);
        eng::BitmapLabel* label =
            eng::BitmapLabel::create(number, FontPath("futura_condensed_bold_white_24_shadow_black_2.fnt"));
        if (!button || !label)
        {
            // The map goes on with the levels made so far.
            KvReport("the level map shows levels 1 to %d only: a level button picture or its font is missing",
                     i);
            break;
        }
        button->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        button->setPosition(LevelPoint(i));
        button->setTag(i + 1);
        button->setBounceNormalScale(1.f);
        button->setBounceScale(0.85f, kLevelBounceGrow);
        button->setEnabled(unlocked);
        m_pLevelMenu->addChild(button, 100);
        button->setBouncing(i == m_nHighestCompleted + 1);
        m_aLevelButtons[i] = button;

        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label->setAlignment(eng::TextAlignment::Center);
        label->setPosition(LevelPoint(i, 6));
        label->setVisible(unlocked);
        m_pMapNode->addChild(label, 1000);
        m_aLevelLabels[i] = label;

        if (r && r->IsSolved())
        {
            const std::string stars = StarsPicture("map_level_stars", r->GetAverageStars());
            CKvSprite* sprite = CKvSprite::create(ImagePath(stars.c_str()).c_str());
            if (!sprite)
            {
                KvReport("the level map shows levels 1 to %d only: %s is missing", i + 1, stars.c_str());
                break;
            }
            sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            sprite->setPosition(LevelPoint(i, -20));
            m_pMapNode->addChild(sprite, 1001);
        }
    }
    return true;
}

eng::MenuItem* CSceneLevelSelect::GetLevelButton(int level) const
{
    return level >= 0 && level < m_nLevels ? m_aLevelButtons[level] : nullptr;
}

eng::BitmapLabel* CSceneLevelSelect::GetLevelLabel(int level) const
{
    return level >= 0 && level < m_nLevels ? m_aLevelLabels[level] : nullptr;
}

// -------------------------------------------------------------------- floaters

void CSceneLevelSelect::InitFloaters()
{
    // Water categories get bubbles instead of leaves.
    const int category = g_nCurrentCategory;
    const bool bubbles =
        category == 3 || category == 4 || category == 5 || category == 8 || category == 9 || category == 12;
    for (int i = 0; i < kMapNumFloaters; ++i)
        m_aFloaters[i].nKind = i < 4 ? 0 : (bubbles ? kFloaterBubble : 1 + (i % 2));
}

bool CSceneLevelSelect::CreateFloaters()
{
    for (SFloater& f : m_aFloaters)
    {
        CKvSprite* sprite = CKvSprite::create(ImagePath(kFloaterPictures[f.nKind]).c_str());
        if (!sprite)
            return false;
        sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        sprite->setVisible(false);
        sprite->setScale(0.f);
        m_pMapNode->addChild(sprite, 1001);
        f.pSprite = sprite;
    }
    return true;
}

void CSceneLevelSelect::UpdateFloaters()
{
    // The floaters are the map's idle animation: they drift at the full rate while the player
    // is about, more slowly and then not at all while nobody is, and the map's loop sleeps.
    eng::IdleChanges idle;
    for (SFloater& f : m_aFloaters)
    {
        if (!f.pSprite)
            continue;
        if (f.pAction && f.pAction->isDone())
        {
            f.pAction.reset();
            f.pSprite->setVisible(false);
            f.pSprite->setScale(0.f);
        }
        if (f.pAction)
            continue;
        // A drift from left to right, a little downhill, after a pause.
        const int a = KvRandomInt(m_nMapScreens * 1024 - 256);
        const int e = a - 640 - KvRandomInt(512);
        const int r = KvRandomInt(180);
        const float s = static_cast<float>(KvRandomInt(50)) / 100.f;
        const float delay = static_cast<float>(KvRandomInt(600)) / 100.f;
        const float duration = static_cast<float>(KvRandomInt(600)) / 100.f + 8.f;
        f.pSprite->setVisible(true);
        f.pSprite->setOpacity(static_cast<uint8_t>(static_cast<int>((0.5f * s + 0.5f) * 256.f) & 0xff));
        f.pSprite->setScale(s + 0.5f);
        f.pSprite->setPosition(eng::Vec2(-64.f, static_cast<float>(a - 896)));
        eng::FiniteTimeAction* drift = eng::Sequence::create(
            eng::DelayTime::create(delay),
            eng::MoveTo::create(duration, eng::Vec2(832.f, static_cast<float>(e))), nullptr);
        eng::Action* action = nullptr;
        if (f.nKind == kFloaterBubble)
        {
            f.pSprite->setRotation(0.f);
            action = drift;
        }
        else
        {
            f.pSprite->setRotation(static_cast<float>(r));
            action = eng::Spawn::create(eng::RotateBy::create(delay + duration, static_cast<float>(r + 360)),
                                        drift, nullptr);
        }
        if (!action)
            continue;
        action->setIdleAnimation(true);
        f.pAction.reset(f.pSprite->runAction(action));
    }
}

int CSceneLevelSelect::GetFloaterKind(int i) const
{
    return i >= 0 && i < kMapNumFloaters ? m_aFloaters[i].nKind : -1;
}

eng::Sprite* CSceneLevelSelect::GetFloaterSprite(int i) const
{
    return i >= 0 && i < kMapNumFloaters ? m_aFloaters[i].pSprite : nullptr;
}

// ------------------------------------------------------------------ entering

void CSceneLevelSelect::onEnter()
{
    CSceneStatus::onEnter();
    // Ahead of the menus (which still get every touch): a press on a level button that
    // moves drags the map.
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, eng::kMenuTouchPriority - 1, false);
    KvPurgeData(6);
    SetReturnState(eMapState::Enter);
}

void CSceneLevelSelect::onExit()
{
    eng::TouchDispatcher::getInstance()->removeDelegate(this);
    CSceneStatus::onExit();
}

void CSceneLevelSelect::update(float dt)
{
    m_fClock += dt;
    UpdateNextLifeTime();
    UpdateFling(dt);
    UpdateFloaters();
    UpdateCursor();
    CSceneStatus::update(dt);
}

void CSceneLevelSelect::UpdateDerivedState(int32_t state, float dt)
{
    switch (static_cast<eMapState>(state))
    {
    case eMapState::Enter:
        OnStateEnter(dt);
        break;
    case eMapState::LaunchGameEnter:
        OnStateLaunchGameEnter(dt);
        break;
    case eMapState::BuyLivesPopupEnter:
        OnStateBuyLivesPopupEnter(dt);
        break;
    case eMapState::BuyLivesPopup:
        OnStateBuyLivesPopup(dt);
        break;
    case eMapState::LevelPlayEnter:
        OnStateLevelPlayEnter(dt);
        break;
    case eMapState::LevelPlayWait:
        OnStateLevelPlayWait(dt);
        break;
    case eMapState::LevelPlayExit:
        OnStateLevelPlayExit(dt);
        break;
    case eMapState::CategoryCompleteEnter:
        OnStateCategoryCompleteEnter(dt);
        break;
    case eMapState::CategoryComplete:
        OnStateCategoryComplete(dt);
        break;
    }
}

void CSceneLevelSelect::OnStateEnter(float)
{
    const int category = g_nCurrentCategory;
    bool complete = m_nLevels > 0;
    for (int i = 0; i < m_nLevels && complete; ++i)
    {
        const SLevelInfo* r = LevelRecord(category, i);
        complete = r && r->IsSolved();
    }
    if (complete && !g_bSeenCategoryComplete[category])
    {
        g_bSeenCategoryComplete[category] = true;
        SetState(eMapState::CategoryCompleteEnter);
        return;
    }
    SetState(eStatusState::IdleEnter);
}

// ----------------------------------------------------------- lives and coins

void CSceneLevelSelect::UpdateCoins()
{
    char text[32];
    VeRev::StrFormatValueWithCommas(text, g_nNumCoins);
    if (m_pCoinsLabel && m_pCoinsLabel->getString() != text)
    {
        m_pCoinsLabel->setString(text);
        FitBarLabel(m_pCoinsLabel, kBarCoinsWidth);
    }
}

void CSceneLevelSelect::UpdateLives()
{
    char text[32];
    VeRev::StrFormatValueWithCommas(text, g_nNumLives);
    if (m_pLivesLabel && m_pLivesLabel->getString() != text)
        m_pLivesLabel->setString(text);
}

void CSceneLevelSelect::UpdateNextLifeTime()
{
    // Lives come back only while the map is up, but the stamp makes up for the time the
    // game was away or closed.
    const uint32_t now = KvGetTimeInSeconds();
    if (::UpdateLives(now))
        UpdateLives();
    char text[32];
    FormatNextLifeTime(text, sizeof(text), now);
    if (m_pTimerLabel && m_pTimerLabel->getString() != text)
    {
        m_pTimerLabel->setString(text);
        FitBarLabel(m_pTimerLabel, kBarTimerWidth);
    }
}

// ----------------------------------------------------------------- scrolling

float CSceneLevelSelect::GetMinMapY() const
{
    return m_fMinMapY;
}

float CSceneLevelSelect::GetMaxMapY() const
{
    return m_fMaxMapY;
}

void CSceneLevelSelect::FitLimitsToLevels()
{
    // The layout's limits: the first screen's bottom, and 80 units past the map's top.
    m_fMinMapY = static_cast<float>(-KvRound(80.f * VeRev::g_fPosScaleX) -
                                    KvRound(static_cast<float>(m_nMapTop) * VeRev::g_fPosScaleY));
    m_fMaxMapY = static_cast<float>(KvRound(1024.f * VeRev::g_fPosScaleY));
    const float sy = VeRev::g_fContentScaleY;
    for (int i = 0; i < m_nLevels; ++i)
    {
        float bottom = 0.f, top = 0.f;
        GetClearBand(i, bottom, top);
        const float y = LevelPoint(i).y * sy; // above the map node's origin
        m_fMinMapY = std::min(m_fMinMapY, std::floor(top - y));
        m_fMaxMapY = std::max(m_fMaxMapY, std::ceil(bottom - y));
    }
}

void CSceneLevelSelect::GetClearBand(int level, float& bottom, float& top) const
{
    const float sx = VeRev::g_fContentScaleX, sy = VeRev::g_fContentScaleY;
    eng::MenuItem* button = GetLevelButton(level);
    const eng::Size size = button ? button->getContentSize() : eng::Size(72.f, 72.f);
    // Half the button at its largest bounce, and a little room.
    const float halfWidth = (size.width * 0.5f * kLevelBounceGrow + kLevelClearance) * sx;
    const float halfHeight = (size.height * 0.5f * kLevelBounceGrow + kLevelClearance) * sy;
    top = static_cast<float>(VeRev::g_nHeight) - kBarHeight * VeRev::g_fPosScaleX - halfHeight;
    bottom = halfHeight;
    if (m_pMenuButton)
    {
        // The gear sits in the bottom-left corner (anchored there) and pulses a little.
        const eng::Size gear = m_pMenuButton->getContentSize();
        const float scale = m_pMenuButton->getBounceNormalScaleX() * kGearPulseGrow;
        const float right = m_pMenuButton->getPositionX() + gear.width * scale;
        const float gearTop = m_pMenuButton->getPositionY() + gear.height * scale;
        if (LevelPoint(level).x * sx - halfWidth < right)
            bottom = gearTop + halfHeight;
    }
}

bool CSceneLevelSelect::SetMapY(float y)
{
    const float clamped = std::max(GetMinMapY(), std::min(GetMaxMapY(), y));
    m_fMapY = clamped;
    if (m_pMapNode)
        m_pMapNode->setPositionY(clamped);
    return clamped == y;
}

bool CSceneLevelSelect::ccTouchBegan(eng::Touch* touch, eng::Event*)
{
    // Claimed in every state (to follow it), but only a touch of the idle map below the bar
    // can drag it. A tap on a first-time tip puts it away (a drag that starts there leaves it
    // up); what lies under it still gets the touch (a level's button, the popup's buttons).
    m_bDragging = false;
    m_bDragMoved = false;
    m_bPressOnTip =
        touch && IsTutorialDismissable() && IsPointOnBubble(m_pTutorialNode, touch->getLocation());
    const float barBottom =
        static_cast<float>(VeRev::g_nHeight) - static_cast<float>(KvRound(kBarHeight * VeRev::g_fPosScaleX));
    if (!touch || !IsState(eStatusState::Idle) || IsPopupShown() || touch->getLocation().y > barBottom)
        return true;
    m_bDragging = true;
    m_touchStart = touch->getLocation();
    m_fDragStartMapY = m_fMapY;
    m_fVelocity = 0.f;
    m_nSamples = 0;
    return true;
}

void CSceneLevelSelect::ccTouchMoved(eng::Touch* touch, eng::Event*)
{
    if (!m_bDragging || !touch)
        return;
    const eng::Vec2 at = touch->getLocation();
    if (!m_bDragMoved)
    {
        const float slop = kDragSlop * VeRev::g_fPosScaleY;
        if (std::fabs(at.y - m_touchStart.y) < slop && std::fabs(at.x - m_touchStart.x) < slop)
            return;
        // A drag, not a tap: the level under the finger is not opened on release, and the
        // map follows from the edge of the slop on, without a jump.
        m_bDragMoved = true;
        if (m_pLevelMenu)
            m_pLevelMenu->ccTouchCancelled(touch, nullptr);
        if (std::fabs(at.y - m_touchStart.y) >= slop)
            m_touchStart.y += at.y > m_touchStart.y ? slop : -slop;
        else
            m_touchStart.y = at.y;
    }
    SetMapY(m_fDragStartMapY + (at.y - m_touchStart.y));
    SDragSample& sample = m_aSamples[m_nSamples % kDragSamples];
    sample.fTime = m_fClock;
    sample.fY = at.y;
    ++m_nSamples;
}

void CSceneLevelSelect::ccTouchEnded(eng::Touch* touch, eng::Event*)
{
    if (m_bPressOnTip && !m_bDragMoved && IsTutorialDismissable())
        CancelTutorial();
    m_bPressOnTip = false;
    if (!m_bDragging)
        return;
    m_bDragging = false;
    if (!m_bDragMoved || !touch)
        return;
    // The release speed: the finger's way over its last tenth of a second; none when it
    // rested before letting go.
    const float endY = touch->getLocation().y;
    float fromTime = m_fClock, fromY = endY;
    const int n = std::min(m_nSamples, kDragSamples);
    for (int k = 1; k <= n; ++k)
    {
        const SDragSample& s = m_aSamples[(m_nSamples - k) % kDragSamples];
        if (m_fClock - s.fTime > kFlingWindow)
            break;
        fromTime = s.fTime;
        fromY = s.fY;
    }
    const float span = std::max(m_fClock - fromTime, 1.f / 60.f);
    const float limit = kFlingMaxSpeed * VeRev::g_fPosScaleY;
    m_fVelocity = std::max(-limit, std::min(limit, (endY - fromY) / span));
}

void CSceneLevelSelect::ccTouchCancelled(eng::Touch*, eng::Event*)
{
    m_bDragging = false;
    m_bDragMoved = false;
    m_bPressOnTip = false;
}

void CSceneLevelSelect::UpdateFling(float dt)
{
    if (m_bDragging)
        return;
    // Per 60th of a second, so the glide is the same at any frame rate.
    m_fVelocity *= std::pow(kFlingKeep, dt * 60.f);
    if (std::fabs(m_fVelocity) < kFlingStop)
    {
        m_fVelocity = 0.f;
        return;
    }
    if (!SetMapY(m_fMapY + m_fVelocity * dt))
        m_fVelocity = 0.f; // a limit stops it
}

bool CSceneLevelSelect::ccScrollWheel(const eng::Vec2&, float notches)
{
    if (!IsState(eStatusState::Idle) || IsPopupShown() || m_bDragging)
        return false;
    // Away from the player shows the levels further up the path.
    m_fVelocity -= notches * kWheelSpeedPerNotch * VeRev::g_fPosScaleY;
    const float limit = kFlingMaxSpeed * VeRev::g_fPosScaleY;
    m_fVelocity = std::max(-limit, std::min(limit, m_fVelocity));
    return true;
}

// ------------------------------------------------------------------ keyboard

bool CSceneLevelSelect::wantsNavigation() const
{
    return IsState(eStatusState::Idle) && !IsPopupShown();
}

bool CSceneLevelSelect::navKeyPressed(eng::NavKey key)
{
    // The path's order: up and right go on along it, down and left go back.
    int level = m_nCursorLevel;
    switch (key)
    {
    case eng::NavKey::Up:
    case eng::NavKey::Right:
        ++level;
        break;
    case eng::NavKey::Down:
    case eng::NavKey::Left:
        --level;
        break;
    case eng::NavKey::Accept:
        ScrollToLevel(m_nCursorLevel);
        BtnLevelPickCallback(GetLevelButton(m_nCursorLevel));
        return true;
    default:
        return false;
    }
    eng::MenuItem* button = GetLevelButton(level);
    if (button && button->isEnabled())
        m_nCursorLevel = level;
    ScrollToLevel(m_nCursorLevel);
    return true;
}

void CSceneLevelSelect::ScrollToLevel(int level)
{
    if (!m_pMapNode || level < 0 || level >= m_nLevels)
        return;
    const float y = m_fMapY + LevelPoint(level).y * VeRev::g_fContentScaleY;
    float bottom = 0.f, top = 0.f;
    GetClearBand(level, bottom, top);
    m_fVelocity = 0.f;
    if (y > top)
        SetMapY(m_fMapY - (y - top));
    else if (y < bottom)
        SetMapY(m_fMapY + (bottom - y));
}

void CSceneLevelSelect::UpdateCursor()
{
    if (!m_pCursor)
        return;
    const bool shown = eng::FocusNavigator::getInstance()->isShowingFocus(this);
    if (shown)
        m_pCursor->setPosition(LevelPoint(m_nCursorLevel));
    if (m_pCursor->isVisible() != shown)
        m_pCursor->setVisible(shown);
}

// ------------------------------------------------------------------- buttons

void CSceneLevelSelect::EnableAllButtons()
{
    if (m_pBarMenu)
        m_pBarMenu->setEnabled(true);
    if (m_pLevelMenu)
        m_pLevelMenu->setEnabled(true);
    for (int i = 0; i < m_nLevels; ++i)
        if (m_aLevelButtons[i])
        {
            const SLevelInfo* r = LevelRecord(g_nCurrentCategory, i);
            m_aLevelButtons[i]->setEnabled(r && r->bUnlocked);
        }
    if (m_pMenuButton)
    {
        m_pMenuButton->setVisible(true);
        m_pMenuButton->setEnabled(true);
    }
    if (m_pAddLivesButton)
    {
        const bool missing = g_nNumLives < kMaxLives;
        m_pAddLivesButton->setEnabled(missing);
        m_pAddLivesButton->setVisible(missing);
    }
}

void CSceneLevelSelect::DisableAllButtons()
{
    if (m_pBarMenu)
        m_pBarMenu->setEnabled(false);
    if (m_pLevelMenu)
        m_pLevelMenu->setEnabled(false);
    if (m_pMenuButton)
        m_pMenuButton->setVisible(false);
}

void CSceneLevelSelect::BtnLevelPickCallback(eng::Ref* sender)
{
    CancelTutorial();
    const int tag = TagOf(sender);
    if (!IsState(eStatusState::Idle) || tag < 1 || tag > m_nLevels)
        return;
    const SLevelInfo* r = LevelRecord(g_nCurrentCategory, tag - 1);
    if (!r || !r->bUnlocked)
        return; // a locked level is never played
    PlaySound(kSoundClick1);
    m_nCursorLevel = tag - 1;
    if (g_nNumLives < 1)
    {
        SetState(eMapState::BuyLivesPopupEnter);
        return;
    }
    m_nChosenLevel = tag - 1;
    SetState(eMapState::LevelPlayEnter);
}

void CSceneLevelSelect::multiButtonCallback(eng::Ref* sender)
{
    const int tag = TagOf(sender);
    if (tag < kTagMapMenu || tag > kTagMapBuyLivesClose || tag == 114)
    {
        // The status popups' buttons (news, update, rate).
        CSceneStatus::multiButtonCallback(sender);
        PlaySound(kSoundClick2);
        return;
    }
    CancelTutorial();
    int sound = kSoundClick2;
    switch (tag)
    {
    case kTagMapMenu:
        if (IsState(eStatusState::Idle))
            SetState(eStatusState::SettingsEnter);
        break;
    case kTagMapAddLives:
        if (IsState(eStatusState::Idle) && CanRefillLives())
            SetState(eMapState::BuyLivesPopupEnter);
        else if (IsState(eStatusState::Idle) && g_nNumLives < kMaxLives)
            PostLivesShortOfCoins(); // the popup does not open; the notice says why
        break;
    case kTagMapPlay:
    case kTagMapReplayFirst:
    case kTagMapReplayFirst + 1:
    case kTagMapReplayFirst + 2:
        if (IsState(eMapState::LevelPlayWait))
        {
            sound = kSoundClick3;
            DestroyLevelPlayPopup();
            g_nCurrentPuzzle = tag == kTagMapPlay ? -1 : tag - kTagMapReplayFirst;
            SetState(eMapState::LaunchGameEnter);
        }
        break;
    case kTagMapLevelClose:
        if (IsState(eMapState::LevelPlayWait))
        {
            sound = kSoundClick1;
            SetState(eMapState::LevelPlayExit);
        }
        break;
    case kTagMapCompleteOkay:
        if (IsState(eMapState::CategoryComplete))
        {
            DestroyCategoryCompletePopup();
            GoBackToCategories();
        }
        break;
    case kTagMapCompleteClose:
        if (IsState(eMapState::CategoryComplete))
        {
            DestroyCategoryCompletePopup();
            SetState(eStatusState::IdleEnter);
        }
        break;
    case kTagMapBuyLives:
        if (IsState(eMapState::BuyLivesPopup) && RefillLives())
        {
            UpdateCoins();
            UpdateLives();
            DestroyBuyLivesPopup();
            SetState(eStatusState::IdleEnter);
        }
        else if (IsState(eMapState::BuyLivesPopup) && g_nNumLives < kMaxLives)
        {
            PostLivesShortOfCoins(); // the popup stays, as nothing was bought
        }
        break;
    case kTagMapBuyLivesClose:
        if (IsState(eMapState::BuyLivesPopup))
        {
            DestroyBuyLivesPopup();
            SetState(eStatusState::IdleEnter);
        }
        break;
    default:
        break;
    }
    PlaySound(sound);
}

void CSceneLevelSelect::PostLivesShortOfCoins() const
{
    const int missing = kMaxLives - g_nNumLives;
    char what[32];
    std::snprintf(what, sizeof(what), missing == 1 ? "%d more life" : "%d more lives", missing);
    PostNotEnoughCoins(eCoinsFor::Lives, what, GetLivesRefillCost());
}

void CSceneLevelSelect::keyBackClicked()
{
    if (IsState(eStatusState::Settings) || IsState(eStatusState::Leaving))
        return; // the overlay has the back key; a screen on its way out leaves once
    // A first-time tip is put away first, as a tap on it would.
    if (IsTutorialDismissable())
    {
        CancelTutorial();
        return;
    }
    GoBackToCategories();
}

void CSceneLevelSelect::GoBackToCategories()
{
    eng::Scene* next = CreateScene(eScene::CategorySelect);
    if (!next)
    {
        KvReport("the category list cannot be opened; the map stays");
        SetState(eStatusState::IdleEnter);
        return;
    }
    ClosePopup();
    SetState(eStatusState::Leaving);
    eng::Director::getInstance()->replaceScene(next);
}

void CSceneLevelSelect::PlaySound(int index) const
{
    if (index >= 0 && index < kNumCommonSounds && g_pSoundList[index])
        g_pSoundList[index]->Play(false);
}

// ----------------------------------------------------------------- idle and play

void CSceneLevelSelect::OnStateIdleEnter(float)
{
    EnableAllButtons();
    ShowMapTutorial();
    SetState(eStatusState::Idle);
}

void CSceneLevelSelect::OnStateIdle(float) {}

void CSceneLevelSelect::OnStateLaunchGameEnter(float)
{
    // The game charges the life (and gives it back when the level is completed).
    eng::Scene* game = CreateGameScene(g_nCurrentCategory, m_nChosenLevel, g_nCurrentPuzzle);
    UpdateLives();
    if (!game)
    {
        KvReport("level %d of %s cannot be opened; no life was spent", m_nChosenLevel + 1,
                 g_pMapImageFiles[g_nCurrentCategory]);
        SetState(eStatusState::IdleEnter);
        return;
    }
    SetState(eStatusState::Leaving);
    eng::Director::getInstance()->replaceScene(game);
}

// The first map ever shown explains itself once: a tip inside the map (it scrolls with it)
// pointing down at the first levels. Recorded at once, so a restart does not show it again.
void CSceneLevelSelect::ShowMapTutorial()
{
    if (g_bSeenTutorial[kSeenMapTutorial] || !m_pMapNode)
        return;
    CancelTutorial();
    eng::Node* tip = CreateTutorial(0);
    if (!tip)
    {
        KvReport("the level map's first-time tip cannot be shown: its picture is missing");
        return;
    }
    tip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    tip->setPosition(eng::Vec2(360.f, -696.f));
    m_pMapNode->addChild(tip, 2000);
    m_pTutorialNode = tip;
    m_pTutorialParent = m_pMapNode;
    g_bSeenTutorial[kSeenMapTutorial] = true;
    SaveGame(); // a save that fails is named and shown by the saved game itself
}

// The popup of the first level played before explains its puzzle buttons once, beside them
// over the popup, once it has dropped in. Recorded at once, as the map's tip is.
void CSceneLevelSelect::ShowLevelPopupTutorial()
{
    if (g_bSeenTutorial[kSeenLevelPopupTutorial])
        return;
    CancelTutorial();
    eng::Node* tip = CreateTutorial(1);
    if (!tip)
    {
        KvReport("the level popup's first-time tip cannot be shown: its picture is missing");
        return;
    }
    const float sx = VeRev::g_fPosScaleX, sy = VeRev::g_fPosScaleY;
    tip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    tip->setScale(VeRev::g_fContentScaleX);
    tip->setPosition(eng::Vec2(static_cast<float>(KvRound(150.f * sx)),
                               static_cast<float>(KvRound(512.f * sy) - KvRound(66.f * sx))));
    addChild(tip, 701);
    m_pTutorialNode = tip;
    m_pTutorialParent = this;
    g_bSeenTutorial[kSeenLevelPopupTutorial] = true;
    SaveGame();
}

bool CSceneLevelSelect::IsTutorialDismissable() const
{
    return m_pTutorialNode && (IsState(eStatusState::Idle) || IsState(eMapState::LevelPlayWait));
}

void CSceneLevelSelect::CancelTutorial()
{
    if (m_pTutorialNode && m_pTutorialParent)
        m_pTutorialParent->removeChild(m_pTutorialNode, true);
    m_pTutorialNode = nullptr;
    m_pTutorialParent = nullptr;
}

// -------------------------------------------------------------------- popups

void CSceneLevelSelect::OpenPopup(bool (CSceneLevelSelect::*create)(), eMapState waiting, const char* what)
{
    DisableAllButtons();
    if (!(this->*create)())
    {
        // A popup without its buttons could never be left: the map comes back instead.
        ClosePopup();
        KvReport("the %s cannot be shown: a picture or font is missing", what);
        SetState(eStatusState::IdleEnter);
        return;
    }
    PlaySound(kSoundSwooshIn);
    m_popup.SlideIn();
    SetState(waiting);
}

CKvButton* CSceneLevelSelect::AddPopupButton(const char* name, int tag, float x, float y, float anchorY)
{
    return m_popup.AddButton(name, tag, x, y, this, menu_selector(CSceneLevelSelect::multiButtonCallback),
                             anchorY);
}

void CSceneLevelSelect::ClosePopup()
{
    m_pNextLifeLabel = nullptr;
    m_popup.Destroy();
}

void CSceneLevelSelect::WaitForPopup()
{
    m_popup.Update();
}

// The level popup.

void CSceneLevelSelect::OnStateLevelPlayEnter(float)
{
    OpenPopup(&CSceneLevelSelect::CreateLevelPlayPopup, eMapState::LevelPlayWait, "level popup");
}

void CSceneLevelSelect::OnStateLevelPlayWait(float)
{
    // The tip comes once the popup it explains has dropped in, as the game's tips do.
    if (m_popup.Update() && m_bPopupTipDue)
    {
        m_bPopupTipDue = false;
        ShowLevelPopupTutorial();
    }
}

void CSceneLevelSelect::OnStateLevelPlayExit(float)
{
    DestroyLevelPlayPopup();
    SetState(eStatusState::IdleEnter);
}

bool CSceneLevelSelect::CreateLevelPlayPopup()
{
    if (!m_popup.Create(this, 160, 699))
        return false;
    const int category = g_nCurrentCategory;
    const SLevelInfo* r = LevelRecord(category, m_nChosenLevel);
    if (!r)
        return false;
    const int a = r->GetAverageStars();
    const int p = GetNumPuzzlesForLevel(category, m_nChosenLevel);
    const float o = a > 0 ? 64.f : 0.f;
    static const eng::Color3B kBlack = {0, 0, 0};

    char banner[48];
    std::snprintf(banner, sizeof(banner), "banners/level_text_%02d.png", m_nChosenLevel + 1);
    char message[128];
    const int missing = p - r->GetSolvedCount();
    if (a == 0)
        std::snprintf(message, sizeof(message), "Solve %d puzzle%s", p, p == 1 ? "" : "s");
    else if (missing > 0)
        std::snprintf(message, sizeof(message), "Solve %d more puzzle%s to\ncomplete the level", missing,
                      missing == 1 ? "" : "s");
    else
        std::snprintf(message, sizeof(message), "Replay all or one\nof the puzzles");
    const char* name = CCategories::GetInstance()->GetCategoryName(category);
    const std::string stars = r->IsSolved() ? StarsPicture("stars", a) : std::string("stars_0.png");

    bool built =
        m_popup.AddPicture(a > 0 ? "window_purple_large.png" : "window_purple.png", 384.f, 512.f, 0) &&
        m_popup.AddPicture(stars.c_str(), 384.f, o + 772.f, 10) &&
        m_popup.AddPicture(banner, 384.f, o + 662.f, 10) &&
        m_popup.AddLabel(name ? name : "", "futura_condensed_bold_white_36.fnt", 384.f, o + 552.f, 10,
                         &kBlack) &&
        m_popup.AddLabel(message, "futura_condensed_bold_white_36_shadow_black_4.fnt", 384.f, o + 466.f, 10,
                         nullptr) &&
        AddPopupButton(a == 0 ? "btn_play_large" : "btn_play_all", kTagMapPlay, 384.f, 340.f - o) &&
        AddPopupButton("btn_x", kTagMapLevelClose, 632.f, o + 798.f, 1.f);
    if (a > 0)
        for (int k = 0; k < p && k < 3 && built; ++k)
        {
            const bool starred = r->nStars[k] > 0;
            char button[48];
            std::snprintf(button, sizeof(button), "btn_puzzle_%s_%d", starred ? "check" : "nocheck", k + 1);
            const float x = 254.f + 130.f * static_cast<float>(k);
            built = AddPopupButton(button, kTagMapReplayFirst + k, x, 404.f) != nullptr;
            if (built && starred)
            {
                char picture[48];
                std::snprintf(picture, sizeof(picture), "map_level_stars_%d.png", r->nStars[k]);
                built = m_popup.AddPicture(picture, x, 364.f, 1000);
            }
        }
    m_bPopupTipDue = built && a > 0 && !g_bSeenTutorial[kSeenLevelPopupTutorial];
    return built;
}

void CSceneLevelSelect::DestroyLevelPlayPopup()
{
    m_bPopupTipDue = false;
    ClosePopup();
}

// The lives popup.

void CSceneLevelSelect::OnStateBuyLivesPopupEnter(float)
{
    OpenPopup(&CSceneLevelSelect::CreateBuyLivesPopup, eMapState::BuyLivesPopup, "lives popup");
}

void CSceneLevelSelect::OnStateBuyLivesPopup(float)
{
    WaitForPopup();
    UpdateNextLifeLine();
}

void CSceneLevelSelect::UpdateNextLifeLine()
{
    if (!m_pNextLifeLabel)
        return;
    char text[64];
    const uint32_t wait = GetSecondsToNextLife(KvGetTimeInSeconds());
    if (g_nNumLives >= kMaxLives)
        std::snprintf(text, sizeof(text), "Your lives are full");
    else if (wait > 0)
        std::snprintf(text, sizeof(text), "Next free life in %u:%02u", wait / 60, wait % 60);
    else
        std::snprintf(text, sizeof(text), "A free life comes every %u minutes", kSecondsPerLife / 60);
    if (m_pNextLifeLabel->getString() != text)
        m_pNextLifeLabel->setString(text);
}

bool CSceneLevelSelect::CreateBuyLivesPopup()
{
    if (!m_popup.Create(this, 160, 699))
        return false;
    static const eng::Color3B kGold = {255, 199, 3};
    char coins[16];
    std::snprintf(coins, sizeof(coins), "%d", g_nNumCoins);
    char price[16];
    std::snprintf(price, sizeof(price), "%d", GetLivesRefillCost());
    bool built =
        m_popup.AddPicture("window_purple.png", 384.f, 512.f, 0) &&
        m_popup.AddPicture("window_text_get_more_lives.png", 384.f, 636.f, 10) &&
        m_popup.AddLabel("Increase lives to maximum\nand play longer!",
                         "futura_condensed_bold_white_36_shadow_black_4.fnt", 384.f, 464.f, 40, nullptr) &&
        m_popup.AddPicture("window_your_coins.png", 255.f, 340.f, 20) &&
        FitCoinWell(m_popup.AddLabel(coins, "futura_condensed_bold_white_48_shadow_black_4.fnt", 275.f, 322.f,
                                     40, &kGold));
    CKvButton* buy = built ? AddPopupButton("btn_buy_coins", kTagMapBuyLives, 486.f, 340.f) : nullptr;
    if (!buy ||
        !m_popup.AddLabel(price, "futura_condensed_bold_white_72_shadow_black_4.fnt", 172.f, 58.f, 140,
                          nullptr, buy) ||
        !AddPopupButton("btn_x", kTagMapBuyLivesClose, 632.f, 798.f, 1.f))
        return false;
    // When the next life comes, counting down while the popup is up (lives come back on their
    // own, so a player without coins is not stuck).
    static const eng::Color3B kPale = {255, 230, 154};
    m_pNextLifeLabel =
        m_popup.AddLabel("", "futura_condensed_bold_white_32_shadow_black_2.fnt", 384.f, 556.f, 40, &kPale);
    UpdateNextLifeLine();
    return m_pNextLifeLabel != nullptr;
}

void CSceneLevelSelect::DestroyBuyLivesPopup()
{
    ClosePopup();
}

// The category-complete popup.

void CSceneLevelSelect::OnStateCategoryCompleteEnter(float)
{
    OpenPopup(&CSceneLevelSelect::CreateCategoryCompletePopup, eMapState::CategoryComplete,
              "category-complete popup");
}

void CSceneLevelSelect::OnStateCategoryComplete(float)
{
    WaitForPopup();
}

bool CSceneLevelSelect::CreateCategoryCompletePopup()
{
    if (!m_popup.Create(this, 160, 699))
        return false;
    const std::string rocket = std::string(VeRev::g_szAppSheetResDir) + "/rocket.plist";
    const std::string burst = std::string(VeRev::g_szAppSheetResDir) + "/fireworks.plist";
    CKvFireworks* fireworks = CKvFireworks::createWithFile(4, rocket.c_str(), burst.c_str(), 8);
    if (fireworks)
    {
        // Rockets fly in window points: undo the box's scale under them.
        if (VeRev::g_fContentScaleX > 0.f)
            fireworks->setScale(1.f / VeRev::g_fContentScaleX);
        // Over the window (under the words and buttons): under it they would hardly show.
        m_popup.Box()->addChild(fireworks, kFireworksZ);
        fireworks->startFireworks();
    }
    else
    {
        KvReport("the category-complete popup has no fireworks: %s or %s cannot be loaded", rocket.c_str(),
                 burst.c_str());
    }
    return m_popup.AddPicture("window_purple.png", 384.f, 512.f, 1) &&
           m_popup.AddPicture("window_text_category_complete.png", 384.f, 636.f, 10) &&
           m_popup.AddLabel("Tap OKAY to return to category\nlist or close to replay a level",
                            "futura_condensed_bold_white_36_shadow_black_4.fnt", 384.f, 466.f, 10, nullptr) &&
           AddPopupButton("btn_okay", kTagMapCompleteOkay, 384.f, 340.f) &&
           AddPopupButton("btn_x", kTagMapCompleteClose, 632.f, 798.f, 1.f);
}

void CSceneLevelSelect::DestroyCategoryCompletePopup()
{
    ClosePopup();
}
