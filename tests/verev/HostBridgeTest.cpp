// The host bridge: lookups by class, name and signature, fallbacks for anything missing,
// string results into bounded buffers, static fields and natives.

#include "KvHostBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{

// The tests register handlers under a class, method name and signature, then call them through the
// bridge as the library does and check both the result and what happens when nothing matches. The
// registry is static and shared by the whole program, so it is cleared before and after each test.
// A failed call returns false and leaves the caller's output as it was, which is why outputs are
// filled with recognisable values first. Natives go the other way, from the host into the library,
// and may arrive on another thread.
class HostBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override { CKvHostBridge::Clear(); }
    void TearDown() override { CKvHostBridge::Clear(); }
};

TEST_F(HostBridgeTest, SignaturesAreParsed)
{
    // The argument count and a one-letter return kind are expected for each accepted signature,
    // with 'S' standing for a Java string. The refused ones include an unclosed list, a missing
    // return type, an object type other than String and text after the return type.
    const struct
    {
        const char* sig;
        bool ok;
        int args;
        char ret;
    } cases[] = {
        {"()V", true, 0, 'V'},
        {"()I", true, 0, 'I'},
        {"()Ljava/lang/String;", true, 0, 'S'},
        {"(Ljava/lang/String;)V", true, 1, 'V'},
        {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", true, 3, 'V'},
        {"(ILjava/lang/String;)I", true, 2, 'I'},
        {"", false, 0, 0},
        {"V", false, 0, 0},
        {"(", false, 0, 0},
        {"()", false, 0, 0},
        {"(Ljava/lang/Object;)V", false, 0, 0},
        {"()Vx", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        int args = -1;
        char ret = 0;
        EXPECT_EQ(CKvHostBridge::ParseSignature(c.sig, &args, &ret), c.ok) << c.sig;
        // The outputs are compared only after a successful parse; nothing is required of them when
        // the signature is refused.
        if (c.ok)
        {
            EXPECT_EQ(args, c.args) << c.sig;
            EXPECT_EQ(ret, c.ret) << c.sig;
        }
    }
    EXPECT_FALSE(CKvHostBridge::ParseSignature(nullptr, nullptr, nullptr));
}

TEST_F(HostBridgeTest, CallsReachTheRegisteredMethodOnly)
{
    std::vector<std::string> seen;
    // The handler refers to the local vector, so it may only run while this test body is active.
    ASSERT_TRUE(CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S,
                                                    [&](const std::vector<std::string>& args)
                                                    {
                                                        seen = args;
                                                        return SKvHostValue();
                                                    }));
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
                                        [](const std::vector<std::string>&) { return SKvHostValue::Int(7); });
    // A registration with a signature that cannot be parsed and no handler is turned down.
    EXPECT_FALSE(CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "Bad", "nonsense", nullptr));

    EXPECT_TRUE(CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S, {"Start"}));
    EXPECT_EQ(seen, std::vector<std::string>{"Start"});
    int reachable = -1;
    EXPECT_TRUE(CKvHostBridge::CallStaticIntMethod(KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
                                                   &reachable));
    EXPECT_EQ(reachable, 7);

    // Missing class, missing method, other signature, wrong argument count, wrong return kind.
    seen.clear();
    // Back to -1, a value the registered handler does not return, so that any write by a failing
    // call would show.
    reachable = -1;
    EXPECT_FALSE(CKvHostBridge::CallStaticVoidMethod("com/other/Class", "LogEvent", KV_SIG_V_S, {"x"}));
    EXPECT_FALSE(CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "OpenURL", KV_SIG_V_S, {"x"}));
    // The signature is part of the lookup key: LogEvent exists with one string argument, so asking
    // for the three-string form finds nothing.
    EXPECT_FALSE(
        CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_SSS, {"a", "b", "c"}));
    // The method is found here, but its signature asks for one argument and the list is empty, so
    // the handler must not run.
    EXPECT_FALSE(CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S, {}));
    EXPECT_FALSE(
        CKvHostBridge::CallStaticIntMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S, &reachable, {"x"}));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(reachable, -1);

    // Removing a method leaves its class known, as the HasClass check below shows.
    CKvHostBridge::UnregisterStaticMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S);
    EXPECT_FALSE(CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S, {"x"}));
    EXPECT_TRUE(CKvHostBridge::HasClass(KV_HOST_HELPER_CLASS));
}

TEST_F(HostBridgeTest, StringResultsAreCopiedIntoBoundedBuffers)
{
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "GetVersionString", KV_SIG_S_V,
                                        [](const std::vector<std::string>&)
                                        { return SKvHostValue::Str("1.23456789"); });
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "GetBuildString", KV_SIG_S_V,
                                        [](const std::vector<std::string>&) { return SKvHostValue::Null(); });
    char buf[8];
    // The fill makes a write past the stated size visible: the call is told 6 bytes although the
    // array has 8.
    std::memset(buf, '#', sizeof(buf));
    char guard = '#';
    EXPECT_TRUE(
        CKvHostBridge::CallStaticStringMethod(KV_HOST_HELPER_CLASS, "GetVersionString", KV_SIG_S_V, buf, 6));
    // Size 6 leaves room for five characters and the terminator, so "1.23456789" is cut to "1.234"
    // and the byte at index 6 keeps its fill.
    EXPECT_STREQ(buf, "1.234");
    EXPECT_EQ(buf[6], '#');
    EXPECT_EQ(guard, '#');

    // The old text must survive both a method that returns null and one that was never registered,
    // so a caller can put its default in the buffer beforehand.
    std::strcpy(buf, "keep");
    EXPECT_FALSE(
        CKvHostBridge::CallStaticStringMethod(KV_HOST_HELPER_CLASS, "GetBuildString", KV_SIG_S_V, buf, 8));
    EXPECT_STREQ(buf, "keep"); // a null string is the fallback
    EXPECT_FALSE(
        CKvHostBridge::CallStaticStringMethod(KV_HOST_HELPER_CLASS, "GenerateGUID", KV_SIG_S_V, buf, 8));
    EXPECT_STREQ(buf, "keep");
}

TEST_F(HostBridgeTest, StaticFields)
{
    char model[64] = "unchanged";
    EXPECT_FALSE(CKvHostBridge::GetStaticStringField(KV_HOST_BUILD_CLASS, "MODEL", KV_SIG_STRING, model, 64));
    EXPECT_STREQ(model, "unchanged");
    // A field declared with the integer type is refused even though its getter could be called.
    EXPECT_FALSE(CKvHostBridge::RegisterStaticField(KV_HOST_BUILD_CLASS, "MODEL", "I", [] { return "x"; }));
    CKvHostBridge::RegisterStaticField(KV_HOST_BUILD_CLASS, "MODEL", KV_SIG_STRING,
                                       [] { return std::string(100, 'M'); });
    EXPECT_TRUE(CKvHostBridge::GetStaticStringField(KV_HOST_BUILD_CLASS, "MODEL", KV_SIG_STRING, model, 64));
    // The getter gives 100 characters and the buffer holds 64, so 63 and the terminator arrive.
    EXPECT_EQ(std::string(model), std::string(63, 'M'));
}

// Atomic because the counter is raised on the host thread and read on the test thread.
std::atomic<int> g_nativeCalls{0};
void CountingNative()
{
    ++g_nativeCalls;
}

// The host may call the natives from its own thread.
using HostBridgeThreads = HostBridgeTest;

TEST_F(HostBridgeThreads, NativesNeedTheClassAndAreCalledByTheHost)
{
    g_nativeCalls = 0;
    // Registering a native does not create its class, unlike registering a static method, which
    // works on a freshly cleared bridge in the tests above. The class has to be registered first.
    EXPECT_FALSE(CKvHostBridge::RegisterNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V,
                                               CountingNative));
    EXPECT_FALSE(CKvHostBridge::CallNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V));

    CKvHostBridge::RegisterClass(KV_HOST_ADS_CLASS);
    ASSERT_TRUE(CKvHostBridge::RegisterNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V,
                                              CountingNative));
    EXPECT_TRUE(CKvHostBridge::HasNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V));
    // The host may call from its own thread.
    std::thread host(
        []
        {
            for (int i = 0; i < 100; ++i)
                CKvHostBridge::CallNative(KV_HOST_ADS_CLASS, "CallVideoDoneCallback", KV_SIG_V_V);
        });
    // Lookups run here while the other thread calls natives, so both use the registry at the same
    // time.
    for (int i = 0; i < 100; ++i)
        CKvHostBridge::HasStaticMethod(KV_HOST_ADS_CLASS, "IncentivizedVideoCache", KV_SIG_V_V);
    // The join has to come before the count is read, or some of the 100 calls could still be
    // outstanding.
    host.join();
    EXPECT_EQ(g_nativeCalls.load(), 100);
    EXPECT_FALSE(CKvHostBridge::CallNative(KV_HOST_ADS_CLASS, "CallVideoErrorCallback", KV_SIG_V_V));
}

// A handler that calls the bridge again must get through. If the bridge held a non-recursive lock
// while running handlers, the inner call would block forever.
TEST_F(HostBridgeTest, HostMethodsMayCallBackIntoTheBridge)
{
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "GetCountryCode", KV_SIG_S_V,
                                        [](const std::vector<std::string>&)
                                        { return SKvHostValue::Str("DE"); });
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S,
                                        [](const std::vector<std::string>&)
                                        {
                                            std::string country;
                                            CKvHostBridge::CallStaticStringMethod(
                                                KV_HOST_HELPER_CLASS, "GetCountryCode", KV_SIG_S_V, &country);
                                            // The method is declared to return nothing, and the
                                            // void call still succeeds when its handler hands back
                                            // a string.
                                            return SKvHostValue::Str(country);
                                        });
    // The counter is compared with its earlier value, so the test does not depend on Clear
    // resetting it. The outer LogEvent and the inner GetCountryCode add one each.
    const int before = CKvHostBridge::GetCallCount();
    EXPECT_TRUE(CKvHostBridge::CallStaticVoidMethod(KV_HOST_HELPER_CLASS, "LogEvent", KV_SIG_V_S, {"x"}));
    EXPECT_EQ(CKvHostBridge::GetCallCount(), before + 2);
}

} // namespace
