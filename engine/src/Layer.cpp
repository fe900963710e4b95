// Scene, Layer (touch and back-key delegate) and LayerColor.
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Navigation.h"
#include "engine/Renderer.h"

namespace eng
{

// Provides the full-window node types: a scene, a layer that takes input, and a layer that draws a
// flat colour. A layer keeps a flag for touches, back key and navigation. The setters store the
// flag and touch a dispatcher only while the layer runs. Otherwise onEnter reads the flags and
// registers, and onExit takes the registrations back. A subclass that overrides either must
// therefore call the base version.
Scene* Scene::create()
{
    auto* s = new Scene();
    return autoreleaseIfInit(s, s->init());
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Scene* runningScene()
{
    return Director::getInstance()->getRunningScene();
}

Layer* Layer::create()
{
    auto* l = new Layer();
    return autoreleaseIfInit(l, l->init());
}

bool Layer::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer()
{
    // Removal is done whatever the flags say, so that no dispatcher is left with a pointer to the
    // dead layer.
    TouchDispatcher::getInstance()->removeDelegate(this);
    KeypadDispatcher::getInstance()->removeDelegate(this);
    FocusNavigator::getInstance()->removeDelegate(this);
}

void Layer::registerWithTouchDispatcher()
{
    TouchDispatcher::getInstance()->addTargetedDelegate(this, m_touchPriority, m_swallows);
}

void Layer::onEnter()
{
    // Registration comes before Node::onEnter, so this layer is known to the dispatchers before
    // its children enter and register themselves.
    if (m_touchEnabled)
        registerWithTouchDispatcher();
    if (m_keypadEnabled)
        KeypadDispatcher::getInstance()->addDelegate(this);
    if (m_navigationEnabled)
        FocusNavigator::getInstance()->addDelegate(this);
    Node::onEnter();
}

void Layer::onExit()
{
    if (m_touchEnabled)
        TouchDispatcher::getInstance()->removeDelegate(this);
    if (m_keypadEnabled)
        KeypadDispatcher::getInstance()->removeDelegate(this);
    if (m_navigationEnabled)
        FocusNavigator::getInstance()->removeDelegate(this);
    Node::onExit();
}

bool Layer::ccTouchBegan(Touch*, Event*)
{
    // The default refuses the touch. Menu overrides this to claim touches that land on one of its
    // items.
    return false;
}
void Layer::ccTouchMoved(Touch*, Event*) {}
void Layer::ccTouchEnded(Touch*, Event*) {}
void Layer::ccTouchCancelled(Touch*, Event*) {}
void Layer::keyBackClicked() {}

void Layer::setTouchEnabled(bool enabled)
{
    if (enabled == m_touchEnabled)
        return;
    m_touchEnabled = enabled;
    // While the layer is not running, the stored flag is enough, because onEnter registers later.
    if (!m_running)
        return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        TouchDispatcher::getInstance()->removeDelegate(this);
}

void Layer::setTouchPriority(int priority)
{
    // The value is kept even when nothing is registered, since registerWithTouchDispatcher passes
    // it on later.
    m_touchPriority = priority;
    if (m_running && m_touchEnabled)
        TouchDispatcher::getInstance()->setPriority(priority, this);
}

void Layer::setKeypadEnabled(bool enabled)
{
    if (enabled == m_keypadEnabled)
        return;
    m_keypadEnabled = enabled;
    if (!m_running)
        return;
    if (enabled)
        KeypadDispatcher::getInstance()->addDelegate(this);
    else
        KeypadDispatcher::getInstance()->removeDelegate(this);
}

void Layer::setNavigationEnabled(bool enabled)
{
    if (enabled == m_navigationEnabled)
        return;
    m_navigationEnabled = enabled;
    if (!m_running)
        return;
    if (enabled)
        FocusNavigator::getInstance()->addDelegate(this);
    else
        FocusNavigator::getInstance()->removeDelegate(this);
}

LayerColor* LayerColor::create(const Color4B& color)
{
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* l = new LayerColor();
    return autoreleaseIfInit(l, l->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    Layer::init();
    // Must follow Layer::init, which sets the window size and would overwrite the requested one.
    setContentSize(Size(width, height));
    // The colour is split in two, so alpha becomes the node's opacity. Color4B(10, 20, 30, 128)
    // gives colour (10, 20, 30) and opacity 128.
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world)
{
    // Includes cascading ancestors: 128 under a parent at 128 draws at 128 * 128 / 255 = 64.
    uint8_t op = getDisplayedOpacity();
    if (op == 0)
        return;
    Color3B c = getDisplayedColor();
    Color4B col(c.r, c.g, c.b, op);
    Quad q;
    // The corners are transformed here, so the quad also follows rotation and scale.
    q.bl = {world.apply(Vec2(0, 0)), col, 0, 1};
    q.br = {world.apply(Vec2(m_contentSize.width, 0)), col, 1, 1};
    q.tl = {world.apply(Vec2(0, m_contentSize.height)), col, 0, 0};
    q.tr = {world.apply(Vec2(m_contentSize.width, m_contentSize.height)), col, 1, 0};
    renderer.drawQuads(nullptr, BlendMode::Normal, &q, 1);
}

} // namespace eng
