#pragma once

// The entry points of NVIDIA's CUDA driver API that the hardware decoders call, declared by us
// from what they use. Calling convention and types as the driver library exports them; every
// call returns CUresult, 0 (CUDA_SUCCESS) for success.

#include <cstddef>
#include <cstdint>

extern "C" {

typedef int CUresult;
typedef int CUdevice;
typedef struct CUctx_st* CUcontext;
typedef unsigned long long CUdeviceptr;

enum : int
{
    CUDA_SUCCESS = 0,
    CU_DEVICE_ATTRIBUTE_CLOCK_RATE = 13,
    CU_DEVICE_ATTRIBUTE_MULTIPROCESSOR_COUNT = 16,
    CU_CTX_SCHED_BLOCKING_SYNC = 4,
};

typedef CUresult (*PFN_cuInit)(unsigned int flags);
typedef CUresult (*PFN_cuDeviceGetCount)(int* count);
typedef CUresult (*PFN_cuDeviceGet)(CUdevice* device, int ordinal);
typedef CUresult (*PFN_cuDeviceGetAttribute)(int* value, int attribute, CUdevice device);
typedef CUresult (*PFN_cuDeviceComputeCapability)(int* major, int* minor, CUdevice device);
typedef CUresult (*PFN_cuCtxCreate_v2)(CUcontext* context, unsigned int flags, CUdevice device);
typedef CUresult (*PFN_cuCtxDestroy_v2)(CUcontext context);
typedef CUresult (*PFN_cuCtxPushCurrent_v2)(CUcontext context);
typedef CUresult (*PFN_cuCtxPopCurrent_v2)(CUcontext* context);
typedef CUresult (*PFN_cuMemAllocHost_v2)(void** pointer, size_t bytes);
typedef CUresult (*PFN_cuMemFreeHost)(void* pointer);
typedef CUresult (*PFN_cuMemcpyDtoH_v2)(void* host, CUdeviceptr device, size_t bytes);

} // extern "C"
