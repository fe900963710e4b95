// Headless driving of the engine for tests, the demo and benchmarks: boot the Director at a
// window size on a backend, step frames of fixed dt, press and release at window points,
// read the node tree, save screenshots.
//
// One harness at a time. The constructor boots the Director (Offscreen by default), seeds
// the engine's random generator, switches audio to the silent recording device and gives
// FileUtils a fresh temporary documents directory; the destructor shuts the Director down
// (scene exited, caches purged, pool drained) and removes that directory.
// Touch points are window points with the origin bottom-left and y up, like node positions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Types.h"

namespace eng
{

class Node;
class Scene;

class TestHarness
{
public:
    struct Options
    {
        int width = 768;
        int height = 1024;
        Backend backend = Backend::Offscreen;
        float dt = 1.f / 60.f;       // default frame time of step()
        uint64_t randomSeed = 12345; // engine generator seed
        bool tempDocuments = true;   // own writable directory, removed at the end
    };

    TestHarness();
    explicit TestHarness(const Options& options);
    TestHarness(int width, int height, Backend backend = Backend::Offscreen);
    ~TestHarness();
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    bool ok() const { return m_ok; }
    const Options& options() const { return m_options; }

    // Runs scene (runWithScene the first time, replaceScene afterwards) and steps one frame so
    // it has entered.
    void run(Scene* scene);
    Scene* scene() const;

    // n frames of dt (the options' dt when dt <= 0).
    void step(int frames = 1, float dt = 0.f);
    // Frames of dt until at least seconds have passed (seconds / dt rounded up).
    void stepSeconds(float seconds, float dt = 0.f);

    void touchDown(float x, float y);
    void touchMove(float x, float y);
    void touchUp(float x, float y);
    // Down and up at one point, with one frame in between.
    void tap(float x, float y);
    // Down at from, moves in `moves` even steps (a frame after each), up at to.
    void drag(const Vec2& from, const Vec2& to, int moves = 4);
    void pressBack();

    // Input as the window reports it, through Director::handleEvent, so the mapping is the
    // game's own: window points (origin top-left, y down, bars included) for the mouse; key
    // names "Up", "Down", "Left", "Right", "Tab", "Return", "Space", "Escape", "Backspace",
    // "F11"; SDL's controller button names ("dpup", "dpleft", "a", "b", "leftshoulder"...).
    void mouseDown(float x, float y);
    void mouseMove(float x, float y);
    void mouseUp(float x, float y);
    // Down and up at one window point, with one frame in between.
    void click(float x, float y);
    // The mouse wheel turned with the pointer at a window point: notches, positive away from
    // the player (up).
    void mouseWheel(float x, float y, float notches);
    void keyDown(const std::string& key, bool shift = false, bool repeat = false);
    void keyUp(const std::string& key, bool shift = false);
    // Down, one frame, up, one frame.
    void pressKey(const std::string& key, bool shift = false);
    void padButtonDown(const std::string& button);
    void padButtonUp(const std::string& button);
    void pressPadButton(const std::string& button);
    // "leftx" or "lefty", -32768 to 32767.
    void padAxis(const std::string& axis, int value);
    // A finger on a touch screen at a window point, as the screen reports it (SDL makes the
    // mouse events of it separately, so these alone press nothing).
    void fingerDown(float x, float y);
    void fingerUp(float x, float y);
    // The window was resized to this many points (a size-changed window event).
    void resizeWindow(int width, int height);
    // A pad plugged in and out for real, through SDL's virtual joystick driver: plug returns
    // false where SDL cannot make one. Button changes arrive with the next pumpEvents().
    bool plugVirtualPad();
    void setVirtualPadButton(const std::string& button, bool down);
    void unplugVirtualPad();
    // Director::pollEvents(): what SDL has queued (pads coming, going, pressed).
    bool pumpEvents();

    // Depth-first search from root (the running scene by default).
    Node* findByTag(int tag, Node* root = nullptr) const;
    Node* findByName(const std::string& name, Node* root = nullptr) const;
    Node* find(const std::function<bool(Node*)>& pred, Node* root = nullptr) const;
    std::vector<Node*> findAll(const std::function<bool(Node*)>& pred, Node* root = nullptr) const;
    // Indented "Type tag=.. pos=(x,y) ..." lines of the tree, for failure messages.
    std::string dumpTree(Node* root = nullptr) const;

    // Renders the running scene now and writes a PNG of the whole window, bars included
    // (false on the Null backend).
    bool saveScreenshot(const std::string& path);
    // Renders the running scene and returns the pixel at window point (x, y) of the frame,
    // origin bottom-left, y up (the scene's points when the window has no bars).
    Color4B pixelAt(int x, int y);
    // Renders the running scene into rgba (rows top first), the whole window.
    bool capture(std::vector<uint8_t>& rgba, int& width, int& height);

    // The temporary documents directory (ends with '/').
    const std::string& documentsDir() const { return m_docs; }

private:
    void boot();
    Options m_options;
    bool m_ok = false;
    std::string m_docs;
    std::string m_previousDocs;
    int m_virtualPad = -1; // joystick device index of the plugged virtual pad
};

} // namespace eng
