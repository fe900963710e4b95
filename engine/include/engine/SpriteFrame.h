// Sprite frames (a rectangle of a texture, maybe trimmed or rotated) and the sprite-frame
// cache that loads them from sprite-sheet property lists.
//
// Ownership: the cache retains its frames and each frame retains its texture; sprites
// retain the frame data they show through the texture. Failure: addSpriteFramesWithFile
// returns false (missing plist, missing texture, no "frames"); lookups return null.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng
{

class Texture2D;

class SpriteFrame : public Ref
{
public:
    // rect: the region in the texture in pixels, with the frame's own (unrotated) width
    // and height; rotated: stored turned 90 degrees clockwise, so it covers rect.h by
    // rect.w texels. offset: centre of the trimmed rect relative to the centre of the
    // original picture (y up). originalSize: the untrimmed picture. Autoreleased.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    // A frame covering a whole texture.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRectInPixels() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffsetInPixels() const { return m_offset; }
    const Size& getOriginalSizeInPixels() const { return m_originalSize; }
    // The same in points (divided by the content scale factor).
    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;

private:
    SpriteFrame() = default;
    Texture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

class SpriteFrameCache
{
public:
    static SpriteFrameCache* getInstance();
    // Loads every frame of a sheet. The texture is metadata/textureFileName (beside the
    // plist), or the plist's name with .png when that is missing. Loading a sheet twice
    // is cheap (already-known frames are kept). false when nothing could be loaded.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    // Same with an explicit texture file instead of the one the metadata names.
    bool addSpriteFramesWithFile(const std::string& plistPath, const std::string& textureFile);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when no frame has that name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    SpriteFrame* spriteFrameByName(const std::string& name) const { return getSpriteFrameByName(name); }
    // Frame names a loaded sheet brought in, in byte-wise order (empty if not loaded).
    std::vector<std::string> getFrameNamesOfFile(const std::string& plistPath) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plistPath);
    // Drops frames nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t size() const { return m_frames.size(); }
    static void purgeSharedSpriteFrameCache();

private:
    std::map<std::string, SpriteFrame*> m_frames;
    std::map<std::string, std::vector<std::string>> m_framesOfFile; // resolved plist -> names
};

} // namespace eng
