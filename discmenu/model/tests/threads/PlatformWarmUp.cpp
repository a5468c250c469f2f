// The platform's shared libraries are not built with ThreadSanitizer, so it cannot see the
// guards of their function-local statics: a static first made on a worker and later read on
// the main thread looks like a race. This environment makes those statics on the main thread
// before any test starts a thread, so the reports that remain are about the code under test.

#include "discmenu/model/SafeNotifier.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

namespace {

class PlatformWarmUp : public ::testing::Environment
{
public:
    void SetUp() override
    {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        SetEvent(event);
        WaitForSingleObject(event, 0);
        CloseHandle(event);
        CRITICAL_SECTION section;
        InitializeCriticalSection(&section);
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
        DeleteCriticalSection(&section);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CoUninitialize();
        EditorBase::SafeNotifier notifier(nullptr);
        notifier.PostNotification(0, 0);
        Application->ProcessMessages();
    }
};

::testing::Environment* const warmUp = ::testing::AddGlobalTestEnvironment(new PlatformWarmUp);

} // namespace

// A message posted from a worker is an event made in PostLocal and handed to Qt's queue, whose
// lock Qt takes without the sanitizer seeing it: the event's making on the worker and its
// deleting on the main thread look like a race whenever the handover is quick enough for the
// sanitizer to notice (a matter of timing, so of how busy the machine is). Only reports with an
// access inside PostLocal are let go; the code under test has its own frames.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:Platform::WindowTableInternal::PostLocal\n";
}
