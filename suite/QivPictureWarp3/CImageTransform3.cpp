#include "suite/QivPictureWarp3/CImageTransform3.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"

namespace {

constexpr char16_t kSource[] = u"QivPictureWarp3.ImageTransform3";

HRESULT Fail(HRESULT hr, const char16_t* text)
{
    Com::SetErrorDescription(kSource, text);
    return hr;
}

} // namespace

HRESULT CImageTransform3::SetSourceFrame(IUnknown* frame, IUnknown** held)
{
    if (!held) {
        return E_POINTER;
    }
    *held = nullptr;
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    if (!frame || FAILED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid()))) {
        return Fail(E_INVALIDARG, u"The source is no picture.");
    }
    source_ = Com::ComPtr<IUnknown>(frame);
    *held = Com::ComPtr<IUnknown>(frame).Detach();
    return S_OK;
}

HRESULT CImageTransform3::ResizeFrame(LONG width, LONG height, IUnknown** frame, LONG backColor, LONG flags)
{
    (void)backColor; // the whole target is covered: the picture is stretched to it
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    if (!source_) {
        return Fail(E_UNEXPECTED, u"No source picture was set.");
    }
    if (width < 1 || height < 1 || width > 16384 || height > 16384 ||
        (flags & ~(QivWarpSmooth | QivWarpNewFrame)) != 0) {
        return Fail(E_INVALIDARG, u"The size or the flags are not valid.");
    }
    Com::ComPtr<IQivVideoFormat> format;
    HRESULT hr = CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFormat),
                                  format.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The format-settings component is not available.");
    }
    format->SetDefaultProperties();
    format->put_Width(width);
    format->put_Height(height);
    format->put_AspectRatioX(width);
    format->put_AspectRatioY(height);
    format->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp);
    Com::ComPtr<IQivVideoFrameTransform> transform;
    hr = CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                          __uuidof(IQivVideoFrameTransform), transform.PutVoid());
    if (FAILED(hr)) {
        return Fail(hr, u"The media-data component is not available.");
    }
    hr = transform->SetVideoFormat(format.Get());
    if (SUCCEEDED(hr)) {
        hr = transform->TransformFrame(source_.Get(), frame);
    }
    return hr;
}

HRESULT CImageTransform3::OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}
