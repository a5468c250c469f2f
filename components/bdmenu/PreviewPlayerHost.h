#pragma once

// The player host of the menu preview: owns the outside player core and XML multi-video source
// that play a page's sound, the hidden window the core needs, and the event sink that makes the
// sound loop. Used from the preview's real-time thread and, under the preview manager's lock,
// from the thread that plays and pauses; player events arrive on the core's thread.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivClipPlayer/QivClipPlayer.h"

#include "platform/com/ComPtr.h"
#include "platform/win/WinTypes.h"

#include <atomic>

namespace BluRayMenu {

class PreviewPlayerHost;

// Plays the page's sound again from its start whenever the player core reports play-stop.
class VideoPlayerCoreEvents : public VideoPlayer::_IVideoPlayerCoreEvents
{
public:
    explicit VideoPlayerCoreEvents(PreviewPlayerHost* host) : host_(host) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;
    virtual ~VideoPlayerCoreEvents() = default;

    void SetHost(PreviewPlayerHost* host) { host_ = host; }

private:
    std::atomic<LONG> refCount_{0};
    PreviewPlayerHost* host_; // not owned
};

class PreviewPlayerHost
{
public:
    PreviewPlayerHost() = default;
    ~PreviewPlayerHost() { Close(); }
    PreviewPlayerHost(const PreviewPlayerHost&) = delete;
    PreviewPlayerHost& operator=(const PreviewPlayerHost&) = delete;

    // Creates the source when there is none and loads the XML into it, at position 0; false
    // (and no source) when the text cannot be loaded.
    bool OpenSource(const std::u16string& xml);
    // Makes the XML the player's source, creating the player, its hidden window and the event
    // sink the first time. False without a parent window, with an empty text, when the sound
    // cannot be loaded (the player is stopped and keeps no new source) or when the hidden window
    // cannot be made; true otherwise, also when the player could not be created.
    bool OpenSound(const std::u16string& xml);
    // Sets the kept balance, volume and mute (in this order) and plays.
    void StartPlayback();
    void Close();

    int paused = 0;
    HWND hiddenWindow = nullptr;
    HWND parentWindow = nullptr;
    Com::ComPtr<IQivXMLVideoSource> source;
    Com::ComPtr<IVideoPlayerCore> player;
    int audioMute = 0;
    int audioVolume = 65535;
    int audioBalance = 0;
    DWORD cookie = 0;
    VideoPlayerCoreEvents* sink = nullptr;
};

} // namespace BluRayMenu
