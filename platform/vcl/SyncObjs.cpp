/*
 * Wraps the platform's events and critical sections in classes that own them: constructors create
 * the system object and destructors release it. THandleObject closes whatever handle a derived
 * constructor left in handle_, so TEvent needs no destructor of its own. Waits go through WaitFor,
 * which turns the system's wait codes into TWaitResult.
 */
#include "platform/vcl/SyncObjs.h"

#include "platform/win/WinError.h"
#include "platform/win/WinString.h"

THandleObject::~THandleObject()
{
    if (handle_) {
        CloseHandle(handle_);
    }
}

TWaitResult THandleObject::WaitFor(DWORD Timeout)
{
    lastError_ = 0;
    switch (WaitForSingleObject(handle_, Timeout)) {
    case WAIT_OBJECT_0:
        return wrSignaled;
    case WAIT_ABANDONED:
        return wrAbandoned;
    case static_cast<DWORD>(WAIT_TIMEOUT):
        return wrTimeout;
    default:
        // Read at once, before another system call can replace it.
        lastError_ = static_cast<int>(GetLastError());
        return wrError;
    }
}

TEvent::TEvent(LPSECURITY_ATTRIBUTES EventAttributes, bool ManualReset, bool InitialState,
               const UnicodeString& Name, bool)
{
    // An empty name is passed as null, which makes an unnamed event.
    handle_ = CreateEventW(EventAttributes, ManualReset ? TRUE : FALSE, InitialState ? TRUE : FALSE,
                           Name.IsEmpty() ? nullptr : Name.c_str());
    if (!handle_) {
        throw EOSError(u"The event could not be created (error " +
                       UnicodeString(Platform::FormatInt(GetLastError())) + u")");
    }
}

TEvent::TEvent(bool UseCOMWait) : TEvent(nullptr, true, false, UnicodeString(), UseCOMWait) {}

void TEvent::SetEvent()
{
    ::SetEvent(handle_);
}

void TEvent::ResetEvent()
{
    ::ResetEvent(handle_);
}

TCriticalSection::TCriticalSection()
{
    InitializeCriticalSection(&section_);
}

TCriticalSection::~TCriticalSection()
{
    DeleteCriticalSection(&section_);
}

void TCriticalSection::Acquire()
{
    EnterCriticalSection(&section_);
}

void TCriticalSection::Release()
{
    LeaveCriticalSection(&section_);
}

bool TCriticalSection::TryEnter()
{
    return TryEnterCriticalSection(&section_) != FALSE;
}
