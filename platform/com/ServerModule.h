#pragma once

// The one loader of in-process server modules. CoCreateInstance, CoFreeUnusedLibraries and
// tools/regsvr all load servers through it, so a module is loaded once per process and every
// failure reads the same way.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <span>
#include <string>
#include <utility>

namespace Com {

enum class ExportNeed
{
    Required, // the module is unusable without it
    Optional, // looked up, may be missing
};

struct ExportRequest
{
    const char* name;
    ExportNeed need;
};

class PLATFORM_API ServerModule
{
public:
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;
    ~ServerModule();

    // Loads the module at `path` with dlopen(RTLD_NOW | RTLD_LOCAL), or finds it among the modules
    // this process has loaded already (the same file by any path), and resolves `exports`.
    // Results: S_OK; CO_E_DLLNOTFOUND when there is no such file; CO_E_ERRORINDLL when the
    // loader refuses the file or a required export is missing. On failure `error` holds a text
    // naming the path and the loader's message or every missing symbol, and nothing stays loaded
    // that was not loaded before. Thread-safe; a module's static constructors may load further
    // modules.
    static HRESULT Load(const std::string& path, std::span<const ExportRequest> exports,
                        std::shared_ptr<ServerModule>* module, std::u16string* error);

    // Unloads each loaded module that nobody else holds and whose DllCanUnloadNow answers S_OK
    // (a module without that export stays loaded).
    static void FreeUnused();

    // The resolved address of an export; null when the module lacks it.
    void* Export(const char* name) const;
    template <class F> F ExportAs(const char* name) const { return reinterpret_cast<F>(Export(name)); }

    // The path the module was first loaded by, made absolute.
    const std::string& Path() const { return path_; }

private:
    ServerModule(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::string path_;
};

} // namespace Com
