// Menus and their items: touch tracking, pictures per state, handlers.
#include "engine/Menu.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Sprite.h"

namespace eng
{

// --- MenuItem -------------------------------------------------------------------------------

MenuItem::MenuItem()
{
    // With a centred anchor, the positions set by the menu's align methods are item centres. The
    // two cascade flags let pictures added as children fade and tint with the item.
    m_anchor = Vec2(0.5f, 0.5f);
    m_cascadeOpacity = true;
    m_cascadeColor = true;
}

MenuItem* MenuItem::create(const MenuCallback& callback)
{
    auto* m = new MenuItem();
    return autoreleaseIfInit(m, m->initWithCallback(callback));
}

bool MenuItem::initWithCallback(const MenuCallback& callback)
{
    // Starts from enabled and unselected, the state that updateImagesVisibility reads when
    // MenuItemSprite adds its pictures afterwards.
    m_callback = callback;
    m_enabled = true;
    m_selected = false;
    return true;
}

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector)
{
    setTarget(target, selector);
    m_enabled = true;
    return true;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector)
{
    // The target is captured as a plain pointer and not retained, so it must outlive the item or
    // be cleared first. Passing null for either argument removes the callback, and activate then
    // does nothing.
    if (target && selector)
        m_callback = [target, selector](Ref* sender) { (target->*selector)(sender); };
    else
        m_callback = nullptr;
}

void MenuItem::activate()
{
    if (!m_enabled || !m_callback)
        return;
    // The handler may remove the menu (and this item) from the scene.
    retain();
    // A copy is called, because the handler may replace m_callback through setTarget, which would
    // destroy the function while it runs.
    MenuCallback cb = m_callback;
    cb(this);
    release();
}

void MenuItem::selected()
{
    m_selected = true;
}
void MenuItem::unselected()
{
    m_selected = false;
}

void MenuItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    markDirty();
}

Rect MenuItem::rect() const
{
    // The rectangle is in the parent's coordinates, the same space as the point that
    // Menu::itemForTouch tests against it.
    return boundingBox();
}

// --- MenuItemSprite ------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       const MenuCallback& callback)
{
    auto* m = new MenuItemSprite();
    return autoreleaseIfInit(m, m->initWithNormalSprite(normal, selected, disabled, callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector)
{
    auto* m = new MenuItemSprite();
    bool ok = m->initWithNormalSprite(normal, selected, disabled, nullptr);
    if (ok)
        m->setTarget(target, selector);
    return autoreleaseIfInit(m, ok);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const MenuCallback& callback)
{
    // Only the normal picture is required. Null for the other two leaves their slots empty.
    if (!normal)
        return false;
    initWithCallback(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Swaps the picture held in one of the three member slots, passed by reference. The slot itself
// holds no reference: the picture lives because it is a child of this item. A null image just
// empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image)
{
    if (image == slot)
        return;
    // This also covers one node given for two slots. The normal slot takes it first, the selected
    // slot then refuses it and stays empty, and the normal picture is shown in both states.
    if (image && image->getParent())
    {
        // Already shown elsewhere: refuse rather than steal it.
        return;
    }
    // The old picture must go before the slot is overwritten, as removeChild needs its pointer and
    // may destroy it.
    if (slot)
        removeChild(slot, true);
    slot = image;
    if (image)
    {
        // Every picture has its lower left corner on the item's own, so switching states does not
        // shift the button.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image)
{
    replaceImage(m_normal, image);
    // The normal picture alone sets the touch area. With a normal picture of 100 x 40, a selected
    // one of 120 x 50 still reacts only within 100 x 40.
    if (m_normal)
        setContentSize(m_normal->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    replaceImage(m_selectedImage, image);
}
void MenuItemSprite::setDisabledImage(Node* image)
{
    replaceImage(m_disabled, image);
}

Node* MenuItemSprite::getVisibleImage() const
{
    for (Node* n : {m_normal, m_selectedImage, m_disabled})
        if (n && n->isVisible())
            return n;
    return nullptr;
}

void MenuItemSprite::updateImagesVisibility()
{
    if (m_enabled)
    {
        // A selected item without a selected picture goes on showing the normal one.
        bool showSelected = m_selected && m_selectedImage;
        if (m_normal)
            m_normal->setVisible(!showSelected);
        if (m_selectedImage)
            m_selectedImage->setVisible(showSelected);
        if (m_disabled)
            m_disabled->setVisible(false);
    }
    else if (m_disabled)
    {
        if (m_normal)
            m_normal->setVisible(false);
        if (m_selectedImage)
            m_selectedImage->setVisible(false);
        m_disabled->setVisible(true);
    }
    else
    {
        // Disabled without a picture for it: the normal picture stands in, even if the item is
        // still marked selected.
        if (m_normal)
            m_normal->setVisible(true);
        if (m_selectedImage)
            m_selectedImage->setVisible(false);
    }
}

void MenuItemSprite::selected()
{
    // The base call comes first, because updateImagesVisibility reads the flag it sets.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// --- MenuItemImage ----------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const MenuCallback& callback)
{
    return create(normal, selected, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const MenuCallback& callback)
{
    auto* m = new MenuItemImage();
    return autoreleaseIfInit(m, m->initWithNormalImage(normal, selected, disabled, callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Ref* target, SEL_MenuHandler selector)
{
    auto* m = new MenuItemImage();
    bool ok = m->initWithNormalImage(normal, selected, disabled, nullptr);
    if (ok)
        m->setTarget(target, selector);
    return autoreleaseIfInit(m, ok);
}

bool MenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, const MenuCallback& callback)
{
    // All pictures are loaded before any is added, so a failure leaves the item without children.
    // An empty name means no picture for that state, while a given name that cannot be loaded
    // fails the whole item.
    Sprite* n = Sprite::create(normal);
    if (!n)
        return false;
    Sprite* s = nullptr;
    Sprite* d = nullptr;
    if (!selected.empty() && !(s = Sprite::create(selected)))
        return false;
    if (!disabled.empty() && !(d = Sprite::create(disabled)))
        return false;
    return initWithNormalSprite(n, s, d, callback);
}

// --- Menu -----------------------------------------------------------------------------------

Menu* Menu::create()
{
    return createWithArray({});
}

Menu* Menu::createWithItem(MenuItem* item)
{
    return createWithArray(item ? std::vector<MenuItem*>{item} : std::vector<MenuItem*>{});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items)
{
    auto* m = new Menu();
    return autoreleaseIfInit(m, m->initWithArray(items));
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items)
{
    if (!Layer::init())
        return false;
    // The fields are set directly, not through the setters, as the menu is not running yet.
    // Layer::onEnter registers with these values.
    m_touchEnabled = true;
    m_touchPriority = kMenuTouchPriority;
    m_swallows = true;
    m_enabled = true;
    m_cascadeOpacity = true;
    m_cascadeColor = true;
    // Null entries use up no z order: {A, null, B} gives A 0 and B 1. Later items are drawn above
    // earlier ones and win the touch where they overlap.
    int z = 0;
    for (MenuItem* item : items)
        if (item)
            addChild(item, z++);
    return true;
}

bool Menu::isReallyVisible() const
{
    // A node's own flag says nothing about a hidden ancestor, so the whole chain up to the root is
    // checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const
{
    Vec2 local = convertTouchToNodeSpace(touch);
    const auto& children = getChildren();
    // getChildren is in drawing order, so walking it backwards finds the topmost item first.
    // Children that are not menu items are skipped.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::ccTouchBegan(Touch* touch, Event*)
{
    // One touch is tracked at a time; a second finger is refused until the first ends or is
    // cancelled.
    if (!m_enabled || m_tracking || !isReallyVisible())
        return false;
    MenuItem* item = itemForTouch(touch);
    if (!item)
        return false;
    // This reference keeps the item alive even if it is removed from the menu during the touch.
    // ccTouchMoved, ccTouchEnded and ccTouchCancelled each give it back.
    item->retain();
    m_selectedItem = item;
    m_tracking = true;
    item->selected();
    return true;
}

void Menu::ccTouchMoved(Touch* touch, Event*)
{
    if (!m_tracking)
        return;
    MenuItem* item = itemForTouch(touch);
    if (item == m_selectedItem)
        return;
    if (m_selectedItem)
    {
        m_selectedItem->unselected();
        m_selectedItem->release();
    }
    // Sliding off every item stores null but tracking goes on, so sliding back onto an item
    // selects it again.
    m_selectedItem = item;
    if (item)
    {
        item->retain();
        item->selected();
    }
}

void Menu::ccTouchEnded(Touch* touch, Event*)
{
    if (!m_tracking)
        return;
    // The tracking state is cleared before the handler runs. If the handler removes the menu,
    // onExit then finds no selected item and does not release it a second time.
    m_tracking = false;
    MenuItem* item = m_selectedItem;
    m_selectedItem = nullptr;
    if (!item)
        return;
    item->unselected();
    // The release point decides: the item must still be under the finger, in this menu.
    if (item->getParent() == this && itemForTouch(touch) == item)
        item->activate();
    item->release();
}

void Menu::ccTouchCancelled(Touch*, Event*)
{
    // The arguments must stay unused, because onExit calls this with null for both.
    m_tracking = false;
    if (m_selectedItem)
    {
        m_selectedItem->unselected();
        m_selectedItem->release();
        m_selectedItem = nullptr;
    }
}

void Menu::onExit()
{
    // A menu that leaves the scene in mid-touch must drop its selected item here, or the item
    // would stay highlighted and retained.
    ccTouchCancelled(nullptr, nullptr);
    Layer::onExit();
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    const auto& children = getChildren();
    float total = 0.f;
    for (Node* c : children)
        total += c->getContentSize().height * c->getScaleY() + padding;
    // The loop adds padding after every child, so one is surplus. Two items 40 high with padding
    // 10 give 100 - 10 = 90; y starts at 45 and the centres land at 25 and -25.
    total -= children.empty() ? 0.f : padding;
    float y = total * 0.5f;
    for (Node* c : children)
    {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0.f, y - h * 0.5f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    const auto& children = getChildren();
    float total = 0.f;
    for (Node* c : children)
        total += c->getContentSize().width * c->getScaleX() + padding;
    // Widths 100 and 60 with padding 20 give 200 - 20 = 180; x starts at -90 and the centres land
    // at -40 and 60.
    total -= children.empty() ? 0.f : padding;
    float x = -total * 0.5f;
    for (Node* c : children)
    {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w * 0.5f, 0.f));
        x += w + padding;
    }
}

} // namespace eng
