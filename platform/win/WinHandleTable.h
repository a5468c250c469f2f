#pragma once

// Private to the kernel services: the objects behind HANDLE values and the table that tells a
// live handle from a stale or made-up one.

#include "platform/win/WinTypes.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace Platform::Detail {

class KernelObject
{
public:
    virtual ~KernelObject() = default;
};

// An object WaitForSingleObject and WaitForMultipleObjects can wait on. Every member is called
// with KernelLock() held; a state change that may wake a waiter calls KernelSignal().notify_all().
class WaitableObject : public KernelObject
{
public:
    // Whether a wait by `thread` would be satisfied now, without changing the object.
    virtual bool IsSignalled(DWORD thread) = 0;
    // Takes the signal (an auto-reset event resets, a mutex becomes owned by `thread`). False
    // when it cannot be taken; `abandoned` tells that a mutex's previous owner died holding it.
    virtual bool Acquire(DWORD thread, bool& abandoned) = 0;
    // Gives back what Acquire took, for a wait-all that could not take every object.
    virtual void Undo(DWORD thread) = 0;
    // Objects whose state other processes change cannot wake the waiter; it looks again
    // every few milliseconds.
    virtual bool NeedsPolling() const { return false; }
};

// An event: SetEvent and ResetEvent change its state, with KernelLock() held.
class EventObject : public WaitableObject
{
public:
    virtual void Set(bool signalled) = 0;
};

// A named event seen by every process of the user (WinNamedObjects.cpp). With `create` false an
// event nobody holds is not made (ERROR_FILE_NOT_FOUND). Null with the last error set.
HANDLE OpenNamedEvent(LPCWSTR name, bool create, bool manualReset, bool initialState);

// A handle of a folder opened for change notification (CreateFileW with
// FILE_FLAG_BACKUP_SEMANTICS, WinChangeNotify.cpp); INVALID_HANDLE_VALUE with the last error set.
HANDLE OpenDirectoryHandle(const std::string& path);

std::mutex& KernelLock();
std::condition_variable& KernelSignal();

// A new handle that holds a reference to `object`.
HANDLE NewHandle(std::shared_ptr<KernelObject> object);
// The object of a live handle, or null (then the last error is ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle);

template <class T> std::shared_ptr<T> LookUpHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookUpHandle(handle));
}

// A pause point of the calling thread: returns at once unless the thread was made suspended
// (CREATE_SUSPENDED) and not resumed yet, then when it is resumed.
void PausePoint();

// The system thread id of a thread handle made by CreateThread, or 0.
DWORD ThreadIdOf(HANDLE thread);

} // namespace Platform::Detail
