// The entry function of Capstow: the start-up sequence with the program's main window, over which
// the message loop runs.

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowCommandHandlers.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/CapstowSchedulerHandlers.h"
#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"

#include "platform/win/WinString.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        CapstowArguments().push_back(UnicodeString(Platform::Utf8ToUtf16(argv[i])));
    }
    InstallCapstowCaptureHooks(GetCapstowMainFormHooks());
    InstallCapstowPanelHooks(GetCapstowMainFormHooks());
    InstallCapstowSchedulerHooks(GetCapstowMainFormHooks());
    InstallCapstowCommandHooks(GetCapstowMainFormHooks());
    return RunCapstow();
}
