// The three drawing backends: an SDL window with the accelerated renderer, an SDL software
// renderer drawing into memory (no display needed), and a null renderer.
#include "engine/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "Internal.h"
#include "PixelRows.h"
#include "SolidBlend.h"
#include "engine/Texture.h"

namespace eng
{

namespace
{
unsigned s_nextRendererId = 1;

// Where an ARGB8888 pixel keeps its alpha in memory.
constexpr int kArgbAlphaByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 3 : 0;

// One pixel of the software blitter's blend of a see-through ARGB8888 pixel over another
// (its SIMD path on this machine): each colour c = (s * a >> 8) + (d * (255 - a) >> 8), the
// alpha byte the same with s weighed by 255; none of it at a = 0, a plain copy at a = 255.
inline uint32_t blendPixel(uint32_t s, uint32_t d)
{
    const uint32_t a = s >> 24;
    if (a == 0)
        return d;
    if (a == 255)
        return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t weight = shift == 24 ? 255 : a;
        const uint32_t v = ((((s >> shift) & 255) * weight) >> 8) + ((((d >> shift) & 255) * (255 - a)) >> 8);
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

// n pixels of src blended over dst as the blitter blends them, four at a time where SSE2 is.
void blendRow(uint32_t* dst, const uint32_t* src, int n)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    const __m128i full = _mm_set1_epi16(255), alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    for (; x + 4 <= n; x += 4)
    {
        const __m128i s = _mm_loadu_si128((const __m128i*)(src + x));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i none = _mm_cmpeq_epi32(a, zero), all = _mm_cmpeq_epi32(a, opaque);
        const int noneMask = _mm_movemask_epi8(none);
        if (noneMask == 0xffff)
            continue;
        if (_mm_movemask_epi8(all) == 0xffff)
        {
            _mm_storeu_si128((__m128i*)(dst + x), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128((const __m128i*)(dst + x));
        const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, 0xff), 0xff);
        const __m128i aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, 0xff), 0xff);
        const __m128i lo =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sLo, _mm_or_si128(aLo, alphaLanes)), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(dLo, _mm_xor_si128(aLo, full)), 8));
        const __m128i hi =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sHi, _mm_or_si128(aHi, alphaLanes)), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(dHi, _mm_xor_si128(aHi, full)), 8));
        __m128i out = _mm_packus_epi16(lo, hi);
        out = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
        out = _mm_or_si128(_mm_and_si128(all, s), _mm_andnot_si128(all, out));
        _mm_storeu_si128((__m128i*)(dst + x), out);
    }
#endif
    for (; x < n; ++x)
        dst[x] = blendPixel(src[x], dst[x]);
}

// Whether blendRow gives what SDL's blitter gives here, for every alpha over a spread of
// colours; where it does not (another SDL, another machine), SDL blends everything.
bool blendMatchesSdl(Uint32 targetFormat)
{
    const int w = 256, h = 8;
    std::vector<uint32_t> src((size_t)w * h), dst((size_t)w * h), ours;
    detail::fillBlendNoise(src, dst, true);
    ours = dst;
    for (int y = 0; y < h; ++y)
        blendRow(&ours[(size_t)y * w], &src[(size_t)y * w], w);
    return detail::sdlBlendGives(src, w, h, dst, targetFormat, 255, 255, 255, 255, ours);
}

SDL_BlendMode sdlBlend(BlendMode b)
{
    switch (b)
    {
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::None:
        return SDL_BLENDMODE_NONE;
    default:
        return SDL_BLENDMODE_BLEND;
    }
}
} // namespace

Renderer::Renderer() : m_id(s_nextRendererId++) {}

void Renderer::renewId()
{
    m_id = s_nextRendererId++;
}

void Renderer::fillRect(const Rect& r, const Color4B& color)
{
    Quad q;
    q.bl = {Vec2(r.getMinX(), r.getMinY()), color, 0, 1};
    q.br = {Vec2(r.getMaxX(), r.getMinY()), color, 1, 1};
    q.tl = {Vec2(r.getMinX(), r.getMaxY()), color, 0, 0};
    q.tr = {Vec2(r.getMaxX(), r.getMaxY()), color, 1, 0};
    drawQuads(nullptr, BlendMode::Normal, &q, 1);
}

void Renderer::blitPlain(Texture2D*, const Rect&, const Rect&, BlendMode) {}

void Renderer::setClip(const Rect& rect)
{
    m_clips.assign(1, rect);
    applyClip(&m_clips.back());
}

void Renderer::clearClip()
{
    m_clips.clear();
    applyClip(nullptr);
}

void Renderer::pushClip(const Rect& points)
{
    Rect clip = points;
    if (!m_clips.empty())
    {
        const Rect& outer = m_clips.back();
        const float minX = std::max(clip.getMinX(), outer.getMinX());
        const float minY = std::max(clip.getMinY(), outer.getMinY());
        const float maxX = std::min(clip.getMaxX(), outer.getMaxX());
        const float maxY = std::min(clip.getMaxY(), outer.getMaxY());
        clip = Rect(minX, minY, std::max(0.f, maxX - minX), std::max(0.f, maxY - minY));
    }
    m_clips.push_back(clip);
    applyClip(&m_clips.back());
}

void Renderer::popClip()
{
    if (m_clips.empty())
        return;
    m_clips.pop_back();
    applyClip(m_clips.empty() ? nullptr : &m_clips.back());
}

// --- null -----------------------------------------------------------------------------------

class NullRenderer final : public Renderer
{
public:
    NullRenderer(int w, int h, float scale)
        : m_w((int)std::lround(w * scale)), m_h((int)std::lround(h * scale))
    {
        m_contentScale = scale;
    }
    Backend backend() const override { return Backend::Null; }
    int pixelWidth() const override { return m_w; }
    int pixelHeight() const override { return m_h; }
    void beginFrame(const Color4B&) override {}
    void drawQuads(Texture2D*, BlendMode, const Quad*, size_t count) override
    {
        m_stats.quads += (unsigned)count;
    }
    bool resize(int w, int h) override
    {
        if (w <= 0 || h <= 0)
            return false;
        m_w = (int)std::lround(w * m_contentScale);
        m_h = (int)std::lround(h * m_contentScale);
        return true;
    }
    void flush() override {}
    void endFrame() override {}
    unsigned pushTarget(int, int) override { return 0; }
    void clearTarget(const Color4B&) override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    void popTarget() override {}
    void* nativeHandle() const override { return nullptr; }

private:
    int m_w, m_h;
};

// --- SDL (window and software) -----------------------------------------------------------------

// The window's renderer: accelerated with vertical sync where the display has hardware GL,
// else SDL's software renderer drawing straight into the window's shared-memory surface.
// A renderer named in SDL_RENDER_DRIVER is always honoured.
SDL_Renderer* createWindowRenderer(SDL_Window* window)
{
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software =
        chosen ? std::strcmp(chosen, "software") == 0 : !detail::displayHasHardwareGL(window);
    if (software)
    {
        // Not through a GL texture: that would load the CPU rasteriser after all.
        if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Renderer* r =
                SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE))
            return r;
    }
    if (SDL_Renderer* r = SDL_CreateRenderer(
            window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE))
        return r;
    if (SDL_Renderer* r =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE))
        return r;
    return SDL_CreateRenderer(window, -1, 0);
}

// The window's flags. On the desktop one point is one pixel. In the browser the page's style
// sizes the canvas to the window, and the picture is drawn at the screen's pixel density
// (points stay the page's CSS pixels).
Uint32 windowFlags()
{
#ifdef __EMSCRIPTEN__
    return SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#else
    return SDL_WINDOW_SHOWN;
#endif
}

class SdlRenderer final : public Renderer
{
public:
    ~SdlRenderer() override
    {
        for (auto& t : m_targets)
            SDL_DestroyTexture(t.tex);
        if (m_scratch)
            SDL_DestroyTexture(m_scratch);
        for (auto& kv : m_copies)
            if (kv.second.tex)
                SDL_DestroyTexture(kv.second.tex);
        if (detail::liveRendererId() == id())
            detail::setLiveRendererId(0);
        for (SdlRenderer** at = &s_renderers; *at; at = &(*at)->m_nextRenderer)
            if (*at == this)
            {
                *at = m_nextRenderer;
                break;
            }
        if (!s_renderers)
            detail::setTextureGoneHook(nullptr, nullptr);
        if (m_r)
            SDL_DestroyRenderer(m_r);
        if (m_surface)
            SDL_FreeSurface(m_surface);
        if (m_window)
        {
            SDL_DestroyWindow(m_window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    bool init(Backend backend, int wPts, int hPts, float scale, const std::string& title)
    {
        m_backend = backend;
        m_ptW = (float)wPts;
        m_ptH = (float)hPts;
        if (backend == Backend::Window)
        {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            {
                std::fprintf(stderr, "engine: no display: %s\n", SDL_GetError());
                return false;
            }
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
            m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, wPts,
                                        hPts, windowFlags());
            if (!m_window)
            {
                std::fprintf(stderr, "engine: cannot open a window: %s\n", SDL_GetError());
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                return false;
            }
            m_r = createWindowRenderer(m_window);
            if (!m_r)
            {
                std::fprintf(stderr, "engine: cannot create a renderer: %s\n", SDL_GetError());
                return false;
            }
            SDL_RendererInfo info;
            m_software = SDL_GetRendererInfo(m_r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
            m_partial = m_software; // the window's surface keeps its pixels between frames
            SDL_GetRendererOutputSize(m_r, &m_pw, &m_ph);
            SDL_DisplayMode mode;
            if (SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate >= 20 &&
                mode.refresh_rate <= 500)
                m_refreshInterval = 1.0 / mode.refresh_rate;
            else
                m_refreshInterval = 1.0 / 60.0;
        }
        else
        {
            m_pw = (int)std::lround(wPts * scale);
            m_ph = (int)std::lround(hPts * scale);
            if (!makeSurface(m_pw, m_ph))
                return false;
        }
        m_contentScale = wPts > 0 ? (float)m_pw / (float)wPts : 1.f;
        detail::setLiveRendererId(id());
        // What was made from a texture (its copies) goes at the next frame after it: every
        // renderer that exists is told (tests draw with a second one beside the Director's).
        m_nextRenderer = s_renderers;
        s_renderers = this;
        detail::setTextureGoneHook(
            [](void*, unsigned serial)
            {
                for (SdlRenderer* r = s_renderers; r; r = r->m_nextRenderer)
                    r->textureGone(serial);
            },
            nullptr);
        m_curPw = m_pw;
        m_curPh = m_ph;
        return true;
    }

    // The software renderer drawing into a new surface of w x h pixels.
    bool makeSurface(int w, int h)
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return false;
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
        if (!r)
        {
            SDL_FreeSurface(surface);
            return false;
        }
        m_r = r;
        m_surface = surface;
        m_software = true;
        return true;
    }

    bool resize(int wPts, int hPts) override
    {
        if (wPts <= 0 || hPts <= 0 || !m_targets.empty())
            return false;
        flush();
        if (m_window)
        {
            SDL_GetRendererOutputSize(m_r, &m_pw, &m_ph);
        }
        else
        {
            int pw = (int)std::lround(wPts * m_contentScale), ph = (int)std::lround(hPts * m_contentScale);
            SDL_Renderer* oldRenderer = m_r;
            SDL_Surface* oldSurface = m_surface;
            if (!makeSurface(pw, ph))
                return false;
            // The textures of the old renderer go with it; every texture is sent again.
            for (auto& kv : m_copies)
                if (kv.second.tex)
                    SDL_DestroyTexture(kv.second.tex);
            m_copies.clear();
            m_copyCount = 0;
            m_copyBytes = 0;
            m_originals.clear();
            m_gone.clear();
            if (m_scratch)
                SDL_DestroyTexture(m_scratch);
            m_scratch = nullptr;
            m_scratchW = m_scratchH = 0;
            SDL_DestroyRenderer(oldRenderer);
            SDL_FreeSurface(oldSurface);
            renewId();
            detail::setLiveRendererId(id());
            m_pw = pw;
            m_ph = ph;
        }
        m_contentScale = (float)m_pw / (float)wPts;
        m_ptW = (float)wPts;
        m_ptH = (float)hPts;
        m_curPw = m_pw;
        m_curPh = m_ph;
        m_fullNext = true; // a new surface holds nothing yet
        return true;
    }

    Backend backend() const override { return m_backend; }
    int pixelWidth() const override { return m_pw; }
    int pixelHeight() const override { return m_ph; }
    void* nativeHandle() const override { return m_r; }

    void setPartialRedraw(bool on) override
    {
        m_partial = on && m_software;
        m_fullNext = true;
    }
    bool isPartialRedraw() const override { return m_partial; }
    size_t freedBytes() const override { return m_freedBytes; }
    void invalidateFrame() override { m_fullNext = true; }

    void beginFrame(const Color4B& c) override
    {
        m_stats = RenderStats();
        ++m_frame;
        if (!m_gone.empty())
            dropGoneCopies();
        if (m_software && (m_frame & 7) == 0)
        {
            letOriginalsGo();
            trimScratch();
        }
        if ((m_frame & 31) == 0)
            evictCopies();
        float sx = 1.f, sy = 1.f;
        SDL_RenderGetScale(m_r, &sx, &sy);
        // A window stretched to another size scales every picture on its way: no partial frames.
        m_recording = m_partial && m_targets.empty() && sx == 1.f && sy == 1.f;
        m_clear = c;
        if (m_recording)
        {
            m_ops.clear();
            return;
        }
        m_fullNext = true;
        clearWhole(c);
    }

    void drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, size_t count) override
    {
        if (texture)
            texture->markShown(m_frame);
        if (m_recording && m_targets.empty())
        {
            m_stats.quads += (unsigned)count;
            for (size_t i = 0; i < count; ++i)
                if (!offTarget(quads[i]))
                    record(texture, blend, quads[i]);
            return;
        }
        drawNow(texture, blend, quads, count);
    }

    void drawNow(Texture2D* texture, BlendMode blend, const Quad* quads, size_t count)
    {
        // A picture wholly outside the target (the parts of a long map scrolled away, a panel
        // waiting off screen) is neither decoded nor uploaded.
        size_t first = 0;
        while (first < count && offTarget(quads[first]))
            ++first;
        m_stats.quads += (unsigned)count;
        if (first == count)
            return;
        // On the software renderer the picture's own texture is asked for only when no copy
        // of it serves (it may have been let go, and would decode again).
        SDL_Texture* tex = nullptr;
        if (texture && !m_software)
        {
            tex = (SDL_Texture*)texture->backendHandle(m_r, id());
            if (!tex)
                return;
        }
        for (size_t i = first; i < count; ++i)
        {
            const Quad& q = quads[i];
            if (offTarget(q))
                continue;
            if (m_software && copyRect(texture, tex, blend, q))
                continue;
            if (texture && !original(texture, tex))
                return;
            if (tex != m_batchTex || blend != m_batchBlend || m_verts.size() > 60000)
                flush();
            m_batchTex = tex;
            m_batchBlend = blend;
            int base = (int)m_verts.size();
            appendVertex(q.bl);
            appendVertex(q.br);
            appendVertex(q.tl);
            appendVertex(q.tr);
            const int idx[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
            m_indices.insert(m_indices.end(), idx, idx + 6);
        }
    }

    void flush() override
    {
        if (m_verts.empty())
            return;
        if (m_batchTex)
        {
            SDL_SetTextureBlendMode(m_batchTex, sdlBlend(m_batchBlend));
            SDL_SetTextureColorMod(m_batchTex, 255, 255, 255);
            SDL_SetTextureAlphaMod(m_batchTex, 255);
        }
        else
        {
            SDL_SetRenderDrawBlendMode(m_r, sdlBlend(m_batchBlend));
        }
        SDL_RenderGeometry(m_r, m_batchTex, m_verts.data(), (int)m_verts.size(), m_indices.data(),
                           (int)m_indices.size());
        ++m_stats.drawCalls;
        m_verts.clear();
        m_indices.clear();
    }

    void endFrame() override
    {
        if (m_recording)
        {
            m_recording = false;
            const bool drawn = redrawChanges();
            m_stats.preparedBytes = m_copyBytes;
            if (!drawn)
                return; // nothing changed: nothing drawn, nothing presented
        }
        else
        {
            m_stats.redrawnPixels = (unsigned)(m_curPw * m_curPh);
        }
        flush();
        m_stats.preparedBytes = m_copyBytes;
        if (m_window && m_targets.empty())
            SDL_RenderPresent(m_r);
        else
            SDL_RenderFlush(m_r); // the frame's pixels are complete when this returns
    }

    void blitPlain(Texture2D* texture, const Rect& srcPx, const Rect& dstPx, BlendMode blend) override
    {
        if (!texture)
            return;
        if (m_recording && m_targets.empty())
        {
            // Recorded as a quad over the same pixels (the plain copy it stands for).
            const float k = m_contentScale, hPts = (float)m_curPh / k;
            const float x0 = dstPx.getMinX() / k, x1 = dstPx.getMaxX() / k;
            const float y0 = hPts - dstPx.getMaxY() / k, y1 = hPts - dstPx.getMinY() / k;
            const float tw = (float)texture->getPixelsWide(), th = (float)texture->getPixelsHigh();
            const float u0 = srcPx.getMinX() / tw, u1 = srcPx.getMaxX() / tw;
            const float v0 = srcPx.getMinY() / th, v1 = srcPx.getMaxY() / th;
            const Color4B white(255, 255, 255, 255);
            Quad q;
            q.bl = {Vec2(x0, y0), white, u0, v1};
            q.br = {Vec2(x1, y0), white, u1, v1};
            q.tl = {Vec2(x0, y1), white, u0, v0};
            q.tr = {Vec2(x1, y1), white, u1, v0};
            drawQuads(texture, blend, &q, 1);
            return;
        }
        auto* tex = (SDL_Texture*)texture->backendHandle(m_r, id());
        if (!tex)
            return;
        flush();
        SDL_Rect src{(int)srcPx.origin.x, (int)srcPx.origin.y, (int)srcPx.size.width, (int)srcPx.size.height};
        SDL_Rect dst{(int)dstPx.origin.x, (int)dstPx.origin.y, (int)dstPx.size.width, (int)dstPx.size.height};
        SDL_SetTextureBlendMode(tex, sdlBlend(blend));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_RenderCopy(m_r, tex, &src, &dst);
        ++m_stats.drawCalls;
    }

    unsigned pushTarget(int w, int h) override
    {
        flush();
        if (w <= 0 || h <= 0)
            return 0;
        SDL_Texture* t = SDL_CreateTexture(m_r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t)
            return 0;
        if (SDL_SetRenderTarget(m_r, t) != 0)
        {
            SDL_DestroyTexture(t);
            return 0;
        }
        m_targets.push_back(Target{t, w, h, m_curPw, m_curPh, m_clips});
        m_curPw = w;
        m_curPh = h;
        // A target starts unclipped; the clips in force come back with the target before it.
        m_clips.clear();
        applyClip(nullptr);
        clearTarget(Color4B(0, 0, 0, 0));
        return (unsigned)m_targets.size();
    }

    void clearTarget(const Color4B& c) override
    {
        flush();
        SDL_SetRenderDrawBlendMode(m_r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_r, c.r, c.g, c.b, c.a);
        SDL_RenderClear(m_r);
    }

    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) override
    {
        flush();
        w = m_curPw;
        h = m_curPh;
        rgba.resize((size_t)w * h * 4);
        return SDL_RenderReadPixels(m_r, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    }

    void popTarget() override
    {
        flush();
        if (m_targets.empty())
            return;
        Target t = m_targets.back();
        m_targets.pop_back();
        SDL_SetRenderTarget(m_r, m_targets.empty() ? nullptr : m_targets.back().tex);
        SDL_DestroyTexture(t.tex);
        m_curPw = t.prevW;
        m_curPh = t.prevH;
        m_clips = t.prevClips;
        applyClip(m_clips.empty() ? nullptr : &m_clips.back());
    }

private:
    struct Target
    {
        SDL_Texture* tex;
        int w, h;
        int prevW, prevH;
        std::vector<Rect> prevClips;
    };

    void applyClip(const Rect* points) override
    {
        flush();
        m_clipped = points != nullptr;
        if (!points)
        {
            SDL_RenderSetClipRect(m_r, nullptr);
            return;
        }
        m_clip = *points;
        // Whole pixels that the rectangle covers, y down from the target's top.
        const float k = m_contentScale;
        const float hPts = (float)m_curPh / k;
        const int x0 = (int)std::lround(points->getMinX() * k);
        const int x1 = (int)std::lround(points->getMaxX() * k);
        const int y0 = (int)std::lround((hPts - points->getMaxY()) * k);
        const int y1 = (int)std::lround((hPts - points->getMinY()) * k);
        // An empty rectangle would lift the clip in SDL; one pixel off the target hides all.
        SDL_Rect rect = (x1 > x0 && y1 > y0) ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{-1, -1, 1, 1};
        SDL_RenderSetClipRect(m_r, &rect);
    }

    bool offTarget(const Quad& q) const
    {
        float k = m_contentScale;
        float w = (float)m_curPw / k, h = (float)m_curPh / k;
        // std::min and max, not fmin and fmax: those are calls, and this runs for every quad.
        float minX = std::min({q.bl.pos.x, q.br.pos.x, q.tl.pos.x, q.tr.pos.x});
        float maxX = std::max({q.bl.pos.x, q.br.pos.x, q.tl.pos.x, q.tr.pos.x});
        float minY = std::min({q.bl.pos.y, q.br.pos.y, q.tl.pos.y, q.tr.pos.y});
        float maxY = std::max({q.bl.pos.y, q.br.pos.y, q.tl.pos.y, q.tr.pos.y});
        if (m_clipped)
            return maxX <= m_clip.getMinX() || maxY <= m_clip.getMinY() || minX >= m_clip.getMaxX() ||
                   minY >= m_clip.getMaxY();
        return maxX <= 0.f || maxY <= 0.f || minX >= w || minY >= h;
    }

    // Window points (y up) of the current target to its pixels (y down).
    SDL_FPoint toPixels(const Vec2& p) const
    {
        float k = m_contentScale;
        float hPts = (float)m_curPh / k;
        return SDL_FPoint{p.x * k, (hPts - p.y) * k};
    }

    void appendVertex(const QuadVertex& v)
    {
        SDL_Vertex sv;
        sv.position = toPixels(v.pos);
        sv.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        sv.tex_coord = SDL_FPoint{v.u, v.v};
        m_verts.push_back(sv);
    }

    static SDL_FRect snapToPixels(const SDL_FRect& r)
    {
        const float x0 = std::round(r.x), y0 = std::round(r.y);
        return SDL_FRect{x0, y0, std::round(r.x + r.w) - x0, std::round(r.y + r.h) - y0};
    }

    // Where the blitter puts a right-angle quad of one colour: the pixels it covers, snapped as
    // below, the texels it takes, its mirroring and quarter turn.
    struct Placement
    {
        SDL_FRect dst; // as drawn: before the quarter turn, about the same centre
        float cx, cy;  // its centre
        bool upright;  // else turned a quarter clockwise
        SDL_Rect src;  // texels ({0,0,0,0} without a texture)
        int flip;      // SDL_RendererFlip bits
    };

    // Axis-aligned quads of one colour go through the software renderer's blitter, which is
    // much faster than its triangle rasteriser and samples texels exactly. Any of the eight
    // right-angle orientations (mirrored, turned by 90 degrees) is expressed as a copy with
    // flips and an optional quarter turn. Returns false for any other quad.
    bool placeRightAngle(Texture2D* texture, const Quad& q, Placement& out) const
    {
        if (q.bl.color != q.br.color || q.bl.color != q.tl.color || q.bl.color != q.tr.color)
            return false;
        const QuadVertex* v[4] = {&q.bl, &q.br, &q.tl, &q.tr};
        SDL_FPoint p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = toPixels(v[i]->pos);
        float umin = std::min({q.bl.u, q.br.u, q.tl.u, q.tr.u});
        float vmin = std::min({q.bl.v, q.br.v, q.tl.v, q.tr.v});
        float umax = std::max({q.bl.u, q.br.u, q.tl.u, q.tr.u});
        float vmax = std::max({q.bl.v, q.br.v, q.tl.v, q.tr.v});
        // The corners showing texture corners (umin,vmin), (umax,vmin), (umin,vmax).
        int c00 = -1, c10 = -1, c01 = -1, c11 = -1;
        for (int i = 0; i < 4; ++i)
        {
            bool lowU = v[i]->u == umin, highU = v[i]->u == umax;
            bool lowV = v[i]->v == vmin, highV = v[i]->v == vmax;
            if (lowU && lowV)
                c00 = i;
            else if (highU && lowV)
                c10 = i;
            else if (lowU && highV)
                c01 = i;
            else if (highU && highV)
                c11 = i;
        }
        if (c00 < 0 || c10 < 0 || c01 < 0 || c11 < 0)
            return false;
        SDL_FPoint eu{p[c10].x - p[c00].x, p[c10].y - p[c00].y};
        SDL_FPoint ev{p[c01].x - p[c00].x, p[c01].y - p[c00].y};
        bool upright = eu.y == 0.f && ev.x == 0.f && eu.x != 0.f && ev.y != 0.f;
        bool quarter = eu.x == 0.f && ev.y == 0.f && eu.y != 0.f && ev.x != 0.f;
        if (!upright && !quarter)
            return false;
        // The fourth corner must close the rectangle.
        if (p[c11].x != p[c00].x + eu.x + ev.x || p[c11].y != p[c00].y + eu.y + ev.y)
            return false;
        float spanU = upright ? std::fabs(eu.x) : std::fabs(eu.y);
        float spanV = upright ? std::fabs(ev.y) : std::fabs(ev.x);
        float cx = p[c00].x + (eu.x + ev.x) * 0.5f, cy = p[c00].y + (eu.y + ev.y) * 0.5f;
        SDL_FRect dst{cx - spanU * 0.5f, cy - spanV * 0.5f, spanU, spanV};
        // The software renderer truncates a rectangle's corner and size apart, so two quads
        // meeting at a fractional pixel could leave a one-pixel seam between them (the
        // tutorial's shade over a scaled board showed lines). Both edges round to the nearest
        // pixel instead, so shared edges stay shared.
        if (upright)
        {
            dst = snapToPixels(dst);
        }
        else
        {
            // Turned a quarter about its centre: the box it covers on screen is what snaps.
            const SDL_FRect box = snapToPixels(SDL_FRect{cx - spanV * 0.5f, cy - spanU * 0.5f, spanV, spanU});
            cx = box.x + box.w * 0.5f;
            cy = box.y + box.h * 0.5f;
            dst = SDL_FRect{cx - box.h * 0.5f, cy - box.w * 0.5f, box.h, box.w};
        }
        out.dst = dst;
        out.cx = cx;
        out.cy = cy;
        out.upright = upright;
        out.src = SDL_Rect{0, 0, 0, 0};
        if (texture)
        {
            float tw = (float)texture->getPixelsWide(), th = (float)texture->getPixelsHigh();
            out.src = SDL_Rect{(int)std::lround(umin * tw), (int)std::lround(vmin * th),
                               (int)std::lround((umax - umin) * tw), (int)std::lround((vmax - vmin) * th)};
        }
        int flip = SDL_FLIP_NONE;
        if (upright)
        {
            if (eu.x < 0.f)
                flip |= SDL_FLIP_HORIZONTAL;
            if (ev.y < 0.f)
                flip |= SDL_FLIP_VERTICAL;
        }
        else
        {
            // Turned a quarter clockwise, u runs down and v runs left.
            if (eu.y < 0.f)
                flip |= SDL_FLIP_HORIZONTAL;
            if (ev.x > 0.f)
                flip |= SDL_FLIP_VERTICAL;
        }
        out.flip = flip;
        return true;
    }

    // Draws a right-angle quad of one colour through the blitter; false for any other quad.
    bool copyRect(Texture2D* texture, SDL_Texture*& own, BlendMode blend, const Quad& q)
    {
        Placement pl;
        if (!placeRightAngle(texture, q, pl))
            return false;
        flush();
        ++m_stats.drawCalls;
        SDL_FRect dst = pl.dst;
        const bool upright = pl.upright;
        const float cx = pl.cx, cy = pl.cy;
        const Color4B& c = q.bl.color;
        if (!texture)
        {
            SDL_FRect box = upright ? dst : SDL_FRect{cx - dst.h * 0.5f, cy - dst.w * 0.5f, dst.h, dst.w};
            SDL_SetRenderDrawBlendMode(m_r, sdlBlend(blend));
            SDL_SetRenderDrawColor(m_r, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(m_r, &box);
            return true;
        }
        if (blend == BlendMode::Normal && upright && c.a < 255 && drawSolid(texture, pl, c))
            return true;
        SDL_Rect src = pl.src;
        int flip = pl.flip;
        const double angle = upright ? 0.0 : 90.0;
        const bool tinted = c.r != 255 || c.g != 255 || c.b != 255;
        // The size the software renderer will give the copy (it truncates), and whether the
        // picture is scaled on its way: a steady size gets a copy scaled once.
        const int dw = (int)dst.w, dh = (int)dst.h;
        float scaleX = 1.f, scaleY = 1.f;
        SDL_RenderGetScale(m_r, &scaleX, &scaleY);
        const bool scaled = (src.w != dw || src.h != dh) && angle == 0.0 && scaleX == 1.f && scaleY == 1.f &&
                            dw > 0 && dh > 0 && partlyOnTarget(dst);
        SDL_Texture* prepared = nullptr;
        if (scaled)
        {
            prepared = preparedCopy(texture, own, c, src, dw, dh, flip);
            if (prepared)
                flip = SDL_FLIP_NONE; // the copy is mirrored already
        }
        else if (tinted)
            prepared = preparedCopy(texture, own, c,
                                    SDL_Rect{0, 0, texture->getPixelsWide(), texture->getPixelsHigh()},
                                    texture->getPixelsWide(), texture->getPixelsHigh());
        // What is drawn: the copy, or the picture's own texture (own stays that for the
        // draw's other quads).
        SDL_Texture* tex = prepared;
        if (prepared)
        {
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            if (scaled)
            {
                src = SDL_Rect{0, 0, dw, dh};
                dst.w = (float)dw;
                dst.h = (float)dh;
            }
        }
        else
        {
            if (!original(texture, own))
                return true; // undecodable: draws nothing
            tex = own;
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        }
        SDL_SetTextureBlendMode(tex, sdlBlend(blend));
        SDL_SetTextureAlphaMod(tex, c.a);
        // A stretched, turned or mirrored copy cut by a partial frame's rectangle could sample
        // its texels differently from a whole one: that frame is drawn whole instead. (A
        // stretched copy reaching past the target's edge is stretched whole into a scratch
        // surface by SDL and then copied, which no rectangle changes.)
        const int ix = (int)dst.x, iy = (int)dst.y;
        if (angle == 0.0 && (flip != SDL_FLIP_NONE || src.w != (int)dst.w || src.h != (int)dst.h))
        {
            // Only what the clip shows is stretched: a picture parked off screen, or wider
            // than the window, costs what shows of it. A smooth plain see-through one blended
            // here is stretched here even when whole (the logo growing): SDL would stretch it
            // into a new surface first and blend that with the same sums (its nearest-pixel
            // stretch blends in one pass, rounded its own way).
            const SDL_Rect box{ix, iy, (int)dst.w, (int)dst.h};
            const SDL_Rect shown = intersect(box, visibleClip());
            if (shown.w <= 0 || shown.h <= 0)
                return true;
            SDL_ScaleMode mode = SDL_ScaleModeNearest;
            const bool blendedHere = blend == BlendMode::Normal && c.a == 255 && !tinted &&
                                     SDL_GetTextureScaleMode(tex, &mode) == 0 &&
                                     mode != SDL_ScaleModeNearest && blendTarget();
            if ((!sameRect(shown, box) || blendedHere) &&
                drawVisiblePart(tex, src, box, shown, flip, prepared ? nullptr : texture))
                return true;
        }
        const bool pastEdge = ix < 0 || iy < 0 || ix + dw > m_curPw || iy + dh > m_curPh;
        const bool exact =
            flip == SDL_FLIP_NONE && angle == 0.0 && (prepared || pastEdge || !(src.w != dw || src.h != dh));
        if (m_inDamage && !exact && cutByDamage(dst))
            m_cutByClip = true;
        if (flip == SDL_FLIP_NONE && angle == 0.0 && blend == BlendMode::Normal && (prepared || !tinted) &&
            src.w == (int)dst.w && src.h == (int)dst.h &&
            blendCopy(tex, src, ix, iy, c.a, prepared ? m_preparedSpans : nullptr,
                      prepared ? nullptr : texture))
            return true;
        if (flip == SDL_FLIP_NONE && angle == 0.0)
            SDL_RenderCopyF(m_r, tex, &src, &dst);
        else
            SDL_RenderCopyExF(m_r, tex, &src, &dst, angle, nullptr, (SDL_RendererFlip)flip);
        return true;
    }

    // The surface SDL draws into, when pictures may be blended into it here (blendRow, the
    // blitter's own sums, for a plain see-through copy): the window's or the off-screen one,
    // not a render target, 32-bit with ARGB8888's colour bytes, drawn at scale 1, and only
    // once a check found the sums SDL's. Null otherwise; SDL's queue is drawn first.
    SDL_Surface* blendTarget()
    {
        if (!m_software || !m_targets.empty())
            return nullptr;
        SDL_Surface* surface = m_window ? SDL_GetWindowSurface(m_window) : m_surface;
        if (!surface || SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4 ||
            (surface->format->format != SDL_PIXELFORMAT_ARGB8888 &&
             surface->format->format != SDL_PIXELFORMAT_RGB888))
            return nullptr;
        float sx = 1.f, sy = 1.f;
        SDL_RenderGetScale(m_r, &sx, &sy);
        SDL_Rect viewport;
        SDL_RenderGetViewport(m_r, &viewport);
        if (sx != 1.f || sy != 1.f || viewport.x != 0 || viewport.y != 0)
            return nullptr;
        if (m_blendFormat != surface->format->format)
        {
            m_blendFormat = surface->format->format;
            m_blendSame = blendMatchesSdl(m_blendFormat);
        }
        if (!m_blendSame)
            return nullptr;
        SDL_RenderFlush(m_r);
        return surface;
    }

    // Blends rows of ARGB8888 pixels (from, pitch bytes apart) over the target's rectangle at.
    static void blendInto(SDL_Surface* target, const SDL_Rect& at, const uint8_t* from, int pitch)
    {
        for (int y = 0; y < at.h; ++y)
            blendRow((uint32_t*)((uint8_t*)target->pixels + (size_t)(at.y + y) * target->pitch) + at.x,
                     (const uint32_t*)(from + (size_t)y * pitch), at.w);
    }

    // A plain see-through copy of src at (x, y), unscaled, at an opacity, blended here where
    // SDL's clip shows it, each row only where it is not clear (spans: a prepared copy's, else
    // the picture's own when it is given); false (nothing drawn) when it cannot be.
    bool blendCopy(SDL_Texture* tex, const SDL_Rect& src, int x, int y, uint8_t opacity,
                   const detail::VisibleSpans* spans, Texture2D* picture)
    {
        Uint32 format = 0;
        int access = 0, tw = 0, th = 0;
        if (SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
            access != SDL_TEXTUREACCESS_STREAMING || src.x < 0 || src.y < 0 || src.x + src.w > tw ||
            src.y + src.h > th)
            return false;
        SDL_Surface* target = blendTarget();
        if (!target || (opacity != 255 && !fadedBlendOn(target->format->format)))
            return false;
        const SDL_Rect at = intersect(SDL_Rect{x, y, src.w, src.h}, visibleClip());
        if (at.w <= 0 || at.h <= 0)
            return true;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0)
            return false;
        if (picture)
            spans = &visibleSpansOf(picture, (const uint8_t*)pixels, pitch, tw, th);
        const int row0 = src.y + at.y - y, col0 = src.x + at.x - x;
        const uint8_t* from = (const uint8_t*)pixels + (size_t)row0 * pitch + (size_t)col0 * 4;
        if (!spans || spans->first.size() != (size_t)th)
        {
            if (opacity == 255)
                blendInto(target, at, from, pitch);
            else
                blendFadedInto(target, at, from, pitch, opacity);
        }
        else
        {
            // The clear ends of a row (most of a hill's picture, a cloud's corners) are not read.
            const bool alphaOut = target->format->format == SDL_PIXELFORMAT_ARGB8888;
            for (int r = 0; r < at.h; ++r)
            {
                const int a = std::max(0, spans->first[(size_t)row0 + (size_t)r] - col0);
                const int b = std::min(at.w, spans->end[(size_t)row0 + (size_t)r] - col0);
                if (a >= b)
                    continue;
                uint32_t* out =
                    (uint32_t*)((uint8_t*)target->pixels + (size_t)(at.y + r) * target->pitch) + at.x + a;
                const uint32_t* in = (const uint32_t*)(from + (size_t)r * pitch) + a;
                if (opacity == 255)
                    blendRow(out, in, b - a);
                else
                    detail::blendRowFaded(out, in, b - a, opacity, alphaOut);
            }
        }
        SDL_UnlockTexture(tex);
        return true;
    }

    // Whether pictures at an opacity below full may be blended here on a target of this
    // format: only once a check found the sums SDL's there.
    bool fadedBlendOn(Uint32 format)
    {
        if (m_fadedFormat != format)
        {
            m_fadedFormat = format;
            m_fadedSame = detail::fadedBlendMatchesSdl(format);
        }
        return m_fadedSame;
    }

    static void blendFadedInto(SDL_Surface* target, const SDL_Rect& at, const uint8_t* from, int pitch,
                               uint8_t opacity)
    {
        const bool alphaOut = target->format->format == SDL_PIXELFORMAT_ARGB8888;
        for (int y = 0; y < at.h; ++y)
            detail::blendRowFaded((uint32_t*)((uint8_t*)target->pixels + (size_t)(at.y + y) * target->pitch) +
                                      at.x,
                                  (const uint32_t*)(from + (size_t)y * pitch), at.w, opacity, alphaOut);
    }

    // A faded picture of one colour (a dimmer: the white pixel tinted) blended here over what
    // SDL's clip shows of its upright place, with the sums SDL's blitter gives its tinted,
    // faded copy: no copy of the window's size, no pixel-at-a-time loop. False (nothing
    // drawn) when it cannot be.
    bool drawSolid(Texture2D* texture, const Placement& pl, const Color4B& c)
    {
        uint32_t texel = 0;
        const SDL_Rect box{(int)pl.dst.x, (int)pl.dst.y, (int)pl.dst.w, (int)pl.dst.h};
        if (box.w <= 0 || box.h <= 0 || !oneColour(texture, texel))
            return false;
        SDL_Surface* target = blendTarget();
        if (!target)
            return false;
        if (m_solidFormat != target->format->format)
        {
            m_solidFormat = target->format->format;
            m_solidSame = detail::solidBlendMatchesSdl(m_solidFormat);
        }
        if (!m_solidSame)
            return false;
        const SDL_Rect at = intersect(box, visibleClip());
        const uint32_t source = detail::solidSource(texel, c.r, c.g, c.b, c.a);
        const bool keepAlpha = m_solidFormat == SDL_PIXELFORMAT_ARGB8888;
        for (int y = 0; y < at.h; ++y)
            detail::blendSolidRow((uint32_t*)((uint8_t*)target->pixels + (size_t)(at.y + y) * target->pitch) +
                                      at.x,
                                  at.w, source, keepAlpha);
        return true;
    }

    // Whether a small picture's texels are all one colour (ARGB), remembered per picture.
    bool oneColour(Texture2D* texture, uint32_t& texel)
    {
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        if (w <= 0 || h <= 0 || w * h > 64)
            return false;
        SolidTexel& known = m_solidTexels[texture->serial()];
        if (!known.checked || known.version != texture->contentVersion())
        {
            std::vector<uint8_t> rgba;
            known.checked = true;
            known.version = texture->contentVersion();
            known.solid = texture->copyPixels(rgba) && rgba.size() == (size_t)w * h * 4;
            for (size_t i = 4; known.solid && i < rgba.size(); ++i)
                known.solid = rgba[i] == rgba[i % 4];
            if (known.solid)
                known.texel =
                    (uint32_t)rgba[3] << 24 | (uint32_t)rgba[0] << 16 | (uint32_t)rgba[1] << 8 | rgba[2];
        }
        texel = known.texel;
        return known.solid;
    }

    // The pixels SDL draws into now: its clip rectangle on the current target, or all of it.
    SDL_Rect visibleClip() const
    {
        const SDL_Rect target{0, 0, m_curPw, m_curPh};
        if (!SDL_RenderIsClipEnabled(m_r))
            return target;
        SDL_Rect clip;
        SDL_RenderGetClipRect(m_r, &clip);
        return intersect(clip, target);
    }

    // One axis of the software renderer's stretch: for each output pixel, the two source
    // pixels it mixes and the weight of the second (0 to 128), stepped exactly as SDL's
    // bilinear scaler steps (16.16 fixed point, first centre rounded as it rounds it, the
    // edge pixels held), or the source pixel its nearest-pixel scaler picks (weight 0).
    using Tap = detail::ColumnTap;
    static void stretchTaps(int srcN, int dstN, bool linear, int from, int count, bool mirror,
                            std::vector<Tap>& taps)
    {
        taps.resize((size_t)count);
        if (!linear)
        {
            const uint32_t inc = ((uint32_t)srcN << 16) / (uint32_t)dstN;
            for (int k = 0; k < count; ++k)
            {
                const int i = mirror ? dstN - 1 - (from + k) : from + k;
                const int at = std::min(srcN - 1, (int)((inc / 2 + (uint32_t)i * inc) >> 16));
                taps[(size_t)k] = Tap{at, at, 0};
            }
            return;
        }
        const int step = (int)(((uint32_t)srcN << 16) / (uint32_t)dstN);
        const int start = (int)(((int64_t)step * 0x8000 + 0x8000) >> 16) - 0x8000;
        for (int k = 0; k < count; ++k)
        {
            const int i = mirror ? dstN - 1 - (from + k) : from + k;
            const int fp = start + i * step;
            Tap& t = taps[(size_t)k];
            if (fp < 0)
                t = Tap{0, std::min(1, srcN - 1), 0};
            else if ((fp >> 16) > srcN - 2)
                t = Tap{std::max(0, srcN - 2), srcN - 1, 128};
            else
                t = Tap{fp >> 16, (fp >> 16) + 1, (fp >> 9) & 127};
        }
    }

    // Draws the part `shown` of a copy of src stretched (and mirrored by flip) over box:
    // the visible pixels are stretched into a scratch texture as SDL would stretch the
    // whole picture, and copied from there unscaled with the picture's blending and
    // modulation, so the result is pixel for pixel the whole copy's. False (nothing drawn)
    // when the texture's pixels cannot be read.
    bool drawVisiblePart(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& box, const SDL_Rect& shown,
                         int flip, Texture2D* picture)
    {
        Uint32 format = 0;
        int access = 0, tw = 0, th = 0;
        if (SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
            access != SDL_TEXTUREACCESS_STREAMING || src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 ||
            src.x + src.w > tw || src.y + src.h > th || src.w > 32767 || src.h > 32767 || box.w > 32767 ||
            box.h > 32767)
            return false;
        // A plain see-through picture is blended here row by row (needing no scratch texture),
        // and a row stretched only from wholly clear texel rows (the empty sky above a hill) is
        // not stretched at all: it would come out clear, which blends to nothing.
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(tex, &blend);
        SDL_GetTextureColorMod(tex, &r, &g, &b);
        SDL_GetTextureAlphaMod(tex, &a);
        SDL_Surface* direct = blend == SDL_BLENDMODE_BLEND && r == 255 && g == 255 && b == 255 && a == 255
                                  ? blendTarget()
                                  : nullptr;
        if (!direct && !ensureScratch(shown.w, shown.h))
            return false;
        SDL_ScaleMode mode = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(tex, &mode);
        const bool linear = mode != SDL_ScaleModeNearest;
        stretchTaps(src.w, box.w, linear, shown.x - box.x, shown.w, (flip & SDL_FLIP_HORIZONTAL) != 0,
                    m_tapsX);
        stretchTaps(src.h, box.h, linear, shown.y - box.y, shown.h, (flip & SDL_FLIP_VERTICAL) != 0, m_tapsY);
        if (linear)
            detail::prepareColumns(m_tapsX.data(), shown.w, m_columns);
        void* from = nullptr;
        int fromPitch = 0;
        if (SDL_LockTexture(tex, nullptr, &from, &fromPitch) != 0)
            return false;
        void* to = nullptr;
        int toPitch = 0;
        const SDL_Rect part{0, 0, shown.w, shown.h};
        if (!direct && SDL_LockTexture(m_scratch, &part, &to, &toPitch) != 0)
        {
            SDL_UnlockTexture(tex);
            return false;
        }
        const uint8_t* base = (const uint8_t*)from + (size_t)src.y * fromPitch + (size_t)src.x * 4;
        m_clearRows.assign((size_t)src.h, -1);
        if (direct)
            m_row.resize((size_t)shown.w);
        const detail::VisibleSpans* spans =
            direct && picture ? &visibleSpansOf(picture, (const uint8_t*)from, fromPitch, tw, th) : nullptr;
        const auto clearRow = [&](int row)
        {
            if (spans) // a texel row clear across the whole picture is clear in any part
                return spans->first[(size_t)src.y + (size_t)row] == spans->end[(size_t)src.y + (size_t)row];
            signed char& known = m_clearRows[(size_t)row];
            if (known < 0)
            {
                const uint8_t* px = base + (size_t)row * fromPitch;
                uint8_t any = 0;
                for (int x = 0; x < src.w && !any; ++x)
                    any |= px[x * 4 + 3];
                known = any ? 0 : 1;
            }
            return known == 1;
        };
        for (int y = 0; y < shown.h; ++y)
        {
            const Tap& ty = m_tapsY[(size_t)y];
            if (direct && clearRow(ty.a) && clearRow(ty.b))
                continue;
            const uint8_t* rowA = base + (size_t)ty.a * fromPitch;
            const uint8_t* rowB = base + (size_t)ty.b * fromPitch;
            // A row blended straight into the target is stretched into a row of its own, which
            // stays in the cache.
            uint8_t* out = direct ? (uint8_t*)m_row.data() : (uint8_t*)to + (size_t)y * toPitch;
            uint32_t* targetRow =
                direct
                    ? (uint32_t*)((uint8_t*)direct->pixels + (size_t)(shown.y + y) * direct->pitch) + shown.x
                    : nullptr;
            // Blended here, only the columns that take a texel that is not clear (the hill's
            // flowers and the owl, not the clear air between) are stretched.
            int x0 = 0, x1 = shown.w;
            if (spans && !(flip & SDL_FLIP_HORIZONTAL))
                visibleColumns(*spans, src, ty, x0, x1);
            if (x0 >= x1)
                continue;
            if (!linear)
            {
                for (int x = x0; x < x1; ++x)
                    std::memcpy(out + x * 4, rowA + m_tapsX[(size_t)x].a * 4, 4);
                if (direct)
                    blendRow(targetRow + x0, (const uint32_t*)out + x0, x1 - x0);
                continue;
            }
            detail::stretchRow(rowA, rowB, src.w, ty.f, m_columns, x0, x1, (uint32_t*)out, m_down);
            if (direct) // shown lies inside SDL's clip already
                blendRow(targetRow + x0, (const uint32_t*)out + x0, x1 - x0);
        }
        SDL_UnlockTexture(tex);
        if (direct)
            return true;
        SDL_UnlockTexture(m_scratch);
        SDL_SetTextureBlendMode(m_scratch, blend);
        SDL_SetTextureColorMod(m_scratch, r, g, b);
        SDL_SetTextureAlphaMod(m_scratch, a);
        SDL_RenderCopy(m_r, m_scratch, &part, &shown);
        return true;
    }

    // Where the texel rows of a picture's own texture (w x h pixels) are not clear, found once
    // for the picture's pixels and kept until it goes.
    const detail::VisibleSpans& visibleSpansOf(Texture2D* picture, const uint8_t* pixels, int pitch, int w,
                                               int h)
    {
        KnownSpans& known = m_spansOf[picture->serial()];
        if (known.version != picture->contentVersion() || known.spans.first.size() != (size_t)h)
        {
            known.version = picture->contentVersion();
            detail::findVisibleSpans(pixels, w, h, pitch, kArgbAlphaByte, known.spans);
        }
        return known.spans;
    }

    // Narrows the output columns x0 to x1 - 1 of a stretched row (texel rows ty of the part src,
    // columns m_tapsX, stepping left to right) to those taking a texel that is not clear: the
    // others come out wholly clear, which blends to nothing.
    void visibleColumns(const detail::VisibleSpans& spans, const SDL_Rect& src, const Tap& ty, int& x0,
                        int& x1) const
    {
        const size_t a = (size_t)src.y + (size_t)ty.a, b = (size_t)src.y + (size_t)ty.b;
        const int first = std::max(std::min(spans.first[a], spans.first[b]) - src.x, 0);
        const int end = std::min(std::max(spans.end[a], spans.end[b]) - src.x, src.w);
        if (first >= end)
        {
            x0 = x1 = 0;
            return;
        }
        const auto from = std::lower_bound(m_tapsX.begin(), m_tapsX.begin() + x1, first,
                                           [](const Tap& t, int v) { return std::max(t.a, t.b) < v; });
        const auto to = std::lower_bound(m_tapsX.begin(), m_tapsX.begin() + x1, end,
                                         [](const Tap& t, int v) { return std::min(t.a, t.b) < v; });
        x0 = std::max(x0, (int)(from - m_tapsX.begin()));
        x1 = std::min(x1, (int)(to - m_tapsX.begin()));
    }

    // The scratch texture holds at least w x h pixels; it only grows, in steps of 64 pixels
    // up to the target's size, so a picture zooming in a row a frame (the main menu's hills)
    // does not make a new texture every frame.
    bool ensureScratch(int w, int h)
    {
        m_scratchUse = m_frame;
        m_scratchNeedW = std::max(m_scratchNeedW, w);
        m_scratchNeedH = std::max(m_scratchNeedH, h);
        if (m_scratch && w <= m_scratchW && h <= m_scratchH)
            return true;
        const auto grown = [](int need, int had, int limit) {
            return std::max({need, had, std::min((need + 63) / 64 * 64, limit)});
        };
        const int nw = grown(w, m_scratchW, m_curPw), nh = grown(h, m_scratchH, m_curPh);
        SDL_Texture* t =
            SDL_CreateTexture(m_r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, nw, nh);
        if (!t)
            return false;
        if (m_scratch)
            SDL_DestroyTexture(m_scratch);
        m_scratch = t;
        m_scratchW = nw;
        m_scratchH = nh;
        return true;
    }

    // --- partial redraw -----------------------------------------------------------------------

    struct Op
    {
        Texture2D* texture; // valid during its frame only; earlier frames compare by serial
        unsigned serial, version;
        BlendMode blend;
        Quad quad;
        SDL_Rect bounds; // target pixels it may touch
        SDL_Rect clip;   // pixels it is drawn into: the frame's clip, or the whole target
        // A right-angle quad of one colour goes through the blitter, which snaps it to whole
        // pixels: there, where it lands and the texels it takes decide its pixels, so one that
        // moves by less than a pixel is not drawn again.
        bool placed;
        Placement at;
    };

    static bool sameRect(const SDL_Rect& a, const SDL_Rect& b)
    {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }

    static bool sameVertex(const QuadVertex& a, const QuadVertex& b)
    {
        return a.pos == b.pos && a.color == b.color && a.u == b.u && a.v == b.v;
    }

    static bool sameOp(const Op& a, const Op& b)
    {
        if (a.serial != b.serial || a.version != b.version || a.blend != b.blend || !sameRect(a.clip, b.clip))
            return false;
        if (a.placed && b.placed)
            return a.quad.bl.color == b.quad.bl.color && a.at.upright == b.at.upright &&
                   a.at.flip == b.at.flip && a.at.dst.x == b.at.dst.x && a.at.dst.y == b.at.dst.y &&
                   a.at.dst.w == b.at.dst.w && a.at.dst.h == b.at.dst.h &&
                   (a.at.upright || (a.at.cx == b.at.cx && a.at.cy == b.at.cy)) &&
                   sameRect(a.at.src, b.at.src);
        return sameVertex(a.quad.bl, b.quad.bl) && sameVertex(a.quad.br, b.quad.br) &&
               sameVertex(a.quad.tl, b.quad.tl) && sameVertex(a.quad.tr, b.quad.tr);
    }

    // The same texels at the same size and in the same way, only elsewhere.
    static bool movedOnly(const Op& a, const Op& b)
    {
        return a.placed && b.placed && a.serial == b.serial && a.version == b.version && a.blend == b.blend &&
               sameRect(a.clip, b.clip) && a.quad.bl.color == b.quad.bl.color &&
               a.at.upright == b.at.upright && a.at.flip == b.at.flip && a.at.dst.w == b.at.dst.w &&
               a.at.dst.h == b.at.dst.h && sameRect(a.at.src, b.at.src);
    }

    // The current clip in target pixels (the whole target when none is set).
    SDL_Rect clipPixels() const
    {
        if (!m_clipped)
            return SDL_Rect{0, 0, m_curPw, m_curPh};
        float k = m_contentScale;
        float hPts = (float)m_curPh / k;
        return SDL_Rect{(int)std::lround(m_clip.getMinX() * k),
                        (int)std::lround((hPts - m_clip.getMaxY()) * k),
                        (int)std::lround(m_clip.size.width * k), (int)std::lround(m_clip.size.height * k)};
    }

    static SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b)
    {
        const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
        return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }

    void record(Texture2D* texture, BlendMode blend, const Quad& q)
    {
        Op op{texture,
              texture ? texture->serial() : 0u,
              texture ? texture->contentVersion() : 0u,
              blend,
              q,
              {},
              clipPixels(),
              false,
              {}};
        op.placed = m_software && placeRightAngle(texture, q, op.at);
        if (op.placed && op.at.upright)
        {
            // The blitter draws exactly over its snapped pixels.
            const SDL_FRect& d = op.at.dst;
            op.bounds = intersect(SDL_Rect{(int)d.x, (int)d.y, (int)d.w, (int)d.h}, op.clip);
            m_ops.push_back(op);
            return;
        }
        const SDL_FPoint p[4] = {toPixels(q.bl.pos), toPixels(q.br.pos), toPixels(q.tl.pos),
                                 toPixels(q.tr.pos)};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const SDL_FPoint& v : p)
        {
            x0 = std::fmin(x0, v.x), x1 = std::fmax(x1, v.x);
            y0 = std::fmin(y0, v.y), y1 = std::fmax(y1, v.y);
        }
        // Filtering and the renderer's rounding reach a pixel beyond the exact edges.
        const int left = std::max(0, (int)std::floor(x0) - 2), top = std::max(0, (int)std::floor(y0) - 2);
        const int right = std::min(m_curPw, (int)std::ceil(x1) + 2),
                  bottom = std::min(m_curPh, (int)std::ceil(y1) + 2);
        op.bounds =
            intersect(SDL_Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)}, op.clip);
        m_ops.push_back(op);
    }

    static bool overlaps(const SDL_Rect& a, const SDL_Rect& b)
    {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    static SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b)
    {
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        return SDL_Rect{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
    }
    static long area(const SDL_Rect& r) { return (long)r.w * r.h; }

    // A picture reaching past the partial frame's clip on a side where a whole frame would
    // not cut it there (its own clip or the target's edge).
    bool cutByDamage(const SDL_FRect& d) const
    {
        const SDL_Rect& c = m_damageClip;
        const SDL_Rect& own = m_opClip;
        return (d.x < (float)c.x && c.x != own.x) || (d.y < (float)c.y && c.y != own.y) ||
               (d.x + d.w > (float)(c.x + c.w) && c.x + c.w != own.x + own.w) ||
               (d.y + d.h > (float)(c.y + c.h) && c.y + c.h != own.y + own.h);
    }

    // Rectangles that overlap or nearly touch (the letters of a line) joined into their box: all
    // of them, or (cheapOnly) those whose box is at least three quarters covered by the two.
    static void joinOverlapping(const std::vector<SDL_Rect>& in, std::vector<SDL_Rect>& out, bool cheapOnly)
    {
        constexpr int kNear = 4;
        out.clear();
        for (const SDL_Rect& c : in)
        {
            SDL_Rect r = c;
            for (bool merged = true; merged;)
            {
                merged = false;
                for (size_t n = 0; n < out.size(); ++n)
                {
                    const SDL_Rect near{r.x - kNear, r.y - kNear, r.w + 2 * kNear, r.h + 2 * kNear};
                    if (!overlaps(out[n], near))
                        continue;
                    const SDL_Rect both = unite(out[n], r);
                    const long waste = area(both) - area(out[n]) - area(r) + area(intersect(out[n], r));
                    if (cheapOnly && waste * 4 > area(both))
                        continue;
                    r = both;
                    out.erase(out.begin() + (long)n);
                    merged = true;
                    break;
                }
            }
            out.push_back(r);
        }
    }

    // The union of rectangles as rectangles that do not overlap: bands between the edges, each
    // band's covered spans, a span carried down while the next band has it too.
    static void disjointUnion(const std::vector<SDL_Rect>& in, std::vector<SDL_Rect>& out)
    {
        out.clear();
        std::vector<int> edges;
        for (const SDL_Rect& r : in)
            if (r.w > 0 && r.h > 0)
            {
                edges.push_back(r.y);
                edges.push_back(r.y + r.h);
            }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        std::vector<std::pair<int, int>> spans;
        std::vector<size_t> open, stillOpen; // rectangles of out reaching the band above
        for (size_t e = 0; e + 1 < edges.size(); ++e)
        {
            const int y0 = edges[e], y1 = edges[e + 1];
            spans.clear();
            for (const SDL_Rect& r : in)
                if (r.w > 0 && r.h > 0 && r.y <= y0 && r.y + r.h >= y1)
                    spans.emplace_back(r.x, r.x + r.w);
            std::sort(spans.begin(), spans.end());
            stillOpen.clear();
            for (size_t i = 0; i < spans.size();)
            {
                int x0 = spans[i].first, x1 = spans[i].second;
                for (++i; i < spans.size() && spans[i].first <= x1; ++i)
                    x1 = std::max(x1, spans[i].second);
                size_t carried = out.size();
                for (size_t k : open)
                    if (out[k].x == x0 && out[k].x + out[k].w == x1 && out[k].y + out[k].h == y0)
                        carried = k;
                if (carried < out.size())
                {
                    out[carried].h = y1 - out[carried].y;
                }
                else
                {
                    carried = out.size();
                    out.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
                }
                stillOpen.push_back(carried);
            }
            open.swap(stillOpen);
        }
    }

    // The rectangles where this frame's quads differ from the last frame's; false when so
    // much changed that a whole frame is cheaper.
    bool findChanges(std::vector<SDL_Rect>& rects) const
    {
        const std::vector<Op>& was = m_lastOps;
        const std::vector<Op>& now = m_ops;
        std::vector<SDL_Rect> changed;
        auto add = [&](const Op& op)
        {
            if (op.bounds.w > 0 && op.bounds.h > 0)
                changed.push_back(op.bounds);
        };
        constexpr size_t kLookAhead = 48;
        // As many quads as before: a quad that only moved is taken for itself moved, not
        // looked for further on (a scrolling list would look 48 quads ahead for each).
        const bool steadyCount = was.size() == now.size();
        size_t i = 0, j = 0;
        while (i < was.size() && j < now.size())
        {
            if (sameOp(was[i], now[j]))
            {
                ++i, ++j;
                continue;
            }
            if (steadyCount && movedOnly(was[i], now[j]))
            {
                add(was[i++]);
                add(now[j++]);
                continue;
            }
            // Quads added here, or quads gone from here, and the rest in step again: skips
            // the quads of `ops` from `at` on until one matches `target`, if one does soon.
            auto skipTo = [&](const std::vector<Op>& ops, size_t& at, const Op& target)
            {
                size_t k = 1;
                while (k <= kLookAhead && at + k < ops.size() && !sameOp(target, ops[at + k]))
                    ++k;
                if (k > kLookAhead || at + k >= ops.size())
                    return false;
                for (size_t n = 0; n < k; ++n)
                    add(ops[at + n]);
                at += k;
                return true;
            };
            if (skipTo(now, j, was[i]) || skipTo(was, i, now[j]))
                continue;
            add(was[i++]);
            add(now[j++]);
        }
        for (; i < was.size(); ++i)
            add(was[i]);
        for (; j < now.size(); ++j)
            add(now[j]);

        // What changed, as rectangles that do not overlap (a cloud crossing the logo is the two
        // of them, not the box around both); slivers and the rectangles beyond a few join the
        // neighbour that grows least, as each rectangle costs a pass over the frame's quads.
        // Overlapping rectangles that cover about their box (a label's letters) are first one box,
        // so the bands below stay few; where they are still many, overlapping ones join whatever
        // the waste (each join below looks at every pair).
        std::vector<SDL_Rect> boxes;
        joinOverlapping(changed, boxes, true);
        disjointUnion(boxes, rects);
        if (rects.size() > kMaxBands)
            joinOverlapping(boxes, rects, false);
        while (rects.size() > 1)
        {
            size_t bestA = 0, bestB = 1;
            long bestGrowth = -1;
            for (size_t a = 0; a < rects.size(); ++a)
                for (size_t b = a + 1; b < rects.size(); ++b)
                {
                    long growth = area(unite(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
                    if (bestGrowth < 0 || growth < bestGrowth)
                        bestGrowth = growth, bestA = a, bestB = b;
                }
            if (rects.size() <= kMaxDamageRects && bestGrowth > kJoinBelowPixels)
                break;
            rects[bestA] = unite(rects[bestA], rects[bestB]);
            rects.erase(rects.begin() + (long)bestB);
        }
        long total = 0;
        for (const SDL_Rect& r : rects)
            total += area(r);
        return total * 10 < (long)m_curPw * m_curPh * 6;
    }

    void clearWhole(const Color4B& c)
    {
        SDL_SetRenderDrawBlendMode(m_r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_r, c.r, c.g, c.b, c.a);
        SDL_RenderClear(m_r);
    }

    // Draws one recorded quad into clip (its own clip, narrowed to a partial frame's rectangle).
    void replay(const Op& op, const SDL_Rect& clip)
    {
        if (clip.w <= 0 || clip.h <= 0)
            return;
        if (!m_sdlClipSet || !sameRect(clip, m_sdlClip))
        {
            flush();
            SDL_RenderSetClipRect(m_r, &clip);
            m_sdlClip = clip;
            m_sdlClipSet = true;
        }
        m_damageClip = clip;
        m_opClip = op.clip;
        drawNow(op.texture, op.blend, &op.quad, 1);
    }

    // Draws the recorded frame: the changed rectangles, or everything. False when nothing
    // changed at all.
    bool redrawChanges()
    {
        std::vector<SDL_Rect> rects;
        const bool steady = !m_fullNext && m_clear == m_lastClear && m_baseWanted == 0;
        bool whole = !steady || !findChanges(rects);
        if (!whole && rects.empty())
        {
            m_lastOps.swap(m_ops);
            return false;
        }
        const size_t under = baseUnder();
        m_stats.baseQuads = (unsigned)under;
        if (steady)
        {
            long redrawn = 0;
            for (const SDL_Rect& r : rects)
                redrawn += area(r);
            watchSteadyPrefix(whole ? (long)m_curPw * m_curPh : redrawn);
        }
        if (!whole)
        {
            m_cutByClip = false;
            long pixels = 0;
            m_inDamage = true;
            for (const SDL_Rect& r : rects)
            {
                flush();
                SDL_RenderSetClipRect(m_r, &r);
                m_sdlClip = r;
                m_sdlClipSet = true;
                if (under)
                {
                    restoreBase(r);
                }
                else
                {
                    SDL_SetRenderDrawBlendMode(m_r, SDL_BLENDMODE_NONE);
                    SDL_SetRenderDrawColor(m_r, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
                    SDL_RenderFillRect(m_r, &r);
                }
                for (size_t i = under; i < m_ops.size(); ++i)
                    if (overlaps(m_ops[i].bounds, r))
                        replay(m_ops[i], intersect(m_ops[i].clip, r));
                flush();
                pixels += area(r);
            }
            m_inDamage = false;
            m_stats.redrawnPixels = (unsigned)pixels;
            whole = m_cutByClip;
        }
        if (whole)
        {
            flush();
            SDL_RenderSetClipRect(m_r, nullptr);
            m_sdlClipSet = false;
            size_t from = 0;
            if (under)
            {
                restoreBase(SDL_Rect{0, 0, m_curPw, m_curPh});
                from = under;
            }
            else
            {
                clearWhole(m_clear);
                if (m_baseWanted > 0 && m_baseWanted <= m_ops.size())
                {
                    for (; from < m_baseWanted; ++from)
                        replay(m_ops[from], m_ops[from].clip);
                    captureBase(m_baseWanted);
                }
            }
            m_baseWanted = 0;
            for (size_t i = from; i < m_ops.size(); ++i)
                replay(m_ops[i], m_ops[i].clip);
            m_stats.redrawnPixels = (unsigned)(m_curPw * m_curPh);
        }
        // The frame's own clip as it was left.
        flush();
        m_sdlClipSet = false;
        if (m_clipped)
            setClip(m_clip);
        else
            SDL_RenderSetClipRect(m_r, nullptr);
        m_fullNext = false;
        m_lastClear = m_clear;
        m_lastOps.swap(m_ops);
        return true;
    }

    // --- the base: the pixels of the frame's first quads, kept ------------------------------
    //
    // Under what moves there is often a part of the frame that stays (the credits' background
    // and its dimmer under the scrolling list): its quads are the same, in the same order, at
    // the start of every frame. Once they have stayed so for kBaseSettleFrames drawn frames and
    // cover at least twice the target's area, a whole frame keeps the pixels they leave; then
    // each rectangle redrawn starts from those pixels instead of clearing and drawing them
    // again. The result is the same: they are the pixels those quads drew on a whole frame.

    // How many of this frame's first quads the base holds (0: none; it goes when they differ).
    size_t baseUnder()
    {
        const size_t n = m_baseOps.size();
        if (n == 0)
            return 0;
        bool same = m_baseW == m_curPw && m_baseH == m_curPh && m_baseClear == m_clear && m_ops.size() >= n &&
                    blendTarget() != nullptr;
        for (size_t i = 0; same && i < n; ++i)
            same = sameOp(m_baseOps[i], m_ops[i]);
        if (same)
            return n;
        dropBase();
        return 0;
    }

    void dropBase()
    {
        if (!m_base.empty())
            m_freedBytes += m_base.size() * 4;
        std::vector<uint32_t>().swap(m_base);
        m_baseOps.clear();
    }

    // Follows how many first quads stayed the same as the last frame's (the fewest since the
    // run began) and asks for a whole frame that keeps them, when they are worth it: they
    // cover twice the target, and the frames redraw an eighth of it on average (a small glint
    // over a still screen is not worth a copy of the window).
    void watchSteadyPrefix(long redrawn)
    {
        const size_t most = std::min(m_ops.size(), m_lastOps.size());
        size_t same = 0;
        while (same < most && sameOp(m_ops[same], m_lastOps[same]))
            ++same;
        if (same == 0 || !m_baseOps.empty())
        {
            m_steadyFrames = 0;
            return;
        }
        m_steadyQuads = m_steadyFrames == 0 ? same : std::min(m_steadyQuads, same);
        m_steadyPixels = m_steadyFrames == 0 ? redrawn : m_steadyPixels + redrawn;
        if (++m_steadyFrames < kBaseSettleFrames)
            return;
        long covered = 0;
        for (size_t i = 0; i < m_steadyQuads; ++i)
            covered += area(m_ops[i].bounds);
        const long window = (long)m_curPw * m_curPh;
        if (covered >= 2 * window && m_steadyPixels * 8 >= window * (long)kBaseSettleFrames &&
            m_steadyQuads < m_ops.size())
        {
            m_baseWanted = m_steadyQuads;
            m_fullNext = true;
        }
        m_steadyFrames = 0;
    }

    // Keeps the target's pixels as the base of the frame's first n quads, just drawn whole.
    void captureBase(size_t n)
    {
        flush();
        SDL_Surface* surface = blendTarget();
        if (!surface)
            return;
        m_base.resize((size_t)m_curPw * m_curPh);
        for (int y = 0; y < m_curPh; ++y)
            std::memcpy(&m_base[(size_t)y * m_curPw],
                        (const uint8_t*)surface->pixels + (size_t)y * surface->pitch, (size_t)m_curPw * 4);
        m_baseW = m_curPw;
        m_baseH = m_curPh;
        m_baseClear = m_clear;
        m_baseOps.assign(m_ops.begin(), m_ops.begin() + (long)n);
        for (Op& op : m_baseOps)
            op.texture = nullptr; // compared by serial only
    }

    // The base's pixels back into a rectangle of the target.
    void restoreBase(const SDL_Rect& r)
    {
        flush();
        SDL_Surface* surface = blendTarget();
        const SDL_Rect at = intersect(r, SDL_Rect{0, 0, m_baseW, m_baseH});
        if (!surface || at.w <= 0 || at.h <= 0)
            return;
        for (int y = at.y; y < at.y + at.h; ++y)
            std::memcpy((uint32_t*)((uint8_t*)surface->pixels + (size_t)y * surface->pitch) + at.x,
                        &m_base[(size_t)y * m_baseW + at.x], (size_t)at.w * 4);
    }

    // At least a quarter of a destination rectangle (pixels) lies on the current target: a
    // copy is worth its memory (a cloud drifting in); for a sliver (a panel parked off
    // screen) stretching what shows costs less.
    bool partlyOnTarget(const SDL_FRect& d) const
    {
        const float x0 = std::fmax(d.x, 0.f), y0 = std::fmax(d.y, 0.f);
        const float x1 = std::fmin(d.x + d.w, (float)m_curPw), y1 = std::fmin(d.y + d.h, (float)m_curPh);
        return x1 > x0 && y1 > y0 && (x1 - x0) * (y1 - y0) * 4.f >= d.w * d.h;
    }

    // The software blitter is several times slower with colour modulation, and far slower
    // when it scales (it stretches into a scratch surface every time), than a plain copy. So
    // a picture drawn the same way over consecutive frames gets its own copy, tinted and
    // scaled to its size on screen once, with the texture's own filtering. What changes
    // every frame (a tint action, a pulse) keeps the general path.
    struct CopyKey
    {
        unsigned serial, version;
        uint32_t rgb;
        int sx, sy, sw, sh, dw, dh;
        int flip = SDL_FLIP_NONE; // a mirrored copy: stretched, then mirrored, as SDL draws one
        bool operator<(const CopyKey& o) const
        {
            return std::tie(serial, version, rgb, sx, sy, sw, sh, dw, dh, flip) <
                   std::tie(o.serial, o.version, o.rgb, o.sx, o.sy, o.sw, o.sh, o.dw, o.dh, o.flip);
        }
    };
    struct CopyEntry
    {
        SDL_Texture* tex = nullptr;
        size_t bytes = 0;
        unsigned lastFrame = 0;
        unsigned streak = 0;
        bool made = false;          // a copy was made at this size before
        bool recurring = false;     // and let go too soon: the size comes back (a pulse)
        detail::VisibleSpans spans; // where the copy's rows are not clear
    };

    // Frees a copy's texture and takes it off the budget; the entry stays, empty.
    void freeCopy(CopyEntry& e)
    {
        if (!e.tex)
            return;
        SDL_DestroyTexture(e.tex);
        e.tex = nullptr;
        --m_copyCount;
        m_copyBytes -= e.bytes;
        m_freedBytes += e.bytes;
        e.bytes = 0;
        e.spans = detail::VisibleSpans();
    }

    SDL_Texture* preparedCopy(Texture2D* texture, SDL_Texture*& tex, const Color4B& c, const SDL_Rect& src,
                              int dw, int dh, int flip = SDL_FLIP_NONE)
    {
        CopyKey key{texture->serial(),
                    texture->contentVersion(),
                    (uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b,
                    src.x,
                    src.y,
                    src.w,
                    src.h,
                    dw,
                    dh,
                    flip};
        CopyEntry& e = m_copies[key];
        m_preparedSpans = &e.spans;
        // Drawn again within two frames keeps the streak: a picture gliding at a fractional
        // position is snapped a pixel wider every other frame, and each width earns its copy.
        if (e.lastFrame != m_frame && e.lastFrame + 2 >= m_frame)
            ++e.streak;
        else if (e.lastFrame != m_frame)
            e.streak = 1;
        e.lastFrame = m_frame;
        const size_t bytes = (size_t)dw * dh * 4;
        const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        if (e.tex && src.x == 0 && src.y == 0 && src.w == w && src.h == h)
            m_originals[texture->serial()].wholeCopy = m_frame;
        if (e.tex || e.streak < 2 || m_copyCount >= kMaxCopies || m_copyBytes + bytes > kMaxCopyBytes)
            return e.tex;
        if (bytes >= kSettleBytes && !settleSizes(key))
            return nullptr;
        if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > w || src.y + src.h > h)
            return nullptr;
        // The picture's own texture is needed to make the copy; a copy of the whole picture
        // then stands in for it, so that need does not count against letting it go.
        const bool wholePicture = src.x == 0 && src.y == 0 && src.w == w && src.h == h;
        OriginalUse& use = m_originals[texture->serial()];
        const unsigned neededBefore = use.needed;
        SDL_Texture* original = this->original(texture, tex);
        if (!original)
            return nullptr;
        // The picture's pixels where the renderer keeps them (on the software renderer a
        // streaming texture is plain memory); decoded again only when they cannot be read.
        std::vector<uint8_t> decoded;
        const uint8_t* base = nullptr;
        int pitch = 0;
        Uint32 order = SDL_PIXELFORMAT_ARGB8888;
        Uint32 format = 0;
        void* lockedPixels = nullptr;
        const bool locked = SDL_QueryTexture(original, &format, nullptr, nullptr, nullptr) == 0 &&
                            format == SDL_PIXELFORMAT_ARGB8888 &&
                            SDL_LockTexture(original, nullptr, &lockedPixels, &pitch) == 0;
        if (locked)
        {
            base = (const uint8_t*)lockedPixels;
        }
        else
        {
            if (!texture->copyPixels(decoded))
                return nullptr;
            base = decoded.data();
            pitch = w * 4;
            order = SDL_PIXELFORMAT_RGBA32;
        }
        // Only the part drawn, tinted in a copy when asked.
        const uint8_t* from = base + (size_t)src.y * pitch + (size_t)src.x * 4;
        int fromPitch = pitch;
        std::vector<uint8_t> part;
        if (c.r != 255 || c.g != 255 || c.b != 255)
        {
            // Red, green and blue bytes: B G R A in memory for ARGB8888, R G B A for RGBA32.
            const bool argb = order == SDL_PIXELFORMAT_ARGB8888;
            const int kr = argb ? c.b : c.r, kg = c.g, kb = argb ? c.r : c.b;
            part.resize((size_t)src.w * src.h * 4);
            for (int y = 0; y < src.h; ++y)
            {
                const uint8_t* in = from + (size_t)y * pitch;
                uint8_t* out = &part[(size_t)y * src.w * 4];
                for (int x = 0; x < src.w * 4; x += 4)
                {
                    out[x] = (uint8_t)(in[x] * kr / 255);
                    out[x + 1] = (uint8_t)(in[x + 1] * kg / 255);
                    out[x + 2] = (uint8_t)(in[x + 2] * kb / 255);
                    out[x + 3] = in[x + 3];
                }
            }
            from = part.data();
            fromPitch = src.w * 4;
        }
        SDL_Surface* whole =
            SDL_CreateRGBSurfaceWithFormatFrom((void*)from, src.w, src.h, 32, fromPitch, order);
        SDL_Surface* sized = nullptr;
        if (whole && (src.w != dw || src.h != dh))
        {
            SDL_ScaleMode mode = SDL_ScaleModeNearest;
            SDL_GetTextureScaleMode(original, &mode);
            sized = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, order);
            const int rc = !sized ? -1
                           : mode == SDL_ScaleModeNearest
                               ? SDL_SoftStretch(whole, nullptr, sized, nullptr)
                               : SDL_SoftStretchLinear(whole, nullptr, sized, nullptr);
            if (rc != 0 && sized)
            {
                SDL_FreeSurface(sized);
                sized = nullptr;
            }
        }
        SDL_Surface* pixels = sized ? sized : whole;
        if (sized && pixels == sized && flip != SDL_FLIP_NONE)
            mirrorSurface(sized, flip);
        if (pixels && pixels->w == dw && pixels->h == dh)
        {
            // Streaming: its pixels can be read back where only part of it is drawn stretched.
            e.tex = SDL_CreateTexture(m_r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, dw, dh);
            if (e.tex)
            {
                if (order == SDL_PIXELFORMAT_ARGB8888)
                {
                    SDL_UpdateTexture(e.tex, nullptr, pixels->pixels, pixels->pitch);
                }
                else
                {
                    std::vector<uint8_t> argb(bytes);
                    SDL_ConvertPixels(dw, dh, order, pixels->pixels, pixels->pitch, SDL_PIXELFORMAT_ARGB8888,
                                      argb.data(), dw * 4);
                    SDL_UpdateTexture(e.tex, nullptr, argb.data(), dw * 4);
                }
                e.bytes = bytes;
                detail::findVisibleSpans((const uint8_t*)pixels->pixels, dw, dh, pixels->pitch,
                                         order == SDL_PIXELFORMAT_ARGB8888 ? kArgbAlphaByte : 3, e.spans);
                e.recurring = e.made;
                e.made = true;
                if (wholePicture)
                {
                    use.needed = neededBefore;
                    use.wholeCopy = m_frame;
                }
                m_copyBytes += bytes;
                ++m_copyCount;
            }
        }
        if (sized)
            SDL_FreeSurface(sized);
        if (whole)
            SDL_FreeSurface(whole);
        if (locked)
            SDL_UnlockTexture(original);
        return e.tex;
    }

    // Mirrors a 32-bit surface in place, across (SDL_FLIP_HORIZONTAL) and or down.
    static void mirrorSurface(SDL_Surface* s, int flip)
    {
        uint8_t* px = (uint8_t*)s->pixels;
        if (flip & SDL_FLIP_HORIZONTAL)
            for (int y = 0; y < s->h; ++y)
            {
                uint32_t* row = (uint32_t*)(px + (size_t)y * s->pitch);
                std::reverse(row, row + s->w);
            }
        if (flip & SDL_FLIP_VERTICAL)
            for (int y = 0; y < s->h / 2; ++y)
                std::swap_ranges(px + (size_t)y * s->pitch, px + (size_t)y * s->pitch + (size_t)s->w * 4,
                                 px + (size_t)(s->h - 1 - y) * s->pitch);
    }

    // Whether the part src of a picture has settled at the size in key, so that a copy at it
    // is worth making. A picture zooming (the main menu's hills coming in) is drawn at a new
    // size every frame or two: a copy of each would stretch the whole picture where drawing
    // its visible part stretches less, and hold megabytes until evicted. So no copy while
    // another size of the same part, more than a pixel off (a glide snaps a pixel either
    // way), was left behind in the last kSettleFrames frames; sizes drawn in this frame or
    // the last are other instances (the menu's clouds share one picture). When a copy is
    // made, the copies of sizes no longer drawn go.
    bool settleSizes(const CopyKey& key)
    {
        CopyKey first = key;
        first.dw = first.dh = INT_MIN;
        const auto sameSource = [&key](const CopyKey& o)
        {
            return o.serial == key.serial && o.version == key.version && o.rgb == key.rgb && o.sx == key.sx &&
                   o.sy == key.sy && o.sw == key.sw && o.sh == key.sh;
        };
        for (auto it = m_copies.lower_bound(first); it != m_copies.end() && sameSource(it->first); ++it)
        {
            const CopyKey& o = it->first;
            const unsigned last = it->second.lastFrame;
            const bool leftBehind = last + 1 < m_frame;
            const bool otherSize = std::abs(o.dw - key.dw) > 1 || std::abs(o.dh - key.dh) > 1;
            if (leftBehind && otherSize && last + kSettleFrames >= m_frame)
                return false;
        }
        for (auto it = m_copies.lower_bound(first); it != m_copies.end() && sameSource(it->first); ++it)
        {
            CopyEntry& o = it->second;
            if (o.lastFrame + 2 < m_frame)
                freeCopy(o);
        }
        return true;
    }

    // The picture's own backend texture, asked for on the first need in a draw (decoding it
    // again when it was let go); the frame of the need is kept for letOriginalsGo.
    SDL_Texture* original(Texture2D* texture, SDL_Texture*& tex)
    {
        if (!tex && texture)
        {
            tex = (SDL_Texture*)texture->backendHandle(m_r, id());
            if (m_software)
            {
                OriginalUse& u = m_originals[texture->serial()];
                u.texture = texture;
                u.needed = m_frame;
                // Let go too soon: it waits twice as long next time.
                if (u.letGo)
                    u.wait = std::min(u.wait * 2, kMaxIdleOriginalFrames);
                u.letGo = false;
            }
        }
        return tex;
    }

    // A picture read from a file lets its own decoded pixels go when for a while
    // (kIdleOriginalFrames frames, doubled each time it was needed again after) it has not
    // been shown (a hidden button state, a screen's picture kept in the cache: eight times
    // as long), or has been
    // drawn only through copies of the whole of it (a background or a button at the
    // window's scale: the copies are all that shows, and the two together held twice the
    // memory). Drawn another way again, it decodes again. Pictures shown in parts (sheets,
    // fonts) keep theirs while shown.
    void letOriginalsGo()
    {
        for (auto& kv : m_originals)
        {
            OriginalUse& u = kv.second;
            if (!u.texture || u.letGo)
                continue;
            const bool hidden = u.texture->shownFrame() + u.wait * kHiddenWaitFactor < m_frame;
            const bool copied = u.wholeCopy > u.needed && u.needed + u.wait < m_frame;
            if ((hidden || copied) && u.texture->releaseBackendCopy())
            {
                u.letGo = true;
                m_freedBytes += u.texture->byteSize();
            }
        }
    }

    // A texture is being freed: it is forgotten now, its copies go at the next frame.
    void textureGone(unsigned serial)
    {
        m_spansOf.erase(serial);
        m_solidTexels.erase(serial);
        auto it = m_originals.find(serial);
        if (it == m_originals.end())
            return;
        it->second.texture = nullptr;
        m_gone.push_back(serial);
    }

    // The copies of textures freed since the last frame go with them.
    void dropGoneCopies()
    {
        flush();
        for (unsigned serial : m_gone)
        {
            m_originals.erase(serial);
            CopyKey first{serial, 0, 0, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
            for (auto it = m_copies.lower_bound(first); it != m_copies.end() && it->first.serial == serial;)
            {
                freeCopy(it->second);
                it = m_copies.erase(it);
            }
        }
        m_gone.clear();
    }

    // The scratch texture goes when no stretch has needed it for 16 frames, or the stretches
    // since the last call (8 frames) needed less than a quarter of it (the next one makes
    // one of its own size): the main menu's zoom needed most of the window, its drifting
    // clouds a corner.
    void trimScratch()
    {
        const size_t need = (size_t)m_scratchNeedW * m_scratchNeedH;
        if (m_scratch && (m_frame - m_scratchUse > 16 || need * 4 < (size_t)m_scratchW * m_scratchH))
        {
            m_freedBytes += (size_t)m_scratchW * m_scratchH * 4;
            SDL_DestroyTexture(m_scratch);
            m_scratch = nullptr;
            m_scratchW = m_scratchH = 0;
        }
        m_scratchNeedW = m_scratchNeedH = 0;
    }

    // Drops copies not drawn for 240 frames, and those not drawn for 64 when another size
    // of the same part was drawn since (a picture that grew on, the main menu's owl's
    // wing: a pulse comes back to its sizes sooner), unless a copy of that size was made again
    // after going so (PLAY's pulse at the full rate takes two seconds, 120 frames, to come
    // back to a size).
    void evictCopies()
    {
        const auto samePart = [](const CopyKey& a, const CopyKey& b)
        {
            return a.serial == b.serial && a.version == b.version && a.rgb == b.rgb && a.sx == b.sx &&
                   a.sy == b.sy && a.sw == b.sw && a.sh == b.sh;
        };
        unsigned partLatest = 0;
        for (auto it = m_copies.begin(); it != m_copies.end(); ++it)
        {
            if (it == m_copies.begin() || !samePart(std::prev(it)->first, it->first))
            {
                partLatest = 0;
                for (auto j = it; j != m_copies.end() && samePart(j->first, it->first); ++j)
                    partLatest = std::max(partLatest, j->second.lastFrame);
            }
            CopyEntry& e = it->second;
            if (!e.recurring && e.lastFrame < partLatest && m_frame - e.lastFrame > 64)
                freeCopy(e);
        }
        for (auto it = m_copies.begin(); it != m_copies.end();)
        {
            if (m_frame - it->second.lastFrame > 240)
            {
                freeCopy(it->second);
                it = m_copies.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }

    bool m_partial = false;   // partial redraw switched on
    bool m_recording = false; // this frame's quads are recorded, drawn at its end
    bool m_fullNext = true;   // the next recorded frame draws everything
    bool m_inDamage = false;  // replaying a partial frame's rectangle
    bool m_cutByClip = false; // a picture was cut inexactly by it
    SDL_Rect m_damageClip{0, 0, 0, 0}, m_opClip{0, 0, 0, 0}; // the replayed quad's clips
    SDL_Rect m_sdlClip{0, 0, 0, 0};                          // the clip SDL has while replaying
    bool m_sdlClipSet = false;
    Color4B m_clear, m_lastClear;
    std::vector<Op> m_ops, m_lastOps;

    static constexpr unsigned kMaxCopies = 512;
    static constexpr size_t kMaxDamageRects = 12;
    static constexpr size_t kMaxBands = 24;
    static constexpr long kJoinBelowPixels = 1024; // a join that grows a frame by less is cheaper
    static constexpr unsigned kSettleFrames = 16;
    static constexpr size_t kSettleBytes = 1u << 20;
    static constexpr size_t kMaxCopyBytes = 24u << 20;
    std::map<CopyKey, CopyEntry> m_copies;
    // Per texture serial, the frames its own texture was last needed and last stood in for
    // by a copy of the whole picture (letOriginalsGo).
    // A picture not shown waits longer than one shown through its copies: effects and
    // labels come and go (a 1024 x 512 font page decodes in milliseconds).
    static constexpr unsigned kIdleOriginalFrames = 16, kMaxIdleOriginalFrames = 4096, kHiddenWaitFactor = 8;
    struct OriginalUse
    {
        Texture2D* texture = nullptr; // cleared when it is freed
        unsigned needed = 0, wholeCopy = 0;
        unsigned wait = kIdleOriginalFrames; // frames unneeded before it is let go
        bool letGo = false;
    };
    std::unordered_map<unsigned, OriginalUse> m_originals;
    std::vector<unsigned> m_gone; // serials of textures freed since the last frame
    // The renderers that exist, linked (a plain pointer: textures freed at exit after every
    // renderer find it empty).
    static SdlRenderer* s_renderers;
    SdlRenderer* m_nextRenderer = nullptr;
    unsigned m_copyCount = 0;
    size_t m_copyBytes = 0;
    size_t m_freedBytes = 0; // freedBytes()
    unsigned m_frame = 1;

    Backend m_backend = Backend::Offscreen;
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_r = nullptr;
    bool m_software = false;
    int m_pw = 0, m_ph = 0;
    int m_curPw = 0, m_curPh = 0;
    float m_ptW = 0.f, m_ptH = 0.f;
    std::vector<Target> m_targets;
    Rect m_clip;
    bool m_clipped = false;
    std::vector<SDL_Vertex> m_verts;
    std::vector<int> m_indices;
    SDL_Texture* m_batchTex = nullptr;
    BlendMode m_batchBlend = BlendMode::Normal;
    Uint32 m_blendFormat = 0;         // the target format blendRow was checked against
    bool m_blendSame = false;         // and whether it gave SDL's pixels there
    Uint32 m_fadedFormat = 0;         // the same for blendRowFaded (pictures at an opacity)
    bool m_fadedSame = false;         // and its result
    SDL_Texture* m_scratch = nullptr; // the visible part of a stretched copy
    int m_scratchW = 0, m_scratchH = 0;
    unsigned m_scratchUse = 0;                  // the frame it was last needed
    int m_scratchNeedW = 0, m_scratchNeedH = 0; // the largest part asked since trimScratch
    std::vector<Tap> m_tapsX, m_tapsY;
    std::vector<signed char> m_clearRows; // per texel row of a stretch: wholly clear (1), not (0), unknown
    detail::StretchColumns m_columns;     // a smooth stretch's columns
    std::vector<int16_t> m_down;          // a stretched row's source rows mixed down
    std::vector<uint32_t> m_row;          // a stretched row blended straight into the target
    const detail::VisibleSpans* m_preparedSpans = nullptr; // of the copy preparedCopy last gave
    struct KnownSpans
    {
        unsigned version = 0;
        detail::VisibleSpans spans; // per texel row: where it is not clear
    };
    std::unordered_map<unsigned, KnownSpans> m_spansOf; // by picture serial, while it lives
    Uint32 m_solidFormat = 0;                           // the target format blendSolidRow was checked against
    bool m_solidSame = false;                           // and whether it gave SDL's pixels there
    struct SolidTexel
    {
        bool checked = false, solid = false;
        unsigned version = 0;
        uint32_t texel = 0;
    };
    std::unordered_map<unsigned, SolidTexel> m_solidTexels; // per small picture's serial, while it lives
    static constexpr unsigned kBaseSettleFrames = 30;
    std::vector<uint32_t> m_base; // the target's pixels after the quads m_baseOps
    std::vector<Op> m_baseOps;
    int m_baseW = 0, m_baseH = 0;
    Color4B m_baseClear;
    size_t m_baseWanted = 0;  // the next whole frame keeps the pixels of this many first quads
    size_t m_steadyQuads = 0; // first quads that stayed the same over the last frames
    unsigned m_steadyFrames = 0;
    long m_steadyPixels = 0; // redrawn over those frames
};

SdlRenderer* SdlRenderer::s_renderers = nullptr;

std::unique_ptr<Renderer> Renderer::create(Backend backend, int widthPoints, int heightPoints,
                                           float contentScale, const std::string& title)
{
    if (widthPoints <= 0 || heightPoints <= 0)
        return nullptr;
    if (contentScale <= 0.f)
        contentScale = 1.f;
    if (backend == Backend::Null)
    {
        auto r = std::make_unique<NullRenderer>(widthPoints, heightPoints, contentScale);
        detail::setLiveRendererId(r->id());
        return r;
    }
    auto r = std::make_unique<SdlRenderer>();
    if (!r->init(backend, widthPoints, heightPoints, contentScale, title))
        return nullptr;
    return r;
}

} // namespace eng
