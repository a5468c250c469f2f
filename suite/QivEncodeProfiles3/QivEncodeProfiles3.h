#pragma once

// The format objects of the format-settings component: the media formats of video and audio
// streams and the serializer that turns them into XML and back. Every interface is dual: its
// own methods follow the seven IUnknown/IDispatch methods, getter before putter.
//
// Ownership: objects handed out through an out-parameter carry one reference for the caller;
// a SAFEARRAY handed out by a getter is a new array that the caller destroys
// (SafeArrayDestroy); one handed in stays the caller's (the format keeps a copy).

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

// The common part of every format.
struct IQivMediaFormat : IDispatch
{
    // 101 for video formats, 103 for audio formats (QivMediaFormatType below).
    virtual HRESULT STDMETHODCALLTYPE get_MediaType(LONG* pVal) = 0;
    // A new format of the same class with the same settings; later changes of either object do
    // not reach the other.
    virtual HRESULT STDMETHODCALLTYPE CreateDuplicate(IUnknown** copy) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDefaultProperties() = 0;
    // Takes over the settings of another format of the same media type: every property both
    // formats have, and the named options.
    virtual HRESULT STDMETHODCALLTYPE SetPropertiesByFormat(IUnknown* format) = 0;
    // Named options the interfaces do not declare; kept with the format, copied by
    // CreateDuplicate and written by the serializer. A name never set reads as VT_EMPTY (S_FALSE).
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
};
COM_INTERFACE_IID(IQivMediaFormat, "{097AB95D-451B-45F7-A8DD-9F8CAA861AF6}")

struct IQivVideoFormat : IQivMediaFormat
{
    // A FourCC: the characters in the bytes from the lowest up ("DIB " for uncompressed pictures).
    virtual HRESULT STDMETHODCALLTYPE get_fccHandler(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_fccHandler(LONG newVal) = 0;
    // Bits per second.
    virtual HRESULT STDMETHODCALLTYPE get_Bitrate(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Bitrate(LONG newVal) = 0;
    // Frames per second; 0 when the rate is not known.
    virtual HRESULT STDMETHODCALLTYPE get_FrameRate(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FrameRate(DOUBLE newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Width(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Width(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Height(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Height(LONG newVal) = 0;
    // The colour-space code of the pictures (the frame component's codes: 64, 0x80000040, 2...).
    virtual HRESULT STDMETHODCALLTYPE get_ColorSpace(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ColorSpace(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AspectRatioX(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AspectRatioX(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AspectRatioY(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AspectRatioY(LONG newVal) = 0;
    // A display name of the codec, from InternalCodecType or else fccHandler.
    virtual HRESULT STDMETHODCALLTYPE get_CodecName(BSTR* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_InternalCodecType(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_InternalCodecType(LONG newVal) = 0;
};
COM_INTERFACE_IID(IQivVideoFormat, "{AC948866-8408-4F7F-85FE-FF6CFD1F1264}")

// A coded video stream of the MPEG family (MPEG-2, H.264, HEVC, VP9, AV1...).
struct IQivMPEGsVideoFormat : IQivVideoFormat
{
    // Encoder threads; 0 lets the encoder choose.
    virtual HRESULT STDMETHODCALLTYPE get_ThreadCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ThreadCount(LONG newVal) = 0;
    // The stream's codec configuration: a one-dimensional VT_UI1 array, lower bound 0 (an H.264
    // or HEVC decoder configuration record, an AV1 configuration box, the first VP9 picture).
    // The getter hands out a new array, or null when there is none; a null put empties it.
    virtual HRESULT STDMETHODCALLTYPE get_ExtraData(SAFEARRAY** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExtraData(SAFEARRAY* newVal) = 0;
};
COM_INTERFACE_IID(IQivMPEGsVideoFormat, "{CE81DD2C-89C0-4156-BB30-1D541E26428C}")

struct IQivAudioFormat : IQivMediaFormat
{
    // The WAVEFORMATEX fields: format tag (1 = PCM), samples per second, bits per second
    // (8 x average bytes per second), channels, bits per sample, block align.
    virtual HRESULT STDMETHODCALLTYPE get_FormatTag(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FormatTag(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SampleRate(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bitrate(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Bitrate(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Channels(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Channels(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SampleSize(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SampleSize(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BlockAlign(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BlockAlign(LONG newVal) = 0;
    // The PCM bit rate of the stream divided by its bit rate, rounded (1 for PCM); 0 when the
    // bit rate is 0.
    virtual HRESULT STDMETHODCALLTYPE get_CompressRate(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ChannelsMask(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ChannelsMask(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CodecName(BSTR* pVal) = 0;
    // The whole WAVEFORMATEX: 18 bytes followed by the extra data, as a new VT_UI1 array.
    virtual HRESULT STDMETHODCALLTYPE GetFormatHeader(SAFEARRAY** header) = 0;
    // Sets every field and the extra data from such an array; a short or inconsistent header is
    // refused (E_INVALIDARG) and leaves the format as it was.
    virtual HRESULT STDMETHODCALLTYPE SetFormatHeader(SAFEARRAY* header) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExtraData(SAFEARRAY** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExtraData(SAFEARRAY* newVal) = 0;
};
COM_INTERFACE_IID(IQivAudioFormat, "{67879F80-A4C8-4907-84FB-C79BE09C7D87}")

// Turns formats into XML elements and back. The element carries the format's class in the
// attribute "FormatClass" and each property as an attribute of its own name; named options are
// "AdditionalParam" children.
struct IQivMediaFormatSerialize : IDispatch
{
    // S_OK and the element's text; a failure leaves *xml null.
    virtual HRESULT STDMETHODCALLTYPE SaveToXML(IUnknown* format, BSTR elementName, BSTR* xml) = 0;
    // S_OK and a new format object of the class the element names; any failure leaves *format
    // null. The element's own name is not looked at.
    virtual HRESULT STDMETHODCALLTYPE LoadFromXML(BSTR xml, IUnknown** format) = 0;
};
// Ours: no identifier is given for this interface.
COM_INTERFACE_IID(IQivMediaFormatSerialize, "{CC1E1775-09A2-4A0D-B0B9-A7FB1FB562AD}")

enum QivMediaFormatType : LONG
{
    QivMediaFormatVideo = 101,
    QivMediaFormatAudio = 103,
};

inline constexpr CLSID CLSID_CQivVideoFormat =
    Platform::GuidLiteral("{6FA90777-E844-4B62-845D-3849168BF8D4}");
inline constexpr CLSID CLSID_CQivMPEGsVideoFormat =
    Platform::GuidLiteral("{7CB4F1BD-4FA2-498A-ABD2-AA7B0F560718}");
// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CQivAudioFormat =
    Platform::GuidLiteral("{C240EE5A-7FF7-4747-BC5B-BE539C6B0BE1}");
inline constexpr CLSID CLSID_CQivMediaFormatSerialize =
    Platform::GuidLiteral("{9B287A8F-0CC2-4E57-A4D7-A30ADD66F431}");
