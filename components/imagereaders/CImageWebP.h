#pragma once

// The WebP picture object: keeps the lossy VP8 bitstream of an opened file, or the whole file
// when its picture is lossless, has alpha or is animated, and decodes it on request through the
// video codec component. Apartment-threaded; no lock. No error leaves a
// method.

#include "components/imagereaders/Quillread.h"
#include "components/imagereaders/WebPFile.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <span>

class CImageWebP : public Com::ComObject<Com::DispatchImpl<IImageWebP>>
{
public:
    CImageWebP() = default;

    HRESULT STDMETHODCALLTYPE OpenFile(BSTR filename) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE GetImage(IUnknown** ppOutContainer) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;

    // Files above this size are refused rather than read into memory.
    static constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

protected:
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    HRESULT DecodePicture(IUnknown** ppOutContainer);
    HRESULT DecodeWholeFile(IUnknown** ppOutContainer);
    // Whether the picture is a plain lossy one, which the codec's VP8 decoder takes alone.
    bool PlainLossy() const;
    LONG FrameCount() const;

    webp_parser::WebPFile record_;
    std::vector<uint8_t> file_; // the whole file, when the picture is not a plain lossy one
    LONG frameIndex_ = 0;
};
