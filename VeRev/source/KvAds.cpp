// Ad service start-up over the host bridge.

#include "KvAds.h"

#include "KvHostBridge.h"

#include <atomic>

// Keeps the flags given to Init and asks the host to prepare a video only when the AppLovin bit is
// among them. A request first registers the natives and then calls the host, whose later reports
// arrive in those natives and are passed on to the handlers from SetVideoHandlers. Init has to run
// before the request, and a report that finds no handler is dropped.
static int s_nInitFlags = 0;
static int s_nRegisteredProvider = 0;
// The host may call the natives from its own thread.
static std::atomic<CKvAds::Handler> s_pVideoDone{nullptr};
static std::atomic<CKvAds::Handler> s_pVideoError{nullptr};
static std::atomic<CKvAds::Handler> s_pVideoCancelled{nullptr};

void CKvAds::Init(int flags)
{
    // The mask 0x27D leaves bit 0x02 alone, so flags 0x03 are stored as 0x02.
    s_nInitFlags = flags & ~kKvAdsClearedBits;
}

void CKvAds::AppLovinIncentivizedVideoCache()
{
    if (!(s_nInitFlags & kKvAdsProviderAppLovin))
        return;
    RegisterNativeCallbacks(kKvAdsProviderAppLovin);
    CKvHostBridge::CallStaticVoidMethod(KV_HOST_ADS_CLASS, "IncentivizedVideoCache", KV_SIG_V_V);
}

void CKvAds::RegisterNativeCallbacks(int provider)
{
    if (provider == s_nRegisteredProvider)
        return;
    if (provider == kKvAdsProviderAppLovin)
    {
        CKvHostBridge::RegisterNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V,
                                      &CKvAds::CallVideoDoneCallback);
        CKvHostBridge::RegisterNative(KV_HOST_ADS_CLASS, "CallVideoErrorCallback", KV_SIG_V_V,
                                      &CKvAds::CallVideoErrorCallback);
        CKvHostBridge::RegisterNative(KV_HOST_ADS_CLASS, "CallVideoCancelledCallback", KV_SIG_V_V,
                                      &CKvAds::CallVideoCancelledCallback);
    }
    s_nRegisteredProvider = provider;
}

void CKvAds::CallVideoDoneCallback()
{
    // One load into a local: the pointer tested is the pointer called, even if SetVideoHandlers
    // stores null in between.
    if (Handler h = s_pVideoDone.load())
        h();
}

void CKvAds::CallVideoErrorCallback()
{
    if (Handler h = s_pVideoError.load())
        h();
}

void CKvAds::CallVideoCancelledCallback()
{
    if (Handler h = s_pVideoCancelled.load())
        h();
}

void CKvAds::SetVideoHandlers(Handler done, Handler error, Handler cancelled)
{
    // Each store is atomic by itself, not the three as a group.
    s_pVideoDone = done;
    s_pVideoError = error;
    s_pVideoCancelled = cancelled;
}

int CKvAds::GetInitFlags()
{
    return s_nInitFlags;
}

int CKvAds::GetRegisteredProvider()
{
    return s_nRegisteredProvider;
}

void CKvAds::Reset()
{
    s_nInitFlags = 0;
    // Forgetting the provider makes the next request register the natives again.
    s_nRegisteredProvider = 0;
    SetVideoHandlers(nullptr, nullptr, nullptr);
}
