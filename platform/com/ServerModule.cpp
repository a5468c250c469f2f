#include "platform/com/ServerModule.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace Com {

namespace {

struct ModuleCache
{
    // Recursive: loading a module runs its static constructors, which may load others.
    std::recursive_mutex mutex;
    std::map<std::string, std::shared_ptr<ServerModule>> modules; // by canonical path
};

// Never destroyed: modules stay loaded until the process ends, so objects that outlive main
// (statics holding references) still find their code.
ModuleCache& Cache()
{
    static ModuleCache* cache = new ModuleCache();
    return *cache;
}

std::u16string Text(const std::string& utf8)
{
    return Platform::Utf8ToUtf16(utf8);
}

} // namespace

ServerModule::~ServerModule()
{
    if (handle_) {
        dlclose(handle_);
    }
}

HRESULT ServerModule::Load(const std::string& path, std::span<const ExportRequest> exports,
                           std::shared_ptr<ServerModule>* module, std::u16string* error)
{
    if (module) {
        module->reset();
    }
    auto fail = [&](HRESULT hr, const std::u16string& text) {
        if (error) {
            *error = text;
        }
        return hr;
    };
    if (!module) {
        return fail(E_POINTER, u"No place for the loaded module.");
    }
    if (path.empty()) {
        return fail(CO_E_DLLNOTFOUND, u"Cannot load the COM server: the registered path is empty.");
    }
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        return fail(CO_E_DLLNOTFOUND,
                    u"Cannot load the COM server \"" + Text(path) + u"\": the file does not exist.");
    }
    std::string canonical = resolved;

    ModuleCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    std::shared_ptr<ServerModule> loaded;
    bool fresh = false;
    if (auto it = cache.modules.find(canonical); it != cache.modules.end()) {
        loaded = it->second;
    } else {
        dlerror();
        void* handle = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* message = dlerror();
            return fail(CO_E_ERRORINDLL, u"Cannot load the COM server \"" + Text(canonical) + u"\": " +
                                             Text(message ? message : "unknown loader error"));
        }
        loaded.reset(new ServerModule(handle, canonical));
        fresh = true;
    }

    std::vector<std::string> missing;
    for (const ExportRequest& request : exports) {
        if (request.need == ExportNeed::Required && !loaded->Export(request.name)) {
            missing.emplace_back(request.name);
        }
    }
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing) {
            names += (names.empty() ? "" : ", ") + name;
        }
        // A module loaded just now is unloaded again when `loaded` goes out of scope.
        return fail(CO_E_ERRORINDLL, u"The COM server \"" + Text(canonical) +
                                         u"\" lacks the required export" +
                                         (missing.size() > 1 ? u"s " : u" ") + Text(names) + u".");
    }
    if (fresh) {
        cache.modules.emplace(canonical, loaded);
    }
    *module = std::move(loaded);
    return S_OK;
}

void ServerModule::FreeUnused()
{
    ModuleCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    for (auto it = cache.modules.begin(); it != cache.modules.end();) {
        auto canUnload = it->second->ExportAs<PFN_DllCanUnloadNow>("DllCanUnloadNow");
        if (it->second.use_count() == 1 && canUnload && canUnload() == S_OK) {
            it = cache.modules.erase(it);
        } else {
            ++it;
        }
    }
}

void* ServerModule::Export(const char* name) const
{
    if (!handle_ || !name) {
        return nullptr;
    }
    void* address = dlsym(handle_, name);
    if (!address) {
        return nullptr;
    }
    // dlsym also searches the libraries the module links; only the module's own export counts
    // (a platform library that is itself a server must not answer for a module lacking one).
    link_map* self = nullptr;
    Dl_info owner{};
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &self) != 0 || !self || !dladdr(address, &owner) ||
        !owner.dli_fname || !self->l_name || std::strcmp(owner.dli_fname, self->l_name) != 0) {
        return nullptr;
    }
    return address;
}

} // namespace Com
