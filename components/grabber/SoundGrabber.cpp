// Sound capture of the screen grabber.

#include "components/grabber/SoundGrabber.h"

#include "platform/com/ComRuntime.h"

#include <algorithm>
#include <cstring>

namespace {

// Two channels of 16 bits make a block of 2 * 16 / 8 = 4 bytes, and 44100 blocks a second make
// 176400 bytes. The derived fields have to be changed together with the ones they come from.
constexpr WAVEFORMATEX kDefaultFormat{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

// The 18 bytes of a WAVEFORMATEX as audio data objects begin with.
void WriteHeader(BYTE* out, const WAVEFORMATEX& format)
{
    WAVEFORMATEX header = format;
    // The header is written without extra format bytes after it, so the size of such bytes is
    // cleared in a copy and the caller's format stays untouched.
    header.cbSize = 0;
    std::memcpy(out, &header, 18);
}

// Creates an audio data object with room for size bytes, which must include the 18 of the header.
// The calls run in order and the first failure ends them with null. The buffer pointer is obtained
// from the object, so callers keep the object while they write through it.
Com::ComPtr<IQivAudioData> NewAudioData(LONG size, BYTE** buffer)
{
    Com::ComPtr<IQivAudioData> data;
    if (FAILED(CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER, IID_IQivAudioData,
                                data.PutVoid())) ||
        FAILED(data->AllocateBuffer(size)) || FAILED(data->get_Buffer(buffer)) || !*buffer) {
        return nullptr;
    }
    return data;
}

} // namespace

void SoundDeviceList::EnumerateDevices()
{
    devices.clear();
    UINT count = mixerGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        MIXERCAPSW caps{};
        if (mixerGetDevCapsW(id, &caps, sizeof(caps)) != MMSYSERR_NOERROR) {
            continue;
        }
        // EnumerateSources takes its mixer from selectedMixer, so each candidate is put there
        // before its sources are looked up.
        selectedMixer = int32_t(id);
        EnumerateSources();
        if (!sources.empty()) {
            // The position in the list can differ from the mixer id: if mixer 1 of 0, 1 and 2 has
            // no sources, devices[1] holds id 2. SelectDevice therefore goes through mixerId.
            devices.push_back({int32_t(id), std::u16string(caps.szPname), caps});
        }
    }
    if (!devices.empty()) {
        selectedSource = 1;
        EnumerateSources();
        SelectMixerSource();
    }
}

void SoundDeviceList::EnumerateSources()
{
    sources.clear();
    // Cleared before the mixer is opened, so after a failure the list is empty and the line is -1,
    // not those of the mixer looked at before.
    waveInLine = -1;
    HMIXER mixer = nullptr;
    if (mixerOpen(&mixer, UINT(selectedMixer), 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) {
        return;
    }
    // Zeroed first: if the capabilities cannot be read, cDestinations stays 0, the loop is passed
    // over and the mixer is still closed below.
    MIXERCAPSW caps{};
    mixerGetDevCapsW(UINT_PTR(selectedMixer), &caps, sizeof(caps));
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    for (DWORD d = 0; d < caps.cDestinations; ++d) {
        MIXERLINEW line{};
        line.cbStruct = sizeof(line);
        line.dwDestination = d;
        if (mixerGetLineInfoW(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION) !=
                MMSYSERR_NOERROR ||
            line.dwComponentType != MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
            continue;
        }
        // Kept for SelectMixerSource, which looks for the source switch among this line's
        // controls. A line id belongs to one mixer, so it is only good together with the current
        // selectedMixer.
        waveInLine = int32_t(line.dwLineID);
        for (DWORD i = 0; i < line.cConnections; ++i) {
            MIXERLINEW source{};
            source.cbStruct = sizeof(source);
            source.dwDestination = d;
            source.dwSource = i;
            if (mixerGetLineInfoW(object, &source, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) ==
                MMSYSERR_NOERROR) {
                sources.push_back({std::u16string(source.szName), int32_t(source.dwLineID)});
            }
        }
    }
    mixerClose(mixer);
}

// Finds the wave-in line by the id EnumerateSources stored, takes the line's first control, and
// writes it back with just one item on. EnumerateSources must have run for the selected mixer
// before this.
bool SoundDeviceList::SelectMixerSource()
{
    HMIXER mixer = nullptr;
    if (mixerOpen(&mixer, UINT(selectedMixer), 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) {
        return true;
    }
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    bool ok = false;
    MIXERLINEW line{};
    line.cbStruct = sizeof(line);
    line.dwLineID = DWORD(waveInLine);
    if (mixerGetLineInfoW(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_LINEID) ==
            MMSYSERR_NOERROR &&
        line.cControls > 0) {
        // Asking for all controls needs an array of exactly as many entries as the line reports.
        // The check for more than zero above also makes controls[0] valid.
        std::vector<MIXERCONTROLW> controls(line.cControls);
        MIXERLINECONTROLSW query{};
        query.cbStruct = sizeof(query);
        query.dwLineID = line.dwLineID;
        query.cControls = line.cControls;
        query.cbmxctrl = sizeof(MIXERCONTROLW);
        query.pamxctrl = controls.data();
        if (mixerGetLineControlsW(object, &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL) ==
            MMSYSERR_NOERROR) {
            const MIXERCONTROLW& control = controls[0];
            // The item is checked before anything is read or written: a control of more items
            // than are handled, or a source that names no item, leaves the switch as it is.
            const int32_t item = MuxItemToSelect(control.cMultipleItems, selectedSource);
            if (item >= 0) {
                std::vector<MIXERCONTROLDETAILS_BOOLEAN> values(control.cMultipleItems);
                MIXERCONTROLDETAILS details{};
                details.cbStruct = sizeof(details);
                details.dwControlID = control.dwControlID;
                // One channel means the values hold one entry per item, not one per item and
                // channel, which is how the vector is sized.
                details.cChannels = 1;
                details.cMultipleItems = control.cMultipleItems;
                details.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
                details.paDetails = values.data();
                // The values read are all replaced below; what matters is that a failed read
                // leaves the control unwritten.
                if (mixerGetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR) {
                    // Every item is switched off first so that exactly one is on in what is
                    // written.
                    for (auto& v : values) {
                        v.fValue = 0;
                    }
                    values[size_t(item)].fValue = 1;
                    ok = mixerSetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR;
                }
            }
        }
    }
    mixerClose(mixer);
    return ok;
}

// Maps a source index to its item by counting back. Of 5 items, source 0 gives 4, source 1 gives 5
// - 1 - 1 = 3 and source 4 gives 0. Source 5 gives -1 and is refused, and so is source -1, which
// would give 5.
int32_t MuxItemToSelect(DWORD items, int32_t source)
{
    if (items == 0 || items > kMaxMuxItems) {
        return -1;
    }
    // The items run from the end of the list.
    const int64_t item = int64_t(items) - 1 - source;
    // The sum was made in 64 bits, so even the lowest int32_t source cannot overflow before this
    // range check.
    return item >= 0 && item < int64_t(items) ? int32_t(item) : -1;
}

void SoundDeviceList::SelectDevice(int index)
{
    // An index outside the list leaves the mixer and its sources as they are.
    if (index >= 0 && index < int(devices.size())) {
        selectedMixer = devices[size_t(index)].mixerId;
        EnumerateSources();
    }
}

bool SoundDeviceList::SelectSource(int index)
{
    // Stored before it is checked, so selectedSource keeps the index even when the switch fails.
    selectedSource = index;
    return SelectMixerSource();
}

SoundGrabber::SoundGrabber() : waveFormat(kDefaultFormat)
{
    Com::ComPtr<IUnknown> unknown;
    if (SUCCEEDED(CoCreateInstance(CLSID_CQivAudioBuffer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   unknown.PutVoid())) &&
        SUCCEEDED(OleRun(unknown.Get()))) {
        // Stays null when the object cannot be made. Start then returns false, TakeBlock returns
        // null and Discard skips the buffer. COM must be initialised on the constructing thread
        // beforehand.
        audioBuffer_ = unknown.As<IQivAudioBuffer>();
    }
}

SoundDeviceList& SoundGrabber::Devices()
{
    // Both the owner's thread and the capture thread, through Open, come here, and call_once lets
    // only one of them do the listing. EnumerateDevices must not call Devices itself, as it would
    // then wait for its own end.
    std::call_once(listed_, [this] { deviceList_.EnumerateDevices(); });
    return deviceList_;
}

SoundGrabber::~SoundGrabber()
{
    // A std::thread destroyed while joinable ends the program, and the driver's callback holds a
    // plain pointer to this object, so the recording has to be over first.
    Stop();
}

// Derives block size and byte rate from the three values: 1 channel of 16 bits at 22050 Hz gives 2
// bytes a block and 44100 a second. It lasts only with keepFormat set, since Open otherwise
// restores the default. Call it between recordings, as waveFormat is read without a lock.
void SoundGrabber::SetFormat(int channels, int bitsPerSample, int sampleRate)
{
    waveFormat.wFormatTag = WAVE_FORMAT_PCM;
    waveFormat.nChannels = WORD(channels);
    waveFormat.wBitsPerSample = WORD(bitsPerSample);
    waveFormat.nSamplesPerSec = DWORD(sampleRate);
    waveFormat.nBlockAlign = WORD(channels * bitsPerSample / 8);
    waveFormat.nAvgBytesPerSec = waveFormat.nBlockAlign * DWORD(sampleRate);
    waveFormat.cbSize = 0;
}

bool SoundGrabber::Start()
{
    // The wave-in count is asked first, so without any such device the mixers are not even listed.
    if (waveInGetNumDevs() == 0 || Devices().devices.empty() || !audioBuffer_) {
        return false;
    }
    // The flags still hold the end of the last recording and must be reset before the new thread
    // reads them. A recording in progress has to be stopped before Start, because assigning to a
    // joinable std::thread ends the program.
    stopFlag_ = 0;
    dataFlag_ = 0;
    Discard();
    startedEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    doneEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    started_ = false;
    thread_ = std::thread([this] { CaptureThread(); });
    // CaptureThread sets this event on success and on both failure paths, after started_ has its
    // final value, so the wait ends and the result can be read.
    WaitForSingleObject(startedEvent_, INFINITE);
    if (!started_) {
        // The thread may still be finishing after its signal; it is joined before the event
        // handles are closed.
        thread_.join();
        CloseHandle(startedEvent_);
        CloseHandle(doneEvent_);
        startedEvent_ = doneEvent_ = nullptr;
    }
    return started_;
}

void SoundGrabber::CaptureThread()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (waveInGetNumDevs() == 0 || !Open()) {
        SetEvent(startedEvent_);
        CoUninitialize();
        return;
    }
    started_ = true;
    if (waveInStart(waveIn_) != MMSYSERR_NOERROR) {
        started_ = false;
        Close();
        SetEvent(startedEvent_);
        CoUninitialize();
        return;
    }
    // Running before the start is signalled, so a Stop right after Start finds the thread.
    running_ = true;
    SetEvent(startedEvent_);
    // Left with the flag at 1, set by Stop, or already at 2, when the callback saw the stop first.
    while (stopFlag_ == 0) {
        Sleep(10);
    }
    stopFlag_ = 1;
    Close();
    CoUninitialize();
}

bool SoundGrabber::Open()
{
    if (!keepFormat) {
        waveFormat = kDefaultFormat;
    }
    const MIXERCAPSW* mixerCaps = nullptr;
    for (const SoundDevice& d : Devices().devices) {
        if (d.mixerId == Devices().selectedMixer) {
            mixerCaps = &d.caps;
        }
    }
    // Mixers and wave-in devices are numbered separately, so the device is matched by manufacturer
    // and product name. With a single listed mixer, or without a match, the system's mapper
    // chooses.
    UINT device = WAVE_MAPPER;
    if (mixerCaps && Devices().devices.size() > 1) {
        for (UINT id = 0; id < waveInGetNumDevs(); ++id) {
            WAVEINCAPSW caps{};
            if (waveInGetDevCapsW(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR &&
                caps.wMid == mixerCaps->wMid &&
                std::u16string(caps.szPname) == std::u16string(mixerCaps->szPname)) {
                device = id;
                break;
            }
        }
    }
    // The callback gets this object as its instance value, so the object must outlive the open
    // device.
    if (waveInOpen(&waveIn_, device, &waveFormat, reinterpret_cast<DWORD_PTR>(&SoundGrabber::WaveInProc),
                   reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        waveIn_ = nullptr;
        return false;
    }
    // Bytes in one buffer: 0.5 s * 4 * 44100 = 88200 by default. Five are queued, about 2.5 s, so
    // the driver can go on filling while a finished one is copied.
    size_t size = size_t(bufferDuration * waveFormat.nBlockAlign * waveFormat.nSamplesPerSec);
    for (int i = 0; i < 5; ++i) {
        memory_[i].assign(size, 0);
        headers_[i] = {};
        // The driver writes through this pointer, so memory_ must not be resized until the header
        // is unprepared in Close.
        headers_[i].lpData = memory_[i].data();
        headers_[i].dwBufferLength = DWORD(size);
        headers_[i].dwUser = DWORD_PTR(i);
        if (waveInPrepareHeader(waveIn_, &headers_[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            return false;
        }
        if (waveInAddBuffer(waveIn_, &headers_[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            waveInUnprepareHeader(waveIn_, &headers_[i], sizeof(WAVEHDR));
            return false;
        }
    }
    return true;
}

void SoundGrabber::Close()
{
    if (!waveIn_) {
        return;
    }
    // Set once the callback has queued a buffer again, which means another can be expected. By
    // default the wait is at most 0.5 * 1000 * 3 + 1000 = 2500 ms.
    if (dataFlag_) {
        // The callback sees the stop with the next buffer; a device that went away returns no
        // more, so the wait is bounded by a few buffers' time instead of waiting for ever.
        WaitForSingleObject(doneEvent_, DWORD(bufferDuration * 1000 * 3 + 1000));
    }
    // The order matters: the reset gives back the buffers still queued, only then can their
    // headers be unprepared, only after that may the memory go, and the device closes last.
    waveInReset(waveIn_);
    for (auto& h : headers_) {
        waveInUnprepareHeader(waveIn_, &h, sizeof(WAVEHDR));
    }
    for (auto& m : memory_) {
        m.clear();
    }
    waveInClose(waveIn_);
    waveIn_ = nullptr;
}

void CALLBACK SoundGrabber::WaveInProc(void* wave, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                       DWORD_PTR)
{
    if (message != WIM_DATA) {
        return;
    }
    auto* self = reinterpret_cast<SoundGrabber*>(instance);
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    // What was recorded into the buffer is kept, also from the buffer that sees the stop and from
    // those the reset hands back early (holding less than their length): the sound recorded up to
    // the stop belongs to the take.
    if (header->dwBytesRecorded > 0) {
        RawBlock block;
        block.bytes.assign(header->lpData, header->lpData + header->dwBytesRecorded);
        // The block was copied before the lock is taken, so the driver's thread holds it just for
        // the push. TakeBlock and Discard use the same lock.
        std::lock_guard lock(self->lock_);
        self->captured_.push_back(std::move(block));
    }
    // The exchange succeeds only when the flag is 1, and makes it 2, so the stop is signalled here
    // once. Otherwise expected receives the actual value: 0 means recording goes on, 2 that the
    // stop was already seen, and the buffer is not queued again.
    int32_t expected = 1;
    if (self->stopFlag_.compare_exchange_strong(expected, 2)) {
        SetEvent(self->doneEvent_);
        return;
    }
    if (expected != 0) {
        return;
    }
    waveInAddBuffer(static_cast<HWAVEIN>(wave), header, sizeof(WAVEHDR));
    self->dataFlag_ = 1;
}

void SoundGrabber::Stop(bool keepRecorded)
{
    // Does nothing without a running recording, so a second Stop or one after a failed Start is
    // harmless.
    if (!started_ || !running_) {
        return;
    }
    stopFlag_ = 1;
    // Waits until the capture thread has closed the device. Only then are the events closed, since
    // the callback may still set doneEvent_, and only then is Discard called, so it also drops the
    // last buffers.
    thread_.join();
    CloseHandle(startedEvent_);
    CloseHandle(doneEvent_);
    startedEvent_ = doneEvent_ = nullptr;
    running_ = false;
    started_ = false;
    if (!keepRecorded) {
        Discard();
    }
    dataFlag_ = 0;
}

// Recorded sound waits in two places, raw in captured_ and as data objects in audioBuffer_, and
// both are emptied.
void SoundGrabber::Discard()
{
    if (audioBuffer_) {
        audioBuffer_->ClearBuffer();
    }
    std::lock_guard lock(lock_);
    captured_.clear();
}

Com::ComPtr<IQivAudioData> SoundGrabber::MakeAudioData(const std::vector<uint8_t>& bytes) const
{
    BYTE* buffer = nullptr;
    // The recorded bytes plus the header: 88200 bytes make an object of 88218.
    LONG size = LONG(bytes.size() + 18);
    Com::ComPtr<IQivAudioData> data = NewAudioData(size, &buffer);
    if (!data) {
        return nullptr;
    }
    WriteHeader(buffer, waveFormat);
    std::memcpy(buffer + 18, bytes.data(), bytes.size());
    data->put_DataSize(size);
    return data;
}

Com::ComPtr<IQivAudioData> SoundGrabber::TakeBlock(double durationMs, bool shortAllowed, LONG* taken)
{
    if (!audioBuffer_) {
        return nullptr;
    }
    {
        std::lock_guard lock(lock_);
        // Data objects are made here, on the taker's thread; the callback only stores raw bytes.
        // The blocks go in as they were recorded, oldest first.
        for (RawBlock& raw : captured_) {
            if (auto data = MakeAudioData(raw.bytes)) {
                audioBuffer_->SetData(data.Get());
            }
        }
        captured_.clear();
    }
    LONG held = 0;
    audioBuffer_->get_BufferSize(&held);
    if (held == 0) {
        return nullptr;
    }
    // Rounded to the nearest sample: 40 ms at 44100 Hz is 1764, and 33.333 ms is 1469.99, which
    // becomes 1470.
    LONG samples = LONG(durationMs * waveFormat.nSamplesPerSec / 1000.0 + 0.5);
    if (shortAllowed) {
        samples = std::min(samples, held);
    }
    Com::ComPtr<IUnknown> block;
    // Compared with S_OK itself, so another success code such as S_FALSE also counts as no block.
    // taken is then left unwritten.
    if (samples <= 0 || audioBuffer_->GetData(samples, block.Put()) != S_OK || !block) {
        return nullptr;
    }
    if (taken) {
        *taken = samples;
    }
    return block.As<IQivAudioData>();
}

Com::ComPtr<IQivAudioData> MakeSilence(const WAVEFORMATEX& format, double durationMs)
{
    // 40 ms at 44100 Hz is 1764 samples, or 7056 bytes of 4-byte blocks and 7074 with the header.
    // 0.01 ms is 0.441 of a sample, which rounds to 0 and gives null.
    LONG samples = LONG(format.nSamplesPerSec * durationMs / 1000.0 + 0.5);
    if (samples <= 0) {
        return nullptr;
    }
    LONG bytes = samples * format.nBlockAlign;
    BYTE* buffer = nullptr;
    Com::ComPtr<IQivAudioData> data = NewAudioData(bytes + 18, &buffer);
    if (!data) {
        return nullptr;
    }
    WriteHeader(buffer, format);
    std::memset(buffer + 18, 0, size_t(bytes));
    data->put_DataSize(bytes + 18);
    return data;
}
