// Node: the element of the scene graph. Every visible thing (sprites, labels, menus,
// particles, layers, scenes) is a Node.
//
// Coordinates: a node's position is in its parent's space, in window points for children
// of a scene (origin bottom-left, y up). The anchor point is a fraction of the content
// size and is the point that sits on the position and about which the node scales and
// rotates. Rotation is in degrees, clockwise positive. A negative scale mirrors.
// Children draw in ascending z-order; equal z keeps the order they were added in.
// Children with negative z draw before their parent, the rest after.
//
// Ownership: addChild retains the child, removeChild releases it. A parent never outlives
// the reference its own parent holds, so removing a subtree frees it unless retained.
// Lifecycle: onEnter when the node (or an ancestor) joins the running scene, onExit when
// it leaves. Actions and scheduled updates advance only while the node is running.
// cleanup() stops every action and scheduled callback of the subtree; removeChild(..., true)
// and removeFromParentAndCleanup(true) call it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng
{

class Action;
class Renderer;
class Touch;

class Node : public Ref
{
public:
    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- tree ---------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    // First child with this tag (direct children only); null when none.
    Node* getChildByTag(int tag) const;
    // Children in drawing order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves child to a new z; it goes after the children already at that z.
    void reorderChild(Node* child, int zOrder);

    // --- properties ------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchor; }
    // Anchor in points (anchor times content size).
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    // Uniform scale; getScale() returns the x scale.
    virtual void setScale(float scale);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    // Local z-order among siblings. On a child, prefer parent->reorderChild().
    void setZOrder(int z);
    int getZOrder() const { return m_zOrder; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // Colour and opacity. Sprites and labels tint with them; plain nodes pass them to
    // children only when cascading is on (menus and menu items have it on).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    // Opacity and colour after the cascade from ancestors (what is actually drawn).
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // --- actions -------------------------------------------------------------------------
    // Starts action on this node and returns it (retained by the node until it is done
    // or stopped; retain it yourself to poll isDone()). A null action is ignored.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling -----------------------------------------------------------------------
    // Calls update(dt) every frame while the node is running.
    void scheduleUpdate();
    // Same, ordered by priority (lower first; 0 is the default).
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    // A named callback every interval seconds (0 = every frame) while running.
    void schedule(const std::string& key, std::function<void(float)> callback, float interval = 0.f);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    virtual void update(float dt);
    // Freezes this node's actions and callbacks (not its children's).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- lifecycle -------------------------------------------------------------------
    virtual void onEnter();
    // Called after onEnter once the scene transition that brought the node in ends.
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    bool isRunning() const { return m_running; }
    // Stops actions and callbacks of this node and its whole subtree.
    virtual void cleanup();

    // --- transforms -------------------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    // Between this node's space (origin at its bottom-left corner) and window points.
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // Content rectangle in the parent's space (axis-aligned bounds after transform).
    Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }
    // The same in window points (the scene's space).
    Rect worldBoundingBox() const;

    // --- drawing -----------------------------------------------------------------------
    // Draws the subtree with the Director's current renderer (render textures call this).
    void visit();
    // Draws the subtree; parent is the parent's world transform, alpha/tint the cascaded
    // values from above.
    virtual void visit(Renderer& renderer, const AffineTransform& parent);
    // Draws this node alone; world is its node-to-window transform.
    virtual void draw(Renderer& renderer, const AffineTransform& world);

    // Draws this node and its subtree only inside a rectangle of the node's own space (as it
    // lies in the window, axis-aligned; nested rectangles intersect). A board clips its
    // tiles so that tiles dropping in from above never show over what lies above it.
    void setClippingRect(const Rect& rect);
    void clearClippingRect();
    bool hasClippingRect() const { return m_clipping; }

    // Marks the screen as needing a redraw when this node is on it.
    void markDirty() const;
    // Class name for tree dumps ("Sprite", "Label", ...).
    virtual const char* typeName() const { return "Node"; }

protected:
    Node();
    void sortChildrenIfNeeded() const;
    void detachChild(Node* child, size_t index, bool cleanup);

    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1.f, m_scaleY = 1.f;
    float m_rotation = 0.f;
    bool m_visible = true;
    bool m_running = false;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;
    bool m_clipping = false;
    Rect m_clipRect;
    int m_tag = -1;
    int m_zOrder = 0;
    uint8_t m_opacity = 255;
    Color3B m_color;
    void* m_userData = nullptr;
    std::string m_name;
    Node* m_parent = nullptr;

private:
    friend class ActionManager;
    mutable std::vector<Node*> m_children;
    mutable bool m_childrenDirty = false;
    unsigned m_orderOfArrival = 0;
    std::vector<Action*> m_actions;
    bool m_actionsPaused = false;
};

} // namespace eng
