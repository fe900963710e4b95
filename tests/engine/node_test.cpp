// Node tree: z-order (stable for equal z), tag lookup, transforms of nested, scaled,
// rotated and mirrored nodes, lifecycle and the autorelease pool.
#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace eng;

namespace
{

// Counts live instances, to see frees happen exactly when they should.
struct Counted : Node
{
    // All tests in the process share this count and compare it with absolute numbers, so a test
    // that leaves an instance alive makes a later one fail.
    static int live;
    Counted() { ++live; }
    ~Counted() override { --live; }
    static Counted* create()
    {
        auto* c = new Counted();
        return autoreleaseIfInit(c, c->init());
    }
};
int Counted::live = 0;

// Compares within a tolerance because rotated points go through sine and cosine, and the 45 degree
// case writes 7.0711 for 7.07107. Both checks are EXPECTs, so a miss in x still reports y.
void expectNear(const Vec2& a, const Vec2& b, float tol = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

} // namespace

TEST(NodeTree, ChildrenDrawInZOrderAndEqualZKeepsInsertionOrder)
{
    // RefPtr gives root a reference of its own, so draining the pool below frees neither root nor
    // the children it holds.
    RefPtr<Node> root(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    root->addChild(a, 5, 1);
    root->addChild(b, -1, 2);
    root->addChild(c, 5, 3);
    root->addChild(d, 0, 4);
    std::vector<int> tags;
    for (Node* n : root->getChildren())
        tags.push_back(n->getTag());
    // By z the order is -1, 0, 5, 5: tags 2 and 4 come first, then 1 before 3 because a was added
    // before c.
    EXPECT_EQ(tags, (std::vector<int>{2, 4, 1, 3}));
    // Reordering to an existing z puts the node after those already there.
    root->reorderChild(a, 5);
    tags.clear();
    for (Node* n : root->getChildren())
        tags.push_back(n->getTag());
    EXPECT_EQ(tags, (std::vector<int>{2, 4, 3, 1}));
    // No harness runs frames here, so the pool is drained by hand. Leftover entries would carry
    // over into later tests, and DoubleAutoreleaseIsTwoReleases counts the entries exactly.
    AutoreleasePool::getInstance()->clear();
}

TEST(NodeTree, TagLookupAndRemoval)
{
    RefPtr<Node> root(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    root->addChild(a, 0, 300);
    root->addChild(b, 0, 301);
    EXPECT_EQ(root->getChildByTag(301), b);
    EXPECT_EQ(root->getChildByTag(999), nullptr);
    root->removeChildByTag(300);
    EXPECT_EQ(root->getChildByTag(300), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    // A node with a parent cannot be added twice.
    RefPtr<Node> other(Node::create());
    other->addChild(b);
    EXPECT_EQ(b->getParent(), root.get());
    AutoreleasePool::getInstance()->clear();
}

TEST(NodeTree, WindowPositionOfPointsInNestedTransforms)
{
    // A point is taken relative to the child's anchor, scaled, turned and moved to childPos, then
    // goes through the parent's transform. In "parent scaled" the point (1, 1) becomes (11, 11) in
    // the parent, (22, 33) after the scale by 2 and 3, and (122, 133) after the move. Angles are
    // degrees clockwise with y up, so a turn of 90 takes (10, 0) to (0, -10).
    struct Case
    {
        const char* name;
        Vec2 parentPos;
        float parentScaleX, parentScaleY, parentRot;
        Vec2 childPos, childAnchor;
        Size childSize;
        float childScaleX, childScaleY, childRot;
        Vec2 local, expected;
    } cases[] = {
        {"plain", {100, 200}, 1, 1, 0, {10, 20}, {0, 0}, {50, 50}, 1, 1, 0, {0, 0}, {110, 220}},
        {"anchor centre", {0, 0}, 1, 1, 0, {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {0, 0}, {80, 90}},
        {"parent scaled", {100, 100}, 2, 3, 0, {10, 10}, {0, 0}, {10, 10}, 1, 1, 0, {1, 1}, {122, 133}},
        {"child mirrored x",
         {0, 0},
         1,
         1,
         0,
         {100, 100},
         {0.5f, 0.5f},
         {40, 20},
         -1,
         1,
         0,
         {0, 0},
         {120, 90}},
        {"child mirrored y",
         {0, 0},
         1,
         1,
         0,
         {100, 100},
         {0.5f, 0.5f},
         {40, 20},
         1,
         -1,
         0,
         {0, 0},
         {80, 110}},
        {"rotated 90 clockwise", {0, 0}, 1, 1, 0, {100, 100}, {0, 0}, {10, 10}, 1, 1, 90, {10, 0}, {100, 90}},
        {"parent rotated 180", {50, 50}, 1, 1, 180, {10, 0}, {0, 0}, {1, 1}, 1, 1, 0, {0, 0}, {40, 50}},
        {"scaled and rotated", {0, 0}, 1, 1, 0, {0, 0}, {0, 0}, {1, 1}, 2, 2, -90, {1, 0}, {0, 2}},
        {"45 degrees", {0, 0}, 1, 1, 0, {0, 0}, {0, 0}, {1, 1}, 1, 1, 45, {10, 0}, {7.0711f, -7.0711f}},
    };
    for (const Case& c : cases)
    {
        RefPtr<Node> parent(Node::create());
        parent->setPosition(c.parentPos);
        parent->setScaleX(c.parentScaleX);
        parent->setScaleY(c.parentScaleY);
        parent->setRotation(c.parentRot);
        Node* child = Node::create();
        child->setContentSize(c.childSize);
        child->setAnchorPoint(c.childAnchor);
        child->setPosition(c.childPos);
        child->setScaleX(c.childScaleX);
        child->setScaleY(c.childScaleY);
        child->setRotation(c.childRot);
        parent->addChild(child);
        // Failures inside expectNear point at the helper's own lines; the trace adds which case
        // was running.
        SCOPED_TRACE(c.name);
        Vec2 w = child->convertToWorldSpace(c.local);
        expectNear(w, c.expected);
        // The way back starts from the computed w, so this checks that the two conversions are
        // inverses of each other.
        expectNear(child->convertToNodeSpace(w), c.local);
    }
    AutoreleasePool::getInstance()->clear();
}

TEST(NodeTree, BoundingBoxFollowsScaleAndRotation)
{
    RefPtr<Node> n(Node::create());
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(Vec2(100, 100));
    n->setScale(2.f);
    // 40 by 20 doubled is 80 by 40 around (100, 100), so the corner is (60, 80). The quarter turn
    // below swaps the sides and moves the corner to (80, 60).
    Rect r = n->boundingBox();
    EXPECT_EQ(r, Rect(60, 80, 80, 40));
    n->setRotation(90.f);
    r = n->boundingBox();
    EXPECT_EQ(r, Rect(80, 60, 40, 80));
    n->setScaleX(-2.f); // mirrored: the same box
    n->setRotation(0.f);
    EXPECT_EQ(n->boundingBox(), Rect(60, 80, 80, 40));
    AutoreleasePool::getInstance()->clear();
}

TEST(NodeTree, LifecycleReachesNodesAddedToARunningTree)
{
    TestHarness h(100, 100, Backend::Null);
    Scene* s = Scene::create();
    h.run(s);
    Node* late = Node::create();
    Node* grandchild = Node::create();
    late->addChild(grandchild);
    // Having a parent is not enough to run: late itself is not in the running scene yet. Adding
    // late must then start its whole subtree.
    EXPECT_FALSE(grandchild->isRunning());
    s->addChild(late);
    EXPECT_TRUE(late->isRunning());
    EXPECT_TRUE(grandchild->isRunning());
    late->removeFromParentAndCleanup(true);
    h.step(1);
}

TEST(AutoreleasePool, CreatedObjectsLiveUntilTheFrameEndsThenGo)
{
    TestHarness h(100, 100, Backend::Null);
    // The counts below are absolute, so an instance left by an earlier test stops this one here.
    ASSERT_EQ(Counted::live, 0);
    Counted::create();
    Counted* kept = Counted::create();
    kept->retain();
    EXPECT_EQ(Counted::live, 2) << "nothing is freed before the pool drains";
    h.step(1);
    EXPECT_EQ(Counted::live, 1) << "the unretained one is freed at the end of the frame";
    // The pool gave up its reference in the step above, so this release is the last one and frees
    // at once, without another frame.
    kept->release();
    EXPECT_EQ(Counted::live, 0);
}

TEST(AutoreleasePool, ChildrenLiveAsLongAsTheirTreeAndNoLonger)
{
    TestHarness h(100, 100, Backend::Null);
    Scene* s = Scene::create();
    h.run(s);
    Counted* parent = Counted::create();
    for (int i = 0; i < 10; ++i)
        parent->addChild(Counted::create(), i, i);
    s->addChild(parent);
    h.step(3);
    // Ten children and their parent, now held only by the tree since the pool has drained.
    EXPECT_EQ(Counted::live, 11);
    // A removed child used in the same frame is still valid until the drain.
    Node* child = parent->getChildByTag(3);
    // This pair hands an extra reference to the pool, so the release in removeChild is not the
    // last one and child can still be read afterwards.
    child->retain();
    child->autorelease();
    parent->removeChild(child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(Counted::live, 11);
    h.step(1);
    EXPECT_EQ(Counted::live, 10);
    // No pool reference is left on the parent or the nine remaining children, so removal frees all
    // ten without a step.
    parent->removeFromParentAndCleanup(true);
    EXPECT_EQ(Counted::live, 0);
}

TEST(AutoreleasePool, DoubleAutoreleaseIsTwoReleases)
{
    // Starts with one reference and retain makes two. Each autorelease gives one away, so the pool
    // must hold the same object twice and release it twice for the count to reach 0.
    auto* n = new Counted();
    n->retain();
    n->autorelease();
    n->autorelease();
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 2u);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(Counted::live, 0);
}
