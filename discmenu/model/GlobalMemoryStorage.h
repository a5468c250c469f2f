#pragma once

// The one process-wide store of in-memory image objects: the memory storage of the image-
// processing component, behind a critical section. The program makes one instance when it
// starts and destroys it when it ends; Instance() reaches it from anywhere meanwhile.
//
// Every access to the store happens between Lock and Unlock, from the user-interface thread and
// from the workers that render drawing objects. Lock always locks, also when the store could
// not be created (it then returns null), and the caller calls Unlock in every case. The menu
// components that receive the store use it from their own threads without this lock: the
// store guards its own table.

#include "suite/QivPictureLab3/MemoryStorage.h"

#include "platform/win/WinKernel.h"

namespace MemoryStorage {

class GlobalMemoryStorage
{
public:
    // Creates the critical section, then the store (null when it cannot be created).
    GlobalMemoryStorage();
    GlobalMemoryStorage(const GlobalMemoryStorage&) = delete;
    GlobalMemoryStorage& operator=(const GlobalMemoryStorage&) = delete;
    // Releases the store, then deletes the critical section.
    virtual ~GlobalMemoryStorage();

    // Enters the critical section; the store or null.
    IMemoryStorage* Lock();
    void Unlock();

    // The instance the program made; null before it and after it is gone.
    static GlobalMemoryStorage* Instance();

private:
    IMemoryStorage* store = nullptr;
    CRITICAL_SECTION lock;
};

} // namespace MemoryStorage
