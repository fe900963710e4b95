// Sprite factories of the library.

#include "KvSprite.h"

#include "KvScreen.h"
#include "VeRev.h"

#include "engine/Texture.h"

using namespace VeRev;

static const char* kWhitePixelKey = "kv:white_pixel";

eng::Texture2D* CKvSprite::WhitePixelTexture()
{
    eng::TextureCache* cache = eng::TextureCache::getInstance();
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
    sprite = eng::autoreleaseIfInit(sprite, texture && sprite->initWithTexture(texture));
    if (!sprite)
        return nullptr;
    float w = scaleCommon ? static_cast<float>(width) * g_fCommonScaleX : static_cast<float>(width);
    float h = scaleCommon ? static_cast<float>(height) * g_fCommonScaleY : static_cast<float>(height);
    // Stretch the texture to the rectangle through the scale, leaving the content size at
    // the texture's, so the drawn area is exactly w by h points.
    eng::Size texSize = sprite->getContentSize();
    sprite->setScaleX(texSize.width > 0.f ? w / texSize.width : 0.f);
    sprite->setScaleY(texSize.height > 0.f ? h / texSize.height : 0.f);
    sprite->setColor(eng::Color3B(r, g, b));
    sprite->setOpacity(alpha);
    KvSetNodePosAnchor(sprite, x, y, 0.0f, 1.0f);
    return sprite;
}

CKvSprite* CKvSprite::create(const char* file)
{
    KvSetLastError(0, nullptr);
    CKvSprite* sprite = new CKvSprite();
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
