// Menus of image items: the game's buttons.
//
// Tracking: a touch that goes down on an enabled, visible item of an enabled, visible menu
// is claimed (and swallowed) by the menu; the item shows its selected picture while the
// finger is on it; sliding onto another item selects that one instead; sliding off shows the
// normal picture again; lifting the finger on an item activates it (its handler runs once);
// lifting it elsewhere runs nothing. Items are hit-tested topmost first (reverse drawing
// order). Menus register at kMenuTouchPriority while running, so they see touches before
// layers. A disabled item shows its disabled picture (or the normal one when it has none).
//
// Handlers: a std::function<void(Ref* sender)>, or a target object with a member function
// (setTarget(this, &CScene::onButton) or with menu_selector), called with the item.
// Ownership: items retain their pictures; the menu retains its items as children. The
// target is not retained (it is normally the layer that owns the menu). A menu sits with its
// bottom-left corner on its position (anchor (0, 0)) and covers the window by default.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Layer.h"

namespace eng
{

using MenuCallback = std::function<void(Ref*)>;
// Member-function handler of a target object.
typedef void (Ref::*SEL_MenuHandler)(Ref*);
// NOLINTNEXTLINE(bugprone-macro-parentheses): &(Class::method) would not name a member function
#define menu_selector(_SELECTOR) static_cast<eng::SEL_MenuHandler>(&_SELECTOR)

class MenuItem : public Node
{
public:
    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool initWithCallback(const MenuCallback& callback);
    bool initWithTarget(Ref* target, SEL_MenuHandler selector);

    // Runs the handler (when enabled).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void setCallback(const MenuCallback& callback) { m_callback = callback; }
    void setTarget(Ref* target, SEL_MenuHandler selector);
    template <class T> void setTarget(T* target, void (T::*handler)(Ref*))
    {
        m_callback = [target, handler](Ref* sender) { (target->*handler)(sender); };
    }
    // Rectangle in the parent's (the menu's) space used for hit tests.
    Rect rect() const;
    const char* typeName() const override { return "MenuItem"; }

protected:
    MenuItem();
    MenuCallback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

// An item showing one of up to three nodes (normally sprites): normal, selected, disabled.
class MenuItemSprite : public MenuItem
{
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                  SEL_MenuHandler selector);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }
    // The picture shown now.
    Node* getVisibleImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    const char* typeName() const override { return "MenuItemSprite"; }

protected:
    MenuItemSprite() = default;
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image);

    Node* m_normal = nullptr; // children of the item
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// A MenuItemSprite made from picture files. An empty disabled name means none.
class MenuItemImage : public MenuItemSprite
{
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Ref* target, SEL_MenuHandler selector);
    // false when a named picture cannot be loaded.
    bool initWithNormalImage(const std::string& normal, const std::string& selected,
                             const std::string& disabled, const MenuCallback& callback);
    const char* typeName() const override { return "MenuItemImage"; }

protected:
    MenuItemImage() = default;
};

class Menu : public Layer
{
public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    // Menu::create(a, b, nullptr): the list ends at the first null.
    template <class... Rest> static Menu* create(MenuItem* first, Rest... rest)
    {
        std::vector<MenuItem*> items;
        bool ended = false;
        collect(items, ended, first);
        (collect(items, ended, rest), ...);
        return createWithArray(items);
    }
    bool initWithArray(const std::vector<MenuItem*>& items);

    // A disabled menu claims no touches (its items keep their own flags).
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Lays the items out in a row or column with padding (points), centred on the origin.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);
    // The item being pressed, if any.
    MenuItem* getSelectedItem() const { return m_selectedItem; }

    void onExit() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    const char* typeName() const override { return "Menu"; }

protected:
    Menu() = default;
    MenuItem* itemForTouch(const Touch* touch) const;
    bool isReallyVisible() const;
    static void collect(std::vector<MenuItem*>& out, bool& ended, MenuItem* item)
    {
        if (!item)
            ended = true;
        if (!ended)
            out.push_back(item);
    }
    template <class T, std::enable_if_t<!std::is_pointer<T>::value, int> = 0>
    static void collect(std::vector<MenuItem*>&, bool& ended, T)
    {
        ended = true;
    }

    bool m_enabled = true;
    bool m_tracking = false;
    MenuItem* m_selectedItem = nullptr; // retained while the finger is on it
};

} // namespace eng
