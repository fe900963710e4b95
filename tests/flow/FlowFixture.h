// The screens around the game (category list, level map) and the way through them, on a
// headless engine driven like a player: taps and drags at window points, the wheel and keys
// through the window's own events, frames of a fixed dt, the library clock set, a private
// documents directory, the desktop's host methods and no server. Levels are played by
// touch: the autoplay bot's choice of move, swiped, and five more moves bought when a
// puzzle runs out of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>

#include "TestOutput.h"
#include "Autoplay.h"
#include "GameStart.h"
#include "Globals.h"
#include "SceneMakers.h"
#include "HostMethods.h"
#include "KvFile.h"
#include "KvHostBridge.h"
#include "KvButton.h"
#include "KvNotice.h"
#include "KvScreen.h"
#include "KvSpriteAnimation.h"
#include "KvUtils.h"
#include "Rules.h"
#include "TutorialBubbles.h"
#include "VeRev.h"
#include "game/SceneGame.h"
#include "screens/SceneCategorySelect.h"
#include "screens/SceneLogo.h"
#include "screens/SceneLevelSelect.h"
#include "screens/SceneMenu.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/TestHarness.h"

namespace flowfx
{

constexpr float kDt = 1.f / 60.f;
constexpr uint32_t kNow = 1700000000u;

inline eng::Vec2 CentreOf(eng::Node* node)
{
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

// The text of a label, or a mark saying it is none.
inline std::string TextOf(eng::Node* node)
{
    auto* label = dynamic_cast<eng::BitmapLabel*>(node);
    return label ? label->getString() : std::string("<no label>");
}

inline eng::TestHarness::Options Options(eng::Backend backend, int width, int height)
{
    eng::TestHarness::Options o;
    o.backend = backend;
    o.width = width;
    o.height = height;
    o.dt = kDt;
    return o;
}

// One start of the game on its own documents directory (Restart keeps it).
class FlowGame
{
public:
    explicit FlowGame(eng::Backend backend = eng::Backend::Null, int width = 768, int height = 1024)
        : m_harness(Options(backend, width, height))
    {
        CKvHostBridge::Clear();
        host::RegisterDesktopHostMethods();
        Start();
    }
    ~FlowGame()
    {
        Stop();
        CKvHostBridge::Clear();
        KvClearRandomSeedOverride();
        KvClearTimeInSeconds();
    }
    FlowGame(const FlowGame&) = delete;
    FlowGame& operator=(const FlowGame&) = delete;

    // A restart on the same documents directory at the clock's time: the saved game is read again.
    void Restart()
    {
        Stop();
        Start();
    }

    template <class T> T* Layer() const { return eng::runningLayer<T>(); }
    CSceneCategorySelect* List() const { return Layer<CSceneCategorySelect>(); }
    CSceneLevelSelect* Map() const { return Layer<CSceneLevelSelect>(); }
    CSceneGame* Game() const { return Layer<CSceneGame>(); }

    void Frames(int n = 1) { m_harness.step(n, kDt); }
    void Seconds(float s) { m_harness.stepSeconds(s, kDt); }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames && !done(); ++i)
            Frames();
        return done();
    }
    // The category list or a map of category, entered and idle (the list's buttons also
    // work while its first-time bubble is up; the frame after the list is ready shows it).
    CSceneCategorySelect* OpenList()
    {
        m_harness.run(CSceneCategorySelect::scene());
        RunUntil([this] { return ListReady(); });
        Frames();
        return List();
    }
    bool ListReady() const
    {
        return List() && (List()->IsState(eStatusState::Idle) || List()->IsState(eCategoryState::Tutorial)) &&
               !Fading();
    }
    CSceneLevelSelect* OpenMap(int category)
    {
        g_nCurrentCategory = category;
        m_harness.run(CSceneLevelSelect::scene());
        RunUntil([this]
                 { return Map() && (Map()->IsState(eStatusState::Idle) || Map()->GetMapPopupMenu()); });
        return Map();
    }
    bool MapIdle() const { return Map() && Map()->IsState(eStatusState::Idle) && !Fading(); }
    // A fade between screens is running (touches wait for its end).
    static bool Fading() { return eng::Director::getInstance()->isInTransition(); }

    // A tap on the centre of a node, and a frame.
    bool Tap(eng::Node* node)
    {
        if (!node)
            return false;
        const eng::Vec2 p = CentreOf(node);
        m_harness.tap(p.x, p.y);
        Frames();
        return true;
    }
    // The button of a map's popup once it has slid in.
    eng::Node* MapPopupButton(int tag)
    {
        RunUntil([this] { return Map() && Map()->GetMapPopupMenu() && Map()->IsMapPopupSettled(); }, 120);
        CSceneLevelSelect* map = Map();
        return map && map->GetMapPopupMenu() ? map->GetMapPopupMenu()->getChildByTag(tag) : nullptr;
    }
    eng::Node* LockedPopupButton(int tag)
    {
        RunUntil([this] { return List() && List()->GetLockedPopupMenu() && List()->IsLockedPopupSettled(); },
                 120);
        CSceneCategorySelect* list = List();
        return list && list->GetLockedPopupMenu() ? list->GetLockedPopupMenu()->getChildByTag(tag) : nullptr;
    }

    // Plays the running game screen by touch until it has left (for the map or the list):
    // the bot's moves, five more bought whenever a puzzle runs out, the popups' buttons to go
    // on ("next" after a level). False when it does not leave within maxFrames.
    bool PlayLevelByTouch(int maxFrames = 40000)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            CSceneGame* game = Game();
            if (!game)
                return true;
            if (!StepGame(*game))
                Frames();
        }
        return Game() == nullptr;
    }
    // One player's action on the game screen, with its frames; false when there was none.
    bool StepGame(CSceneGame& game)
    {
        eng::Menu* popup = game.GetPopupMenu();
        switch (game.GetState())
        {
        case eGameState::Idle:
        {
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (game.GetTutorialSwap(c1, r1, c2, r2))
                return Swipe(c1, r1, c2, r2);
            if (game.IsTutorialRunning())
            {
                eng::Menu* lessons = game.GetTutorialMenu();
                eng::Node* okay = lessons ? lessons->getChildByTag(kTagTutorialOkay) : nullptr;
                return okay && okay->isVisible() && Tap(okay);
            }
            if (!game.IsBoardInputEnabled() || game.GetMoves() <= 0)
                return false;
            const int move = host::AutoplayBot::ChooseMove(game);
            if (move < 0)
                return false;
            const int* m = game.Board().m_nValidMoves[move];
            return Swipe(m[0], m[1], m[2], m[3]);
        }
        case eGameState::SolveAnother:
            return game.IsPopupSettled() && popup && Tap(popup->getChildByTag(kTagNextPuzzle));
        case eGameState::BuyMoves:
            return game.IsPopupSettled() && popup && Tap(popup->getChildByTag(kTagBuyMoves));
        case eGameState::LevelCompleteCoins:
            if (!game.IsLevelAwardDone() || !popup)
                return false;
            return Tap(popup->getChildByTag(kTagLevelNext)) || Tap(popup->getChildByTag(kTagLevelClose));
        case eGameState::ShowInGameHelp:
            return game.GetHelpPopupMenu() && Tap(game.GetHelpPopupMenu()->getChildByTag(kTagHelpClose));
        default:
            return false;
        }
    }
    bool Swipe(int c1, int r1, int c2, int r2)
    {
        const eng::Vec2 a = GetPositionFromTilePos(c1, r1);
        const eng::Vec2 b = GetPositionFromTilePos(c2, r2);
        m_harness.touchDown(a.x, a.y);
        Frames();
        m_harness.touchUp(b.x, b.y);
        Frames();
        return true;
    }

    // Level i of category k is solved with these stars (its next one unlocked).
    static void Solve(int category, int level, int stars = 3)
    {
        SLevelInfo& r = g_sLevelInfo[category * kLevelSlotsPerCategory + level];
        for (int p = 0; p < r.nNumPuzzles; ++p)
        {
            r.nStars[p] = static_cast<uint8_t>(stars);
            r.nScores[p] = 1000;
        }
        r.bUnlocked = true;
        UnlockNextLevel(category, level);
    }

    bool Screenshot(const std::string& name)
    {
        return m_harness.saveScreenshot(tqtest::TestOutputPath(name));
    }

    eng::TestHarness& harness() { return m_harness; }

private:
    void Start()
    {
        CKvFile::ResetPaths(); // the saved game goes to the harness's documents directory
        if (!KvIsTimeSet())
            KvSetTimeInSeconds(kNow);
        KvSetRandomSeedOverride(5);
        VeRev::g_fPosScaleX = VeRev::g_fPosScaleY = 1.f;
        VeRevInit(768, 1024);
        InitGlobals();
        RegisterScenes();
        srand48(5);
        g_dwRatePopupTime = KvGetTimeInSeconds(); // no rate prompt unless a test asks
    }
    void Stop()
    {
        CSceneGame::SetReturnSceneFactory(nullptr);
        CKvNotice::Clear(); // the notices a test caused, with their nodes
        eng::Director::getInstance()->replaceScene(eng::Scene::create());
        Frames(2);
        UnloadGlobals();
        VeRevShutdown();
    }

    eng::TestHarness m_harness;
};

} // namespace flowfx
