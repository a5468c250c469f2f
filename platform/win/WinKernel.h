#pragma once

// Kernel services: last error, synchronisation, time counters, named mutexes and named file
// mappings. Named objects live in the user's runtime folder ($XDG_RUNTIME_DIR, else a private
// folder in the temporary folder), readable and writable by the user alone, so two processes of
// one user meet and other users cannot.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <string>

PLATFORM_API DWORD GetLastError();
PLATFORM_API void SetLastError(DWORD error);

// The process's error mode: which system error boxes a failure may show. Kept for the whole
// process and read back by GetErrorMode; this platform shows none of those boxes either way.
inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
inline constexpr UINT SEM_NOALIGNMENTFAULTEXCEPT = 0x0004;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// Sets the mode and returns the one before.
PLATFORM_API UINT SetErrorMode(UINT mode);
PLATFORM_API UINT GetErrorMode();

// Recursive critical sections, as on Windows: the owning thread may enter again.
struct CRITICAL_SECTION
{
    void* impl; // the platform's recursive mutex, made by InitializeCriticalSection
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// Interlocked operations on 32-bit values; each returns the new value except the exchange
// functions, which return the previous one.
PLATFORM_API LONG InterlockedIncrement(volatile LONG* target);
PLATFORM_API LONG InterlockedDecrement(volatile LONG* target);
PLATFORM_API LONG InterlockedExchange(volatile LONG* target, LONG value);
PLATFORM_API LONG InterlockedExchangeAdd(volatile LONG* target, LONG value);
PLATFORM_API LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);

PLATFORM_API void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, wrapping at 2^32 as on Windows.
PLATFORM_API DWORD GetTickCount();
PLATFORM_API ULONGLONG GetTickCount64();
PLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
PLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

PLATFORM_API DWORD GetCurrentThreadId();
PLATFORM_API DWORD GetCurrentProcessId();

// Scheduling of threads. GetCurrentThread gives the pseudo handle of the calling thread; these
// calls take it and the handles of CreateThread (another gives ERROR_INVALID_HANDLE).
// Priorities become nice values of the thread (idle 19, lowest 10, below normal 5, normal 0,
// above normal -5, highest -10, time critical -20). Raising above normal needs a privilege here
// that Windows does not ask for: a refused raise leaves the thread at normal priority and still
// succeeds, as the Windows call would. Other values fail with ERROR_INVALID_PARAMETER.
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
PLATFORM_API HANDLE GetCurrentThread();
PLATFORM_API BOOL SetThreadPriority(HANDLE thread, int priority);
// The thread's priority as the level its niceness stands for (the nearest one for a niceness set
// outside these calls); THREAD_PRIORITY_ERROR_RETURN with ERROR_INVALID_HANDLE for a bad handle.
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF
PLATFORM_API int GetThreadPriority(HANDLE thread);
// The processors the process may run on (bit n: processor n, the first 64 only); the system mask
// is every processor the host has.
PLATFORM_API BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);
// Restricts the thread to the processors of the mask, which must be a non-empty part of the
// process's mask (else ERROR_INVALID_PARAMETER); returns the previous mask, 0 on failure.
PLATFORM_API DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

// Waitable objects. Events and mutexes may be named: then they are seen by every process of the
// user that opens the same name, and a second CreateEventW or CreateMutexW of the name succeeds
// with ERROR_ALREADY_EXISTS (keeping the first creator's reset kind and state). A named mutex is
// held by its owning thread. A waiter in another process hears of a change within a few
// milliseconds.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu

PLATFORM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                 LPCWSTR name);
PLATFORM_API HANDLE OpenEventW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
PLATFORM_API BOOL SetEvent(HANDLE event);
PLATFORM_API BOOL ResetEvent(HANDLE event);
PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
PLATFORM_API HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);
PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                          DWORD milliseconds);
PLATFORM_API BOOL CloseHandle(HANDLE handle);

#define SYNCHRONIZE 0x00100000u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define EVENT_ALL_ACCESS 0x001F0003u
#define EVENT_MODIFY_STATE 0x0002u

// Named file mappings backed by shared memory (shm_open), private to the user. Only mappings of
// the paging file (INVALID_HANDLE_VALUE as the file) are offered; the size is fixed at creation.
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

PLATFORM_API HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                       DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name);
PLATFORM_API HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
PLATFORM_API LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                                  SIZE_T bytesToMap);
PLATFORM_API BOOL UnmapViewOfFile(LPCVOID address);

// Environment.
PLATFORM_API DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
PLATFORM_API BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);

namespace Platform {
// The folder named objects live in; created with mode 0700 on first use.
PLATFORM_API std::string RuntimeFolder();
} // namespace Platform
