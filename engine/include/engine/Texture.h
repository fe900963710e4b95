// Textures and the texture cache.
//
// A PNG file is checked when it loads (signature, header, every chunk's checksum, the end
// chunk) and decoded when it is first drawn or its pixels are asked for, so a screen
// starts without decoding what it does not show yet; other formats decode at once. The
// backend's copy (GPU or software surface) is made on first draw; after it a texture that
// came from a file keeps only its compressed bytes, never a second decoded copy, and
// decodes again on demand (a new renderer, getPixels). Textures made from pixels keep them.
// Ownership: TextureCache::addImage returns a texture owned by the cache (not
// autoreleased); sprites retain the textures they show, so purging the cache never frees
// a texture that is still on screen. A purge moves the cache's textures aside instead of
// forgetting them: the next addImage of the same unchanged file takes the same texture
// back without reading or decoding it again, textures on screen stay shared, and those
// nothing uses are freed when the screen changes (Director::replaceScene) or when more
// than the spare budget of them waits. Failure: null from addImage/create, reported with the
// reason (LoadReport); a picture whose pixels turn out undecodable later is reported the
// same way and draws nothing.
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
    // A PNG or JPEG file (already resolved or an "assets/..." path): PNG checked now and
    // decoded on first use, JPEG decoded now. Autoreleased; null with the reason in error
    // when it cannot be read or is damaged.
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
    // The decoded RGBA rows (top first), decoding now if needed and keeping them in memory
    // from then on; empty when they cannot be decoded.
    const std::vector<uint8_t>& getPixels() const;
    // A decoded copy for one use (tinted copies): out stays empty on failure. Keeps nothing.
    bool copyPixels(std::vector<uint8_t>& rgba) const;
    // Pixels held in system memory now (false once only the backend copy or the compressed
    // file remains).
    bool hasPixelsInMemory() const { return !m_pixels.empty(); }
    // The backend copy exists for the live renderer.
    bool hasBackendCopy() const;
    // Not yet decoded or uploaded anywhere (only the compressed file is held).
    bool isPending() const { return m_pixels.empty() && !m_handle && !m_encoded.empty() && !m_decodeFailed; }
    // Bytes this texture takes once shown (width x height x 4).
    size_t byteSize() const { return (size_t)m_width * m_height * 4; }

    // Backend-side handle (opaque), created on demand for the current renderer (decoding
    // first when needed); null when the pixels cannot be decoded.
    void* backendHandle(void* renderer, unsigned rendererId);
    // Drops the backend copy, e.g. when the pixels changed.
    void invalidateBackendCopy();
    // Lets the backend copy of a picture read from a file go while the picture stays the
    // same (the renderer draws it from copies of its own): the compressed file stays, and
    // the next backendHandle decodes it again. False (nothing freed) for a texture made
    // from pixels or one without a backend copy.
    bool releaseBackendCopy();
    // Unique per texture for the life of the process (pointers can be reused; this is not).
    unsigned serial() const { return m_serial; }
    // Counts changes of the pixels shown (a renderer that kept an old picture redraws).
    unsigned contentVersion() const { return m_contentVersion; }
    // The renderer's frame count when it was last asked to draw this texture.
    void markShown(unsigned frame) { m_shownFrame = frame; }
    unsigned shownFrame() const { return m_shownFrame; }

private:
    Texture2D();
    bool initWithRGBA(const uint8_t* rgba, int width, int height);
    // Decodes m_encoded into RGBA rows; logs once and remembers a failure.
    bool decodeInto(std::vector<uint8_t>& rgba) const;

    int m_width = 0;
    int m_height = 0;
    mutable std::vector<uint8_t> m_pixels;
    std::vector<uint8_t> m_encoded; // the PNG file, for textures decoded on demand
    mutable bool m_decodeFailed = false;
    std::string m_path;
    uint64_t m_fileStamp = 0; // size and modification time of the file when read
    unsigned m_serial = 0;
    unsigned m_contentVersion = 0;
    unsigned m_shownFrame = 0;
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

    // --- textures set aside by purges -------------------------------------------------------
    // Purged textures nothing uses are freed beyond this many bytes (decoded size), oldest
    // first. Default 16 MB.
    void setSpareBudget(size_t bytes);
    size_t getSpareBudget() const { return m_spareBudget; }
    size_t spareCount() const { return m_spares.size(); }
    // The screen changed: spares still in use go back into the cache, the rest are freed.
    void settleSpares();
    // Frees every spare (shutdown).
    void releaseSpares();

private:
    std::string keyFor(const std::string& path) const;
    void trimSpares();
    struct Spare
    {
        Texture2D* texture; // retained
        unsigned age;       // purge counter when set aside or last taken
    };
    std::map<std::string, Texture2D*> m_textures;
    std::map<std::string, Spare> m_spares;
    size_t m_spareBudget = 16u << 20;
    unsigned m_purges = 0;
};

// Checks a PNG file's structure without decoding it: signature, a sane header (each side
// 1 to 8192 pixels), every chunk's CRC, image data and the end chunk. On success gives
// the size; on failure a short reason.
bool checkPngStructure(const uint8_t* data, size_t size, int& width, int& height, std::string& reason);
// Decodes an image file into RGBA rows (top first). false when unreadable, with the reason in
// error when given.
bool loadImageRGBA(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                   std::string* error = nullptr);
// Writes RGBA rows (top first) as PNG or JPEG (quality 90), replacing path only once the
// whole picture is on disk (FileUtils::writeFileAtomically: no link followed, regular files
// only). false on any failure, with the reason in error when given.
bool saveImageRGBA(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format,
                   std::string* error = nullptr);

} // namespace eng
