// The main menu's status check against a server named by a host name whose lookup is slow:
// the menu keeps drawing frames while the name is looked up, and the check still goes
// through. The slow resolver is this program's own getaddrinfo, which stands in for the C
// library's for every caller in the process (the host's services and the HTTP transfer
// alike): names under "slow.test" answer 127.0.0.1 only after the frame loop has moved on
// (at most five seconds), every other name and address goes to the C library's.

#include "ScreenFixture.h"

#include <dlfcn.h>
#include <netdb.h>

using namespace screenfx;

namespace
{

std::atomic<int> g_frames{0};         // frames the test has stepped
std::atomic<int> g_slowLookups{0};    // lookups of a slow name
std::atomic<int> g_stalledLookups{0}; // of those, the ones during which no frame was stepped

using GetAddrInfo = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);

GetAddrInfo RealGetAddrInfo()
{
    static GetAddrInfo real = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return real;
}

bool IsSlowName(const char* name)
{
    const std::string text = name ? name : "";
    const std::string suffix = ".slow.test";
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// The C library's declaration names its parameters with reserved names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res)
{
    const bool numericOnly = hints && (hints->ai_flags & AI_NUMERICHOST);
    if (!IsSlowName(node) || numericOnly)
        return RealGetAddrInfo()(node, service, hints, res);
    ++g_slowLookups;
    // A resolver that answers late: it holds the answer until three frames have passed, or
    // five seconds. A frame loop that waits for the answer gets there only when it gives up
    // waiting (and so gives up the check).
    const int start = g_frames.load();
    const auto begun = std::chrono::steady_clock::now();
    while (g_frames.load() < start + 3)
    {
        if (tqtest::SecondsSince(begun) > 5.0)
        {
            ++g_stalledLookups;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return RealGetAddrInfo()("127.0.0.1", service, hints, res);
}

namespace
{

class SlowResolverTest : public ScreenTest
{
};

TEST_F(SlowResolverTest, TheMenuKeepsDrawingWhileTheServersNameIsLookedUp)
{
    g_slowLookups = 0;
    g_stalledLookups = 0;
    KvSettingOverrideServerURL(("http://status.slow.test:" + std::to_string(m_http.port()) + "/").c_str());
    SetStatus("data,41,a,b,c\n");
    g_dwCheckForUpdateTime = 0;
    const auto start = std::chrono::steady_clock::now();
    EnterMenu(); // its first frames run the check's start
    double longest = tqtest::SecondsSince(start);
    for (int i = 0; i < 1200 && !(Menu()->IsState(eStatusState::Idle) && g_nDataBuildNum == 41); ++i)
    {
        const auto before = std::chrono::steady_clock::now();
        Frames();
        longest = std::max(longest, tqtest::SecondsSince(before));
        ++g_frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (tqtest::SecondsSince(start) > 20.0)
            break;
    }
    std::printf("longest frame while the server's name was looked up: %.1f ms\n", longest * 1000.0);
    // The name was looked up (by the transfer), no frame waited for it, and the check went
    // through with the late answer.
    EXPECT_GE(g_slowLookups.load(), 1);
    EXPECT_EQ(g_stalledLookups.load(), 0);
    EXPECT_TRUE(Menu()->IsState(eStatusState::Idle));
    EXPECT_EQ(m_statusRequests.load(), 1);
    EXPECT_EQ(g_nDataBuildNum, 41);
    EXPECT_EQ(g_dwCheckForUpdateTime, kNow);
}

} // namespace
