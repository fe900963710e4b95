// Timed actions and the manager that advances them once per frame.
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Node.h"

namespace eng
{

namespace
{

// T is deduced from the argument, so each create function gets its own concrete type back without
// a cast. The new object and the result of its init go to autoreleaseIfInit together.
template <class T> T* finishCreate(T* a, bool ok)
{
    return autoreleaseIfInit(a, ok);
}

// The time left over in the frame in which an action finished, which Sequence, Repeat and
// RepeatForever hand to whatever runs next. An action that is not an ActionInterval reports none,
// so its successor gets a step of 0.
double overshootOf(FiniteTimeAction* a)
{
    auto* iv = dynamic_cast<ActionInterval*>(a);
    return iv ? iv->getOvershoot() : 0.0;
}

uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    float v = (float)a + ((float)b - (float)a) * t;
    return (uint8_t)std::lround(std::min(255.f, std::max(0.f, v)));
}

} // namespace

// --- base -------------------------------------------------------------------------------

bool Action::isDone() const
{
    // Without an override an action counts as finished after its first step, and the manager then
    // drops it.
    return true;
}
void Action::startWithTarget(Node* target)
{
    m_target = target;
}
void Action::stop()
{
    // A null target also serves as the stop signal: Sequence, Spawn and Repeat test m_target after
    // stepping a child and return at once if the child's step led to their own stop.
    m_target = nullptr;
}
void Action::step(float) {}
void Action::update(float) {}

bool ActionInterval::initWithDuration(float duration)
{
    // Negative durations become 0, and so does NaN, because the comparison is false for it. A
    // zero-length action finishes on its first step.
    m_duration = duration > 0.f ? duration : 0.f;
    return true;
}

// Resets all timing state, so the same object can be run again. Repeat and RepeatForever rely on
// this when they restart their inner action for every pass.
void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_elapsed = 0.0;
    m_overshoot = 0.0;
    m_done = false;
    m_firstStep = true;
}

void ActionInterval::step(float dt)
{
    if (m_done)
        return;
    m_firstStep = false;
    m_elapsed += (double)dt;
    double d = m_duration;
    // The epsilon lets an action finish in the frame that reaches its duration even when the
    // summed frame times fall a hair short. The zero test comes first, so the division below never
    // sees d = 0.
    if (d <= 0.0 || m_elapsed >= d - kActionTimeEpsilon)
    {
        // Signed, so a chain of children keeps the exact sum of frame times.
        m_overshoot = m_elapsed - d;
        m_elapsed = d;
        // Set before update(1) because update may run foreign code, such as a CallFunc, which must
        // find the action already finished; a nested step then returns early.
        m_done = true;
        update(1.f);
        return;
    }
    // Elapsed time can be slightly negative when a predecessor ended within the epsilon and passed
    // on a negative overshoot, hence the lower bound of 0.
    update((float)std::max(0.0, m_elapsed / d));
}

// --- property actions ---------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* a = new MoveTo();
    a->m_end = position;
    return finishCreate(a, a->initWithDuration(duration));
}

void MoveTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// Interpolates from the position captured at the start, not from the current one, so other
// position changes made meanwhile are overwritten. At t >= 1 it assigns m_end itself, which leaves
// no rounding error in the final position.
void MoveTo::update(float t)
{
    if (!m_target)
        return;
    if (t >= 1.f)
        m_target->setPosition(m_end);
    else
        m_target->setPosition(
            Vec2(m_start.x + (m_end.x - m_start.x) * t, m_start.y + (m_end.y - m_start.y) * t));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* a = new MoveBy();
    a->m_delta = delta;
    return finishCreate(a, a->initWithDuration(duration));
}

// The end is worked out anew at every start, after MoveTo has captured m_start. Repeated passes
// therefore add up: a delta of 10 run three times from x = 0 ends at 10, 20 and 30.
void MoveBy::startWithTarget(Node* target)
{
    MoveTo::startWithTarget(target);
    m_end = m_start + m_delta;
}

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto* a = new ScaleTo();
    a->m_endX = scaleX;
    a->m_endY = scaleY;
    return finishCreate(a, a->initWithDuration(duration));
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (!m_target)
        return;
    if (t >= 1.f)
    {
        m_target->setScaleX(m_endX);
        m_target->setScaleY(m_endY);
    }
    else
    {
        m_target->setScaleX(m_startX + (m_endX - m_startX) * t);
        m_target->setScaleY(m_startY + (m_endY - m_startY) * t);
    }
}

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* a = new FadeTo();
    a->m_to = opacity;
    return finishCreate(a, a->initWithDuration(duration));
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (m_target)
        m_target->setOpacity(t >= 1.f ? m_to : lerpByte(m_from, m_to, t));
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b)
{
    auto* a = new TintTo();
    a->m_to = Color3B(r, g, b);
    return finishCreate(a, a->initWithDuration(duration));
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t)
{
    if (!m_target)
        return;
    if (t >= 1.f)
        m_target->setColor(m_to);
    else
        m_target->setColor(Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                                   lerpByte(m_from.b, m_to.b, t)));
}

RotateTo* RotateTo::create(float duration, float degrees)
{
    auto* a = new RotateTo();
    a->m_goal = degrees;
    return finishCreate(a, a->initWithDuration(duration));
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // fmod keeps the sign and drops whole turns, so a node at 730 degrees starts from 10, which
    // looks the same.
    m_start = std::fmod(target->getRotation(), 360.f);
    float goal = std::fmod(m_goal, 360.f);
    m_delta = goal - m_start;
    // Goes the short way across the 0/360 seam. From 350 to 10 the raw difference is -340, which
    // becomes +20. A difference of exactly 180 either way is left alone.
    if (m_delta > 180.f)
        m_delta -= 360.f;
    if (m_delta < -180.f)
        m_delta += 360.f;
}

void RotateTo::update(float t)
{
    if (!m_target)
        return;
    if (t >= 1.f)
    {
        // Land on the angle asked for when no wrap-around was involved.
        float end = m_start + m_delta;
        // After a wrap the end differs from the goal by full turns: 350 + 20 sets 370, not 10, so
        // the value runs on without a jump. Without a wrap the exact goal is stored.
        m_target->setRotation(std::fabs(end - m_goal) < 1e-3f ? m_goal : end);
    }
    else
    {
        m_target->setRotation(m_start + m_delta * t);
    }
}

RotateBy* RotateBy::create(float duration, float deltaDegrees)
{
    auto* a = new RotateBy();
    a->m_delta = deltaDegrees;
    return finishCreate(a, a->initWithDuration(duration));
}

// Unlike RotateTo, neither the start nor the delta is reduced, so a delta of 720 really makes two
// full turns.
void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t)
{
    if (m_target)
        m_target->setRotation(t >= 1.f ? m_start + m_delta : m_start + m_delta * t);
}

DelayTime* DelayTime::create(float duration)
{
    auto* a = new DelayTime();
    return finishCreate(a, a->initWithDuration(duration));
}

// --- sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    if (actions.empty())
        return nullptr;
    for (auto* a : actions)
        if (!a)
            return nullptr;
    auto* s = new Sequence();
    double total = 0.0;
    for (auto* a : actions)
    {
        a->retain();
        s->m_actions.push_back(a);
        total += a->getDuration();
    }
    return finishCreate(s, s->initWithDuration((float)total));
}

Sequence::~Sequence()
{
    for (auto* a : m_actions)
        a->release();
}

// No child is started here. Each one starts when its turn comes, because starting captures the
// target's state: a MoveBy in second place must see the position the first child left.
void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop()
{
    // Children that finished were already stopped when the sequence moved past them, so only the
    // one in progress needs it. After the last child m_current equals the list size, which the
    // bounds test covers.
    if (m_currentStarted && m_current < m_actions.size())
        m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// Plays as many children as fit into the frame, handing each one's overshoot to the next. With
// children of 0.1 s and 0.3 s and a frame of 0.25 s, the first finishes with 0.15 s over and the
// second starts at once and reaches t = 0.5.
void Sequence::step(float dt)
{
    if (m_done || !m_target)
        return;
    double remaining = dt;
    m_elapsed += dt;
    while (m_current < m_actions.size())
    {
        FiniteTimeAction* child = m_actions[m_current];
        if (!m_currentStarted)
        {
            child->startWithTarget(m_target);
            m_currentStarted = true;
        }
        child->step((float)remaining);
        if (!m_target)
            return; // a child (RemoveSelf, a callback) stopped us
        if (!child->isDone())
            return;
        remaining = overshootOf(child);
        child->stop();
        m_currentStarted = false;
        ++m_current;
    }
    m_done = true;
    // What the last child did not use goes to an enclosing action, so nested sequences lose no
    // time either.
    m_overshoot = remaining;
    m_elapsed = m_duration;
}

// Positions the sequence at an absolute time when a parent drives it through update instead of
// step. With children of 1 s and 3 s and time 2, the first is completed and stopped, and the
// second gets local time 1, so t is 1/3.
void Sequence::runChildTo(double time)
{
    double start = 0.0;
    for (size_t i = 0; i < m_current; ++i)
        start += m_actions[i]->getDuration();
    while (m_current < m_actions.size())
    {
        FiniteTimeAction* child = m_actions[m_current];
        if (!m_currentStarted)
        {
            child->startWithTarget(m_target);
            m_currentStarted = true;
        }
        double d = child->getDuration();
        double local = time - start;
        // The last child is never passed here: it stays current at t = 1, so that stop() still
        // finds it and stops it.
        if (local >= d - kActionTimeEpsilon && m_current + 1 < m_actions.size())
        {
            // Passed this child: land it on its end value and go on with the next.
            child->update(1.f);
            child->stop();
            m_currentStarted = false;
            ++m_current;
            start += d;
            continue;
        }
        // Time before the current child's start is held at 0, since m_current does not go back. A
        // zero-length child gets 1 on every call.
        child->update(d > 0.0 ? (float)std::min(1.0, std::max(0.0, local / d)) : 1.f);
        return;
    }
}

void Sequence::update(float t)
{
    if (!m_target)
        return;
    runChildTo((double)t * m_duration);
}

// --- spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions)
{
    if (actions.empty())
        return nullptr;
    for (auto* a : actions)
        if (!a)
            return nullptr;
    auto* s = new Spawn();
    float longest = 0.f;
    for (auto* a : actions)
    {
        a->retain();
        s->m_actions.push_back(a);
        // The children run side by side, so the longest one sets the duration.
        longest = std::max(longest, a->getDuration());
    }
    return finishCreate(s, s->initWithDuration(longest));
}

Spawn::~Spawn()
{
    for (auto* a : m_actions)
        a->release();
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    for (auto* a : m_actions)
        a->startWithTarget(target);
}

// Children that ended early were stopped in step(), so only the unfinished ones are stopped here.
// Marking all as finished makes a second stop harmless to them; the size test covers a stop before
// the first start, when m_finished is still empty.
void Spawn::stop()
{
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (i < m_finished.size() && !m_finished[i])
            m_actions[i]->stop();
    m_finished.assign(m_actions.size(), true);
    ActionInterval::stop();
}

void Spawn::step(float dt)
{
    if (m_done || !m_target)
        return;
    m_elapsed += dt;
    bool all = true;
    for (size_t i = 0; i < m_actions.size(); ++i)
    {
        if (m_finished[i])
            continue;
        // Every child gets the whole frame time, as they all started together. A short child's
        // overshoot is dropped; only the group's own is passed on.
        m_actions[i]->step(dt);
        if (!m_target)
            return;
        if (m_actions[i]->isDone())
        {
            m_actions[i]->stop();
            m_finished[i] = true;
        }
        else
        {
            all = false;
        }
    }
    if (all)
    {
        m_done = true;
        // With a longest child of 0.5 s and frames of 0.2 s, the third frame brings m_elapsed to
        // 0.6 and leaves 0.1 s for the next action.
        m_overshoot = m_elapsed - m_duration;
        m_elapsed = m_duration;
    }
}

void Spawn::update(float t)
{
    double time = (double)t * m_duration;
    for (size_t i = 0; i < m_actions.size(); ++i)
    {
        if (m_finished[i])
            continue;
        double d = m_actions[i]->getDuration();
        // Each child is scaled to its own length: at time 1.5, children of 1 s and 2 s get 1 and
        // 0.75. A child past its end keeps receiving 1 until stop(), so update(1) must bear
        // repetition.
        m_actions[i]->update(d > 0.0 ? (float)std::min(1.0, time / d) : 1.f);
    }
}

// --- repeat ---------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times)
{
    if (!action)
        return nullptr;
    auto* r = new Repeat();
    r->m_inner = action;
    action->retain();
    // A count of 0 is treated as 1, which also keeps m_times - 1 in update() from wrapping around.
    r->m_times = times ? times : 1;
    return finishCreate(r, r->initWithDuration(action->getDuration() * (float)r->m_times));
}

Repeat::~Repeat()
{
    if (m_inner)
        m_inner->release();
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_timesDone = 0;
    m_inner->startWithTarget(target);
}

void Repeat::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

// Carries overshoot from pass to pass: an inner action of 0.3 s and a frame of 0.7 s complete two
// passes and give the third 0.1 s. After the last pass the inner action is left for stop() to
// stop.
void Repeat::step(float dt)
{
    if (m_done || !m_target)
        return;
    m_elapsed += dt;
    double remaining = dt;
    for (;;)
    {
        m_inner->step((float)remaining);
        if (!m_target)
            return;
        if (!m_inner->isDone())
            return;
        ++m_timesDone;
        remaining = overshootOf(m_inner);
        if (m_timesDone >= m_times)
        {
            m_done = true;
            m_overshoot = remaining;
            m_elapsed = m_duration;
            return;
        }
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // A zero-length pass has no time to use; the next one waits for the next frame
        // unless the inner action takes no time at all.
        if (remaining <= 0.0 && m_inner->getDuration() > 0.f)
            return;
    }
}

void Repeat::update(float t)
{
    if (!m_target)
        return;
    double pos = (double)t * m_times;
    // At t = 1 the product equals m_times, one pass too many, so the index is held at the last
    // pass and its local time set to 1. For three passes and t = 0.5, pos is 1.5: pass 1 at local
    // 0.5.
    unsigned k = t >= 1.f ? m_times - 1 : std::min(m_times - 1, (unsigned)pos);
    float local = t >= 1.f ? 1.f : (float)(pos - k);
    // Passes skipped since the last call are each completed and restarted, so that relative
    // actions such as MoveBy still add up their full distance.
    while (m_timesDone < k)
    {
        m_inner->update(1.f);
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        ++m_timesDone;
    }
    m_inner->update(local);
}

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (!action)
        return nullptr;
    auto* r = new RepeatForever();
    r->m_inner = action;
    action->retain();
    return finishCreate(r, r->initWithDuration(action->getDuration()));
}

RepeatForever::~RepeatForever()
{
    if (m_inner)
        m_inner->release();
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_timesDone = 0;
    m_inner->startWithTarget(target);
}

void RepeatForever::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

// Does not set m_done, so it goes on until stop() clears the target. Overshoot is carried into the
// next pass, which keeps the cycle from drifting against the clock.
void RepeatForever::step(float dt)
{
    if (!m_target)
        return;
    double remaining = dt;
    // Bounded so that a zero-length inner action cannot spin within one frame.
    for (int guard = 0; guard < 1000; ++guard)
    {
        m_inner->step((float)remaining);
        if (!m_target || !m_inner->isDone())
            return;
        ++m_timesDone;
        remaining = overshootOf(m_inner);
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        if (remaining <= 0.0)
            return;
    }
}

// --- easing ---------------------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* action)
{
    // On null, m_inner stays unset, which is why the destructor tests it. The other methods use it
    // unchecked and need a successful init.
    if (!action)
        return false;
    m_inner = action;
    action->retain();
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase()
{
    if (m_inner)
        m_inner->release();
}

void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void ActionEase::stop()
{
    m_inner->stop();
    ActionInterval::stop();
}

// Bends time only: the inner action is driven through update() and never stepped, so its own
// elapsed time stays unused. The end bypasses ease(), so the inner action gets exactly 1 and lands
// on its end value.
void ActionEase::update(float t)
{
    m_inner->update(t >= 1.f ? 1.f : ease(t));
}

// Four parabolas joined at height 1: a fall, then three ever smaller bounces whose low points are
// 0.75, 0.9375 and 0.984375. Each branch shifts t to the middle of its arc. For t = 0.5 the
// shifted value is about -0.045, giving 0.0156 + 0.75 = 0.7656.
float EaseBounceOut::bounceOut(float t)
{
    if (t <= 0.f)
        return 0.f;
    if (t >= 1.f)
        return 1.f;
    if (t < 1.f / 2.75f)
        return 7.5625f * t * t;
    if (t < 2.f / 2.75f)
    {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f)
    {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action)
{
    if (!action)
        return nullptr;
    auto* e = new EaseBounceOut();
    return finishCreate(e, e->initWithAction(action));
}

float EaseBounceOut::ease(float t) const
{
    return bounceOut(t);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    if (!action)
        return nullptr;
    auto* e = new EaseIn();
    e->m_rate = rate;
    return finishCreate(e, e->initWithAction(action));
}

// A rate above 1 starts slowly: with rate 2, t = 0.5 gives 0.25.
float EaseIn::ease(float t) const
{
    return std::pow(t, m_rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    if (!action)
        return nullptr;
    auto* e = new EaseOut();
    e->m_rate = rate;
    return finishCreate(e, e->initWithAction(action));
}

// The mirror image of EaseIn: with rate 2, t = 0.5 gives 0.75, so the motion slows towards the
// end.
float EaseOut::ease(float t) const
{
    return 1.f - std::pow(1.f - t, m_rate);
}

// --- instant actions ---------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn)
{
    auto* a = new CallFunc();
    a->m_fn = std::move(fn);
    return finishCreate(a, a->initWithDuration(0.f));
}

void CallFunc::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Cleared at every start, so the function runs once per pass inside a Repeat.
    m_called = false;
}

void CallFunc::update(float t)
{
    // A parent Spawn or Sequence may send update(1) many times to a zero-length child; the flag
    // limits that to one call. It is set before the call, so a nested update cannot run the
    // function again.
    if (t >= 1.f && !m_called)
    {
        m_called = true;
        if (m_fn)
            m_fn();
    }
}

Show* Show::create()
{
    auto* a = new Show();
    return finishCreate(a, a->initWithDuration(0.f));
}
void Show::update(float t)
{
    if (t >= 1.f && m_target)
        m_target->setVisible(true);
}

Hide* Hide::create()
{
    auto* a = new Hide();
    return finishCreate(a, a->initWithDuration(0.f));
}
void Hide::update(float t)
{
    if (t >= 1.f && m_target)
        m_target->setVisible(false);
}

RemoveSelf* RemoveSelf::create()
{
    auto* a = new RemoveSelf();
    return finishCreate(a, a->initWithDuration(0.f));
}
void RemoveSelf::update(float t)
{
    if (t >= 1.f && m_target)
        m_target->removeFromParentAndCleanup(true);
}

// --- manager ----------------------------------------------------------------------------

ActionManager* ActionManager::getInstance()
{
    static ActionManager manager;
    return &manager;
}

// Adding a node twice has no effect. The node is not retained, so it must be taken out with
// removeNode before it is destroyed.
void ActionManager::addNode(Node* node)
{
    if (std::find(m_nodes.begin(), m_nodes.end(), node) == m_nodes.end())
        m_nodes.push_back(node);
}

void ActionManager::removeNode(Node* node)
{
    auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    // Clearing the slot instead of erasing it keeps the indexes valid for an update() in progress;
    // erasing would shift the later nodes and make the loop skip one.
    if (it != m_nodes.end())
        *it = nullptr; // compacted after the current update (or the next one)
}

// Counts unfinished actions other than idle animations, on nodes that are running and not paused.
size_t ActionManager::workingCount() const
{
    size_t n = 0;
    for (const Node* node : m_nodes)
        if (node && node->m_running && !node->m_actionsPaused)
            for (const Action* a : node->m_actions)
                if (!a->isIdleAnimation() && !a->isDone())
                    ++n;
    return n;
}

void ActionManager::update(float dt)
{
    ++m_tick;
    // When the counter wraps, 0 is skipped, so an action whose m_startTick is 0 never matches the
    // current tick.
    if (m_tick == 0)
        m_tick = 1;
    m_updating = true;
    // The count is fixed up front, so nodes added by callbacks wait for the next frame. Access is
    // by index because adding a node may reallocate the vector.
    size_t count = m_nodes.size();
    for (size_t i = 0; i < count && i < m_nodes.size(); ++i)
    {
        Node* node = m_nodes[i];
        if (!node || !node->m_running || node->m_actionsPaused || node->m_actions.empty())
            continue;
        // An action may remove the node from its parent, and the loop goes on using its action
        // list through a reference; this hold keeps both alive until the loop is done.
        node->retain();
        // A copy: actions may start or stop others while they run. Kept between frames so the
        // loop allocates nothing once it has grown.
        std::vector<Action*>& snapshot = m_snapshot;
        snapshot.assign(node->m_actions.begin(), node->m_actions.end());
        for (size_t k = 0; k < snapshot.size(); ++k)
        {
            Action* a = snapshot[k];
            auto& live = node->m_actions;
            // The snapshot does not retain its entries, so the pointer is only compared here. It
            // must not be dereferenced before it is found in the live list.
            if (std::find(live.begin(), live.end(), a) == live.end())
                continue; // stopped by an earlier action this frame
            if (!node->m_running || node->m_actionsPaused)
                break;
            if (a->m_startTick == m_tick)
                continue; // started by a callback during this tick
            // Keeps the action alive through its own step, in which a callback may stop it and
            // drop the list's reference.
            a->retain();
            {
                // What an idle animation changes draws at the idle rate; the setters it
                // calls mark the picture (an invisible action such as a delay marks nothing).
                IdleChanges idle(a->isIdleAnimation(), a->isLastingIdleAnimation());
                a->step(dt);
            }
            if (a->isDone())
            {
                // Searched again because the step may have changed the list. If the action is
                // already gone, whoever removed it has dealt with it; otherwise it is erased
                // before stop(), and the release gives up the list's reference.
                auto it = std::find(live.begin(), live.end(), a);
                if (it != live.end())
                {
                    live.erase(it);
                    a->stop();
                    a->release();
                }
            }
            a->release();
        }
        node->release();
    }
    m_updating = false;
    // Drops the slots cleared by removeNode and the nodes with nothing left to run. A dropped node
    // is not advanced again until addNode is called for it.
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [](Node* n) { return n == nullptr || n->m_actions.empty(); }),
                  m_nodes.end());
}

} // namespace eng
