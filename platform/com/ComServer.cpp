// The server side of class lookup: class factories over a server's class table and the
// registration of its classes in HKEY_CLASSES_ROOT.

#include "platform/com/ComServer.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeLib.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <string>
#include <vector>

namespace Com {

namespace {

// The class object of one entry. It holds a lock on its server for as long as it lives: its
// entry and the entry's create function are code and data of that server.
class CTableClassFactory : public ComObject<IClassFactory>
{
public:
    CTableClassFactory(const ClassEntry* entry, void (*lock)(bool)) : entry_(entry), lock_(lock)
    {
        if (lock_) {
            lock_(true);
        }
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer) {
            return entry_->aggregate ? entry_->aggregate(outer, riid, object) : CLASS_E_NOAGGREGATION;
        }
        if (!entry_->create) {
            return E_NOTIMPL;
        }
        return entry_->create(riid, object);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock_) {
            lock_(lock != FALSE);
        }
        return S_OK;
    }

protected:
    ~CTableClassFactory() override
    {
        if (lock_) {
            lock_(false);
        }
    }

private:
    const ClassEntry* entry_;
    void (*lock_)(bool);
};

struct RegistryWriteError
{
    std::u16string key;
    LSTATUS status;
};

// Creates HKEY_CLASSES_ROOT\path and sets its value `name` (null: the default value).
LSTATUS WriteClassesText(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status;
}

LSTATUS ReadClassesText(const std::u16string& path, std::u16string* value)
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    char16_t buffer[128] = {};
    DWORD size = sizeof buffer - sizeof(char16_t);
    DWORD type = 0;
    status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS) {
        *value = buffer;
    }
    return status;
}

void SetRegistrationError(const std::u16string& key, LSTATUS status)
{
    SetErrorDescription(u"DllRegisterServer", u"Cannot write HKEY_CLASSES_ROOT\\" + key +
                                                  u" (registry error " + Platform::FormatInt(status) + u").");
}

} // namespace

HRESULT GetClassObjectFromTable(const ClassEntry* entries, size_t count, REFCLSID clsid, REFIID riid,
                                void** object, void (*lock)(bool))
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].clsid && *entries[i].clsid == clsid) {
            auto* factory = new (std::nothrow) CTableClassFactory(&entries[i], lock);
            if (!factory) {
                return E_OUTOFMEMORY;
            }
            HRESULT hr = factory->QueryInterface(riid, object);
            factory->Release();
            return hr;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT RegisterServerClasses(const ClassEntry* entries, size_t count, const char16_t* modulePath)
{
    if (!modulePath || !*modulePath) {
        return SELFREG_E_CLASS;
    }
    for (size_t i = 0; i < count; ++i) {
        const ClassEntry& entry = entries[i];
        if (!entry.clsid) {
            continue;
        }
        const std::u16string clsidText = Platform::GuidToString(*entry.clsid);
        const std::u16string classKey = u"CLSID\\" + clsidText;
        const std::u16string description = entry.description ? entry.description : u"";
        struct Write
        {
            std::u16string key;
            const char16_t* name;
            std::u16string value;
        };
        std::vector<Write> writes = {
            {classKey, nullptr, description},
            {classKey + u"\\InprocServer32", nullptr, modulePath},
            {classKey + u"\\InprocServer32", u"ThreadingModel",
             entry.threadingModel ? entry.threadingModel : u"Apartment"},
        };
        if (entry.progId && *entry.progId) {
            writes.push_back({classKey + u"\\ProgID", nullptr, entry.progId});
            writes.push_back({entry.progId, nullptr, description});
            writes.push_back({std::u16string(entry.progId) + u"\\CLSID", nullptr, clsidText});
        }
        for (const Write& write : writes) {
            LSTATUS status = WriteClassesText(write.key, write.name, write.value);
            if (status != ERROR_SUCCESS) {
                SetRegistrationError(write.key, status);
                return SELFREG_E_CLASS;
            }
        }
    }
    return S_OK;
}

HRESULT UnregisterServerClasses(const ClassEntry* entries, size_t count)
{
    HRESULT result = S_OK;
    for (size_t i = 0; i < count; ++i) {
        const ClassEntry& entry = entries[i];
        if (!entry.clsid) {
            continue;
        }
        const std::u16string clsidText = Platform::GuidToString(*entry.clsid);
        LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + clsidText).c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            SetRegistrationError(u"CLSID\\" + clsidText, status);
            result = SELFREG_E_CLASS;
        }
        if (entry.progId && *entry.progId) {
            // The ProgID goes only while it still names this class: another server may own it now.
            std::u16string registered;
            std::u16string progIdKey = entry.progId;
            if (ReadClassesText(progIdKey + u"\\CLSID", &registered) == ERROR_SUCCESS &&
                Platform::EqualNoCase(registered, clsidText)) {
                status = RegDeleteTreeW(HKEY_CLASSES_ROOT, progIdKey.c_str());
                if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
                    SetRegistrationError(progIdKey, status);
                    result = SELFREG_E_CLASS;
                }
            }
        }
    }
    return result;
}

bool SetClassesRootText(const std::u16string& keyPath, const char16_t* name, const std::u16string& value)
{
    return WriteClassesText(keyPath, name, value) == ERROR_SUCCESS;
}

bool CreateClassesRootKey(const std::u16string& keyPath)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

bool RegisterVersionIndependentProgId(REFCLSID clsid, const std::u16string& viProgId,
                                      const std::u16string& progId, const std::u16string& description)
{
    const std::u16string clsidText = Platform::GuidToString(clsid);
    return SetClassesRootText(u"CLSID\\" + clsidText + u"\\VersionIndependentProgID", nullptr, viProgId) &&
           SetClassesRootText(viProgId, nullptr, description) &&
           SetClassesRootText(viProgId + u"\\CLSID", nullptr, clsidText) &&
           SetClassesRootText(viProgId + u"\\CurVer", nullptr, progId);
}

HRESULT RegisterServerWithTypeLibrary(const TypeLibraryServer& server, const char16_t* modulePath)
{
    HRESULT hr = RegisterServerClasses(server.classes, server.classCount, modulePath);
    if (FAILED(hr)) {
        return hr;
    }
    const TypeLibraryDescription& description = server.typeLibrary();
    ComPtr<ITypeLib> library;
    hr = CreateTypeLibFromDescription(&description, library.Put());
    if (SUCCEEDED(hr)) {
        hr = RegisterTypeLib(library.Get(), modulePath, nullptr);
    }
    if (FAILED(hr)) {
        return hr;
    }
    const std::u16string appId = Platform::GuidToString(*description.libid);
    for (size_t i = 0; i < server.classCount; ++i) {
        const ClassEntry& entry = server.classes[i];
        const std::u16string classKey = u"CLSID\\" + Platform::GuidToString(*entry.clsid);
        if (!RegisterVersionIndependentProgId(*entry.clsid, server.versionIndependentProgIds[i], entry.progId,
                                              entry.description) ||
            !SetClassesRootText(classKey + u"\\TypeLib", nullptr, appId) ||
            (server.programmable && !SetClassesRootText(classKey + u"\\Programmable", nullptr, u""))) {
            return SELFREG_E_CLASS;
        }
    }
    if (server.extraKeys && !server.extraKeys(modulePath)) {
        return SELFREG_E_CLASS;
    }
    const std::u16string appName = server.appName;
    const bool ok = SetClassesRootText(u"AppID\\" + appId, nullptr, appName) &&
                    SetClassesRootText(u"AppID\\" + appName + u".DLL", u"AppID", appId);
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServerWithTypeLibrary(const TypeLibraryServer& server)
{
    for (size_t i = 0; i < server.classCount; ++i) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, server.versionIndependentProgIds[i]);
    }
    const TypeLibraryDescription& description = server.typeLibrary();
    UnRegisterTypeLib(*description.libid, description.majorVersion, description.minorVersion, 0, SYS_WIN32);
    return UnregisterServerClasses(server.classes, server.classCount);
}

} // namespace Com
