// Textures (PNG decoded on first use, one copy in memory: the backend's once drawn) and
// their cache with the spares that purges set aside.
// Depends on SDL2_image for decoding and encoding, zlib for PNG checksums, FileUtils for
// finding files.
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <set>

#include <sys/stat.h>

#include "Internal.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LoadReport.h"
#include "engine/Renderer.h"

namespace eng
{

namespace detail
{

// A texture's backend handle counts as usable only while its stored owner equals this id. Changing
// the id therefore makes all handles of the former renderer stale at once, without visiting the
// textures.
static unsigned s_liveRenderer = 0;
unsigned liveRendererId()
{
    return s_liveRenderer;
}
void setLiveRendererId(unsigned id)
{
    s_liveRenderer = id;
}

// A plain pointer pair, not a std::function: textures freed by other statics at exit must
// not call a hook already destroyed.
static void (*s_textureGone)(void*, unsigned) = nullptr;
static void* s_textureGoneContext = nullptr;
// There is one hook at a time: a new call replaces the former hook and its context, and a null
// hook turns the notice off.
void setTextureGoneHook(void (*hook)(void* context, unsigned serial), void* context)
{
    s_textureGone = hook;
    s_textureGoneContext = context;
}
void textureGone(unsigned serial)
{
    if (s_textureGone)
        s_textureGone(s_textureGoneContext, serial);
}

// A name that FileUtils cannot resolve is returned as it came, so the cache still gets a usable
// key and the later read can report the failure.
std::string resolvePath(const std::string& path)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

// The slash stays on the result: "a/b/c.png" gives "a/b/", and a bare file name gives an empty
// string.
std::string directoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// References waiting in the autorelease pool are taken off first, then one is allowed for the
// cache or the spares. A freshly loaded picture has a count of 2 with 1 pending, which leaves 1,
// so nobody else holds it; one further retain makes it 2 and the answer true.
bool isHeldBeyondCache(const Ref* object)
{
    return object->getReferenceCount() - AutoreleasePool::getInstance()->countOf(object) > 1;
}

// While a scene is running, removeAllTextures sets pictures aside as spares; without one it frees
// them right away.
bool sparesSettleLater()
{
    return Director::getInstance()->getRunningScene() != nullptr;
}

uint64_t fileStamp(const std::string& path)
{
    return FileUtils::getInstance()->getFileStamp(path);
}

} // namespace detail

namespace
{

// The longest side accepted, in pixels, checked for PNG headers and for other pictures after
// decoding.
constexpr int kMaxTextureSide = 8192;
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores its numbers with the highest byte first. Reading byte by byte works at any alignment
// and on any host order: 00 00 01 00 gives 256.
uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

bool isPng(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
}

// Decodes an encoded picture into a surface of the given format; null on failure.
SDL_Surface* decodeSurface(const uint8_t* data, size_t size, uint32_t format)
{
    // SDL takes the length as an int, so a larger size has to be refused before the cast.
    if (!data || size == 0 || size > (size_t)INT32_MAX)
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, (int)size);
    if (!rw)
        return nullptr;
    // The 1 makes SDL_image close the stream, also when loading fails, so it must not be closed
    // again here.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded)
        return nullptr;
    // Either way the caller owns the surface that is returned and has to free it.
    if (loaded->format->format == format)
        return loaded;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, format, 0);
    SDL_FreeSurface(loaded);
    return conv;
}

bool surfaceToRGBA(SDL_Surface* conv, std::vector<uint8_t>& rgba, int& width, int& height);

// An encoded picture into 32-bit pixels: PNG files through the fast decoder, the rest (and
// the rare PNG it leaves aside) through SDL_image. False when it cannot be decoded.
bool decodePixels(const uint8_t* data, size_t size, detail::PixelOrder order, std::vector<uint8_t>& out,
                  int& width, int& height)
{
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0)
    {
        // Only Unsupported goes on to SDL_image. Any other result is final, so a PNG the fast
        // decoder finds broken is not tried a second time.
        detail::PngResult r = detail::decodePng(data, size, order, out, width, height);
        if (r != detail::PngResult::Unsupported)
            return r == detail::PngResult::Decoded;
    }
    const uint32_t format =
        order == detail::PixelOrder::ARGB8888 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
    SDL_Surface* conv = decodeSurface(data, size, format);
    if (!conv)
        return false;
    bool ok = surfaceToRGBA(conv, out, width, height); // a plain copy of the rows in either order
    SDL_FreeSurface(conv);
    return ok;
}

bool surfaceToRGBA(SDL_Surface* conv, std::vector<uint8_t>& rgba, int& width, int& height)
{
    width = conv->w;
    height = conv->h;
    // The output rows are packed without padding, four bytes to a pixel; the size_t cast keeps the
    // product from overflowing int.
    rgba.resize((size_t)width * height * 4);
    SDL_LockSurface(conv);
    // Rows are copied one at a time because the surface's pitch may be larger than width * 4.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[(size_t)y * width * 4], (const uint8_t*)conv->pixels + (size_t)y * conv->pitch,
                    (size_t)width * 4);
    SDL_UnlockSurface(conv);
    return width > 0 && height > 0;
}

bool isUsed(const Texture2D* t)
{
    return detail::isHeldBeyondCache(t);
}

} // namespace

// Walks the chunks and checks their lengths and checksums without inflating any pixels, so a
// damaged file is caught at load time while decoding can wait. Width and height are set from the
// header and may already be filled in when a later chunk fails; reason is set on every failure.
bool checkPngStructure(const uint8_t* data, size_t size, int& width, int& height, std::string& reason)
{
    if (!data || size < 8 || std::memcmp(data, kPngSignature, 8) != 0)
    {
        reason = "not a PNG file";
        return false;
    }
    size_t at = 8;
    bool header = false, pixels = false;
    // A chunk takes 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the
    // checksum.
    while (at + 12 <= size)
    {
        const uint32_t length = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        // The loop condition guarantees that size - at - 12 does not go below zero. Comparing this
        // way also avoids adding a huge length from the file to the offset, which could wrap where
        // size_t is 32 bits.
        if (length > size - at - 12)
        {
            reason = "cut short";
            return false;
        }
        const uint32_t crc = bigEndian32(data + at + 8 + length);
        // The checksum covers the type and the data but not the length field, hence the start at
        // type and the 4 extra bytes.
        if ((uint32_t)crc32(crc32(0L, Z_NULL, 0), type, length + 4) != crc)
        {
            reason = "damaged (checksum)";
            return false;
        }
        if (!header)
        {
            // The first chunk has to be the header, with its fixed 13 bytes, before anything else
            // is looked at.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13)
            {
                reason = "no header";
                return false;
            }
            const uint32_t w = bigEndian32(type + 4), h = bigEndian32(type + 8);
            // The sides are compared while still unsigned, so values that would turn negative as
            // int are refused too.
            if (w == 0 || h == 0 || w > (uint32_t)kMaxTextureSide || h > (uint32_t)kMaxTextureSide)
            {
                reason = "size " + std::to_string(w) + " x " + std::to_string(h) + " out of range";
                return false;
            }
            width = (int)w;
            height = (int)h;
            header = true;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0)
        {
            pixels = true;
        }
        else if (std::memcmp(type, "IEND", 4) == 0)
        {
            // The walk ends at IEND, and bytes after it are not examined. Without a single IDAT
            // chunk before it the file is refused.
            if (!pixels)
                reason = "no image data";
            return pixels;
        }
        // The 13-byte header chunk at offset 8, for instance, is followed by the next chunk at 8 +
        // 12 + 13 = 33.
        at += 12 + (size_t)length;
    }
    // The data ran out before an IEND chunk was met.
    reason = "cut short";
    return false;
}

// The bytes of a picture file; false with the reason when there are none to decode.
bool readPicture(const std::string& path, std::vector<uint8_t>& bytes, std::string& why)
{
    if (path.empty())
        return (why = "no file named"), false;
    if (!FileUtils::getInstance()->getFileData(path, bytes, &why))
        return false;
    if (bytes.empty())
        return (why = "the file is empty"), false;
    if (bytes.size() > 0x7FFFFFFF)
        return (why = "the file is too large"), false;
    return true;
}

// Reads SDL_image's last error, so it has to be called straight after the failed decode, before
// another call can replace the message.
std::string undecodable()
{
    return std::string("not a picture that can be read (") + IMG_GetError() + ")";
}

// Decodes at once and leaves the texture cache alone. The error string is optional and is written
// only on failure.
bool loadImageRGBA(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                   std::string* error)
{
    std::vector<unsigned char> bytes;
    std::string why;
    if (!readPicture(path, bytes, why))
    {
        if (error)
            *error = why;
        return false;
    }
    const bool ok = decodePixels(bytes.data(), bytes.size(), detail::PixelOrder::RGBA32, rgba, width, height);
    if (!ok && error)
        *error = undecodable();
    return ok;
}

// An SDL stream that appends what is written to a byte vector: the encoder writes into
// memory, and the file is written in one checked step (SDL's file stream does not report
// every failed write, so a full disk left an empty picture that was called saved).
static SDL_RWops* openMemoryWriter(std::vector<uint8_t>& out)
{
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The stream only borrows the vector, which must outlive it.
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* self) -> Sint64
    { return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1)->size()); };
    // Nothing is moved: every seek answers with the end of the data, as writes can only append.
    rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64
    { return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1)->size()); };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    // The result is the number of items, not bytes, as SDL expects from a write callback.
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t
    {
        auto* bytes = static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1);
        const auto* p = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size * count);
        return count;
    };
    // Frees the stream alone; the encoded bytes stay with the caller, who reads them after the
    // close.
    rw->close = [](SDL_RWops* self) -> int
    {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

bool saveImageRGBA(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format,
                   std::string* error)
{
    auto fail = [error](const std::string& reason)
    {
        if (error)
            *error = reason;
        return false;
    };
    if (!rgba || width <= 0 || height <= 0 || path.empty())
        return fail("no picture or no name");
    // The surface points at the caller's pixels without copying them, and freeing it leaves them
    // in place.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom((void*)rgba, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return fail(SDL_GetError());
    std::vector<uint8_t> encoded;
    SDL_RWops* out = openMemoryWriter(encoded);
    int rc = -1;
    if (out && format == ImageFormat::PNG)
    {
        rc = IMG_SavePNG_RW(s, out, 1);
    }
    else if (out)
    {
        // JPEG has no alpha: flatten onto an opaque RGB surface first.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        // The stream is closed exactly once on both paths: by the encoder through its argument 1,
        // or by hand when the conversion gave no surface.
        rc = rgb ? IMG_SaveJPG_RW(rgb, out, 1, 90) : (SDL_RWclose(out), -1);
        if (rgb)
            SDL_FreeSurface(rgb);
    }
    SDL_FreeSurface(s);
    // rc is still -1 when the stream could not be made, so that case ends here as well.
    if (rc != 0 || encoded.empty())
        return fail(std::string("cannot encode the picture: ") + SDL_GetError());
    return FileUtils::writeFileAtomically(path, encoded.data(), encoded.size(), error);
}

// --- Texture2D -----------------------------------------------------------------------------

static unsigned s_nextTextureSerial = 1;

// Serials count up from 1, and the destructor passes the number to the texture-gone hook.
Texture2D::Texture2D() : m_serial(s_nextTextureSerial++) {}

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height)
{
    auto* t = new Texture2D();
    return autoreleaseIfInit(t, t->initWithRGBA(rgba, width, height));
}

// A PNG is only checked here: its compressed bytes are kept, and decoding waits for getPixels,
// copyPixels or backendHandle. Other formats are decoded now, since there is no structure check
// for them. The result is autoreleased, so a caller who wants to keep it must retain it.
Texture2D* Texture2D::createWithFile(const std::string& path, std::string* error)
{
    auto fail = [error](const std::string& reason) -> Texture2D*
    {
        if (error)
            *error = reason;
        return nullptr;
    };
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readPicture(path, bytes, why))
        return fail(why);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (isPng(bytes))
    {
        if (!checkPngStructure(bytes.data(), bytes.size(), w, h, why))
            return fail("a damaged PNG picture (" + why + ")");
    }
    else
    {
        bool ok = decodePixels(bytes.data(), bytes.size(), detail::PixelOrder::RGBA32, px, w, h);
        if (!ok)
            return fail(undecodable());
        if (w > kMaxTextureSide || h > kMaxTextureSide)
            return fail("the picture is too large");
        // Empty encoded bytes mark the pixels as the only source of this picture, which later
        // keeps them from being dropped.
        bytes.clear();
        bytes.shrink_to_fit();
    }
    auto* t = new Texture2D();
    t->m_width = w;
    t->m_height = h;
    // Swapping hands the buffers over without a copy. Exactly one of the two is filled: the
    // encoded bytes for a PNG, the pixels for the rest.
    t->m_pixels.swap(px);
    t->m_encoded.swap(bytes);
    t->m_path = path;
    // addImage compares this stamp with the file's current one before it reuses a spare.
    t->m_fileStamp = detail::fileStamp(FileUtils::getInstance()->fullPathForFilename(path));
    t->autorelease();
    return t;
}

// The pixels are copied, so the caller may free its buffer. No encoded bytes exist for such a
// texture, so these pixels stay in memory even after the backend has its own copy.
bool Texture2D::initWithRGBA(const uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0)
        return false;
    m_width = width;
    m_height = height;
    m_pixels.assign(rgba, rgba + (size_t)width * height * 4);
    return true;
}

Texture2D::~Texture2D()
{
    // The backend copy goes first, then the hook hears the serial of a texture that can no longer
    // be drawn.
    invalidateBackendCopy();
    detail::textureGone(m_serial);
}

Size Texture2D::getContentSize() const
{
    // The size is in points, not pixels: 200 pixels at a scale factor of 2 give 100. A factor of
    // zero or less counts as 1, which avoids dividing by it.
    float s = Director::getInstance()->getContentScaleFactor();
    if (s <= 0.f)
        s = 1.f;
    return Size(m_width / s, m_height / s);
}

// The first failure is remembered, so the report is made once and later calls return false without
// decoding again. On failure the output is left empty.
bool Texture2D::decodeInto(std::vector<uint8_t>& rgba) const
{
    rgba.clear();
    if (m_decodeFailed || m_encoded.empty())
        return false;
    int w = 0, h = 0;
    // m_width and m_height were taken from the header at load time, so the decoded picture has to
    // agree with them or the indexing elsewhere would be wrong.
    bool ok = decodePixels(m_encoded.data(), m_encoded.size(), detail::PixelOrder::RGBA32, rgba, w, h) &&
              w == m_width && h == m_height;
    if (!ok)
    {
        rgba.clear();
        m_decodeFailed = true;
        reportLoadFailure("picture", m_path, "its image data is damaged");
    }
    return ok;
}

// The decoded pixels stay in the texture after the first call, and the result is empty when
// decoding fails. The reference is to a member that backendHandle may empty for a file texture, so
// it should not be held across a draw.
const std::vector<uint8_t>& Texture2D::getPixels() const
{
    if (m_pixels.empty())
        decodeInto(m_pixels);
    return m_pixels;
}

// A file texture without pixels is decoded straight into the caller's vector, so unlike getPixels
// this leaves no decoded copy in the texture.
bool Texture2D::copyPixels(std::vector<uint8_t>& rgba) const
{
    if (!m_pixels.empty())
    {
        rgba = m_pixels;
        return true;
    }
    return decodeInto(rgba);
}

// A handle left from a former renderer does not count, even though it is not null.
bool Texture2D::hasBackendCopy() const
{
    return m_handle && m_handleOwner == detail::liveRendererId();
}

Color4B Texture2D::getPixel(int x, int y) const
{
    // getPixels comes last in the condition, so a position outside the picture never causes a
    // decode; for one inside, it fills m_pixels, which is read directly below. Both failures give
    // transparent black.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || getPixels().empty())
        return Color4B(0, 0, 0, 0);
    const uint8_t* p = &m_pixels[((size_t)y * m_width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

// Returns the texture for this renderer, making it on first use and again whenever the renderer id
// changes. There are three ways to fill it: from pixels already in memory, by decoding a PNG
// directly into the locked texture, or by decoding into a temporary buffer.
void* Texture2D::backendHandle(void* renderer, unsigned rendererId)
{
    if (m_handle && m_handleOwner == rendererId)
        return m_handle;
    if (m_handle && m_handleOwner != rendererId)
    {
        // Made by a renderer that is gone (SDL freed it with the renderer).
        m_handle = nullptr;
    }
    // With no renderer, no pixels and nothing decodable, this returns before an SDL texture is
    // created. A picture that failed once ends here on each later draw.
    if (!renderer || (m_pixels.empty() && (m_encoded.empty() || m_decodeFailed)))
        return nullptr;
    SDL_Renderer* r = (SDL_Renderer*)renderer;
    const bool fromFile = m_pixels.empty();
    int w = 0, h = 0;
    // A software renderer's texture is plain memory: a PNG decodes straight into it.
    SDL_RendererInfo info;
    const bool software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // pngSize also decides whether the fast decoder can take this PNG; if not, the decode goes
    // through decodePixels with its fallback.
    const bool direct =
        fromFile && software &&
        detail::pngSize(m_encoded.data(), m_encoded.size(), w, h) == detail::PngResult::Decoded;
    // ARGB8888 is the software renderer's surface format: blits then need no conversion.
    // There a streaming texture is the same plain memory, which the renderer can also read
    // (to stretch only the visible part of a picture).
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                                         software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                         m_width, m_height);
    if (!tex)
        return nullptr;
    bool ok = true;
    if (!fromFile)
    {
        // The pixels are held as RGBA bytes, so they are converted to the texture's format first;
        // the pixel buffer itself is left unchanged.
        std::vector<uint8_t> argb(m_pixels.size());
        SDL_ConvertPixels(m_width, m_height, SDL_PIXELFORMAT_RGBA32, m_pixels.data(), m_width * 4,
                          SDL_PIXELFORMAT_ARGB8888, argb.data(), m_width * 4);
        SDL_UpdateTexture(tex, nullptr, argb.data(), m_width * 4);
    }
    else if (direct)
    {
        void* pixels = nullptr;
        int pitch = 0;
        // The decoder gets the texture's own pitch, because locked rows can be wider than m_width
        // * 4.
        ok = SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0 &&
             detail::decodePngInto(m_encoded.data(), m_encoded.size(), detail::PixelOrder::ARGB8888,
                                   (uint8_t*)pixels, pitch, m_width, m_height) == detail::PngResult::Decoded;
        // pixels stays null when the lock failed, and only a locked texture may be unlocked, also
        // after a failed decode.
        if (pixels)
            SDL_UnlockTexture(tex);
    }
    else
    {
        // Decoded into the backend's format and handed over: no decoded copy stays behind.
        std::vector<uint8_t> argb;
        // The size must match before the upload, since SDL_UpdateTexture reads m_height rows of
        // m_width pixels from the buffer.
        ok = decodePixels(m_encoded.data(), m_encoded.size(), detail::PixelOrder::ARGB8888, argb, w, h) &&
             w == m_width && h == m_height;
        if (ok)
            SDL_UpdateTexture(tex, nullptr, argb.data(), m_width * 4);
    }
    if (!ok)
    {
        // Only the two decoding ways can get here. The flag stops further attempts, so the damage
        // is reported once rather than on every draw.
        m_decodeFailed = true;
        reportLoadFailure("picture", m_path, "its image data is damaged");
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    m_handle = tex;
    // The owner is stored along with the handle, as every later use compares it with the renderer
    // id.
    m_handleOwner = rendererId;
    // The renderer keeps the picture now; a file texture can decode again when asked.
    if (!m_encoded.empty())
    {
        m_pixels.clear();
        m_pixels.shrink_to_fit();
    }
    return m_handle;
}

// Frees the backend memory of a picture that can be decoded again from its encoded bytes; the next
// backendHandle call rebuilds it. Textures made from raw pixels, or whose decoding failed, are
// refused, and false means nothing was freed.
bool Texture2D::releaseBackendCopy()
{
    if (m_encoded.empty() || m_decodeFailed || !hasBackendCopy())
        return false;
    SDL_DestroyTexture((SDL_Texture*)m_handle);
    m_handle = nullptr;
    m_handleOwner = 0;
    return true;
}

void Texture2D::invalidateBackendCopy()
{
    // A handle of a former renderer was already freed with it, so it is only forgotten; destroying
    // it here would free it twice.
    if (m_handle && m_handleOwner == detail::liveRendererId())
        SDL_DestroyTexture((SDL_Texture*)m_handle);
    m_handle = nullptr;
    m_handleOwner = 0;
    // The version goes up even when there was no backend copy.
    ++m_contentVersion;
}

// --- TextureCache ------------------------------------------------------------------------------

TextureCache* TextureCache::getInstance()
{
    static TextureCache cache;
    return &cache;
}

// Keys are resolved paths, so two names that lead to the same file share one entry.
std::string TextureCache::keyFor(const std::string& path) const
{
    return detail::resolvePath(path);
}

// Looks in the cache, then among the spares, and only then reads the file. The pointer returned is
// held by the cache, so a caller who needs it beyond a purge must retain it. Failures are not
// stored: the next request tries the file again.
Texture2D* TextureCache::addImage(const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::string key = keyFor(path);
    auto it = m_textures.find(key);
    if (it != m_textures.end())
        return it->second;
    auto spare = m_spares.find(key);
    if (spare != m_spares.end())
    {
        // The pointer is taken out before the erase, which makes the iterator invalid.
        Texture2D* kept = spare->second.texture;
        m_spares.erase(spare);
        // A file that changed on disk since is read again (the old picture lives on where used).
        if (kept->m_path.empty() || kept->m_fileStamp == detail::fileStamp(key))
        {
            m_textures[key] = kept; // the spare's reference moves to the cache
            return kept;
        }
        // Gives up only the spare's reference; anyone still showing the old picture keeps theirs.
        kept->release();
    }
    std::string why;
    // The file is opened by its resolved key, while a failure is reported with the path the caller
    // asked for.
    Texture2D* tex = Texture2D::createWithFile(key, &why);
    if (!tex)
    {
        reportLoadFailure("picture", path, why);
        return nullptr;
    }
    // This is the cache's own reference; the one from creation belongs to the autorelease pool.
    tex->retain();
    m_textures[key] = tex;
    return tex;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key)
{
    if (!texture || key.empty())
        return;
    // The key passes through the same resolving as in addImage, so a texture stored here is found
    // by either function.
    std::string k = keyFor(key);
    auto spare = m_spares.find(k);
    if (spare != m_spares.end())
    {
        spare->second.texture->release();
        m_spares.erase(spare);
    }
    auto it = m_textures.find(k);
    if (it != m_textures.end())
    {
        // The same texture under the same key already has the cache's reference, and a second
        // retain would never be released.
        if (it->second == texture)
            return;
        it->second->release();
    }
    texture->retain();
    m_textures[k] = texture;
}

// Looks only among the cached entries: it neither loads the file nor brings a spare back.
Texture2D* TextureCache::textureForKey(const std::string& path) const
{
    auto it = m_textures.find(keyFor(path));
    return it == m_textures.end() ? nullptr : it->second;
}

// Searches by pointer and drops the first entry that holds the texture; one stored under a second
// key keeps that entry. Spares are not searched.
void TextureCache::removeTexture(Texture2D* texture)
{
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it)
    {
        if (it->second == texture)
        {
            it->second->release();
            m_textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path)
{
    auto it = m_textures.find(keyFor(path));
    if (it != m_textures.end())
    {
        it->second->release();
        m_textures.erase(it);
    }
}

// Drops the entries nobody else holds and frees them now, without setting them aside as spares.
// Those in use stay cached.
void TextureCache::removeUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();)
    {
        // Pending autoreleases do not count as users.
        if (!isUsed(it->second))
        {
            it->second->release();
            // erase returns the next entry, so the iterator is advanced only in the other branch.
            it = m_textures.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures()
{
    if (!detail::sparesSettleLater())
    {
        // The cache releases its references and then the spares go too; a texture retained
        // elsewhere lives on with its users.
        for (auto& kv : m_textures)
            kv.second->release();
        m_textures.clear();
        releaseSpares();
        return;
    }
    // Set aside rather than forgotten: the same pictures are usually asked for again soon
    // (the next puzzle's tiles), and those on screen stay findable, so never decoded twice.
    ++m_purges;
    for (auto& kv : m_textures)
    {
        // A spare left from an earlier purge under the same key gives way to the cached texture,
        // and its reference has to be released before the entry is overwritten.
        auto spare = m_spares.find(kv.first);
        if (spare != m_spares.end())
            spare->second.texture->release();
        // The cache's reference moves to the spare, so there is no retain here and no release at
        // the clear below. The purge number serves as its age.
        m_spares[kv.first] = Spare{kv.second, m_purges};
    }
    m_textures.clear();
    trimSpares();
}

void TextureCache::purgeSharedTextureCache()
{
    getInstance()->removeAllTextures();
}

// A lower budget takes effect at once, not at the next purge.
void TextureCache::setSpareBudget(size_t bytes)
{
    m_spareBudget = bytes;
    trimSpares();
}

// Only spares that nobody else holds count against the budget, since dropping one still in use
// would free no memory. With a budget of 10 MB and unused spares of 6 MB from purge 1 and 5 MB
// from purge 2, the total of 11 MB is too much, so the older one goes and 5 MB remain.
void TextureCache::trimSpares()
{
    // The memory held for reuse alone: the backend copy (or pixels) once a texture was
    // drawn, its compressed file before.
    auto cost = [](const Texture2D* t) { return t->isPending() ? t->m_encoded.size() : t->byteSize(); };
    size_t unused = 0;
    for (auto& kv : m_spares)
        if (!isUsed(kv.second.texture))
            unused += cost(kv.second.texture);
    while (unused > m_spareBudget)
    {
        auto oldest = m_spares.end();
        // Finds the unused spare with the lowest purge number; among equals the first one in the
        // map's order is taken.
        for (auto it = m_spares.begin(); it != m_spares.end(); ++it)
            if (!isUsed(it->second.texture) &&
                (oldest == m_spares.end() || it->second.age < oldest->second.age))
                oldest = it;
        if (oldest == m_spares.end())
            break;
        // The cost is read before the release, which may destroy the texture.
        unused -= cost(oldest->second.texture);
        oldest->second.texture->release();
        m_spares.erase(oldest);
    }
}

void TextureCache::settleSpares()
{
    // What the new screen shows becomes a cache entry again.
    detail::settleSpareEntries(
        m_spares,
        [this](const std::string& key, const Spare& spare)
        { return m_textures.emplace(key, spare.texture).second; },
        [](const Spare& spare) { return spare.texture; });
}

// Ignores the budget and applies to the spares alone; the cached entries are not touched.
void TextureCache::releaseSpares()
{
    detail::releaseSpareEntries(m_spares, [](const Spare& spare) { return spare.texture; });
}

} // namespace eng
