/*
 * Loads a shared library by name and keeps the addresses of the symbols asked for. Open builds a
 * list of candidate paths from the environment or from a shared, locked folder list, takes the
 * first that dlopen accepts, then resolves each requested symbol once; later lookups only search
 * that stored table. A new folder list affects later Open calls, not libraries already loaded.
 */
#include "platform/gpu/GpuRuntimeLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace Gpu {

namespace {

struct SearchPath
{
    std::mutex lock;
    std::vector<std::string> folders;
};

SearchPath& TheSearchPath()
{
    static SearchPath path;
    return path;
}

std::vector<std::string> CandidatePaths(const char* name)
{
    std::vector<std::string> candidates;
    if (const char* dir = std::getenv("ORBELLE_GPU_RUNTIME_DIR")) {
        if (*dir) {
            candidates.push_back(std::string(dir) + "/" + name);
        }
        // Returns even when the variable is set but empty, so the folder list and the system
        // search are no fallback for it; Open then reports that there is no runtime folder.
        return candidates;
    }
    SearchPath& path = TheSearchPath();
    std::lock_guard<std::mutex> guard(path.lock);
    for (const std::string& folder : path.folders) {
        candidates.push_back(folder + "/" + name);
    }
    if (candidates.empty()) {
        // A name without a slash makes dlopen search the system's library paths.
        candidates.emplace_back(name);
    }
    return candidates;
}

} // namespace

RuntimeLibrary::~RuntimeLibrary()
{
    if (handle_) {
        dlclose(handle_);
    }
}

std::unique_ptr<RuntimeLibrary> RuntimeLibrary::Open(const char* name, std::span<const SymbolRequest> symbols,
                                                     std::string* error)
{
    std::string messages;
    void* handle = nullptr;
    std::string loadedPath;
    std::vector<std::string> candidates = CandidatePaths(name);
    if (candidates.empty()) {
        messages = "no runtime folder (ORBELLE_GPU_RUNTIME_DIR is empty)";
    }
    for (const std::string& candidate : candidates) {
        // Clears any stale loader message, so the one read below belongs to this dlopen.
        dlerror();
        handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            loadedPath = candidate;
            break;
        }
        const char* message = dlerror();
        if (!messages.empty()) {
            messages += "; ";
        }
        messages += message ? message : candidate.c_str();
    }
    if (!handle) {
        if (error) {
            *error = std::string("cannot load ") + name + ": " + messages;
        }
        return nullptr;
    }
    // Takes ownership of the handle before the symbols are checked, so the early return for
    // missing ones also unloads the library.
    std::unique_ptr<RuntimeLibrary> library(new RuntimeLibrary(handle, loadedPath));
    std::string missing;
    for (const SymbolRequest& request : symbols) {
        void* address = dlsym(handle, request.name);
        if (!address && request.need == SymbolNeed::Required) {
            missing += missing.empty() ? "" : ", ";
            missing += request.name;
        }
        // An absent optional symbol is stored as null, so Symbol answers as it does for a name not
        // requested.
        library->symbols_.emplace_back(request.name, address);
    }
    if (!missing.empty()) {
        if (error) {
            *error = loadedPath + " lacks the required symbols: " + missing;
        }
        return nullptr;
    }
    if (error) {
        error->clear();
    }
    return library;
}

void* RuntimeLibrary::Symbol(const char* name) const
{
    for (const auto& [symbol, address] : symbols_) {
        if (symbol == name) {
            return address;
        }
    }
    return nullptr;
}

void SetRuntimeSearchPath(const std::vector<std::string>& folders)
{
    SearchPath& path = TheSearchPath();
    std::lock_guard<std::mutex> guard(path.lock);
    path.folders = folders;
}

} // namespace Gpu
