#pragma once

// The one loader of the GPU vendors' runtime libraries. The hardware decoders bind the AMD and
// NVIDIA runtimes at run time, by name, as they do on Windows; here the runtimes are the Linux
// libraries of the same vendors (libcuda.so.1, libnvcuvid.so.1, libnvidia-api.so.1,
// libamfrt64.so.1).
//
// Where a runtime is looked for:
//   - ORBELLE_GPU_RUNTIME_DIR set: only in that folder (an empty or missing folder means "no
//     runtime"); tests point it at the fake runtimes of their build tree;
//   - otherwise the folders given to SetRuntimeSearchPath, in order, when any were given;
//   - otherwise the system's library search (dlopen by bare name).

#include "platform/win/Export.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Gpu {

inline constexpr const char* kCudaLibrary = "libcuda.so.1";
inline constexpr const char* kNvcuvidLibrary = "libnvcuvid.so.1";
inline constexpr const char* kNvapiLibrary = "libnvidia-api.so.1";
inline constexpr const char* kAmfLibrary = "libamfrt64.so.1";

enum class SymbolNeed
{
    Required, // the runtime is unusable without it
    Optional, // looked up, may be missing
};

struct SymbolRequest
{
    const char* name;
    SymbolNeed need;
};

class PLATFORM_API RuntimeLibrary
{
public:
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;
    // Unloads the library (dlclose); resolved addresses are invalid afterwards.
    ~RuntimeLibrary();

    // Loads `name` from the search path above and resolves `symbols`. Null on failure, with
    // `error` naming the library and the loader's message, or every missing required symbol.
    // Thread-safe.
    static std::unique_ptr<RuntimeLibrary> Open(const char* name, std::span<const SymbolRequest> symbols,
                                                std::string* error);

    // The address of a resolved symbol; null when it was optional and is missing, or was not asked
    // for.
    void* Symbol(const char* name) const;
    template <class F> F SymbolAs(const char* name) const { return reinterpret_cast<F>(Symbol(name)); }
    const std::string& Path() const { return path_; }

private:
    RuntimeLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::string path_;
    std::vector<std::pair<std::string, void*>> symbols_;
};

// Replaces the folders searched when ORBELLE_GPU_RUNTIME_DIR is not set; an empty list goes back
// to the system's search. Thread-safe.
PLATFORM_API void SetRuntimeSearchPath(const std::vector<std::string>& folders);

} // namespace Gpu
