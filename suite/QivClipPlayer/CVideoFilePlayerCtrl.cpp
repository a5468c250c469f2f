// The video player control.

#include "suite/QivClipPlayer/CVideoFilePlayerCtrl.h"

#include "suite/QivClipPlayer/FileProbe.h"

#include "suite/QivCutlane/engine/SourceReader.h"

#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinMultimedia.h"
#include "platform/win/gdi/WinGdi.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>

namespace {

// The message a thread of the control posts to its window to run a notice there.
constexpr UINT kNoticeMessage = WM_APP + 0x51;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Sound is written this far ahead of the picture clock.
constexpr double kSoundAheadMs = 250;
constexpr int kBlockSamples = kRate / 20; // 50 ms

const Com::DispatchName kNames[] = {
    {u"OpenFile", DISPID_VideoFilePlayer_OpenFile},
    {u"CloseFile", DISPID_VideoFilePlayer_CloseFile},
    {u"Play", DISPID_VideoFilePlayer_Play},
    {u"Pause", DISPID_VideoFilePlayer_Pause},
    {u"Stop", DISPID_VideoFilePlayer_Stop},
    {u"Seek", DISPID_VideoFilePlayer_Seek},
    {u"LoadState", DISPID_VideoFilePlayer_LoadState},
    {u"CurrentTime", DISPID_VideoFilePlayer_CurrentTime},
    {u"Duration", DISPID_VideoFilePlayer_Duration},
    {u"VideoWidth", DISPID_VideoFilePlayer_VideoWidth},
    {u"VideoHeight", DISPID_VideoFilePlayer_VideoHeight},
    {u"AspectType", DISPID_VideoFilePlayer_AspectType},
    {u"AudioVolume", DISPID_VideoFilePlayer_AudioVolume},
    {u"AudioMute", DISPID_VideoFilePlayer_AudioMute},
};

// The sound output of one playback run: a ring of buffers written to waveOut.
class SoundOut
{
public:
    bool Open()
    {
        WAVEFORMATEX format{WAVE_FORMAT_PCM, kChannels, kRate, kRate * kChannels * 2, kChannels * 2, 16, 0};
        if (waveOutOpen(&wave_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            wave_ = nullptr;
            return false;
        }
        return true;
    }
    SoundOut() = default;
    SoundOut(const SoundOut&) = delete;
    SoundOut& operator=(const SoundOut&) = delete;
    ~SoundOut() { Close(); }
    void Close()
    {
        if (!wave_) {
            return;
        }
        waveOutReset(wave_);
        for (auto& b : blocks_) {
            waveOutUnprepareHeader(wave_, &b->header, sizeof(WAVEHDR));
        }
        waveOutClose(wave_);
        wave_ = nullptr;
        blocks_.clear();
    }
    bool IsOpen() const { return wave_ != nullptr; }
    // Queues samples; false when the device failed (the picture then plays on without sound).
    bool Write(const std::vector<float>& samples)
    {
        Block* block = nullptr;
        for (auto& b : blocks_) {
            if (b->header.dwFlags & WHDR_DONE) {
                block = b.get();
                break;
            }
        }
        if (!block) {
            blocks_.push_back(std::make_unique<Block>());
            block = blocks_.back().get();
        } else {
            waveOutUnprepareHeader(wave_, &block->header, sizeof(WAVEHDR));
        }
        block->samples.resize(samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            block->samples[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        }
        block->header = {};
        block->header.lpData = reinterpret_cast<LPSTR>(block->samples.data());
        block->header.dwBufferLength = DWORD(block->samples.size() * 2);
        waveOutPrepareHeader(wave_, &block->header, sizeof(WAVEHDR));
        return waveOutWrite(wave_, &block->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }
    void Pause(bool on)
    {
        if (wave_) {
            on ? waveOutPause(wave_) : waveOutRestart(wave_);
        }
    }
    void SetLevel(LONG volume, bool mute)
    {
        if (wave_) {
            DWORD v = mute ? 0 : DWORD(std::clamp<LONG>(volume, 0, 65535));
            waveOutSetVolume(wave_, v | (v << 16));
        }
    }

private:
    struct Block
    {
        WAVEHDR header{};
        std::vector<int16_t> samples;
        Block() { header.dwFlags = WHDR_DONE; }
    };
    HWAVEOUT wave_ = nullptr;
    std::deque<std::unique_ptr<Block>> blocks_;
};

} // namespace

CVideoFilePlayerCtrl::CVideoFilePlayerCtrl() : events_(this, DIID__IVideoFilePlayerCtrlEvents)
{
    AddConnectionPoint(&events_);
}

CVideoFilePlayerCtrl::~CVideoFilePlayerCtrl()
{
    abortLoad_ = true;
    if (loader_.joinable()) {
        loader_.join();
    }
    EndPlayback();
}

std::span<const Com::DispatchName> CVideoFilePlayerCtrl::DispatchNames() const
{
    return kNames;
}

void CVideoFilePlayerCtrl::Notify(Notice notice, LPARAM value)
{
    HWND window = Window();
    if (!window || !PostMessageW(window, kNoticeMessage, notice, value)) {
        Handle(notice, value);
    }
}

bool CVideoFilePlayerCtrl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg != kNoticeMessage) {
        return false;
    }
    Handle(Notice(wParam), lParam);
    result = 0;
    return true;
}

void CVideoFilePlayerCtrl::Handle(Notice notice, LPARAM value)
{
    switch (notice) {
    case Initialized:
        events_.Fire(DISPID_VideoFilePlayerEvents_OnPlayerInitialized);
        break;
    case Parsing:
        events_.Fire(DISPID_VideoFilePlayerEvents_OnParsingFile, LONG(value));
        break;
    case Frame:
        Redraw();
        break;
    case Ended: {
        // The playback thread has finished; it is joined here, on the host's thread.
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::Playing) {
                break;
            }
        }
        EndPlayback();
        {
            std::lock_guard lock(mutex_);
            state_ = State::Stopped;
            positionMs_ = durationMs_;
        }
        events_.Fire(DISPID_VideoFilePlayerEvents_OnPlayStop);
        break;
    }
    case Failed:
        break;
    }
}

HRESULT CVideoFilePlayerCtrl::OpenFile(BSTR path, VARIANT_BOOL* started)
{
    CloseFile();
    std::u16string name = path ? std::u16string(path, SysStringLen(path)) : std::u16string();
    {
        std::lock_guard lock(mutex_);
        path_ = name;
        loadState_ = QivLoadLoading;
    }
    abortLoad_ = false;
    loader_ = std::thread([this, name] { Load(name); });
    if (started) {
        *started = VARIANT_TRUE;
    }
    return S_OK;
}

void CVideoFilePlayerCtrl::Load(std::u16string path)
{
    Notify(Parsing, 0);
    Probe probe = ProbeFile(path);
    if (abortLoad_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!probe.ok) {
            loadState_ = QivLoadFailed;
        } else {
            durationMs_ = probe.durationMs;
            width_ = probe.width;
            height_ = probe.height;
            hasAudio_ = probe.audio;
            hasVideo_ = probe.video;
            picture_.assign(size_t(width_) * height_ * 4, 0);
            loadState_ = QivLoadReady;
        }
    }
    if (!probe.ok) {
        Notify(Failed);
        return;
    }
    Notify(Parsing, 100);
    Notify(Initialized);
}

HRESULT CVideoFilePlayerCtrl::CloseFile()
{
    abortLoad_ = true;
    if (loader_.joinable()) {
        loader_.join();
    }
    EndPlayback();
    std::lock_guard lock(mutex_);
    path_.clear();
    loadState_ = QivLoadFailed;
    durationMs_ = 0;
    width_ = height_ = 0;
    picture_.clear();
    state_ = State::Stopped;
    positionMs_ = 0;
    return S_OK;
}

void CVideoFilePlayerCtrl::StartPlayback(double startMs, bool paused)
{
    EndPlayback();
    std::lock_guard lock(mutex_);
    quit_ = false;
    paused_ = paused;
    positionMs_ = startMs;
    player_ = std::thread([this, startMs, paused] { RunPlayback(startMs, paused); });
}

void CVideoFilePlayerCtrl::EndPlayback()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (player_.joinable()) {
        if (player_.get_id() == std::this_thread::get_id()) {
            // Ended from its own notice (no window to post to): the thread ends after it.
            player_.detach();
        } else {
            player_.join();
        }
    }
}

void CVideoFilePlayerCtrl::RunPlayback(double startMs, bool startPaused)
{
    using Clock = std::chrono::steady_clock;
    Qiv::SourceReader reader;
    Qiv::SourceReader::Settings settings;
    int width, height;
    {
        std::lock_guard lock(mutex_);
        settings.filePath = path_;
        settings.videoTrack = hasVideo_ ? 0 : -1;
        settings.audioTrack = hasAudio_ ? 0 : -1;
        width = width_;
        height = height_;
    }
    settings.startMs = startMs;
    settings.width = hasVideo_ ? width : 0;
    settings.height = hasVideo_ ? height : 0;
    settings.sampleRate = kRate;
    settings.channels = kChannels;
    settings.allowMissingTracks = true;
    std::u16string error;
    std::atomic<bool> abort{false};
    bool opened = reader.Open(settings, &abort, error);
    SoundOut sound;
    if (opened && hasAudio_) {
        sound.Open();
    }
    SwsContext* sws = nullptr;
    std::vector<uint8_t> scaled;
    double playedMs = 0; // picture clock since startMs, without the paused time
    double soundMs = 0;  // sound written since startMs
    bool paused = startPaused;
    bool drawnOnce = false;
    sound.Pause(paused);
    auto last = Clock::now();
    for (;;) {
        double position;
        double duration;
        {
            std::unique_lock lock(mutex_);
            auto now = Clock::now();
            if (!paused) {
                playedMs += std::chrono::duration<double, std::milli>(now - last).count();
            }
            last = now;
            if (quit_) {
                break;
            }
            if (paused_ != paused) {
                paused = paused_;
                sound.Pause(paused);
            }
            duration = durationMs_;
            position = std::min(startMs + playedMs, duration);
            positionMs_ = position;
        }
        if (levelChanged_.exchange(false)) {
            std::lock_guard lock(mutex_);
            sound.SetLevel(volume_, mute_);
        }
        if (opened && (!paused || !drawnOnce)) {
            if (const AVFrame* frame = reader.PictureAt(position - startMs)) {
                sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                           width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                           nullptr);
                if (sws) {
                    // The scaler's vector code may write a little past the last row's end when a
                    // row is not a multiple of its block, so it writes into a padded buffer.
                    const size_t size = size_t(width) * height * 4;
                    scaled.resize(size + 64);
                    uint8_t* planes[1] = {scaled.data()};
                    int strides[1] = {width * 4};
                    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    std::lock_guard lock(mutex_);
                    if (picture_.size() == size) {
                        std::copy(scaled.begin(), scaled.begin() + std::ptrdiff_t(size), picture_.begin());
                    }
                }
                drawnOnce = true;
                Notify(Frame);
            }
            while (!paused && sound.IsOpen() && soundMs < playedMs + kSoundAheadMs) {
                std::vector<float> block;
                reader.ReadSound(kBlockSamples, block);
                {
                    std::lock_guard lock(mutex_);
                    sound.SetLevel(volume_, mute_);
                }
                if (!sound.Write(block)) {
                    // The device went away: the picture goes on without sound.
                    sound.Close();
                    break;
                }
                soundMs += kBlockSamples * 1000.0 / kRate;
            }
        }
        if (!paused && position >= duration) {
            Notify(Ended);
            // Waits for the host's thread to end this run.
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_; });
            break;
        }
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(10), [&] { return quit_ || paused_ != paused; });
    }
    sws_freeContext(sws);
}

HRESULT CVideoFilePlayerCtrl::Play()
{
    State state;
    double position;
    {
        std::lock_guard lock(mutex_);
        if (loadState_ != QivLoadReady) {
            return E_FAIL;
        }
        state = state_;
        position = positionMs_;
        state_ = State::Playing;
    }
    if (state == State::Paused) {
        std::lock_guard lock(mutex_);
        paused_ = false;
        wake_.notify_all();
        return S_OK;
    }
    if (state == State::Stopped) {
        StartPlayback(position >= durationMs_ ? 0 : position, false);
    }
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::Pause()
{
    std::lock_guard lock(mutex_);
    if (state_ != State::Playing) {
        return S_FALSE;
    }
    state_ = State::Paused;
    paused_ = true;
    wake_.notify_all();
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::Stop()
{
    EndPlayback();
    std::lock_guard lock(mutex_);
    state_ = State::Stopped;
    positionMs_ = 0;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::Seek(DOUBLE milliseconds)
{
    State state;
    double target;
    {
        std::lock_guard lock(mutex_);
        if (loadState_ != QivLoadReady || !std::isfinite(milliseconds)) {
            return E_INVALIDARG;
        }
        target = std::clamp(milliseconds, 0.0, durationMs_);
        state = state_;
    }
    if (state == State::Stopped) {
        EndPlayback();
        std::lock_guard lock(mutex_);
        positionMs_ = target;
        return S_OK;
    }
    // A paused player shows the picture at the new place and stays paused.
    StartPlayback(target, state == State::Paused);
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::get_LoadState(LONG* state)
{
    if (!state) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *state = loadState_;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::get_CurrentTime(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *milliseconds = positionMs_;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::get_Duration(DOUBLE* milliseconds)
{
    if (!milliseconds) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *milliseconds = loadState_ == QivLoadReady ? durationMs_ : 0;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::get_VideoWidth(LONG* width)
{
    if (!width) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *width = width_;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::get_VideoHeight(LONG* height)
{
    if (!height) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *height = height_;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::get_AspectType(LONG* type)
{
    if (!type) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *type = aspectType_;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::put_AspectType(LONG type)
{
    std::lock_guard lock(mutex_);
    aspectType_ = type;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::get_AudioVolume(LONG* volume)
{
    if (!volume) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *volume = volume_;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::put_AudioVolume(LONG volume)
{
    if (volume < 0 || volume > 65535) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    volume_ = volume;
    levelChanged_ = true;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::get_AudioMute(VARIANT_BOOL* mute)
{
    if (!mute) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *mute = mute_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CVideoFilePlayerCtrl::put_AudioMute(VARIANT_BOOL mute)
{
    std::lock_guard lock(mutex_);
    mute_ = mute != VARIANT_FALSE;
    levelChanged_ = true;
    return S_OK;
}

void CVideoFilePlayerCtrl::OnDraw(HDC dc, const RECT& bounds)
{
    std::lock_guard lock(mutex_);
    int w = bounds.right - bounds.left;
    int h = bounds.bottom - bounds.top;
    if (picture_.empty() || width_ <= 0 || height_ <= 0) {
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(dc, &bounds, black);
        DeleteObject(black);
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, bounds.left, bounds.top, w, h, 0, 0, width_, height_, picture_.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

HRESULT CVideoFilePlayerCtrl::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    bool get = (flags & DISPATCH_PROPERTYGET) != 0;
    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    auto returnLong = [&](LONG v) {
        if (result) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = v;
        }
        return S_OK;
    };
    auto returnDouble = [&](double v) {
        if (result) {
            VariantInit(result);
            result->vt = VT_R8;
            result->dblVal = v;
        }
        return S_OK;
    };
    HRESULT hr;
    switch (member) {
    case DISPID_VideoFilePlayer_OpenFile: {
        std::u16string path;
        if (FAILED(hr = args.GetText(0, &path))) {
            return hr;
        }
        const Com::Bstr text(path);
        VARIANT_BOOL started = VARIANT_FALSE;
        hr = OpenFile(text.Get(), &started);
        if (result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = started;
        }
        return hr;
    }
    case DISPID_VideoFilePlayer_CloseFile:
        return CloseFile();
    case DISPID_VideoFilePlayer_Play:
        return Play();
    case DISPID_VideoFilePlayer_Pause:
        return Pause();
    case DISPID_VideoFilePlayer_Stop:
        return Stop();
    case DISPID_VideoFilePlayer_Seek: {
        double ms = 0;
        if (FAILED(hr = args.GetDouble(0, &ms))) {
            return hr;
        }
        return Seek(ms);
    }
    case DISPID_VideoFilePlayer_LoadState: {
        LONG v = 0;
        get_LoadState(&v);
        return returnLong(v);
    }
    case DISPID_VideoFilePlayer_CurrentTime: {
        double v = 0;
        get_CurrentTime(&v);
        return returnDouble(v);
    }
    case DISPID_VideoFilePlayer_Duration: {
        double v = 0;
        get_Duration(&v);
        return returnDouble(v);
    }
    case DISPID_VideoFilePlayer_VideoWidth: {
        LONG v = 0;
        get_VideoWidth(&v);
        return returnLong(v);
    }
    case DISPID_VideoFilePlayer_VideoHeight: {
        LONG v = 0;
        get_VideoHeight(&v);
        return returnLong(v);
    }
    case DISPID_VideoFilePlayer_AspectType:
    case DISPID_VideoFilePlayer_AudioVolume: {
        if (put) {
            LONG v = 0;
            if (FAILED(hr = args.GetLong(0, &v))) {
                return hr;
            }
            return member == DISPID_VideoFilePlayer_AspectType ? put_AspectType(v) : put_AudioVolume(v);
        }
        LONG v = 0;
        member == DISPID_VideoFilePlayer_AspectType ? get_AspectType(&v) : get_AudioVolume(&v);
        return returnLong(v);
    }
    case DISPID_VideoFilePlayer_AudioMute: {
        if (put) {
            bool v = false;
            if (FAILED(hr = args.GetBool(0, &v))) {
                return hr;
            }
            return put_AudioMute(v ? VARIANT_TRUE : VARIANT_FALSE);
        }
        VARIANT_BOOL v = VARIANT_FALSE;
        get_AudioMute(&v);
        if (result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = v;
        }
        return S_OK;
    }
    default:
        (void)get;
        return DISP_E_MEMBERNOTFOUND;
    }
}
