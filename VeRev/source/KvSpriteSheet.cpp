// Sprite-sheet animation: frames from a property list through the engine's sprite-frame
// cache, played in ten modes.

#include "KvSpriteSheet.h"

#include "KvScreen.h"
#include "VeRev.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/PropertyList.h"
#include "engine/SpriteFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace VeRev;

// The longest frame an animation step may take; also the frame time of a rate of 0.
static const float kMaxStep = 1.0f / 30.0f;

// The folder depends on whether ".plist" occurs anywhere in the name: "a.plist" is looked up in
// the sheet folder, "a.png" in the image folder. The null texture argument leaves the choice of
// texture to the sheet itself.
CKvSpriteAnimation* CKvSpriteAnimation::create(const char* name, bool /*appAssets*/, bool /*unused*/)
{
    if (!name)
        return nullptr;
    const char* dir = std::strstr(name, ".plist") ? g_szAppSheetResDir : g_szAppImageResDir;
    char path[512];
    std::snprintf(path, sizeof(path), "%s/%s", dir, name);
    return CKvSpriteSheet::create(path, nullptr);
}

// Gives back the one reference that initWithSheet took for each stored frame.
CKvSpriteSheet::~CKvSpriteSheet()
{
    for (eng::SpriteFrame* frame : m_frames)
        frame->release();
}

CKvSpriteSheet* CKvSpriteSheet::create(const char* file, const char* textureFile)
{
    KvSetLastError(0, nullptr);
    CKvSpriteSheet* sheet = new CKvSpriteSheet();
    sheet = eng::autoreleaseIfInit(sheet, sheet->initWithSheet(file, textureFile));
    if (!sheet)
        KvSetLastError(1, file);
    return sheet;
}

// Fills m_frames from a sheet or from a single picture. Success means that at least one frame is
// stored and the first is on display.
bool CKvSpriteSheet::initWithSheet(const char* file, const char* textureFile)
{
    if (!file || !init())
        return false;
    if (std::strstr(file, ".plist"))
    {
        eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
        bool loaded = textureFile ? cache->addSpriteFramesWithFile(file, textureFile)
                                  : cache->addSpriteFramesWithFile(file);
        if (!loaded)
            return false;
        // The cache is asked for frames by name, so the property list is read here as well to
        // learn which names belong to this sheet.
        std::shared_ptr<const eng::PlistValue> root = eng::PlistValue::loadShared(file);
        if (!root)
            return false;
        const eng::PlistValue& frames = (*root)["frames"];
        std::vector<std::string> names;
        for (const auto& entry : frames.dict())
            names.push_back(entry.first);
        // This order becomes the play order; zero-padded names such as a_01, a_02, a_10 keep their
        // numeric order.
        std::sort(names.begin(), names.end()); // byte-wise, so a_1, a_10, a_2
        for (const std::string& name : names)
        {
            // A name without a cached frame is skipped, so the frame count may be lower than the
            // number of names.
            if (eng::SpriteFrame* frame = cache->getSpriteFrameByName(name))
            {
                frame->retain();
                m_frames.push_back(frame);
            }
        }
    }
    else
    {
        eng::Sprite* picture = eng::Sprite::create(file);
        if (!picture)
            return false;
        eng::SpriteFrame* frame = picture->displayFrame();
        if (!frame)
            return false;
        // The reference keeps the frame alive once the temporary sprite is gone.
        frame->retain();
        m_frames.push_back(frame);
    }
    if (m_frames.empty())
        return false;
    setDisplayFrame(m_frames.front());
    m_nFrameCount = static_cast<int>(m_frames.size());
    return true;
}

// Stops any current run, then lets the mode choose the start frame and direction. Modes 6 to 10
// leave the shown frame alone and are folded onto 1 to 5 by subtracting 5, so update() handles
// only five cases: 8 becomes 3, moving forward.
bool CKvSpriteSheet::play(eKvSpriteAnimPlay mode, int framesPerSecond, int loops)
{
    if (m_frames.empty())
        return true;
    stop();
    m_fTime = 0.0f;
    m_nDirection = 0;
    m_nLoops = loops;
    int m = static_cast<int>(mode);
    if (m < 1 || m > 10)
        return false;
    switch (m)
    {
    case 1:
    case 2:
    case 3:
        setFrame(1);
        m_nDirection = 1;
        break;
    case 4:
    case 5:
        setFrame(m_nFrameCount);
        m_nDirection = -1;
        break;
    case 6:
    case 7:
    case 8:
        m_nDirection = 1;
        m -= 5;
        break;
    default: // 9, 10
        m_nDirection = -1;
        m -= 5;
        break;
    }
    m_nMode = m;
    // A rate of 25 gives 0.04 seconds; an interval of 0 tells update() to use kMaxStep instead.
    m_fFrameInterval = framesPerSecond != 0 ? 1.0f / static_cast<float>(framesPerSecond) : 0.0f;
    if (!m_bScheduled)
    {
        scheduleUpdate();
        m_bScheduled = true;
    }
    return true;
}

// The current frame number is kept, which lets a later mode from 6 to 10 carry on from it.
bool CKvSpriteSheet::stop()
{
    if (m_bScheduled)
    {
        unscheduleUpdate();
        m_bScheduled = false;
    }
    m_nMode = 0;
    m_fFrameInterval = 0.0f;
    m_nDirection = 0;
    return true;
}

void CKvSpriteSheet::setFrame(int frame)
{
    if (m_frames.empty())
        return;
    // Frames count from 1 but the vector from 0: with 8 frames, a request for 12 becomes 8 and
    // reads index 7.
    frame = std::max(1, std::min(frame, m_nFrameCount));
    m_nCurrentFrame = frame;
    setDisplayFrame(m_frames[static_cast<size_t>(frame - 1)]);
}

// Collects time and moves at most one frame per call, carrying the remainder over. At 20 frames a
// second the interval is 0.05: two steps of 1/30 reach about 0.067, the frame advances and about
// 0.017 is left.
void CKvSpriteSheet::update(float dt)
{
    // After a long stall the animation goes on from where it was instead of racing to catch up.
    if (dt > kMaxStep)
        dt = kMaxStep;
    if (m_frames.empty() || m_nDirection == 0)
        return;
    m_fTime += dt;
    if (m_fFrameInterval == 0.0f)
    {
        if (m_fTime < kMaxStep)
            return;
        m_fTime -= kMaxStep;
    }
    else
    {
        if (!(m_fTime > m_fFrameInterval))
            return;
        m_fTime -= m_fFrameInterval;
    }
    // A sheet that loops for ever is an idle animation: it may slow while nobody plays.
    eng::IdleChanges idle(m_nMode == 3 || m_nMode == 5 || (m_nMode == 2 && m_nLoops <= 0));

    const int n = m_nFrameCount;
    const int k = m_nCurrentFrame;
    switch (m_nMode)
    {
    case 1:
        if (k + 1 <= n)
        {
            setFrame(k + 1);
        }
        else
        {
            stop();
            setFrame(n);
        }
        break;
    // m_nLoops drops by one at each end of the sheet. Starting from 3 it goes to 2 and 1,
    // restarting both times, then to 0 and stops, which makes three passes.
    case 2:
        if (k + 1 <= n)
        {
            setFrame(k + 1);
        }
        else if (m_nLoops <= 0)
        {
            setFrame(1);
        }
        else if (--m_nLoops > 0)
        {
            setFrame(1);
        }
        else
        {
            stop();
            setFrame(n);
        }
        break;
    case 3:
        if (m_nDirection > 0)
        {
            if (k + 1 <= n)
            {
                setFrame(k + 1);
            }
            else
            {
                // The turn steps straight to the neighbour so an end frame is not shown twice:
                // four frames run 1 2 3 4 3 2 1 2. With a single frame, setFrame clamps both
                // targets to 1.
                m_nDirection = -1;
                setFrame(n - 1);
            }
        }
        else
        {
            if (k - 1 > 0)
            {
                setFrame(k - 1);
            }
            else
            {
                m_nDirection = 1;
                setFrame(2);
            }
        }
        break;
    case 4:
        if (k - 1 > 0)
        {
            setFrame(k - 1);
        }
        else
        {
            stop();
            setFrame(1);
        }
        break;
    case 5:
        // Wraps from frame 1 to the last without consulting m_nLoops, so only stop() or another
        // play() ends it.
        if (k - 1 > 0)
            setFrame(k - 1);
        else
            setFrame(n);
        break;
    default:
        setFrame(k);
        break;
    }
}
