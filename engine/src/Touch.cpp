// Touch and back-key dispatch to delegates by priority, with claiming and swallowing.
#include "engine/Touch.h"

#include <algorithm>

#include "engine/Director.h"

namespace eng
{

namespace
{
// Keeps a Ref-derived delegate alive while one of its callbacks runs.
struct HoldDelegate
{
    // Null when the delegate does not also derive from Ref; such a delegate gets no protection and
    // must outlive its own callback.
    Ref* ref;
    template <class D> explicit HoldDelegate(D* d) : ref(dynamic_cast<Ref*>(d))
    {
        if (ref)
            ref->retain();
    }
    // This release can destroy the delegate, whose destructor calls removeDelegate. The dispatch
    // loops let it run while m_dispatching is above zero, so the entry is flagged, not erased
    // under them.
    ~HoldDelegate()
    {
        if (ref)
            ref->release();
    }
};
} // namespace

void Touch::setTouchInfo(int id, const Vec2& location, const Vec2& locationInView)
{
    m_id = id;
    // The first call puts start, previous and location at one point; later calls shift location
    // into previous. Points (10,10), (15,10), (18,10) leave start (10,10), previous (15,10) and
    // location (18,10).
    if (!m_started)
    {
        m_started = true;
        m_start = location;
        m_previous = location;
    }
    else
    {
        m_previous = m_location;
    }
    m_location = location;
    m_locationInView = locationInView;
}

TouchDelegate::~TouchDelegate()
{
    // The dispatcher stores raw pointers, so leaving it here keeps it from calling a destroyed
    // delegate.
    TouchDispatcher::getInstance()->removeDelegate(this);
}
bool TouchDelegate::ccTouchBegan(Touch*, Event*)
{
    // Not claiming means no moved, ended or cancelled callbacks for this touch.
    return false;
}
void TouchDelegate::ccTouchMoved(Touch*, Event*) {}
void TouchDelegate::ccTouchEnded(Touch*, Event*) {}
void TouchDelegate::ccTouchCancelled(Touch*, Event*) {}
bool TouchDelegate::ccScrollWheel(const Vec2&, float)
{
    return false;
}

KeypadDelegate::~KeypadDelegate()
{
    KeypadDispatcher::getInstance()->removeDelegate(this);
}
void KeypadDelegate::keyBackClicked() {}
void KeypadDelegate::keyMenuClicked() {}

// --- touch dispatcher ---------------------------------------------------------------------

TouchDispatcher* TouchDispatcher::getInstance()
{
    static TouchDispatcher dispatcher;
    return &dispatcher;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches)
{
    if (!delegate || isRegistered(delegate))
        return;
    // The serial identifies this registration even after the vector reallocates or reorders, which
    // is why the dispatch loops keep serials and not iterators.
    Entry e{delegate, priority, swallowsTouches, ++m_serial, false, false};
    // Before the first entry of the same or a higher priority number: lower numbers first,
    // and among equals the newest first.
    auto pos = std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& x) { return !x.removed && x.priority >= priority; });
    // With priorities -1, 0, 5 registered, a new 0 lands at index 1, ahead of the older 0.
    m_entries.insert(pos, e);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate)
{
    for (auto& e : m_entries)
        if (e.delegate == delegate)
            e.removed = true;
    // Erasing shifts entries that a running dispatch may be using, so inside a callback the flag
    // has to do; the outermost dispatch compacts when it finishes.
    if (m_dispatching == 0)
        compact();
}

void TouchDispatcher::removeAllDelegates()
{
    for (auto& e : m_entries)
        e.removed = true;
    if (m_dispatching == 0)
        compact();
}

// Flagged entries don't count, so a delegate removed during a dispatch can be added again at once,
// under a new serial.
bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const
{
    for (const auto& e : m_entries)
        if (e.delegate == delegate && !e.removed)
            return true;
    return false;
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate)
{
    for (auto& e : m_entries)
    {
        if (e.delegate == delegate && !e.removed)
        {
            // Copied out first because compact() and the insertion below both invalidate e.
            bool swallows = e.swallows;
            bool claimed = e.claimed;
            // Must come before the re-add, since addTargetedDelegate ignores a delegate that is
            // still registered.
            e.removed = true;
            if (m_dispatching == 0)
                compact();
            addTargetedDelegate(delegate, priority, swallows);
            // The new entry starts unclaimed; restoring the flag lets a delegate that changes
            // priority between events keep receiving the current touch.
            for (auto& n : m_entries)
                if (n.delegate == delegate && !n.removed)
                    n.claimed = claimed;
            // The outer loop's iterators are no longer valid here, so it must not continue.
            return;
        }
    }
}

std::vector<TouchDelegate*> TouchDispatcher::getDelegatesInOrder() const
{
    std::vector<TouchDelegate*> out;
    for (const auto& e : m_entries)
        if (!e.removed)
            out.push_back(e.delegate);
    return out;
}

void TouchDispatcher::compact()
{
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.removed; }),
        m_entries.end());
}

Vec2 TouchDispatcher::toView(const Vec2& location) const
{
    return Director::getInstance()->convertToUI(location);
}

bool TouchDispatcher::scrollWheel(const Vec2& location, float notches)
{
    if (!m_dispatch || notches == 0.f)
        return false;
    // The order is taken first: a handler may register or remove delegates.
    std::vector<unsigned> order;
    for (const auto& e : m_entries)
        if (!e.removed)
            order.push_back(e.serial);
    ++m_dispatching;
    bool used = false;
    for (unsigned serial : order)
    {
        // Looked up afresh each time, because an earlier handler may have added entries and moved
        // the storage, or removed this one.
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.serial == serial; });
        if (it == m_entries.end() || it->removed)
            continue;
        HoldDelegate hold(it->delegate);
        // The first handler to return true consumes the wheel event; claims and the swallow flag
        // play no part.
        if (it->delegate->ccScrollWheel(location, notches))
        {
            used = true;
            break;
        }
    }
    if (--m_dispatching == 0)
        compact();
    return used;
}

void TouchDispatcher::touchBegan(const Vec2& location)
{
    Director::getInstance()->noteUserActivity();
    // One touch is tracked at a time. An unfinished one is cancelled before the new one begins,
    // even if dispatch is switched off.
    if (m_touch)
        finishTouch(m_touch->getLocation(), true);
    if (!m_dispatch)
        return;
    m_touch = new Touch();
    m_touch->setTouchInfo(m_nextTouchId++, location, toView(location));
    Event event;
    // Entries registered during this dispatch (higher serials) wait for the next touch.
    unsigned last = m_serial;
    std::vector<unsigned> order;
    for (auto& e : m_entries)
    {
        // Claims belong to a single touch, so they are reset before the delegates are asked again.
        e.claimed = false;
        if (!e.removed)
            order.push_back(e.serial);
    }
    ++m_dispatching;
    Touch* touch = m_touch;
    // A handler can cancel the touch, which drops the dispatcher's reference in finishTouch; this
    // extra one keeps the object usable until the loop ends.
    touch->retain();
    for (unsigned serial : order)
    {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.serial == serial; });
        if (it == m_entries.end() || it->removed || it->serial > last)
            continue;
        TouchDelegate* d = it->delegate;
        bool swallows = it->swallows;
        bool claimed;
        {
            HoldDelegate hold(d);
            claimed = d->ccTouchBegan(touch, &event);
        }
        if (claimed)
        {
            // The callback may have changed m_entries, so the earlier iterator cannot be reused.
            auto again = std::find_if(m_entries.begin(), m_entries.end(),
                                      [&](const Entry& e) { return e.serial == serial; });
            if (again != m_entries.end())
                again->claimed = true;
            // A claim without swallowing lets later delegates claim too: several can follow the
            // same touch.
            if (swallows)
                break;
        }
        if (m_touch != touch)
            break; // a handler started a new touch or cancelled this one
    }
    touch->release();
    // A counter, not a flag, since a handler can trigger a nested dispatch; the outermost one
    // compacts.
    if (--m_dispatching == 0)
        compact();
}

void TouchDispatcher::touchMoved(const Vec2& location)
{
    Director::getInstance()->noteUserActivity();
    if (!m_touch)
        return;
    Touch* touch = m_touch;
    touch->retain();
    touch->setTouchInfo(touch->getID(), location, toView(location));
    Event event;
    std::vector<unsigned> claimed;
    for (const auto& e : m_entries)
        if (e.claimed && !e.removed)
            claimed.push_back(e.serial);
    ++m_dispatching;
    for (unsigned serial : claimed)
    {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.serial == serial; });
        // The claim is checked again because an earlier handler may have ended this touch, which
        // clears the claims.
        if (it == m_entries.end() || it->removed || !it->claimed)
            continue;
        TouchDelegate* d = it->delegate;
        HoldDelegate hold(d);
        d->ccTouchMoved(touch, &event);
        if (m_touch != touch)
            break;
    }
    touch->release();
    if (--m_dispatching == 0)
        compact();
}

void TouchDispatcher::touchEnded(const Vec2& location)
{
    Director::getInstance()->noteUserActivity();
    if (m_touch)
        finishTouch(location, false);
}

void TouchDispatcher::touchCancelled()
{
    if (m_touch)
        finishTouch(m_touch->getLocation(), true);
}

void TouchDispatcher::finishTouch(const Vec2& location, bool cancelled)
{
    Touch* touch = m_touch;
    m_touch = nullptr; // a handler may start the next touch
    touch->setTouchInfo(touch->getID(), location, toView(location));
    Event event;
    std::vector<unsigned> claimed;
    for (auto& e : m_entries)
    {
        if (e.claimed && !e.removed)
            claimed.push_back(e.serial);
        // Cleared before the callbacks, so that claims made by a touch started inside one of them
        // are not wiped afterwards.
        e.claimed = false;
    }
    ++m_dispatching;
    for (unsigned serial : claimed)
    {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.serial == serial; });
        if (it == m_entries.end() || it->removed)
            continue;
        TouchDelegate* d = it->delegate;
        HoldDelegate hold(d);
        if (cancelled)
            d->ccTouchCancelled(touch, &event);
        else
            d->ccTouchEnded(touch, &event);
    }
    // Gives up the reference held since touchBegan created the touch.
    touch->release();
    if (--m_dispatching == 0)
        compact();
}

// --- keypad -------------------------------------------------------------------------------

KeypadDispatcher* KeypadDispatcher::getInstance()
{
    static KeypadDispatcher dispatcher;
    return &dispatcher;
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate)
{
    if (!delegate || isRegistered(delegate))
        return;
    m_delegates.push_back(delegate);
    // m_removed runs parallel to m_delegates; both must grow and shrink together.
    m_removed.push_back(false);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate)
{
    for (size_t i = 0; i < m_delegates.size(); ++i)
        if (m_delegates[i] == delegate)
            m_removed[i] = true;
    if (m_dispatching == 0)
    {
        // Walks backwards so that an erase does not shift indices still to be visited.
        for (size_t i = m_delegates.size(); i-- > 0;)
            if (m_removed[i])
            {
                m_delegates.erase(m_delegates.begin() + (long)i);
                m_removed.erase(m_removed.begin() + (long)i);
            }
    }
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const
{
    for (size_t i = 0; i < m_delegates.size(); ++i)
        if (m_delegates[i] == delegate && !m_removed[i])
            return true;
    return false;
}

void KeypadDispatcher::dispatchBackClicked()
{
    Director::getInstance()->noteUserActivity();
    // Delegates added by a handler are appended beyond n and wait for the next key press.
    size_t n = m_delegates.size();
    ++m_dispatching;
    for (size_t i = 0; i < n && i < m_delegates.size(); ++i)
    {
        if (m_removed[i])
            continue;
        KeypadDelegate* d = m_delegates[i];
        HoldDelegate hold(d);
        d->keyBackClicked();
    }
    --m_dispatching;
    // Null is never registered, so this flags nothing and just purges entries removed during the
    // dispatch, unless an outer one is still running.
    removeDelegate(nullptr);
}

void KeypadDispatcher::dispatchMenuClicked()
{
    Director::getInstance()->noteUserActivity();
    size_t n = m_delegates.size();
    ++m_dispatching;
    for (size_t i = 0; i < n && i < m_delegates.size(); ++i)
    {
        if (m_removed[i])
            continue;
        KeypadDelegate* d = m_delegates[i];
        HoldDelegate hold(d);
        d->keyMenuClicked();
    }
    --m_dispatching;
    // Same purge as after the back key.
    removeDelegate(nullptr);
}

} // namespace eng
