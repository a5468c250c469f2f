#pragma once

// The video-file component: an object that names the output file type a program writes and
// offers the default video and audio formats of that type (objects of the format-settings
// component). Its interface IVideoFile3 is shared with the file objects of the video files cache.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/win/WinGuid.h"

// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CVideoFile3 = Platform::GuidLiteral("{0E5BBF93-7A75-4FAB-AD30-8B674F223981}");

// Reading a video file frame by frame, as 32-bit BGRA frames of the media frame component (top
// row first), with times in milliseconds. Used on a file the caller wrote itself (the menu
// component's preview files); only the file protocol is used, and a path that names no regular
// file is refused.
struct IVideoFile3Reader : IUnknown
{
    // Opens the file's first video stream, closing a file opened before. A failing result with a
    // text in the thread's error object when the file cannot be read.
    virtual HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
    // The next frame (its TimeStamp and Duration set); S_FALSE and null at the end of the stream.
    virtual HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** frame) = 0;
    // The next ReadVideo gives the frame shown at that time (clamped to the stream).
    virtual HRESULT STDMETHODCALLTYPE Seek(DOUBLE timeMs) = 0;
    // The end time of the frame read last; 0 before the first read.
    virtual HRESULT STDMETHODCALLTYPE get_videoCurrentTime(DOUBLE* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* pVal) = 0;
};
// Our identifier.
COM_INTERFACE_IID(IVideoFile3Reader, "{4A8E0C71-6B2D-4F93-8E15-C7D2A9B36F04}")

// The writing side of the video-file object: the file a capture is encoded into, its settings
// given before BeginWrite. The file type is IVideoFile3's VideoFileType; the formats are objects
// of the format-settings component (the object keeps a reference). Pictures and sound may come
// from another thread than the settings. Additional parameters: "FileSize" (VT_I8, read), the size
// on disk of the file being written or of the last one, also of a file the caller writes itself
// and names by "CaptureFileName" (VT_BSTR, write); E_FAIL before there is any.
struct IVideoFile3Writer : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG newVal) = 0;
    // VARIANT_TRUE: the pictures (sound) come already coded and are written as they are.
    virtual HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
    // Starts the file with the settings above, for pictures and sound of the given kind (sample
    // rate 0: no sound). A failing result with the reason in the thread's error object: a file
    // type FFmpeg cannot write, a format it has no coder for, a file that cannot be made.
    virtual HRESULT STDMETHODCALLTYPE BeginWrite(BSTR fileName, LONG width, LONG height, DOUBLE frameRate,
                                                 LONG sampleRate, LONG channels,
                                                 VARIANT_BOOL deinterlace) = 0;
    // One decoded picture (an AVFrame of this process's FFmpeg, in-process callers only),
    // `microseconds` into the file.
    virtual HRESULT STDMETHODCALLTYPE WriteVideoFrame(void* frame, LONGLONG microseconds) = 0;
    // Interleaved signed 16-bit samples of the rate and channels given to BeginWrite.
    virtual HRESULT STDMETHODCALLTYPE WriteAudioSamples(const SHORT* samples, LONG frames) = 0;
    // Finishes the file; S_OK also when none is written.
    virtual HRESULT STDMETHODCALLTYPE EndWrite() = 0;
};
// Our identifier.
COM_INTERFACE_IID(IVideoFile3Writer, "{C2E95A17-4B6D-4E38-9F05-71D3B8A62E94}")
