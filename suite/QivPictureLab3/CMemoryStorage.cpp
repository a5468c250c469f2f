#include "suite/QivPictureLab3/CMemoryStorage.h"

#include "platform/com/ComBstr.h"
#include "platform/win/WinString.h"

#include <atomic>
#include <cstdint>
#include <set>

namespace {

// Keys count across every storage of the process, so no two entries ever share one.
std::u16string NextKey()
{
    static std::atomic<uint64_t> counter{0};
    return u"MemoryStorage:" + Platform::FormatUInt(++counter);
}

struct Storages
{
    std::mutex mutex;
    std::set<CMemoryStorage*> all;
};

Storages& AllStorages()
{
    static Storages storages;
    return storages;
}

} // namespace

CMemoryStorage::CMemoryStorage()
{
    Storages& storages = AllStorages();
    std::lock_guard<std::mutex> lock(storages.mutex);
    storages.all.insert(this);
}

Com::ComPtr<IUnknown> CMemoryStorage::FindObject(const std::u16string& key)
{
    Storages& storages = AllStorages();
    std::lock_guard<std::mutex> lock(storages.mutex);
    for (CMemoryStorage* storage : storages.all) {
        std::lock_guard<std::mutex> entries(storage->mutex_);
        auto it = storage->entries_.find(key);
        if (it != storage->entries_.end()) {
            return it->second;
        }
    }
    return {};
}

CMemoryStorage::~CMemoryStorage()
{
    {
        Storages& storages = AllStorages();
        std::lock_guard<std::mutex> lock(storages.mutex);
        storages.all.erase(this);
    }
    // The entries' references go with the table.
    std::map<std::u16string, Com::ComPtr<IUnknown>> entries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries.swap(entries_);
    }
}

HRESULT STDMETHODCALLTYPE CMemoryStorage::AddObject(IUnknown* object, BSTR* key)
{
    if (!object || !key) {
        return E_POINTER;
    }
    std::u16string name = NextKey();
    Com::Bstr text(name);
    if (!text) {
        return E_OUTOFMEMORY;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.emplace(name, Com::ComPtr<IUnknown>(object));
    }
    *key = text.Detach();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMemoryStorage::RemoveObject(BSTR key)
{
    if (!key) {
        return S_FALSE;
    }
    Com::ComPtr<IUnknown> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(std::u16string(key, SysStringLen(key)));
        if (it == entries_.end()) {
            return S_FALSE;
        }
        removed = std::move(it->second);
        entries_.erase(it);
    }
    // Released outside the lock: the object's destructor may reach the storage.
    return S_OK;
}
