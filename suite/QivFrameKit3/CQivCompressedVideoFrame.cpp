/*
 * Makes copies of a coded picture, with its bytes or with its properties alone, and carries over
 * the two fields kept outside the media core.
 */
#include "suite/QivFrameKit3/CQivCompressedVideoFrame.h"

#include <new>

HRESULT CQivCompressedVideoFrame::Duplicate(LONG mode, IUnknown** copy)
{
    auto* frame = new (std::nothrow) CQivCompressedVideoFrame();
    if (!frame) {
        return E_OUTOFMEMORY;
    }
    if (mode == QivDuplicateAll) {
        HRESULT hr = frame->core_.CopyAllFrom(core_);
        if (FAILED(hr)) {
            frame->Release();
            return hr;
        }
    } else {
        frame->core_.CopyPropertiesFrom(core_);
    }
    // Copied in both modes, since core_ knows nothing of them.
    frame->fccHandler_ = fccHandler_;
    frame->frameType_ = frameType_;
    *copy = static_cast<IQivCompressedVideoFrame*>(frame);
    return S_OK;
}
