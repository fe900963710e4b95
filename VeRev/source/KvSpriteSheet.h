// A sprite that plays the frames of a sprite sheet (or shows a single picture) by itself at
// a frame rate, in one of the ten play modes. It advances in its own per-frame update, at
// most one frame per engine frame. Main thread only.
#pragma once

#include "KvSpriteAnimation.h"

#include <vector>

namespace eng
{
class SpriteFrame;
}

class CKvSpriteSheet : public CKvSpriteAnimation
{
public:
    // A ".plist" sheet (its frames in byte-wise order of their names; textureFile, when
    // given, replaces the texture the sheet names) or any other picture as one frame.
    // Shows the first frame; stopped. Null (with the last error set) when nothing loads.
    static CKvSpriteSheet* create(const char* file, const char* textureFile);
    ~CKvSpriteSheet() override;

    // Starts a mode at framesPerSecond (0 = 30); loops counts passes of mode 2 (0 or less:
    // for ever). False for a mode outside 1 to 10, which leaves the sheet stopped.
    bool play(eKvSpriteAnimPlay mode, int framesPerSecond, int loops) override;
    // Stops where it is; the frame shown stays.
    bool stop() override;
    // Shows a frame, clamped to 1 .. frame count.
    void setFrame(int frame) override;
    void update(float dt) override;

    int getFrameCount() const { return m_nFrameCount; }
    int getCurrentFrame() const { return m_nCurrentFrame; }
    int getDirection() const { return m_nDirection; }
    int getMode() const { return m_nMode; }
    int getLoops() const { return m_nLoops; }
    bool isPlaying() const { return m_bScheduled; }
    // The frames in play order (for tests and tools).
    const std::vector<eng::SpriteFrame*>& getFrames() const { return m_frames; }

    const char* typeName() const override { return "CKvSpriteSheet"; }

protected:
    CKvSpriteSheet() = default;
    bool initWithSheet(const char* file, const char* textureFile);

private:
    bool m_bScheduled = false;
    int m_nFrameCount = 1;
    int m_nCurrentFrame = 0;
    int m_nDirection = 0;
    int m_nLoops = 0;
    int m_nMode = 0;
    float m_fTime = 0.0f;
    float m_fFrameInterval = 0.0f;
    std::vector<eng::SpriteFrame*> m_frames; // retained
};
