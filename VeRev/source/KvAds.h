// The rewarded-video ad service of the host: switched on at start-up and asked to prepare a
// video in advance. The host reports back through three natives registered on its ad class
// just before the first request. Static operations only; main thread.
#pragma once

// Provider bits accepted by Init.
constexpr int kKvAdsProviderAppLovin = 0x02;
// Bits Init always clears.
constexpr int kKvAdsClearedBits = 0x27D;

class CKvAds
{
public:
    using Handler = void (*)();

    // Keeps the provider bits of flags, less the bits of kKvAdsClearedBits.
    static void Init(int flags);
    // Registers the natives (once per provider), then asks the host to prepare a video.
    // Does nothing unless the rewarded-video provider bit survived Init.
    static void AppLovinIncentivizedVideoCache();
    // Registers the three video natives on the host's ad class for provider 2; nothing for
    // the provider already registered.
    static void RegisterNativeCallbacks(int provider);

    // Natives the host calls when a video was watched, failed, or was closed early.
    static void CallVideoDoneCallback();
    static void CallVideoErrorCallback();
    static void CallVideoCancelledCallback();

    static void SetVideoHandlers(Handler done, Handler error, Handler cancelled);
    static int GetInitFlags();
    static int GetRegisteredProvider();
    // Back to the start-up state (tests).
    static void Reset();
};
