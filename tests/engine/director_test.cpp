// Director: scene replacement (at once and through a fade), redraw only when something
// changed, the scheduler for plain objects, pause and resume.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace eng;

namespace
{

// A layer that records its lifecycle calls into a shared journal.
class JournalLayer : public Layer
{
public:
    static JournalLayer* create(std::vector<std::string>* journal, const std::string& name)
    {
        auto* l = new JournalLayer();
        l->m_journal = journal;
        l->m_label = name;
        return autoreleaseIfInit(l, l->init());
    }
    void onEnter() override
    {
        Layer::onEnter();
        m_journal->push_back(m_label + ".enter");
        scheduleUpdate();
    }
    void onExit() override
    {
        m_journal->push_back(m_label + ".exit");
        Layer::onExit();
    }
    void update(float) override { ++updates; }
    int updates = 0;

private:
    std::vector<std::string>* m_journal = nullptr;
    std::string m_label;
};

Scene* sceneWith(Node* child)
{
    Scene* s = Scene::create();
    s->addChild(child);
    return s;
}

} // namespace

TEST(Director, ReplaceSceneAtOnceSwapsOnTheNextFrame)
{
    std::vector<std::string> journal; // outlives the harness, whose shutdown still logs exits
    TestHarness h(320, 480, Backend::Null);
    auto* a = JournalLayer::create(&journal, "a");
    h.run(sceneWith(a));
    auto* b = JournalLayer::create(&journal, "b");
    Scene* sb = sceneWith(b);
    Director::getInstance()->replaceScene(sb);
    EXPECT_NE(Director::getInstance()->getRunningScene(), sb);
    h.step(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), sb);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.enter", "a.exit", "b.enter"}));
}

TEST(Director, FadeSwapsAtHalfTimeAndEndsAfterTheWholeDuration)
{
    std::vector<std::string> journal;
    TestHarness h(320, 480, Backend::Offscreen);
    Scene* sa = sceneWith(JournalLayer::create(&journal, "a"));
    sa->addChild(LayerColor::create(Color4B(250, 250, 250, 255)));
    h.run(sa);
    Scene* sb = sceneWith(JournalLayer::create(&journal, "b"));
    sb->addChild(LayerColor::create(Color4B(250, 250, 250, 255)));
    Director::getInstance()->replaceScene(sb, 0.2f);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    h.step(2, 0.04f); // 0.08 s: still the old scene, 80 % dark
    EXPECT_NE(Director::getInstance()->getRunningScene(), sb);
    EXPECT_NEAR(h.pixelAt(10, 10).r, 50, 2);
    h.step(1, 0.04f); // 0.12 s: swapped
    EXPECT_EQ(Director::getInstance()->getRunningScene(), sb);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_NEAR(h.pixelAt(10, 10).r, 50, 2) << "0.02 s past the middle: as dark as 0.02 s before it";
    h.step(2, 0.04f); // 0.20 s: done
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(h.pixelAt(10, 10).r, 250);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.enter", "a.exit", "b.enter"}));
}

TEST(Director, TouchesAreIgnoredDuringAFade)
{
    TestHarness h(320, 480, Backend::Null);
    struct Catcher : Layer
    {
        int began = 0;
        bool ccTouchBegan(Touch*, Event*) override
        {
            ++began;
            return true;
        }
    };
    auto* catcher = new Catcher();
    catcher->init();
    catcher->autorelease();
    catcher->setTouchEnabled(true);
    h.run(sceneWith(catcher));
    Director::getInstance()->replaceScene(Scene::create(), 0.2f);
    h.tap(5, 5);
    EXPECT_EQ(catcher->began, 0);
}

TEST(Director, DrawsOnlyWhenSomethingVisibleChanged)
{
    TestHarness h(64, 64, Backend::Offscreen);
    Node* n = Node::create();
    h.run(sceneWith(n));
    h.step(1);
    unsigned drawn = Director::getInstance()->getDrawnFrames();
    h.step(10);
    EXPECT_EQ(Director::getInstance()->getDrawnFrames(), drawn) << "a still scene must not redraw";
    n->setPosition(Vec2(3, 3));
    h.step(1);
    EXPECT_EQ(Director::getInstance()->getDrawnFrames(), drawn + 1);
    n->runAction(MoveTo::create(0.1f, Vec2(10, 10)));
    h.step(6); // 0.1 s at 60 fps: every frame of the move draws
    EXPECT_EQ(Director::getInstance()->getDrawnFrames(), drawn + 7);
    h.step(5);
    EXPECT_EQ(Director::getInstance()->getDrawnFrames(), drawn + 7);
    // A node outside the scene changing does not cost a frame.
    RefPtr<Node> outside(Node::create());
    outside->setPosition(Vec2(1, 1));
    h.step(1);
    EXPECT_EQ(Director::getInstance()->getDrawnFrames(), drawn + 7);
}

TEST(Director, SchedulesPlainObjectsWithPauseAndResume)
{
    TestHarness h(64, 64, Backend::Null);
    struct Service : Ref
    {
        float total = 0.f;
        int calls = 0;
        void tick(float dt)
        {
            total += dt;
            ++calls;
        }
    };
    RefPtr<Service> s(new Service());
    s->release(); // the RefPtr holds the only reference
    Scheduler::getInstance()->scheduleUpdate(s.get(), &Service::tick);
    h.step(3, 0.05f);
    EXPECT_EQ(s->calls, 3);
    EXPECT_NEAR(s->total, 0.15f, 1e-6);
    Scheduler::getInstance()->pauseTarget(s.get());
    h.step(3, 0.05f);
    EXPECT_EQ(s->calls, 3);
    Scheduler::getInstance()->resumeTarget(s.get());
    h.step(1, 0.05f);
    EXPECT_EQ(s->calls, 4);
    // Destroying a scheduled object unschedules it; later frames must not call it.
    s.reset();
    h.step(2);
}

TEST(Director, IntervalCallbacksKeepTheirRhythm)
{
    TestHarness h(64, 64, Backend::Null);
    Node* n = Node::create();
    h.run(sceneWith(n));
    int calls = 0;
    n->schedule(
        "tick", [&](float) { ++calls; }, 0.4f);
    h.stepSeconds(2.0f, 0.1f);
    EXPECT_EQ(calls, 5);
    n->unschedule("tick");
    h.stepSeconds(1.0f, 0.1f);
    EXPECT_EQ(calls, 5);
}

TEST(Director, WindowAndPixelSizesAndCoordinateConversion)
{
    TestHarness h(768, 1024, Backend::Offscreen);
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getWinSize(), Size(768, 1024));
    EXPECT_EQ(d->getWinSizeInPixels(), Size(768, 1024));
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 1.f);
    EXPECT_EQ(d->convertToGL(Vec2(10, 0)), Vec2(10, 1024));
    EXPECT_EQ(d->convertToUI(Vec2(10, 1024)), Vec2(10, 0));
}

namespace
{

// Drawn frames over `frames` frames of 1/60 s.
unsigned drawsOver(TestHarness& h, int frames)
{
    const unsigned before = Director::getInstance()->getDrawnFrames();
    h.step(frames);
    return Director::getInstance()->getDrawnFrames() - before;
}

} // namespace

TEST(FramePacing, MovingPicturesKeepThePaceAndStillOnesWaitForAnEvent)
{
    TestHarness h(64, 64, Backend::Offscreen);
    Director* d = Director::getInstance();
    d->setIdlePolicy(IdlePolicy());
    Node* n = Node::create();
    h.run(sceneWith(n));
    n->runAction(MoveTo::create(0.5f, Vec2(30, 30)));
    h.step(10);
    EXPECT_FALSE(d->nextFrameWait().untilEvent);
    EXPECT_NEAR(d->nextFrameWait().seconds, 1.0 / 60.0, 1e-9);

    // Done moving: after a quarter of a second of nothing the loop waits for an event, at
    // most the tick that keeps the game's timers going.
    h.step(30);
    h.step(16);
    EXPECT_TRUE(d->nextFrameWait().untilEvent);
    EXPECT_NEAR(d->nextFrameWait().seconds, 0.1, 1e-9);

    // An invisible action (a delay before something happens) draws nothing but keeps the
    // pace, so that it ends on time.
    n->runAction(DelayTime::create(1.f));
    h.step(1);
    EXPECT_EQ(drawsOver(h, 30), 0u);
    EXPECT_FALSE(d->nextFrameWait().untilEvent);
    h.step(60);
    EXPECT_TRUE(d->nextFrameWait().untilEvent);

    // A touch wakes it at once.
    h.touchDown(5, 5);
    EXPECT_FALSE(d->nextFrameWait().untilEvent);
    h.touchUp(5, 5);

    // Without the policy (off-screen and null by default) nothing ever waits for events.
    IdlePolicy off;
    off.enabled = false;
    d->setIdlePolicy(off);
    h.step(120);
    EXPECT_FALSE(d->nextFrameWait().untilEvent);
}

TEST(FramePacing, IdleAnimationsSlowDownThenStopUntilThePlayerReturns)
{
    TestHarness h(64, 64, Backend::Offscreen);
    Director* d = Director::getInstance();
    IdlePolicy policy; // full rate 3 s after input, then 15 frames a second, stopped after 20 s
    d->setIdlePolicy(policy);
    Sprite* pulse = Sprite::create();
    Node* still = Node::create();
    Scene* scene = sceneWith(pulse);
    scene->addChild(still);
    h.run(scene);
    pulse->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.25f, 0.5f), ScaleTo::create(0.25f, 1.f), nullptr)));
    d->noteUserActivity();
    EXPECT_EQ(drawsOver(h, 120), 120u) << "full rate while the player is active";
    h.step(60); // to 3 s
    EXPECT_NEAR(drawsOver(h, 600), 150u, 2u) << "15 frames a second after 3 s";
    EXPECT_TRUE(d->nextFrameWait().untilEvent);
    EXPECT_NEAR(d->nextFrameWait().seconds, 1.0 / 15.0, 1e-9);
    h.step(420); // to 20 s
    EXPECT_EQ(drawsOver(h, 300), 0u) << "stopped after 20 s without input";
    EXPECT_NEAR(d->nextFrameWait().seconds, 0.1, 1e-9);

    // A change that is not an idle animation still shows at once.
    still->setPosition(Vec2(2, 2));
    EXPECT_EQ(drawsOver(h, 1), 1u);
    EXPECT_EQ(drawsOver(h, 60), 0u);

    // The player returns: the pulse is drawn on the next frame and at the full rate again.
    h.touchDown(1, 1);
    h.touchUp(1, 1);
    EXPECT_EQ(drawsOver(h, 60), 60u);
}

TEST(FramePacing, ALastingIdleAnimationGoesOnAtTheSlowRateAfterTheStop)
{
    TestHarness h(64, 64, Backend::Offscreen);
    Director* d = Director::getInstance();
    d->setIdlePolicy(IdlePolicy());
    Sprite* hint = Sprite::create();
    h.run(sceneWith(hint));
    // A pulse of a second every four, as a hint repeats while the board waits.
    Sequence* pulse = Sequence::create(ScaleTo::create(0.5f, 0.5f), ScaleTo::create(0.5f, 1.f),
                                       DelayTime::create(3.f), nullptr);
    RepeatForever* forever = RepeatForever::create(pulse);
    forever->setLastingIdleAnimation(true);
    hint->runAction(forever);
    d->noteUserActivity();
    h.step(60 * 60); // a minute without input
    const unsigned drawn = drawsOver(h, 240);
    EXPECT_GE(drawn, 12u) << "still drawn, 15 frames a second while it moves";
    EXPECT_LE(drawn, 17u);
    EXPECT_TRUE(d->nextFrameWait().untilEvent) << "the loop sleeps between its frames";
}

TEST(FramePacing, WhatCountsAsAnIdleAnimation)
{
    TestHarness h(64, 64, Backend::Offscreen);
    Director* d = Director::getInstance();
    d->setIdlePolicy(IdlePolicy());
    struct Case
    {
        const char* name;
        std::function<void(Node*)> start;
        bool idle;
    } cases[] = {
        {"endless action", [](Node* n) { n->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f))); },
         true},
        {"action marked idle",
         [](Node* n)
         {
             Action* drift = MoveTo::create(30.f, Vec2(60, 60));
             drift->setIdleAnimation(true);
             n->runAction(drift);
         },
         true},
        {"plain move", [](Node* n) { n->runAction(MoveTo::create(30.f, Vec2(60, 60))); }, false},
        {"endless emitter",
         [](Node* n)
         {
             ParticleSystem* p = ParticleSystem::createWithTotalParticles(20);
             p->setEmissionRate(20.f);
             p->setLife(1.f);
             n->addChild(p);
         },
         true},
        {"burst",
         [](Node* n)
         {
             ParticleSystem* p = ParticleSystem::createWithTotalParticles(20);
             p->setEmissionRate(20.f);
             p->setLife(1.f);
             p->setDuration(30.f);
             n->addChild(p);
         },
         false},
    };
    for (const Case& c : cases)
    {
        Node* n = Node::create();
        h.run(sceneWith(n));
        c.start(n);
        d->noteUserActivity();
        h.step(240); // past the full-rate time after input
        EXPECT_EQ(drawsOver(h, 60) < 60u, c.idle) << c.name;
        EXPECT_EQ(d->nextFrameWait().untilEvent, c.idle) << c.name;
    }
}

namespace
{

// A scene whose only motion is an endless pulse, left alone until the loop has stopped
// drawing it (20 s without input) and sleeps until an event.
Sprite* sleepingPulse(TestHarness& h)
{
    Director* d = Director::getInstance();
    d->setIdlePolicy(IdlePolicy());
    Sprite* pulse = Sprite::create();
    h.run(sceneWith(pulse));
    pulse->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.25f, 0.5f), ScaleTo::create(0.25f, 1.f), nullptr)));
    d->noteUserActivity();
    h.step(25 * 60);
    return pulse;
}

} // namespace

TEST(FramePacing, EveryKindOfInputWakesTheLoopButAStickAtRestDoesNot)
{
    struct Case
    {
        const char* name;
        std::function<void(TestHarness&)> send;
        bool wakes;
    } cases[] = {
        {"mouse moved over the window", [](TestHarness& h) { h.mouseMove(30, 30); }, true},
        {"mouse button", [](TestHarness& h) { h.mouseDown(30, 30); }, true},
        {"wheel", [](TestHarness& h) { h.mouseWheel(30, 30, 1.f); }, true},
        {"touchpad's small wheel step", [](TestHarness& h) { h.mouseWheel(30, 30, 0.1f); }, true},
        {"key", [](TestHarness& h) { h.keyDown("Up"); }, true},
        {"back key", [](TestHarness& h) { h.keyDown("Escape"); }, true},
        {"pad button", [](TestHarness& h) { h.padButtonDown("a"); }, true},
        {"pad stick pushed", [](TestHarness& h) { h.padAxis("leftx", 20000); }, true},
        {"pad trigger pulled", [](TestHarness& h) { h.padAxis("righttrigger", 30000); }, true},
        {"finger on a touch screen", [](TestHarness& h) { h.fingerDown(30, 30); }, true},
        {"window resized", [](TestHarness& h) { h.resizeWindow(64, 64); }, true},
        {"stick trembling at rest", [](TestHarness& h) { h.padAxis("lefty", 2500); }, false},
        {"trigger resting", [](TestHarness& h) { h.padAxis("lefttrigger", 900); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestHarness h(64, 64, Backend::Offscreen);
        Director* d = Director::getInstance();
        sleepingPulse(h);
        ASSERT_TRUE(d->nextFrameWait().untilEvent);
        ASSERT_EQ(drawsOver(h, 30), 0u) << "the pulse waits unseen";
        c.send(h);
        EXPECT_EQ(drawsOver(h, 1), c.wakes ? 1u : 0u) << "the pulse drawn again at once";
        EXPECT_EQ(d->nextFrameWait().untilEvent, !c.wakes);
        EXPECT_EQ(d->getSecondsSinceInput() < 0.1, c.wakes);
    }
}

TEST(FramePacing, WhatInputStartsAfterASleepBeginsWithOneFrameStep)
{
    TestHarness h(64, 64, Backend::Offscreen);
    Director* d = Director::getInstance();
    sleepingPulse(h);
    // A real loop measures the sleep: the frame after it is 0.1 s long. Without input it is the
    // idle tick, and the game's timers take it whole.
    h.step(1, 0.1f);
    EXPECT_FLOAT_EQ(d->getDeltaTime(), 0.1f);
    // Input ends the sleep: what it starts moves one frame's way, not the sleep's.
    h.keyDown("Up");
    Node* mover = Node::create();
    d->getRunningScene()->addChild(mover);
    mover->runAction(MoveTo::create(1.f, Vec2(60, 0)));
    h.step(1, 0.1f);
    EXPECT_NEAR(d->getDeltaTime(), 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(mover->getPosition().x, 1.f, 0.01f);
    // Awake, a long frame (a stall) keeps its length as before.
    h.keyUp("Up");
    h.step(1, 0.1f);
    EXPECT_FLOAT_EQ(d->getDeltaTime(), 0.1f);
    EXPECT_NEAR(mover->getPosition().x, 7.f, 0.01f);
}
