#include "cutlane/CutlaneStartUp.h"

#include "cutlane/TMediaAnalyzer.h"
#include "cutlane/TSplashForm.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"
#include "foundation/TListTranslationData.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinKernel.h"
#include "shell/TPCConfigData.h"

#include <exception>

void WriteFirstRunDefault()
{
    QivRegistry program(HKEY_CURRENT_USER, CutlaneRegistryKey);
    if (program.KeyExists(u"Settings\\") || !PCConfigData || !PCConfigData->PreferVideoBuffer) {
        return;
    }
    QivRegistry common(HKEY_CURRENT_USER, CommonRegistryKey);
    if (!common.ValueExists(u"VideoOutputMethod")) {
        common.WriteInteger(u"VideoOutputMethod", 1);
    }
}

int RunCutlane(const MainFormMaker& makeMainForm)
{
    // Neither result is examined: a failure of either does not stop the start. The mutex handle
    // stays open for the life of the process; an instance already holding it does not stop
    // this one.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CreateMutexW(nullptr, FALSE, u"QIVMEDIA");
    int code = 0;
    try {
        Application->Initialize();
        ShowSplash();
        Application->SetTitle(u"Cutlane 7.0");
        Application->CreateForm(PCConfigData);
        UpdateSplash();
        WriteFirstRunDefault();
        Application->CreateForm(LanguageData);
        UpdateSplash();
        Application->CreateForm(SkinData);
        UpdateSplash();
        Application->CreateForm(MediaAnalyzer);
        UpdateSplash();
        Application->CreateForm(ListTranslationData);
        UpdateSplash();
        makeMainForm();
        HideSplash();
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(&e);
        code = 1;
    } catch (const std::exception& e) {
        // A failed system call (a server that is not registered ...) says what failed.
        const Exception failure(UnicodeString(e.what()));
        Application->ShowException(&failure);
        code = 1;
    } catch (...) {
        // Anything else is shown as an exception without a message.
        const Exception plain(u"");
        Application->ShowException(&plain);
        code = 1;
    }
    // The main window, then the data modules: the window's end (recent projects, settings,
    // placement, the help viewer) runs while the modules it uses are still there.
    DoneApplication();
    return code;
}
