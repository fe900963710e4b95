// The drawing interface behind which the three backends sit.
//
//   Window    - an SDL window with the accelerated renderer (the game). Presents a frame
//               only when something visible changed.
//   Offscreen - a software renderer drawing into memory; needs no display (tests,
//               screenshots, the headless demo).
//   Null      - draws nothing at all (simulations, the fastest frame).
//
// Nodes submit textured, tinted quads in window points (origin bottom-left, y up); the
// renderer batches consecutive quads of one texture and blend mode into one draw call.
// Owned by the Director, which creates it in init() and destroys it in shutdown().
// Failure: create() returns null when the backend cannot start (no display for Window).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng
{

class Texture2D;

enum class Backend
{
    Window,
    Offscreen,
    Null
};

// One corner of a quad: position in points, colour (tint times opacity), texture
// coordinates 0..1 (v down from the top row).
struct QuadVertex
{
    Vec2 pos;
    Color4B color;
    float u = 0.f, v = 0.f;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad
{
    QuadVertex bl, br, tl, tr;
};

struct RenderStats
{
    unsigned drawCalls = 0;     // backend calls issued for the last frame
    unsigned quads = 0;         // quads submitted for the last frame
    unsigned redrawnPixels = 0; // pixels of the target drawn again by the last frame
    size_t preparedBytes = 0;   // held in copies scaled or tinted once (software renderer)
    unsigned baseQuads = 0;     // first quads of the last frame drawn from their kept pixels
};

class Renderer
{
public:
    virtual ~Renderer() = default;
    // title is used by the Window backend only. Null on failure.
    static std::unique_ptr<Renderer> create(Backend backend, int widthPoints, int heightPoints,
                                            float contentScale, const std::string& title);

    virtual Backend backend() const = 0;
    // Size of the drawing surface in pixels.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    float contentScale() const { return m_contentScale; }
    // Seconds between the display's refreshes (Window backend; 0 when unknown or off screen).
    double refreshInterval() const { return m_refreshInterval; }

    // Starts a frame on the current target, cleared to colour.
    virtual void beginFrame(const Color4B& clear) = 0;
    // Submits quads; a null texture draws flat colour.
    virtual void drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, size_t count) = 0;
    // Solid rectangle in points (fades, dimmers without a texture).
    void fillRect(const Rect& rect, const Color4B& color);
    // A plain copy of a texture rectangle to a window rectangle, both in pixels with y down
    // from the top: no transform, no tint. Full-screen pictures and the benchmark floor.
    virtual void blitPlain(Texture2D* texture, const Rect& srcPixels, const Rect& dstPixels, BlendMode blend);
    // Draws only inside rect (points, origin bottom-left, of the current target) until
    // clearClip: the frame's own clip, which replaces any in force. Quads already queued are
    // sent first.
    void setClip(const Rect& rect);
    void clearClip();
    // The window changed to this many points: the drawing surface follows (the window
    // backend asks the window for its pixels; off-screen makes a new surface, so textures
    // are sent to it again). False when the new surface cannot be made (the old one stays).
    virtual bool resize(int widthPoints, int heightPoints)
    {
        (void)widthPoints;
        (void)heightPoints;
        return false;
    }
    // Sends queued quads to the backend.
    virtual void flush() = 0;
    // Restricts drawing to a rectangle in points of the current target (intersected with
    // the one in force) until the matching popClip; nodes with a clipping rectangle use it.
    void pushClip(const Rect& points);
    void popClip();
    // Ends a frame; the Window backend presents it.
    virtual void endFrame() = 0;

    // Partial redraw (software targets, which keep their pixels between frames): a frame's
    // quads are compared with the last frame's, and only the rectangles where they differ
    // are cleared and drawn again, each with every quad that touches it, in order. The
    // picture is the same as a whole redraw to the last pixel: a frame in which a picture
    // would be cut at a rectangle's edge in a way that could shift its sampling is drawn
    // whole instead. On by default for the software window; tests switch it on elsewhere.
    virtual void setPartialRedraw(bool) {}
    virtual bool isPartialRedraw() const { return false; }
    // The next frame draws everything (the window was uncovered or resized).
    virtual void invalidateFrame() {}
    // Bytes of pixels the renderer has freed so far on its own (copies dropped, pictures
    // let go): the frame loop gives free memory back to the system after a good deal.
    virtual size_t freedBytes() const { return 0; }

    // Redirects drawing into an off-screen target of w x h pixels (render textures);
    // returns an opaque target id, 0 on failure.
    virtual unsigned pushTarget(int widthPixels, int heightPixels) = 0;
    virtual void clearTarget(const Color4B& color) = 0;
    // Reads the current target's pixels as RGBA rows, top first.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    virtual void popTarget() = 0;

    // Unique per renderer instance, so textures know when their backend copy is stale.
    unsigned id() const { return m_id; }
    const RenderStats& stats() const { return m_stats; }
    void resetStats() { m_stats = RenderStats(); }
    // Backend-native renderer handle (opaque; the host and benchmarks may use it).
    virtual void* nativeHandle() const = 0;

protected:
    Renderer();
    // A new backend renderer replaced the old one: textures made for the old are stale.
    void renewId();
    // Applies a clipping rectangle in points, or none (null); queued quads go out first.
    // The Null backend draws nothing and keeps the default.
    virtual void applyClip(const Rect* /*points*/) {}
    float m_contentScale = 1.f;
    double m_refreshInterval = 0.0;
    RenderStats m_stats;
    std::vector<Rect> m_clips; // the clipping rectangles in force, innermost last

private:
    unsigned m_id;
};

} // namespace eng
