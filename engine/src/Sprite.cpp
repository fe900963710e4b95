// Sprites: one textured, tinted quad from a texture or a sprite frame.
#include "engine/Sprite.h"

#include <utility>

#include "Internal.h"
#include "engine/LoadReport.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace eng
{

namespace
{
// Builds a sprite's state from a texture, a rectangle or a sprite frame and draws it as one quad.
// Nearly every change of picture ends in applyFrame(), which keeps the region in pixels and
// derives from it the point rectangles and content size; draw() then turns the pixel region into
// texture coordinates and the point rectangle into transformed corners. Pixels become points by
// dividing by the director's content scale factor. The sprite holds its own references to its
// texture and to the frame last set.
float pxToPt()
{
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0.f ? 1.f / s : 1.f;
}
} // namespace

Sprite* Sprite::create()
{
    auto* s = new Sprite();
    return autoreleaseIfInit(s, s->init());
}

Sprite* Sprite::create(const std::string& file)
{
    auto* s = new Sprite();
    return autoreleaseIfInit(s, s->initWithFile(file));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect)
{
    auto* s = new Sprite();
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    return autoreleaseIfInit(s, t && s->initWithTexture(t, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    auto* s = new Sprite();
    return autoreleaseIfInit(s, s->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect)
{
    auto* s = new Sprite();
    return autoreleaseIfInit(s, s->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    auto* s = new Sprite();
    return autoreleaseIfInit(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    auto* s = new Sprite();
    return autoreleaseIfInit(s, s->initWithSpriteFrameName(name));
}

// setDisplayFrame() and applyFrame() take separate references, one on the frame and one on the
// texture, so both are given back.
Sprite::~Sprite()
{
    if (m_frame)
        m_frame->release();
    if (m_texture)
        m_texture->release();
}

bool Sprite::init()
{
    m_anchor = Vec2(0.5f, 0.5f);
    return true;
}

bool Sprite::initWithFile(const std::string& file)
{
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    return t && initWithTexture(t);
}

// The overload called here takes points and scales them back to pixels, so the size is converted
// first: at scale 2 a 64x32 pixel texture is passed as 32x16 points.
bool Sprite::initWithTexture(Texture2D* texture)
{
    if (!texture)
        return false;
    Size px = texture->getContentSizeInPixels();
    float k = pxToPt();
    return initWithTexture(texture, Rect(0, 0, px.width * k, px.height * k));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rectInPoints)
{
    if (!texture || !init())
        return false;
    float s = Director::getInstance()->getContentScaleFactor();
    Rect px(rectInPoints.origin.x * s, rectInPoints.origin.y * s, rectInPoints.size.width * s,
            rectInPoints.size.height * s);
    // A plain rectangle is treated as an untrimmed frame, with no offset and an original size
    // equal to the region itself.
    applyFrame(texture, px, false, Vec2(), px.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame || !init())
        return false;
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name)
{
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f)
    {
        reportLoadFailure("sprite frame", name, "no such frame in the loaded sprite sheets");
        return false;
    }
    return initWithSpriteFrame(f);
}

void Sprite::applyFrame(Texture2D* texture, const Rect& rectPx, bool rotated, const Vec2& offsetPx,
                        const Size& originalPx)
{
    if (texture != m_texture)
    {
        // The new texture is retained before the old one is released, so it is already held if
        // that release frees other objects.
        if (texture)
            texture->retain();
        if (m_texture)
            m_texture->release();
        m_texture = texture;
    }
    float k = pxToPt();
    m_rectPx = rectPx;
    m_rect = Rect(rectPx.origin.x * k, rectPx.origin.y * k, rectPx.size.width * k, rectPx.size.height * k);
    m_rectRotated = rotated;
    m_offsetPx = offsetPx;
    m_originalPx = originalPx;
    Size orig(originalPx.width * k, originalPx.height * k);
    float w = rectPx.size.width * k, h = rectPx.size.height * k;
    // The region is centred in the original, untrimmed size and then moved by the offset. With k
    // 0.5, original 100x80, region 60x40 and offset (10, -5) pixels, the quad is 30x20 points at
    // (15, 7.5) inside a 50x40 content size.
    m_quadRect =
        Rect((orig.width - w) * 0.5f + offsetPx.x * k, (orig.height - h) * 0.5f + offsetPx.y * k, w, h);
    setContentSize(orig);
    markDirty();
}

void Sprite::setTexture(Texture2D* texture)
{
    if (!texture)
    {
        // Only the texture goes; the rectangles and content size stay as they were, and draw()
        // returns early until a texture is set again.
        if (m_texture)
            m_texture->release();
        m_texture = nullptr;
        markDirty();
        return;
    }
    Size px = texture->getContentSizeInPixels();
    applyFrame(texture, Rect(0, 0, px.width, px.height), false, Vec2(), px);
}

// Keeps the current texture but drops the rotation and offset of the frame shown before. The
// content size becomes that of the rectangle.
void Sprite::setTextureRect(const Rect& rectInPoints)
{
    float s = Director::getInstance()->getContentScaleFactor();
    Rect px(rectInPoints.origin.x * s, rectInPoints.origin.y * s, rectInPoints.size.width * s,
            rectInPoints.size.height * s);
    applyFrame(m_texture, px, false, Vec2(), px.size);
}

void Sprite::setDisplayFrame(SpriteFrame* frame)
{
    if (!frame)
        return;
    if (frame != m_frame)
    {
        frame->retain();
        if (m_frame)
            m_frame->release();
        m_frame = frame;
    }
    // Applied even when the frame is the one already held, because setTexture() or
    // setTextureRect() may have changed the picture since without touching m_frame.
    applyFrame(frame->getTexture(), frame->getRectInPixels(), frame->isRotated(), frame->getOffsetInPixels(),
               frame->getOriginalSizeInPixels());
}

// Builds a new autoreleased frame from the current state on each call, so its pointer differs from
// the one passed to setDisplayFrame(). The result is null when there is no texture.
SpriteFrame* Sprite::displayFrame() const
{
    return SpriteFrame::create(m_texture, m_rectPx, m_rectRotated, m_offsetPx, m_originalPx);
}

// Compares by content and not by pointer, so a frame returned by displayFrame() matches too.
// Offset and original size play no part.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    return frame && frame->getTexture() == m_texture && frame->getRectInPixels() == m_rectPx &&
           frame->isRotated() == m_rectRotated;
}

// The rectangles are not touched by a flip; draw() swaps texture corners instead, so marking the
// sprite dirty is enough.
void Sprite::setFlipX(bool flip)
{
    if (flip != m_flipX)
    {
        m_flipX = flip;
        markDirty();
    }
}

void Sprite::setFlipY(bool flip)
{
    if (flip != m_flipY)
    {
        m_flipY = flip;
        markDirty();
    }
}

void Sprite::setBlendMode(BlendMode mode)
{
    if (mode != m_blend)
    {
        m_blend = mode;
        markDirty();
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world)
{
    if (!m_texture)
        return;
    uint8_t op = getDisplayedOpacity();
    // Fully transparent or empty quads never reach the renderer.
    if (op == 0 || m_quadRect.size.width <= 0.f || m_quadRect.size.height <= 0.f)
        return;
    Color3B c = getDisplayedColor();
    Color4B col(c.r, c.g, c.b, op);

    float tw = (float)m_texture->getPixelsWide(), th = (float)m_texture->getPixelsHigh();
    float rx = m_rectPx.origin.x, ry = m_rectPx.origin.y;
    float rw = m_rectPx.size.width, rh = m_rectPx.size.height;
    // Texture coordinates of the sprite's corners (v down from the top row).
    float blU, blV, brU, brV, tlU, tlV, trU, trV;
    if (!m_rectRotated)
    {
        float u0 = rx / tw, u1 = (rx + rw) / tw, v0 = ry / th, v1 = (ry + rh) / th;
        blU = u0;
        blV = v1;
        brU = u1;
        brV = v1;
        tlU = u0;
        tlV = v0;
        trU = u1;
        trV = v0;
    }
    else
    {
        // Stored turned 90 degrees clockwise: the region is rh wide and rw tall.
        float u0 = rx / tw, u1 = (rx + rh) / tw, v0 = ry / th, v1 = (ry + rw) / th;
        // The picture's top edge runs down the right side of the region. For a 30x20 picture
        // stored at the origin of a 100x100 texture, u spans 0 to 0.2 and v 0 to 0.3: top left is
        // (0.2, 0), top right (0.2, 0.3) and bottom left (0, 0).
        tlU = u1;
        tlV = v0;
        trU = u1;
        trV = v1;
        brU = u0;
        brV = v1;
        blU = u0;
        blV = v0;
    }
    if (m_flipX)
    {
        // Whole corners are swapped, u and v together, because in a rotated frame the left and
        // right corners differ in v rather than in u.
        std::swap(blU, brU);
        std::swap(blV, brV);
        std::swap(tlU, trU);
        std::swap(tlV, trV);
    }
    if (m_flipY)
    {
        std::swap(blU, tlU);
        std::swap(blV, tlV);
        std::swap(brU, trU);
        std::swap(brV, trV);
    }
    // Positions have y growing upwards, so the bottom corners use the minimum y while their
    // texture v comes from the lower edge of the picture.
    float x0 = m_quadRect.getMinX(), x1 = m_quadRect.getMaxX();
    float y0 = m_quadRect.getMinY(), y1 = m_quadRect.getMaxY();
    Quad q;
    q.bl = {world.apply(Vec2(x0, y0)), col, blU, blV};
    q.br = {world.apply(Vec2(x1, y0)), col, brU, brV};
    q.tl = {world.apply(Vec2(x0, y1)), col, tlU, tlV};
    q.tr = {world.apply(Vec2(x1, y1)), col, trU, trV};
    renderer.drawQuads(m_texture, m_blend, &q, 1);
}

} // namespace eng
