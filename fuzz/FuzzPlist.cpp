// Fuzzes the property-list reader (XML and binary) the way the game uses it: the bytes are
// parsed, then read from a file as a sprite sheet (over a real picture, its frames made into
// sprites) and as a particle file whose emitter runs a few frames.

#include "FuzzCommon.h"

#include "engine/ParticleSystem.h"
#include "engine/PropertyList.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_ready = []
    {
        // The picture a sheet without a texture name falls back to, and one it may name.
        std::vector<uint8_t> px(32 * 32 * 4, 200);
        eng::saveImageRGBA(fuzz::ScratchDir() + "sheet.png", px.data(), 32, 32, eng::ImageFormat::PNG);
        eng::saveImageRGBA(fuzz::ScratchDir() + "dot.png", px.data(), 4, 4, eng::ImageFormat::PNG);
        return true;
    }();
    (void)s_ready;

    std::vector<unsigned char> bytes(data, data + size);
    eng::PlistValue value;
    std::string error;
    eng::PlistValue::parse(bytes, value, &error);

    const std::string path = fuzz::ScratchDir() + "sheet.plist";
    fuzz::WriteFile(path, data, size);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    if (frames->addSpriteFramesWithFile(path))
    {
        for (const std::string& name : frames->getFrameNamesOfFile(path))
            eng::Sprite::createWithSpriteFrameName(name);
        frames->removeSpriteFramesFromFile(path);
    }
    if (eng::ParticleSystem* emitter = eng::ParticleSystem::create(path))
    {
        for (int i = 0; i < 8; ++i)
            emitter->update(0.1f);
    }
    eng::AutoreleasePool::getInstance()->clear();
    frames->removeSpriteFrames();
    eng::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
