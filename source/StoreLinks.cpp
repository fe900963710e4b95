// The store page and the share query from the build settings (KvBuildSettings).
#include "StoreLinks.h"

#include "KvBuildSettings.h"

namespace
{

// Relative to a host prefix that must bring its own trailing slash, since the paths start without
// one.
const char* const kStorePagePath = "store/apps/details?id=com.korvanesoftware.tilequill";
const char* const kRedirectPath = "redirect_store.php?GC=TQ&MC=google";
const char* const kSharePicturePath = "graphics/tq_facebook.png";
const char* const kShareName = "Tilequill";
const char* const kShareDescription =
    "I found Tilequill, a mix of match 3 and word puzzles. It's FREE to try, so download it today.";

} // namespace

std::string StorePageURL()
{
    std::string host = KvSettingStoreHost(); // empty or ending in "/"
    if (host.empty())
        return std::string();
    if (host.find("://") == std::string::npos)
        host = "https://" + host;
    return host + kStorePagePath;
}

std::string BuildShareQuery()
{
    const std::string server = KvSettingServerURL(); // empty or ending in "/"
    const std::string appId = KvSettingShareAppId();
    const std::string store = StorePageURL();
    // This field has no condition, so the optional fields after it can start with "&" without
    // checking whether they come first.
    std::string query = "display=touch";
    if (!appId.empty())
        query += "&app_id=" + appId;
    if (!server.empty())
        query += "&redirect_uri=" + server + kRedirectPath;
    // StorePageURL returns an empty string when no host is set, which drops the link here.
    if (!store.empty())
        query += "&link=" + store;
    if (!server.empty())
        query += "&picture=" + server + kSharePicturePath;
    query += std::string("&name=") + kShareName + "&description=" + kShareDescription;
    return query;
}
