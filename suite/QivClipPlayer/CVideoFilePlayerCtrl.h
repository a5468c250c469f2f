#pragma once

// The video player control: loads a file on a thread of its own, plays it on another (pictures
// scaled to the file's size and drawn into the control's window, sound written to waveOut), and
// fires its events on the host's thread through messages to its window.

#include "suite/QivClipPlayer/QivClipPlayer.h"

#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/vcl/OleControl.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CVideoFilePlayerCtrl
    : public Platform::OleControl<Com::DispatchImpl<IVideoFilePlayerCtrl>, Com::ConnectionPointContainer>
{
public:
    CVideoFilePlayerCtrl();

    HRESULT STDMETHODCALLTYPE OpenFile(BSTR path, VARIANT_BOOL* started) override;
    HRESULT STDMETHODCALLTYPE CloseFile() override;
    HRESULT STDMETHODCALLTYPE Play() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE milliseconds) override;
    HRESULT STDMETHODCALLTYPE get_LoadState(LONG* state) override;
    HRESULT STDMETHODCALLTYPE get_CurrentTime(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE get_Duration(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE get_VideoWidth(LONG* width) override;
    HRESULT STDMETHODCALLTYPE get_VideoHeight(LONG* height) override;
    HRESULT STDMETHODCALLTYPE get_AspectType(LONG* type) override;
    HRESULT STDMETHODCALLTYPE put_AspectType(LONG type) override;
    HRESULT STDMETHODCALLTYPE get_AudioVolume(LONG* volume) override;
    HRESULT STDMETHODCALLTYPE put_AudioVolume(LONG volume) override;
    HRESULT STDMETHODCALLTYPE get_AudioMute(VARIANT_BOOL* mute) override;
    HRESULT STDMETHODCALLTYPE put_AudioMute(VARIANT_BOOL mute) override;

protected:
    ~CVideoFilePlayerCtrl() override;
    const CLSID& ClassId() const override { return CLSID_VideoFilePlayerCtrl; }
    void OnDraw(HDC dc, const RECT& bounds) override;
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    enum class State
    {
        Stopped,
        Playing,
        Paused
    };
    enum Notice : WPARAM
    {
        Initialized = 1,
        Failed,
        Parsing,
        Frame,
        Ended
    };

    void Load(std::u16string path);
    void RunPlayback(double startMs, bool startPaused);
    // Ends the playback thread; the position stays where it was.
    void EndPlayback();
    void StartPlayback(double startMs, bool paused);
    // Hands a notice to the host's thread (the control's window), or runs it at once without one.
    void Notify(Notice notice, LPARAM value = 0);
    void Handle(Notice notice, LPARAM value);

    Com::ConnectionPoint events_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::u16string path_;
    LONG loadState_ = QivLoadFailed;
    double durationMs_ = 0;
    LONG width_ = 0;
    LONG height_ = 0;
    bool hasAudio_ = false;
    bool hasVideo_ = false;
    LONG aspectType_ = 0;
    LONG volume_ = 65535;
    bool mute_ = false;
    std::atomic<bool> levelChanged_{false};
    State state_ = State::Stopped;
    double positionMs_ = 0;
    bool quit_ = false;            // asks the playback thread to end
    bool paused_ = false;          // the playback thread holds
    std::vector<uint8_t> picture_; // the shown frame, 32-bit BGRA, width_ x height_
    std::thread loader_;
    std::thread player_;
    std::atomic<bool> abortLoad_{false};
};
