#pragma once

// Sound for the screen grabber's recording engine: the recording devices and their input
// sources (through the mixer calls), the switch of the mixer to the chosen source, PCM recorded
// from the matching waveIn device on a thread of its own, cut into blocks of one frame's
// duration, and silent blocks.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinMultimedia.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SoundDevice
{
    int32_t mixerId = 0;
    std::u16string name;
    MIXERCAPSW caps{};
};

struct SoundSource
{
    std::u16string name;
    int32_t lineId = 0;
};

class SoundDeviceList
{
public:
    // Lists the mixers with at least one source line on a wave-in destination, then selects
    // source 1 of the last of them and switches its mixer there.
    void EnumerateDevices();
    // The source lines of the selected mixer's wave-in destination.
    void EnumerateSources();
    // Switches the selected mixer's recording multiplexer to the selected source; true when
    // the mixer cannot be opened (nothing to switch), false when a later step fails or the
    // source names no item of the multiplexer (nothing is written then).
    bool SelectMixerSource();
    // Selects a listed device by index and lists its sources (the mixer is not switched).
    void SelectDevice(int index);
    // Selects a source and switches the mixer to it.
    bool SelectSource(int index);

    std::vector<SoundDevice> devices;
    int32_t selectedMixer = 0;
    int32_t selectedSource = 0;
    int32_t waveInLine = -1;
    std::vector<SoundSource> sources;
};

// The most items of a source multiplexer that are handled.
inline constexpr DWORD kMaxMuxItems = 100;
// The item of a multiplexer of `items` items that selects `source` (items are listed from the
// end), or -1 when the control has no items or more than are handled, or the source names none.
int32_t MuxItemToSelect(DWORD items, int32_t source);

class SoundGrabber
{
public:
    SoundGrabber();
    ~SoundGrabber();
    SoundGrabber(const SoundGrabber&) = delete;
    SoundGrabber& operator=(const SoundGrabber&) = delete;

    // Starts recording on the capture thread and waits until it runs; false without a device
    // or when it cannot be opened or started (the engine then records silence).
    bool Start();
    // Ends the recording; what was recorded and not taken is dropped, or with keepRecorded stays
    // to be taken (up to Discard or the next Start).
    void Stop(bool keepRecorded = false);
    void Discard();
    // The next block of `durationMs` of recorded sound, or null while less has been recorded;
    // with shortAllowed what is left when that is less (after the stop), null when nothing is.
    // taken, when given, receives the block's number of samples.
    Com::ComPtr<IQivAudioData> TakeBlock(double durationMs, bool shortAllowed = false, LONG* taken = nullptr);
    void SetFormat(int channels, int bitsPerSample, int sampleRate);

    bool keepFormat = false;
    double bufferDuration = 0.5;
    WAVEFORMATEX waveFormat{};
    // The recording devices, listed on first use: a recording without sound opens no mixer.
    SoundDeviceList& Devices();

private:
    struct RawBlock
    {
        std::vector<uint8_t> bytes;
    };

    bool Open();
    void Close();

    SoundDeviceList deviceList_;
    std::once_flag listed_;
    void CaptureThread();
    static void CALLBACK WaveInProc(void* wave, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                    DWORD_PTR);
    Com::ComPtr<IQivAudioData> MakeAudioData(const std::vector<uint8_t>& bytes) const;

    HWAVEIN waveIn_ = nullptr;
    WAVEHDR headers_[5]{};
    std::vector<char> memory_[5];
    std::atomic<bool> started_{false};
    std::atomic<bool> running_{false};
    std::atomic<int32_t> stopFlag_{0};
    std::atomic<int32_t> dataFlag_{0};
    std::thread thread_;
    HANDLE startedEvent_ = nullptr;
    HANDLE doneEvent_ = nullptr;
    std::mutex lock_;
    std::vector<RawBlock> captured_;
    Com::ComPtr<IQivAudioBuffer> audioBuffer_;
};

// A block of silence of the format and duration; null when it would hold no sample.
Com::ComPtr<IQivAudioData> MakeSilence(const WAVEFORMATEX& format, double durationMs);
