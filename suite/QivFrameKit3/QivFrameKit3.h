#pragma once

// The media frame objects of the media-data component: uncompressed pictures, coded pictures,
// audio data, the audio buffer, the frame transform and a file's extra data. Components create
// them in-process with CoCreateInstance and pass them as IUnknown. Every interface is dual: its
// own methods follow the seven IUnknown/IDispatch methods, getter before putter. Times are
// milliseconds.
//
// Ownership: objects handed out through an out-parameter carry one reference for the caller.
// Pointers into a buffer (Buffer, Plane) stay valid while the object is held and until its
// next AllocateBuffer.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

// Colour-space codes of uncompressed pictures.
enum QivColorSpace : LONG
{
    // Planar YUV 4:2:0: three planes (luma, then U and V of half width and half height, rounded
    // up); default strides width, (width + 1) / 2, (width + 1) / 2.
    QivColorSpaceYUV420 = 2,
    // 32-bit pixels, bytes blue, green, red, alpha; one plane, default stride width x 4; top row
    // first.
    QivColorSpaceBGRA = 64,
};
// Set on a packed colour space: the rows are stored bottom row first (0x80000040).
inline constexpr LONG QivColorSpaceBottomUp = static_cast<LONG>(0x80000000u);

// MediaType codes of the media data objects.
enum QivMediaDataType : LONG
{
    QivMediaDataUncompressedVideo = 201,
    QivMediaDataCompressedVideo = 202,
    QivMediaDataAudio = 203,
};

// CreateDuplicate modes.
enum QivDuplicateMode : LONG
{
    QivDuplicateProperties = 0, // every property and time, no buffer
    QivDuplicateAll = 2,        // an independent copy, buffer included
};

struct IQivMediaData : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_MediaType(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDuplicate(LONG mode, IUnknown** copy) = 0;
    // size > 0: a zeroed buffer of that many bytes; 0: no buffer; -1: the size the object's
    // properties imply (pictures only). DataSize becomes the buffer size.
    virtual HRESULT STDMETHODCALLTYPE AllocateBuffer(LONG size) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BufferSize(LONG* pVal) = 0;
    // The bytes in use, at most BufferSize.
    virtual HRESULT STDMETHODCALLTYPE get_DataSize(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DataSize(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsDiscontinuity(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsDiscontinuity(VARIANT_BOOL newVal) = 0;
    // True once TimeStamp has been put.
    virtual HRESULT STDMETHODCALLTYPE get_IsTimeStampExist(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TimeStamp(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TimeStamp(DOUBLE newVal) = 0;
    // True once Duration has been put.
    virtual HRESULT STDMETHODCALLTYPE get_IsDurationExist(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Duration(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Duration(DOUBLE newVal) = 0;
    // Named values kept with the object and copied by CreateDuplicate; a name never set reads
    // as VT_EMPTY (S_FALSE).
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
};
COM_INTERFACE_IID(IQivMediaData, "{C04D2557-D06D-406C-BA7D-27657B1F788C}")

// An uncompressed picture. Planes lie in the buffer one after the other (plane i starts after
// |Stride(j)| x rows(j) bytes of every plane j before it; a plane with a negative stride starts
// at its last row in memory) unless a Plane pointer has been put.
struct IQivUncompressedVideoFrame : IQivMediaData
{
    // Index 0 to 3; a plane the colour space does not have is E_INVALIDARG. Null (S_FALSE)
    // while the buffer does not reach the plane.
    virtual HRESULT STDMETHODCALLTYPE get_Plane(LONG index, BYTE** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Plane(LONG index, BYTE* newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Stride(LONG index, LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Stride(LONG index, LONG newVal) = 0;
    // QivColorSpace codes (with QivColorSpaceBottomUp on packed ones); others are E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE get_ColorSpace(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ColorSpace(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDefaultStrides() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Width(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Width(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Height(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Height(LONG newVal) = 0;
    // The picture's display proportion (width and height, or 0 and 0 when not given).
    virtual HRESULT STDMETHODCALLTYPE get_AspectRatioX(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AspectRatioX(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AspectRatioY(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AspectRatioY(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Interlaced(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Interlaced(VARIANT_BOOL newVal) = 0;
    // Not offered by this component: E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE ToSafeArray(SAFEARRAY** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE FromSafeArray(SAFEARRAY* newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ToBASE64(BSTR* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE FromBASE64(BSTR newVal) = 0;
};
COM_INTERFACE_IID(IQivUncompressedVideoFrame, "{B78DE084-9D29-431C-B76B-B996D02F5F02}")

// A coded picture: DataSize bytes of the stream in Buffer.
struct IQivCompressedVideoFrame : IQivMediaData
{
    // The codec's FourCC.
    virtual HRESULT STDMETHODCALLTYPE get_fccHandler(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_fccHandler(LONG newVal) = 0;
    // FrameType is 1.
    virtual HRESULT STDMETHODCALLTYPE get_IsKeyFrame(VARIANT_BOOL* pVal) = 0;
    // 1 a key picture, other values as the producing codec numbers its picture kinds.
    virtual HRESULT STDMETHODCALLTYPE get_FrameType(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FrameType(LONG newVal) = 0;
};
COM_INTERFACE_IID(IQivCompressedVideoFrame, "{D1AB8643-9E1E-4037-A4C1-D166CCF47467}")

// Sound: the buffer begins with an 18-byte WAVEFORMATEX (format tag, channels, sample rate,
// average bytes per second, block align, bits per sample, extra size; little-endian), then the
// extra bytes, then the sample bytes; DataSize counts all of it. The getters read the header;
// while DataSize is below 18 they fail with E_UNEXPECTED.
struct IQivAudioData : IQivMediaData
{
    virtual HRESULT STDMETHODCALLTYPE get_FormatTag(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* pVal) = 0;
    // Bits per second (8 x average bytes per second).
    virtual HRESULT STDMETHODCALLTYPE get_Bitrate(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Channels(LONG* pVal) = 0;
    // Bits per sample.
    virtual HRESULT STDMETHODCALLTYPE get_SampleSize(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BlockAlign(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ChannelsMask(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ChannelsMask(LONG newVal) = 0;
};
COM_INTERFACE_IID(IQivAudioData, "{31858644-1101-4825-A7FE-3AA261BA74AC}")

// Collects sound and hands it out in blocks of exactly the number of samples asked for. All
// sound in the buffer has one format, that of the first block set after it was empty.
struct IQivAudioBuffer : IDispatch
{
    // What SetData does when MaxBufferSize would be exceeded: 0 drops the oldest samples,
    // 1 refuses the new block (E_OUTOFMEMORY) and keeps what is held.
    virtual HRESULT STDMETHODCALLTYPE get_Mode(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Mode(LONG newVal) = 0;
    // The most samples held; 0 (the default) is no limit.
    virtual HRESULT STDMETHODCALLTYPE get_MaxBufferSize(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MaxBufferSize(LONG newVal) = 0;
    // Samples held.
    virtual HRESULT STDMETHODCALLTYPE get_BufferSize(LONG* pVal) = 0;
    // The time of the next sample GetData hands out: the time stamp of the first block set
    // into the empty buffer (0 when it had none), advanced by what has been handed out.
    virtual HRESULT STDMETHODCALLTYPE get_CurrentTimeStamp(DOUBLE* pVal) = 0;
    // A one-dimensional VT_UI1 array laid out as an audio data buffer (header, then samples).
    virtual HRESULT STDMETHODCALLTYPE SetArrayData(SAFEARRAY* data) = 0;
    // Appends the sound of an IQivAudioData object; a block of another format than the one held
    // is refused (E_INVALIDARG).
    virtual HRESULT STDMETHODCALLTYPE SetData(IUnknown* audio) = 0;
    // A new CQivAudioData (the pointer answers IQivAudioData) with exactly `samples` samples,
    // TimeStamp = CurrentTimeStamp and their Duration; S_FALSE and null while fewer are held.
    virtual HRESULT STDMETHODCALLTYPE GetData(LONG samples, IUnknown** audio) = 0;
    // Drops all sound and the format.
    virtual HRESULT STDMETHODCALLTYPE ClearBuffer() = 0;
};
COM_INTERFACE_IID(IQivAudioBuffer, "{1CB6CE9F-0E75-4B17-8512-668FF3B10745}")

// Scales and converts pictures to the size and colour space of a video format.
struct IQivVideoFrameTransform : IDispatch
{
    // An IQivVideoFormat whose Width, Height (both 1 or more), ColorSpace and aspect are the
    // target; its values are taken at the call.
    virtual HRESULT STDMETHODCALLTYPE SetVideoFormat(IUnknown* format) = 0;
    // 0 stretches to the target size; 1 fits the picture's proportion inside it with borders of
    // DstBorderGrayScale; 2 fills the target and crops what lies outside.
    virtual HRESULT STDMETHODCALLTYPE get_ResizeMode(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ResizeMode(LONG newVal) = 0;
    // When enabled, pictures marked Interlaced are deinterlaced before scaling.
    virtual HRESULT STDMETHODCALLTYPE get_DeinterlaceEnabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DeinterlaceEnabled(VARIANT_BOOL newVal) = 0;
    // 0 blends each line with its neighbours; 1 keeps the first field and doubles its lines.
    virtual HRESULT STDMETHODCALLTYPE get_DeinterlaceMethod(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DeinterlaceMethod(LONG newVal) = 0;
    // Only 0 (no crop) is offered; other values are E_NOTIMPL.
    virtual HRESULT STDMETHODCALLTYPE get_CropScale(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CropScale(LONG newVal) = 0;
    // The grey level (0 to 255) of the borders of ResizeMode 1.
    virtual HRESULT STDMETHODCALLTYPE get_DstBorderGrayScale(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DstBorderGrayScale(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
    // A new picture of the target size and colour space with the input's times; the input is
    // not changed. Fails without a format, for an input that is no readable picture, and for
    // colour spaces the transform does not handle.
    virtual HRESULT STDMETHODCALLTYPE TransformFrame(IUnknown* input, IUnknown** output) = 0;
    // Frees the scaler and its work buffers; the next TransformFrame makes new ones.
    virtual HRESULT STDMETHODCALLTYPE ReleaseBuffers() = 0;
};
COM_INTERFACE_IID(IQivVideoFrameTransform, "{DEA8B89A-6350-49E0-890A-84377006633C}")

// What a file carries besides its pictures and sound: its markers (a container's chapters), in
// the order they were added. Times and durations are milliseconds from the start of the file.
// Safe to use from several threads.
struct IQivExtraData : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_MarkerCount(LONG* pVal) = 0;
    // E_INVALIDARG for an index outside 0 ... count - 1. name and description are new strings for
    // the caller (empty when the marker has none); null out-pointers are left alone.
    virtual HRESULT STDMETHODCALLTYPE GetMarker(LONG index, DOUBLE* time, DOUBLE* duration, BSTR* name,
                                                BSTR* description) = 0;
    // Appends a marker; a negative or non-finite time or duration is E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE AddMarker(DOUBLE time, DOUBLE duration, BSTR name,
                                                BSTR description) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearMarkers() = 0;
};
// Our identifier.
COM_INTERFACE_IID(IQivExtraData, "{9B3F6C21-47D8-4E0A-B5C2-8E1D7A64F3B9}")

inline constexpr CLSID CLSID_CQivUncompressedVideoFrame =
    Platform::GuidLiteral("{AA742621-AE1E-41BA-B577-4A1F3D1B3417}");
inline constexpr CLSID CLSID_CQivCompressedVideoFrame =
    Platform::GuidLiteral("{B1775B10-FD1E-448D-A5AB-68F1BCDDF4EB}");
inline constexpr CLSID CLSID_CQivAudioData = Platform::GuidLiteral("{3AC2E3B2-9B92-4006-AC78-A1A376F1A212}");
inline constexpr CLSID CLSID_CQivAudioBuffer =
    Platform::GuidLiteral("{7F8D7AC7-C05E-4986-9C31-DFEF2B7298CC}");
inline constexpr CLSID CLSID_CQivVideoFrameTransform =
    Platform::GuidLiteral("{E093D454-88E3-44B2-84DC-F4270861298D}");
// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CQivExtraData = Platform::GuidLiteral("{3E7A9D15-C260-4B8F-A1E4-5D92B07C6F38}");
