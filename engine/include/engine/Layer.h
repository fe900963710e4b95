// Scene and Layer: the roots of every screen.
//
// A Scene is the root node the Director runs; its content size is the window size.
// A Layer is a full-window node that can receive touches and the back key. Screens
// subclass Layer and override init, onEnter, onExit, update and the touch handlers.
// Either register directly (TouchDispatcher::addTargetedDelegate(this, 0, true) in onEnter,
// removeDelegate(this) in onExit) or use setTouchEnabled, which registers while the layer is
// running at getTouchPriority() with swallowing. setKeypadEnabled does the same for the back
// key, and setNavigationEnabled for the direction and accept keys (Navigation.h). A layer's
// destructor unregisters it in any case.
// Both anchor at (0, 0): position is the bottom-left corner.
#pragma once

#include "engine/Navigation.h"
#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng
{

class Scene : public Node
{
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }

protected:
    Scene() = default;
};

// The scene the director runs now, or null.
Scene* runningScene();

// The running scene's first child of type T (a screen's layer), or null.
template <class T> T* runningLayer()
{
    if (Scene* scene = runningScene())
        for (Node* child : scene->getChildren())
            if (T* layer = dynamic_cast<T*>(child))
                return layer;
    return nullptr;
}

class Layer : public Node, public TouchDelegate, public KeypadDelegate, public NavigationDelegate
{
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    void onEnter() override;
    void onExit() override;

    // Default handlers: began claims nothing; the rest do nothing.
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void keyBackClicked() override;

    // Registers with the touch dispatcher while running.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows) { m_swallows = swallows; }
    // Registers for the back key while running.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }
    // Registers with the focus navigator while running, to steer by the keys itself
    // (override wantsNavigation and navKeyPressed).
    void setNavigationEnabled(bool enabled);
    bool isNavigationEnabled() const { return m_navigationEnabled; }
    const char* typeName() const override { return "Layer"; }

protected:
    Layer() = default;
    void registerWithTouchDispatcher();

    bool m_touchEnabled = false;
    bool m_keypadEnabled = false;
    bool m_navigationEnabled = false;
    bool m_swallows = true;
    int m_touchPriority = 0;
};

// A layer filled with one colour (fades, backdrops).
class LayerColor : public Layer
{
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& world) override;
    const char* typeName() const override { return "LayerColor"; }

protected:
    LayerColor() = default;
};

} // namespace eng
