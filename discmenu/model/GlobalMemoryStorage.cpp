/*
 * Creates the image store, publishes one instance for the whole process and serialises use of the
 * store with a critical section. The instance pointer is atomic, so Instance() reads it without
 * entering that section.
 */
#include "discmenu/model/GlobalMemoryStorage.h"

#include "platform/com/ComRuntime.h"

#include <atomic>

namespace MemoryStorage {

namespace {

std::atomic<GlobalMemoryStorage*>& CurrentInstance()
{
    static std::atomic<GlobalMemoryStorage*> instance{nullptr};
    return instance;
}

} // namespace

GlobalMemoryStorage::GlobalMemoryStorage()
{
    InitializeCriticalSection(&lock);
    if (FAILED(CoCreateInstance(CLSID_CMemoryStorage, nullptr, CLSCTX_SERVER, IID_IMemoryStorage,
                                reinterpret_cast<void**>(&store)))) {
        store = nullptr;
    }
    // The exchange succeeds only while nothing is published, so a second object leaves the first
    // in place.
    GlobalMemoryStorage* none = nullptr;
    CurrentInstance().compare_exchange_strong(none, this);
}

GlobalMemoryStorage::~GlobalMemoryStorage()
{
    // Withdraws the pointer only if it is this object's, and does so before the store goes.
    GlobalMemoryStorage* self = this;
    CurrentInstance().compare_exchange_strong(self, nullptr);
    if (store) {
        store->Release();
        store = nullptr;
    }
    DeleteCriticalSection(&lock);
}

IMemoryStorage* GlobalMemoryStorage::Lock()
{
    EnterCriticalSection(&lock);
    return store;
}

void GlobalMemoryStorage::Unlock()
{
    LeaveCriticalSection(&lock);
}

GlobalMemoryStorage* GlobalMemoryStorage::Instance()
{
    return CurrentInstance().load();
}

} // namespace MemoryStorage
