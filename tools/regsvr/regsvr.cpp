// regsvr: registers or unregisters in-process COM servers.
//
//   regsvr [/u] [--registry-dir DIR] [--relative-to FOLDER] LIBRARY.so...
//
// Loads each module through the runtime's server loader and calls its DllRegisterServer (or, with
// /u, DllUnregisterServer). --registry-dir writes the registrations into the hives of DIR (as
// ORBELLE_REGISTRY_DIR does). --relative-to writes a server of FOLDER by its file name alone, which
// the runtime finds beside the platform libraries: an installation's registrations so stay valid
// when it is moved. Every failure is printed; the exit code is 0 when all modules
// succeeded, 1 when one failed, 2 for a wrong command line.

#include "platform/com/ComCheck.h"
#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/ServerModule.h"
#include "platform/win/WinString.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

void PrintUsage(FILE* out)
{
    std::fprintf(out, "Usage: regsvr [/u] [--registry-dir DIR] [--relative-to FOLDER] LIBRARY.so...\n"
                      "  /u, -u, --unregister   unregister the servers instead of registering them\n"
                      "  --registry-dir DIR     use the registry hives in DIR\n"
                      "  --relative-to FOLDER   register the servers of FOLDER by their file names\n");
}

std::string Utf8(const std::u16string& text)
{
    return Platform::Utf16ToUtf8(text);
}

bool Process(const std::string& library, bool unregister)
{
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const Com::ExportRequest exports[] = {
        {"DllGetClassObject", Com::ExportNeed::Required},
        {entry, Com::ExportNeed::Required},
        {"DllCanUnloadNow", Com::ExportNeed::Optional},
    };
    std::shared_ptr<Com::ServerModule> module;
    std::u16string error;
    HRESULT hr = Com::ServerModule::Load(library, exports, &module, &error);
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s\n", Utf8(error).c_str());
        return false;
    }
    auto call = module->ExportAs<PFN_DllRegisterServer>(entry);
    hr = call();
    if (FAILED(hr)) {
        std::u16string description = Com::TakeErrorDescription();
        std::fprintf(stderr, "regsvr: %s in \"%s\" failed: %s (0x%08X)%s%s\n", entry, module->Path().c_str(),
                     Utf8(Com::ResultMessage(hr)).c_str(), static_cast<unsigned>(hr),
                     description.empty() ? "" : "\n  ", Utf8(description).c_str());
        return false;
    }
    std::printf("regsvr: %s \"%s\"\n", unregister ? "unregistered" : "registered", module->Path().c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    std::string registryDir;
    std::string relativeTo;
    std::vector<std::string> libraries;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "/u" || arg == "-u" || arg == "--unregister") {
            unregister = true;
        } else if (arg == "--registry-dir") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "regsvr: --registry-dir needs a folder\n");
                PrintUsage(stderr);
                return 2;
            }
            registryDir = argv[++i];
        } else if (arg == "--relative-to") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "regsvr: --relative-to needs a folder\n");
                PrintUsage(stderr);
                return 2;
            }
            relativeTo = argv[++i];
        } else if (arg == "-h" || arg == "--help" || arg == "/?") {
            PrintUsage(stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "regsvr: unknown option %s\n", arg.c_str());
            PrintUsage(stderr);
            return 2;
        } else {
            libraries.push_back(arg);
        }
    }
    if (libraries.empty()) {
        std::fprintf(stderr, "regsvr: no library given\n");
        PrintUsage(stderr);
        return 2;
    }
    if (!registryDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(registryDir, ec);
        if (ec) {
            std::fprintf(stderr, "regsvr: cannot create the registry folder \"%s\": %s\n",
                         registryDir.c_str(), ec.message().c_str());
            return 1;
        }
        // Before the first registry call: the hives are found through this variable.
        setenv("ORBELLE_REGISTRY_DIR", registryDir.c_str(), 1);
    }

    Com::SetRelativeRegistrationFolder(relativeTo);

    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: CoInitializeEx failed: %s\n", Utf8(Com::ResultMessage(hr)).c_str());
        return 1;
    }
    bool allDone = true;
    for (const std::string& library : libraries) {
        allDone = Process(library, unregister) && allDone;
    }
    CoUninitialize();
    return allDone ? 0 : 1;
}
