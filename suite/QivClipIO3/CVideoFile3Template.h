#pragma once

// The video-file object's answer to the suite's video file interface, for programs that push
// media objects into it (the screen recorder's engine): CreateVideoFile names the file, the first
// picture starts it at that picture's size with the video format's frame rate and the audio
// format's sound, and CloseFile finishes it. Pictures are 32-bit BGRA (top row first, or bottom
// row first with the bottom-up flag) stamped in milliseconds; sound blocks are 16-bit PCM of the
// audio format's rate and channels. OpenFile opens a file for reading through the object's reader
// (IVideoFile3Reader) and its sound through an audio reader of its own, so a sound file without
// pictures opens too: the sound is handed out as decoded 16-bit PCM blocks of the audio data
// component, with seeking. ExtraData hands out the file's chapters as the markers of an
// IQivExtraData object of the media-data component. Reading pictures through this interface and
// data tracks are not offered.
//
// Part of the video-file object: its unknown is the object's. Pictures and sound may come from
// another thread than the settings.

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"

#include "suite/QivClipIO3/AudioFileReader.h"

#include "platform/com/DispatchImpl.h"

#include <mutex>
#include <string>
#include <vector>

class CVideoFile3;

class CVideoFile3Template : public Com::DispatchImpl<IQivVideoFileTemplate>
{
public:
    explicit CVideoFile3Template(CVideoFile3& owner) : owner_(owner) {}
    CVideoFile3Template(const CVideoFile3Template&) = delete;
    CVideoFile3Template& operator=(const CVideoFile3Template&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // 1 while a file is named or written or a file with sound is open for reading, 0 otherwise.
    HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) override;
    // Opens the file's pictures (IVideoFile3Reader's OpenFile: the file becomes the one ExtraData
    // describes) and its sound; fails when it has neither.
    HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) override;
    // Names the file; it is made with the first picture. A file being written is finished first.
    HRESULT STDMETHODCALLTYPE CreateVideoFile(BSTR fileName) override;
    // Finishes the file being written and closes a file opened for reading; S_OK also when none is.
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
    HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown**) override { return E_NOTIMPL; }
    // Up to Duration ms of the opened file's sound from the current place, as an IQivAudioData block
    // stamped with its time; S_FALSE and null at the end, E_UNEXPECTED without sound to read.
    HRESULT STDMETHODCALLTYPE ReadAudio(DOUBLE Duration, IUnknown** pAudio) override;
    HRESULT STDMETHODCALLTYPE ReadAudioSamples(LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReadData(IUnknown**) override { return E_NOTIMPL; }
    // E_UNEXPECTED without a named file, E_INVALIDARG for a picture of another kind or size than
    // the file's; the reason in the thread's error object.
    HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) override;
    // Sound before the first picture, or of another rate or channel count than the file's, is
    // refused (E_UNEXPECTED, E_INVALIDARG).
    HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) override;
    HRESULT STDMETHODCALLTYPE WriteData(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL* pVal) override;
    // QivXMLSeekMode; sound is always sought to the sample.
    HRESULT STDMETHODCALLTYPE get_SeekMode(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SeekMode(LONG newVal) override;
    // The next reads of the opened file start at that time; E_UNEXPECTED without an opened file.
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE nVal) override;
    HRESULT STDMETHODCALLTYPE SkipVideo(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SkipAudio(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SkipData(DOUBLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CompressedVideo(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedAudio(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompressedData(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CompressedData(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* newVal) override;
    // With a file open for reading: a new format object describing its decoded sound (PCM, 16 bits),
    // null when it has none. Otherwise the format given for writing.
    HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataFormat(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_dataFormat(IUnknown*) override { return E_NOTIMPL; }
    // The end of the last picture and sound block written.
    HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_audioCurrentTime(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_dataCurrentTime(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE*) override { return E_NOTIMPL; }
    // The opened file's sound length; 0 without one.
    HRESULT STDMETHODCALLTYPE get_audioDuration(DOUBLE* pVal) override;
    HRESULT STDMETHODCALLTYPE get_dataDuration(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataTracksCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_dataTracksCount(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_dataTrackNumber(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_dataTrackNumber(LONG) override { return E_NOTIMPL; }
    // The formats the object's file type offers.
    HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableVideoFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE availableAudioFormat(LONG Index, IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE get_availableDataFormatsCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE availableDataFormat(LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_VideoFrameTrasformFilter(IUnknown**) override { return E_NOTIMPL; }
    // A new IQivExtraData object with one marker per chapter of the file opened for reading (time,
    // duration, the chapter's title as name, no description); without an opened file it has none.
    // The failure of creating the object otherwise.
    HRESULT STDMETHODCALLTYPE get_ExtraData(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE put_ExtraData(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExtraDataEnabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ExtraDataEnabled(VARIANT_BOOL) override { return E_NOTIMPL; }

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    HRESULT Fail(HRESULT hr, const char16_t* text);

    CVideoFile3& owner_;
    std::mutex mutex_;
    std::u16string fileName_;
    bool writing_ = false;
    LONG width_ = 0;
    LONG height_ = 0;
    LONG sampleRate_ = 0;
    LONG channels_ = 0;
    double videoEnd_ = 0;
    double audioEnd_ = 0;
    LONG seekMode_ = 0;
    bool reading_ = false;
    AudioFileReader sound_;
    std::vector<int16_t> samples_;
};
