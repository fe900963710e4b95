// Registry of host methods, fields and library natives, keyed by class path, name and
// signature. Lookups copy the callable out under the lock and call it outside, so a host
// method may itself call into the bridge.

#include "KvHostBridge.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace
{

using Key = std::tuple<std::string, std::string, std::string>;

// The four containers share this one mutex, so each function below holds it while reading or
// changing any of them. Classes have their own set because a class can be known without having a
// method or field: RegisterClass adds just the path, and removing the last method leaves the class
// in place.
struct Registry
{
    std::mutex mutex;
    std::set<std::string> classes;
    std::map<Key, CKvHostBridge::Method> methods;
    std::map<Key, CKvHostBridge::Field> fields;
    std::map<Key, CKvHostBridge::Native> natives;
};

Registry& GetRegistry()
{
    // Built on first use, so registration also works from static initialisers in other source
    // files; the language makes this first construction thread-safe.
    static Registry registry;
    return registry;
}

// Atomic because FindMethod and GetStaticStringField raise it before they take the registry lock.
std::atomic<int> s_nCallCount{0};

// Null parts become empty strings, since building a std::string from a null pointer is undefined.
// Lookups can therefore pass null without a check of their own.
Key MakeKey(const char* classPath, const char* name, const char* signature)
{
    return Key(classPath ? classPath : "", name ? name : "", signature ? signature : "");
}

// Finds a method whose signature returns the wanted kind and takes args.size() parameters.
bool FindMethod(const char* classPath, const char* name, const char* signature, char wantReturn,
                size_t numArgs, CKvHostBridge::Method* out)
{
    // Counted before any check, so refused and missing calls show up in GetCallCount too.
    ++s_nCallCount;
    int declared = 0;
    char kind = 0;
    // The signature must fit the call as well as the registration. Asking for an int through "()V"
    // fails because 'V' is not 'I', and one argument passed to "()I" fails because 0 parameters
    // are declared.
    if (!CKvHostBridge::ParseSignature(signature, &declared, &kind) || kind != wantReturn ||
        static_cast<size_t>(declared) != numArgs)
        return false;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!classPath || !r.classes.count(classPath))
        return false;
    auto it = r.methods.find(MakeKey(classPath, name, signature));
    // An empty std::function can be registered, but invoking it would throw, so it counts as
    // missing.
    if (it == r.methods.end() || !it->second)
        return false;
    *out = it->second;
    return true;
}

} // namespace

// Walks the parameters, then compares the whole remainder with the return types.
// "(ILjava/lang/String;)V" steps over 'I' (count 1), then the text type (count 2), meets ')' and
// yields 2 and 'V'. The outputs are optional and are written only on success.
bool CKvHostBridge::ParseSignature(const char* signature, int* numArgs, char* returnKind)
{
    if (!signature || signature[0] != '(')
        return false;
    static const char* kString = KV_SIG_STRING;
    const size_t kStringLen = std::strlen(kString);
    const char* p = signature + 1;
    int count = 0;
    while (*p && *p != ')')
    {
        if (*p == 'I')
        {
            ++p;
        }
        else if (std::strncmp(p, kString, kStringLen) == 0)
        {
            p += kStringLen;
        }
        else
        {
            return false;
        }
        ++count;
    }
    // The loop also stops at the end of the string, so "(I" without its bracket is refused here.
    if (*p != ')')
        return false;
    ++p;
    char kind;
    // A full comparison rather than a look at one character, so trailing text such as "()VV" is
    // malformed. Text returns are reported as 'S', the kind that CallStaticStringMethod asks for.
    if (std::strcmp(p, "V") == 0)
        kind = 'V';
    else if (std::strcmp(p, "I") == 0)
        kind = 'I';
    else if (std::strcmp(p, kString) == 0)
        kind = 'S';
    else
        return false;
    if (numArgs)
        *numArgs = count;
    if (returnKind)
        *returnKind = kind;
    return true;
}

bool CKvHostBridge::RegisterStaticMethod(const char* classPath, const char* name, const char* signature,
                                         Method method)
{
    if (!classPath || !name || !ParseSignature(signature, nullptr, nullptr))
        return false;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Registering a method declares its class as well; FindMethod and RegisterNative refuse a
    // class that is not in this set.
    r.classes.insert(classPath);
    r.methods[MakeKey(classPath, name, signature)] = std::move(method);
    return true;
}

bool CKvHostBridge::RegisterStaticField(const char* classPath, const char* name, const char* type,
                                        Field field)
{
    // Only text fields are supported. The type takes the signature's place in the key, so
    // GetStaticStringField must pass the same type to find the field.
    if (!classPath || !name || !type || std::strcmp(type, KV_SIG_STRING) != 0)
        return false;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.classes.insert(classPath);
    r.fields[MakeKey(classPath, name, type)] = std::move(field);
    return true;
}

void CKvHostBridge::RegisterClass(const char* classPath)
{
    if (!classPath)
        return;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.classes.insert(classPath);
}

// The class stays known, so HasClass still reports true and natives can still be registered on it.
// A key that is not present is ignored.
void CKvHostBridge::UnregisterStaticMethod(const char* classPath, const char* name, const char* signature)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.methods.erase(MakeKey(classPath, name, signature));
}

void CKvHostBridge::Clear()
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.classes.clear();
    r.methods.clear();
    r.fields.clear();
    r.natives.clear();
    s_nCallCount = 0;
}

bool CKvHostBridge::HasClass(const char* classPath)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return classPath && r.classes.count(classPath) > 0;
}

// Checks only that the key is present and does not raise the call count. A method registered with
// an empty callable is reported here, although FindMethod would refuse to call it.
bool CKvHostBridge::HasStaticMethod(const char* classPath, const char* name, const char* signature)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.methods.count(MakeKey(classPath, name, signature)) > 0;
}

bool CKvHostBridge::CallStaticVoidMethod(const char* classPath, const char* name, const char* signature,
                                         const std::vector<std::string>& args)
{
    Method m;
    if (!FindMethod(classPath, name, signature, 'V', args.size(), &m))
        return false;
    // FindMethod has released the lock by now. The returned value is dropped, as a 'V' signature
    // has no result.
    m(args);
    return true;
}

bool CKvHostBridge::CallStaticIntMethod(const char* classPath, const char* name, const char* signature,
                                        int* result, const std::vector<std::string>& args)
{
    Method m;
    if (!FindMethod(classPath, name, signature, 'I', args.size(), &m))
        return false;
    SKvHostValue v = m(args);
    // The result pointer may be null when only the side effect is wanted; the method has run
    // either way.
    if (result)
        *result = v.nValue;
    return true;
}

bool CKvHostBridge::CallStaticStringMethod(const char* classPath, const char* name, const char* signature,
                                           std::string* result, const std::vector<std::string>& args)
{
    Method m;
    if (!FindMethod(classPath, name, signature, 'S', args.size(), &m))
        return false;
    SKvHostValue v = m(args);
    // The method has already run when its null result is turned into a failure, so false does not
    // prove that nothing happened.
    if (v.bNull)
        return false;
    if (result)
        *result = std::move(v.strValue);
    return true;
}

bool CKvHostBridge::CallStaticStringMethod(const char* classPath, const char* name, const char* signature,
                                           char* buffer, int size, const std::vector<std::string>& args)
{
    std::string text;
    if (!CallStaticStringMethod(classPath, name, signature, &text, args))
        return false;
    // snprintf cuts and terminates: a size of 4 turns "hello" into "hel". With no usable buffer
    // the call still succeeds, since the method ran and gave a text.
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
    return true;
}

bool CKvHostBridge::GetStaticStringField(const char* classPath, const char* name, const char* type,
                                         char* buffer, int size)
{
    ++s_nCallCount;
    Field f;
    {
        Registry& r = GetRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.fields.find(MakeKey(classPath, name, type));
        if (it == r.fields.end() || !it->second)
            return false;
        f = it->second;
    }
    // The inner block ended the lock before this call, so the field's function may use the bridge
    // itself.
    std::string text = f();
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
    return true;
}

bool CKvHostBridge::RegisterNative(const char* classPath, const char* name, const char* signature, Native fn)
{
    if (!name || !fn || !ParseSignature(signature, nullptr, nullptr))
        return false;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Unlike host methods, a native does not declare its class. The host has to register the class
    // first, or the native is refused.
    if (!classPath || !r.classes.count(classPath))
        return false;
    r.natives[MakeKey(classPath, name, signature)] = fn;
    return true;
}

bool CKvHostBridge::HasNative(const char* classPath, const char* name, const char* signature)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.natives.count(MakeKey(classPath, name, signature)) > 0;
}

// Natives take no arguments and return nothing, so the signature serves only as part of the key.
// These calls run from host to library and are not counted in GetCallCount. The pointer cannot be
// null once found, as RegisterNative rejects null.
bool CKvHostBridge::CallNative(const char* classPath, const char* name, const char* signature)
{
    Native fn = nullptr;
    {
        Registry& r = GetRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.natives.find(MakeKey(classPath, name, signature));
        if (it == r.natives.end())
            return false;
        fn = it->second;
    }
    fn();
    return true;
}

int CKvHostBridge::GetCallCount()
{
    return s_nCallCount.load();
}
