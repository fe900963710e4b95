// Single-touch input: the mouse on the desktop (or the test harness) makes one touch at a
// time; the back key (Escape, Backspace) goes to keypad delegates.
//
// Dispatch: a new touch is offered to targeted delegates in ascending priority (lower
// number first; menus use kMenuTouchPriority = -128 so buttons see touches before the
// layers under them; equal priority: the later registration first). The first delegate
// whose ccTouchBegan returns true claims the touch and gets its moves and end; when it
// swallows, no delegate after it is offered the touch. Delegates that do not swallow pass
// the touch on even when they claim it. The mouse wheel goes the same way, to the first
// delegate that uses it. Registering or removing delegates inside a
// callback takes effect for the next touch. The dispatcher does not retain delegates;
// a delegate removes itself when destroyed.
#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng
{

class Touch : public Ref
{
public:
    Touch() = default;
    int getID() const { return m_id; }
    // Window points, origin bottom-left, y up (the space node positions use).
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    // Window points, origin top-left, y down (as the window reports it).
    Vec2 getLocationInView() const { return m_locationInView; }
    Vec2 getDelta() const { return m_location - m_previous; }
    // Sets the location (window points, y up); the first call also sets the start.
    void setTouchInfo(int id, const Vec2& location, const Vec2& locationInView);

private:
    int m_id = 0;
    bool m_started = false;
    Vec2 m_location, m_previous, m_start, m_locationInView;
};

// Placeholder passed alongside a touch (kept for the familiar handler signature).
class Event
{
public:
    Event() = default;
};

constexpr int kMenuTouchPriority = -128;

class TouchDelegate
{
public:
    virtual ~TouchDelegate();
    // Return true to claim the touch (and get its moves and end).
    virtual bool ccTouchBegan(Touch* touch, Event* event);
    virtual void ccTouchMoved(Touch* touch, Event* event);
    virtual void ccTouchEnded(Touch* touch, Event* event);
    // The touch was taken away (window lost focus, scene changed under the finger).
    virtual void ccTouchCancelled(Touch* touch, Event* event);
    // The mouse wheel turned with the pointer at location (window points, y up): notches,
    // positive away from the player (up). True when used; nothing is offered on then.
    virtual bool ccScrollWheel(const Vec2& location, float notches);
};

class KeypadDelegate
{
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked();
    virtual void keyMenuClicked();
};

class TouchDispatcher
{
public:
    static TouchDispatcher* getInstance();
    // Registers delegate (a second registration of the same delegate is ignored).
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const TouchDelegate* delegate) const;
    void setPriority(int priority, TouchDelegate* delegate);
    // The registered delegates in the order a new touch is offered to them.
    std::vector<TouchDelegate*> getDelegatesInOrder() const;
    // Ignores all touches while false (scene transitions).
    void setDispatchEvents(bool on) { m_dispatch = on; }
    bool isDispatchEvents() const { return m_dispatch; }

    // Input entry points, in window points with y up (origin bottom-left). A touch-down
    // while a touch is active ends the old one first.
    void touchBegan(const Vec2& location);
    void touchMoved(const Vec2& location);
    void touchEnded(const Vec2& location);
    void touchCancelled();
    bool hasActiveTouch() const { return m_touch != nullptr; }
    // The mouse wheel: offered to the delegates in touch order until one uses it.
    bool scrollWheel(const Vec2& location, float notches);

private:
    struct Entry
    {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        unsigned serial;
        bool claimed;
        bool removed;
    };
    void finishTouch(const Vec2& location, bool cancelled);
    Vec2 toView(const Vec2& location) const;
    void compact();

    std::vector<Entry> m_entries;
    Touch* m_touch = nullptr; // retained while active
    int m_nextTouchId = 1;
    unsigned m_serial = 0;
    bool m_dispatch = true;
    int m_dispatching = 0;
};

class KeypadDispatcher
{
public:
    static KeypadDispatcher* getInstance();
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    bool isRegistered(const KeypadDelegate* delegate) const;
    // Every registered delegate gets the key, in order of registration.
    void dispatchBackClicked();
    void dispatchMenuClicked();

private:
    std::vector<KeypadDelegate*> m_delegates;
    std::vector<bool> m_removed;
    int m_dispatching = 0;
};

} // namespace eng
