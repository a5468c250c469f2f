// waveIn and waveOut over the sound back end's streams. Each handle has a thread of its own
// that fills buffers, marks them done and runs the callbacks, so the back end's thread never
// waits for a caller and a callback may queue buffers again.

#include "platform/win/WinMultimedia.h"

#include "platform/win/WinWaveDevices.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using Multimedia::Callback;

namespace {

// The part a capture and a playback handle share: the buffer queue, the finished buffers and
// the thread that hands them back.
struct WaveHandle
{
    Sound::Direction direction;
    Callback callback;
    Sound::SoundFormat format;
    std::unique_ptr<Sound::SoundStream> stream;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<WAVEHDR*> done; // finished, callback not yet run
    uint64_t finished = 0;     // buffers put on the done list so far
    uint64_t delivered = 0;    // buffers whose callback has run
    bool failed = false;
    bool quit = false;
    std::thread worker;

    explicit WaveHandle(Sound::Direction d) : direction(d) {}
    virtual ~WaveHandle() = default;

    // Fills buffers from recorded sound; the capture handle's part of the worker's pass.
    virtual void FillLocked() {}
    virtual bool HasWorkLocked() const { return false; }

    void FinishLocked(WAVEHDR* header)
    {
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        done.push_back(header);
        ++finished;
    }

    void Run()
    {
        UINT message = direction == Sound::Direction::Capture ? WIM_DATA : WOM_DONE;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return quit || !done.empty() || HasWorkLocked(); });
            FillLocked();
            while (!done.empty()) {
                WAVEHDR* header = done.front();
                done.pop_front();
                lock.unlock();
                Multimedia::Deliver(callback, this, message, reinterpret_cast<DWORD_PTR>(header), 0);
                lock.lock();
                ++delivered;
                wake.notify_all();
            }
            if (quit) {
                return;
            }
        }
    }

    // Waits until the callbacks of every buffer finished so far have run (at once on the
    // handle's own thread, whose pass runs them after the current callback).
    void WaitDeliveredLocked(std::unique_lock<std::mutex>& lock)
    {
        if (std::this_thread::get_id() == worker.get_id()) {
            return;
        }
        uint64_t target = finished;
        wake.notify_all();
        wake.wait(lock, [&] { return delivered >= target; });
    }
};

struct WaveIn final : WaveHandle
{
    std::deque<WAVEHDR*> queue;
    std::vector<uint8_t> pending; // recorded, not yet in a buffer
    bool recording = false;
    uint64_t position = 0; // bytes put into buffers since the last reset

    WaveIn() : WaveHandle(Sound::Direction::Capture) {}

    bool HasWorkLocked() const override { return !pending.empty() && !queue.empty(); }

    void FillLocked() override
    {
        while (!pending.empty() && !queue.empty()) {
            WAVEHDR* header = queue.front();
            size_t room = header->dwBufferLength - header->dwBytesRecorded;
            size_t n = std::min(room, pending.size());
            std::memcpy(header->lpData + header->dwBytesRecorded, pending.data(), n);
            header->dwBytesRecorded += DWORD(n);
            pending.erase(pending.begin(), pending.begin() + n);
            position += n;
            if (header->dwBytesRecorded == header->dwBufferLength) {
                queue.pop_front();
                FinishLocked(header);
            }
        }
    }

    void OnData(const uint8_t* data, size_t bytes)
    {
        std::lock_guard lock(mutex);
        if (!recording) {
            return;
        }
        pending.insert(pending.end(), data, data + bytes);
        // Without buffers the device overruns: keep at most a second, dropping the oldest.
        size_t limit = format.BytesPerSecond();
        if (queue.empty() && pending.size() > limit) {
            size_t drop = pending.size() - limit;
            drop -= drop % format.FrameBytes();
            pending.erase(pending.begin(), pending.begin() + drop);
        }
        wake.notify_all();
    }

    void ReturnAllLocked()
    {
        while (!queue.empty()) {
            FinishLocked(queue.front());
            queue.pop_front();
        }
    }

    void OnFailed()
    {
        std::lock_guard lock(mutex);
        failed = true;
        recording = false;
        FillLocked();
        ReturnAllLocked();
        wake.notify_all();
    }
};

struct PlayedHeader
{
    WAVEHDR* header;
    uint64_t end; // the written total at which the buffer has been played
};

struct WaveOut final : WaveHandle
{
    std::deque<PlayedHeader> queue;
    uint64_t written = 0;
    uint64_t played = 0;
    bool paused = false;
    DWORD volume = 0xFFFFFFFF;

    WaveOut() : WaveHandle(Sound::Direction::Playback) {}

    void OnPlayed(size_t bytes)
    {
        std::lock_guard lock(mutex);
        played += bytes;
        AdvanceLocked();
    }

    // Buffers whose end has been played are done.
    void AdvanceLocked()
    {
        while (!queue.empty() && queue.front().end <= played) {
            FinishLocked(queue.front().header);
            queue.pop_front();
        }
        wake.notify_all();
    }

    void ReturnAllLocked()
    {
        while (!queue.empty()) {
            FinishLocked(queue.front().header);
            queue.pop_front();
        }
    }

    void OnFailed()
    {
        std::lock_guard lock(mutex);
        failed = true;
        ReturnAllLocked();
        wake.notify_all();
    }
};

struct HandleTable
{
    std::mutex mutex;
    std::set<WaveHandle*> handles;
};

HandleTable& Handles()
{
    static auto* table = new HandleTable;
    return *table;
}

template <class T> T* Find(void* handle)
{
    std::lock_guard lock(Handles().mutex);
    auto* h = static_cast<WaveHandle*>(handle);
    if (!Handles().handles.contains(h)) {
        return nullptr;
    }
    return dynamic_cast<T*>(h);
}

template <class T>
MMRESULT OpenWave(T** out, Sound::Direction direction, UINT deviceId, LPCWAVEFORMATEX format,
                  DWORD_PTR callbackTarget, DWORD_PTR instance, DWORD flags)
{
    Sound::SoundDevice device;
    if (!Multimedia::DeviceOf(direction, deviceId, device)) {
        return MMSYSERR_BADDEVICEID;
    }
    Sound::SoundFormat soundFormat;
    if (!Multimedia::FormatOf(format, soundFormat)) {
        return WAVERR_BADFORMAT;
    }
    if (flags & WAVE_FORMAT_QUERY) {
        return MMSYSERR_NOERROR;
    }
    if (!out) {
        return MMSYSERR_INVALPARAM;
    }
    Callback callback;
    if (MMRESULT rc = Multimedia::CheckCallback(flags, callbackTarget, callback)) {
        return rc;
    }
    callback.instance = instance;
    auto handle = std::make_unique<T>();
    handle->callback = callback;
    handle->format = soundFormat;
    T* self = handle.get();
    Sound::StreamEvents events;
    if constexpr (std::is_same_v<T, WaveIn>) {
        events.data = [self](const uint8_t* data, size_t bytes) { self->OnData(data, bytes); };
    } else {
        events.played = [self](size_t bytes) { self->OnPlayed(bytes); };
    }
    events.failed = [self](const std::string&) { self->OnFailed(); };
    std::string error;
    handle->stream = Sound::Backend().Open(direction, device.id, soundFormat, std::move(events), error);
    if (!handle->stream) {
        return MMSYSERR_ALLOCATED;
    }
    if constexpr (std::is_same_v<T, WaveOut>) {
        handle->stream->Start();
    }
    handle->worker = std::thread([self] { self->Run(); });
    {
        std::lock_guard lock(Handles().mutex);
        Handles().handles.insert(self);
    }
    *out = handle.release();
    Multimedia::Deliver(callback, self, direction == Sound::Direction::Capture ? WIM_OPEN : WOM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

template <class T> MMRESULT CloseWave(T* handle, bool queued)
{
    if (queued) {
        return WAVERR_STILLPLAYING;
    }
    {
        std::lock_guard lock(Handles().mutex);
        Handles().handles.erase(handle);
    }
    // The stream goes first, without the handle's lock, which its events take.
    handle->stream.reset();
    {
        std::unique_lock lock(handle->mutex);
        handle->WaitDeliveredLocked(lock);
        handle->quit = true;
    }
    handle->wake.notify_all();
    bool onWorker = std::this_thread::get_id() == handle->worker.get_id();
    Multimedia::Deliver(handle->callback, handle,
                        handle->direction == Sound::Direction::Capture ? WIM_CLOSE : WOM_CLOSE, 0, 0);
    if (onWorker) {
        // Closed from its own callback: the thread ends after it and the handle stays behind.
        handle->worker.detach();
        return MMSYSERR_NOERROR;
    }
    handle->worker.join();
    delete handle;
    return MMSYSERR_NOERROR;
}

MMRESULT PrepareCheck(LPWAVEHDR header, UINT size)
{
    if (!header || size < sizeof(WAVEHDR) || !header->lpData) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT FillPosition(LPMMTIME time, UINT size, uint64_t bytes, const Sound::SoundFormat& format)
{
    if (!time || size < sizeof(MMTIME)) {
        return MMSYSERR_INVALPARAM;
    }
    switch (time->wType) {
    case TIME_SAMPLES:
        time->u.sample = DWORD(bytes / format.FrameBytes());
        break;
    case TIME_MS:
        time->u.ms = DWORD(bytes * 1000 / format.BytesPerSecond());
        break;
    default:
        time->wType = TIME_BYTES;
        time->u.cb = DWORD(bytes);
        break;
    }
    return MMSYSERR_NOERROR;
}

} // namespace

UINT waveInGetNumDevs()
{
    return UINT(Multimedia::Devices(Sound::Direction::Capture).size());
}

MMRESULT waveInGetDevCapsW(UINT_PTR uDeviceID, LPWAVEINCAPSW pwic, UINT cbwic)
{
    if (!pwic || cbwic < sizeof(WAVEINCAPSW)) {
        return MMSYSERR_INVALPARAM;
    }
    Sound::SoundDevice device;
    if (!Multimedia::DeviceOf(Sound::Direction::Capture, UINT(uDeviceID), device)) {
        return MMSYSERR_BADDEVICEID;
    }
    *pwic = {};
    pwic->wMid = Multimedia::kManufacturer;
    pwic->wPid = Multimedia::kProduct;
    pwic->vDriverVersion = 0x0100;
    Multimedia::CopyName(device.id.empty() ? "Sound Mapper" : device.name, pwic->szPname, MAXPNAMELEN);
    pwic->dwFormats = 0x000FFFFF;
    pwic->wChannels = 2;
    return MMSYSERR_NOERROR;
}

// Closing and (un)preparing a header are the same for both directions.
template <class T, class H> MMRESULT CloseWaveHandle(H h)
{
    T* handle = Find<T>(h);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    bool queued;
    {
        std::lock_guard lock(handle->mutex);
        queued = !handle->queue.empty();
    }
    return CloseWave(handle, queued);
}

template <class T, class H> MMRESULT MarkHeader(H h, LPWAVEHDR pwh, UINT cbwh, bool prepared)
{
    if (!Find<T>(h)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (MMRESULT rc = PrepareCheck(pwh, cbwh)) {
        return rc;
    }
    if (pwh->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    if (prepared) {
        pwh->dwFlags |= WHDR_PREPARED;
    } else {
        pwh->dwFlags &= ~WHDR_PREPARED;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen)
{
    WaveIn* handle = nullptr;
    MMRESULT rc =
        OpenWave(&handle, Sound::Direction::Capture, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
    if (rc == MMSYSERR_NOERROR && phwi) {
        *phwi = reinterpret_cast<HWAVEIN>(static_cast<WaveHandle*>(handle));
    }
    return rc;
}

MMRESULT waveInClose(HWAVEIN hwi)
{
    return CloseWaveHandle<WaveIn>(hwi);
}

MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    return MarkHeader<WaveIn>(hwi, pwh, cbwh, true);
}

MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    return MarkHeader<WaveIn>(hwi, pwh, cbwh, false);
}

MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    WaveIn* handle = Find<WaveIn>(hwi);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    if (MMRESULT rc = PrepareCheck(pwh, cbwh)) {
        return rc;
    }
    if (!(pwh->dwFlags & WHDR_PREPARED)) {
        return WAVERR_UNPREPARED;
    }
    std::lock_guard lock(handle->mutex);
    if (pwh->dwFlags & WHDR_INQUEUE) {
        return WAVERR_STILLPLAYING;
    }
    if (handle->failed) {
        return MMSYSERR_NODRIVER;
    }
    pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    pwh->dwBytesRecorded = 0;
    handle->queue.push_back(pwh);
    handle->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN hwi)
{
    WaveIn* handle = Find<WaveIn>(hwi);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        std::lock_guard lock(handle->mutex);
        if (handle->failed) {
            return MMSYSERR_NODRIVER;
        }
        handle->recording = true;
    }
    return handle->stream->Start() ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
}

MMRESULT waveInStop(HWAVEIN hwi)
{
    WaveIn* handle = Find<WaveIn>(hwi);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    handle->stream->Stop();
    std::lock_guard lock(handle->mutex);
    handle->recording = false;
    handle->FillLocked();
    handle->pending.clear();
    // The buffer being filled comes back with what it holds; empty ones stay queued.
    if (!handle->queue.empty() && handle->queue.front()->dwBytesRecorded > 0) {
        handle->FinishLocked(handle->queue.front());
        handle->queue.pop_front();
    }
    handle->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN hwi)
{
    WaveIn* handle = Find<WaveIn>(hwi);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    handle->stream->Stop();
    handle->stream->Flush();
    std::unique_lock lock(handle->mutex);
    handle->recording = false;
    handle->FillLocked();
    handle->pending.clear();
    handle->ReturnAllLocked();
    handle->position = 0;
    handle->WaitDeliveredLocked(lock);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetPosition(HWAVEIN hwi, LPMMTIME pmmt, UINT cbmmt)
{
    WaveIn* handle = Find<WaveIn>(hwi);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    std::lock_guard lock(handle->mutex);
    return FillPosition(pmmt, cbmmt, handle->position, handle->format);
}

UINT waveOutGetNumDevs()
{
    return UINT(Multimedia::Devices(Sound::Direction::Playback).size());
}

MMRESULT waveOutGetDevCapsW(UINT_PTR uDeviceID, LPWAVEOUTCAPSW pwoc, UINT cbwoc)
{
    if (!pwoc || cbwoc < sizeof(WAVEOUTCAPSW)) {
        return MMSYSERR_INVALPARAM;
    }
    Sound::SoundDevice device;
    if (!Multimedia::DeviceOf(Sound::Direction::Playback, UINT(uDeviceID), device)) {
        return MMSYSERR_BADDEVICEID;
    }
    *pwoc = {};
    pwoc->wMid = Multimedia::kManufacturer;
    pwoc->wPid = Multimedia::kProduct;
    pwoc->vDriverVersion = 0x0100;
    Multimedia::CopyName(device.id.empty() ? "Sound Mapper" : device.name, pwoc->szPname, MAXPNAMELEN);
    pwoc->dwFormats = 0x000FFFFF;
    pwoc->wChannels = 2;
    pwoc->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
    WaveOut* handle = nullptr;
    MMRESULT rc =
        OpenWave(&handle, Sound::Direction::Playback, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
    if (rc == MMSYSERR_NOERROR && phwo) {
        *phwo = reinterpret_cast<HWAVEOUT>(static_cast<WaveHandle*>(handle));
    }
    return rc;
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    return CloseWaveHandle<WaveOut>(hwo);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return MarkHeader<WaveOut>(hwo, pwh, cbwh, true);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return MarkHeader<WaveOut>(hwo, pwh, cbwh, false);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    WaveOut* handle = Find<WaveOut>(hwo);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    if (MMRESULT rc = PrepareCheck(pwh, cbwh)) {
        return rc;
    }
    if (!(pwh->dwFlags & WHDR_PREPARED)) {
        return WAVERR_UNPREPARED;
    }
    size_t bytes = pwh->dwBufferLength - pwh->dwBufferLength % handle->format.FrameBytes();
    {
        std::lock_guard lock(handle->mutex);
        if (pwh->dwFlags & WHDR_INQUEUE) {
            return WAVERR_STILLPLAYING;
        }
        if (handle->failed) {
            return MMSYSERR_NODRIVER;
        }
        pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        handle->written += bytes;
        handle->queue.push_back({pwh, handle->written});
        if (bytes == 0) {
            handle->AdvanceLocked();
        }
    }
    // Written without the handle's lock: the stream's played event takes it.
    if (bytes > 0 && !handle->stream->Write(reinterpret_cast<const uint8_t*>(pwh->lpData), bytes)) {
        handle->OnFailed();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT hwo)
{
    WaveOut* handle = Find<WaveOut>(hwo);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    handle->stream->Stop();
    std::lock_guard lock(handle->mutex);
    handle->paused = true;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT hwo)
{
    WaveOut* handle = Find<WaveOut>(hwo);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        std::lock_guard lock(handle->mutex);
        if (handle->failed) {
            return MMSYSERR_NODRIVER;
        }
        handle->paused = false;
    }
    return handle->stream->Start() ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    WaveOut* handle = Find<WaveOut>(hwo);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    handle->stream->Flush();
    std::unique_lock lock(handle->mutex);
    handle->ReturnAllLocked();
    handle->written = 0;
    handle->played = 0;
    handle->WaitDeliveredLocked(lock);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt)
{
    WaveOut* handle = Find<WaveOut>(hwo);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    std::lock_guard lock(handle->mutex);
    return FillPosition(pmmt, cbmmt, handle->played, handle->format);
}

MMRESULT waveOutGetVolume(HWAVEOUT hwo, LPDWORD pdwVolume)
{
    WaveOut* handle = Find<WaveOut>(hwo);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!pdwVolume) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard lock(handle->mutex);
    *pdwVolume = handle->volume;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume)
{
    WaveOut* handle = Find<WaveOut>(hwo);
    if (!handle) {
        return MMSYSERR_INVALHANDLE;
    }
    {
        std::lock_guard lock(handle->mutex);
        handle->volume = dwVolume;
    }
    handle->stream->SetStreamVolume(std::max(dwVolume & 0xFFFF, dwVolume >> 16));
    return MMSYSERR_NOERROR;
}
