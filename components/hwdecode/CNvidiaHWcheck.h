#pragma once

// The NVIDIA hardware check and user switch: NvidiaHWcheckWin7 (Greenforge7) and NvidiaHWcheck
// (Greenforge), the same code. Probes the CUDA runtime without keeping it loaded, recognises a
// card by name through NVAPI when CUDA is not usable, and keeps the user's switch "NvidiaCodec"
// under HKEY_CURRENT_USER "Software\Orbelle\Common". No state between calls.

#include "components/hwdecode/NvidiaInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

// Availability values of GetCudaAvailability.
enum NvidiaAvailability : LONG
{
    NvidiaNotAvailable = 0,
    NvidiaKnownCardWithoutCuda = 1,
    NvidiaCudaDevicePresent = 2,
};

template <class Interface> class CNvidiaHWcheckT : public Com::ComObject<Com::DispatchImpl<Interface>>
{
public:
    HRESULT STDMETHODCALLTYPE GetCudaAvailability(LONG* pAvailability) override;
    HRESULT STDMETHODCALLTYPE GetCudaEnabled(LONG* pMode) override;
    HRESULT STDMETHODCALLTYPE SetCudaEnabled(LONG mode) override;
    HRESULT STDMETHODCALLTYPE CanTryNvidiaDecoder(VARIANT_BOOL* pCan) override;

protected:
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;
};

using CNvidiaHWcheckWin7 = CNvidiaHWcheckT<INvidiaHWcheckWin7>;
using CNvidiaHWcheck = CNvidiaHWcheckT<INvidiaHWcheck>;

// The availability as the check computes it, for callers inside the component.
LONG ComputeNvidiaAvailability();
