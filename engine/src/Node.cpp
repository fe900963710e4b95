// The scene-graph node: tree, properties, transforms, lifecycle, actions and scheduling.
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace eng
{

namespace
{
// The next arrival stamp, shared by all nodes. addChild and reorderChild each take one, so
// siblings of equal z order sort by when they were added or last reordered.
unsigned s_globalOrderOfArrival = 1;

// Cosine and sine of a clockwise angle, exact at multiples of 90 degrees so that
// right-angle rotations keep pixel-exact positions.
void clockwiseCosSin(float degrees, float& c, float& s)
{
    // fmod keeps the sign of the angle, so -90 stays -90 here and becomes 270 below; 450 becomes
    // 90. One set of exact cases then serves both directions and full extra turns.
    float m = std::fmod(degrees, 360.f);
    if (m < 0.f)
        m += 360.f;
    if (m == 0.f)
    {
        c = 1.f;
        s = 0.f;
        return;
    }
    if (m == 90.f)
    {
        c = 0.f;
        s = 1.f;
        return;
    }
    if (m == 180.f)
    {
        c = -1.f;
        s = 0.f;
        return;
    }
    if (m == 270.f)
    {
        c = 0.f;
        s = -1.f;
        return;
    }
    // Computed in double and narrowed at the end. Even so, the cosine of 90 degrees would come out
    // slightly off zero here, which is why the right angles are answered above.
    double r = (double)degrees * 3.14159265358979323846 / 180.0;
    c = (float)std::cos(r);
    s = (float)std::sin(r);
}
} // namespace

Node* Node::create()
{
    auto* n = new Node();
    return autoreleaseIfInit(n, n->init());
}

Node::Node() = default;

bool Node::init()
{
    return true;
}

// Scheduled callbacks hold a bare pointer to the node, so they must go before it does. No onExit
// or cleanup runs for the children here; they are only let go.
Node::~Node()
{
    Scheduler::getInstance()->unscheduleAllForTarget(this);
    std::vector<Action*> actions;
    // The list is emptied first, so that a stop() reaching back into this node cannot disturb the
    // loop.
    actions.swap(m_actions);
    for (Action* a : actions)
    {
        a->stop();
        a->release();
    }
    ActionManager::getInstance()->removeNode(this);
    std::vector<Node*> children;
    children.swap(m_children);
    for (Node* c : children)
    {
        // A child that someone else still holds outlives this node and must not keep a pointer to
        // it.
        c->m_parent = nullptr;
        c->release();
    }
}

// --- tree ---------------------------------------------------------------------------

void Node::addChild(Node* child)
{
    addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : -1);
}

void Node::addChild(Node* child, int zOrder)
{
    addChild(child, zOrder, child ? child->m_tag : -1);
}

void Node::addChild(Node* child, int zOrder, int tag)
{
    // Both other overloads end here. A node has at most one parent, so moving it means removing it
    // from the old one first.
    if (!child || child == this)
        return;
    if (child->m_parent)
    {
        std::fprintf(stderr, "engine: addChild of a node that already has a parent ignored\n");
        return;
    }
    // The list owns one reference to each child, given back when the child is detached or this
    // node is destroyed.
    child->retain();
    child->m_parent = this;
    child->m_zOrder = zOrder;
    child->m_tag = tag;
    child->m_orderOfArrival = s_globalOrderOfArrival++;
    m_children.push_back(child);
    // Sorting waits until the order is needed, so adding many children in a row costs one sort.
    m_childrenDirty = true;
    // This node's own onEnter has already begun, so the child is brought in here. Under a parent
    // that is not running, it waits for the parent's onEnter.
    if (m_running)
    {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    markDirty();
}

// Looks at direct children only. When several share the tag, the first in drawing order is
// returned, with no reference added for the caller.
Node* Node::getChildByTag(int tag) const
{
    sortChildrenIfNeeded();
    for (Node* c : m_children)
        if (c->m_tag == tag)
            return c;
    return nullptr;
}

// This is the live list, not a copy: adding or removing children while walking it invalidates the
// caller's iterators.
const std::vector<Node*>& Node::getChildren() const
{
    sortChildrenIfNeeded();
    return m_children;
}

void Node::sortChildrenIfNeeded() const
{
    if (!m_childrenDirty)
        return;
    // Lower z first, then earlier arrival. A (z 0, arrival 5), B (z -1, arrival 6) and C (z 0,
    // arrival 7) come out as B, A, C.
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const Node* a, const Node* b)
                     {
                         if (a->m_zOrder != b->m_zOrder)
                             return a->m_zOrder < b->m_zOrder;
                         return a->m_orderOfArrival < b->m_orderOfArrival;
                     });
    m_childrenDirty = false;
}

void Node::detachChild(Node* child, size_t index, bool cleanup)
{
    // The child leaves while it is still in the list and knows its parent, so its onExit and
    // cleanup can still reach both.
    if (m_running)
        child->onExit();
    if (cleanup)
        child->cleanup();
    // onExit or cleanup may have changed the list; find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // A nested removal has already taken the child out and given back the list's reference; a
    // second release would be one too many.
    if (it == m_children.end())
        return;
    (void)index;
    m_children.erase(it);
    child->m_parent = nullptr;
    markDirty();
    // Last, because this may delete the child.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child)
        return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    detachChild(child, (size_t)(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    Node* c = getChildByTag(tag);
    if (c)
        removeChild(c, cleanup);
}

// The parent's reference may be the last one, so a caller that holds none of its own must not
// touch the node afterwards.
void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent)
        m_parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // With the list emptied first, a removeChild called from some child's onExit or cleanup finds
    // nothing, and each child is released here just once.
    std::vector<Node*> children;
    children.swap(m_children);
    for (Node* c : children)
    {
        if (m_running)
            c->onExit();
        if (cleanup)
            c->cleanup();
        c->m_parent = nullptr;
        c->release();
    }
    if (!children.empty())
        markDirty();
}

void Node::reorderChild(Node* child, int zOrder)
{
    if (!child || child->m_parent != this)
        return;
    child->m_zOrder = zOrder;
    // A fresh stamp puts the child last among siblings of its new z order, thus drawn over them,
    // even when the z order itself is unchanged.
    child->m_orderOfArrival = s_globalOrderOfArrival++;
    m_childrenDirty = true;
    markDirty();
}

void Node::setZOrder(int z)
{
    // Without a parent there is nothing to sort; the value is kept and used by addChild(child)
    // later.
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_zOrder = z;
}

// --- properties -------------------------------------------------------------------------

void Node::markDirty() const
{
    // A node that is not running asks for no redraw; onEnter asks for one when it comes in.
    if (m_running)
        Director::markDirty();
}

void Node::setPosition(const Vec2& position)
{
    // Here and in the setters below, setting the same value again returns early, so code that does
    // so every frame causes no redraw.
    if (position == m_position)
        return;
    m_position = position;
    markDirty();
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    if (anchor == m_anchor)
        return;
    m_anchor = anchor;
    markDirty();
}

Vec2 Node::getAnchorPointInPoints() const
{
    // The anchor is a fraction of the content size: (0.5, 0.5) of 100 x 40 is the point (50, 20).
    return Vec2(m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height);
}

void Node::setContentSize(const Size& size)
{
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    markDirty();
}

void Node::setScale(float scale)
{
    if (scale == m_scaleX && scale == m_scaleY)
        return;
    m_scaleX = m_scaleY = scale;
    markDirty();
}

void Node::setScaleX(float sx)
{
    if (sx == m_scaleX)
        return;
    m_scaleX = sx;
    markDirty();
}

void Node::setScaleY(float sy)
{
    if (sy == m_scaleY)
        return;
    m_scaleY = sy;
    markDirty();
}

void Node::setRotation(float degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    markDirty();
}

void Node::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    markDirty();
}

void Node::setOpacity(uint8_t opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    markDirty();
}

void Node::setColor(const Color3B& color)
{
    if (color == m_color)
        return;
    m_color = color;
    markDirty();
}

void Node::setCascadeOpacityEnabled(bool on)
{
    m_cascadeOpacity = on;
    markDirty();
}

void Node::setCascadeColorEnabled(bool on)
{
    m_cascadeColor = on;
    markDirty();
}

uint8_t Node::getDisplayedOpacity() const
{
    // The flag that counts is the ancestor's, and the first one without it ends the chain. Each
    // step rounds down: 128 under a parent at 128 gives 16384 / 255 = 64, while a parent at 255
    // changes nothing.
    unsigned op = m_opacity;
    for (const Node* p = m_parent; p && p->m_cascadeOpacity; p = p->m_parent)
        op = op * p->m_opacity / 255;
    return (uint8_t)op;
}

Color3B Node::getDisplayedColor() const
{
    // Works as the opacity does, per channel but with the colour's own flag: red 200 under a
    // parent's red 100 gives 20000 / 255 = 78.
    unsigned r = m_color.r, g = m_color.g, b = m_color.b;
    for (const Node* p = m_parent; p && p->m_cascadeColor; p = p->m_parent)
    {
        r = r * p->m_color.r / 255;
        g = g * p->m_color.g / 255;
        b = b * p->m_color.b / 255;
    }
    return Color3B((uint8_t)r, (uint8_t)g, (uint8_t)b);
}

// --- actions --------------------------------------------------------------------------------

Action* Node::runAction(Action* action)
{
    if (!action)
        return nullptr;
    // An action serves one target at a time. The refused one is still returned, so a non-null
    // result does not prove that it was started here.
    if (action->getTarget())
    {
        std::fprintf(stderr, "engine: runAction of an action that is already running ignored\n");
        return action;
    }
    // The node holds this reference for as long as the action is in its list.
    action->retain();
    m_actions.push_back(action);
    action->startWithTarget(this);
    ActionManager::getInstance()->markStarted(action);
    ActionManager::getInstance()->addNode(this);
    // This object lives until the function returns, so the markDirty below runs within its
    // lifetime; the order of the two lines matters.
    IdleChanges idle(action->isIdleAnimation(), action->isLastingIdleAnimation());
    markDirty();
    return action;
}

void Node::stopAllActions()
{
    std::vector<Action*> actions;
    // An action started from within a stop() goes into the new list and is not stopped by this
    // loop.
    actions.swap(m_actions);
    for (Action* a : actions)
    {
        a->stop();
        a->release();
    }
}

void Node::stopAction(Action* action)
{
    auto it = std::find(m_actions.begin(), m_actions.end(), action);
    if (it == m_actions.end())
        return;
    // Erased before stop(), which may change the list and leave the iterator stale. The reference
    // keeps the action alive until the release.
    m_actions.erase(it);
    action->stop();
    action->release();
}

void Node::stopActionByTag(int tag)
{
    Action* a = getActionByTag(tag);
    if (a)
        stopAction(a);
}

Action* Node::getActionByTag(int tag) const
{
    for (Action* a : m_actions)
        if (a->getTag() == tag)
            return a;
    return nullptr;
}

size_t Node::getNumberOfRunningActions() const
{
    return m_actions.size();
}

// --- scheduling ---------------------------------------------------------------------------

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    // The last argument starts the entry paused unless the node is running and not paused itself;
    // onEnter or resumeSchedulerAndActions wakes it later.
    Scheduler::getInstance()->scheduleUpdate(
        this, [this](float dt) { update(dt); }, priority, !m_running || m_actionsPaused);
}

void Node::unscheduleUpdate()
{
    Scheduler::getInstance()->unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const
{
    return Scheduler::getInstance()->isUpdateScheduled(const_cast<Node*>(this));
}

void Node::schedule(const std::string& key, std::function<void(float)> callback, float interval)
{
    Scheduler::getInstance()->schedule(this, key, std::move(callback), interval, Scheduler::kRepeatForever,
                                       0.f, !m_running || m_actionsPaused);
}

void Node::unschedule(const std::string& key)
{
    Scheduler::getInstance()->unschedule(this, key);
}

void Node::unscheduleAllCallbacks()
{
    Scheduler::getInstance()->unscheduleAllForTarget(this);
}

void Node::update(float) {}

void Node::pauseSchedulerAndActions()
{
    // The flag outlasts leaving and entering the scene: onEnter does not resume a node that was
    // paused by hand.
    m_actionsPaused = true;
    Scheduler::getInstance()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions()
{
    m_actionsPaused = false;
    // Outside a running scene only the flag is cleared, and onEnter does the resuming.
    if (m_running)
        Scheduler::getInstance()->resumeTarget(this);
}

// --- lifecycle --------------------------------------------------------------------------

void Node::onEnter()
{
    // Set before the children are walked, so that a child added during their onEnter calls is
    // brought in at once by addChild.
    m_running = true;
    if (!m_actionsPaused)
        Scheduler::getInstance()->resumeTarget(this);
    sortChildrenIfNeeded();
    // The children's callbacks may change the list, so a copy is walked, and each child is
    // retained during its own call.
    std::vector<Node*> children = m_children;
    for (Node* c : children)
    {
        c->retain();
        // Skips a child that was moved away meanwhile, or that addChild has already brought in.
        if (c->m_parent == this && !c->m_running)
            c->onEnter();
        c->release();
    }
    Director::markDirty();
}

void Node::onEnterTransitionDidFinish()
{
    std::vector<Node*> children = m_children;
    for (Node* c : children)
    {
        c->retain();
        if (c->m_parent == this)
            c->onEnterTransitionDidFinish();
        c->release();
    }
}

void Node::onExit()
{
    // Callbacks are paused, not removed, so a node that enters again carries on with them; cleanup
    // is what drops them.
    Scheduler::getInstance()->pauseTarget(this);
    std::vector<Node*> children = m_children;
    for (Node* c : children)
    {
        c->retain();
        if (c->m_parent == this && c->m_running)
            c->onExit();
        c->release();
    }
    // Cleared only after the children have left. Node::markDirty would do nothing from here on,
    // hence the direct call to Director.
    m_running = false;
    Director::markDirty();
}

// Stops actions and callbacks in the whole subtree, but leaves the children attached and calls no
// onExit.
void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> children = m_children;
    for (Node* c : children)
    {
        c->retain();
        c->cleanup();
        c->release();
    }
}

// --- transforms ------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const
{
    float c, s;
    clockwiseCosSin(m_rotation, c, s);
    AffineTransform t;
    // With y pointing up, these signs turn clockwise: at 90 degrees and scale 1, the point (1, 0)
    // goes to (0, -1).
    t.a = c * m_scaleX;
    t.b = -s * m_scaleX;
    t.c = s * m_scaleY;
    t.d = c * m_scaleY;
    Vec2 ap = getAnchorPointInPoints();
    // Chosen so that the anchor point lands exactly on the position. A 100 x 40 node at (200,
    // 100), anchor (0.5, 0.5), scale 2 and no rotation gets tx = 200 - 50 * 2 = 100 and ty = 100 -
    // 20 * 2 = 60.
    t.tx = m_position.x - (ap.x * t.a + ap.y * t.c);
    t.ty = m_position.y - (ap.x * t.b + ap.y * t.d);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const
{
    AffineTransform t = nodeToParentTransform();
    // Climbs to the root, putting each ancestor's transform outside what is built so far. Nothing
    // is cached, so each call costs the depth of the tree.
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = p->nodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const
{
    return nodeToWorldTransform().inverse();
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

// Axis-aligned bounds of a size's rectangle (origin at 0, 0) under a transform.
static Rect transformedBounds(const AffineTransform& t, const Size& size)
{
    // All four corners are needed, since a turn can make any of them the outermost. A 10 x 4 size
    // turned 90 degrees clockwise gives the bounds (0, -10), 4 wide and 10 high.
    Vec2 p[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(size.width, 0)), t.apply(Vec2(0, size.height)),
                 t.apply(Vec2(size.width, size.height))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p)
    {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect Node::boundingBox() const
{
    // In the parent's coordinates and from this node's content size alone; children that stick out
    // are not counted.
    return transformedBounds(nodeToParentTransform(), m_contentSize);
}

Rect Node::worldBoundingBox() const
{
    return transformedBounds(nodeToWorldTransform(), m_contentSize);
}

// --- drawing --------------------------------------------------------------------------

void Node::visit()
{
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r)
        return;
    // Places the node as a walk from the root would, but the ancestors' visibility and clipping
    // are not applied.
    AffineTransform parent = m_parent ? m_parent->nodeToWorldTransform() : AffineTransform::identity();
    visit(*r, parent);
}

void Node::setClippingRect(const Rect& rect)
{
    // The flag is tested too, so that a first rectangle equal to the stored one still turns
    // clipping on.
    if (m_clipping && m_clipRect == rect)
        return;
    m_clipping = true;
    m_clipRect = rect;
    markDirty();
}

void Node::clearClippingRect()
{
    if (!m_clipping)
        return;
    m_clipping = false;
    markDirty();
}

void Node::visit(Renderer& renderer, const AffineTransform& parent)
{
    // Hides the whole subtree, as the children are visited only from here.
    if (!m_visible)
        return;
    AffineTransform world = parent.concat(nodeToParentTransform());
    if (m_clipping)
    {
        // The rectangle's bounds in the window, whatever the node's scale or turn.
        AffineTransform toOrigin;
        toOrigin.tx = m_clipRect.origin.x;
        toOrigin.ty = m_clipRect.origin.y;
        // The shift applies before the world transform, moving the size's rectangle to the clip's
        // origin. For a turned node the clip is the upright box around it, larger than the
        // rectangle itself.
        renderer.pushClip(transformedBounds(world.concat(toOrigin), m_clipRect.size));
    }
    sortChildrenIfNeeded();
    // Children with negative z are drawn first, behind the node, and the others over it. The count
    // is read once, so no draw or visit may remove children of this node.
    size_t i = 0, n = m_children.size();
    for (; i < n && m_children[i]->m_zOrder < 0; ++i)
        m_children[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < n; ++i)
        m_children[i]->visit(renderer, world);
    // Must pair with the pushClip above, so clipping may not be switched on or off while the node
    // is being drawn.
    if (m_clipping)
        renderer.popClip();
}

void Node::draw(Renderer&, const AffineTransform&) {}

} // namespace eng
