// Calls from the library into the host program, by class path, static method name and
// signature ("(Ljava/lang/String;)V" style). The host (and tests) register implementations;
// a call whose class or method is missing does nothing and reports false, so each wrapper
// returns its own fallback. Natives work the other way: the library registers plain
// functions on a host class and the host calls them by name.
//
// Signatures use "I" (int), "V" (void) and "Ljava/lang/String;" (text); a call's argument
// count must match its signature or the method counts as missing. The registry is guarded,
// so the host may call natives from its own thread; the library calls from the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Class paths the library calls.
#define KV_HOST_HELPER_CLASS "com/korvanesoftware/verev/VeRevHelper"
#define KV_HOST_ADS_CLASS "com/korvanesoftware/verev/KvAppLovinAds"
#define KV_HOST_BUILD_CLASS "android/os/Build"

// Common signatures.
#define KV_SIG_V_V "()V"
#define KV_SIG_I_V "()I"
#define KV_SIG_S_V "()Ljava/lang/String;"
#define KV_SIG_V_S "(Ljava/lang/String;)V"
#define KV_SIG_V_SSS "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"
#define KV_SIG_STRING "Ljava/lang/String;"

// Result of one host method. bNull models a null string result (the wrapper's fallback).
struct SKvHostValue
{
    int nValue = 0;
    std::string strValue;
    bool bNull = false;

    static SKvHostValue Int(int v)
    {
        SKvHostValue r;
        r.nValue = v;
        return r;
    }
    static SKvHostValue Str(std::string s)
    {
        SKvHostValue r;
        r.strValue = std::move(s);
        return r;
    }
    static SKvHostValue Null()
    {
        SKvHostValue r;
        r.bNull = true;
        return r;
    }
};

class CKvHostBridge
{
public:
    using Method = std::function<SKvHostValue(const std::vector<std::string>& args)>;
    using Field = std::function<std::string()>;
    using Native = void (*)();

    // Host side: provide a static method, a static string field, or just declare a class.
    // Registering again replaces the earlier implementation. false for a malformed signature.
    static bool RegisterStaticMethod(const char* classPath, const char* name, const char* signature,
                                     Method method);
    static bool RegisterStaticField(const char* classPath, const char* name, const char* type, Field field);
    static void RegisterClass(const char* classPath);
    static void UnregisterStaticMethod(const char* classPath, const char* name, const char* signature);
    // Forgets every class, method, field and native (tests start from a clean host).
    static void Clear();

    static bool HasClass(const char* classPath);
    static bool HasStaticMethod(const char* classPath, const char* name, const char* signature);

    // Library side. Each returns false (and leaves outputs untouched) when the class or the
    // method is missing, the signature's return type does not fit the call, or the argument
    // count does not match the signature.
    static bool CallStaticVoidMethod(const char* classPath, const char* name, const char* signature,
                                     const std::vector<std::string>& args = {});
    static bool CallStaticIntMethod(const char* classPath, const char* name, const char* signature,
                                    int* result, const std::vector<std::string>& args = {});
    // Copies a string result into buffer (at most size - 1 characters, always terminated).
    // A null string result counts as a failure.
    static bool CallStaticStringMethod(const char* classPath, const char* name, const char* signature,
                                       char* buffer, int size, const std::vector<std::string>& args = {});
    static bool CallStaticStringMethod(const char* classPath, const char* name, const char* signature,
                                       std::string* result, const std::vector<std::string>& args = {});
    static bool GetStaticStringField(const char* classPath, const char* name, const char* type, char* buffer,
                                     int size);

    // Library side: register a native on a host class; false when the class is missing.
    static bool RegisterNative(const char* classPath, const char* name, const char* signature, Native fn);
    static bool HasNative(const char* classPath, const char* name, const char* signature);
    // Host side: call a registered native; false when none is registered.
    static bool CallNative(const char* classPath, const char* name, const char* signature);

    // Parses "(args)ret": number of parameters, each of them I or text; false if malformed.
    static bool ParseSignature(const char* signature, int* numArgs, char* returnKind);
    // Number of host calls made (found or not); lets tests see that a wrapper made none.
    static int GetCallCount();
};
