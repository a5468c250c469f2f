// The player core.

#include "suite/QivClipPlayer/CVideoPlayerCore.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinMultimedia.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

// Sound is written this far ahead of the picture clock, in blocks of kBlockMs.
constexpr double kSoundAheadMs = 250;
// GetAudio is asked for this much at a time, and the run's sound position moves on by it for each
// block received, whatever length the block really has.
constexpr double kBlockMs = 50;

// The sound of one run: waveOut opened with the format of the first block.
class CoreSound
{
public:
    CoreSound() = default;
    CoreSound(const CoreSound&) = delete;
    CoreSound& operator=(const CoreSound&) = delete;
    ~CoreSound()
    {
        if (!wave_) {
            return;
        }
        // The reset hands the queued blocks back first. Without it waveOutUnprepareHeader refuses
        // a block that is still queued, and its memory would be freed while the device reads it.
        waveOutReset(wave_);
        for (auto& b : blocks_) {
            waveOutUnprepareHeader(wave_, &b->header, sizeof(WAVEHDR));
        }
        waveOutClose(wave_);
    }
    // False when the block cannot be played (no device, another format, a failed device).
    bool Write(IQivAudioData* data)
    {
        BYTE* buffer = nullptr;
        LONG size = 0;
        if (FAILED(data->get_Buffer(&buffer)) || FAILED(data->get_DataSize(&size)) || !buffer || size < 18) {
            return false;
        }
        WAVEFORMATEX format{};
        std::memcpy(&format, buffer, 18);
        // The buffer is an 18-byte WAVEFORMATEX, cbSize extra bytes, then the samples. With cbSize
        // 0 the samples start at byte 18, with cbSize 22 at byte 40; an offset past the end
        // rejects the block.
        LONG offset = 18 + format.cbSize;
        if (offset > size) {
            return false;
        }
        if (!wave_) {
            // The extra bytes were not copied into format, so cbSize must be 0 or waveOutOpen
            // would look for them behind the structure.
            format.cbSize = 0;
            if (waveOutOpen(&wave_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
                wave_ = nullptr;
                return false;
            }
            format_ = format;
            // Levels set while there was no device were only stored; here they reach it.
            ApplyLevel();
        } else if (format.nChannels != format_.nChannels || format.nSamplesPerSec != format_.nSamplesPerSec ||
                   format.wBitsPerSample != format_.wBitsPerSample) {
            return false;
        }
        // With CALLBACK_NULL nothing reports a finished block, so WHDR_DONE is polled here.
        // Reusing finished blocks keeps the deque near the number queued at one time.
        Block* block = nullptr;
        for (auto& b : blocks_) {
            if (b->header.dwFlags & WHDR_DONE) {
                waveOutUnprepareHeader(wave_, &b->header, sizeof(WAVEHDR));
                block = b.get();
                break;
            }
        }
        if (!block) {
            // The device keeps the header's address until the block is done, so a Block has an
            // allocation of its own and stays put when the deque grows.
            blocks_.push_back(std::make_unique<Block>());
            block = blocks_.back().get();
        }
        // The bytes come first because assign may move the vector's storage, and lpData must hold
        // the final address before the header is prepared.
        block->bytes.assign(buffer + offset, buffer + size);
        block->header = {};
        block->header.lpData = reinterpret_cast<LPSTR>(block->bytes.data());
        block->header.dwBufferLength = DWORD(block->bytes.size());
        waveOutPrepareHeader(wave_, &block->header, sizeof(WAVEHDR));
        return waveOutWrite(wave_, &block->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }
    void SetLevel(LONG volume, LONG mute, LONG balance)
    {
        volume_ = volume;
        mute_ = mute;
        balance_ = balance;
        ApplyLevel();
    }
    void Pause(bool on)
    {
        if (wave_) {
            on ? waveOutPause(wave_) : waveOutRestart(wave_);
        }
    }

private:
    struct Block
    {
        WAVEHDR header{};
        std::vector<uint8_t> bytes;
    };
    void ApplyLevel()
    {
        if (!wave_) {
            return;
        }
        double v = mute_ ? 0.0 : double(std::clamp<LONG>(volume_, 0, 65535));
        double b = std::clamp<LONG>(balance_, -10000, 10000) / 10000.0;
        // Balance only lowers the opposite side: volume 65535 with balance 5000 gives b = 0.5,
        // left 32767 and right 65535. waveOutSetVolume takes left in the low word and right in the
        // high word.
        DWORD left = DWORD(v * (b > 0 ? 1.0 - b : 1.0));
        DWORD right = DWORD(v * (b < 0 ? 1.0 + b : 1.0));
        waveOutSetVolume(wave_, left | (right << 16));
    }

    HWAVEOUT wave_ = nullptr;
    WAVEFORMATEX format_{};
    std::deque<std::unique_ptr<Block>> blocks_;
    LONG volume_ = 65535;
    LONG mute_ = 0;
    LONG balance_ = 0;
};

} // namespace

CVideoPlayerCore::CVideoPlayerCore() : events_(this, DIID__IVideoPlayerCoreEvents)
{
    AddConnectionPoint(&events_);
}

CVideoPlayerCore::~CVideoPlayerCore()
{
    EndThread();
}

// Call this without mutex_ held: it takes the lock itself, and the thread needs the lock to see
// quit_, so joining under it would deadlock. On the playback thread it only sets the flag, as a
// thread cannot join itself.
void CVideoPlayerCore::EndThread()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        if (OnPlayerThread()) {
            return; // the run ends after the handler that asked for it
        }
        thread_.join();
    }
}

void CVideoPlayerCore::Run()
{
    // The source makes its pictures and sound blocks through COM on this thread.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // A call of its own, so that the run's local COM references are released before
    // CoUninitialize.
    RunSource();
    CoUninitialize();
}

void CVideoPlayerCore::RunSource()
{
    using Clock = std::chrono::steady_clock;
    // Each pass is one run of the source with a new clock and a new CoreSound. Another follows
    // only if a handler called Play during the run and nobody asked to quit.
    for (;;) {
        Com::ComPtr<IQivXMLVideoSource> source;
        {
            std::lock_guard lock(mutex_);
            if (source_) {
                source = source_.As<IQivXMLVideoSource>();
            }
            again_ = false;
            positionMs_ = 0;
        }
        if (!source) {
            return;
        }
        // Fired without mutex_ held, because a handler may call the core's methods, which lock it.
        events_.Fire(DISPID_VideoPlayerCoreEvents_PlayStart);
        CoreSound sound;
        bool soundOk = true;
        double playedMs = 0;
        double soundMs = 0;
        bool paused = false;
        auto last = Clock::now();
        bool ended = false;
        Com::ComPtr<IUnknown> next; // the next picture, shown when its time comes
        double nextAt = 0;
        while (!ended) {
            {
                std::unique_lock lock(mutex_);
                // This wait paces the loop at about 10 ms. Only quit_ ends it early; a changed
                // pause or level is picked up on the next pass.
                wake_.wait_for(lock, std::chrono::milliseconds(10), [&] { return quit_; });
                if (quit_) {
                    // A run stopped here ends without a play-stop event; its CoreSound goes with
                    // it and silences what is still queued.
                    return;
                }
                auto now = Clock::now();
                if (!paused) {
                    playedMs += std::chrono::duration<double, std::milli>(now - last).count();
                }
                // Moved on during a pause too, so that the paused time is not added to the clock
                // on resuming.
                last = now;
                if (paused_ != paused) {
                    paused = paused_;
                    sound.Pause(paused);
                }
                if (levelChanged_) {
                    sound.SetLevel(volume_, mute_, balance_);
                    levelChanged_ = false;
                }
                positionMs_ = playedMs;
            }
            if (paused) {
                continue;
            }
            // Pictures up to the clock; the latest is kept for a snapshot.
            for (;;) {
                // All due pictures are used up in one pass: with time stamps 0, 40, 80 and 120 and
                // the clock at 85, the first three are taken and the fourth waits in next. The
                // source is read outside the lock, so callers are not held up by it.
                if (!next) {
                    HRESULT hr = source->GetNextVideoFrame(next.Put());
                    if (hr != S_OK || !next) {
                        ended = true;
                        break;
                    }
                    auto data = next.As<IQivMediaData>();
                    // A picture without a time stamp counts as due at once.
                    nextAt = 0;
                    if (data) {
                        data->get_TimeStamp(&nextAt);
                    }
                }
                if (nextAt > playedMs) {
                    break;
                }
                std::lock_guard lock(mutex_);
                // A request is met by the first picture that falls due after it, and later
                // pictures leave that snapshot alone.
                if (snapshotWanted_) {
                    snapshot_ = next;
                    snapshotWanted_ = false;
                }
                next = nullptr;
            }
            // With the clock at 10 ms the limit is 260, so six blocks are written and soundMs
            // reaches 300; the next follows once the clock passes 50.
            while (!ended && soundOk && soundMs < playedMs + kSoundAheadMs) {
                Com::ComPtr<IUnknown> audio;
                if (source->GetAudio(kBlockMs, audio.Put()) != S_OK || !audio) {
                    // No sound for now does not end the run; the next pass asks again.
                    break;
                }
                auto data = audio.As<IQivAudioData>();
                // Without a device the pictures go on silently.
                soundOk = data && sound.Write(data.Get());
                soundMs += kBlockMs;
            }
        }
        events_.Fire(DISPID_VideoPlayerCoreEvents_PlayStop);
        std::lock_guard lock(mutex_);
        if (!again_ || quit_) {
            // The thread stays joinable until Play, Stop or the end of the object joins it.
            return;
        }
    }
}

HRESULT CVideoPlayerCore::get_VideoSource(IUnknown** source)
{
    if (!source) {
        return E_POINTER;
    }
    // The reference is added under the lock, so a put_VideoSource on another thread cannot release
    // the object in between.
    std::lock_guard lock(mutex_);
    *source = source_.Get();
    if (*source) {
        (*source)->AddRef();
    }
    return S_OK;
}

HRESULT CVideoPlayerCore::put_VideoSource(IUnknown* source)
{
    // Checked before Stop, so a refused object leaves the current playback and source as they
    // were.
    if (source) {
        Com::ComPtr<IQivXMLVideoSource> video;
        if (FAILED(source->QueryInterface(IID_IQivXMLVideoSource, video.PutVoid()))) {
            return E_NOINTERFACE;
        }
    }
    Stop();
    std::lock_guard lock(mutex_);
    source_ = Com::ComPtr<IUnknown>(source);
    return S_OK;
}

HRESULT CVideoPlayerCore::get_WindowHandle(LONGLONG* window)
{
    if (!window) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *window = window_;
    return S_OK;
}

HRESULT CVideoPlayerCore::put_WindowHandle(LONGLONG window)
{
    std::lock_guard lock(mutex_);
    window_ = window;
    return S_OK;
}

HRESULT CVideoPlayerCore::Play()
{
    if (OnPlayerThread()) {
        // From a handler of the core's own events: the run plays the source once more.
        std::lock_guard lock(mutex_);
        again_ = true;
        paused_ = false;
        return S_OK;
    }
    {
        std::lock_guard lock(mutex_);
        if (!source_) {
            return E_UNEXPECTED;
        }
        // Resuming keeps the thread, its clock and its queued sound. Otherwise Play ends the
        // present run and starts a new one; the core itself does not move the source.
        if (paused_ && thread_.joinable() && !quit_) {
            paused_ = false;
            wake_.notify_all();
            return S_OK;
        }
    }
    EndThread();
    std::lock_guard lock(mutex_);
    // Cleared only after the old thread was joined: earlier, that thread could miss the request to
    // end; left set, the new one would end at once.
    quit_ = false;
    paused_ = false;
    // The new thread's CoreSound starts with its own defaults; the flag makes the first pass give
    // it the stored levels.
    levelChanged_ = true;
    // Started under the lock, which RunSource takes before it fires anything, so thread_ is
    // already assigned when a handler's call compares thread ids.
    thread_ = std::thread([this] { Run(); });
    return S_OK;
}

HRESULT CVideoPlayerCore::Pause()
{
    std::lock_guard lock(mutex_);
    paused_ = true;
    wake_.notify_all();
    return S_OK;
}

HRESULT CVideoPlayerCore::Stop()
{
    EndThread();
    std::lock_guard lock(mutex_);
    paused_ = false;
    positionMs_ = 0;
    return S_OK;
}

HRESULT CVideoPlayerCore::get_AudioVolume(LONG* volume)
{
    if (!volume) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *volume = volume_;
    return S_OK;
}

HRESULT CVideoPlayerCore::put_AudioVolume(LONG volume)
{
    std::lock_guard lock(mutex_);
    // Only stored here: the playback thread alone touches the device and applies the level when it
    // sees the flag.
    volume_ = std::clamp<LONG>(volume, 0, 65535);
    levelChanged_ = true;
    return S_OK;
}

HRESULT CVideoPlayerCore::get_AudioMute(LONG* mute)
{
    if (!mute) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *mute = mute_;
    return S_OK;
}

HRESULT CVideoPlayerCore::put_AudioMute(LONG mute)
{
    std::lock_guard lock(mutex_);
    mute_ = mute ? 1 : 0;
    levelChanged_ = true;
    return S_OK;
}

HRESULT CVideoPlayerCore::get_AudioVolumeBalance(LONG* balance)
{
    if (!balance) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *balance = balance_;
    return S_OK;
}

HRESULT CVideoPlayerCore::put_AudioVolumeBalance(LONG balance)
{
    std::lock_guard lock(mutex_);
    balance_ = std::clamp<LONG>(balance, -10000, 10000);
    levelChanged_ = true;
    return S_OK;
}

HRESULT CVideoPlayerCore::get_CurrentTime(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *milliseconds = positionMs_;
    return S_OK;
}

HRESULT CVideoPlayerCore::SnapShot(LONG, LONG)
{
    std::lock_guard lock(mutex_);
    // The old picture is dropped at once, so GetAdditionalParam cannot hand it out as the answer
    // to this request.
    snapshot_ = nullptr;
    snapshotWanted_ = true;
    return S_OK;
}

HRESULT CVideoPlayerCore::SetAdditionalParam(BSTR, VARIANT)
{
    // The core has no settings of this kind.
    return S_OK;
}

HRESULT CVideoPlayerCore::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!name || !value) {
        return E_INVALIDARG;
    }
    if (std::u16string(name, SysStringLen(name)) != u"GetSnapShot") {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    // The caller must pass an initialized VARIANT, since VariantClear frees what it holds.
    VariantClear(value);
    value->vt = VT_UNKNOWN;
    // Null until a picture has been taken, still with S_OK. The caller owns the added reference,
    // and the core keeps its own, so the same picture can be fetched again.
    value->punkVal = snapshot_.Get();
    if (value->punkVal) {
        value->punkVal->AddRef();
    }
    return S_OK;
}
