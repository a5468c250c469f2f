#pragma once

// The class library's synchronisation objects: events and critical sections over the platform's
// kernel objects.

#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinTypes.h"

enum TWaitResult
{
    wrSignaled,
    wrTimeout,
    wrAbandoned,
    wrError,
    wrIOCompletion
};

class PLATFORM_API TSynchroObject : public TObject
{
public:
    virtual void Acquire() {}
    virtual void Release() {}
};

// An object with a kernel handle that can be waited for.
class PLATFORM_API THandleObject : public TSynchroObject
{
public:
    ~THandleObject() override;
    HANDLE Handle() const { return handle_; }
    // The last error of the failed wait, 0 otherwise.
    int LastError() const { return lastError_; }
    // wrSignaled when the object was signalled within Timeout milliseconds (INFINITE waits for
    // ever), wrTimeout when not, wrAbandoned for a mutex whose owner died, wrError (LastError
    // tells why) when the handle cannot be waited for.
    virtual TWaitResult WaitFor(DWORD Timeout = INFINITE);

protected:
    HANDLE handle_ = nullptr;
    int lastError_ = 0;
};

// An event of this process. Auto-reset events let one waiter through per SetEvent and reset
// themselves; manual-reset events stay signalled until ResetEvent. EOSError when the event
// cannot be made.
class PLATFORM_API TEvent : public THandleObject
{
public:
    TEvent(LPSECURITY_ATTRIBUTES EventAttributes, bool ManualReset, bool InitialState,
           const UnicodeString& Name, bool UseCOMWait = false);
    // A manual-reset event, not signalled.
    explicit TEvent(bool UseCOMWait = false);
    void SetEvent();
    void ResetEvent();
};

// A manual-reset event, not signalled at first.
class PLATFORM_API TSimpleEvent : public TEvent
{
public:
    TSimpleEvent() : TEvent(nullptr, true, false, UnicodeString()) {}
};

// A recursive lock: the thread that holds it may enter again and leaves as often as it entered.
class PLATFORM_API TCriticalSection : public TSynchroObject
{
public:
    TCriticalSection();
    ~TCriticalSection() override;
    void Acquire() override;
    void Release() override;
    bool TryEnter();
    void Enter() { Acquire(); }
    void Leave() { Release(); }

private:
    CRITICAL_SECTION section_;
};
