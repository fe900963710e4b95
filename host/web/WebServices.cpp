// The browser's host services (WebServices.h).

#include "WebServices.h"

#include "../DesktopServices.h"
#include "KvBuildSettings.h"
#include "KvHostBridge.h"
#include "KvLog.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Answers the library's host calls with what the browser page can offer. RegisterWebHostMethods
// registers the shared methods, then a table that ties a class path, name and signature to a small
// lambda. Links, shares and mail all go through WebOpenUrl, which checks the address before the
// page sees it, while language, version and model come from the page through BrowserText.
extern "C" int tq_web_open(const char* url, int sameTab);

extern "C" int tq_web_online(void);

// A browser text as a C string the caller frees.
extern "C" char* tq_web_browser_text(int which);

namespace host
{

namespace
{

// The callers pass 0 for the language, 1 for the version and 2 for the MODEL field. A null text
// becomes an empty string.
std::string BrowserText(int which)
{
    char* text = tq_web_browser_text(which);
    std::string out = text ? text : "";
    // Freed only after out holds its own copy; free accepts null.
    std::free(text);
    return out;
}

std::string BrowserVersion()
{
    std::string v = BrowserText(1);
    int dots = 0;
    for (char c : v)
        dots += c == '.';
    // An empty text first gets "0.0", which holds one dot, so the count stays right and the result
    // is "0.0.0".
    for (; dots < 2; ++dots)
        v += v.empty() ? "0.0" : ".0";
    return v;
}

SKvHostValue none()
{
    return SKvHostValue();
}

} // namespace

// False means either that IsOpenableUrl refused the address or that tq_web_open returned 0.
bool WebOpenUrl(const std::string& url)
{
    if (!IsOpenableUrl(url))
    {
        std::fprintf(stderr, "tilequill: refused to open the address %s\n", url.c_str());
        return false;
    }
    // A mailto: address is handed to the browser in this tab: it starts the mail program and
    // the page stays.
    return tq_web_open(url.c_str(), url.compare(0, 7, "mailto:") == 0 ? 1 : 0) != 0;
}

void RegisterWebHostMethods()
{
    using Args = std::vector<std::string>;
    struct Entry
    {
        const char* classPath;
        const char* name;
        const char* signature;
        CKvHostBridge::Method method;
    };
    // The lambdas index their arguments without checking the count, so a signature must promise as
    // many strings as its lambda reads.
    const Entry table[] = {
        {KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
         [](const Args&) { return SKvHostValue::Int(!KvSettingIsOffline() && tq_web_online() ? 1 : 0); }},
        {KV_HOST_HELPER_CLASS, "GetCountryCode", KV_SIG_S_V,
         [](const Args&)
         {
             std::string language = BrowserText(0);
             // The language tag is put in locale form before the country is looked up: "en-US"
             // becomes "en_US".
             for (char& c : language)
                 if (c == '-')
                     c = '_';
             return SKvHostValue::Str(CountryFromLocale(language.c_str()));
         }},
        {KV_HOST_HELPER_CLASS, "GetOSVersionString", KV_SIG_S_V,
         [](const Args&) { return SKvHostValue::Str(BrowserVersion()); }},
        {KV_HOST_HELPER_CLASS, "OpenURL", KV_SIG_V_S,
         [](const Args& a)
         {
             WebOpenUrl(a[0]);
             return none();
         }},
        {KV_HOST_HELPER_CLASS, "SendFacebook", KV_SIG_V_S,
         [](const Args& a)
         {
             WebOpenUrl(BuildShareUrl(KvSettingShareDialogURL(), a[0]));
             return none();
         }},
        {KV_HOST_HELPER_CLASS, "CanSendEmail", KV_SIG_I_V, [](const Args&) { return SKvHostValue::Int(1); }},
        {KV_HOST_HELPER_CLASS, "SendEmail", KV_SIG_V_SSS,
         [](const Args& a)
         {
             const std::string& recipient = a[2];
             // An empty recipient, one with white space or one starting with '-' ends the call
             // before any address is built.
             if (recipient.empty() || recipient.find_first_of(" \t\r\n") != std::string::npos ||
                 recipient[0] == '-')
             {
                 std::fprintf(stderr, "tilequill: no mail address to write to\n");
                 return none();
             }
             WebOpenUrl(BuildMailtoUrl(a[0], a[1], recipient));
             return none();
         }},
        {KV_HOST_ADS_CLASS, "IncentivizedVideoCache", KV_SIG_V_V,
         [](const Args&)
         {
             // No ad network in the browser: the normal case, so a line of the info log.
             DebugLogInfo("no ad network in the browser; no video to prepare\n");
             // The request is answered through the error callback before this method returns.
             CKvHostBridge::CallNative(KV_HOST_ADS_CLASS, "CallVideoErrorCallback", KV_SIG_V_V);
             return none();
         }},
    };
    RegisterSharedHostMethods();
    for (const Entry& e : table)
        CKvHostBridge::RegisterStaticMethod(e.classPath, e.name, e.signature, e.method);
    CKvHostBridge::RegisterStaticField(KV_HOST_BUILD_CLASS, "MODEL", KV_SIG_STRING,
                                       [] { return BrowserText(2); });
}

} // namespace host
