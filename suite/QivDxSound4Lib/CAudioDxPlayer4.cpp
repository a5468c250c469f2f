// The sound output object.

#include "suite/QivDxSound4Lib/CAudioDxPlayer4.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <cstring>

// Plays PCM blocks through waveOut and reports progress as COM events. Start opens the device and
// a periodic timer; SendAudioArray2 checks and copies a block, lists it in queued_ and writes it;
// the wave callback moves it to finished_ and posts events. Post only appends to pending_, and the
// event thread begun here fires them, so handlers run on neither the wave nor the timer callback.
// mutex_ guards the state these threads share, and CloseDevice lets go of it before waveOutReset,
// whose callbacks take it. Sending, pausing and continuing need a Start first.
CAudioDxPlayer4::CAudioDxPlayer4() : events_(this, DIID__IAudioDxPlayer4Events)
{
    AddConnectionPoint(&events_);
    eventThread_ = std::thread([this] { RunEvents(); });
}

CAudioDxPlayer4::~CAudioDxPlayer4()
{
    // Closing the device and the timer first cuts off the sources of new events; the thread then
    // fires what is still in pending_ before join returns.
    Stop();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    eventThread_.join();
}

void CAudioDxPlayer4::Post(DISPID id, std::u16string text)
{
    std::lock_guard lock(mutex_);
    pending_.push_back({id, std::move(text)});
    wake_.notify_all();
}

// Fires the events in order, without the object's lock, so a handler may call the object.
void CAudioDxPlayer4::RunEvents()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || !pending_.empty(); });
        // The wait ended with nothing pending, so quit_ must be set. While events are left the
        // loop goes on firing them, even after quit_.
        if (pending_.empty()) {
            return;
        }
        Event e = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        if (e.id == DISPID_AudioDxPlayer4Events_OnError) {
            events_.Fire(e.id, Com::Bstr(e.text).Get());
        } else {
            events_.Fire(e.id);
        }
        lock.lock();
    }
}

namespace {

// Interleaved 16-bit frames of one channel count as another: a single channel is copied to
// every channel, the channels beyond those of the output are dropped, and an output wider than
// the sound repeats its last channel, so that a mono sound plays on both sides of a stereo device.
std::vector<unsigned char> RemapChannels(const BYTE* data, size_t bytes, WORD from, WORD to)
{
    // An incomplete frame at the end is dropped: 10 bytes of stereo give 10 / 4 = 2 frames.
    const size_t frames = bytes / (size_t(from) * 2);
    std::vector<unsigned char> out(frames * size_t(to) * 2);
    for (size_t f = 0; f < frames; ++f) {
        for (WORD c = 0; c < to; ++c) {
            // Clamping to the last source channel does the repeating: mono to stereo reads channel
            // 0 twice, stereo to four channels reads 0, 1, 1, 1, and stereo to mono reads only 0.
            const WORD source = std::min<WORD>(c, WORD(from - 1));
            std::memcpy(out.data() + (f * to + c) * 2, data + (f * from + source) * 2, 2);
        }
    }
    return out;
}

} // namespace

void CALLBACK CAudioDxPlayer4::WaveDone(void*, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    // Opening and closing the device also send messages here, and CloseDevice holds mutex_ across
    // waveOutClose, so only WOM_DONE may go on to code that takes the lock.
    if (message == WOM_DONE) {
        reinterpret_cast<CAudioDxPlayer4*>(instance)->OnBlockDone(reinterpret_cast<WAVEHDR*>(param1));
    }
}

void CALLBACK CAudioDxPlayer4::Tick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    reinterpret_cast<CAudioDxPlayer4*>(user)->Post(DISPID_AudioDxPlayer4Events_OnTimer);
}

void CAudioDxPlayer4::OnBlockDone(WAVEHDR* header)
{
    bool last = false;
    bool request = false;
    bool failed = false;
    bool paused = false;
    HWAVEOUT wave;
    {
        std::lock_guard lock(mutex_);
        // Matching by address works because a Block stays put on the heap while its unique_ptr
        // moves between the lists. A header that is no longer queued is ignored.
        auto it = std::find_if(queued_.begin(), queued_.end(), [&](auto& b) { return &b->header == header; });
        if (it == queued_.end()) {
            return;
        }
        const auto* samples = reinterpret_cast<const int16_t*>((*it)->bytes.data());
        if (format_.wBitsPerSample == 16) {
            // The most recent samples, enough for any array a caller shows.
            lastPlayed_.insert(lastPlayed_.end(), samples, samples + (*it)->bytes.size() / 2);
            constexpr size_t kKept = 1 << 16;
            if (lastPlayed_.size() > kKept) {
                lastPlayed_.erase(lastPlayed_.begin(), lastPlayed_.end() - kKept);
            }
        }
        // Done even after a failure, so that CloseDevice can still unprepare the header before its
        // memory is freed.
        finished_.push_back(std::move(*it));
        queued_.erase(it);
        wave = wave_;
        last = queued_.empty();
        // With three blocks queued, the first to finish leaves 2 and asks for nothing, the second
        // leaves 1 and requests more, and the third leaves 0 and reports the end of play instead.
        request = queued_.size() < 2;
        failed = failed_;
        // Carried out of the lock because the restart below, used as a probe of the device, would
        // set a paused device playing again.
        paused = paused_;
    }
    if (failed) {
        return;
    }
    // A device that went away returns its buffers at once; it answers every later call so.
    if (!paused && waveOutRestart(wave) == MMSYSERR_NODRIVER) {
        {
            std::lock_guard lock(mutex_);
            // Blocks returned after this leave at the failed check above, and SendAudioArray2
            // refuses new ones until the next Start.
            failed_ = true;
        }
        Post(DISPID_AudioDxPlayer4Events_OnError, u"The sound device went away.");
        return;
    }
    Post(DISPID_AudioDxPlayer4Events_OnEndArrayPlay);
    if (last) {
        Post(DISPID_AudioDxPlayer4Events_OnEndPlay);
    } else if (request) {
        Post(DISPID_AudioDxPlayer4Events_OnRequestOnLoadArray);
    }
}

void CAudioDxPlayer4::ApplyLevelLocked()
{
    if (wave_) {
        // Muting leaves volume_ untouched, so unmuting brings the old level back. The low word is
        // the left channel and the high word the right: 0x8000 becomes 0x80008000.
        DWORD v = mute_ ? 0 : DWORD(volume_);
        waveOutSetVolume(wave_, v | (v << 16));
    }
}

HRESULT CAudioDxPlayer4::Start(LONG sampleRate, LONG channels, LONG sampleSize, LONG channelMask)
{
    (void)channelMask; // the device plays the channels in their stored order
    // Runs before the arguments are checked, so even a refused Start ends the current playback.
    Stop();
    if (sampleRate <= 0 || channels <= 0 || channels > 8 || (sampleSize != 8 && sampleSize != 16)) {
        return E_INVALIDARG;
    }
    // 44100 Hz, 2 channels and 16 bits give 176400 bytes per second and 4 bytes per frame.
    WAVEFORMATEX format{WAVE_FORMAT_PCM,
                        WORD(channels),
                        DWORD(sampleRate),
                        DWORD(sampleRate * channels * sampleSize / 8),
                        WORD(channels * sampleSize / 8),
                        WORD(sampleSize),
                        0};
    HWAVEOUT wave = nullptr;
    if (waveOutOpen(&wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&CAudioDxPlayer4::WaveDone),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        return E_FAIL;
    }
    std::lock_guard lock(mutex_);
    wave_ = wave;
    format_ = format;
    started_ = true;
    paused_ = false;
    failed_ = false;
    lastPlayed_.clear();
    ApplyLevelLocked();
    // The interval is read only here, so a later put_TimerInterval takes effect at the next Start.
    timer_ = timeSetEvent(UINT(timerInterval_), 1, &CAudioDxPlayer4::Tick, reinterpret_cast<DWORD_PTR>(this),
                          TIME_PERIODIC);
    return S_OK;
}

HRESULT CAudioDxPlayer4::SendAudioArray2(IUnknown* audio)
{
    Com::ComPtr<IQivAudioData> data;
    if (!audio || FAILED(audio->QueryInterface(IID_IQivAudioData, reinterpret_cast<void**>(data.Put())))) {
        return E_INVALIDARG;
    }
    BYTE* buffer = nullptr;
    LONG size = 0;
    if (FAILED(data->get_Buffer(&buffer)) || FAILED(data->get_DataSize(&size)) || !buffer || size < 18) {
        return E_INVALIDARG;
    }
    WAVEFORMATEX header{};
    std::memcpy(&header, buffer, 18);
    // The samples follow the 18-byte format and its cbSize extra bytes: they begin at 18 for
    // cbSize 0 and at 40 for cbSize 22.
    LONG offset = 18 + header.cbSize;
    WORD outChannels = 0;
    std::vector<std::unique_ptr<Block>> done;
    HWAVEOUT wave;
    {
        std::lock_guard lock(mutex_);
        // Tested before failed_, which CloseDevice also sets, so a stopped player answers
        // E_UNEXPECTED and not E_FAIL.
        if (!started_) {
            return E_UNEXPECTED;
        }
        if (failed_) {
            return E_FAIL;
        }
        // 16-bit sound of another channel count is mapped onto the started channels.
        const bool remap = header.nChannels != format_.nChannels && header.wBitsPerSample == 16;
        if (header.wFormatTag != WAVE_FORMAT_PCM || (header.nChannels != format_.nChannels && !remap) ||
            header.nChannels == 0 || header.nSamplesPerSec != format_.nSamplesPerSec ||
            header.wBitsPerSample != format_.wBitsPerSample || offset > size) {
            return E_INVALIDARG;
        }
        outChannels = format_.nChannels;
        // Blocks already played are taken over here, unprepared outside the lock and freed when
        // this call returns, which keeps finished_ from growing during long playback.
        done.swap(finished_);
        wave = wave_;
    }
    for (auto& b : done) {
        waveOutUnprepareHeader(wave, &b->header, sizeof(WAVEHDR));
    }
    auto block = std::make_unique<Block>();
    if (header.nChannels == outChannels) {
        block->bytes.assign(buffer + offset, buffer + size);
    } else {
        block->bytes = RemapChannels(buffer + offset, size_t(size - offset), header.nChannels, outChannels);
    }
    // The header points into the block's own copy of the sound, so bytes must not be resized from
    // here on; the caller's buffer is no longer needed.
    block->header.lpData = reinterpret_cast<LPSTR>(block->bytes.data());
    block->header.dwBufferLength = DWORD(block->bytes.size());
    waveOutPrepareHeader(wave, &block->header, sizeof(WAVEHDR));
    WAVEHDR* h = &block->header;
    {
        std::lock_guard lock(mutex_);
        // Queued before the write, because the block may be reported done before waveOutWrite
        // returns, and OnBlockDone ignores a header it cannot find.
        queued_.push_back(std::move(block));
    }
    if (waveOutWrite(wave, h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        {
            std::lock_guard lock(mutex_);
            failed_ = true;
            std::erase_if(queued_, [&](auto& b) { return &b->header == h; });
        }
        Post(DISPID_AudioDxPlayer4Events_OnError, u"The sound device went away.");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CAudioDxPlayer4::Pause()
{
    std::lock_guard lock(mutex_);
    if (!started_) {
        return E_UNEXPECTED;
    }
    paused_ = true;
    waveOutPause(wave_);
    return S_OK;
}

HRESULT CAudioDxPlayer4::Continue()
{
    std::lock_guard lock(mutex_);
    if (!started_) {
        return E_UNEXPECTED;
    }
    paused_ = false;
    return waveOutRestart(wave_) == MMSYSERR_NOERROR ? S_OK : E_FAIL;
}

void CAudioDxPlayer4::CloseDevice()
{
    HWAVEOUT wave;
    UINT timer;
    {
        std::lock_guard lock(mutex_);
        wave = wave_;
        timer = timer_;
        timer_ = 0;
        started_ = false;
        failed_ = true; // block callbacks of the reset report nothing
    }
    // Killed without the lock, since a Tick under way needs mutex_ to post its event.
    if (timer) {
        timeKillEvent(timer);
    }
    if (!wave) {
        return;
    }
    // Hands every outstanding block back through OnBlockDone, which takes mutex_, so the lock must
    // be free here. Without the reset, waveOutClose would refuse while blocks are still queued.
    waveOutReset(wave);
    std::lock_guard lock(mutex_);
    for (auto& b : finished_) {
        waveOutUnprepareHeader(wave, &b->header, sizeof(WAVEHDR));
    }
    for (auto& b : queued_) {
        waveOutUnprepareHeader(wave, &b->header, sizeof(WAVEHDR));
    }
    finished_.clear();
    queued_.clear();
    waveOutClose(wave);
    wave_ = nullptr;
}

HRESULT CAudioDxPlayer4::Stop()
{
    CloseDevice();
    return S_OK;
}

HRESULT CAudioDxPlayer4::get_Volume(LONG* volume)
{
    if (!volume) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *volume = volume_;
    return S_OK;
}

HRESULT CAudioDxPlayer4::put_Volume(LONG volume)
{
    std::lock_guard lock(mutex_);
    // Out-of-range values are clamped without an error: 70000 is stored as 65535 and -5 as 0.
    volume_ = std::clamp<LONG>(volume, 0, 65535);
    ApplyLevelLocked();
    return S_OK;
}

HRESULT CAudioDxPlayer4::get_CurrentTime(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *milliseconds = 0;
    if (!wave_) {
        return S_OK;
    }
    MMTIME time{};
    time.wType = TIME_BYTES;
    // At 176400 bytes per second, 88200 bytes played give 500 ms.
    if (waveOutGetPosition(wave_, &time, sizeof(time)) == MMSYSERR_NOERROR && format_.nAvgBytesPerSec) {
        *milliseconds = double(time.u.cb) * 1000.0 / format_.nAvgBytesPerSec;
    }
    return S_OK;
}

HRESULT CAudioDxPlayer4::GetCurrentArray(LONG count, SAFEARRAY** samples)
{
    if (!samples) {
        return E_POINTER;
    }
    if (count <= 0 || count > 1 << 20) {
        return E_INVALIDARG;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_I2, 0, ULONG(count));
    if (!array) {
        return E_OUTOFMEMORY;
    }
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::lock_guard lock(mutex_);
    auto* out = static_cast<int16_t*>(data);
    // With 3 samples kept and a count of 5, the result is two zeros and then the 3 samples. 8-bit
    // sound is not kept, so it yields only zeros.
    size_t n = std::min<size_t>(size_t(count), lastPlayed_.size());
    std::fill(out, out + count, int16_t(0));
    // Chronological: what played last is at the end, silence stands in for what did not play.
    std::copy(lastPlayed_.end() - n, lastPlayed_.end(), out + (size_t(count) - n));
    SafeArrayUnaccessData(array);
    *samples = array;
    return S_OK;
}

HRESULT CAudioDxPlayer4::get_TimerInterval(LONG* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *milliseconds = timerInterval_;
    return S_OK;
}

HRESULT CAudioDxPlayer4::put_TimerInterval(LONG milliseconds)
{
    if (milliseconds < 1 || milliseconds > 60000) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    timerInterval_ = milliseconds;
    return S_OK;
}

HRESULT CAudioDxPlayer4::SetAdditionalParam(BSTR name, VARIANT value)
{
    if (!name) {
        return E_INVALIDARG;
    }
    std::u16string key(name, SysStringLen(name));
    std::lock_guard lock(mutex_);
    if (key == u"Mute") {
        Com::Variant b;
        // A value that does not convert to a boolean is refused before anything is stored, so the
        // old setting stays.
        if (FAILED(VariantChangeType(&b, &value, 0, VT_BOOL))) {
            return E_INVALIDARG;
        }
        mute_ = b.boolVal != VARIANT_FALSE;
        ApplyLevelLocked();
    }
    Com::Variant& slot = params_[key];
    slot.Clear();
    return VariantCopy(&slot, &value);
}

HRESULT CAudioDxPlayer4::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!name || !value) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    auto it = params_.find(std::u16string(name, SysStringLen(name)));
    if (it == params_.end()) {
        return E_INVALIDARG;
    }
    // The caller's variant is treated as uninitialised: its former content is not released.
    VariantInit(value);
    return VariantCopy(value, &it->second);
}
