// WaitForInputIdle: a started program is ready for input once its first form's window is in its
// window table, which its slot of the user's runtime folder tells other processes.

#include "platform/vcl/WinUser.h"
#include "platform/vcl/WindowTableInternal.h"
#include "platform/win/WinProcess.h"

#include <algorithm>
#include <chrono>

DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds)
{
    const DWORD processId = GetProcessId(hProcess);
    if (processId == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    const bool unlimited = dwMilliseconds == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : dwMilliseconds);
    for (;;) {
        if (Platform::WindowTableInternal::ProcessHasForm(processId)) {
            return 0;
        }
        const auto now = Clock::now();
        if (!unlimited && now >= deadline) {
            // A process that has ended without a form never will have one: a caller polling
            // with a zero time-out must see the failure, not a time-out for ever.
            if (WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            return WAIT_TIMEOUT;
        }
        // The process's end wakes the wait at once; a new form is seen within the step.
        const auto left =
            unlimited ? 10 : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        const DWORD step = static_cast<DWORD>(std::clamp<long long>(left, 1, 10));
        if (WaitForSingleObject(hProcess, step) == WAIT_OBJECT_0) {
            if (Platform::WindowTableInternal::ProcessHasForm(processId)) {
                return 0;
            }
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
}
