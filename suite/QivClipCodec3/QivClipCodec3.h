#pragma once

// The video codec component: codes and decodes single video pictures. Coded pictures are
// IQivCompressedVideoFrame objects, pictures IQivUncompressedVideoFrame objects of the media-data
// component; the stream is described by an IQivVideoFormat of the format-settings component.
//
// Decoding (InternalCodecType 50 or FourCC "H265": HEVC; 25 or "VP8 ": VP8):
//   SetFormat, [SetCodecType], SetAdditionalParam..., StartDecoding, PushFrame(0, coded) ...,
//   PullFrame(&picture) ..., StopDecoding. A pulled picture has colour space 2 (planar YUV 4:2:0,
//   studio range); its planes lie in its buffer and are read through Plane and Stride: the
//   strides may be longer than the default ones and the planes apart (the decoder's own layout).
//   A single pushed picture can be pulled at once: when the decoder holds it back, PullFrame
//   drains it and the decoder takes further pictures afterwards. PushFrame(1, null) ends the
//   input; PullFrame then hands out every picture still held, one a call, then S_FALSE. After
//   the end the decoder holds no pictures of its own, so 8-bit pictures go out as decoded,
//   without a copy: a reader of one picture pushes the end before it pulls.
// Decoding (InternalCodecType 26 or FourCC "WEBP": a whole WebP file, lossy or lossless, with
//   alpha or animated): the same calls; the one coded frame pushed is the whole file, and
//   PullFrame hands out its pictures in order, one a call (one for a still picture, each
//   composed frame of an animation), then S_FALSE. Pictures have colour space 64 (BGRA, straight
//   alpha, top row first, stride width x 4) and the file's canvas size.
// Encoding (InternalCodecType 270 or FourCC "S263": Sorenson H.263):
//   SetFormat (Width, Height, Bitrate, FrameRate), StartEncoding, then PushFrame(0, picture) and
//   PullFrame in either order; PushFrame(1, null) ends the input and PullFrame hands out what is
//   still held. Pictures of colour space 64, 0x80000040 or 2 are taken and scaled to the format's
//   size when theirs differs.
//
// Results: PullFrame answers S_OK with a frame, S_FALSE with null when nothing is ready (or
// after the end); failures are negative HRESULTs with a text in the thread's error object.
// Stop without a started run is S_FALSE. Objects handed out carry one reference for the caller;
// frames handed in stay the caller's.
//
// Named options (SetAdditionalParam, names compared exactly; unknown names are ignored):
//   "HEVC-UseHEVCDecoder" VT_BOOL, "HEVC-UseNumberOfProcessors" VT_BOOL and "VP8-UseVPXCodec"
//   VT_BOOL are accepted: this component has one decoder per codec and decodes single pictures
//   on the caller's thread;
//   "HEVC-ExtraData" VT_SAFEARRAY (27) or VT_ARRAY|VT_UI1 over a one-dimensional byte array:
//   the HEVC decoder configuration record, optionally preceded by its box type "hvcC".

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IQivClipCodec3 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE SetCodecType(LONG codecType) = 0;
    virtual HRESULT STDMETHODCALLTYPE StartEncoding() = 0;
    virtual HRESULT STDMETHODCALLTYPE StopEncoding() = 0;
    virtual HRESULT STDMETHODCALLTYPE StartDecoding() = 0;
    virtual HRESULT STDMETHODCALLTYPE StopDecoding() = 0;
    // flags 0: one frame (coded while decoding, a picture while encoding); flags 1 and a null
    // frame: the end of the input.
    virtual HRESULT STDMETHODCALLTYPE PushFrame(LONG flags, IUnknown* frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE PullFrame(IUnknown** frame) = 0;
    // An IQivVideoFormat; its values are taken at the call.
    virtual HRESULT STDMETHODCALLTYPE SetFormat(IUnknown* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
};
COM_INTERFACE_IID(IQivClipCodec3, "{AA9091C0-CA86-428B-933B-5D28758AF853}")

// The codec types of InternalCodecType.
enum QivClipCodecType : LONG
{
    QivClipCodecVP8 = 25,
    QivClipCodecWebP = 26,
    QivClipCodecHEVC = 50,
    QivClipCodecSorensonH263 = 270,
};

// The frame types of coded pictures this codec hands out.
enum QivClipFrameType : LONG
{
    QivClipFrameKey = 1,
    QivClipFrameInter = 2,
};

inline constexpr CLSID CLSID_QivClipCodec3 = Platform::GuidLiteral("{8B3FF096-DE58-41F0-A727-B3D8F321442F}");
