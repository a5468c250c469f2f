/*
 * Tells a host whether NVIDIA decoding is worth trying, from two independent sources: a live probe
 * of the driver libraries and a per-user registry switch. The probe tries CUDA first and falls
 * back to matching card names through NVAPI only when CUDA does not work. CanTryNvidiaDecoder
 * combines both sources, and OnInvoke offers the same four methods to late-bound callers. Nothing
 * is cached, so each query loads the libraries or reads the registry again.
 */
#include "components/hwdecode/CNvidiaHWcheck.h"

#include "components/hwdecode/GpuModelList.h"
#include "platform/gpu/GpuRuntimeLibrary.h"
#include "platform/gpu/NvApi.h"
#include "platform/gpu/NvcuvidApi.h"
#include "platform/win/WinRegistry.h"

#include <vector>

namespace {

const char16_t kCommonKey[] = u"Software\\Orbelle\\Common";
const char16_t kSwitchValue[] = u"NvidiaCodec";
// Tested as a bit, not as a whole value: a switch of 2 or 3 allows the decoder, 0 or 1 does not.
constexpr LONG kAllowsNvidiaDecoder = 2;

// Whether CUDA works, and how many devices it reports; both libraries are unloaded on return.
bool ProbeCuda(int* deviceCount)
{
    using Gpu::SymbolNeed;
    // Only cuInit and cuDeviceGetCount are called here. The other names are requested so that a
    // library lacking one of them fails the probe.
    const Gpu::SymbolRequest cudaSymbols[] = {
        {"cuInit", SymbolNeed::Required},
        {"cuDeviceGetCount", SymbolNeed::Required},
        {"cuDeviceGet", SymbolNeed::Required},
        {"cuDeviceGetAttribute", SymbolNeed::Required},
        {"cuDeviceComputeCapability", SymbolNeed::Required},
        {"cuCtxCreate_v2", SymbolNeed::Required},
        {"cuCtxDestroy_v2", SymbolNeed::Required},
        {"cuCtxPushCurrent_v2", SymbolNeed::Required},
        {"cuCtxPopCurrent_v2", SymbolNeed::Required},
        {"cuMemAllocHost_v2", SymbolNeed::Required},
        {"cuMemFreeHost", SymbolNeed::Required},
        {"cuMemcpyDtoH_v2", SymbolNeed::Required},
    };
    // The capability query is optional, so a library without it still passes.
    std::vector<Gpu::SymbolRequest> videoSymbols = {{"cuvidGetDecoderCaps", SymbolNeed::Optional}};
    for (const char* name :
         {"cuvidCtxLockCreate", "cuvidCtxLockDestroy", "cuvidCtxLock", "cuvidCtxUnlock", "cuvidCreateDecoder",
          "cuvidDestroyDecoder", "cuvidDecodePicture", "cuvidMapVideoFrame", "cuvidUnmapVideoFrame",
          "cuvidCreateVideoParser", "cuvidParseVideoData", "cuvidDestroyVideoParser"}) {
        videoSymbols.push_back({name, SymbolNeed::Required});
    }
    std::string error;
    auto cuda = Gpu::RuntimeLibrary::Open(Gpu::kCudaLibrary, cudaSymbols, &error);
    if (!cuda) {
        return false;
    }
    auto video = Gpu::RuntimeLibrary::Open(Gpu::kNvcuvidLibrary, videoSymbols, &error);
    if (!video) {
        return false;
    }
    auto cuInit = cuda->SymbolAs<PFN_cuInit>("cuInit");
    auto cuDeviceGetCount = cuda->SymbolAs<PFN_cuDeviceGetCount>("cuDeviceGetCount");
    *deviceCount = 0;
    // cuInit has to succeed before any other CUDA call, and && keeps that order. True with a count
    // of 0 is possible: CUDA works but reports no device.
    return cuInit(0) == CUDA_SUCCESS && cuDeviceGetCount(deviceCount) == CUDA_SUCCESS;
}

// Looks for a card whose name is in the known model list. A missing library, a failed call or an
// unlisted name all give false.
bool KnownCardThroughNvapi()
{
    const Gpu::SymbolRequest symbols[] = {{"nvapi_QueryInterface", Gpu::SymbolNeed::Required}};
    std::string error;
    auto nvapi = Gpu::RuntimeLibrary::Open(Gpu::kNvapiLibrary, symbols, &error);
    if (!nvapi) {
        return false;
    }
    auto query = nvapi->SymbolAs<PFN_nvapi_QueryInterface>("nvapi_QueryInterface");
    // NVAPI exports this one lookup function and hands out the others by numeric id, so each
    // pointer is checked for null before use.
    auto initialize = reinterpret_cast<PFN_NvAPI_Initialize>(query(Gpu::kNvapiInitializeId));
    auto enumerate = reinterpret_cast<PFN_NvAPI_EnumPhysicalGPUs>(query(Gpu::kNvapiEnumPhysicalGPUsId));
    auto fullName = reinterpret_cast<PFN_NvAPI_GPU_GetFullName>(query(Gpu::kNvapiGpuGetFullNameId));
    if (!initialize || !enumerate || !fullName || initialize() != 0) {
        return false;
    }
    NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS] = {};
    uint32_t count = 0;
    if (enumerate(handles, &count) != 0) {
        return false;
    }
    // Keeps the loop inside the handle array whatever count was reported.
    if (count > NVAPI_MAX_PHYSICAL_GPUS) {
        count = NVAPI_MAX_PHYSICAL_GPUS;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The extra byte, set to 0 again after the call, guarantees a terminated string for the
        // comparison.
        char name[NVAPI_SHORT_STRING_MAX + 1] = {};
        if (fullName(handles[i], name) == 0) {
            name[NVAPI_SHORT_STRING_MAX] = 0;
            if (IsKnownGpuModel(name)) {
                return true;
            }
        }
    }
    return false;
}

// Gives 0 when the key or value is missing, or is not a DWORD, so the decoder stays disallowed
// until someone sets the switch.
LONG ReadSwitch()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCommonKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof(value);
    LONG mode = 0;
    if (RegQueryValueExW(key, kSwitchValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(value)) {
        mode = static_cast<LONG>(value);
    }
    RegCloseKey(key);
    return mode;
}

} // namespace

LONG ComputeNvidiaAvailability()
{
    int devices = 0;
    // Working CUDA settles the answer: with no devices the result is NvidiaNotAvailable, and NVAPI
    // is not consulted.
    if (ProbeCuda(&devices)) {
        return devices > 0 ? NvidiaCudaDevicePresent : NvidiaNotAvailable;
    }
    return KnownCardThroughNvapi() ? NvidiaKnownCardWithoutCuda : NvidiaNotAvailable;
}

template <class I> HRESULT CNvidiaHWcheckT<I>::GetCudaAvailability(LONG* pAvailability)
{
    if (pAvailability) {
        *pAvailability = ComputeNvidiaAvailability();
    }
    return S_OK;
}

template <class I> HRESULT CNvidiaHWcheckT<I>::GetCudaEnabled(LONG* pMode)
{
    if (pMode) {
        *pMode = ReadSwitch();
    }
    return S_OK;
}

// Replaces the whole stored value, so a caller changing one bit must read the others first. S_OK
// comes back whether or not the value was stored; GetCudaEnabled shows what is in effect.
template <class I> HRESULT CNvidiaHWcheckT<I>::SetCudaEnabled(LONG mode)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kCommonKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return S_OK;
    }
    DWORD value = static_cast<DWORD>(mode);
    RegSetValueExW(key, kSwitchValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return S_OK;
}

template <class I> HRESULT CNvidiaHWcheckT<I>::CanTryNvidiaDecoder(VARIANT_BOOL* pCan)
{
    if (!pCan) {
        return S_OK;
    }
    *pCan = VARIANT_FALSE;
    // Requires a CUDA device: a known card without CUDA still gives false. The registry is read
    // only after the probe succeeds.
    if (ComputeNvidiaAvailability() == NvidiaCudaDevicePresent && (ReadSwitch() & kAllowsNvidiaDecoder)) {
        *pCan = VARIANT_TRUE;
    }
    return S_OK;
}

template <class I> std::span<const Com::DispatchName> CNvidiaHWcheckT<I>::DispatchNames() const
{
    // Static because the returned span only points at the table. The numbers must match the cases
    // in OnInvoke.
    static const Com::DispatchName kNames[] = {{u"GetCudaAvailability", 1},
                                               {u"GetCudaEnabled", 2},
                                               {u"SetCudaEnabled", 3},
                                               {u"CanTryNvidiaDecoder", 4}};
    return kNames;
}

template <class I>
HRESULT CNvidiaHWcheckT<I>::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT* result, UINT*)
{
    // Out values come back as the call's result; the in value of SetCudaEnabled is its argument.
    switch (member) {
    case 1:
    case 2: {
        LONG value = 0;
        member == 1 ? GetCudaAvailability(&value) : GetCudaEnabled(&value);
        if (result) {
            result->vt = VT_I4;
            result->lVal = value;
        }
        return S_OK;
    }
    case 3: {
        if (params.cArgs != 1) {
            return DISP_E_BADPARAMCOUNT;
        }
        VARIANT value;
        VariantInit(&value);
        // Converts what script callers pass, such as the string "2", to a LONG. The converted
        // value owns no memory, so it needs no clearing.
        if (FAILED(VariantChangeType(&value, &params.rgvarg[0], 0, VT_I4))) {
            return DISP_E_TYPEMISMATCH;
        }
        return SetCudaEnabled(value.lVal);
    }
    case 4: {
        VARIANT_BOOL can = VARIANT_FALSE;
        CanTryNvidiaDecoder(&can);
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = can;
        }
        return S_OK;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// Both interface variants are instantiated here because the member bodies are visible only in this
// source file.
template class CNvidiaHWcheckT<INvidiaHWcheckWin7>;
template class CNvidiaHWcheckT<INvidiaHWcheck>;
