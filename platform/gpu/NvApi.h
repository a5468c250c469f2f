#pragma once

// NVIDIA's driver API library (NVAPI) as the hardware check uses it. Its functions are reached
// through the library's one export "nvapi_QueryInterface", which hands out each function by its
// interface identifier; 0 is success for every call.

#include <cstdint>

extern "C" {

typedef int NvAPI_Status;
typedef struct NvPhysicalGpuHandle_st* NvPhysicalGpuHandle;

inline constexpr int NVAPI_MAX_PHYSICAL_GPUS = 64;
inline constexpr int NVAPI_SHORT_STRING_MAX = 64;

typedef void* (*PFN_nvapi_QueryInterface)(uint32_t id);
typedef NvAPI_Status (*PFN_NvAPI_Initialize)();
typedef NvAPI_Status (*PFN_NvAPI_EnumPhysicalGPUs)(NvPhysicalGpuHandle* handles, uint32_t* count);
typedef NvAPI_Status (*PFN_NvAPI_GPU_GetFullName)(NvPhysicalGpuHandle handle, char* name);

} // extern "C"

namespace Gpu {
// Interface identifiers of the three functions used.
inline constexpr uint32_t kNvapiInitializeId = 0x0150E828u;
inline constexpr uint32_t kNvapiEnumPhysicalGPUsId = 0xE5AC921Fu;
inline constexpr uint32_t kNvapiGpuGetFullNameId = 0xCEEE8E9Fu;
} // namespace Gpu
