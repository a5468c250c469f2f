#pragma once

// The suite's interface of a video file: an object that opens a file and reads its frames and
// sound, or creates a file and takes pushed frames and sound. Frames, sound and formats cross it
// as the media objects of the media-data and format components, passed as IUnknown; times and
// durations are milliseconds.
//
// A writer is driven in this order: videoFormat put (and audioFormat put where sound is
// written), CreateVideoFile, any number of WriteVideo and WriteAudio calls, CloseFile.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinTypes.h"

struct IQivVideoFileTemplate : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR fileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** pVideo) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadAudio(DOUBLE Duration, IUnknown** pAudio) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadAudioSamples(LONG nSamples, IUnknown** pAudio) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadData(IUnknown** pData) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteData(IUnknown* pData) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SeekMode(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SeekMode(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Seek(DOUBLE nVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SkipVideo(DOUBLE nVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SkipAudio(DOUBLE nVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SkipData(DOUBLE nVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CompressedVideo(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CompressedAudio(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CompressedData(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CompressedData(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_dataFormat(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_dataFormat(IUnknown* newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioCurrentTime(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_dataCurrentTime(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioDuration(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_dataDuration(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_dataTracksCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_dataTracksCount(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_dataTrackNumber(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_dataTrackNumber(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE availableVideoFormat(LONG Index, IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE availableAudioFormat(LONG Index, IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_availableDataFormatsCount(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE availableDataFormat(LONG Index, IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VideoFrameTrasformFilter(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExtraData(IUnknown** pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExtraData(IUnknown* newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExtraDataEnabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExtraDataEnabled(VARIANT_BOOL newVal) = 0;
};
COM_INTERFACE_IID(IQivVideoFileTemplate, "{E3C3ABBC-B5B3-4054-8715-AC8F2A60D4F0}")

// DISPIDs of the members, one per name (a property's getter and putter share it).
enum QivVideoFileDispId : DISPID
{
    DISPID_QVF_Status = 0x493E1,
    DISPID_QVF_OpenFile,
    DISPID_QVF_CreateVideoFile,
    DISPID_QVF_CloseFile,
    DISPID_QVF_SetAdditionalParam,
    DISPID_QVF_GetAdditionalParam,
    DISPID_QVF_ReadVideo,
    DISPID_QVF_ReadAudio,
    DISPID_QVF_ReadAudioSamples,
    DISPID_QVF_ReadData,
    DISPID_QVF_WriteVideo,
    DISPID_QVF_WriteAudio,
    DISPID_QVF_WriteData,
    DISPID_QVF_SeekEnabled,
    DISPID_QVF_SeekMode,
    DISPID_QVF_Seek,
    DISPID_QVF_SkipVideo,
    DISPID_QVF_SkipAudio,
    DISPID_QVF_SkipData,
    DISPID_QVF_CompressedVideo,
    DISPID_QVF_CompressedAudio,
    DISPID_QVF_CompressedData,
    DISPID_QVF_videoFormat,
    DISPID_QVF_audioFormat,
    DISPID_QVF_dataFormat,
    DISPID_QVF_videoCurrentTime,
    DISPID_QVF_audioCurrentTime,
    DISPID_QVF_dataCurrentTime,
    DISPID_QVF_videoDuration,
    DISPID_QVF_audioDuration,
    DISPID_QVF_dataDuration,
    DISPID_QVF_videoTracksCount,
    DISPID_QVF_audioTracksCount,
    DISPID_QVF_dataTracksCount,
    DISPID_QVF_videoTrackNumber,
    DISPID_QVF_audioTrackNumber,
    DISPID_QVF_dataTrackNumber,
    DISPID_QVF_availableVideoFormatsCount,
    DISPID_QVF_availableVideoFormat,
    DISPID_QVF_availableAudioFormatsCount,
    DISPID_QVF_availableAudioFormat,
    DISPID_QVF_availableDataFormatsCount,
    DISPID_QVF_availableDataFormat,
    DISPID_QVF_VideoFrameTrasformFilter, // 0x4940C
    DISPID_QVF_ExtraData = 0x49412,
    DISPID_QVF_ExtraDataEnabled = 0x49413,
};
