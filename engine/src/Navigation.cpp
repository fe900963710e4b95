// The focus navigator: which button has the keyboard focus, how keys move and press it, the
// hand-over to steering layers, and the focus ring.
#include "engine/Navigation.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace eng
{

namespace
{

// Decides where each navigation key goes: to a delegate that wants to steer, or to the buttons of
// the front-most usable menu. keyPressed makes that choice through getFrontMenu and
// getFocusedDelegate, then moves the focus or presses the focused button, and keyReleased
// activates it. update drops focus and presses that are no longer valid, and draw paints the ring.
// m_focused and m_pressed each own a reference, so they must be changed through hold or released
// by hand. m_menuFocusChosen records that the user moved from a steering delegate to the buttons.
bool reallyVisible(const Node* node)
{
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    return true;
}

Rect worldRect(const MenuItem* item)
{
    return item->worldBoundingBox();
}

Vec2 centre(const MenuItem* item)
{
    Rect r = worldRect(item);
    return Vec2(r.getMidX(), r.getMidY());
}

// A band of thickness t along the inside of the rectangle x0..x1 by y0..y1 with corners
// rounded to radius r, filled row by row: each corner row spans what lies between the outer
// and the inner arc, so the ring is closed all round.
void fillRoundRing(Renderer& renderer, float x0, float y0, float x1, float y1, float r, float t,
                   const Color4B& c)
{
    r = std::max(0.f, std::min(r, std::min(x1 - x0, y1 - y0) * 0.5f));
    t = std::min(t, r);
    renderer.fillRect(Rect(x0 + r, y0, x1 - x0 - 2.f * r, t), c);
    renderer.fillRect(Rect(x0 + r, y1 - t, x1 - x0 - 2.f * r, t), c);
    renderer.fillRect(Rect(x0, y0 + r, t, y1 - y0 - 2.f * r), c);
    renderer.fillRect(Rect(x1 - t, y0 + r, t, y1 - y0 - 2.f * r), c);
    const float ri = r - t;
    for (float i = 0.f; i < r; i += 1.f)
    {
        const float h = std::min(1.f, r - i);
        const float d = r - (i + 0.5f * h); // the row's middle from the corners' centres
        const float outer = std::sqrt(std::max(0.f, r * r - d * d));
        const float inner = d < ri ? std::sqrt(ri * ri - d * d) : 0.f;
        for (float y : {y0 + i, y1 - i - h})
        {
            renderer.fillRect(Rect(x0 + r - outer, y, outer - inner, h), c);
            renderer.fillRect(Rect(x1 - r + inner, y, outer - inner, h), c);
        }
    }
}

void hold(MenuItem*& slot, MenuItem* item)
{
    if (item == slot)
        return;
    // The new item is retained before the old one is released, in case the old one held the last
    // reference to it.
    if (item)
        item->retain();
    if (slot)
        slot->release();
    slot = item;
}

} // namespace

NavigationDelegate::~NavigationDelegate()
{
    FocusNavigator::getInstance()->removeDelegate(this);
}

bool NavigationDelegate::navKeyPressed(NavKey)
{
    return false;
}

void NavigationDelegate::navKeyReleased(NavKey) {}

bool NavigationDelegate::navKeyUnused(NavKey)
{
    return false;
}

FocusNavigator* FocusNavigator::getInstance()
{
    static FocusNavigator navigator;
    return &navigator;
}

void FocusNavigator::addDelegate(NavigationDelegate* delegate)
{
    if (!delegate || std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end())
        return;
    // The newest delegate goes first, so it is asked first for keys. Adding one again leaves its
    // place unchanged.
    m_delegates.insert(m_delegates.begin(), delegate);
}

void FocusNavigator::removeDelegate(NavigationDelegate* delegate)
{
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
}

NavigationDelegate* FocusNavigator::getFocusedDelegate() const
{
    // The user's choice of the buttons counts only while some menu has a button to focus. A null
    // result means that no delegate steers.
    if (m_menuFocusChosen && getFrontMenu())
        return nullptr;
    for (NavigationDelegate* d : m_delegates)
        if (d->wantsNavigation())
            return d;
    return nullptr;
}

bool FocusNavigator::isShowingFocus(const NavigationDelegate* delegate) const
{
    return delegate && m_keyboardActive && getFocusedDelegate() == delegate;
}

bool FocusNavigator::focusable(const MenuItem* item) const
{
    if (!item || !item->isRunning() || !item->isEnabled() || !reallyVisible(item))
        return false;
    // Only direct children of a menu qualify; an item nested deeper is never focused.
    const Menu* menu = dynamic_cast<const Menu*>(item->getParent());
    if (!menu || !menu->isEnabled() || item->getDisplayedOpacity() == 0)
        return false;
    Size win = Director::getInstance()->getWinSize();
    // Partly visible is enough. In a window 800 wide, a button starting at x 780 can be focused
    // and one starting at 900 cannot.
    return worldRect(item).intersectsRect(Rect(0, 0, win.width, win.height));
}

// Focusable items in reading order: rows from the top, each row from the left.
std::vector<MenuItem*> FocusNavigator::focusableItems(const Menu* menu) const
{
    std::vector<MenuItem*> items;
    if (!menu)
        return items;
    for (Node* child : menu->getChildren())
    {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (focusable(item))
            items.push_back(item);
    }
    // y grows upwards, so the larger centre comes first.
    std::stable_sort(items.begin(), items.end(),
                     [](const MenuItem* a, const MenuItem* b) { return centre(a).y > centre(b).y; });
    // Items whose centres are within half a button's height of the row's first share its row.
    size_t rowStart = 0;
    // Runs one step past the end, so that the last row is sorted too.
    for (size_t i = 1; i <= items.size(); ++i)
    {
        bool newRow = i == items.size();
        if (!newRow)
        {
            // Compared with the row's first item, not the previous one, so a slanting row cannot
            // drift. With height 40 the tolerance is 20: centres at 100 and 88 share a row, while
            // 76 starts a new one.
            Rect first = worldRect(items[rowStart]), here = worldRect(items[i]);
            float tolerance = 0.5f * std::min(first.size.height, here.size.height);
            newRow = std::fabs(first.getMidY() - here.getMidY()) > tolerance;
        }
        if (newRow)
        {
            std::stable_sort(items.begin() + (long)rowStart, items.begin() + (long)i,
                             [](const MenuItem* a, const MenuItem* b) { return centre(a).x < centre(b).x; });
            rowStart = i;
        }
    }
    return items;
}

Menu* FocusNavigator::getFrontMenu() const
{
    // The dispatcher's order decides which menu is in front. A menu returned from here has at
    // least one focusable item, so callers take front() or back() of its list without checking.
    for (TouchDelegate* d : TouchDispatcher::getInstance()->getDelegatesInOrder())
    {
        auto* menu = dynamic_cast<Menu*>(d);
        if (menu && menu->isRunning() && menu->isEnabled() && reallyVisible(menu) &&
            !focusableItems(menu).empty())
            return menu;
    }
    return nullptr;
}

MenuItem* FocusNavigator::getFocusedItem() const
{
    // The stored item is retained but may have been hidden, disabled or removed since, so it is
    // checked on every call.
    return focusable(m_focused) ? m_focused : nullptr;
}

void FocusNavigator::setFocus(MenuItem* item)
{
    if (item == m_focused)
        return;
    hold(m_focused, item);
    Director::markDirty();
}

void FocusNavigator::releasePressed(bool activate)
{
    MenuItem* item = m_pressed;
    if (!item)
        return;
    // Cleared before any callback, so a handler that ends up here again finds nothing pressed. The
    // local pointer carries the reference until the release below.
    m_pressed = nullptr;
    item->unselected();
    if (activate)
    {
        m_menuFocusChosen = false; // pressed: a steering layer that wants the keys has them again
        item->activate();
    }
    item->release();
}

// The nearest button in the direction, preferring ones in line with the focused one.
bool FocusNavigator::moveFocus(NavKey key)
{
    // The caller must have made sure that m_focused is set and has a parent. Only buttons of the
    // same menu are considered.
    std::vector<MenuItem*> items = focusableItems(dynamic_cast<Menu*>(m_focused->getParent()));
    Vec2 from = centre(m_focused);
    MenuItem* best = nullptr;
    float bestScore = 0.f;
    for (MenuItem* item : items)
    {
        if (item == m_focused)
            continue;
        Vec2 v = centre(item) - from;
        float along = key == NavKey::Right  ? v.x
                      : key == NavKey::Left ? -v.x
                      : key == NavKey::Up   ? v.y
                                            : -v.y;
        float across = (key == NavKey::Left || key == NavKey::Right) ? std::fabs(v.y) : std::fabs(v.x);
        // Skips buttons behind the focused one or level with it.
        if (along < 1.f)
            continue;
        // Sideways distance counts double. For Right from (0, 0), a button at (100, 0) scores 100
        // and one at (40, 40) scores 40 + 80 = 120, so the one in line wins.
        float score = along + 2.f * across;
        if (!best || score < bestScore)
        {
            best = item;
            bestScore = score;
        }
    }
    if (!best)
        return false;
    setFocus(best);
    return true;
}

void FocusNavigator::cycleFocus(bool forward)
{
    std::vector<MenuItem*> items = focusableItems(getFrontMenu());
    if (items.empty())
        return;
    auto it = std::find(items.begin(), items.end(), m_focused);
    if (it == items.end())
    {
        setFocus(forward ? items.front() : items.back());
        return;
    }
    // Signed, because stepping back from the first item gives -1.
    long index = (long)(it - items.begin()) + (forward ? 1 : -1);
    if (index < 0 || index >= (long)items.size())
    {
        bool steering = false;
        for (NavigationDelegate* d : m_delegates)
            steering = steering || d->wantsNavigation();
        if (steering)
        {
            // Past the last button: back to the steering layer.
            m_menuFocusChosen = false;
            setFocus(nullptr);
            return;
        }
        // Without a steering layer the focus wraps: with three items, Next from index 2 gives 3
        // and becomes 0, and Previous from 0 gives -1 and becomes 2.
        index = forward ? 0 : (long)items.size() - 1;
    }
    setFocus(items[(size_t)index]);
}

void FocusNavigator::keyPressed(NavKey key, bool repeat)
{
    // Remembered before the flag is set, because the first key after the pointer only shows the
    // focus again.
    bool wasActive = m_keyboardActive;
    if (!m_keyboardActive)
    {
        m_keyboardActive = true;
        Director::markDirty();
    }
    Menu* front = getFrontMenu();
    NavigationDelegate* steering = getFocusedDelegate();
    if (key == NavKey::Next || key == NavKey::Previous)
    {
        bool forward = key == NavKey::Next;
        if (steering)
        {
            if (!front)
            {
                steering->navKeyPressed(key);
                return;
            }
            // Without this flag getFocusedDelegate would still name the steering layer, and the
            // next update would clear the focus set here.
            m_menuFocusChosen = true;
            std::vector<MenuItem*> items = focusableItems(front);
            setFocus(forward ? items.front() : items.back());
            return;
        }
        if (!wasActive || !getFocusedItem())
        {
            // A focus that is still valid is kept and just becomes visible; otherwise the first
            // item gets it.
            std::vector<MenuItem*> items = focusableItems(front);
            if (!getFocusedItem() && !items.empty())
                setFocus(items.front());
            return;
        }
        cycleFocus(forward);
        return;
    }
    if (steering)
    {
        // After the mouse, the first key only brings the layer's cursor back into view.
        if (wasActive)
            steering->navKeyPressed(key);
        return;
    }
    if (!front)
        return;
    bool focusOnFront = getFocusedItem() && m_focused->getParent() == front;
    if (!wasActive || !focusOnFront)
    {
        // The first key shows where the focus is; it presses or moves nothing yet.
        if (!focusOnFront)
            setFocus(focusableItems(front).front());
        return;
    }
    if (key == NavKey::Accept)
    {
        // A held key presses once: repeats are ignored, and so is a second press before the
        // release.
        if (repeat || m_pressed)
            return;
        // The pressed item has its own reference, as the focus may move on while the key is down.
        hold(m_pressed, m_focused);
        m_pressed->selected();
        Director::markDirty();
        return;
    }
    if (moveFocus(key))
        return;
    if (m_menuFocusChosen)
    {
        for (NavigationDelegate* d : m_delegates)
            if (d->wantsNavigation())
            {
                // No button that way: the steering layer has the keys again.
                m_menuFocusChosen = false;
                setFocus(nullptr);
                return;
            }
    }
    // No button that way: a layer may use the direction itself (a page turn).
    const std::vector<NavigationDelegate*> delegates = m_delegates;
    for (NavigationDelegate* d : delegates)
        if (std::find(m_delegates.begin(), m_delegates.end(), d) != m_delegates.end() && d->navKeyUnused(key))
            return;
}

void FocusNavigator::keyReleased(NavKey key)
{
    if (key != NavKey::Accept)
        return;
    if (m_pressed)
    {
        // Moving the focus away or losing the button while the key is down cancels the press.
        releasePressed(m_pressed == m_focused && focusable(m_pressed));
        return;
    }
    if (NavigationDelegate* steering = getFocusedDelegate())
        steering->navKeyReleased(key);
}

void FocusNavigator::pointerUsed()
{
    // The pointer cancels a key press without activating it. m_focused is kept, so the next key
    // can show it again.
    if (m_pressed)
        releasePressed(false);
    if (m_keyboardActive)
    {
        m_keyboardActive = false;
        Director::markDirty();
    }
}

void FocusNavigator::update()
{
    if (!m_keyboardActive && !m_focused && !m_pressed)
        return; // mouse players pay nothing
    if (m_pressed && !focusable(m_pressed))
        releasePressed(false);
    Menu* front = getFrontMenu();
    // Otherwise an old choice would take effect again as soon as another menu appeared.
    if (!front)
        m_menuFocusChosen = false;
    if (!m_keyboardActive)
    {
        // With the ring hidden the focus is kept for later, but an item that can no longer take it
        // is let go.
        if (m_focused && !focusable(m_focused))
            setFocus(nullptr);
        return;
    }
    if (getFocusedDelegate() || !front)
    {
        setFocus(nullptr);
        return;
    }
    // The buttons have the keys: keep the focus on the front-most menu (a popup that just
    // came up takes it).
    if (!getFocusedItem() || m_focused->getParent() != front)
        setFocus(focusableItems(front).front());
}

void FocusNavigator::draw(Renderer& renderer, const AffineTransform& view)
{
    if (!m_keyboardActive || getFocusedDelegate())
        return;
    MenuItem* item = getFocusedItem();
    if (!item)
        return;
    Rect r = worldRect(item);
    Vec2 a = view.apply(Vec2(r.getMinX(), r.getMinY()));
    Vec2 b = view.apply(Vec2(r.getMaxX(), r.getMaxY()));
    // A bright band with a dark rim and round corners, a little outside the button.
    const float pad = 6.f, rim = 2.f, width = 5.f, radius = 12.f;
    // Kept inside the scenes' box, so a button in a corner shows its whole ring.
    const Rect box = Director::getInstance()->getViewRect();
    float x0 = std::max(std::min(a.x, b.x) - pad, box.getMinX() + rim);
    float x1 = std::min(std::max(a.x, b.x) + pad, box.getMaxX() - rim);
    float y0 = std::max(std::min(a.y, b.y) - pad, box.getMinY() + rim);
    float y1 = std::min(std::max(a.y, b.y) + pad, box.getMaxY() - rim);
    fillRoundRing(renderer, x0 - rim, y0 - rim, x1 + rim, y1 + rim, radius + rim, width + 2 * rim,
                  Color4B(20, 24, 60, 200));
    fillRoundRing(renderer, x0, y0, x1, y1, radius, width, Color4B(255, 222, 70, 255));
}

void FocusNavigator::reset()
{
    // Drops both item references and the key state; the registered delegates stay.
    if (m_pressed)
        releasePressed(false);
    hold(m_focused, nullptr);
    m_keyboardActive = false;
    m_menuFocusChosen = false;
}

} // namespace eng
