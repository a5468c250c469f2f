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
