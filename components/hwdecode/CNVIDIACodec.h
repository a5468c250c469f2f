/*
 * Declares one decoder template that holds all the behaviour, and two small classes that each fix
 * a dispatch interface and an engine build. The host works through the interface methods, while
 * the engine reports back through static callbacks that receive the object as a plain pointer.
 * Both sides meet in the stored format, the time map and the output queue, which is why they must
 * run on the same thread.
 */
#pragma once

// The NVIDIA decoder behind the codec interface: NVIDIACodecWin7 (Greenforge7) and its older build
// NVIDIACodec (Greenforge). Decodes on NVIDIA hardware through NvidiaVideoDecoder and hands out
// planar YUV 4:2:0 pictures. Apartment-threaded, no lock of its own: the host calls it from one
// thread, and the engine's callbacks come on that thread inside DecodeFrame and ResetCodec.

#include "components/hwdecode/IVideoCompressTemplate.h"
#include "components/hwdecode/NvidiaInterfaces.h"
#include "components/hwdecode/NvidiaVideoDecoder.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <deque>
#include <map>

template <class DefaultInterface>
class CNVIDIACodecT : public Com::ComObject<Com::DispatchImpl<DefaultInterface>, IVideoCompressTemplate>
{
public:
    explicit CNVIDIACodecT(NvidiaEngineBuild build);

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
    ~CNVIDIACodecT() override;
    // No members are offered through Invoke; callers use the interface methods directly.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    bool Accepts(LONG codecId) const;
    LONG StoredCodecId() const;
    void ClearOutput();

    // The callbacks are static so that they can be passed as plain functions; `owner` must be the
    // CNVIDIACodecT pointer given to setOwner, as each casts it back.
    static void OnSequence(void* owner, const NvidiaSequenceInfo& info);
    static void OnPictureTime(void* owner, int pictureIndex, const PictureTimeRecord& record);
    static void OnDisplay(void* owner, const NvidiaDisplayInfo& info);

    // Decides which codecs are accepted, whether capabilities are queried and whether frame types
    // are read.
    NvidiaEngineBuild build_;
    // 0 is stopped and 2 is running; no other value is assigned.
    LONG state_ = 0;
    NvidiaVideoDecoder engine_;
    // Null if the engine was unavailable or creation failed, until a format is put.
    Com::ComPtr<IQivMPEGsVideoFormat> storedFormat_;
    // Keyed by surface index; an entry waits here from OnPictureTime until OnDisplay uses it.
    std::map<int, PictureTimeRecord> pictureTimes_;
    // Filled at the back by OnDisplay, emptied from the front by DecodeFrame.
    std::deque<Com::ComPtr<IQivUncompressedVideoFrame>> outputQueue_;
};

class CNVIDIACodecWin7 : public CNVIDIACodecT<INVIDIACodecWin7>
{
public:
    CNVIDIACodecWin7() : CNVIDIACodecT(NvidiaEngineBuild::Current) {}
};

class CNVIDIACodec : public CNVIDIACodecT<INVIDIACodec>
{
public:
    CNVIDIACodec() : CNVIDIACodecT(NvidiaEngineBuild::Legacy) {}
};
