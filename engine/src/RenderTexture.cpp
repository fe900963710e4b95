// Off-screen render target with PNG/JPEG export.
#include "engine/RenderTexture.h"

#include <cctype>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"

namespace eng
{

// Draws into an off-screen target and keeps the result as RGBA bytes in memory, for reading
// pixels, saving an image or drawing as a quad. begin pushes a target on the Director's renderer;
// end reads its pixels into m_pixels and pops it, so the two calls must be paired. clear fills the
// same buffer without a renderer. New pixels mark the texture stale, and getTexture builds a new
// Texture2D when it is next asked for one.
RenderTexture* RenderTexture::create(int width, int height)
{
    auto* r = new RenderTexture();
    return autoreleaseIfInit(r, r->initWithSize(width, height));
}

bool RenderTexture::initWithSize(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    float s = Director::getInstance()->getContentScaleFactor();
    // Adding 0.5 rounds to the nearest pixel: 101 points at scale 1.5 give 151.5, stored as 152.
    m_pixelW = (int)(width * s + 0.5f);
    m_pixelH = (int)(height * s + 0.5f);
    setContentSize(Size((float)width, (float)height));
    return true;
}

RenderTexture::~RenderTexture()
{
    // Ends a pass still open, so that its target does not stay on the renderer's stack.
    if (m_active)
        end();
    if (m_texture)
        m_texture->release();
}

bool RenderTexture::begin()
{
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r || m_active || r->backend() == Backend::Null)
        return false;
    if (r->pushTarget(m_pixelW, m_pixelH) == 0)
        return false;
    m_active = true;
    return true;
}

bool RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    if (!begin())
        return false;
    // Clamps to 0..1 and rounds: 0.5 gives 127.5 + 0.5 = 128.
    auto byte = [](float v) { return (uint8_t)(v <= 0.f ? 0 : v >= 1.f ? 255 : (int)(v * 255.f + 0.5f)); };
    Director::getInstance()->getRenderer()->clearTarget(Color4B(byte(r), byte(g), byte(b), byte(a)));
    return true;
}

void RenderTexture::end()
{
    if (!m_active)
        return;
    Renderer* r = Director::getInstance()->getRenderer();
    m_active = false;
    if (!r)
        return;
    int w = 0, h = 0;
    // readPixels takes the current target, so it must run before popTarget. If it fails, both
    // flags keep their earlier values.
    if (r->readPixels(m_pixels, w, h))
    {
        m_hasContent = true;
        m_textureStale = true;
    }
    r->popTarget();
    markDirty();
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    auto byte = [](float v) { return (uint8_t)(v <= 0.f ? 0 : v >= 1.f ? 255 : (int)(v * 255.f + 0.5f)); };
    m_pixels.assign((size_t)m_pixelW * m_pixelH * 4, 0);
    for (size_t i = 0; i < m_pixels.size(); i += 4)
    {
        m_pixels[i] = byte(r);
        m_pixels[i + 1] = byte(g);
        m_pixels[i + 2] = byte(b);
        m_pixels[i + 3] = byte(a);
    }
    m_hasContent = true;
    m_textureStale = true;
    markDirty();
}

Color4B RenderTexture::getPixel(int x, int y) const
{
    if (m_pixels.empty() || x < 0 || y < 0 || x >= m_pixelW || y >= m_pixelH)
        return Color4B(0, 0, 0, 0);
    // Rows follow each other without padding, 4 bytes per pixel: in an image 100 pixels wide, (3,
    // 2) starts at byte (200 + 3) * 4 = 812.
    const uint8_t* p = &m_pixels[((size_t)y * m_pixelW + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

Texture2D* RenderTexture::getTexture()
{
    if (!m_hasContent || m_pixels.empty())
        return nullptr;
    if (m_textureStale || !m_texture)
    {
        Texture2D* t = Texture2D::createWithRGBA(m_pixels.data(), m_pixelW, m_pixelH);
        // The stale flag stays set here, so the next call tries again; until then the previous
        // texture, or null, is returned.
        if (!t)
            return m_texture;
        t->retain();
        if (m_texture)
            m_texture->release();
        m_texture = t;
        m_textureStale = false;
    }
    return m_texture;
}

bool RenderTexture::saveToFile(const std::string& path, ImageFormat format)
{
    if (!m_hasContent || m_pixels.empty() || path.empty())
        return false;
    std::string full =
        FileUtils::isAbsolutePath(path) ? path : FileUtils::getInstance()->getWritablePath() + path;
    return saveImageRGBA(full, m_pixels.data(), m_pixelW, m_pixelH, format);
}

bool RenderTexture::saveToFile(const std::string& path, bool useExtension)
{
    (void)useExtension;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    for (auto& ch : ext)
        ch = (char)std::tolower((unsigned char)ch);
    if (ext == "png")
        return saveToFile(path, ImageFormat::PNG);
    if (ext == "jpg" || ext == "jpeg")
        return saveToFile(path, ImageFormat::JPEG);
    return false;
}

void RenderTexture::draw(Renderer& renderer, const AffineTransform& world)
{
    Texture2D* t = getTexture();
    if (!t)
        return;
    uint8_t op = getDisplayedOpacity();
    Color3B c = getDisplayedColor();
    Color4B col(c.r, c.g, c.b, op);
    float w = m_contentSize.width, h = m_contentSize.height;
    Quad q;
    // The pixel rows run from the top down while y points up, so the bottom corners take v = 1 and
    // the top ones v = 0.
    q.bl = {world.apply(Vec2(0, 0)), col, 0, 1};
    q.br = {world.apply(Vec2(w, 0)), col, 1, 1};
    q.tl = {world.apply(Vec2(0, h)), col, 0, 0};
    q.tr = {world.apply(Vec2(w, h)), col, 1, 0};
    renderer.drawQuads(t, BlendMode::Normal, &q, 1);
}

} // namespace eng
