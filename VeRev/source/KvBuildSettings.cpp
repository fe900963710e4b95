// Build settings with environment overrides; the configured values come from the generated
// KvBuildConfig.h in the build directory.

#include "KvBuildSettings.h"

#include "KvBuildConfig.h"
#include "KvLog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

// The environment's value when the variable is set, else the built-in one.
static const char* settingValue(const char* envName, const char* builtIn)
{
    const char* env = std::getenv(envName);
    return env ? env : builtIn;
}

// Same, with a trailing "/" added to a non-empty value. The result lives in slot, which
// each setting owns, so it stays valid until that setting is read again.
static const char* hostValue(std::string& slot, const char* envName, const char* builtIn)
{
    // The slot is rebuilt on each read. An empty value gets no "/", because callers test for "" to
    // see that nothing is configured; "abc" becomes "abc/".
    slot = settingValue(envName, builtIn);
    if (!slot.empty() && slot.back() != '/')
        slot += '/';
    return slot.c_str();
}

// Kept apart from the text so that an override with "" (play offline) differs from no override at
// all.
static bool s_bServerOverride = false;
static std::string s_serverOverride;

const char* KvSettingServerURL()
{
    static std::string s_value;
    if (s_bServerOverride)
    {
        // Works on a copy in the same static slot the environment path uses, so the returned
        // pointer is good until the next call of this function.
        s_value = s_serverOverride;
        if (!s_value.empty() && s_value.back() != '/')
            s_value += '/';
        return s_value.c_str();
    }
    return hostValue(s_value, "TILEQUILL_SERVER_URL", KV_CFG_SERVER_BASE_URL);
}

void KvSettingOverrideServerURL(const char* url)
{
    s_bServerOverride = url != nullptr;
    s_serverOverride = url ? url : "";
}

bool KvSettingIsWebURL(const char* url)
{
    if (!url)
        return false;
    // Checks in three steps: a lower-case scheme, no blanks or control characters anywhere, then a
    // host name cut out of the part after the scheme.
    std::string text = url;
    size_t start = 0;
    if (text.compare(0, 7, "http://") == 0)
        start = 7;
    else if (text.compare(0, 8, "https://") == 0)
        start = 8;
    else
        return false;
    // The cast keeps bytes above 127 from turning negative where char is signed, which would make
    // them look like control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127)
            return false;
    // The authority ends at the first "/", "?" or "#", or at the end of the text.
    size_t end = text.find_first_of("/?#", start);
    std::string authority = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User information ends at the last "@". What remains must not start with ":", so an authority
    // of "user@:80", a port without a host, is refused.
    size_t at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

bool KvSettingIsOffline()
{
    return KvSettingServerURL()[0] == '\0';
}

const char* KvSettingGameKey()
{
    return settingValue("TILEQUILL_GAME_KEY", KV_CFG_GAME_KEY);
}

const char* KvSettingAnalyticsKey()
{
    return settingValue("TILEQUILL_ANALYTICS_KEY", KV_CFG_ANALYTICS_KEY);
}

const char* KvSettingShareAppId()
{
    return settingValue("TILEQUILL_SHARE_APP_ID", KV_CFG_SHARE_APP_ID);
}

const char* KvSettingShareDialogURL()
{
    return settingValue("TILEQUILL_SHARE_URL", KV_CFG_SHARE_DIALOG_URL);
}

const char* KvSettingSupportEmail()
{
    return settingValue("TILEQUILL_SUPPORT_EMAIL", KV_CFG_SUPPORT_EMAIL);
}

const char* KvSettingStoreHost()
{
    static std::string s_value;
    return hostValue(s_value, "TILEQUILL_STORE_HOST", KV_CFG_STORE_HOST);
}

const char* KvSettingPrivacyHost()
{
    static std::string s_value;
    // The returned pointer is not needed, as s_value itself is tested below. On fallback the
    // caller gets the slot of KvSettingServerURL instead, with that function's lifetime.
    hostValue(s_value, "TILEQUILL_PRIVACY_HOST", KV_CFG_PRIVACY_HOST);
    if (s_value.empty())
        return KvSettingServerURL();
    return s_value.c_str();
}

const char* KvSettingVersion()
{
    return KV_CFG_VERSION;
}

const char* KvSettingBuild()
{
    return KV_CFG_BUILD;
}

int KvSettingApplicationBuild()
{
    const char* env = std::getenv("TILEQUILL_APP_BUILD");
    if (!env)
        return KV_CFG_APP_BUILD;
    // strtol sets errno on overflow but does not clear it on success, so an old value has to go
    // first.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(env, &end, 10);
    // strtol would accept leading blanks and a sign; the test of the first character refuses "
    // 12", "-1" and "". The end pointer catches "12a", and INT_MAX matters where long is wider
    // than int.
    if (*env < '0' || *env > '9' || *end != '\0' || errno != 0 || value > INT_MAX)
    {
        KvReport("TILEQUILL_APP_BUILD=\"%s\" is not a whole number; the build's %d counts", env,
                 KV_CFG_APP_BUILD);
        return KV_CFG_APP_BUILD;
    }
    return static_cast<int>(value);
}
