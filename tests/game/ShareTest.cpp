// The level-complete share's query and the store page, each address built once from its
// setting: nothing empty or relative is sent, and a host written with its scheme keeps one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "StoreLinks.h"

namespace
{

const char* const kText = "&name=Tilequill&description=I found Tilequill, a mix of match 3 and word puzzles. "
                          "It's FREE to try, so download it today.";

struct SEnv
{
    const char* name;
    const char* value; // null: unset
};

void Apply(const SEnv& e)
{
    if (e.value)
        ::setenv(e.name, e.value, 1);
    else
        ::unsetenv(e.name);
}

} // namespace

TEST(Share, QueryAndStorePageFromTheSettings)
{
    const struct
    {
        const char* name;
        const char* appId;
        const char* server;
        const char* store;
        std::string storePage;
        std::string query;
    } cases[] = {
        {"nothing set", "", "", "", "", std::string("display=touch") + kText},
        {"store host with its scheme", "", "", "https://store.example/",
         "https://store.example/store/apps/details?id=com.korvanesoftware.tilequill",
         std::string(
             "display=touch&link=https://store.example/store/apps/details?id=com.korvanesoftware.tilequill") +
             kText},
        {"store host without a scheme or slash", "", "", "store.example",
         "https://store.example/store/apps/details?id=com.korvanesoftware.tilequill",
         std::string(
             "display=touch&link=https://store.example/store/apps/details?id=com.korvanesoftware.tilequill") +
             kText},
        {"all set", "123456789012345", "http://127.0.0.1:8080/tq", "https://store.example/",
         "https://store.example/store/apps/details?id=com.korvanesoftware.tilequill",
         std::string("display=touch&app_id=123456789012345"
                     "&redirect_uri=http://127.0.0.1:8080/tq/redirect_store.php?GC=TQ&MC=google"
                     "&link=https://store.example/store/apps/details?id=com.korvanesoftware.tilequill"
                     "&picture=http://127.0.0.1:8080/tq/graphics/tq_facebook.png") +
             kText},
    };
    // The environment as it was, put back at the end.
    const char* const names[] = {"TILEQUILL_SHARE_APP_ID", "TILEQUILL_SERVER_URL", "TILEQUILL_STORE_HOST"};
    std::string saved[3];
    bool had[3] = {};
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i]))
        {
            had[i] = true;
            saved[i] = v;
        }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Apply({"TILEQUILL_SHARE_APP_ID", c.appId});
        Apply({"TILEQUILL_SERVER_URL", c.server});
        Apply({"TILEQUILL_STORE_HOST", c.store});
        EXPECT_EQ(StorePageURL(), c.storePage);
        const std::string query = BuildShareQuery();
        EXPECT_EQ(query, c.query);
        EXPECT_EQ(query.find("https://https://"), std::string::npos);
        EXPECT_EQ(query.find("=&"), std::string::npos) << "no field sent empty";
        EXPECT_EQ(query.find("=redirect_store"), std::string::npos) << "no relative address";
    }
    for (int i = 0; i < 3; ++i)
        Apply({names[i], had[i] ? saved[i].c_str() : nullptr});
}
