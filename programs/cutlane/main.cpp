// The entry function of Cutlane: the start-up sequence with the program's main window, over which
// the message loop runs.

#include "cutlane/CutlaneStartUp.h"
#include "cutlane/ProgramArguments.h"
#include "cutlane/ProjectCommands.h"
#include "cutlane/TMainForm.h"
#include "discmenu/editor/MainWindowMenuFrames.h"

#include "platform/vcl/Forms.h"
#include "timeline/model/Init.h"

#include <memory>

namespace {

// The timeline model's global initialisation, before the entry function runs.
TimeLineEditing::Init gModelInit;

} // namespace

int main(int argc, char** argv)
{
    SetProgramArguments(argc, argv);
    // The disc-menu frames outlive the window, which leaves them as it goes.
    std::unique_ptr<TMainWindowMenuFrames> menuFrames;
    return RunCutlane([&menuFrames] {
        InstallMainFormCommands();
        Application->CreateForm(MainForm);
        menuFrames = std::make_unique<TMainWindowMenuFrames>(*MainForm);
        // The window owns its project commands, which save and restore the disc menu.
        MainForm->SetProjectCommands(new ProjectCommands(MainForm, *MainForm, menuFrames->ProjectFrames()));
        MainForm->SetDiscMenuFrames(menuFrames.get());
    });
}
