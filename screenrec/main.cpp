// The entry function of Panecast: the start-up with the program's main window.

#include "screenrec/PanecastStartUp.h"
#include "screenrec/Snapshots.h"
#include "screenrec/TFormQIVPCMain.h"
#include "screenrec/TFormQIVPCMainModes.h"

#include "platform/vcl/Forms.h"

#include <vector>

int main(int argc, char** argv)
{
    std::vector<UnicodeString> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return RunPanecast(arguments, [] {
        PanecastMainHooks& hooks = MainWindowHooks();
        InstallModeHooks(hooks);
        InstallSnapshotHooks(hooks);
        Application->CreateForm(FormQIVPCMain);
    });
}
