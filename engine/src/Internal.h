// Engine-internal helpers shared between source files (never installed or included by
// the layers above).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"

struct SDL_Window;

namespace eng
{
namespace detail
{

enum class PngResult
{
    Decoded,
    Unsupported, // a valid kind this decoder leaves to SDL_image (16-bit, interlaced...)
    Failed
};
enum class PixelOrder
{
    RGBA32,  // bytes R, G, B, A
    ARGB8888 // the software renderer's format: bytes B, G, R, A on little-endian machines
};
// Decodes a PNG file's bytes into 32-bit pixels of the given order, rows top first.
PngResult decodePng(const uint8_t* data, size_t size, PixelOrder order, std::vector<uint8_t>& out, int& width,
                    int& height);
// The size from the header, and whether decodePngInto takes this file (Unsupported: not).
PngResult pngSize(const uint8_t* data, size_t size, int& width, int& height);
// The same into rows of a caller's buffer (pitch bytes apart) of exactly width x height.
PngResult decodePngInto(const uint8_t* data, size_t size, PixelOrder order, uint8_t* pixels, int pitch,
                        int width, int height);

// Whether the display of the window draws OpenGL in hardware: false on an X server
// without direct rendering, where SDL's software renderer is the better choice.
bool displayHasHardwareGL(SDL_Window* window);

// Id of the renderer that currently exists (0 when none); backend copies of textures made
// by an older renderer are dead and must not be touched.
unsigned liveRendererId();
void setLiveRendererId(unsigned id);
// Told the serial of every texture that is freed (the renderer drops what it made from
// it); one hook at a time, none when the renderer goes.
void setTextureGoneHook(void (*hook)(void* context, unsigned serial), void* context);
void textureGone(unsigned serial);

// The two pixel formats of a software window's surface, as SDL numbers them (with an alpha
// byte or without): what the blends' checks are run on.
uint32_t windowPixelFormat(bool withAlpha);
// Noise to check a blend with: src's alpha runs through 0 to 255 along the pixels, dst keeps
// its alpha byte or has it 0.
void fillBlendNoise(std::vector<uint32_t>& src, std::vector<uint32_t>& dst, bool dstAlpha);
// Whether SDL's blitter, blending src (ARGB8888, w x h, tinted by r, g, b and faded by a) over
// dst in targetFormat, gives expected: the check the renderer's own blends pass before use.
bool sdlBlendGives(const std::vector<uint32_t>& src, int w, int h, std::vector<uint32_t> dst,
                   uint32_t targetFormat, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                   const std::vector<uint32_t>& expected);

// n ARGB8888 pixels of src at an opacity below full blended over dst as SDL's blitter blends
// them with alpha modulation (alphaOut: the target keeps an alpha byte, else it is left 0);
// and whether that gives SDL's own pixels on a target of the given SDL pixel format.
void blendRowFaded(uint32_t* dst, const uint32_t* src, int n, uint8_t opacity, bool alphaOut);
bool fadedBlendMatchesSdl(uint32_t targetFormat);

// Resolves an asset path through FileUtils; the path itself when it is not found.
std::string resolvePath(const std::string& path);
// The directory part of a path, with a trailing '/', or "" for a bare name.
std::string directoryOf(const std::string& path);
// Whether something besides the cache holding it (and pending autoreleases) holds it.
bool isHeldBeyondCache(const Ref* object);

// The caches' spares (objects set aside by a purge, key -> entry) when the screen changes:
// those still held return to the cache through adopt(key, entry), which says whether it
// took the entry; the rest are released. objectOf(entry) gives the entry's object.
template <class Spares, class Adopt, class ObjectOf>
void settleSpareEntries(Spares& spares, Adopt adopt, ObjectOf objectOf)
{
    for (auto& kv : spares)
    {
        Ref* object = objectOf(kv.second);
        if (!isHeldBeyondCache(object) || !adopt(kv.first, kv.second))
            object->release();
    }
    spares.clear();
}

// Whether a purge may set objects aside: only while a scene runs, whose change settles them.
// Without one (tools, tests that use the caches alone) nothing would, so a purge frees.
bool sparesSettleLater();

template <class Spares, class ObjectOf> void releaseSpareEntries(Spares& spares, ObjectOf objectOf)
{
    for (auto& kv : spares)
        objectOf(kv.second)->release();
    spares.clear();
}

// Size and modification time of a file folded into one number (0 when it cannot be read):
// caches compare it to tell a file rewritten since they read it.
uint64_t fileStamp(const std::string& path);

} // namespace detail
} // namespace eng
