#pragma once

// The suite's interface between a media host and a video codec. Hosts call it by vtable slot,
// so the method order is binding. Results are small non-negative numbers in the HRESULT slot
// (VideoCodecResult): a host tests for 0, never for the failure bit.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinTypes.h"

enum VideoCodecResult : HRESULT
{
    VideoCodecOk = 0,
    VideoCodecStartFailed = 1,     // the hardware decoder or its runtime failed to start
    VideoCodecObjectMissing = 2,   // a needed format object is missing or could not be made
    VideoCodecWrongState = 7,      // not valid now, or not implemented (encoder half)
    VideoCodecInvalidArgument = 8, // null pointer, codec not decoded here, picture without data
    VideoCodecNoFormat = 28,       // StartDecoder without a usable stored format
    VideoCodecDecodeRefused = 29,  // the hardware decoder refused the coded data
};

// Codec ids of InternalCodecType that the hardware decoders accept.
enum VideoCodecId : LONG
{
    VideoCodecMpeg2 = 21,
    VideoCodecVp8 = 25,
    VideoCodecHevc = 50,
    VideoCodecVp9 = 60,
    VideoCodecAv1 = 70,
    VideoCodecH264 = 257,
    VideoCodecVc1 = 277,
};

struct IVideoCompressTemplate : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CodecType(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CodecType(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NativeColorSpace(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetCodec() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsEncoderAvailable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartEncoder() = 0;
    virtual HRESULT STDMETHODCALLTYPE EncodeFrame(LONG Mode, IUnknown* pVideo, IUnknown** pCompressed) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopEncoder() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsDecoderAvailable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartDecoder() = 0;
    // Feeds one coded picture; pVideo receives at most one decoded picture (a new reference).
    virtual HRESULT STDMETHODCALLTYPE DecodeFrame(LONG Mode, IUnknown* pCompressed, IUnknown** pVideo) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopDecoder() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FramesCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FrameType(LONG* pVal) = 0;
};
COM_INTERFACE_IID(IVideoCompressTemplate, "{9A413CCB-EC54-4A77-AE05-F77EC80C6C1F}")
