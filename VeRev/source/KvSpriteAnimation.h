// The interface of a frame animation sprite, and the factory that finds a sheet (or a
// single picture) in the asset folders.
#pragma once

#include "KvSprite.h"

// Play modes: 1 to 5 start at the first or last frame, 6 to 10 do the same from the frame
// shown now.
enum eKvSpriteAnimPlay
{
    kKvSpriteAnimPlayOnce = 1,        // forward once, stop on the last frame
    kKvSpriteAnimPlayLoop = 2,        // forward, looping (a count, or for ever)
    kKvSpriteAnimPlayPingPong = 3,    // forward and back for ever
    kKvSpriteAnimPlayReverse = 4,     // backward once, stop on frame 1
    kKvSpriteAnimPlayReverseLoop = 5, // backward for ever
    kKvSpriteAnimPlayOnceFromCurrent = 6,
    kKvSpriteAnimPlayLoopFromCurrent = 7,
    kKvSpriteAnimPlayPingPongFromCurrent = 8,
    kKvSpriteAnimPlayReverseFromCurrent = 9,
    kKvSpriteAnimPlayReverseLoopFromCurrent = 10,
};

class CKvSpriteAnimation : public CKvSprite
{
public:
    // "%s/%s" of the per-resolution sheet folder (names containing ".plist") or image
    // folder and name, made into a CKvSpriteSheet; null when it cannot be loaded. The
    // third argument has no effect.
    static CKvSpriteAnimation* create(const char* name, bool appAssets, bool unused = false);

    virtual bool play(eKvSpriteAnimPlay mode, int framesPerSecond, int loops) = 0;
    virtual bool stop() = 0;
    virtual void setFrame(int frame) = 0;

protected:
    CKvSpriteAnimation() = default;
};
