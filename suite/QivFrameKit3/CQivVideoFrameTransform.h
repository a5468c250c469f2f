#pragma once

// Scales and converts pictures with libswscale to the size and colour space of a video format,
// stretching, fitting with borders or cropping to fill, with an optional deinterlace first.
// One call at a time per object; the scaler context is kept between calls of the same geometry.
// Large pictures whose planes lie on 16-byte boundaries are converted by several of the scaler's
// threads, each making whole rows of the result as one thread would, so the pixels do not change.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "suite/QivEncodeProfiles3/AdditionalParams.h"
#include "suite/QivEncodeProfiles3/QivDispatchObject.h"

#include <mutex>
#include <vector>

struct SwsContext;

class CQivVideoFrameTransform : public Qiv::DispatchObject<IQivVideoFrameTransform>
{
public:
    CQivVideoFrameTransform() = default;

    HRESULT STDMETHODCALLTYPE SetVideoFormat(IUnknown* format) override;
    HRESULT STDMETHODCALLTYPE get_ResizeMode(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ResizeMode(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_DeinterlaceEnabled(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_DeinterlaceEnabled(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_DeinterlaceMethod(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_DeinterlaceMethod(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_CropScale(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CropScale(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_DstBorderGrayScale(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_DstBorderGrayScale(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE TransformFrame(IUnknown* input, IUnknown** output) override;
    HRESULT STDMETHODCALLTYPE ReleaseBuffers() override;

protected:
    ~CQivVideoFrameTransform() override;

private:
    HRESULT Transform(IUnknown* input, IUnknown** output);

    std::mutex mutex_;
    bool hasFormat_ = false;
    LONG width_ = 0;
    LONG height_ = 0;
    LONG colorSpace_ = 0;
    LONG aspectX_ = 0;
    LONG aspectY_ = 0;
    LONG resizeMode_ = 0;
    bool deinterlace_ = false;
    LONG deinterlaceMethod_ = 0;
    LONG cropScale_ = 0;
    LONG borderGray_ = 0;
    Qiv::AdditionalParams params_;
    SwsContext* scaler_ = nullptr;
    // The threaded scaler of large pictures and what it was made for (source and target width,
    // height and pixel format, thread count).
    SwsContext* threadedScaler_ = nullptr;
    int threadedKey_[7] = {};
    std::vector<BYTE> scratch_[3];
};
