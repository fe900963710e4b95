// Textures and the texture cache.
//
// A Texture2D keeps its decoded RGBA pixels and creates the backend's GPU/software copy
// lazily on first draw, so textures load (and tests run) without any renderer.
// Ownership: TextureCache::addImage returns a texture owned by the cache (not
// autoreleased); sprites retain the textures they show, so purging the cache never frees
// a texture that is still on screen. Failure: null from addImage/create, logged once per
// path on stderr.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng
{

enum class ImageFormat
{
    PNG,
    JPEG
};

class Texture2D : public Ref
{
public:
    // A texture from 8-bit RGBA pixels, row-major, top row first. Autoreleased, or null
    // for a zero size or a missing buffer.
    static Texture2D* createWithRGBA(const uint8_t* rgba, int width, int height);
    // Decodes a PNG or JPEG file (already resolved or an "assets/..." path). Autoreleased;
    // null with the reason in error when it cannot be read.
    static Texture2D* createWithFile(const std::string& path, std::string* error = nullptr);
    ~Texture2D() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    // Size in points: pixels divided by the Director's content scale factor.
    Size getContentSize() const;
    Size getContentSizeInPixels() const { return Size((float)m_width, (float)m_height); }
    const std::string& getPath() const { return m_path; }
    // RGBA of one pixel (x right, y down from the top row), for tests and hit checks.
    Color4B getPixel(int x, int y) const;
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }

    // Backend-side handle (opaque), created on demand for the current renderer.
    void* backendHandle(void* renderer, unsigned rendererId);
    // Drops the backend copy, e.g. when the pixels changed.
    void invalidateBackendCopy();
    // Unique per texture for the life of the process (pointers can be reused; this is not).
    unsigned serial() const { return m_serial; }

private:
    Texture2D();
    bool initWithRGBA(const uint8_t* rgba, int width, int height);

    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
    std::string m_path;
    unsigned m_serial = 0;
    void* m_handle = nullptr; // backend texture of renderer m_handleOwner
    unsigned m_handleOwner = 0;
    friend class TextureCache;
};

class TextureCache
{
public:
    static TextureCache* getInstance();
    // The cached texture for path, loading it on first use; null when it cannot be read.
    Texture2D* addImage(const std::string& path);
    // Registers an existing texture under key (retains it).
    void addTexture(Texture2D* texture, const std::string& key);
    Texture2D* textureForKey(const std::string& path) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    // Drops textures nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return m_textures.size(); }
    // Empties the shared cache (textures in use survive through their holders).
    static void purgeSharedTextureCache();

private:
    std::string keyFor(const std::string& path) const;
    std::map<std::string, Texture2D*> m_textures;
};

// Decodes an image file into RGBA rows (top first). false when unreadable, with the reason in
// error when given.
bool loadImageRGBA(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                   std::string* error = nullptr);
// Writes RGBA rows (top first) as PNG or JPEG (quality 90). false on any failure.
bool saveImageRGBA(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format);

} // namespace eng
