#pragma once

// Processes and threads: starting programs with a handle to wait on, their exit codes, priority
// classes, and threads made by CreateThread that can be suspended.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - A program always starts from an argument vector, never through a shell: CreateProcessW
//   splits its command line by the Windows rules (the first part up to its closing quote or
//   first blank, the rest as CommandLineToArgvW does), so quotes, blanks, "$(...)" and ';' reach
//   the child unchanged and nothing is run by them. A program name without a '/' is looked up
//   on PATH. The child's standard input is /dev/null; its output goes where the caller's goes.
// - A process handle is waitable and signalled when the process has ended. A process the
//   caller did not start (OpenProcess) is watched through a process file descriptor; its exit
//   code is then unknown and reads as 0. A process that ended by a signal it was not sent by
//   TerminateProcess has the exit code 128 + the signal number, as shells report it.
// - TerminateProcess ends the process at once (SIGKILL); GetExitCodeProcess then gives the code
//   passed to it.
// - Priority classes become nice values of the process (idle 19, below normal 5, normal 0,
//   above normal -5, high -10, real time -20); a raise the user may not make leaves the process
//   at normal priority and still succeeds, as SetThreadPriority does.
// - SuspendThread and ResumeThread keep a suspend count, as on Windows. The first suspension
//   stops the thread wherever it is, busy or not, by a real-time signal (SIGRTMIN + 4) whose
//   handler waits, with async-signal-safe calls only, until the count is back at 0;
//   SuspendThread returns once the thread has stopped. As on Windows, a thread suspended while
//   it holds a lock keeps it. A thread made with CREATE_SUSPENDED waits before its first
//   instruction. Only threads made by CreateThread can be suspended (their start unblocks the
//   signal; a routine must not block it again).

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u
#define CREATE_NEW_CONSOLE 0x00000010u
#define CREATE_NO_WINDOW 0x08000000u
#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define PROCESS_ALL_ACCESS 0x001FFFFFu
#define STARTF_USESHOWWINDOW 0x00000001u

#define IDLE_PRIORITY_CLASS 0x00000040u
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u

struct STARTUPINFOW
{
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;
using STARTUPINFO = STARTUPINFOW;

struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts the program. The application name, when given, is the program to run and the command
// line gives the whole argument vector (its first part the name the child sees); else the first
// part of the command line is the program. Environment blocks are not offered (the child gets the
// caller's environment; a non-null block fails with ERROR_NOT_SUPPORTED). The thread handle of
// the result is waitable as the process handle is. FALSE with ERROR_FILE_NOT_FOUND (or the
// matching error) when the program cannot be run.
PLATFORM_API BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                                 LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                 DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                                 LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);
// STILL_ACTIVE while the process runs.
PLATFORM_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// A handle to a running process of the user; null with ERROR_INVALID_PARAMETER when there is none.
PLATFORM_API HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
PLATFORM_API BOOL TerminateProcess(HANDLE process, UINT exitCode);
PLATFORM_API DWORD GetProcessId(HANDLE process);

// Of the calling process (GetCurrentProcess) or of a process handle.
PLATFORM_API BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
PLATFORM_API DWORD GetPriorityClass(HANDLE process);

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
// A thread running start(parameter); its handle is waitable and signalled when the thread has
// ended. Flags: 0 or CREATE_SUSPENDED (the thread waits before its first instruction until
// ResumeThread). The stack size is the system's default whatever the request.
PLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                                 LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                                 LPDWORD threadId);
// STILL_ACTIVE while the thread runs, then the value its routine returned.
PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Each returns the previous suspend count, (DWORD)-1 on failure.
PLATFORM_API DWORD SuspendThread(HANDLE thread);
PLATFORM_API DWORD ResumeThread(HANDLE thread);

namespace Platform {

// Starts argv (argv[0] is looked up on PATH when it holds no '/') in directory (empty: the
// caller's), standard input from /dev/null, in a session of its own and as nobody's child, so
// nothing is left to wait for. False with the last error set when it could not be started (the
// program was not found or cannot be run).
PLATFORM_API bool StartDetachedProgram(const std::vector<std::u16string>& argv,
                                       const std::u16string& directory);
// Starts argv as above, as a child, and waits for it; true when it exited with code 0.
PLATFORM_API bool RunProgram(const std::vector<std::u16string>& argv);

// The argument vector of a Windows command line, with its first part (the program) in front.
PLATFORM_API std::vector<std::u16string> SplitProgramCommandLine(std::u16string_view commandLine);

} // namespace Platform
