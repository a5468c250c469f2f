// Run-time libraries over dlopen, with the system's own libraries built in.

#include "platform/win/WinLibrary.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinPdh.h"
#include "platform/win/WinString.h"
#include "platform/win/WinSystemInfo.h"
#include "platform/win/WinVersion.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Export
{
    const char* name;
    FARPROC address;
};

template <class F> FARPROC Address(F* function)
{
    return reinterpret_cast<FARPROC>(function);
}

struct BuiltinModule
{
    const char* name; // without ".dll"
    std::vector<Export> exports;
};

// The built-in modules; each one's handle is an address inside this library, so
// GetModuleFileNameW names the platform library.
const std::vector<BuiltinModule>& Builtins()
{
    static const auto* modules = new std::vector<BuiltinModule>{
        {"kernel32",
         {{"GetNativeSystemInfo", Address(&GetNativeSystemInfo)},
          {"GetProductInfo", Address(&GetProductInfo)},
          {"GetSystemInfo", Address(&GetSystemInfo)},
          {"IsWow64Process", Address(&IsWow64Process)}}},
        {"pdh",
         {{"PdhAddCounterA", Address(&PdhAddCounterA)},
          {"PdhCloseQuery", Address(&PdhCloseQuery)},
          {"PdhCollectQueryData", Address(&PdhCollectQueryData)},
          {"PdhGetFormattedCounterValue", Address(&PdhGetFormattedCounterValue)},
          {"PdhLookupPerfNameByIndexA", Address(&PdhLookupPerfNameByIndexA)},
          {"PdhMakeCounterPathA", Address(&PdhMakeCounterPathA)},
          {"PdhOpenQueryA", Address(&PdhOpenQueryA)}}},
    };
    return *modules;
}

HMODULE HandleOf(const BuiltinModule& module)
{
    // One byte of this library's own image per module.
    static const char markers[8] = {};
    const auto index = static_cast<size_t>(&module - Builtins().data());
    return reinterpret_cast<HMODULE>(const_cast<char*>(&markers[index]));
}

const BuiltinModule* BuiltinByHandle(HMODULE handle)
{
    for (const auto& module : Builtins()) {
        if (HandleOf(module) == handle) {
            return &module;
        }
    }
    return nullptr;
}

bool EndsWithDll(const std::string& name)
{
    return name.size() > 4 &&
           Platform::EqualNoCase(Platform::Utf8ToUtf16(name.substr(name.size() - 4)), u".dll");
}

const BuiltinModule* BuiltinByName(const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        return nullptr;
    }
    const std::u16string bare =
        Platform::Utf8ToUtf16(EndsWithDll(name) ? name.substr(0, name.size() - 4) : name);
    for (const auto& module : Builtins()) {
        if (Platform::EqualNoCase(bare, Platform::Utf8ToUtf16(module.name))) {
            return &module;
        }
    }
    return nullptr;
}

struct Loaded
{
    void* library = nullptr;
    int loads = 0;
};

struct LoadedTable
{
    std::mutex mutex;
    std::map<HMODULE, Loaded> modules;
};

LoadedTable& Table()
{
    static auto* table = new LoadedTable;
    return *table;
}

bool IsFile(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// The file a name stands for, or the bare name for the system's search.
std::string Resolve(const std::string& name)
{
    std::vector<std::string> candidates;
    if (name.find('/') != std::string::npos) {
        candidates.push_back(name);
    } else {
        candidates.push_back(ProgramFolder() + "/" + name);
    }
    if (EndsWithDll(name)) {
        const std::string so = candidates.front().substr(0, candidates.front().size() - 4) + ".so";
        candidates.push_back(so);
    }
    for (const auto& candidate : candidates) {
        if (IsFile(candidate)) {
            return candidate;
        }
    }
    return name.find('/') != std::string::npos ? std::string() : name;
}

// The load address of a library dlopen gave.
HMODULE BaseOf(void* library)
{
    link_map* map = nullptr;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(map->l_addr);
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string name =
        Platform::Utf16ToUtf8(std::u16string_view(fileName, Platform::WideLength(fileName)));
    if (const BuiltinModule* builtin = BuiltinByName(name)) {
        return HandleOf(*builtin);
    }
    const std::string path = Resolve(name);
    const bool bare = path.find('/') == std::string::npos;
    if (path.empty() || (!bare && !IsFile(path))) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(bare ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    HMODULE handle = BaseOf(library);
    if (!handle) {
        ::dlclose(library);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    std::lock_guard lock(Table().mutex);
    Loaded& loaded = Table().modules[handle];
    if (loaded.library) {
        ::dlclose(library); // dlopen counted it twice; the table counts our loads
    } else {
        loaded.library = library;
    }
    ++loaded.loads;
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FreeLibrary(HMODULE module)
{
    if (BuiltinByHandle(module)) {
        return TRUE;
    }
    void* library = nullptr;
    {
        std::lock_guard lock(Table().mutex);
        auto it = Table().modules.find(module);
        if (it == Table().modules.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second.loads == 0) {
            library = it->second.library;
            Table().modules.erase(it);
        }
    }
    if (library) {
        ::dlclose(library);
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (const BuiltinModule* builtin = BuiltinByHandle(module)) {
        for (const auto& entry : builtin->exports) {
            if (std::strcmp(entry.name, name) == 0) {
                return entry.address;
            }
        }
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* library = nullptr;
    {
        std::lock_guard lock(Table().mutex);
        auto it = Table().modules.find(module);
        if (it != Table().modules.end()) {
            library = it->second.library;
        }
    }
    if (!library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* address = ::dlsym(library, name);
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName) {
        // The program's first loaded segment.
        uintptr_t base = 0;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) -> int {
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                        *static_cast<uintptr_t*>(data) = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                        break;
                    }
                }
                return 1; // the first object listed is the program
            },
            &base);
        return reinterpret_cast<HMODULE>(base);
    }
    const std::string name =
        Platform::Utf16ToUtf8(std::u16string_view(moduleName, Platform::WideLength(moduleName)));
    if (const BuiltinModule* builtin = BuiltinByName(name)) {
        return HandleOf(*builtin);
    }
    const std::string path = Resolve(name);
    void* library = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE handle = BaseOf(library);
    ::dlclose(library); // RTLD_NOLOAD still counts a reference
    std::lock_guard lock(Table().mutex);
    if (!Table().modules.count(handle)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return handle;
}
