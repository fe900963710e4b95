// Headless driver for tests, the demo and benchmarks.
#include "engine/TestHarness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Touch.h"

namespace eng
{

TestHarness::TestHarness() : TestHarness(Options()) {}

TestHarness::TestHarness(int width, int height, Backend backend)
{
    m_options.width = width;
    m_options.height = height;
    m_options.backend = backend;
    boot();
}

TestHarness::TestHarness(const Options& options) : m_options(options)
{
    boot();
}

void TestHarness::boot()
{
    if (m_options.tempDocuments)
    {
        char tmpl[] = "/tmp/tilequill-test-XXXXXX";
        if (char* dir = mkdtemp(tmpl))
        {
            m_docs = std::string(dir) + "/";
            FileUtils::getInstance()->setWritablePath(m_docs);
        }
    }
    AudioEngine::getInstance()->setSilent(true);
    AudioEngine::getInstance()->clearLog();
    Random::shared().setSeed(m_options.randomSeed);
    TouchDispatcher::getInstance()->touchCancelled();
    DirectorConfig c;
    c.backend = m_options.backend;
    c.width = m_options.width;
    c.height = m_options.height;
    m_ok = Director::getInstance()->init(c);
}

TestHarness::~TestHarness()
{
    Director::getInstance()->shutdown();
    AudioEngine::end();
    AudioEngine::getInstance()->clearLog();
    if (!m_docs.empty())
    {
        std::error_code ec;
        std::filesystem::remove_all(m_docs, ec);
        FileUtils::getInstance()->setWritablePath("");
    }
}

void TestHarness::run(Scene* scene)
{
    if (!scene)
        return;
    Director* d = Director::getInstance();
    if (!d->getRunningScene())
        d->runWithScene(scene);
    else
        d->replaceScene(scene);
    step(1);
}

Scene* TestHarness::scene() const
{
    return Director::getInstance()->getRunningScene();
}

void TestHarness::step(int frames, float dt)
{
    if (dt <= 0.f)
        dt = m_options.dt;
    for (int i = 0; i < frames; ++i)
        Director::getInstance()->stepFrame(dt);
}

void TestHarness::stepSeconds(float seconds, float dt)
{
    if (dt <= 0.f)
        dt = m_options.dt;
    int frames = (int)std::ceil((double)seconds / (double)dt - 1e-6);
    step(frames, dt);
}

void TestHarness::touchDown(float x, float y)
{
    TouchDispatcher::getInstance()->touchBegan(Vec2(x, y));
}
void TestHarness::touchMove(float x, float y)
{
    TouchDispatcher::getInstance()->touchMoved(Vec2(x, y));
}
void TestHarness::touchUp(float x, float y)
{
    TouchDispatcher::getInstance()->touchEnded(Vec2(x, y));
}

void TestHarness::tap(float x, float y)
{
    touchDown(x, y);
    step(1);
    touchUp(x, y);
}

void TestHarness::drag(const Vec2& from, const Vec2& to, int moves)
{
    touchDown(from.x, from.y);
    step(1);
    for (int i = 1; i <= moves; ++i)
    {
        float t = (float)i / (float)moves;
        touchMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        step(1);
    }
    touchUp(to.x, to.y);
}

void TestHarness::pressBack()
{
    KeypadDispatcher::getInstance()->dispatchBackClicked();
}

Node* TestHarness::find(const std::function<bool(Node*)>& pred, Node* root) const
{
    if (!root)
        root = scene();
    if (!root)
        return nullptr;
    if (pred(root))
        return root;
    for (Node* c : root->getChildren())
        if (Node* hit = find(pred, c))
            return hit;
    return nullptr;
}

std::vector<Node*> TestHarness::findAll(const std::function<bool(Node*)>& pred, Node* root) const
{
    std::vector<Node*> out;
    if (!root)
        root = scene();
    if (!root)
        return out;
    std::vector<Node*> stack{root};
    while (!stack.empty())
    {
        Node* n = stack.back();
        stack.pop_back();
        if (pred(n))
            out.push_back(n);
        const auto& ch = n->getChildren();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

Node* TestHarness::findByTag(int tag, Node* root) const
{
    return find([tag](Node* n) { return n->getTag() == tag; }, root);
}

Node* TestHarness::findByName(const std::string& name, Node* root) const
{
    return find([&name](Node* n) { return n->getName() == name; }, root);
}

namespace
{
void dumpNode(std::ostringstream& out, Node* n, int depth)
{
    out << std::string((size_t)depth * 2, ' ') << n->typeName();
    if (!n->getName().empty())
        out << " '" << n->getName() << "'";
    out << " tag=" << n->getTag() << " z=" << n->getZOrder() << " pos=(" << n->getPositionX() << ","
        << n->getPositionY() << ") size=(" << n->getContentSize().width << "," << n->getContentSize().height
        << ") scale=(" << n->getScaleX() << "," << n->getScaleY() << ") rot=" << n->getRotation()
        << " opacity=" << (int)n->getOpacity() << (n->isVisible() ? "" : " hidden");
    if (auto* l = dynamic_cast<BitmapLabel*>(n))
        out << " text=\"" << l->getString() << "\"";
    out << "\n";
    for (Node* c : n->getChildren())
        dumpNode(out, c, depth + 1);
}
} // namespace

std::string TestHarness::dumpTree(Node* root) const
{
    if (!root)
        root = scene();
    std::ostringstream out;
    if (root)
        dumpNode(out, root, 0);
    return out.str();
}

bool TestHarness::capture(std::vector<uint8_t>& rgba, int& width, int& height)
{
    Director* d = Director::getInstance();
    Renderer* r = d->getRenderer();
    if (!r || r->backend() == Backend::Null)
        return false;
    d->drawScene();
    return r->readPixels(rgba, width, height);
}

Color4B TestHarness::pixelAt(int x, int y)
{
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!capture(px, w, h))
        return Color4B(0, 0, 0, 0);
    float k = Director::getInstance()->getRenderer()->contentScale();
    int col = (int)std::floor(x * k);
    int row = h - 1 - (int)std::floor(y * k);
    if (col < 0 || row < 0 || col >= w || row >= h)
        return Color4B(0, 0, 0, 0);
    const uint8_t* p = &px[((size_t)row * w + col) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool TestHarness::saveScreenshot(const std::string& path)
{
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!capture(px, w, h))
        return false;
    return saveImageRGBA(path, px.data(), w, h, ImageFormat::PNG);
}

} // namespace eng
