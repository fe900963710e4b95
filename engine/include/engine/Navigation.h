// Keyboard and game-pad play: a focus that moves between the buttons of the front-most menu,
// and the keys for layers that steer by themselves (a board cursor).
//
// Keys: four directions, next and previous (Tab, Shift+Tab, the shoulder buttons) and accept
// (Enter, Space, pad A). The back key (Escape, Backspace, pad B) stays with the keypad
// dispatcher. The Director maps SDL's keys and game-controller buttons onto these.
// Front-most menu: the first menu in touch-dispatch order that is running, visible and enabled
// and has a focusable item (visible, enabled, at least partly inside the scene's window): the
// menu a tap would reach first, so a popup's buttons come before the screen's under it.
// Steering layers: a NavigationDelegate that wants the keys now (wantsNavigation) gets the
// direction and accept keys before any menu. Tab moves the focus from it to the buttons; an
// arrow with no button that way, or Tab past the last button, gives it back. With no steering
// layer the buttons have the focus, and a new front-most menu (a popup) takes it at once.
// Once a button is pressed, a steering layer that wants the keys has them again. A direction
// with no button that way is offered to the registered layers (navKeyUnused), newest first.
// Pressing: accept shows the focused button's pressed picture until the key is released, then
// runs its handler, as a tap does. The ring around the focused button is drawn over the scene
// while keys are in use; the mouse hides it until the next key.
// Ownership: the focused item is retained until it is no longer focusable; delegates are not
// retained and remove themselves when destroyed. Main thread only.
#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng
{

class Menu;
class MenuItem;
class Renderer;

enum class NavKey
{
    Up,
    Down,
    Left,
    Right,
    Next,
    Previous,
    Accept
};

class NavigationDelegate
{
public:
    virtual ~NavigationDelegate();
    // Whether it takes the keys now (a board that is in play); asked before every key.
    virtual bool wantsNavigation() const { return true; }
    // A key for it: true when used.
    virtual bool navKeyPressed(NavKey key);
    virtual void navKeyReleased(NavKey key);
    // A direction key that found no button that way while the buttons had the keys (a
    // screen turns its pages with it): true when used. Asked whether or not it wants the keys.
    virtual bool navKeyUnused(NavKey key);
};

class FocusNavigator
{
public:
    static FocusNavigator* getInstance();

    // A key went down (repeat: the key is held and the keyboard repeats it) or up.
    void keyPressed(NavKey key, bool repeat = false);
    void keyReleased(NavKey key);
    // The mouse or a finger was used: the ring hides until the next key.
    void pointerUsed();
    bool isKeyboardActive() const { return m_keyboardActive; }

    // Steering layers, newest first (Layer::setNavigationEnabled registers while running).
    void addDelegate(NavigationDelegate* delegate);
    void removeDelegate(NavigationDelegate* delegate);
    // The steering layer that has the keys now, or null when the buttons have them.
    NavigationDelegate* getFocusedDelegate() const;
    // Whether this layer has the keys and they are in use (to show its cursor).
    bool isShowingFocus(const NavigationDelegate* delegate) const;

    // The focused button, null when the buttons do not have the focus.
    MenuItem* getFocusedItem() const;
    Menu* getFrontMenu() const;
    // Once a frame (the Director calls it): drops a focus that is no longer focusable and
    // moves it to the front-most menu when that changed.
    void update();
    // Draws the ring around the focused button; view maps scene points to frame points.
    void draw(Renderer& renderer, const AffineTransform& view);
    // Forgets the focus and the keyboard state (the Director's shutdown).
    void reset();

private:
    FocusNavigator() = default;
    bool focusable(const MenuItem* item) const;
    std::vector<MenuItem*> focusableItems(const Menu* menu) const;
    void setFocus(MenuItem* item);
    void releasePressed(bool activate);
    bool moveFocus(NavKey key);
    void cycleFocus(bool forward);

    bool m_keyboardActive = false;
    bool m_menuFocusChosen = false; // Tab took the keys from the steering layer
    MenuItem* m_focused = nullptr;  // retained
    MenuItem* m_pressed = nullptr;  // retained while accept is held on it
    std::vector<NavigationDelegate*> m_delegates;
};

} // namespace eng
