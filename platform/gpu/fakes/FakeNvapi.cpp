// A fake NVAPI library: the physical GPUs are the names in FAKE_NVAPI_GPUS, separated by '|'.

#include "platform/gpu/NvApi.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Serves a GPU list through nvapi_QueryInterface, the one export, which returns pointers to the
// internal functions. The list is read again on each call, so a handle is a position in the
// current list and not a stored object.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    const char* text = std::getenv("FAKE_NVAPI_GPUS");
    if (!text || !*text) {
        return names;
    }
    std::string list = text;
    size_t start = 0;
    while (true) {
        size_t bar = list.find('|', start);
        // "A|B" gives A, then start is 2 and the rest gives B. A trailing bar adds an empty name.
        names.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            return names;
        }
        start = bar + 1;
    }
}

NvAPI_Status Initialize()
{
    return 0;
}

NvAPI_Status Enumerate(NvPhysicalGpuHandle* handles, uint32_t* count)
{
    std::vector<std::string> names = Names();
    *count = static_cast<uint32_t>(names.size());
    for (uint32_t i = 0; i < *count && i < NVAPI_MAX_PHYSICAL_GPUS; ++i) {
        // Adding one keeps the first handle from being null; FullName subtracts it again.
        handles[i] = reinterpret_cast<NvPhysicalGpuHandle>(static_cast<uintptr_t>(i + 1));
    }
    return names.empty() ? -6 : 0;
}

NvAPI_Status FullName(NvPhysicalGpuHandle handle, char* name)
{
    std::vector<std::string> names = Names();
    // A null handle wraps to the largest size_t and fails the range check.
    size_t index = reinterpret_cast<uintptr_t>(handle) - 1;
    if (index >= names.size()) {
        return -5;
    }
    std::strncpy(name, names[index].c_str(), NVAPI_SHORT_STRING_MAX - 1);
    // strncpy writes no terminator when the name fills the space.
    name[NVAPI_SHORT_STRING_MAX - 1] = 0;
    return 0;
}

} // namespace

FAKE_EXPORT void* nvapi_QueryInterface(uint32_t id)
{
    switch (id) {
    case Gpu::kNvapiInitializeId:
        return reinterpret_cast<void*>(&Initialize);
    case Gpu::kNvapiEnumPhysicalGPUsId:
        return reinterpret_cast<void*>(&Enumerate);
    case Gpu::kNvapiGpuGetFullNameId:
        return reinterpret_cast<void*>(&FullName);
    default:
        return nullptr;
    }
}
