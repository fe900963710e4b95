// Sprite factories of the library.

#include "KvSprite.h"

#include "KvScreen.h"
#include "VeRev.h"

#include "engine/Renderer.h"
#include "engine/Texture.h"

using namespace VeRev;

// Builds sprites from a colour, a file, a cached frame or a texture, and draws the solid
// rectangles itself. A rectangle uses a small white texture shared through the texture cache, so
// its colour comes from the vertex tint and its extent from the content size. The file and frame
// factories reset the last error before loading, so a code found afterwards belongs to that load.
static const char* kWhitePixelKey = "kv:white_pixel";

eng::Texture2D* CKvSprite::WhitePixelTexture()
{
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    // The cache is asked on each call instead of keeping a pointer here, so a texture dropped from
    // the cache is simply built again.
    if (eng::Texture2D* texture = cache->textureForKey(kWhitePixelKey))
        return texture;
    // A 2 by 2 block, so a stretched rectangle samples white right to its edges.
    const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255};
    eng::Texture2D* texture = eng::Texture2D::createWithRGBA(white, 2, 2);
    if (texture)
        cache->addTexture(texture, kWhitePixelKey);
    return texture;
}

CKvSprite* CKvSprite::create(int x, int y, int width, int height, unsigned char r, unsigned char g,
                             unsigned char b, unsigned char alpha, bool scaleCommon)
{
    eng::Texture2D* texture = WhitePixelTexture();
    CKvSprite* sprite = new CKvSprite();
    // A missing texture short-circuits to false, and the null result is caught below before the
    // sprite is touched.
    sprite = eng::autoreleaseIfInit(sprite, texture && sprite->initWithTexture(texture));
    if (!sprite)
        return nullptr;
    // For example, a width of 100 at a common scale of 1.5 gives a content width of 150.
    float w = scaleCommon ? static_cast<float>(width) * g_fCommonScaleX : static_cast<float>(width);
    float h = scaleCommon ? static_cast<float>(height) * g_fCommonScaleY : static_cast<float>(height);
    sprite->m_bSolidRect = true;
    sprite->setContentSize(eng::Size(w, h));
    sprite->setColor(eng::Color3B(r, g, b));
    sprite->setOpacity(alpha);
    KvSetNodePosAnchor(sprite, x, y, 0.0f, 1.0f);
    return sprite;
}

CKvSprite* CKvSprite::create(const char* file)
{
    KvSetLastError(0, nullptr);
    CKvSprite* sprite = new CKvSprite();
    // The test on file comes first, so a null name takes the same path as a failed load and sets
    // code 1.
    sprite = eng::autoreleaseIfInit(sprite, file && sprite->initWithFile(file));
    if (!sprite)
        KvSetLastError(1, file);
    return sprite;
}

CKvSprite* CKvSprite::createWithSpriteFrameName(const char* name)
{
    KvSetLastError(0, nullptr);
    CKvSprite* sprite = new CKvSprite();
    sprite = eng::autoreleaseIfInit(sprite, name && sprite->initWithSpriteFrameName(name));
    if (!sprite)
        KvSetLastError(1, name);
    return sprite;
}

CKvSprite* CKvSprite::createWithTexture(eng::Texture2D* texture)
{
    CKvSprite* sprite = new CKvSprite();
    return eng::autoreleaseIfInit(sprite, texture && sprite->initWithTexture(texture));
}

void CKvSprite::draw(eng::Renderer& renderer, const eng::AffineTransform& world)
{
    if (!m_bSolidRect)
    {
        eng::Sprite::draw(renderer, world);
        return;
    }
    uint8_t opacity = getDisplayedOpacity();
    const eng::Size& size = getContentSize();
    if (!m_texture || opacity == 0 || size.width <= 0.f || size.height <= 0.f)
        return;
    eng::Color3B c = getDisplayedColor();
    eng::Color4B colour(c.r, c.g, c.b, opacity);
    // The whole white texture, so every sample is white whatever the stretch.
    eng::Quad q;
    // Each corner goes through the world transform, so rotation and scale apply. Texture v runs
    // against y: the bottom corners take 1 and the top corners 0.
    q.bl = {world.apply(eng::Vec2(0.f, 0.f)), colour, 0.f, 1.f};
    q.br = {world.apply(eng::Vec2(size.width, 0.f)), colour, 1.f, 1.f};
    q.tl = {world.apply(eng::Vec2(0.f, size.height)), colour, 0.f, 0.f};
    q.tr = {world.apply(eng::Vec2(size.width, size.height)), colour, 1.f, 0.f};
    renderer.drawQuads(m_texture, getBlendMode(), &q, 1);
}
