// The entry function of Cutlane: the start-up sequence with the program's main window, over which
// the message loop runs.

#include "app/CutlaneStartUp.h"
#include "app/ProgramArguments.h"
#include "app/ProjectCommands.h"
#include "app/TMainForm.h"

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
