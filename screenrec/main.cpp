// The entry function of Panecast: the start-up with the program's main window.

#include "screenrec/PanecastStartUp.h"
#include "screenrec/TFormQIVPCMain.h"
#include "screenrec/TFormQIVPCMainRecording.h"

#include "platform/vcl/Forms.h"

#include <vector>

int main(int argc, char** argv)
{
    std::vector<UnicodeString> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return RunPanecast(arguments, [] {
        // The units beside the main window plug in before it is made.
        InstallRecordingHooks(MainWindowHooks());
        Application->CreateForm(FormQIVPCMain);
    });
}
