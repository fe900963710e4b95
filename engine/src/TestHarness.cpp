// Headless driver for tests, the demo and benchmarks.
#include "engine/TestHarness.h"

#include <SDL.h>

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

// Boots the engine's shared singletons for an unattended run, feeds them input, advances frames on
// request and inspects the result. Each constructor ends in boot(), and the destructor shuts the
// director and audio down again; since that state is shared, harnesses should live one after
// another and not side by side. Input reaches the engine by direct dispatcher calls, by SDL events
// handed to the director, or through a virtual SDL joystick. Time moves only through step(), which
// helpers such as tap() and pressKey() call between press and release. The rest searches or prints
// the node tree and reads back pixels.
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
    // The writable path is set before the director starts, so its start-up already sees the
    // temporary folder.
    if (m_options.tempDocuments)
    {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal. If it fails, m_docs stays empty and the destructor
        // has nothing to delete.
        char tmpl[] = "/tmp/tilequill-test-XXXXXX";
        if (char* dir = mkdtemp(tmpl))
        {
            m_docs = std::string(dir) + "/";
            FileUtils::getInstance()->setWritablePath(m_docs);
        }
    }
    AudioEngine::getInstance()->setSilent(true);
    AudioEngine::getInstance()->clearLog();
    // A fixed seed makes the shared random sequence repeat from run to run.
    Random::shared().setSeed(m_options.randomSeed);
    // The dispatcher outlives a harness, so a touch left down by an earlier one is cancelled here.
    TouchDispatcher::getInstance()->touchCancelled();
    DirectorConfig c;
    c.backend = m_options.backend;
    c.width = m_options.width;
    c.height = m_options.height;
    m_ok = Director::getInstance()->init(c);
}

TestHarness::~TestHarness()
{
    // The pad is detached before the director shuts down.
    unplugVirtualPad();
    Director::getInstance()->shutdown();
    AudioEngine::end();
    AudioEngine::getInstance()->clearLog();
    if (!m_docs.empty())
    {
        std::error_code ec;
        // The error_code overload reports file errors in ec instead of throwing them out of a
        // destructor.
        std::filesystem::remove_all(m_docs, ec);
        FileUtils::getInstance()->setWritablePath("");
    }
}

// The first scene starts the director and later ones replace the running scene. One frame is
// stepped before returning, and a null scene is ignored without a step.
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
    // Zero or a negative dt selects the step length from the options.
    if (dt <= 0.f)
        dt = m_options.dt;
    for (int i = 0; i < frames; ++i)
        Director::getInstance()->stepFrame(dt);
}

void TestHarness::stepSeconds(float seconds, float dt)
{
    if (dt <= 0.f)
        dt = m_options.dt;
    // Rounds up to whole frames, less a small tolerance for float error. As floats, 0.3 / 0.1
    // comes to about 3.00000007, which would round up to 4 frames; with the tolerance it gives 3,
    // while 0.31 / 0.1 still gives 4.
    int frames = (int)std::ceil((double)seconds / (double)dt - 1e-6);
    step(frames, dt);
}

// Touches go straight to the dispatcher, without the handleEvent() route that mouse and finger
// input takes.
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

// One frame passes while the touch is down, but none after the release; step again to let
// per-frame work see the result.
void TestHarness::tap(float x, float y)
{
    touchDown(x, y);
    step(1);
    touchUp(x, y);
}

// Moves in equal parts with a frame after each: from x 0 to 100 in 4 moves gives 25, 50, 75 and
// 100. With no moves the loop, and with it the division, is skipped, and the touch simply ends at
// the target.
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

namespace
{

SDL_Keycode keycodeFor(const std::string& name)
{
    static const struct
    {
        const char* name;
        SDL_Keycode code;
    } keys[] = {{"Up", SDLK_UP},
                {"Down", SDLK_DOWN},
                {"Left", SDLK_LEFT},
                {"Right", SDLK_RIGHT},
                {"Tab", SDLK_TAB},
                {"Return", SDLK_RETURN},
                {"Space", SDLK_SPACE},
                {"Escape", SDLK_ESCAPE},
                {"Backspace", SDLK_BACKSPACE},
                {"F11", SDLK_F11},
                {"Keypad Enter", SDLK_KP_ENTER}};
    for (const auto& k : keys)
        if (name == k.name)
            return k.code;
    // SDL key codes of printable keys equal their characters, so a one-character name is its own
    // code. Letters must be lower case, as SDL has no codes for capitals; use the shift argument
    // for those. Other unlisted names give SDLK_UNKNOWN.
    return name.size() == 1 ? (SDL_Keycode)name[0] : SDLK_UNKNOWN;
}

// Hands the event to the director at once instead of queueing it with SDL, so it has been handled
// when the call returns and needs no pumpEvents().
void send(SDL_Event& e)
{
    e.common.timestamp = SDL_GetTicks();
    Director::getInstance()->handleEvent(&e);
}

void mouseButton(Uint32 type, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // SDL mouse positions are whole numbers, so fractions are rounded to the nearest: 10.6 becomes
    // 11.
    e.button.x = (Sint32)std::lround(x);
    e.button.y = (Sint32)std::lround(y);
    send(e);
}

// Touch screens report a finger's place as a fraction of the window.
void finger(Uint32 type, float x, float y)
{
    Size window = Director::getInstance()->getFrameSize();
    SDL_Event e{};
    e.type = type;
    // Down and up carry the same ids, so they belong to one finger; two fingers at once cannot be
    // played this way.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    // In an 800 wide window x 200 becomes 0.25. A window without a size gives 0 instead of a
    // division by zero.
    e.tfinger.x = window.width > 0.f ? x / window.width : 0.f;
    e.tfinger.y = window.height > 0.f ? y / window.height : 0.f;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.f : 1.f;
    send(e);
}

void sendKey(Uint32 type, const std::string& name, bool shift, bool repeat)
{
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    // Only the key code is filled in; the scancode stays zero from the initialiser.
    e.key.keysym.sym = keycodeFor(name);
    e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    send(e);
}

void padButton(Uint32 type, const std::string& name)
{
    SDL_Event e{};
    e.type = type;
    // Names are those SDL uses in controller mappings, such as "a" or "dpup". An unknown one gives
    // -1, which the cast turns into 255.
    e.cbutton.button = (Uint8)SDL_GameControllerGetButtonFromString(name.c_str());
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    send(e);
}

} // namespace

void TestHarness::mouseDown(float x, float y)
{
    mouseButton(SDL_MOUSEBUTTONDOWN, x, y);
}

void TestHarness::mouseMove(float x, float y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Motion is reported with the left button held, so this plays a drag and not a plain hover.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = (Sint32)std::lround(x);
    e.motion.y = (Sint32)std::lround(y);
    send(e);
}

void TestHarness::mouseUp(float x, float y)
{
    mouseButton(SDL_MOUSEBUTTONUP, x, y);
}

void TestHarness::mouseWheel(float x, float y, float notches)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The whole-number field loses small turns, so the exact amount goes along in preciseY: 0.4
    // notches gives y 0 and preciseY 0.4.
    e.wheel.y = (Sint32)std::lround(notches);
    e.wheel.preciseY = notches;
    e.wheel.mouseX = (Sint32)std::lround(x);
    e.wheel.mouseY = (Sint32)std::lround(y);
    send(e);
}

void TestHarness::click(float x, float y)
{
    mouseDown(x, y);
    step(1);
    mouseUp(x, y);
}

void TestHarness::keyDown(const std::string& key, bool shift, bool repeat)
{
    sendKey(SDL_KEYDOWN, key, shift, repeat);
}

void TestHarness::keyUp(const std::string& key, bool shift)
{
    sendKey(SDL_KEYUP, key, shift, false);
}

// A frame follows both the press and the release, so per-frame code sees each state; click() and
// tap() step only between the two.
void TestHarness::pressKey(const std::string& key, bool shift)
{
    keyDown(key, shift);
    step(1);
    keyUp(key, shift);
    step(1);
}

void TestHarness::padButtonDown(const std::string& button)
{
    padButton(SDL_CONTROLLERBUTTONDOWN, button);
}

void TestHarness::padButtonUp(const std::string& button)
{
    padButton(SDL_CONTROLLERBUTTONUP, button);
}

void TestHarness::pressPadButton(const std::string& button)
{
    padButtonDown(button);
    step(1);
    padButtonUp(button);
    step(1);
}

void TestHarness::padAxis(const std::string& axis, int value)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = (Uint8)SDL_GameControllerGetAxisFromString(axis.c_str());
    // Clamped before the cast, since SDL axes are 16 bit: 40000 becomes 32767 instead of wrapping
    // to a negative value.
    e.caxis.value = (Sint16)std::max(-32768, std::min(32767, value));
    send(e);
}

void TestHarness::fingerDown(float x, float y)
{
    finger(SDL_FINGERDOWN, x, y);
}

void TestHarness::fingerUp(float x, float y)
{
    finger(SDL_FINGERUP, x, y);
}

// Only the notice of a new size is sent; SDL is not asked to resize the window itself.
void TestHarness::resizeWindow(int width, int height)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = width;
    e.window.data2 = height;
    send(e);
}

// Calling this again while a pad is attached does nothing and reports success. Controller support
// has to be enabled first, and after a failure m_virtualPad is negative, so a later call tries
// afresh.
bool TestHarness::plugVirtualPad()
{
    if (m_virtualPad >= 0)
        return true;
    if (!Director::getInstance()->enableGameControllers())
        return false;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Tilequill test pad";
    m_virtualPad = SDL_JoystickAttachVirtualEx(&desc);
    return m_virtualPad >= 0;
}

// Changes the state of the SDL device, unlike padButtonDown(), which hands the director a
// ready-made event. The stored device index is turned into an instance id to find the joystick; if
// nothing has opened it, the lookup gives null and the call has no effect.
void TestHarness::setVirtualPadButton(const std::string& button, bool down)
{
    if (m_virtualPad < 0)
        return;
    // The virtual driver takes its state from the opened joystick.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(m_virtualPad);
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(id);
    if (stick)
        SDL_JoystickSetVirtualButton(stick, SDL_GameControllerGetButtonFromString(button.c_str()),
                                     down ? SDL_PRESSED : SDL_RELEASED);
}

void TestHarness::unplugVirtualPad()
{
    if (m_virtualPad < 0)
        return;
    SDL_JoystickDetachVirtual(m_virtualPad);
    // A negative index means no pad, so a second unplug, such as the one in the destructor, does
    // nothing.
    m_virtualPad = -1;
}

bool TestHarness::pumpEvents()
{
    return Director::getInstance()->pollEvents();
}

// Depth first, each node before its children and the root included, so the first match in that
// order wins. A null root means the running scene, and without one the result is null.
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
        // Children are pushed last to first so that the first is popped next. With children A and
        // B, A's whole subtree is visited before B, the same order as find().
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
// Writes one line per node, indented two spaces a level. The name, the hidden mark and the label
// text appear only where they apply, and children of hidden nodes are still listed.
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

// Gives an empty string when there is neither a root nor a running scene.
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
    // The null backend has no picture to read, so callers must be ready for false and leave the
    // outputs unused.
    if (!r || r->backend() == Backend::Null)
        return false;
    return d->captureFrame(rgba, width, height);
}

// Captures a whole frame for each call, so use capture() directly to read many pixels. A failed
// capture and a position outside the picture both give transparent black.
Color4B TestHarness::pixelAt(int x, int y)
{
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!capture(px, w, h))
        return Color4B(0, 0, 0, 0);
    float k = Director::getInstance()->getRenderer()->contentScale();
    int col = (int)std::floor(x * k);
    // Captured rows start at the top while y counts up from the bottom. With height 480, scale 2
    // and y 10, the row is 480 - 1 - 20 = 459.
    int row = h - 1 - (int)std::floor(y * k);
    if (col < 0 || row < 0 || col >= w || row >= h)
        return Color4B(0, 0, 0, 0);
    // Four bytes a pixel: row 2, column 3 of a 10 wide picture starts at byte (20 + 3) * 4 = 92.
    const uint8_t* p = &px[((size_t)row * w + col) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

// The format is PNG whatever extension the path has. Nothing is written when the capture fails.
bool TestHarness::saveScreenshot(const std::string& path)
{
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!capture(px, w, h))
        return false;
    return saveImageRGBA(path, px.data(), w, h, ImageFormat::PNG);
}

} // namespace eng
