#pragma once

// One outside interface pointer shared by several users one after another (the frame tasks of
// the menu builder share one opened video source): Lock hands the pointer out under the shell's
// own critical section and Unlock gives it back. Counted, starting at 1; the last Release
// releases the interface and destroys the shell. Any thread.

#include "platform/win/WinKernel.h"

#include <atomic>

namespace EditorBase {

template <class T> class InterfaceSafeShell
{
public:
    // Takes a reference of the interface (null is allowed: Lock then gives null).
    explicit InterfaceSafeShell(T* object) : object_(object)
    {
        InitializeCriticalSection(&section_);
        if (object_) {
            object_->AddRef();
        }
    }
    InterfaceSafeShell(const InterfaceSafeShell&) = delete;
    InterfaceSafeShell& operator=(const InterfaceSafeShell&) = delete;

    int AddRef() { return ++refCount_; }
    int Release()
    {
        const int count = --refCount_;
        if (count == 0) {
            delete this;
        }
        return count;
    }
    // Enters the section and gives the interface, without a reference of its own; every Lock is
    // followed by one Unlock on the same thread.
    T* Lock()
    {
        EnterCriticalSection(&section_);
        return object_;
    }
    void Unlock() { LeaveCriticalSection(&section_); }

private:
    ~InterfaceSafeShell()
    {
        if (object_) {
            object_->Release();
        }
        DeleteCriticalSection(&section_);
    }

    T* object_;
    CRITICAL_SECTION section_{};
    std::atomic<int> refCount_{1};
};

} // namespace EditorBase
