#pragma once

// The engine inside each AMD codec object: binds the AMD AMF runtime, creates its context and one
// hardware decoder component, feeds it coded pictures in host memory and turns each decoded NV12
// surface into a planar picture object. Every runtime call is reported to the decoder log. One
// thread (the codec object's apartment) uses an engine; no locks.

#include "components/hwdecode/AMFByteArray.h"
#include "components/hwdecode/AmfDecoderLog.h"
#include "components/hwdecode/AmfRef.h"
#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/gpu/AmfApi.h"
#include "platform/gpu/GpuRuntimeLibrary.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <cstdint>
#include <memory>
#include <string>

class AmfVideoDecoder
{
public:
    AmfVideoDecoder();
    ~AmfVideoDecoder();
    AmfVideoDecoder(const AmfVideoDecoder&) = delete;
    AmfVideoDecoder& operator=(const AmfVideoDecoder&) = delete;

    // 50, 60, 70 and 257 choose their decoder component; other ids keep the earlier choice.
    void SelectComponent(LONG codecId);
    // The codec object's stored format, handed over at each start. The engine keeps a reference
    // of its own, so a format replaced in the codec object meanwhile stays valid until the next
    // start.
    void SetFormat(IQivMPEGsVideoFormat* format) { format_ = Com::ComPtr<IQivMPEGsVideoFormat>(format); }
    void SetRotation(int32_t angle) { rotateAngle_ = angle; }

    amf::AMF_RESULT InitAmfRuntime(const AMFByteArray* extra);
    bool AcceptsInputSize(LONG width, LONG height) const;
    amf::AMF_RESULT SubmitFrame(IUnknown* picture);
    // Stores a decoded picture (a new reference) in *video when one comes out; else leaves it.
    void QueryFrame(IUnknown** video);
    amf::AMF_RESULT ReinitAtCurrentSize();
    amf::AMF_RESULT TerminateDecoder();
    amf::AMF_RESULT RecreateWithExtraData(const AMFByteArray& extra);

    const std::u16string& ComponentId() const { return componentId_; }
    bool ExtraDataApplied() const { return extraDataApplied_; }
    bool HasDecoder() const { return static_cast<bool>(decoder_); }
    const AmfDecoderLog& Log() const { return log_; }

private:
    amf::AMF_RESULT LoadRuntime();
    amf::AMFSize CurrentSize() const;
    void ReadCaps(amf::AMFIOCaps* caps, DecoderIoCaps& out) const;
    amf::AMF_RESULT SubmitOnce(IUnknown* picture, int resubmissions);

    AmfRef<amf::AMFContext> context_;
    AmfRef<amf::AMFComponent> decoder_;
    bool runtimeLoaded_ = false;
    std::unique_ptr<Gpu::RuntimeLibrary> runtimeModule_;
    uint64_t runtimeVersion_ = 0;
    amf::AMFFactory* factory_ = nullptr;
    int32_t rotateAngle_ = 0;
    AmfDecoderLog log_;
    bool extraDataApplied_ = false;
    std::u16string componentId_;
    Com::ComPtr<IQivMPEGsVideoFormat> format_;
    DecoderIoCaps inputCaps_;
    DecoderIoCaps outputCaps_;
    int32_t accelerationType_ = -1;
};
