// Timed actions that animate a node's properties.
//
// Timing: an action of d seconds advances by the frame time of every frame after it was
// started (runAction during a frame's update starts counting with the next frame). Time is
// summed in double precision and an action counts as done once the summed time reaches d
// within kActionTimeEpsilon, so 0.12 s is done after frames summing to 0.12 s even when
// float rounding leaves the sum a hair short. On its last step every action lands exactly
// on its end value. Zero-duration actions finish on their first step.
// Sequences hand the time left over by one child to the next; repeats do the same between
// passes, so long chains do not drift.
//
// Ownership: factories return autoreleased actions; runAction retains the action until it
// is done or stopped. An action instance runs on one node at a time. Failure: factories
// return null for a null inner action.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng
{

class Node;

constexpr double kActionTimeEpsilon = 1e-5;

class Action : public Ref
{
public:
    virtual bool isDone() const;
    // Binds the action to target and records start values; called by runAction.
    virtual void startWithTarget(Node* target);
    // Called when the action is removed (done or stopped); clears the target.
    virtual void stop();
    // Advances by dt seconds of frame time.
    virtual void step(float dt);
    // Applies progress t in 0..1.
    virtual void update(float t);
    Node* getTarget() const { return m_target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // An idle animation (a pulse, a hint): it draws at the full rate only while the player is
    // active, more slowly after a while without input, and waits unseen after a longer while
    // (Director::setIdlePolicy). Endless actions (RepeatForever) are idle animations.
    void setIdleAnimation(bool idle) { m_idle = idle; }
    virtual bool isIdleAnimation() const { return m_idle; }
    // An idle animation the player may be waiting for (a hint): after the policy's stop it is
    // still drawn, at the slow rate, instead of waiting unseen.
    void setLastingIdleAnimation(bool lasting) { m_lasting = lasting; }
    bool isLastingIdleAnimation() const { return m_lasting && isIdleAnimation(); }

protected:
    Action() = default;
    Node* m_target = nullptr; // not retained: the node owns its actions
    int m_tag = -1;
    bool m_idle = false;
    bool m_lasting = false;

private:
    friend class ActionManager;
    unsigned m_startTick = 0; // the manager tick during which it was started (0: between ticks)
};

class FiniteTimeAction : public Action
{
public:
    float getDuration() const { return m_duration; }

protected:
    float m_duration = 0.f;
};

// An action with a duration and an elapsed time.
class ActionInterval : public FiniteTimeAction
{
public:
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Seconds summed so far, capped at the duration.
    double getElapsed() const { return m_elapsed; }
    // Seconds of the last step that lay beyond the end (carried by sequences and repeats).
    double getOvershoot() const { return m_overshoot; }

protected:
    bool initWithDuration(float duration);
    double m_elapsed = 0.0;
    double m_overshoot = 0.0;
    bool m_done = false;
    bool m_firstStep = true;
};

class MoveTo : public ActionInterval
{
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_start, m_end;
};

class MoveBy : public MoveTo
{
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;

private:
    Vec2 m_delta;
};

class ScaleTo : public ActionInterval
{
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_startX = 1.f, m_startY = 1.f, m_endX = 1.f, m_endY = 1.f;
};

class FadeTo : public ActionInterval
{
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t m_from = 255, m_to = 255;
};

// Fade to 255 and to 0.
class FadeIn
{
public:
    static FadeTo* create(float duration) { return FadeTo::create(duration, 255); }
};
class FadeOut
{
public:
    static FadeTo* create(float duration) { return FadeTo::create(duration, 0); }
};

class TintTo : public ActionInterval
{
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color)
    {
        return create(duration, color.r, color.g, color.b);
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_from, m_to;
};

// Turns to an absolute angle by the shorter way round (at most 180 degrees).
class RotateTo : public ActionInterval
{
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_goal = 0.f, m_start = 0.f, m_delta = 0.f;
};

class RotateBy : public ActionInterval
{
public:
    static RotateBy* create(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_start = 0.f, m_delta = 0.f;
};

class DelayTime : public ActionInterval
{
public:
    static DelayTime* create(float duration);
    void update(float) override {}
};

// Runs its actions one after another; duration is the sum.
class Sequence : public ActionInterval
{
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Sequence::create(a, b, c, nullptr): the list ends at the first null (a trailing
    // nullptr or NULL is accepted as a terminator).
    template <class... Rest> static Sequence* create(FiniteTimeAction* first, Rest... rest)
    {
        return create(collectActions(first, rest...));
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b)
    {
        return create(std::vector<FiniteTimeAction*>{a, b});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

    template <class... Rest>
    static std::vector<FiniteTimeAction*> collectActions(FiniteTimeAction* first, Rest... rest)
    {
        std::vector<FiniteTimeAction*> out;
        bool ended = false;
        addUntilNull(out, ended, first);
        (addUntilNull(out, ended, rest), ...);
        return out;
    }

private:
    static void addUntilNull(std::vector<FiniteTimeAction*>& out, bool& ended, FiniteTimeAction* a)
    {
        if (!a)
            ended = true;
        if (!ended)
            out.push_back(a);
    }
    // NULL (an integer) and nullptr end the list.
    template <class T, std::enable_if_t<!std::is_pointer<T>::value, int> = 0>
    static void addUntilNull(std::vector<FiniteTimeAction*>&, bool& ended, T)
    {
        ended = true;
    }
    void runChildTo(double time);

    std::vector<FiniteTimeAction*> m_actions; // retained
    size_t m_current = 0;
    bool m_currentStarted = false;
};

// Runs its actions side by side; duration is the longest.
class Spawn : public ActionInterval
{
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest> static Spawn* create(FiniteTimeAction* first, Rest... rest)
    {
        return create(Sequence::collectActions(first, rest...));
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b)
    {
        return create(std::vector<FiniteTimeAction*>{a, b});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> m_actions; // retained
    std::vector<bool> m_finished;
};

// Runs an action a fixed number of times; duration is times x the inner duration.
class Repeat : public ActionInterval
{
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    // Passes completed so far.
    unsigned getTimesDone() const { return m_timesDone; }

private:
    FiniteTimeAction* m_inner = nullptr; // retained
    unsigned m_times = 1;
    unsigned m_timesDone = 0;
};

// Runs an action again and again; never done (stop it).
class RepeatForever : public ActionInterval
{
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    bool isDone() const override { return false; }
    bool isIdleAnimation() const override { return true; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    unsigned getTimesDone() const { return m_timesDone; }

private:
    ActionInterval* m_inner = nullptr; // retained
    unsigned m_timesDone = 0;
};

// Easing wrappers: same duration as the inner action, progress reshaped.
class ActionEase : public ActionInterval
{
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The easing curve, mapping 0 to 0 and 1 to 1.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* m_inner = nullptr; // retained
};

// Falls in and bounces to rest at the end value (popups sliding in).
class EaseBounceOut : public ActionEase
{
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override;
    // The curve itself, exposed for tests and custom effects.
    static float bounceOut(float t);
};

// Power easing: t^rate (EaseIn), 1-(1-t)^rate (EaseOut).
class EaseIn : public ActionEase
{
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;

private:
    float m_rate = 2.f;
};
class EaseOut : public ActionEase
{
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;

private:
    float m_rate = 2.f;
};

// Instant actions (zero duration): run once on their first step.
class CallFunc : public ActionInterval
{
public:
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::function<void()> m_fn;
    bool m_called = false;
};
class Show : public ActionInterval
{
public:
    static Show* create();
    void update(float t) override;
};
class Hide : public ActionInterval
{
public:
    static Hide* create();
    void update(float t) override;
};
// Removes the target from its parent with cleanup.
class RemoveSelf : public ActionInterval
{
public:
    static RemoveSelf* create();
    void update(float t) override;
};

// Drives every running node's actions once per frame (before scheduled updates).
class ActionManager
{
public:
    static ActionManager* getInstance();
    void update(float dt);
    // Number of nodes that currently have actions.
    size_t nodeCount() const { return m_nodes.size(); }
    // Running actions that will end and are not idle animations: while there are any, the
    // frame loop keeps the full rate so that they end on time.
    size_t workingCount() const;

private:
    friend class Node;
    void addNode(Node* node);
    // Actions started during a tick (by a callback of another action) wait for the next one.
    void markStarted(Action* action) { action->m_startTick = m_updating ? m_tick : 0; }
    void removeNode(Node* node);
    std::vector<Node*> m_nodes;
    unsigned m_tick = 0; // counts update() calls
    bool m_updating = false;
    std::vector<Action*> m_snapshot; // the actions of the node being updated
};

} // namespace eng
