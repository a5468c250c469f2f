#pragma once

// The clip player component: the video player control that forms host (IVideoFilePlayerCtrl),
// playing one media file with FFmpeg, its pictures drawn in the control's window and its sound
// on the multimedia calls' default playback device.
//
//   control.OpenFile(path)      loading starts; LoadState (DISPID 10) becomes 1, then 2 (ready,
//                               OnPlayerInitialized) or 0 (failed); OnParsingFile(percent) on the way
//   Play, Pause, Stop, Seek(ms) Play resumes after Pause; Stop goes back to 0; Seek keeps the state
//   CurrentTime, Duration       milliseconds (170, 180); VideoWidth, VideoHeight (200, 201)
//   AudioVolume 0..65535 (350), AudioMute (355), AspectType (220)
//   OnPlayStop                  the control stopped at the end of the file
//
// Events are fired on the host's user-interface thread. A file that cannot be read fails with
// LoadState 0; nothing pretends to play.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IVideoFilePlayerCtrl : IDispatch
{
    // VARIANT_TRUE when loading started (the load state tells the outcome).
    virtual HRESULT STDMETHODCALLTYPE OpenFile(BSTR path, VARIANT_BOOL* started) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
    virtual HRESULT STDMETHODCALLTYPE Play() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Seek(DOUBLE milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LoadState(LONG* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentTime(DOUBLE* milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Duration(DOUBLE* milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VideoWidth(LONG* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VideoHeight(LONG* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AspectType(LONG* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AspectType(LONG type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AudioVolume(LONG* volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AudioVolume(LONG volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AudioMute(VARIANT_BOOL* mute) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AudioMute(VARIANT_BOOL mute) = 0;
};
COM_INTERFACE_IID(IVideoFilePlayerCtrl, "{7D3C2A91-5E64-4B0F-9C12-8A4F6E1B3D01}")

inline constexpr CLSID CLSID_VideoFilePlayerCtrl =
    Platform::GuidLiteral("{7D3C2A91-5E64-4B0F-9C12-8A4F6E1B3D02}");
inline constexpr IID DIID__IVideoFilePlayerCtrlEvents =
    Platform::GuidLiteral("{7D3C2A91-5E64-4B0F-9C12-8A4F6E1B3D03}");

inline constexpr DISPID DISPID_VideoFilePlayer_OpenFile = 1;
inline constexpr DISPID DISPID_VideoFilePlayer_CloseFile = 2;
inline constexpr DISPID DISPID_VideoFilePlayer_Play = 3;
inline constexpr DISPID DISPID_VideoFilePlayer_Pause = 4;
inline constexpr DISPID DISPID_VideoFilePlayer_Stop = 5;
inline constexpr DISPID DISPID_VideoFilePlayer_Seek = 6;
inline constexpr DISPID DISPID_VideoFilePlayer_LoadState = 10;
inline constexpr DISPID DISPID_VideoFilePlayer_CurrentTime = 170;
inline constexpr DISPID DISPID_VideoFilePlayer_Duration = 180;
inline constexpr DISPID DISPID_VideoFilePlayer_VideoWidth = 200;
inline constexpr DISPID DISPID_VideoFilePlayer_VideoHeight = 201;
inline constexpr DISPID DISPID_VideoFilePlayer_AspectType = 220;
inline constexpr DISPID DISPID_VideoFilePlayer_AudioVolume = 350;
inline constexpr DISPID DISPID_VideoFilePlayer_AudioMute = 355;

// Events of the control.
inline constexpr DISPID DISPID_VideoFilePlayerEvents_OnPlayerInitialized = 1;
inline constexpr DISPID DISPID_VideoFilePlayerEvents_OnPlayStop = 2;
inline constexpr DISPID DISPID_VideoFilePlayerEvents_OnParsingFile = 3; // (LONG percent)

// The load states.
inline constexpr LONG QivLoadFailed = 0;
inline constexpr LONG QivLoadLoading = 1;
inline constexpr LONG QivLoadReady = 2;

// The player core: plays a video source (IQivXMLVideoSource of the clip converter component)
// in real time, its sound on the default playback device, and keeps its latest picture for
// snapshots. Events (_IVideoPlayerCoreEvents) are fired on the core's playback thread: play-start
// (DISPID 10) when playback starts and play-stop (DISPID 20) when the source has no more
// pictures; a handler may move the source and call Play again there, which plays the source once
// more. A source that fails ends playback with play-stop.
struct IVideoPlayerCore : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_VideoSource(IUnknown** source) = 0;
    // Stops playback and installs the source (null: none).
    virtual HRESULT STDMETHODCALLTYPE put_VideoSource(IUnknown* source) = 0;
    // The window the core belongs to (kept for its host; the core draws nothing into it).
    virtual HRESULT STDMETHODCALLTYPE get_WindowHandle(LONGLONG* window) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WindowHandle(LONGLONG window) = 0;
    virtual HRESULT STDMETHODCALLTYPE Play() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // 0..65535.
    virtual HRESULT STDMETHODCALLTYPE get_AudioVolume(LONG* volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AudioVolume(LONG volume) = 0;
    // 0 or 1.
    virtual HRESULT STDMETHODCALLTYPE get_AudioMute(LONG* mute) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AudioMute(LONG mute) = 0;
    // -10000 (left only) .. 10000 (right only).
    virtual HRESULT STDMETHODCALLTYPE get_AudioVolumeBalance(LONG* balance) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AudioVolumeBalance(LONG balance) = 0;
    // Milliseconds since the start of the source's current run.
    virtual HRESULT STDMETHODCALLTYPE get_CurrentTime(DOUBLE* milliseconds) = 0;
    // Asks for the next picture; GetAdditionalParam("GetSnapShot") then hands it out (an
    // IQivUncompressedVideoFrame), an empty object reference until it is there.
    virtual HRESULT STDMETHODCALLTYPE SnapShot(LONG mode, LONG reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
};
COM_INTERFACE_IID(IVideoPlayerCore, "{B489D189-84EB-45D6-9C81-1DE63D4E8E92}")

inline constexpr CLSID CLSID_CVideoPlayerCore =
    Platform::GuidLiteral("{6AB3FA49-3D55-4383-AE13-4CFF49516D74}");
inline constexpr IID DIID__IVideoPlayerCoreEvents =
    Platform::GuidLiteral("{38416FCF-3134-4D86-A2D0-CA95EEDFC8FA}");
inline constexpr DISPID DISPID_VideoPlayerCoreEvents_PlayStart = 10;
inline constexpr DISPID DISPID_VideoPlayerCoreEvents_PlayStop = 20;

namespace VideoPlayer {
// The player core's event dispinterface, as its callers' sinks derive from it; its IID is
// DIID__IVideoPlayerCoreEvents.
struct _IVideoPlayerCoreEvents : IDispatch
{
};
} // namespace VideoPlayer
template <> struct Com::InterfaceIid<VideoPlayer::_IVideoPlayerCoreEvents>
{
    static constexpr GUID value = DIID__IVideoPlayerCoreEvents;
};

// The video-file source: reads the pictures of a media file's first video track one after
// another from a position, for programs that show a file's frames without playing it (the
// thumbnail of a captured file, its length).
//
//   source.OpenFile(path)   S_OK, or a failing HRESULT for a file that is not a readable media file
//   videoDuration           milliseconds; 0 without an open file or without a video track
//   Seek(ms)                the next ReadVideo gives the picture shown at ms (clamped to the file)
//   ReadVideo(&frame)       S_OK with that picture (an IQivUncompressedVideoFrame, BGRA, bottom
//                           row first, time stamp and duration in milliseconds) and moves on by one
//                           frame; S_FALSE and null past the last picture or without a file
//   CloseFile()             forgets the file; reading gives nothing until the next OpenFile
struct IQivVideoFileSource : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE OpenFile(BSTR path) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoDuration(DOUBLE* milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE Seek(DOUBLE milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** frame) = 0;
};
// Our identifiers.
COM_INTERFACE_IID(IQivVideoFileSource, "{7D3C2A91-5E64-4B0F-9C12-8A4F6E1B3D11}")
inline constexpr CLSID CLSID_CQivVideoFileSource =
    Platform::GuidLiteral("{7D3C2A91-5E64-4B0F-9C12-8A4F6E1B3D12}");
