// The host method table: each entry binds a class path, a name and a signature to one of
// the desktop services.

#include "HostMethods.h"

#include "DesktopServices.h"
#include "KvBuildSettings.h"
#include "KvHostBridge.h"
#include "KvLog.h"

#include <string>
#include <vector>

namespace host
{

using Args = std::vector<std::string>;

// Gives the table's void entries something to return: every lambda is stored as the same Method
// type, so even a method without a result has to hand back an SKvHostValue.
static SKvHostValue none()
{
    return SKvHostValue();
}

void RegisterDesktopHostMethods()
{
    struct Entry
    {
        const char* classPath;
        const char* name;
        const char* signature;
        CKvHostBridge::Method method;
    };
    const Entry table[] = {
        {KV_HOST_HELPER_CLASS, "CheckReachability", KV_SIG_I_V,
         [](const Args&) { return SKvHostValue::Int(ServerReachable(KvSettingServerURL()) ? 1 : 0); }},
        {KV_HOST_HELPER_CLASS, "GetCountryCode", KV_SIG_S_V,
         [](const Args&) { return SKvHostValue::Str(CountryCode()); }},
        {KV_HOST_HELPER_CLASS, "GetOSVersionString", KV_SIG_S_V,
         [](const Args&) { return SKvHostValue::Str(OSVersionString()); }},
        {KV_HOST_HELPER_CLASS, "OpenURL", KV_SIG_V_S,
         [](const Args& a)
         {
             OpenUrl(a[0]);
             return none();
         }},
        {KV_HOST_HELPER_CLASS, "SendFacebook", KV_SIG_V_S,
         [](const Args& a)
         {
             SendShare(a[0]);
             return none();
         }},
        {KV_HOST_HELPER_CLASS, "CanSendEmail", KV_SIG_I_V,
         [](const Args&) { return SKvHostValue::Int(CanSendEmail() ? 1 : 0); }},
        {KV_HOST_HELPER_CLASS, "SendEmail", KV_SIG_V_SSS,
         [](const Args& a)
         {
             SendEmail(a[0], a[1], a[2]);
             return none();
         }},
        {KV_HOST_ADS_CLASS, "IncentivizedVideoCache", KV_SIG_V_V,
         [](const Args&)
         {
             // No ad network on the desktop: the answer is at once that no video is available.
             // That is the normal case, so it is a line of the info log, not a message.
             DebugLogInfo("no ad network on the desktop; no video to prepare\n");
             CKvHostBridge::CallNative(KV_HOST_ADS_CLASS, "CallVideoErrorCallback", KV_SIG_V_V);
             return none();
         }},
    };
    RegisterSharedHostMethods();
    for (const Entry& e : table)
        CKvHostBridge::RegisterStaticMethod(e.classPath, e.name, e.signature, e.method);
    CKvHostBridge::RegisterStaticField(KV_HOST_BUILD_CLASS, "MODEL", KV_SIG_STRING,
                                       [] { return MachineModel(); });
}

} // namespace host
