/*
 * Declares the player whose state is shared by the caller's threads, the wave callback, the timer
 * callback and its own event thread. A block passes from queued_ to finished_ as the device
 * returns it, while events pass through pending_ to the event thread. Except for the connection
 * point, the condition variable and the thread object, the data members are used under mutex_.
 */
#pragma once

// The sound output object: waveOut with a queue of blocks, a timer thread and an event thread.

#include "suite/QivDxSound4Lib/QivDxSound4Lib.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/win/WinMultimedia.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CAudioDxPlayer4
    : public Com::ComObject<Com::DispatchImpl<IAudioDxPlayer4>, Com::ConnectionPointContainer>
{
public:
    CAudioDxPlayer4();

    HRESULT STDMETHODCALLTYPE Start(LONG sampleRate, LONG channels, LONG sampleSize,
                                    LONG channelMask) override;
    HRESULT STDMETHODCALLTYPE SendAudioArray2(IUnknown* audio) override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Continue() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE get_Volume(LONG* volume) override;
    HRESULT STDMETHODCALLTYPE put_Volume(LONG volume) override;
    HRESULT STDMETHODCALLTYPE get_CurrentTime(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE GetCurrentArray(LONG count, SAFEARRAY** samples) override;
    HRESULT STDMETHODCALLTYPE get_TimerInterval(LONG* milliseconds) override;
    HRESULT STDMETHODCALLTYPE put_TimerInterval(LONG milliseconds) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;

protected:
    ~CAudioDxPlayer4() override;
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    // Keeps the header and the samples it points to together, held by unique_ptr so that the
    // header's address stays valid while the driver has it.
    struct Block
    {
        WAVEHDR header{};
        std::vector<uint8_t> bytes;
    };
    struct Event
    {
        DISPID id;
        std::u16string text;
    };

    static void CALLBACK WaveDone(void* wave, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR);
    static void CALLBACK Tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void OnBlockDone(WAVEHDR* header);
    // Takes mutex_ itself, so it must be called without the lock; the mutex is not recursive.
    void Post(DISPID id, std::u16string text = {});
    void RunEvents();
    // Closes the device and drops the queue; the lock is not held.
    void CloseDevice();
    // The caller holds mutex_. Does nothing while no device is open, and Start calls it again once
    // there is one.
    void ApplyLevelLocked();

    Com::ConnectionPoint events_;
    std::mutex mutex_;
    std::condition_variable wake_;
    HWAVEOUT wave_ = nullptr;
    WAVEFORMATEX format_{};
    // Blocks handed to the device and not yet returned, in the order they were sent.
    std::deque<std::unique_ptr<Block>> queued_;
    std::vector<std::unique_ptr<Block>> finished_; // kept until the device is closed
    std::vector<int16_t> lastPlayed_;
    bool started_ = false;
    bool paused_ = false;
    // Set when the device fails and also by CloseDevice, to silence late callbacks; only a
    // successful Start clears it.
    bool failed_ = false;
    LONG volume_ = 65535;
    bool mute_ = false;
    LONG timerInterval_ = 50;
    UINT timer_ = 0;
    std::map<std::u16string, Com::Variant> params_;
    std::deque<Event> pending_;
    bool quit_ = false;
    // Assigned in the constructor's body, once the members its loop uses exist, and joined in the
    // destructor before they go.
    std::thread eventThread_;
};
