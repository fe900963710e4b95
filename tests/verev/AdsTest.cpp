// Ad service start-up: the provider gate, one registration of the natives, the host call.

#include "KvAds.h"
#include "KvHostBridge.h"

#include <gtest/gtest.h>

namespace
{

// Counts the video-cache requests that CKvAds passes to a fake host method on CKvHostBridge. Init
// stores the masked flags; a cache request then does nothing without the provider bit, and
// otherwise registers the three callback natives before it calls the host. Both classes keep
// static state, so every test starts and ends by clearing them.
class AdsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKvHostBridge::Clear();
        CKvAds::Reset();
        // This has to follow Clear, which would remove the fake method again.
        CKvHostBridge::RegisterStaticMethod(KV_HOST_ADS_CLASS, "IncentivizedVideoCache", KV_SIG_V_V,
                                            [this](const std::vector<std::string>&)
                                            {
                                                ++m_cacheCalls;
                                                return SKvHostValue();
                                            });
    }
    void TearDown() override
    {
        CKvAds::Reset();
        // The fake method captures this fixture, so it must leave the bridge before the fixture is
        // destroyed.
        CKvHostBridge::Clear();
    }
    bool nativesRegistered() const
    {
        // True only when all three callbacks are present, so EXPECT_FALSE on it would also pass
        // with one or two registered.
        return CKvHostBridge::HasNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V) &&
               CKvHostBridge::HasNative(KV_HOST_ADS_CLASS, "CallVideoErrorCallback", KV_SIG_V_V) &&
               CKvHostBridge::HasNative(KV_HOST_ADS_CLASS, "CallVideoCancelledCallback", KV_SIG_V_V);
    }
    int m_cacheCalls = 0;
};

TEST_F(AdsTest, InitKeepsOnlyTheProviderBits)
{
    // The bits of 0x27D are removed: 6 is binary 110, bit 2 belongs to the mask and bit 1 does
    // not, so 2 remains.
    const struct
    {
        int flags;
        int kept;
    } cases[] = {{6, 2}, {0x27D, 0}, {0xFFFF, 0xFFFF & ~0x27D}, {0, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        // Each Init replaces the flags of the one before: 0 after 0xFFFF gives 0, not the bits
        // kept earlier.
        CKvAds::Init(c.flags);
        EXPECT_EQ(CKvAds::GetInitFlags(), c.kept) << c.flags;
    }
}

TEST_F(AdsTest, NoProviderMeansNoHostCall)
{
    CKvAds::AppLovinIncentivizedVideoCache(); // before Init
    CKvAds::Init(0x04);                       // without bit 1
    CKvAds::AppLovinIncentivizedVideoCache();
    EXPECT_EQ(m_cacheCalls, 0);
    EXPECT_FALSE(nativesRegistered());
    EXPECT_EQ(CKvAds::GetRegisteredProvider(), 0);
}

TEST_F(AdsTest, NativesAreRegisteredOnceBeforeTheFirstRequest)
{
    CKvAds::Init(6);
    CKvAds::AppLovinIncentivizedVideoCache();
    EXPECT_TRUE(nativesRegistered());
    EXPECT_EQ(m_cacheCalls, 1);
    // Init(6) kept only 2, and that value is remembered as the registered provider.
    EXPECT_EQ(CKvAds::GetRegisteredProvider(), 2);

    // The host can report back; no handler is set, so nothing happens.
    EXPECT_TRUE(CKvHostBridge::CallNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V));

    // A second request does not register again but asks the host again.
    CKvHostBridge::Clear();
    // Clear dropped the fake host method together with the natives, so only the fake is put back.
    CKvHostBridge::RegisterStaticMethod(KV_HOST_ADS_CLASS, "IncentivizedVideoCache", KV_SIG_V_V,
                                        [this](const std::vector<std::string>&)
                                        {
                                            ++m_cacheCalls;
                                            return SKvHostValue();
                                        });
    CKvAds::AppLovinIncentivizedVideoCache();
    // CKvAds still remembers its registration, so it does not restore the natives that Clear
    // removed.
    EXPECT_FALSE(nativesRegistered());
    EXPECT_EQ(m_cacheCalls, 2);
}

// The handler is a lambda without captures, so its counter must live outside the test.
int g_doneCalls = 0;

TEST_F(AdsTest, NativesCallTheirHandlers)
{
    g_doneCalls = 0;
    CKvAds::SetVideoHandlers([] { ++g_doneCalls; }, nullptr, nullptr);
    CKvAds::Init(2);
    CKvAds::AppLovinIncentivizedVideoCache();
    CKvHostBridge::CallNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V);
    // No error handler was set: this call must do nothing and leave the done count at 1.
    CKvHostBridge::CallNative(KV_HOST_ADS_CLASS, "CallVideoErrorCallback", KV_SIG_V_V);
    EXPECT_EQ(g_doneCalls, 1);
}

} // namespace
