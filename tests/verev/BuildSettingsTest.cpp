// The application build number the status file is compared with: a whole number from the
// build, which TILEQUILL_APP_BUILD may replace for one run; anything else there is ignored.

#include "KvBuildSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

TEST(BuildSettings, ApplicationBuildIsAWholeNumberTheEnvironmentMayReplace)
{
    ::unsetenv("TILEQUILL_APP_BUILD");
    const int built = KvSettingApplicationBuild();
    EXPECT_GT(built, 0);
    const struct
    {
        const char* value;
        int expected;
    } cases[] = {
        {"42", 42},
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", built},
        {"-1", built},
        {"12abc", built},
        {"abc", built},
        {"", built},
        {" 7", built},
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases)
    {
        ::setenv("TILEQUILL_APP_BUILD", c.value, 1);
        EXPECT_EQ(KvSettingApplicationBuild(), c.expected) << '"' << c.value << '"';
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TILEQUILL_APP_BUILD=\"abc\""), std::string::npos) << err; // ignored, and said so
    ::unsetenv("TILEQUILL_APP_BUILD");
}

} // namespace
