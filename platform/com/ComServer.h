#pragma once

// Helpers for in-process servers: the module's object and lock count (DllCanUnloadNow), class
// factories and self-registration. Everything here is compiled into each server, so each
// module has its own count.

#include "platform/com/ComInterfaces.h"

#include <atomic>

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

} // namespace Com
