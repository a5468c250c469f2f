/*
 * Keeps the state shared by the callers' threads and one playback thread, which is started by Play
 * and joined by Stop, by a new source or by the next Play. Callers store their wishes as flags and
 * values under a mutex; the playback thread reads them on each pass of its loop and writes back
 * the position and the requested snapshot. Events come from the playback thread, so calls made in
 * a handler take a path that does not join.
 */
#pragma once

// The player core: a playback thread that reads a video source's pictures at their time stamps
// and writes its sound to waveOut ahead of them.

#include "suite/QivClipPlayer/QivClipPlayer.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class CVideoPlayerCore
    : public Com::ComObject<Com::DispatchImpl<IVideoPlayerCore>, Com::ConnectionPointContainer>
{
public:
    CVideoPlayerCore();

    HRESULT STDMETHODCALLTYPE get_VideoSource(IUnknown** source) override;
    HRESULT STDMETHODCALLTYPE put_VideoSource(IUnknown* source) override;
    HRESULT STDMETHODCALLTYPE get_WindowHandle(LONGLONG* window) override;
    HRESULT STDMETHODCALLTYPE put_WindowHandle(LONGLONG window) override;
    HRESULT STDMETHODCALLTYPE Play() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE get_AudioVolume(LONG* volume) override;
    HRESULT STDMETHODCALLTYPE put_AudioVolume(LONG volume) override;
    HRESULT STDMETHODCALLTYPE get_AudioMute(LONG* mute) override;
    HRESULT STDMETHODCALLTYPE put_AudioMute(LONG mute) override;
    HRESULT STDMETHODCALLTYPE get_AudioVolumeBalance(LONG* balance) override;
    HRESULT STDMETHODCALLTYPE put_AudioVolumeBalance(LONG balance) override;
    HRESULT STDMETHODCALLTYPE get_CurrentTime(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE SnapShot(LONG mode, LONG reserved) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;

protected:
    ~CVideoPlayerCore() override;
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    void Run();
    void RunSource();
    void EndThread();
    // False while no thread is held, because an empty std::thread has an id that no running thread
    // has.
    bool OnPlayerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    Com::ConnectionPoint events_;
    // Guards the members from source_ to snapshot_; it is not recursive, so it is released before
    // EndThread or an event.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Com::ComPtr<IUnknown> source_;
    LONGLONG window_ = 0;
    LONG volume_ = 65535;
    LONG mute_ = 0;
    LONG balance_ = 0;
    // Set by the setters and Play, cleared by the playback thread once it has passed the levels
    // on.
    bool levelChanged_ = true;
    bool quit_ = false;
    bool paused_ = false;
    bool again_ = false; // Play called from a play-stop handler
    double positionMs_ = 0;
    bool snapshotWanted_ = false;
    Com::ComPtr<IUnknown> snapshot_;
    // Still joinable after a run has ended by itself, so it must be joined before a new thread is
    // assigned.
    std::thread thread_;
};
