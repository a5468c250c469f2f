// The ALSA back end, used when no sound server answers: PCM devices from the device hints,
// a thread per stream, and the card's "Master" and "Capture" mixer elements as the levels.
// ALSA tells nobody about level changes, so subscribers hear nothing from it.

#include "platform/sound/SoundBackendChoice.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace Sound {
namespace {

class AlsaStream final : public SoundStream
{
public:
    AlsaStream(snd_pcm_t* pcm, Direction direction, const SoundFormat& format, StreamEvents events)
        : pcm_(pcm), direction_(direction), format_(format), events_(std::move(events))
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~AlsaStream() override
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
        snd_pcm_close(pcm_);
    }
    bool Start() override
    {
        std::lock_guard lock(mutex_);
        if (failed_) {
            return false;
        }
        running_ = true;
        wake_.notify_all();
        return true;
    }
    void Stop() override
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    bool Write(const uint8_t* data, size_t bytes) override
    {
        std::lock_guard lock(mutex_);
        if (failed_ || direction_ != Direction::Playback) {
            return false;
        }
        queue_.insert(queue_.end(), data, data + bytes);
        wake_.notify_all();
        return true;
    }
    void Flush() override
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    void SetStreamVolume(uint32_t volume) override
    {
        std::lock_guard lock(mutex_);
        streamVolume_ = std::min<uint32_t>(volume, 65535);
    }

private:
    // Moves sound in blocks of 20 ms; a device error other than an underrun or overrun ends the
    // stream with the failed event.
    void Run()
    {
        const size_t frames = std::max<size_t>(format_.rate / 50, 1);
        std::vector<uint8_t> block(frames * format_.FrameBytes());
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] {
                    return quit_ || (running_ && (direction_ == Direction::Capture || !queue_.empty()));
                });
                if (quit_) {
                    return;
                }
                if (direction_ == Direction::Playback) {
                    size_t bytes = std::min(block.size(), queue_.size());
                    bytes -= bytes % format_.FrameBytes();
                    std::copy(queue_.begin(), queue_.begin() + bytes, block.begin());
                    queue_.erase(queue_.begin(), queue_.begin() + bytes);
                    block.resize(bytes);
                    if (format_.bits == 16 && streamVolume_ != 65535) {
                        for (size_t i = 0; i + 1 < bytes; i += 2) {
                            auto* s = reinterpret_cast<int16_t*>(block.data() + i);
                            *s = int16_t(*s * int64_t(streamVolume_) / 65535);
                        }
                    }
                }
            }
            snd_pcm_sframes_t done;
            if (direction_ == Direction::Playback) {
                done = snd_pcm_writei(pcm_, block.data(), block.size() / format_.FrameBytes());
            } else {
                done = snd_pcm_readi(pcm_, block.data(), frames);
            }
            if (done < 0) {
                done = snd_pcm_recover(pcm_, int(done), 1);
                if (done < 0) {
                    std::lock_guard lock(mutex_);
                    failed_ = true;
                    running_ = false;
                    if (events_.failed) {
                        events_.failed(std::string("the sound device failed: ") + snd_strerror(int(done)));
                    }
                    return;
                }
                continue;
            }
            size_t bytes = size_t(done) * format_.FrameBytes();
            if (direction_ == Direction::Playback && events_.played) {
                events_.played(bytes);
            } else if (direction_ == Direction::Capture && events_.data) {
                events_.data(block.data(), bytes);
            }
            block.resize(frames * format_.FrameBytes());
        }
    }

    snd_pcm_t* pcm_;
    Direction direction_;
    SoundFormat format_;
    StreamEvents events_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<uint8_t> queue_;
    bool running_ = false;
    bool quit_ = false;
    bool failed_ = false;
    uint32_t streamVolume_ = 65535;
    std::thread thread_;
};

class AlsaBackend final : public SoundBackend
{
public:
    std::string Name() const override { return "alsa"; }

    std::vector<SoundDevice> Devices(Direction direction) override
    {
        std::vector<SoundDevice> devices{{"default", "Default", false}};
        void** hints = nullptr;
        if (snd_device_name_hint(-1, "pcm", &hints) < 0) {
            return devices;
        }
        const char* wanted = direction == Direction::Capture ? "Input" : "Output";
        for (void** h = hints; *h; ++h) {
            char* name = snd_device_name_get_hint(*h, "NAME");
            char* desc = snd_device_name_get_hint(*h, "DESC");
            char* io = snd_device_name_get_hint(*h, "IOID");
            if (name && std::string(name) != "default" && (!io || std::string(io) == wanted)) {
                std::string text = desc ? desc : name;
                std::replace(text.begin(), text.end(), '\n', ' ');
                devices.push_back({name, text, false});
            }
            free(name);
            free(desc);
            free(io);
        }
        snd_device_name_free_hint(hints);
        return devices;
    }

    std::string DefaultDevice(Direction) override { return "default"; }

    std::unique_ptr<SoundStream> Open(Direction direction, const std::string& device,
                                      const SoundFormat& format, StreamEvents events,
                                      std::string& error) override
    {
        snd_pcm_format_t pcmFormat = format.bits == 8    ? SND_PCM_FORMAT_U8
                                     : format.bits == 16 ? SND_PCM_FORMAT_S16_LE
                                     : format.bits == 32 ? SND_PCM_FORMAT_S32_LE
                                                         : SND_PCM_FORMAT_UNKNOWN;
        if (pcmFormat == SND_PCM_FORMAT_UNKNOWN || format.channels == 0) {
            error = "unsupported sound format";
            return nullptr;
        }
        snd_pcm_t* pcm = nullptr;
        std::string name = device.empty() ? "default" : device;
        int rc = snd_pcm_open(
            &pcm, name.c_str(),
            direction == Direction::Capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, 0);
        if (rc >= 0) {
            rc = snd_pcm_set_params(pcm, pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                                    format.rate, 1, 100000);
            if (rc < 0) {
                snd_pcm_close(pcm);
            }
        }
        if (rc < 0) {
            error = "the sound device " + name + " cannot be opened: " + snd_strerror(rc);
            return nullptr;
        }
        return std::make_unique<AlsaStream>(pcm, direction, format, std::move(events));
    }

    bool GetLevel(Direction direction, const std::string&, DeviceLevel& level) override
    {
        return WithElement(direction, [&](snd_mixer_elem_t* e, long lo, long hi) {
            long v = 0;
            int on = 1;
            if (direction == Direction::Capture) {
                snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v);
                if (snd_mixer_selem_has_capture_switch(e)) {
                    snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
                }
            } else {
                snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v);
                if (snd_mixer_selem_has_playback_switch(e)) {
                    snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
                }
            }
            level.volume = hi > lo ? uint32_t((v - lo) * 65535 / (hi - lo)) : 0;
            level.mute = on == 0;
            return true;
        });
    }

    bool SetLevel(Direction direction, const std::string&, const DeviceLevel& level) override
    {
        return WithElement(direction, [&](snd_mixer_elem_t* e, long lo, long hi) {
            long v = lo + long(uint64_t(std::min<uint32_t>(level.volume, 65535)) * uint64_t(hi - lo) / 65535);
            if (direction == Direction::Capture) {
                snd_mixer_selem_set_capture_volume_all(e, v);
                if (snd_mixer_selem_has_capture_switch(e)) {
                    snd_mixer_selem_set_capture_switch_all(e, level.mute ? 0 : 1);
                }
            } else {
                snd_mixer_selem_set_playback_volume_all(e, v);
                if (snd_mixer_selem_has_playback_switch(e)) {
                    snd_mixer_selem_set_playback_switch_all(e, level.mute ? 0 : 1);
                }
            }
            return true;
        });
    }

    int Subscribe(std::function<void(Direction, const std::string&)>) override { return ++lastSubscriber_; }
    void Unsubscribe(int) override {}

private:
    template <class F> bool WithElement(Direction direction, F&& f)
    {
        snd_mixer_t* mixer = nullptr;
        if (snd_mixer_open(&mixer, 0) < 0) {
            return false;
        }
        bool ok = false;
        if (snd_mixer_attach(mixer, "default") >= 0 &&
            snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0 && snd_mixer_load(mixer) >= 0) {
            snd_mixer_selem_id_t* sid;
            snd_mixer_selem_id_alloca(&sid);
            snd_mixer_selem_id_set_index(sid, 0);
            snd_mixer_selem_id_set_name(sid, direction == Direction::Capture ? "Capture" : "Master");
            if (snd_mixer_elem_t* e = snd_mixer_find_selem(mixer, sid)) {
                long lo = 0, hi = 0;
                if (direction == Direction::Capture) {
                    snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
                } else {
                    snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
                }
                ok = f(e, lo, hi);
            }
        }
        snd_mixer_close(mixer);
        return ok;
    }

    std::atomic<int> lastSubscriber_{0};
};

} // namespace

SoundBackend& AlsaBackendInstance()
{
    static auto* backend = new AlsaBackend;
    return *backend;
}

} // namespace Sound
