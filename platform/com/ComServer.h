#pragma once

// Helpers for in-process servers: the module's object and lock count (DllCanUnloadNow), class
// factories, the four exports and self-registration. The inline parts are compiled into each
// server, so each module has its own count.
//
// A server lists its classes once, in one of its .cpp files:
//
//   COM_SERVER_CLASSES(
//       {&CLSID_Thing, u"Orbelle.Thing", u"Thing object", u"Both", &Com::CreateObject<CThing>},
//       {&CLSID_Other, nullptr, u"Other object", u"Apartment", &Com::CreateObject<COther>})
//
// which defines DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer.
// The module finds its own file through its class table (internal to the module, so an export of
// the same name in another loaded library cannot stand in for it).
// Registration writes HKEY_CLASSES_ROOT\CLSID\{...} with the description as default value,
// InprocServer32 (default value: this module's path; "ThreadingModel"), ProgID, and
// HKEY_CLASSES_ROOT\<ProgID>\CLSID.
// A server with a type library describes itself in a TypeLibraryServer and defines its exports
// with COM_SERVER_WITH_TYPE_LIBRARY; one that registers other keys of its own defines its
// DllRegisterServer and DllUnregisterServer beside COM_SERVER_CLASS_OBJECT_EXPORTS.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComRuntime.h"

#include <atomic>
#include <new>
#include <string>

namespace Com {

class ServerLock
{
public:
    static void ObjectCreated() { Count()++; }
    static void ObjectDestroyed() { Count()--; }
    static void Lock() { Count()++; }
    static void Unlock() { Count()--; }
    static bool CanUnload() { return Count().load() == 0; }

private:
    static std::atomic<long>& Count()
    {
        static std::atomic<long> count{0};
        return count;
    }
};

using CreateFunction = HRESULT (*)(REFIID riid, void** object);
// Creation as part of an aggregate (ComAggregation.h); outer may be null.
using AggregateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** object);

struct ClassEntry
{
    const CLSID* clsid;
    const char16_t* progId; // may be null
    const char16_t* description;
    const char16_t* threadingModel; // "Both", "Apartment", "Free"
    CreateFunction create;
    AggregateFunction aggregate = nullptr; // set for a class that can be aggregated
};

// Creates T (whose constructor leaves a count of 1, as ComObject does) and asks it for riid.
template <class T> HRESULT CreateObject(REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    T* p = new (std::nothrow) T();
    if (!p) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = p->QueryInterface(riid, object);
    p->Release();
    return hr;
}

// The class factory of one class entry (a new class object per call). Aggregation is offered
// by entries with an aggregate function, others answer an outer unknown with
// CLASS_E_NOAGGREGATION; a CLSID the table lacks gives CLASS_E_CLASSNOTAVAILABLE.
// LockServer goes to `lock`; a class object also holds a lock of its own while it lives, so its
// module is not unloaded under it.
PLATFORM_API HRESULT GetClassObjectFromTable(const ClassEntry* entries, size_t count, REFCLSID clsid,
                                             REFIID riid, void** object, void (*lock)(bool));
// Writes or removes the registry entries of every class; modulePath is the server's own file.
// A ProgID is removed only while it still names the class being unregistered. Registry
// failures give SELFREG_E_CLASS with an error object naming the key.
PLATFORM_API HRESULT RegisterServerClasses(const ClassEntry* entries, size_t count,
                                           const char16_t* modulePath);
PLATFORM_API HRESULT UnregisterServerClasses(const ClassEntry* entries, size_t count);

// Further keys a server writes beside its class entries, below HKEY_CLASSES_ROOT. Each creates the
// key at keyPath (with its parents) and answers false when the registry refuses.
// SetClassesRootText sets the value `name` (null: the default value) to a text.
PLATFORM_API bool SetClassesRootText(const std::u16string& keyPath, const char16_t* name,
                                     const std::u16string& value);
// A key without values.
PLATFORM_API bool CreateClassesRootKey(const std::u16string& keyPath);
// A class's version-independent ProgID: the key viProgId (default value: description) with its
// CLSID and CurVer (progId) keys, and the class's own VersionIndependentProgID key.
PLATFORM_API bool RegisterVersionIndependentProgId(REFCLSID clsid, const std::u16string& viProgId,
                                                   const std::u16string& progId,
                                                   const std::u16string& description);

struct TypeLibraryDescription; // TypeLib.h

// A server with a type library. Its registration writes, after the class entries
// (RegisterServerClasses), the type library (RegisterTypeLib with the module as its file), then
// for each class its version-independent ProgID (RegisterVersionIndependentProgId with the
// table's ProgID and description), its TypeLib key (default value: the LIBID) and, when
// `programmable`, its Programmable key (an empty default value); then the server's own keys
// (`extraKeys`, given the module's path; may be null) and last the AppID entries: AppID\{LIBID}
// (default value: appName) and AppID\<appName>.DLL (value "AppID": the LIBID).
// Unregistration removes the version-independent ProgIDs, the type library and the class
// entries (UnregisterServerClasses); the AppID keys stay.
struct TypeLibraryServer
{
    const ClassEntry* classes;
    size_t classCount;
    // The version-independent ProgID of each class, in the order of the table.
    const char16_t* const* versionIndependentProgIds;
    const TypeLibraryDescription& (*typeLibrary)();
    const char16_t* appName;
    bool programmable;
    // False when the registry refuses a key.
    bool (*extraKeys)(const std::u16string& modulePath);
};
// Failures give the failed step's error, SELFREG_E_CLASS for the keys after the type library.
PLATFORM_API HRESULT RegisterServerWithTypeLibrary(const TypeLibraryServer& server,
                                                   const char16_t* modulePath);
PLATFORM_API HRESULT UnregisterServerWithTypeLibrary(const TypeLibraryServer& server);

namespace Detail {
inline void ServerLockCallback(bool lock)
{
    if (lock) {
        ServerLock::Lock();
    } else {
        ServerLock::Unlock();
    }
}
} // namespace Detail

} // namespace Com

#define COM_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

// DllGetClassObject over a class table and DllCanUnloadNow over the module's count.
#define COM_SERVER_CLASS_OBJECT_EXPORTS(classes, count)                                                      \
    COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object)                 \
    {                                                                                                        \
        return ::Com::GetClassObjectFromTable(classes, count, clsid, riid, object,                           \
                                              &::Com::Detail::ServerLockCallback);                           \
    }                                                                                                        \
    COM_SERVER_EXPORT HRESULT DllCanUnloadNow()                                                              \
    {                                                                                                        \
        return ::Com::ServerLock::CanUnload() ? S_OK : S_FALSE;                                              \
    }

#define COM_SERVER_CLASSES(...)                                                                              \
    namespace {                                                                                              \
    const ::Com::ClassEntry kServerClasses[] = {__VA_ARGS__};                                                \
    }                                                                                                        \
    COM_SERVER_CLASS_OBJECT_EXPORTS(kServerClasses, sizeof(kServerClasses) / sizeof(kServerClasses[0]))      \
    COM_SERVER_EXPORT HRESULT DllRegisterServer()                                                            \
    {                                                                                                        \
        return ::Com::RegisterServerClasses(                                                                 \
            kServerClasses, sizeof(kServerClasses) / sizeof(kServerClasses[0]),                              \
            ::Com::RegistrationPathOf(static_cast<const void*>(kServerClasses)).c_str());                    \
    }                                                                                                        \
    COM_SERVER_EXPORT HRESULT DllUnregisterServer()                                                          \
    {                                                                                                        \
        return ::Com::UnregisterServerClasses(kServerClasses,                                                \
                                              sizeof(kServerClasses) / sizeof(kServerClasses[0]));           \
    }

// The exports of a server with a type library, from its TypeLibraryServer (an object of the
// module): the type library's (COM_SERVER_TYPE_LIBRARY of TypeLib.h), the class objects' and
// the registration's.
#define COM_SERVER_WITH_TYPE_LIBRARY(server)                                                                 \
    COM_SERVER_TYPE_LIBRARY((server).typeLibrary())                                                          \
    COM_SERVER_CLASS_OBJECT_EXPORTS((server).classes, (server).classCount)                                   \
    COM_SERVER_EXPORT HRESULT DllRegisterServer()                                                            \
    {                                                                                                        \
        return ::Com::RegisterServerWithTypeLibrary(                                                         \
            server, ::Com::RegistrationPathOf(static_cast<const void*>((server).classes)).c_str());          \
    }                                                                                                        \
    COM_SERVER_EXPORT HRESULT DllUnregisterServer()                                                          \
    {                                                                                                        \
        return ::Com::UnregisterServerWithTypeLibrary(server);                                               \
    }
