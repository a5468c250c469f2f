#pragma once

// The AMD decoder behind the codec interface (class AMFCodec of Ambertide): decodes H.264, HEVC,
// VP9 and AV1 through the AMF engine, choosing the decoder component from CodecType put and
// refusing high bit depths by probing the configuration bytes. DecodeFrame and StopDecoder return
// the runtime's own result numbers. Apartment-threaded; no locks.

#include "components/hwdecode/AmfVideoDecoder.h"
#include "components/hwdecode/AvcSampleConverter.h"
#include "components/hwdecode/HevcExtraDataBuilder.h"
#include "components/hwdecode/IVideoCompressTemplate.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "platform/win/WinGuid.h"

#include <memory>

// The class's dual interface; no methods of its own.
struct IAMFCodec : IDispatch
{
};
COM_INTERFACE_IID(IAMFCodec, "{C558A13D-1668-477D-B1BB-3751A272737B}")

inline constexpr CLSID CLSID_AMFCodec = Platform::GuidLiteral("{BA0B997B-0F76-4147-BC1F-8B08431B8630}");
inline constexpr GUID LIBID_Ambertide = Platform::GuidLiteral("{E3F420FC-4A79-41A8-A80B-E55BE13B12F9}");

class CAMFCodec : public Com::ComObject<Com::DispatchImpl<IAMFCodec>, IVideoCompressTemplate>
{
public:
    CAMFCodec() = default;

    HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_CodecType(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CodecType(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_NativeColorSpace(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE ResetCodec() override;
    HRESULT STDMETHODCALLTYPE get_IsEncoderAvailable(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE StartEncoder() override;
    HRESULT STDMETHODCALLTYPE EncodeFrame(LONG Mode, IUnknown* pVideo, IUnknown** pCompressed) override;
    HRESULT STDMETHODCALLTYPE StopEncoder() override;
    HRESULT STDMETHODCALLTYPE get_IsDecoderAvailable(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE StartDecoder() override;
    HRESULT STDMETHODCALLTYPE DecodeFrame(LONG Mode, IUnknown* pCompressed, IUnknown** pVideo) override;
    HRESULT STDMETHODCALLTYPE StopDecoder() override;
    HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
    HRESULT STDMETHODCALLTYPE get_FramesCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_FrameType(LONG* pVal) override;

protected:
    ~CAMFCodec() override;
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    Com::ComPtr<IQivMPEGsVideoFormat> format_;
    std::unique_ptr<AvcSampleConverter> avcConverter_;
    std::unique_ptr<HevcExtraDataBuilder> hevcConfig_;
    AmfVideoDecoder engine_;
};
