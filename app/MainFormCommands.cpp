// The program's own dialogs and help behind the main window's hooks. The window itself only
// calls the hooks, so its tests put doubles in their place.

#include "app/HelpCommands.h"
#include "app/Settings.h"
#include "app/TFormAbout.h"
#include "app/TFormSettings.h"
#include "app/TMainForm.h"
#include "foundation/QivHelp.h"

void InstallMainFormCommands()
{
    MainFormHooks& hooks = GetMainFormHooks();
    hooks.RunSettings = [](TMainForm& form, int, bool fileListEmpty) {
        return ShowSettingsDialog(&form, GetSettings(), fileListEmpty);
    };
    hooks.RunAbout = [](TMainForm& form, const UnicodeString& about, const UnicodeString& licence) {
        ShowAboutBox(&form, about, licence);
    };
    hooks.InitializeHelp = [](int type, const UnicodeString& path) { QivHelp::Initialize(path, type); };
    hooks.ReleaseHelp = [] { QivHelp::Deinitialize(); };
    hooks.ShowHelp = [](TMainForm& form) { HelpCommands::ShowHelp(form.Handle(), form.siLang1); };
}
