// Per-frame callbacks for nodes and for plain objects (the game's services).
//
// Each frame the Director calls Scheduler::update(dt): first ActionManager (actions),
// then per-frame updates in ascending priority (equal priority: order of scheduling),
// then interval callbacks. Callbacks added during a frame first run on the next frame;
// callbacks removed during a frame do not run again, not even later in the same frame.
// The scheduler does not retain targets; a Ref that is destroyed while scheduled is
// unscheduled by its destructor, so a forgotten unschedule never calls a dead object.
// Nodes are scheduled through Node::scheduleUpdate and run only while in the running scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng
{

class Scheduler
{
public:
    static Scheduler* getInstance();

    // Calls callback(dt) every frame for target (one per-frame slot per target;
    // scheduling again replaces the callback and priority).
    void scheduleUpdate(Ref* target, std::function<void(float)> callback, int priority = 0,
                        bool paused = false);
    // Member-function form: scheduleUpdate(this, &CDataServer::Update).
    template <class T>
    void scheduleUpdate(T* target, void (T::*fn)(float), int priority = 0, bool paused = false)
    {
        scheduleUpdate(
            target, [target, fn](float dt) { (target->*fn)(dt); }, priority, paused);
    }
    void unscheduleUpdate(Ref* target);

    // A named callback every interval seconds (0 = every frame). It gets the time since
    // its last call. repeat: further calls after the first (kRepeatForever = unlimited);
    // delay: seconds before the first call.
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;
    void schedule(Ref* target, const std::string& key, std::function<void(float)> callback,
                  float interval = 0.f, unsigned repeat = kRepeatForever, float delay = 0.f,
                  bool paused = false);
    void unschedule(Ref* target, const std::string& key);
    bool isScheduled(Ref* target, const std::string& key) const;
    bool isUpdateScheduled(Ref* target) const;
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // Multiplies every dt (1 = normal). Slow motion in debugging.
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // One frame: actions, updates, interval callbacks.
    void update(float dt);

private:
    struct UpdateEntry
    {
        Ref* target;
        std::function<void(float)> callback;
        int priority;
        bool paused;
        bool removed;
        unsigned serial;
    };
    struct TimerEntry
    {
        Ref* target;
        std::string key;
        std::function<void(float)> callback;
        float interval;
        unsigned repeatsLeft;
        float delay;
        double elapsed;
        bool paused;
        bool removed;
        bool fresh;   // added during the current frame
        bool started; // delay already waited
    };
    void markTarget(Ref* target);
    void refreshTargetFlag(Ref* target);
    void compact();
    void insertUpdate(UpdateEntry&& entry);

    std::vector<UpdateEntry> m_updates;        // ordered by priority, then serial
    std::vector<UpdateEntry> m_pendingUpdates; // scheduled during update(), merged after it
    std::vector<TimerEntry> m_timers;
    unsigned m_serial = 0;
    float m_timeScale = 1.f;
    bool m_inUpdate = false;
    bool m_updatesDirty = false;
};

} // namespace eng
