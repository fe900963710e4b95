// Textures (decoded RGBA kept in memory, backend copies made on demand) and their cache.
// Depends on SDL2_image for decoding and encoding, FileUtils for finding files.
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "Internal.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LoadReport.h"

namespace eng
{

namespace detail
{

static unsigned s_liveRenderer = 0;
unsigned liveRendererId()
{
    return s_liveRenderer;
}
void setLiveRendererId(unsigned id)
{
    s_liveRenderer = id;
}

std::string resolvePath(const std::string& path)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace detail

bool loadImageRGBA(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                   std::string* error)
{
    auto fail = [error](const std::string& reason)
    {
        if (error)
            *error = reason;
        return false;
    };
    std::vector<unsigned char> bytes;
    std::string why;
    if (path.empty())
        return fail("no file named");
    if (!FileUtils::getInstance()->getFileData(path, bytes, &why))
        return fail(why);
    if (bytes.empty())
        return fail("the file is empty");
    if (bytes.size() > 0x7FFFFFFF)
        return fail("the file is too large");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), (int)bytes.size());
    if (!rw)
        return fail(SDL_GetError());
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded)
        return fail(std::string("not a picture that can be read (") + IMG_GetError() + ")");
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!conv)
        return fail(SDL_GetError());
    width = conv->w;
    height = conv->h;
    rgba.resize((size_t)width * height * 4);
    SDL_LockSurface(conv);
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[(size_t)y * width * 4], (const uint8_t*)conv->pixels + (size_t)y * conv->pitch,
                    (size_t)width * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return width > 0 && height > 0;
}

bool saveImageRGBA(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format)
{
    if (!rgba || width <= 0 || height <= 0 || path.empty())
        return false;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom((void*)rgba, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return false;
    int rc;
    if (format == ImageFormat::PNG)
    {
        rc = IMG_SavePNG(s, path.c_str());
    }
    else
    {
        // JPEG has no alpha: flatten onto an opaque RGB surface first.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        rc = rgb ? IMG_SaveJPG(rgb, path.c_str(), 90) : -1;
        if (rgb)
            SDL_FreeSurface(rgb);
    }
    SDL_FreeSurface(s);
    return rc == 0;
}

// --- Texture2D -----------------------------------------------------------------------------

static unsigned s_nextTextureSerial = 1;

Texture2D::Texture2D() : m_serial(s_nextTextureSerial++) {}

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height)
{
    auto* t = new Texture2D();
    return autoreleaseIfInit(t, t->initWithRGBA(rgba, width, height));
}

Texture2D* Texture2D::createWithFile(const std::string& path, std::string* error)
{
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!loadImageRGBA(path, px, w, h, error))
        return nullptr;
    auto* t = new Texture2D();
    t->m_width = w;
    t->m_height = h;
    t->m_pixels.swap(px);
    t->m_path = path;
    t->autorelease();
    return t;
}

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
    invalidateBackendCopy();
}

Size Texture2D::getContentSize() const
{
    float s = Director::getInstance()->getContentScaleFactor();
    if (s <= 0.f)
        s = 1.f;
    return Size(m_width / s, m_height / s);
}

Color4B Texture2D::getPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Color4B(0, 0, 0, 0);
    const uint8_t* p = &m_pixels[((size_t)y * m_width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

void* Texture2D::backendHandle(void* renderer, unsigned rendererId)
{
    if (m_handle && m_handleOwner == rendererId)
        return m_handle;
    if (m_handle && m_handleOwner != rendererId)
    {
        // Made by a renderer that is gone (SDL freed it with the renderer).
        m_handle = nullptr;
    }
    if (!renderer || m_pixels.empty())
        return nullptr;
    // ARGB8888 is the software renderer's surface format: blits then need no conversion.
    SDL_Texture* tex = SDL_CreateTexture((SDL_Renderer*)renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, m_width, m_height);
    if (!tex)
        return nullptr;
    std::vector<uint8_t> argb(m_pixels.size());
    SDL_ConvertPixels(m_width, m_height, SDL_PIXELFORMAT_RGBA32, m_pixels.data(), m_width * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), m_width * 4);
    SDL_UpdateTexture(tex, nullptr, argb.data(), m_width * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    m_handle = tex;
    m_handleOwner = rendererId;
    return m_handle;
}

void Texture2D::invalidateBackendCopy()
{
    if (m_handle && m_handleOwner == detail::liveRendererId())
        SDL_DestroyTexture((SDL_Texture*)m_handle);
    m_handle = nullptr;
    m_handleOwner = 0;
}

// --- TextureCache ------------------------------------------------------------------------------

TextureCache* TextureCache::getInstance()
{
    static TextureCache cache;
    return &cache;
}

std::string TextureCache::keyFor(const std::string& path) const
{
    return detail::resolvePath(path);
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::string key = keyFor(path);
    auto it = m_textures.find(key);
    if (it != m_textures.end())
        return it->second;
    std::string why;
    Texture2D* tex = Texture2D::createWithFile(key, &why);
    if (!tex)
    {
        reportLoadFailure("picture", path, why);
        return nullptr;
    }
    tex->retain();
    m_textures[key] = tex;
    return tex;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key)
{
    if (!texture || key.empty())
        return;
    std::string k = keyFor(key);
    auto it = m_textures.find(k);
    if (it != m_textures.end())
    {
        if (it->second == texture)
            return;
        it->second->release();
    }
    texture->retain();
    m_textures[k] = texture;
}

Texture2D* TextureCache::textureForKey(const std::string& path) const
{
    auto it = m_textures.find(keyFor(path));
    return it == m_textures.end() ? nullptr : it->second;
}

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

void TextureCache::removeUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();)
    {
        // Pending autoreleases do not count as users.
        if (it->second->getReferenceCount() - AutoreleasePool::getInstance()->countOf(it->second) <= 1)
        {
            it->second->release();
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
    std::map<std::string, Texture2D*> old;
    old.swap(m_textures);
    for (auto& kv : old)
        kv.second->release();
}

void TextureCache::purgeSharedTextureCache()
{
    getInstance()->removeAllTextures();
}

} // namespace eng
