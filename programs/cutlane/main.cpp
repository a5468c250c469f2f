// The entry function of Cutlane: the start-up sequence with the program's main window, over which
// the message loop runs.

#include "cutlane/CutlaneStartUp.h"
#include "cutlane/ProgramArguments.h"
#include "cutlane/ProjectCommands.h"
#include "cutlane/TMainForm.h"

#include "platform/vcl/Forms.h"
#include "timeline/model/Init.h"

namespace {

// The timeline model's global initialisation, before the entry function runs.
TimeLineEditing::Init gModelInit;

} // namespace

int main(int argc, char** argv)
{
    SetProgramArguments(argc, argv);
    return RunCutlane([] {
        InstallMainFormCommands();
        Application->CreateForm(MainForm);
        // The window owns its project commands; the disc-menu frames are not part of it yet.
        MainForm->SetProjectCommands(new ProjectCommands(MainForm, *MainForm, nullptr));
    });
}
