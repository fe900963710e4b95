// Device facts from the host and their fallbacks.

#include "KvDevice.h"
#include "KvHostBridge.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Checks the device queries against an empty host bridge and against one that Provide fills with
// fixed answers. Each query asks the bridge for a string and then copies, parses or reformats it
// into the caller's variables, so the tests look at defaults, cutting and untouched bytes. The
// bridge is global and is cleared before and after each test.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { CKvHostBridge::Clear(); }
    void TearDown() override { CKvHostBridge::Clear(); }
    static void Provide(const char* name, const std::string& value)
    {
        // The value is captured by copy, so it outlives this call. Providing the same name again
        // replaces the earlier answer, which the version loop relies on.
        CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, name, KV_SIG_S_V,
                                            [value](const std::vector<std::string>&)
                                            { return SKvHostValue::Str(value); });
    }
};

TEST_F(DeviceTest, FallbacksWhenTheHostHasNothing)
{
    // Without a host value the two text queries leave the buffer alone, so a caller can put its
    // default there first.
    char version[20] = "1.5.9";
    char build[20] = "???";
    KvGetVersionString(version, sizeof(version));
    KvGetBuildString(build, sizeof(build));
    EXPECT_STREQ(version, "1.5.9");
    EXPECT_STREQ(build, "???");
    EXPECT_STREQ(KvGetCountryCode(), "");
    int major = -1, minor = -1, revision = -1;
    KvGetOSVersion(&major, &minor, &revision);
    // The version query does write without a host: 4.0.0 replaces the -1 values.
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(revision, 0);
    char guid[33] = "old";
    KvGenerateGUID(guid);
    // Unlike the text queries, a missing GUID empties the buffer, so an old id cannot be mistaken
    // for a new one.
    EXPECT_STREQ(guid, "");
    KvRequestNotificationPermission();
}

TEST_F(DeviceTest, HostValues)
{
    Provide("GetVersionString", "1.6.0");
    Provide("GetBuildString", "build-2026-12-23-long-name");
    Provide("GetCountryCode", "NZ");
    char version[20], build[20];
    KvGetVersionString(version, sizeof(version));
    KvGetBuildString(build, sizeof(build));
    EXPECT_STREQ(version, "1.6.0");
    // A buffer of 20 holds 19 characters and the terminator; the rest is cut.
    EXPECT_STREQ(build, "build-2026-12-23-lo");
    EXPECT_STREQ(KvGetCountryCode(), "NZ");
}

TEST_F(DeviceTest, OperatingSystemVersionKeepsUnparsedFields)
{
    // Fields that cannot be read keep the default 4.0.0: "12" changes only the major number,
    // "Linux" none.
    const struct
    {
        const char* text;
        int major, minor, revision;
    } cases[] = {
        {"5.1", 5, 1, 0}, {"6.15.3", 6, 15, 3}, {"12", 12, 0, 0}, {"Linux", 4, 0, 0}, {"", 4, 0, 0},
    };
    for (const auto& c : cases)
    {
        Provide("GetOSVersionString", c.text);
        int major = 0, minor = 0, revision = 0;
        KvGetOSVersion(&major, &minor, &revision);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(revision, c.revision) << c.text;
    }
}

TEST_F(DeviceTest, GuidWithoutDashesUpperCasedAndBounded)
{
    Provide("GenerateGUID", "9f1c2d3e-0a4b-4c5d-8e6f-7a8b9c0d1e2f");
    char guid[40];
    std::memset(guid, '#', sizeof(guid));
    KvGenerateGUID(guid);
    EXPECT_STREQ(guid, "9F1C2D3E0A4B4C5D8E6F7A8B9C0D1E2F");
    // 32 digits and the terminator fill indexes 0 to 32, so the byte at 33 must still hold the
    // fill character.
    EXPECT_EQ(guid[33], '#');

    Provide("GenerateGUID", std::string(100, 'a'));
    // The size counts the terminator: 10 leaves room for nine letters.
    KvGenerateGUID(guid, 10);
    EXPECT_STREQ(guid, "AAAAAAAAA");
}

} // namespace
