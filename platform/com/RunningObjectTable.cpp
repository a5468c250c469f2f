// The process's table of running objects.

#include "platform/com/RunningObjectTable.h"

#include <mutex>
#include <vector>

namespace {

struct Registration
{
    DWORD cookie;
    CLSID clsid;
    IUnknown* object; // holds a reference
};

struct RunningObjects
{
    std::mutex lock;
    std::vector<Registration> entries; // in order of registration
    DWORD lastCookie = 0;
};

// Never destroyed: objects still registered at exit may belong to modules already unloaded.
RunningObjects& Table()
{
    static RunningObjects* table = new RunningObjects;
    return *table;
}

} // namespace

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister)
{
    if (pdwRegister) {
        *pdwRegister = 0;
    }
    if (!punk || !pdwRegister || (dwFlags & ~static_cast<DWORD>(ACTIVEOBJECT_WEAK))) {
        return E_INVALIDARG;
    }
    // The table keeps the object's identity, as QueryInterface for IUnknown gives it.
    IUnknown* identity = nullptr;
    if (FAILED(punk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity) {
        return E_INVALIDARG;
    }
    RunningObjects& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    if (++table.lastCookie == 0) {
        ++table.lastCookie;
    }
    table.entries.push_back({table.lastCookie, rclsid, identity});
    *pdwRegister = table.lastCookie;
    return S_OK;
}

HRESULT RevokeActiveObject(DWORD dwRegister, void*)
{
    IUnknown* released = nullptr;
    {
        RunningObjects& table = Table();
        std::lock_guard<std::mutex> hold(table.lock);
        for (auto it = table.entries.begin(); it != table.entries.end(); ++it) {
            if (it->cookie == dwRegister) {
                released = it->object;
                table.entries.erase(it);
                break;
            }
        }
    }
    if (!released) {
        return E_INVALIDARG;
    }
    // Outside the lock: the object's destructor may revoke or register objects itself.
    released->Release();
    return S_OK;
}

HRESULT GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk)
{
    if (!ppunk) {
        return E_INVALIDARG;
    }
    *ppunk = nullptr;
    RunningObjects& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    for (const Registration& r : table.entries) {
        if (r.clsid == rclsid) {
            r.object->AddRef();
            *ppunk = r.object;
            return S_OK;
        }
    }
    return MK_E_UNAVAILABLE;
}
