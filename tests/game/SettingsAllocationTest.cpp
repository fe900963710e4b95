// Saving and loading the game allocate no memory: the payload is built in and parsed from
// the static buffer. Counts every operator new made by this program while they run.

#include "GameTestSupport.h"

#include "Categories.h"
#include "Settings.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__GNUC__) && !defined(__clang__)
// The replacements below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

static std::atomic<long> s_allocations{0};

void* operator new(std::size_t size)
{
    ++s_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

class SettingsAllocation : public tqtest::GameTest
{
};

TEST_F(SettingsAllocation, SaveAndLoadAllocateNothing)
{
    // A game with progress everywhere, so every record kind is written and read.
    for (int k = 1; k < kNumCategories; ++k)
        for (int l = 0; l < 20; ++l)
        {
            g_sLevelInfo[k * 60 + l].nNumPuzzles = 3;
            for (int p = 0; p < 3; ++p)
                g_sLevelInfo[k * 60 + l].nStars[p] = 2;
        }
    std::snprintf(g_szSupportGUID, sizeof(g_szSupportGUID), "%s", "0123456789ABCDEF");
    CSettings warmUp;
    ASSERT_TRUE(warmUp.SaveBinary(kSaveFileName)); // the documents path is cached from here on

    const long before = s_allocations.load();
    bool saved, loaded;
    {
        CSettings save;
        saved = save.SaveBinary(kSaveFileName);
        CSettings load;
        loaded = load.LoadBinary(kSaveFileName);
    }
    const long during = s_allocations.load() - before;
    EXPECT_TRUE(saved);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(during, 0);
    g_szSupportGUID[0] = '\0';
}

} // namespace
