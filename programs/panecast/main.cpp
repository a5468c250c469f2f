// The entry function of Panecast: the start-up with the program's main window.

#include "panecast/Formqivpcsettings.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/SelectionController.h"
#include "panecast/Snapshots.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainAreaSize.h"
#include "panecast/TFormQIVPCMainDrawing.h"
#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TFormQIVPCMainRecording.h"
#include "panecast/TFormQIVPCMainTray.h"

#include "platform/vcl/Forms.h"

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<UnicodeString> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    // The screen selection: its messages are registered before any window exists; the hook
    // library it needs is imported at start.
    HookMessages();
    if (!SelectionHooksAvailable()) {
        std::fprintf(stderr, "Panecast: the hook library QivPanecastApp.so cannot be loaded.\n");
        return 1;
    }
    return RunPanecast(arguments, [] {
        PanecastMainHooks& hooks = MainWindowHooks();
        hooks.MakeSelection = [](TFormQIVPCMain& Form) -> std::unique_ptr<IPanecastSelection> {
            return std::make_unique<TJEXScreenSelection>(&Form);
        };
        InstallModeHooks(hooks);
        InstallTrayHooks(hooks);
        InstallAreaSizeHooks(hooks);
        InstallSnapshotHooks(hooks);
        InstallRecordingHooks(hooks);
        InstallSettingsDialogHooks(hooks);
        InstallDrawingHooks(hooks);
        Application->CreateForm(FormQIVPCMain);
        if (FormQIVPCSettings == nullptr) {
            Application->CreateForm(FormQIVPCSettings);
        }
    });
}
