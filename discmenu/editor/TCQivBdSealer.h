#pragma once

// The program's holder of the outside Blu-ray finalizer: creates it by class identifier, keeps
// its interface and connects an event sink whose handlers the owner sets. Handlers run on the
// thread that fires the event (the caller of Build). A finalizer that cannot be created leaves
// the holder empty: Build then fails with REGDB_E_CLASSNOTREG and fires nothing.

#include "suite/QivBdSealer/QivBdSealer.h"

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchSink.h"

#include <functional>
#include <string>

class TCQivBdSealer
{
public:
    TCQivBdSealer();
    ~TCQivBdSealer();
    TCQivBdSealer(const TCQivBdSealer&) = delete;
    TCQivBdSealer& operator=(const TCQivBdSealer&) = delete;

    HRESULT Build(const std::u16string& finalizerXml);

    std::function<void(int percent)> OnProgressGlobal;
    std::function<void(int percent)> OnProgressCurrent;
    std::function<void(const std::u16string& text)> OnBuildFailed;

private:
    Com::ComPtr<IQivBluRayFinalizer> sealer_;
    Com::ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
};
