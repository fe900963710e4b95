// Actions: exact durations under summed frame time, exact end values, composition
// (sequence, spawn, repeat, repeat-forever), easing endpoints, stopping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"

using namespace eng;

namespace
{

// A running scene with one node to act on. The tests build a new one for each case, so no action
// or node state carries over from one case to the next.
struct Stage
{
    TestHarness h{320, 480, Backend::Null};
    // Not owned here: the scene holds the node as its child, so the pointer is good while that
    // scene lives.
    Node* node = nullptr;
    Stage()
    {
        Scene* s = Scene::create();
        node = Node::create();
        s->addChild(node);
        // The scene has to be running before actions are timed, because a node outside it does not
        // advance, as a test further down checks.
        h.run(s);
    }
    // Frames of dt until the action reports done; -1 if it never does within limit.
    int framesUntilDone(Action* a, float dt, int limit = 100000)
    {
        // Counts from 1 and polls after the step, so the result includes the frame that finished
        // the action. The caller must hold a reference to the action, since the engine drops its
        // own when the action ends and isDone would then read a freed object.
        for (int i = 1; i <= limit; ++i)
        {
            h.step(1, dt);
            if (a->isDone())
                return i;
        }
        return -1;
    }
};

} // namespace

// An action of d seconds is done after exactly ceil(d / dt) frames (float sums included).
TEST(Actions, DoneAfterExactlyItsDurationOfFrameTime)
{
    // 0.12 s at 1/60 s is 7.2 frames and so takes 8. The row 0.12 / 0.01 must give 12 even if
    // twelve float additions of 0.01 land a hair below 0.12. A duration of zero still needs one
    // frame, because an action finishes in a step and not in runAction.
    struct Case
    {
        float duration, dt;
        int frames;
    } cases[] = {
        {0.12f, 0.04f, 3},      {0.12f, 0.01f, 12},    {0.12f, 1.f / 60.f, 8}, {0.2f, 0.05f, 4},
        {0.1f, 0.1f / 3.f, 3},  {1.6f, 0.1f, 16},      {0.8f, 1.f / 60.f, 48}, {0.4f, 0.02f, 20},
        {2.4f, 1.f / 30.f, 72}, {0.0f, 1.f / 60.f, 1},
    };
    for (const Case& c : cases)
    {
        Stage st;
        // The reference keeps the action pollable after the engine has let go of it. It is
        // declared after the stage and therefore released before the stage is torn down.
        RefPtr<Action> a(st.node->runAction(MoveTo::create(c.duration, Vec2(100, 50))));
        EXPECT_EQ(st.framesUntilDone(a.get(), c.dt), c.frames) << "d=" << c.duration << " dt=" << c.dt;
        EXPECT_EQ(st.node->getPosition(), Vec2(100, 50));
    }
}

TEST(Actions, EveryKindLandsExactlyOnItsEndValue)
{
    Stage st;
    Node* n = st.node;
    // Uneven start values make start + (end - start) * t prone to rounding. The exact comparisons
    // below therefore fail if the last frame lands merely near the target.
    n->setPosition(Vec2(3.3f, 7.7f));
    n->setOpacity(17);
    n->setColor(Color3B(1, 2, 3));
    n->setRotation(12.5f);
    n->setScale(0.3f);
    // 0.37 s is 22.2 frames of 1/60 s, so frame 23 overshoots the duration. The values must stop
    // at the end of the move and not run past it.
    RefPtr<Action> a(n->runAction(
        Spawn::create(MoveTo::create(0.37f, Vec2(123.456f, -7.89f)), ScaleTo::create(0.37f, 1.234f, -0.5f),
                      FadeTo::create(0.37f, 201), TintTo::create(0.37f, 250, 128, 7),
                      RotateTo::create(0.37f, 91.7f), nullptr)));
    st.framesUntilDone(a.get(), 1.f / 60.f);
    EXPECT_EQ(n->getPosition(), Vec2(123.456f, -7.89f));
    EXPECT_EQ(n->getScaleX(), 1.234f);
    EXPECT_EQ(n->getScaleY(), -0.5f);
    EXPECT_EQ(n->getOpacity(), 201);
    EXPECT_EQ(n->getColor(), Color3B(250, 128, 7));
    EXPECT_EQ(n->getRotation(), 91.7f);

    // A relative turn is added on top without wrapping: 91.7 + 360 = 451.7. The comparison allows
    // float rounding because the end is a sum and not a stored target.
    RefPtr<Action> by(n->runAction(RotateBy::create(0.25f, 360.f)));
    st.framesUntilDone(by.get(), 0.1f);
    EXPECT_FLOAT_EQ(n->getRotation(), 91.7f + 360.f);
    // The form with one factor sets both axes, which brings y from -0.5 to the same 2 as x.
    RefPtr<Action> uniform(n->runAction(ScaleTo::create(0.1f, 2.f)));
    st.framesUntilDone(uniform.get(), 0.03f);
    EXPECT_EQ(n->getScaleX(), 2.f);
    EXPECT_EQ(n->getScaleY(), 2.f);
}

TEST(Actions, IntermediateValuesFollowElapsedTime)
{
    Stage st;
    st.node->setPosition(Vec2(0, 0));
    st.node->runAction(MoveTo::create(1.f, Vec2(100, 200)));
    // A quarter of the way gives 25 and 50. The two further steps below bring the elapsed time to
    // 0.75 s, hence x = 75.
    st.h.step(1, 0.25f);
    EXPECT_NEAR(st.node->getPositionX(), 25.f, 1e-4);
    EXPECT_NEAR(st.node->getPositionY(), 50.f, 1e-4);
    st.h.step(2, 0.25f);
    EXPECT_NEAR(st.node->getPositionX(), 75.f, 1e-4);
}

TEST(Actions, RotateToTakesTheShorterWay)
{
    Stage st;
    st.node->setRotation(350.f);
    st.node->runAction(RotateTo::create(1.f, 10.f));
    st.h.step(1, 0.5f);
    // Half way along the short arc of +20 degrees the angle is 350 + 10 = 360. The long way round,
    // -340, would stand at 180 here. The fmod makes 0 and 360 count as the same angle.
    EXPECT_NEAR(std::fmod(st.node->getRotation() + 360.f, 360.f), 0.f, 1e-3);
}

TEST(Actions, SequenceAndSpawnDurations)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and must return exactly this
        // type, which is why they cast. Calling it anew for each run gives every stage a fresh
        // action, as one that has already run carries its progress with it.
        FiniteTimeAction* (*make)();
        float expected;
    } cases[] = {
        {"seq 0.2+1.6+0.2",
         []
         {
             return (FiniteTimeAction*)Sequence::create(ScaleTo::create(0.2f, 1.f),
                                                        MoveTo::create(1.6f, Vec2(0, 10)),
                                                        FadeTo::create(0.2f, 0), nullptr);
         },
         2.0f},
        {"seq 0.2+1.0+0.4",
         []
         {
             // Ends with NULL where the others use nullptr, so both spellings of the list
             // terminator are covered.
             return (FiniteTimeAction*)Sequence::create(ScaleTo::create(0.2f, 1.f),
                                                        MoveTo::create(1.0f, Vec2(0, 10)),
                                                        FadeTo::create(0.4f, 0), NULL);
         },
         1.6f},
        {"spawn of seq 2.0 and 6 tints of 0.4",
         []
         {
             auto* a = Sequence::create(ScaleTo::create(0.2f, 1.f), MoveTo::create(1.6f, Vec2(0, 10)),
                                        FadeTo::create(0.2f, 0), nullptr);
             auto* b =
                 Sequence::create(TintTo::create(0.4f, 1, 2, 3), TintTo::create(0.4f, 1, 2, 3),
                                  TintTo::create(0.4f, 1, 2, 3), TintTo::create(0.4f, 1, 2, 3),
                                  TintTo::create(0.4f, 1, 2, 3), TintTo::create(0.4f, 1, 2, 3), nullptr);
             // A spawn lasts as long as its longest branch: 2.0 s for a, 6 * 0.4 = 2.4 s for b.
             return (FiniteTimeAction*)Spawn::create(a, b, nullptr);
         },
         2.4f},
        {"seq with instant actions",
         []
         {
             // Hide and Show take no time, so the sequence lasts just the 0.5 s of the delay.
             return (FiniteTimeAction*)Sequence::create(Hide::create(), DelayTime::create(0.5f),
                                                        Show::create(), nullptr);
         },
         0.5f},
    };
    for (const Case& c : cases)
    {
        for (float dt : {1.f / 60.f, 0.05f, 0.1f})
        {
            Stage st;
            RefPtr<Action> a(st.node->runAction(c.make()));
            // The small subtraction absorbs division error. 2.0 / 0.05f may come out slightly
            // above or below 40, and a bare ceil would turn the former into 41.
            int expectedFrames = (int)std::ceil(c.expected / dt - 1e-4);
            EXPECT_EQ(st.framesUntilDone(a.get(), dt), expectedFrames) << c.name << " dt=" << dt;
        }
    }
}

TEST(Actions, SequenceCarriesLeftoverTimeIntoTheNextStep)
{
    Stage st;
    st.node->setPosition(Vec2(0, 0));
    st.node->runAction(
        Sequence::create(MoveTo::create(0.1f, Vec2(10, 0)), MoveTo::create(1.f, Vec2(10, 100)), nullptr));
    st.h.step(1, 0.6f); // 0.1 s for the first move, 0.5 s into the second
    // The first move must reach its end before the second takes over. If the leftover 0.5 s were
    // dropped, y would still be 0 after this step.
    EXPECT_EQ(st.node->getPositionX(), 10.f);
    EXPECT_NEAR(st.node->getPositionY(), 50.f, 1e-3);
}

TEST(Actions, SequenceRunsEachStepInOrderWithACallbackBetween)
{
    Stage st;
    std::vector<Vec2> seen;
    st.node->setPosition(Vec2(0, 0));
    // The callbacks hold st and seen by reference, so both must outlive the sequence. Each records
    // the position at the moment it is called, which shows that the move before it has already
    // written its exact end value and the next one has not begun to change it.
    RefPtr<Action> a(st.node->runAction(Sequence::create(
        MoveTo::create(0.2f, Vec2(5, 0)), CallFunc::create([&] { seen.push_back(st.node->getPosition()); }),
        MoveTo::create(0.2f, Vec2(5, 5)), CallFunc::create([&] { seen.push_back(st.node->getPosition()); }),
        nullptr)));
    st.framesUntilDone(a.get(), 0.05f);
    // Stops the test here if a callback was missed or ran twice, since the next lines index the
    // vector.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], Vec2(5, 0));
    EXPECT_EQ(seen[1], Vec2(5, 5));
}

TEST(Actions, RepeatCountsPassesAndRepeatForeverNeverEnds)
{
    for (unsigned times : {1u, 2u, 5u})
    {
        Stage st;
        int calls = 0;
        RefPtr<Action> r(st.node->runAction(Repeat::create(
            Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }), nullptr), times)));
        int frames = st.framesUntilDone(r.get(), 0.05f);
        // One pass is a delay of 0.1 s, two frames of 0.05 s, and the callback adds no frame. Five
        // passes therefore take 10 frames.
        EXPECT_EQ(frames, (int)times * 2) << times;
        EXPECT_EQ(calls, (int)times);
        st.h.step(10, 0.05f);
        EXPECT_EQ(calls, (int)times) << "a finished repeat runs no more passes";
    }
    Stage st;
    int calls = 0;
    RefPtr<Action> f(st.node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }), nullptr))));
    st.h.step(40, 0.05f); // 2 s
    // 2 s hold 8 passes of 0.25 s. Time lost at the seam between passes would add up and leave the
    // count short.
    EXPECT_EQ(calls, 8);
    EXPECT_FALSE(f->isDone());
    st.node->stopAction(f.get());
    st.h.step(10, 0.05f);
    // Another 0.5 s would have brought two more calls had the stop not taken effect.
    EXPECT_EQ(calls, 8);
}

TEST(Actions, ButtonPulseRepeatsBetweenItsTwoScales)
{
    Stage st;
    st.node->setScale(1.f);
    st.node->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(1.f, 0.95f), ScaleTo::create(1.f, 1.05f), nullptr)));
    // Each leg of 1 s takes ten steps of 0.1 s, so the checks fall right on the turning points.
    // The third one shows that a second pass starts from the current 1.05 and not from the scale
    // the node had at first.
    st.h.step(10, 0.1f);
    EXPECT_FLOAT_EQ(st.node->getScale(), 0.95f);
    st.h.step(10, 0.1f);
    EXPECT_FLOAT_EQ(st.node->getScale(), 1.05f);
    st.h.step(10, 0.1f);
    EXPECT_FLOAT_EQ(st.node->getScale(), 0.95f);
}

TEST(Actions, BounceOutEasingEndpointsAndShape)
{
    EXPECT_EQ(EaseBounceOut::bounceOut(0.f), 0.f);
    EXPECT_EQ(EaseBounceOut::bounceOut(1.f), 1.f);
    EXPECT_NEAR(EaseBounceOut::bounceOut(1.f / 2.75f), 1.f, 1e-5);    // first touch-down
    EXPECT_NEAR(EaseBounceOut::bounceOut(1.5f / 2.75f), 0.75f, 1e-5); // top of the first bounce
    // Adding 0.01 as a float may not hit 1 exactly, so the end value has its own check above. The
    // upper bound leaves room for rounding at the touch-downs.
    for (float t = 0.f; t <= 1.f; t += 0.01f)
    {
        float v = EaseBounceOut::bounceOut(t);
        EXPECT_GE(v, 0.f);
        EXPECT_LE(v, 1.f + 1e-6f);
    }
    // A popup slid in with bounce-out over 0.8 s ends exactly on its target.
    Stage st;
    st.node->setPosition(Vec2(0, 1200));
    RefPtr<Action> a(st.node->runAction(EaseBounceOut::create(MoveTo::create(0.8f, Vec2(0, 0)))));
    // 0.8 s * 60 = 48 frames: easing changes the shape of the motion and not its length.
    EXPECT_EQ(st.framesUntilDone(a.get(), 1.f / 60.f), 48);
    EXPECT_EQ(st.node->getPosition(), Vec2(0, 0));
}

TEST(Actions, StopOneOrAllAndTheirTags)
{
    Stage st;
    // Neither pointer is retained, so each is good only while its action runs. fade is not touched
    // again after stopActionByTag.
    Action* move = st.node->runAction(MoveTo::create(1.f, Vec2(10, 10)));
    Action* fade = st.node->runAction(FadeTo::create(1.f, 0));
    fade->setTag(7);
    EXPECT_EQ(st.node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(st.node->getActionByTag(7), fade);
    st.node->stopActionByTag(7);
    EXPECT_EQ(st.node->getNumberOfRunningActions(), 1u);
    st.h.step(1, 0.5f);
    // Had the fade gone on, the opacity would be about half by now.
    EXPECT_EQ(st.node->getOpacity(), 255);
    (void)move;
    st.node->stopAllActions();
    // The move is half way at this point. Stopping must leave the node there, neither jumping to
    // (10, 10) nor moving on during the next 2.5 s.
    Vec2 p = st.node->getPosition();
    st.h.step(5, 0.5f);
    EXPECT_EQ(st.node->getPosition(), p);
    EXPECT_EQ(st.node->getNumberOfRunningActions(), 0u);
}

TEST(Actions, ARetainedActionStaysPollableAfterItFinishes)
{
    Stage st;
    Action* a = st.node->runAction(MoveTo::create(0.1f, Vec2(1, 1)));
    a->retain(); // what a screen does with an action whose end it polls
    st.h.step(10, 0.05f);
    EXPECT_TRUE(a->isDone());
    // A count of 1 means that the retain above is the last reference left, so the release below
    // frees the action.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
}

TEST(Actions, NodesOutsideTheRunningSceneDoNotAdvance)
{
    Stage st;
    // The node has no parent to hold it, so the test owns it.
    RefPtr<Node> loose(Node::create());
    loose->runAction(MoveTo::create(0.1f, Vec2(9, 9)));
    st.h.step(10, 0.05f);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0));
    // Once attached, the node needs the full two frames of 0.05 s. The 0.5 s that passed while it
    // was outside the scene are not counted.
    st.node->addChild(loose.get());
    st.h.step(2, 0.05f);
    EXPECT_EQ(loose->getPosition(), Vec2(9, 9));
}

TEST(Actions, RemovingANodeWithCleanupStopsItsActions)
{
    Stage st;
    int calls = 0;
    Node* child = Node::create();
    st.node->addChild(child);
    child->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }), nullptr));
    // Happens before the first step, so the delay never gets to run. The child pointer is not used
    // after this, as the parent's reference is gone.
    child->removeFromParentAndCleanup(true);
    st.h.step(10, 0.05f);
    EXPECT_EQ(calls, 0);
}

TEST(Actions, RemoveSelfInsideASequence)
{
    Stage st;
    Node* child = Node::create();
    st.node->addChild(child);
    child->runAction(Sequence::create(FadeTo::create(0.1f, 0), RemoveSelf::create(), nullptr));
    // The fade takes two frames of 0.05 s, and the third leaves room for the removal. The node may
    // be gone afterwards, so the check asks the parent.
    st.h.step(3, 0.05f);
    EXPECT_EQ(st.node->getChildrenCount(), 0u);
}

TEST(Actions, NullInnerActionsGiveNull)
{
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseBounceOut::create(nullptr), nullptr);
    // An empty list and, below, a list holding nothing but null are refused in the same way as a
    // null inner action.
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{nullptr}), nullptr);
    // No stage runs frames in this test, so anything the calls left in the pool is released by
    // hand.
    AutoreleasePool::getInstance()->clear();
}

TEST(Actions, AnActionStartedByAnotherActionsCallbackStartsCountingNextFrame)
{
    Stage st;
    // The target comes before the node whose callback starts its move in the manager's list,
    // and after it: both ways the new move must not advance in the frame that started it.
    for (bool targetFirst : {true, false})
    {
        Node* target = Node::create();
        Node* trigger = Node::create();
        st.node->addChild(target);
        st.node->addChild(trigger);
        // Empty until the callback fills it, which lets the ASSERT below tell whether the callback
        // ran at all.
        RefPtr<Action> move;
        auto start =
            CallFunc::create([&] { move.reset(target->runAction(MoveTo::create(0.1f, Vec2(10, 0)))); });
        if (targetFirst)
        {
            // The long delay only gives the target its place in the list ahead of the trigger. At
            // 100 s it cannot end during the test.
            target->runAction(DelayTime::create(100.f));
            trigger->runAction(start);
        }
        else
        {
            trigger->runAction(start);
            target->runAction(DelayTime::create(100.f));
        }
        st.h.step(1, 0.05f);
        ASSERT_TRUE(move);
        EXPECT_EQ(target->getPositionX(), 0.f) << targetFirst;
        // 0.1 s takes two further frames of 0.05 s. If the starting frame had counted, one would
        // be enough.
        EXPECT_EQ(st.framesUntilDone(move.get(), 0.05f), 2) << targetFirst;
    }
}
