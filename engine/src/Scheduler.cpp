// Per-frame and interval callbacks for nodes and plain objects.
#include "engine/Scheduler.h"

#include <algorithm>
#include <initializer_list>

#include "engine/Action.h"

namespace eng
{

// Keeps per-frame callbacks and keyed interval timers for targets and fires them from update(),
// after the action manager has run. While update() runs, m_inUpdate holds the lists steady:
// removal only sets a flag, new per-frame callbacks wait in m_pendingUpdates, and compact() drops
// flagged entries once the outermost update() ends. Scheduling sets a target's m_inScheduler, and
// the unschedule calls clear it when they leave the target no live entry. Targets are held as
// plain pointers that are neither retained nor released here.
Scheduler* Scheduler::getInstance()
{
    static Scheduler scheduler;
    return &scheduler;
}

void Scheduler::markTarget(Ref* target)
{
    target->m_inScheduler = true;
}

// Call this after marking entries removed, not before: the flag is cleared only if no live entry
// turns up in any of the lists.
void Scheduler::refreshTargetFlag(Ref* target)
{
    for (const auto* list : {&m_updates, &m_pendingUpdates})
        for (const auto& u : *list)
            if (u.target == target && !u.removed)
                return;
    for (const auto& t : m_timers)
        if (t.target == target && !t.removed)
            return;
    target->m_inScheduler = false;
}

void Scheduler::scheduleUpdate(Ref* target, std::function<void(float)> callback, int priority, bool paused)
{
    if (!target || !callback)
        return;
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& u : *list)
            if (u.target == target && !u.removed)
            {
                // Flagged rather than erased, because a callback may get here while update() is
                // walking the list.
                u.removed = true; // replaced below, keeping the ordering rule simple
                m_updatesDirty = true;
            }
    UpdateEntry e{target, std::move(callback), priority, paused, false, ++m_serial};
    markTarget(target);
    // Inserting into m_updates now could push the entry being run one place up, under the index
    // update() visits next, and it would run twice.
    if (m_inUpdate)
    {
        m_pendingUpdates.push_back(std::move(e));
        return;
    }
    insertUpdate(std::move(e));
}

// upper_bound lands after entries of equal priority: adding priority 0 to -1, 0, 0, 5 puts it at
// index 3, just before the 5.
void Scheduler::insertUpdate(UpdateEntry&& e)
{
    // Keep the list ordered by priority, then by order of scheduling.
    auto pos =
        std::upper_bound(m_updates.begin(), m_updates.end(), e,
                         [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
    m_updates.insert(pos, std::move(e));
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    bool any = false;
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& u : *list)
            if (u.target == target && !u.removed)
            {
                u.removed = true;
                any = true;
            }
    if (any)
    {
        m_updatesDirty = true;
        refreshTargetFlag(target);
        if (!m_inUpdate)
            compact();
    }
}

// A target and key name at most one live timer, so a second call rewrites that timer and restarts
// its count. The callback runs repeat + 1 times unless repeat is kRepeatForever: repeat 2 gives
// three calls, the first after the delay if it is positive, otherwise after one interval.
void Scheduler::schedule(Ref* target, const std::string& key, std::function<void(float)> callback,
                         float interval, unsigned repeat, float delay, bool paused)
{
    if (!target || !callback)
        return;
    for (auto& t : m_timers)
    {
        if (t.target == target && t.key == key && !t.removed)
        {
            // A timer may replace itself from its own callback, since update() runs a copy of the
            // function and not this stored one.
            t.callback = std::move(callback);
            t.interval = interval;
            t.repeatsLeft = repeat;
            t.delay = delay;
            t.elapsed = 0.0;
            t.started = delay <= 0.f;
            return;
        }
    }
    // A timer added during update() is marked fresh so that it is not charged for the frame under
    // way. Without a delay it counts as started and waits on the interval alone.
    m_timers.push_back(TimerEntry{target, key, std::move(callback), interval, repeat, delay, 0.0, paused,
                                  false, m_inUpdate, delay <= 0.f});
    markTarget(target);
}

void Scheduler::unschedule(Ref* target, const std::string& key)
{
    for (auto& t : m_timers)
        if (t.target == target && t.key == key && !t.removed)
        {
            t.removed = true;
            m_updatesDirty = true;
        }
    // Another key or a per-frame callback may still tie the target to the scheduler, so the flag
    // is worked out again rather than simply cleared.
    refreshTargetFlag(target);
    if (!m_inUpdate)
        compact();
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const
{
    for (const auto& t : m_timers)
        if (t.target == target && t.key == key && !t.removed)
            return true;
    return false;
}

bool Scheduler::isUpdateScheduled(Ref* target) const
{
    for (const auto* list : {&m_updates, &m_pendingUpdates})
        for (const auto& u : *list)
            if (u.target == target && !u.removed)
                return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    if (!target)
        return;
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& u : *list)
            if (u.target == target)
                u.removed = true;
    for (auto& t : m_timers)
        if (t.target == target)
            t.removed = true;
    target->m_inScheduler = false;
    m_updatesDirty = true;
    if (!m_inUpdate)
        compact();
}

void Scheduler::unscheduleAll()
{
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& u : *list)
        {
            u.removed = true;
            u.target->m_inScheduler = false;
        }
    for (auto& t : m_timers)
    {
        t.removed = true;
        t.target->m_inScheduler = false;
    }
    m_updatesDirty = true;
    if (!m_inUpdate)
        compact();
}

// Only entries that exist now are paused; a new entry added later takes the paused value of its
// own call. A paused timer gathers no time and goes on from where it stood.
void Scheduler::pauseTarget(Ref* target)
{
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& u : *list)
            if (u.target == target)
                u.paused = true;
    for (auto& t : m_timers)
        if (t.target == target)
            t.paused = true;
}

void Scheduler::resumeTarget(Ref* target)
{
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& u : *list)
            if (u.target == target)
                u.paused = false;
    for (auto& t : m_timers)
        if (t.target == target)
            t.paused = false;
}

// The first live entry answers for the whole target, and a target with none counts as not paused.
bool Scheduler::isTargetPaused(Ref* target) const
{
    for (const auto* list : {&m_updates, &m_pendingUpdates})
        for (const auto& u : *list)
            if (u.target == target && !u.removed)
                return u.paused;
    for (const auto& t : m_timers)
        if (t.target == target && !t.removed)
            return t.paused;
    return false;
}

// Callers check m_inUpdate first, since erasing would move entries under the indices update()
// holds. remove_if keeps the survivors in order, which the priority ordering depends on.
void Scheduler::compact()
{
    if (!m_updatesDirty)
        return;
    m_updates.erase(
        std::remove_if(m_updates.begin(), m_updates.end(), [](const UpdateEntry& u) { return u.removed; }),
        m_updates.end());
    m_timers.erase(
        std::remove_if(m_timers.begin(), m_timers.end(), [](const TimerEntry& t) { return t.removed; }),
        m_timers.end());
    m_updatesDirty = false;
}

void Scheduler::update(float dt)
{
    dt *= m_timeScale;
    bool nested = m_inUpdate;
    // Set before the actions run, so per-frame callbacks scheduled by an action also wait for the
    // next frame.
    m_inUpdate = true;
    ActionManager::getInstance()->update(dt);

    // Entries scheduled during this frame wait in m_pendingUpdates for the next one.
    for (size_t i = 0; i < m_updates.size(); ++i)
    {
        if (m_updates[i].removed || m_updates[i].paused)
            continue;
        // Copied: the callback may schedule more and reallocate the list.
        std::function<void(float)> cb = m_updates[i].callback;
        cb(dt);
    }

    // Timers added by timer callbacks land past this count and are left out of the pass.
    size_t timerCount = m_timers.size();
    for (size_t i = 0; i < timerCount && i < m_timers.size(); ++i)
    {
        TimerEntry& t0 = m_timers[i];
        if (t0.removed || t0.paused)
            continue;
        // Timers added earlier in this frame, by an action or a per-frame callback, are within the
        // count and are skipped here instead.
        if (t0.fresh)
        {
            t0.fresh = false;
            continue;
        }
        t0.elapsed += dt;
        if (!t0.started)
        {
            if (t0.elapsed + kActionTimeEpsilon < t0.delay)
                continue;
            // Time beyond the delay counts towards the first interval: a delay of 1.0 with 1.25
            // gathered leaves 0.25.
            t0.elapsed -= t0.delay;
            t0.started = true;
            std::function<void(float)> cb = t0.callback;
            float since = t0.delay;
            // All bookkeeping is done before the callback, which may add timers, reallocate
            // m_timers and leave t0 dangling.
            if (t0.repeatsLeft != kRepeatForever && t0.repeatsLeft-- == 0)
                m_timers[i].removed = m_updatesDirty = true;
            cb(since);
            continue;
        }
        if (t0.interval <= 0.f || t0.elapsed + kActionTimeEpsilon >= t0.interval)
        {
            float since = (float)t0.elapsed;
            // A timer fires at most once a frame and carries the remainder. With interval 0.5 and
            // dt 0.3 it fires at 0.6, keeps 0.1, then fires again at 0.7; the callback is given
            // 0.6 and then 0.7.
            t0.elapsed = t0.interval <= 0.f ? 0.0 : t0.elapsed - t0.interval;
            if (t0.repeatsLeft != kRepeatForever)
            {
                if (t0.repeatsLeft == 0)
                    t0.removed = m_updatesDirty = true;
                else
                    --t0.repeatsLeft;
            }
            std::function<void(float)> cb = t0.callback;
            cb(since);
        }
    }
    for (auto& t : m_timers)
        t.fresh = false;
    // A nested update() leaves the lists alone, because the outer one is still indexing them.
    m_inUpdate = nested;
    if (!m_inUpdate)
    {
        m_updatesDirty = true;
        compact();
        std::vector<UpdateEntry> pending;
        pending.swap(m_pendingUpdates);
        for (auto& e : pending)
            if (!e.removed)
                insertUpdate(std::move(e));
    }
}

} // namespace eng
