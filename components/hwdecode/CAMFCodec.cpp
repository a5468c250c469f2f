#include "components/hwdecode/CAMFCodec.h"

#include "components/hwdecode/BitDepthFromHevcHeader.h"
#include "components/hwdecode/BitDepthProbes.h"
#include "components/hwdecode/MediaObjects.h"
#include "components/hwdecode/Vp9StreamHeader.h"

#include <cstring>

namespace {
bool DecodedHere(LONG id)
{
    return id == VideoCodecHevc || id == VideoCodecVp9 || id == VideoCodecAv1 || id == VideoCodecH264;
}
} // namespace

CAMFCodec::~CAMFCodec()
{
    avcConverter_.reset();
    hevcConfig_.reset();
    engine_.SetFormat(nullptr);
    format_ = nullptr;
}

HRESULT CAMFCodec::get_Status(LONG* pVal)
{
    if (pVal) {
        *pVal = 1;
    }
    return VideoCodecOk;
}

HRESULT CAMFCodec::get_CodecType(LONG*)
{
    return VideoCodecOk;
}

HRESULT CAMFCodec::put_CodecType(LONG newVal)
{
    engine_.SelectComponent(newVal);
    return VideoCodecOk;
}

HRESULT CAMFCodec::get_NativeColorSpace(LONG* pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    *pVal = QivColorSpaceYUV420;
    return VideoCodecOk;
}

HRESULT CAMFCodec::ResetCodec()
{
    engine_.ReinitAtCurrentSize();
    return VideoCodecOk;
}

HRESULT CAMFCodec::get_IsEncoderAvailable(VARIANT_BOOL* pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    *pVal = VARIANT_FALSE;
    return VideoCodecOk;
}

HRESULT CAMFCodec::StartEncoder()
{
    return VideoCodecOk;
}

HRESULT CAMFCodec::EncodeFrame(LONG, IUnknown*, IUnknown**)
{
    return VideoCodecOk;
}

HRESULT CAMFCodec::StopEncoder()
{
    return VideoCodecOk;
}

HRESULT CAMFCodec::get_IsDecoderAvailable(VARIANT_BOOL* pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    *pVal = VARIANT_FALSE;
    if (engine_.InitAmfRuntime(nullptr) != amf::AMF_OK) {
        return VideoCodecStartFailed;
    }
    if (!format_) {
        return VideoCodecOk;
    }
    LONG id = 0;
    format_->get_InternalCodecType(&id);
    ExtraDataBytes extra(format_.Get());
    switch (id) {
    case VideoCodecHevc:
        if (!extra.Empty()) {
            hevcConfig_ = std::make_unique<HevcExtraDataBuilder>(extra.Data(), extra.Size());
            // A configuration whose sequence parameter set cannot be read (depth 0) is refused too.
            int depth = BitDepthFromHevcHeader(extra.Data(), extra.Size()).LumaBitDepth();
            if (depth >= 9 || depth == 0) {
                return VideoCodecStartFailed;
            }
        }
        break;
    case VideoCodecVp9:
        if (!extra.Empty() && BitDepthFromVp9Header(extra.Data(), extra.Size()) >= 9) {
            return VideoCodecStartFailed;
        }
        break;
    case VideoCodecAv1:
        if (!extra.Empty() && BitDepthFromAv1Config(extra.Data(), extra.Size()) != 8) {
            return VideoCodecStartFailed;
        }
        break;
    case VideoCodecH264:
        if (!extra.Present()) {
            return VideoCodecStartFailed;
        }
        if (!extra.Empty()) {
            size_t start = 0;
            for (size_t i = 0; i + 5 <= extra.Size(); ++i) {
                if (std::memcmp(extra.Data() + i, "avcC", 4) == 0) {
                    start = i + 4;
                    break;
                }
            }
            if (start < extra.Size() && extra.Data()[start] == 1) {
                avcConverter_ = std::make_unique<AvcSampleConverter>(extra.Data(), extra.Size());
            }
        }
        break;
    default:
        return VideoCodecStartFailed;
    }
    LONG width = 0;
    LONG height = 0;
    format_->get_Width(&width);
    format_->get_Height(&height);
    if (!engine_.AcceptsInputSize(width, height)) {
        return VideoCodecStartFailed;
    }
    StopDecoder();
    *pVal = VARIANT_TRUE;
    return VideoCodecOk;
}

HRESULT CAMFCodec::StartDecoder()
{
    StopDecoder();
    engine_.SetFormat(format_.Get());
    engine_.InitAmfRuntime(nullptr);
    return VideoCodecOk;
}

HRESULT CAMFCodec::DecodeFrame(LONG, IUnknown* pCompressed, IUnknown** pVideo)
{
    Com::ComPtr<IUnknown> held(pCompressed);
    const std::u16string& component = engine_.ComponentId();
    if (component == u"AMFVideoDecoderUVD_H264_AVC") {
        if (avcConverter_) {
            avcConverter_->ConvertPicture(held);
        }
    } else if (component == u"AMFVideoDecoderHW_H265_HEVC") {
        Com::ComPtr<IQivCompressedVideoFrame> frame;
        if (!engine_.ExtraDataApplied() && held && hevcConfig_ &&
            SUCCEEDED(held->QueryInterface(__uuidof(IQivCompressedVideoFrame), frame.PutVoid())) && frame) {
            LONG frameType = 0;
            BYTE* buffer = nullptr;
            LONG size = 0;
            frame->get_FrameType(&frameType);
            frame->get_Buffer(&buffer);
            frame->get_DataSize(&size);
            std::vector<uint8_t> converted = hevcConfig_->Bitstream().ToStartCodes(
                buffer, buffer && size > 0 ? static_cast<size_t>(size) : 0, frameType);
            hevcConfig_->Feed(converted.data(), converted.size());
            engine_.RecreateWithExtraData(hevcConfig_->Record());
        }
    } else if (component == u"AMFVideoDecoderHW_VP9") {
        if (!engine_.ExtraDataApplied() && format_) {
            AMFByteArray header;
            BuildVp9StreamHeader(format_.Get(), header);
            engine_.RecreateWithExtraData(header);
        }
    }
    amf::AMF_RESULT result = engine_.SubmitFrame(held.Get());
    engine_.QueryFrame(pVideo);
    return static_cast<HRESULT>(result);
}

HRESULT CAMFCodec::StopDecoder()
{
    return static_cast<HRESULT>(engine_.TerminateDecoder());
}

HRESULT CAMFCodec::get_videoFormat(IUnknown** pVal)
{
    if (!pVal) {
        return VideoCodecInvalidArgument;
    }
    if (*pVal) {
        (*pVal)->Release();
        *pVal = nullptr;
    }
    if (!format_) {
        return VideoCodecObjectMissing;
    }
    Com::ComPtr<IUnknown> copy;
    if (FAILED(format_->CreateDuplicate(copy.Put())) || !copy) {
        return VideoCodecObjectMissing;
    }
    return SUCCEEDED(copy->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(pVal)))
               ? VideoCodecOk
               : VideoCodecObjectMissing;
}

HRESULT CAMFCodec::put_videoFormat(IUnknown* newVal)
{
    if (!newVal) {
        return VideoCodecInvalidArgument;
    }
    Com::ComPtr<IQivMediaFormat> media;
    if (FAILED(newVal->QueryInterface(__uuidof(IQivMediaFormat), media.PutVoid())) || !media) {
        return VideoCodecObjectMissing;
    }
    Com::ComPtr<IUnknown> copy;
    HRESULT hr = media->CreateDuplicate(copy.Put());
    media = nullptr;
    if (FAILED(hr) || !copy) {
        return VideoCodecObjectMissing;
    }
    Com::ComPtr<IQivMPEGsVideoFormat> format;
    if (FAILED(copy->QueryInterface(__uuidof(IQivMPEGsVideoFormat), format.PutVoid())) || !format) {
        format = CreateMpegsVideoFormat();
        if (format) {
            format->SetDefaultProperties();
            format->SetPropertiesByFormat(copy.Get());
        }
    }
    if (!format) {
        return VideoCodecObjectMissing;
    }
    LONG id = 0;
    format->get_InternalCodecType(&id);
    if (!DecodedHere(id)) {
        return VideoCodecInvalidArgument;
    }
    format->put_InternalCodecType(id);
    format_ = format;
    return VideoCodecOk;
}

HRESULT CAMFCodec::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    if (ParamName && std::u16string_view(ParamName) == u"RotateAngle") {
        engine_.SetRotation(static_cast<int32_t>(static_cast<uint32_t>(ParamValue.llVal & 0xFFFFFFFF)));
    }
    return VideoCodecOk;
}

HRESULT CAMFCodec::GetAdditionalParam(BSTR, VARIANT*)
{
    return VideoCodecOk;
}

HRESULT CAMFCodec::get_FramesCount(LONG*)
{
    return VideoCodecOk;
}

HRESULT CAMFCodec::get_FrameType(LONG*)
{
    return VideoCodecOk;
}
