// A fake CUDA driver library for the decoder tests: devices from FAKE_CUDA_DEVICES (default 1,
// each "major.minor" of FAKE_CUDA_CAPABILITIES, default 6.1), host memory for device memory, and
// a copy that fails once at the FAKE_CUDA_FAIL_COPY_AT-th call (1-based) to drop a picture.

#include "platform/gpu/CudaDriverApi.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Answers the driver calls from environment variables that are read anew on each call, so a test
// can change them between calls. Device handles are plain ordinals, which also serve as positions
// in the comma lists. The only state kept is the copy count and the device of the latest context,
// both process-wide and without locking.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int DeviceCount()
{
    const char* text = std::getenv("FAKE_CUDA_DEVICES");
    return text ? std::atoi(text) : 1;
}

void Capability(int device, int* major, int* minor)
{
    *major = 6;
    *minor = 1;
    const char* text = std::getenv("FAKE_CUDA_CAPABILITIES");
    if (!text) {
        return;
    }
    std::string list = text;
    size_t start = 0;
    // Steps over one comma per device. For "6.1,8.6" and device 1, start becomes 4 and the result
    // is 8.6; device 2 runs out of entries and keeps 6.1.
    for (int i = 0; i < device && start != std::string::npos; ++i) {
        start = list.find(',', start);
        start = start == std::string::npos ? start : start + 1;
    }
    if (start != std::string::npos) {
        *major = std::atoi(list.c_str() + start);
        size_t dot = list.find('.', start);
        *minor = dot == std::string::npos ? 0 : std::atoi(list.c_str() + dot + 1);
    }
}

int ListValue(const char* variable, int index, int fallback)
{
    const char* text = std::getenv(variable);
    if (!text) {
        return fallback;
    }
    std::string list = text;
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = list.find(',', start);
        // A list shorter than the index gives the fallback: "12,24" yields 24 for index 1 and the
        // fallback for index 2.
        if (start == std::string::npos) {
            return fallback;
        }
        ++start;
    }
    return std::atoi(list.c_str() + start);
}

int copies = 0;
// Stays -1 until a context is created, and keeps its value after the context is destroyed.
int contextDevice = -1;

} // namespace

FAKE_EXPORT CUresult cuInit(unsigned int)
{
    // Only the variable's presence counts, so setting it to 0 also makes this fail.
    return std::getenv("FAKE_CUDA_INIT_FAILS") ? 100 : CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGetCount(int* count)
{
    *count = DeviceCount();
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGet(CUdevice* device, int ordinal)
{
    if (ordinal < 0 || ordinal >= DeviceCount()) {
        return 101;
    }
    *device = ordinal;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceGetAttribute(int* value, int attribute, CUdevice device)
{
    // FAKE_CUDA_MULTIPROCESSORS: a comma list by device (default 10 each); clock 1.5 GHz.
    *value = attribute == CU_DEVICE_ATTRIBUTE_MULTIPROCESSOR_COUNT
                 ? ListValue("FAKE_CUDA_MULTIPROCESSORS", device, 10)
                 : 1500000;
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuDeviceComputeCapability(int* major, int* minor, CUdevice device)
{
    Capability(device, major, minor);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxCreate_v2(CUcontext* context, unsigned int, CUdevice device)
{
    // The allocated int only provides a distinct non-null handle; cuCtxDestroy_v2 frees it.
    contextDevice = device;
    *context = reinterpret_cast<CUcontext>(new int(1));
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxDestroy_v2(CUcontext context)
{
    delete reinterpret_cast<int*>(context);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxPushCurrent_v2(CUcontext)
{
    // No context stack is kept, so push and pop succeed in any order.
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuCtxPopCurrent_v2(CUcontext*)
{
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuMemAllocHost_v2(void** pointer, size_t bytes)
{
    *pointer = std::malloc(bytes);
    return *pointer ? CUDA_SUCCESS : 2;
}

FAKE_EXPORT CUresult cuMemFreeHost(void* pointer)
{
    std::free(pointer);
    return CUDA_SUCCESS;
}

FAKE_EXPORT CUresult cuMemcpyDtoH_v2(void* host, CUdeviceptr device, size_t bytes)
{
    // Counted before the check, which makes the setting 1-based. With 3, the first two calls copy,
    // the third returns 700 and leaves host untouched, and the fourth copies again.
    ++copies;
    const char* failAt = std::getenv("FAKE_CUDA_FAIL_COPY_AT");
    if (failAt && std::atoi(failAt) == copies) {
        return 700;
    }
    // The device address is used directly as a host address, so it has to point at ordinary
    // memory.
    std::memcpy(host, reinterpret_cast<const void*>(device), bytes);
    return CUDA_SUCCESS;
}

// Test hook: restarts the copy count.
FAKE_EXPORT void fakeCudaResetCopies()
{
    copies = 0;
}

// Test hook: the device of the last context created.
FAKE_EXPORT int fakeCudaContextDevice()
{
    return contextDevice;
}
