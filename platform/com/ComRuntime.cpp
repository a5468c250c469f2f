/*
 * Creates COM objects inside the calling process and translates between ProgIDs and CLSIDs.
 * CoGetClassObject searches three sources in a fixed order: classes added by RegisterBuiltinClass,
 * the fixed table of platform modules, then the InprocServer32 key under HKEY_CLASSES_ROOT.
 * CoCreateInstance asks the class object found there for an instance. These lookups need an
 * earlier CoInitializeEx on the same thread, because the count is kept per thread. The built-in
 * table and the relative registration folder are shared between threads, each behind its own
 * mutex.
 */
#include "platform/com/ComRuntime.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/ServerModule.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Per-thread initialisation

int& InitCount()
{
    // Starts at 0 on each thread, so initialising one thread does not count for another.
    thread_local int count = 0;
    return count;
}

bool Initialised()
{
    return InitCount() > 0;
}

// ---------------------------------------------------------------------------------------------
// Classes linked into the platform (RegisterBuiltinClass) and classes of platform modules that
// live beside this library.

struct BuiltinClass
{
    CLSID clsid;
    Com::BuiltinFactory factory;
};

struct BuiltinTable
{
    std::mutex mutex;
    // Holds at most one entry per CLSID, because RegisterBuiltinClass replaces an existing one.
    std::vector<BuiltinClass> classes;
};

BuiltinTable& Builtins()
{
    static BuiltinTable* table = new BuiltinTable(); // usable from static constructors and at exit
    return *table;
}

Com::BuiltinFactory FindBuiltin(REFCLSID clsid)
{
    BuiltinTable& table = Builtins();
    std::lock_guard lock(table.mutex);
    for (const BuiltinClass& c : table.classes) {
        if (c.clsid == clsid) {
            // Returned by value and called after the lock is released, so a factory may itself
            // create objects or register classes without blocking on this mutex.
            return c.factory;
        }
    }
    return nullptr;
}

struct PlatformClass
{
    CLSID clsid;
    const char* library; // file name, in the folder of this library
    // ProgIDFromCLSID answers with the first; CLSIDFromProgID accepts either and skips a null
    // place.
    const char16_t* progIds[2];
};

constexpr PlatformClass kPlatformClasses[] = {
    {Platform::GuidLiteral("{2933BF90-7B36-11D2-B20E-00C04F983E60}"),
     "liborbelle_msxml.so",
     {u"Msxml2.DOMDocument", u"Microsoft.XMLDOM"}},
};

const PlatformClass* FindPlatformClass(REFCLSID clsid)
{
    for (const PlatformClass& c : kPlatformClasses) {
        if (c.clsid == clsid) {
            return &c;
        }
    }
    return nullptr;
}

std::string PlatformLibraryFolder()
{
    // The address of a function in this file leads to the file of the library that contains it.
    // /opt/app/libx.so gives /opt/app; a path without a slash, or an empty one, gives the current
    // folder.
    std::string self = Platform::Utf16ToUtf8(Com::ModulePathOf(reinterpret_cast<const void*>(&InitCount)));
    size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

// The class object of a built-in class: creates objects through the registered function.
class CBuiltinClassFactory : public Com::ComObject<IClassFactory>
{
public:
    explicit CBuiltinClassFactory(Com::BuiltinFactory factory) : factory_(factory) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        // The registered function has no parameter for an outer unknown, so aggregation cannot be
        // passed on to it.
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        return factory_(riid, object);
    }
    // Accepted without effect: the class is linked in, so there is no server module of its own to
    // keep loaded.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    Com::BuiltinFactory factory_;
};

// ---------------------------------------------------------------------------------------------
// Registry

// The default value (or the value `name`) of HKEY_CLASSES_ROOT\subKey as text. ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND, or the registry's error for a damaged hive.
LSTATUS ReadClassesText(const std::u16string& subKey, const char16_t* name, std::u16string* value)
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // Each registry call reads the hive's file state again, and a class is looked up at every
    // creation: a value that fits the buffer on the stack (a server's path, a CLSID) is read in
    // one call, a longer one after asking its size.
    char16_t small[512];
    DWORD type = 0;
    // Offers 1022 of the 1024 bytes, that is 511 characters including a stored terminator; a
    // longer value answers ERROR_MORE_DATA and takes the second path.
    DWORD bytes = sizeof small - sizeof(char16_t);
    status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(small), &bytes);
    std::u16string buffer;
    if (status == ERROR_SUCCESS) {
        // The length comes from the byte count, because registry text may be stored without a
        // terminator.
        buffer.assign(small, bytes / sizeof(char16_t));
    } else if (status == ERROR_MORE_DATA) {
        DWORD size = 0;
        status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
        // For any other type the text is not fetched; the status stays ERROR_SUCCESS and the type
        // test below turns it into "not found".
        if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            buffer.assign(size / sizeof(char16_t) + 1, u'\0');
            bytes = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
            status =
                RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
            // If the value grew after its size was asked, `bytes` can exceed what was allocated,
            // so the new length is capped at the buffer's own size.
            buffer.resize(std::min<size_t>(buffer.size(), bytes / sizeof(char16_t)));
        }
    }
    // A value that is not text counts as missing, so callers have one case for "nothing usable".
    // REG_EXPAND_SZ is accepted, but its variables are not expanded.
    if (status == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
        status = ERROR_FILE_NOT_FOUND;
    }
    if (status == ERROR_SUCCESS) {
        // Stored terminators would otherwise end up inside the key names and paths built from this
        // text. A value of terminators alone gives an empty text with ERROR_SUCCESS.
        while (!buffer.empty() && buffer.back() == u'\0') {
            buffer.pop_back();
        }
        *value = buffer;
    }
    RegCloseKey(key);
    return status;
}

// A key that is not there means the class is unknown; anything else (a damaged hive) is said.
HRESULT RegistryFailure(LSTATUS status)
{
    if (status == ERROR_FILE_NOT_FOUND) {
        return REGDB_E_CLASSNOTREG;
    }
    // The HRESULT has no room for the hive's path or the registry's own code, so both go into the
    // error description.
    Com::SetErrorDescription(u"COM",
                             u"Cannot read HKEY_CLASSES_ROOT from \"" +
                                 Platform::Utf8ToUtf16(Platform::RegistryHivePath(HKEY_CLASSES_ROOT)) +
                                 u"\" (registry error " + Platform::FormatInt(status) + u").");
    return REGDB_E_READREGDB;
}

// Loads the server module at `path` (once per process) and asks its DllGetClassObject.
HRESULT GetClassObjectFromModule(const std::string& path, REFCLSID clsid, REFIID riid, void** object)
{
    static constexpr Com::ExportRequest kExports[] = {
        {"DllGetClassObject", Com::ExportNeed::Required},
        {"DllCanUnloadNow", Com::ExportNeed::Optional},
    };
    std::shared_ptr<Com::ServerModule> module;
    std::u16string error;
    HRESULT hr = Com::ServerModule::Load(path, kExports, &module, &error);
    if (FAILED(hr)) {
        Com::SetErrorDescription(u"COM", error);
        return hr;
    }
    auto getClassObject = module->ExportAs<PFN_DllGetClassObject>("DllGetClassObject");
    return getClassObject(clsid, riid, object);
}

bool ValidProgId(LPCOLESTR progId)
{
    // An empty name would make CLSIDFromProgID read the key "\CLSID", which belongs to no ProgID.
    if (!progId || !*progId) {
        return false;
    }
    // A ProgID is one key name: it cannot reach other keys of HKEY_CLASSES_ROOT.
    for (const OLECHAR* p = progId; *p; ++p) {
        if (*p == u'\\') {
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

HRESULT CoInitializeEx(LPVOID reserved, DWORD)
{
    if (reserved) {
        return E_INVALIDARG;
    }
    // S_OK on the thread's first call and S_FALSE on a nested one. Both are successes that raise
    // the count, so each needs its own CoUninitialize. The concurrency model is ignored, so asking
    // for a different one later does not fail.
    return ++InitCount() == 1 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    // A surplus call is ignored; a negative count would make the next CoInitializeEx leave the
    // thread uninitialised.
    if (InitCount() > 0) {
        --InitCount();
    }
}

HRESULT OleInitialize(LPVOID reserved)
{
    // Uses the same count as CoInitializeEx, so OLE and COM initialisation can be nested in each
    // other.
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void OleUninitialize()
{
    CoUninitialize();
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID* object)
{
    if (!object) {
        return E_INVALIDARG;
    }
    *object = nullptr;
    if (!Initialised()) {
        return CO_E_NOTINITIALIZED;
    }
    // One in-process bit is enough: a context that also allows local or remote servers passes, and
    // the other bits have no effect.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) {
        return REGDB_E_CLASSNOTREG; // only in-process servers exist here
    }
    // Asked first, so a built-in class takes precedence over a platform module or registry entry
    // with the same CLSID.
    if (Com::BuiltinFactory factory = FindBuiltin(clsid)) {
        auto* classObject = new (std::nothrow) CBuiltinClassFactory(factory);
        if (!classObject) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = classObject->QueryInterface(riid, object);
        // Drops the count of 1 the object was created with. After a successful QueryInterface the
        // caller's reference remains; after a failed one this call destroys the object.
        classObject->Release();
        return hr;
    }
    // These modules are found beside this library, so they work without a registry entry.
    if (const PlatformClass* platformClass = FindPlatformClass(clsid)) {
        return GetClassObjectFromModule(PlatformLibraryFolder() + "/" + platformClass->library, clsid, riid,
                                        object);
    }
    std::u16string path;
    LSTATUS status =
        ReadClassesText(u"CLSID\\" + Platform::GuidToString(clsid) + u"\\InprocServer32", nullptr, &path);
    if (status != ERROR_SUCCESS) {
        return RegistryFailure(status);
    }
    // The registered text may be a bare file name, which ResolveModulePath completes with a
    // folder.
    return GetClassObjectFromModule(Platform::Utf16ToUtf8(Com::ResolveModulePath(path)), clsid, riid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, LPVOID* object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    // Releases the class object on every return; the created instance has a reference of its own.
    Com::ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    hr = factory->CreateInstance(outer, riid, object);
    // Callers get null on failure even if the server's CreateInstance left something in the slot.
    if (FAILED(hr)) {
        *object = nullptr;
    }
    return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid)
{
    if (!progId || !clsid) {
        return E_INVALIDARG;
    }
    *clsid = GUID_NULL;
    if (!Initialised()) {
        return CO_E_NOTINITIALIZED;
    }
    if (!ValidProgId(progId)) {
        return CO_E_CLASSSTRING;
    }
    // Compared without regard to case and before the registry, so an entry there cannot redirect
    // these names.
    for (const PlatformClass& c : kPlatformClasses) {
        for (const char16_t* known : c.progIds) {
            if (known && Platform::EqualNoCase(known, progId)) {
                *clsid = c.clsid;
                return S_OK;
            }
        }
    }
    // A version-independent ProgID may name its current version in CurVer; follow a few.
    std::u16string name = progId;
    // With no key A.B\CLSID and a CurVer of "A.B.2", the second round reads A.B.2\CLSID. At most
    // four names are tried, which also ends a chain that points back to itself.
    for (int hop = 0; hop < 4; ++hop) {
        std::u16string text;
        LSTATUS status = ReadClassesText(name + u"\\CLSID", nullptr, &text);
        if (status == ERROR_SUCCESS) {
            std::optional<GUID> parsed = Platform::ParseGuid(text);
            // A CLSID that is present but malformed ends the search; CurVer is not tried in its
            // place.
            if (!parsed) {
                return CO_E_CLASSSTRING;
            }
            *clsid = *parsed;
            return S_OK;
        }
        if (status != ERROR_FILE_NOT_FOUND) {
            return RegistryFailure(status);
        }
        status = ReadClassesText(name + u"\\CurVer", nullptr, &text);
        if (status != ERROR_SUCCESS) {
            // With neither CLSID nor CurVer the name is unknown, which is answered as a bad class
            // string and not as an unregistered class.
            return status == ERROR_FILE_NOT_FOUND ? CO_E_CLASSSTRING : RegistryFailure(status);
        }
        // CurVer is joined into a key path in the next round, so it must pass the same test as the
        // caller's name.
        if (!ValidProgId(text.c_str())) {
            return CO_E_CLASSSTRING;
        }
        name = text;
    }
    return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId) {
        return E_INVALIDARG;
    }
    *progId = nullptr;
    if (!Initialised()) {
        return CO_E_NOTINITIALIZED;
    }
    std::u16string text;
    // The built-in table holds no ProgIDs, so a built-in class is answered only if the registry
    // names one for it.
    if (const PlatformClass* platformClass = FindPlatformClass(clsid)) {
        text = platformClass->progIds[0];
    } else {
        LSTATUS status =
            ReadClassesText(u"CLSID\\" + Platform::GuidToString(clsid) + u"\\ProgID", nullptr, &text);
        if (status != ERROR_SUCCESS) {
            return RegistryFailure(status);
        }
    }
    // The caller owns the copy and frees it with CoTaskMemFree. The extra character is the
    // terminator: a ProgID of 3 characters takes 8 bytes.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!copy) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *progId = copy;
    return S_OK;
}

HRESULT OleRun(IUnknown* object)
{
    if (!object) {
        return E_INVALIDARG;
    }
    // Nothing has to be started, since an in-process object runs as soon as it exists; only the
    // thread's initialisation is checked.
    return Initialised() ? S_OK : CO_E_NOTINITIALIZED;
}

void CoFreeUnusedLibraries()
{
    Com::ServerModule::FreeUnused();
}

LPVOID CoTaskMemAlloc(SIZE_T size)
{
    // malloc(0) may return null, which a caller would take for lack of memory, so an empty request
    // gets one byte.
    return std::malloc(size ? size : 1);
}

LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T size)
{
    // A size of 0 shrinks the block to one byte and does not free it. If this returns null, the
    // old block is still valid and still the caller's.
    return std::realloc(memory, size ? size : 1);
}

void CoTaskMemFree(LPVOID memory)
{
    std::free(memory);
}

namespace Com {

void RegisterBuiltinClass(REFCLSID clsid, BuiltinFactory factory)
{
    BuiltinTable& table = Builtins();
    std::lock_guard lock(table.mutex);
    for (BuiltinClass& c : table.classes) {
        if (c.clsid == clsid) {
            // The new factory serves later lookups; class objects already handed out keep the one
            // they were built with.
            c.factory = factory;
            return;
        }
    }
    table.classes.push_back({clsid, factory});
}

std::u16string ModulePathOf(const void* address)
{
    Dl_info info{};
    // A null address, or one that lies in no loaded file, gives the empty text.
    if (!address || !dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) {
        return {};
    }
    char resolved[PATH_MAX];
    // Resolves symbolic links and makes the path absolute; if that fails, the name known to the
    // loader is used as it stands.
    const char* path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    return Platform::Utf8ToUtf16(path);
}

namespace {

std::mutex& RelativeFolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& RelativeFolder()
{
    // Empty means that no path is shortened. Callers hold RelativeFolderMutex while they use the
    // reference.
    static std::string folder;
    return folder;
}

} // namespace

void SetRelativeRegistrationFolder(const std::string& folder)
{
    std::string resolved = folder;
    char buffer[PATH_MAX];
    // Resolved as ModulePathOf resolves a module's path, because RegistrationPathOf compares the
    // two as plain text. A folder that cannot be resolved is kept as given.
    if (!folder.empty() && realpath(folder.c_str(), buffer)) {
        resolved = buffer;
    }
    // RegistrationPathOf adds the slash itself. The size test keeps a lone "/" from becoming
    // empty, which would mean that no folder is set.
    while (resolved.size() > 1 && resolved.back() == '/') {
        resolved.pop_back();
    }
    std::lock_guard lock(RelativeFolderMutex());
    RelativeFolder() = resolved;
}

std::u16string RegistrationPathOf(const void* address)
{
    const std::u16string path = ModulePathOf(address);
    std::string folder;
    {
        std::lock_guard lock(RelativeFolderMutex());
        folder = RelativeFolder();
    }
    if (folder.empty()) {
        return path;
    }
    // The closing slash makes the match end at a whole folder name, so /opt/app does not match
    // /opt/app2/a.so.
    const std::u16string prefix = Platform::Utf8ToUtf16(folder) + u"/";
    // Only a file directly in the folder is shortened: with /opt/app set, /opt/app/a.so becomes
    // a.so, while /opt/app/sub/a.so stays whole, since ResolveModulePath leaves any text with a
    // slash unchanged.
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path.find(u'/', prefix.size()) == std::u16string::npos) {
        return path.substr(prefix.size());
    }
    return path;
}

std::u16string ResolveModulePath(const std::u16string& registered)
{
    if (registered.empty() || registered.find(u'/') != std::u16string::npos) {
        return registered;
    }
    // A bare name is looked for beside this library, not in the folder given to
    // SetRelativeRegistrationFolder, so a shortened path leads back to its module when the two
    // folders are the same.
    return Platform::Utf8ToUtf16(PlatformLibraryFolder()) + u"/" + registered;
}

} // namespace Com
