#pragma once

// The format objects of the format-settings component: the media formats of video and audio
// streams and the serializer that turns them into XML and back. Every interface is dual: its
// own methods follow the seven IUnknown/IDispatch methods, getter before putter.
//
// Ownership: objects handed out through an out-parameter carry one reference for the caller;
// a SAFEARRAY handed out by a getter is a new array that the caller destroys
// (SafeArrayDestroy); one handed in stays the caller's (the format keeps a copy).

#include "suite/QivEncodeProfiles3/CodecPropertyLists.h"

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

// The codec formats. Their codec settings are the entries of the lists in
// CodecPropertyLists.h, each a getter and a putter named after the entry.

// H.264; InternalCodecType 8.
struct IQivH264VideoFormat : IQivVideoFormat
{
    QIV_H264_PROPERTIES(QIV_DECLARE_PROPERTY)
};
COM_INTERFACE_IID(IQivH264VideoFormat, "{AB130AA7-AACE-4FDD-BC44-97455FB77522}")

// MPEG-4 part 2; InternalCodecType 1. The zone settings take the zone index first; zones run
// from 0 to ZonesCount - 1 (ZonesCount at most 1024).
struct IQivMPEG4VideoFormat : IQivVideoFormat
{
    QIV_MPEG4_PROPERTIES(QIV_DECLARE_PROPERTY)
    virtual HRESULT STDMETHODCALLTYPE get_ZonesCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ZonesCount(LONG newVal) = 0;
    QIV_MPEG4_ZONE_PROPERTIES(QIV_DECLARE_ZONE_PROPERTY)
};
COM_INTERFACE_IID(IQivMPEG4VideoFormat, "{BD0D4FF6-F690-4184-B37A-48D383D13D9D}")

// VP8; InternalCodecType 25.
struct IQivVPXVideoFormat : IQivVideoFormat
{
    QIV_VPX_PROPERTIES(QIV_DECLARE_PROPERTY)
};
COM_INTERFACE_IID(IQivVPXVideoFormat, "{71559154-7E8B-4A11-9852-9C7ADD4F6612}")

struct IQivWMVVideoFormat : IQivVideoFormat
{
    QIV_WMV_PROPERTIES(QIV_DECLARE_PROPERTY)
};
COM_INTERFACE_IID(IQivWMVVideoFormat, "{24DA753F-13AE-47E1-A86A-582DF4ECA9A6}")

struct IQivWMAAudioFormat : IQivAudioFormat
{
    QIV_WMA_PROPERTIES(QIV_DECLARE_PROPERTY)
};
COM_INTERFACE_IID(IQivWMAAudioFormat, "{9B5257BB-9D78-40E6-A5DF-BD20F9B205BF}")

struct IQivRMVideoFormat : IQivVideoFormat
{
    QIV_RM_VIDEO_PROPERTIES(QIV_DECLARE_PROPERTY)
};
COM_INTERFACE_IID(IQivRMVideoFormat, "{574E82A3-3525-4BBD-859D-F61CA55F9B07}")

struct IQivRMAudioFormat : IQivAudioFormat
{
    QIV_RM_AUDIO_PROPERTIES(QIV_DECLARE_PROPERTY)
    // The entry of the codec's format list and the codec's own number (0 or more; 0 by default).
    QIV_DECLARE_PROPERTY(FormatIndex, Long, 0)
    QIV_DECLARE_PROPERTY(CodecIndex, Long, 0)
};
COM_INTERFACE_IID(IQivRMAudioFormat, "{7AD6A7C6-3EF5-4173-9ADD-9F8DF7EBBB1D}")

// Sorenson H.263 (the video of SWF movies); InternalCodecType 270, fccHandler "S263". The
// codec takes all it needs from the video properties, so the interface adds none of its own.
struct IQivH263VideoFormat : IQivVideoFormat
{
};
COM_INTERFACE_IID(IQivH263VideoFormat, "{1D253F25-E711-4EF9-B907-3D35CBF2B0AE}")

// The MPEG-2 video interface that callers ask a format for; no class of this component answers
// it yet (MPEG-2 formats are CQivMPEGsVideoFormat objects), so its own methods are not declared.
struct IQivMPEG2VideoFormat : IQivVideoFormat
{
};
COM_INTERFACE_IID(IQivMPEG2VideoFormat, "{F6EB57E2-EADD-4D7D-A8C3-3D53023E8DC4}")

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
// Ours: no identifiers are given for the codec classes.
inline constexpr CLSID CLSID_CQivH264VideoFormat =
    Platform::GuidLiteral("{5BED7EF4-E19B-45E8-B27D-266F592724E0}");
inline constexpr CLSID CLSID_CQivMPEG4VideoFormat =
    Platform::GuidLiteral("{08CA6686-030E-445D-969F-5821B823D2B9}");
inline constexpr CLSID CLSID_CQivVPXVideoFormat =
    Platform::GuidLiteral("{0AB1BE6D-AD8E-4C3F-826B-E3D4264FFDD1}");
inline constexpr CLSID CLSID_CQivWMVVideoFormat =
    Platform::GuidLiteral("{7548D37D-7FBC-482B-BAB6-845D7AD4EF09}");
inline constexpr CLSID CLSID_CQivWMAAudioFormat =
    Platform::GuidLiteral("{602ABBEF-5CE7-4237-9F00-909495CCEB62}");
inline constexpr CLSID CLSID_CQivRMVideoFormat =
    Platform::GuidLiteral("{5F8D3F8E-043C-4D3A-A1D3-435440702838}");
inline constexpr CLSID CLSID_CQivH263VideoFormat =
    Platform::GuidLiteral("{E43AEFB8-11E0-4256-9E7F-961BD5E17A16}");
inline constexpr CLSID CLSID_CQivRMAudioFormat =
    Platform::GuidLiteral("{E42EDFE6-BD80-4F69-8C91-6A15CFA2A843}");
