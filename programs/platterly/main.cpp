// The entry function of Platterly: the command line becomes the job list, then the translation
// module, the skin module and the burner window are made, in that order, and the event loop runs
// until the window closes.

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platterly/BurnArguments.h"
#include "platterly/TfrmMain.h"

#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto jobs = std::make_unique<std::vector<TBurnJob>>();
    BurnJobs = jobs.get();
    try {
        std::vector<UnicodeString> arguments;
        for (int i = 0; i < argc; ++i) {
            arguments.emplace_back(argv[i]);
        }
        ParseBurnArguments(arguments, 1);

        Application->Initialize();
        Application->SetTitle(u"Platterly");
        Application->CreateForm(LanguageData);
        Application->CreateForm(SkinData);
        Application->CreateForm(frmMain);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(&e);
    } catch (...) {
        const Exception plain(u"Application is failed. Please repair.");
        Application->ShowException(&plain);
    }
    // The burner window, then the skin and translation modules.
    DoneApplication();
    BurnJobs = nullptr;
    return 0;
}
