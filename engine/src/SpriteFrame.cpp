// Sprite frames and the cache that reads sprite-sheet property lists.
#include "engine/SpriteFrame.h"

#include <algorithm>

#include "Internal.h"
#include "engine/Director.h"
#include "engine/LoadReport.h"
#include "engine/PropertyList.h"
#include "engine/Texture.h"

namespace eng
{

namespace
{
// Holds regions of textures as reference-counted frames and fills a shared name-to-frame cache
// from sprite-sheet property lists. Frames store pixels, and the plain getters convert to points
// on each call. Loading a sheet resolves its path, finds and loads its texture, then registers
// each readable entry; the names are also listed under the resolved path so that the sheet can be
// removed as a unit. The cache owns one reference to each frame it holds.
float pointScale()
{
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0.f ? 1.f / s : 1.f;
}
} // namespace

// The result is autoreleased, so a caller that keeps it must retain it. The frame in turn retains
// its texture for as long as it lives.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    if (!texture)
        return nullptr;
    auto* f = new SpriteFrame();
    f->m_texture = texture;
    texture->retain();
    f->m_rect = rectInPixels;
    f->m_rotated = rotated;
    f->m_offset = offsetInPixels;
    f->m_originalSize = originalSizeInPixels;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture)
{
    if (!texture)
        return nullptr;
    Size px = texture->getContentSizeInPixels();
    return create(texture, Rect(0, 0, px.width, px.height), false, Vec2(), px);
}

SpriteFrame::~SpriteFrame()
{
    if (m_texture)
        m_texture->release();
}

Rect SpriteFrame::getRect() const
{
    float s = pointScale();
    return Rect(m_rect.origin.x * s, m_rect.origin.y * s, m_rect.size.width * s, m_rect.size.height * s);
}
Vec2 SpriteFrame::getOffset() const
{
    return m_offset * pointScale();
}
Size SpriteFrame::getOriginalSize() const
{
    return m_originalSize * pointScale();
}

// --- cache -------------------------------------------------------------------------------

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    static SpriteFrameCache cache;
    return &cache;
}

// An empty texture path asks the other overload to work out the picture from the sheet itself.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath)
{
    return addSpriteFramesWithFile(plistPath, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, const std::string& textureFile)
{
    std::string full = detail::resolvePath(plistPath);
    std::string why;
    std::shared_ptr<const PlistValue> parsed = PlistValue::loadShared(full, &why);
    if (!parsed || !(*parsed)["frames"].isDict())
    {
        // If parsing gave no reason, the file was read but lacks the dictionary, which is why the
        // fallback text is used.
        reportLoadFailure("sprite sheet", plistPath,
                          why.empty() ? "no frames dictionary: not a sprite sheet" : why);
        return false;
    }
    const PlistValue& root = *parsed;
    std::string texPath = textureFile;
    if (texPath.empty())
    {
        std::string name = root["metadata"]["textureFileName"].asString();
        // The texture lies beside the sheet; a name that climbs out of that folder keeps only
        // its file name.
        if (!name.empty())
        {
            // With "../img/a.png" only "a.png" is kept, while "img/a.png" stays whole. If there is
            // no slash, find_last_of gives npos, npos + 1 wraps to 0 and the full name remains.
            bool escapes = name[0] == '/' || name.find("..") != std::string::npos;
            texPath = detail::directoryOf(full) + (escapes ? name.substr(name.find_last_of('/') + 1) : name);
        }
        else
        {
            // Without a name in the metadata the picture shares the sheet's: "hero.plist" gives
            // "hero.png", and a path lacking ".plist" just has ".png" added.
            size_t dot = full.rfind(".plist");
            texPath = (dot == std::string::npos ? full : full.substr(0, dot)) + ".png";
        }
    }
    // The texture is loaded before the cache is touched, so a failure leaves no names or frames
    // behind.
    Texture2D* texture = TextureCache::getInstance()->addImage(texPath);
    if (!texture)
    {
        reportLoadFailure("sprite sheet", plistPath, "its picture " + texPath + " cannot be loaded");
        return false;
    }

    std::vector<std::string>& names = m_framesOfFile[full];
    for (const auto& kv : root["frames"].dict())
    {
        const PlistValue& d = kv.second;
        float x, y, w, h, ox = 0, oy = 0, sw, sh;
        // An entry whose rectangle cannot be read is skipped, and the rest of the sheet still
        // loads.
        if (!parseRectString(d["frame"].asString(), x, y, w, h))
            continue;
        if (d.has("offset"))
            parsePointString(d["offset"].asString(), ox, oy);
        if (!d.has("sourceSize") || !parsePointString(d["sourceSize"].asString(), sw, sh))
        {
            // Without a readable source size the frame counts as untrimmed.
            sw = w;
            sh = h;
        }
        bool rotated = d["rotated"].asBool(false);
        // A name already in the cache keeps its present frame, so loading a sheet twice does not
        // replace frames in use. The name is listed for this sheet either way.
        if (m_frames.count(kv.first) == 0)
        {
            SpriteFrame* f =
                SpriteFrame::create(texture, Rect(x, y, w, h), rotated, Vec2(ox, oy), Size(sw, sh));
            // create() returned an autoreleased frame; this reference is the cache's own.
            f->retain();
            m_frames[kv.first] = f;
        }
        names.push_back(kv.first);
    }
    // Loading the same sheet again appends its names a second time, so duplicates are dropped;
    // unique needs them sorted side by side.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame)
        return;
    // Retained before the old entry is released, so adding the same frame again under its name
    // cannot free it in between.
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end())
        it->second->release();
    m_frames[name] = frame;
}

// The pointer is borrowed: no reference is added, so a caller that keeps the frame past its
// removal from the cache must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

// Returns a sorted copy. Names stay listed after their frames are removed one by one, so a lookup
// by such a name may give null.
std::vector<std::string> SpriteFrameCache::getFrameNamesOfFile(const std::string& plistPath) const
{
    auto it = m_framesOfFile.find(detail::resolvePath(plistPath));
    return it == m_framesOfFile.end() ? std::vector<std::string>() : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    auto it = m_frames.find(name);
    if (it != m_frames.end())
    {
        it->second->release();
        m_frames.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistPath)
{
    auto it = m_framesOfFile.find(detail::resolvePath(plistPath));
    if (it == m_framesOfFile.end())
        return;
    // Names whose frames are already gone are passed over by removeSpriteFrameByName().
    for (const auto& n : it->second)
        removeSpriteFrameByName(n);
    m_framesOfFile.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    for (auto it = m_frames.begin(); it != m_frames.end();)
    {
        // Autoreleases still pending are not real users, so they are subtracted. A count of 2 with
        // one pending gives 1, the cache's own reference, and the frame goes.
        if (it->second->getReferenceCount() - AutoreleasePool::getInstance()->countOf(it->second) <= 1)
        {
            it->second->release();
            it = m_frames.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames()
{
    std::map<std::string, SpriteFrame*> old;
    // The map is emptied before any release, so code run by a frame's destruction finds a
    // consistent, empty cache.
    old.swap(m_frames);
    for (auto& kv : old)
        kv.second->release();
    m_framesOfFile.clear();
}

// Empties the shared cache but keeps the instance, so pointers from getInstance() stay valid.
void SpriteFrameCache::purgeSharedSpriteFrameCache()
{
    getInstance()->removeSpriteFrames();
}

} // namespace eng
