// The ALSA back end, used when no sound server answers: PCM devices from the device hints,
// a thread per stream, and the card's "Master" and "Capture" mixer elements as the levels.
// The capture device's input sources are the items of the card's capture-source control: an
// enumerated element ("Input Source", set with snd_mixer_selem_set_enum_item), or a control
// named "Capture Source", which the simple mixer turns into one element per item and which is
// therefore read and written as the card's control.
// Changes of those levels, by this program or any other, come from the card's control events:
// while anyone subscribes, a thread holds a mixer of the "default" card subscribed to them and
// waits on its poll descriptors.

#include "platform/sound/SoundBackendChoice.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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

    std::vector<InputSource> Sources(const std::string&, size_t& active) override
    {
        active = 0;
        std::vector<InputSource> sources;
        WithMixer([&](snd_mixer_t* mixer) {
            if (snd_mixer_elem_t* e = SourceEnum(mixer)) {
                const int items = snd_mixer_selem_get_enum_items(e);
                for (int i = 0; i < items; ++i) {
                    char name[128] = {};
                    snd_mixer_selem_get_enum_item_name(e, unsigned(i), sizeof(name) - 1, name);
                    sources.push_back({name, name});
                }
                unsigned int item = 0;
                if (snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, &item) >= 0) {
                    active = item;
                }
                return;
            }
            // The mixer lists the items' elements by name: the control itself gives their order.
            CaptureSourceControl(
                mixer, [&](snd_hctl_elem_t* control, snd_ctl_elem_info_t* info, snd_ctl_elem_value_t* value) {
                    const unsigned items = snd_ctl_elem_info_get_items(info);
                    for (unsigned i = 0; i < items; ++i) {
                        snd_ctl_elem_info_set_item(info, i);
                        if (snd_hctl_elem_info(control, info) < 0) {
                            sources.clear();
                            return;
                        }
                        const std::string name = snd_ctl_elem_info_get_item_name(info);
                        sources.push_back({name, name});
                    }
                    active = snd_ctl_elem_value_get_enumerated(value, 0);
                });
        });
        return sources.size() > 1 ? sources : std::vector<InputSource>{};
    }

    bool SelectSource(const std::string& device, size_t index) override
    {
        bool ok = false;
        bool any = false;
        WithMixer([&](snd_mixer_t* mixer) {
            if (snd_mixer_elem_t* e = SourceEnum(mixer)) {
                any = snd_mixer_selem_get_enum_items(e) > 1;
                if (index < size_t(std::max(snd_mixer_selem_get_enum_items(e), 0))) {
                    // Every channel of the element takes the item; the first one that the
                    // element does not have ends the loop.
                    ok = snd_mixer_selem_set_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, unsigned(index)) >= 0;
                    for (int c = 1; ok && c <= SND_MIXER_SCHN_LAST; ++c) {
                        if (snd_mixer_selem_set_enum_item(e, snd_mixer_selem_channel_id_t(c),
                                                          unsigned(index)) < 0) {
                            break;
                        }
                    }
                }
                return;
            }
            CaptureSourceControl(
                mixer, [&](snd_hctl_elem_t* control, snd_ctl_elem_info_t* info, snd_ctl_elem_value_t* value) {
                    const unsigned items = snd_ctl_elem_info_get_items(info);
                    any = items > 1;
                    if (index < items) {
                        for (unsigned c = 0; c < snd_ctl_elem_info_get_count(info); ++c) {
                            snd_ctl_elem_value_set_enumerated(value, c, unsigned(index));
                        }
                        ok = snd_hctl_elem_write(control, value) >= 0;
                    }
                });
        });
        return ok || (!any && SoundBackend::SelectSource(device, index));
    }

    int Subscribe(std::function<void(Direction, const std::string&)> handler) override
    {
        std::lock_guard lock(subscribersLock_);
        const int id = ++lastSubscriber_;
        subscribers_[id] = std::move(handler);
        if (!watching_.joinable()) {
            wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            std::promise<void> ready;
            auto watching = ready.get_future();
            watching_ =
                std::thread([this, fd = wakeFd_, ready = std::move(ready)]() mutable { Watch(fd, ready); });
            // Changes made once Subscribe has returned are reported.
            watching.wait();
        }
        return id;
    }

    void Unsubscribe(int id) override
    {
        std::thread ended;
        {
            std::lock_guard lock(subscribersLock_);
            subscribers_.erase(id);
            if (!subscribers_.empty() || !watching_.joinable()) {
                return;
            }
            const uint64_t one = 1;
            if (::write(wakeFd_, &one, sizeof(one)) != sizeof(one)) {
                // The counter is already non-zero: the thread wakes anyway.
            }
            ended = std::move(watching_);
        }
        // Not under the lock: the thread may be calling a handler, which takes it. A handler
        // that unsubscribes the last one lets the thread end on its own (its wake file stays).
        if (ended.get_id() == std::this_thread::get_id()) {
            ended.detach();
            return;
        }
        ended.join();
        std::lock_guard lock(subscribersLock_);
        if (!watching_.joinable()) {
            ::close(wakeFd_);
            wakeFd_ = -1;
        }
    }

private:
    // Element callback of the watching mixer: a value (level or switch) of "Master" or "Capture".
    static int OnElement(snd_mixer_elem_t* element, unsigned int mask)
    {
        auto* self = static_cast<AlsaBackend*>(snd_mixer_elem_get_callback_private(element));
        if (self && mask != SND_CTL_EVENT_MASK_REMOVE && (mask & SND_CTL_EVENT_MASK_VALUE)) {
            const bool capture = std::string(snd_mixer_selem_get_name(element)) == "Capture";
            self->Notify(capture ? Direction::Capture : Direction::Playback);
        }
        return 0;
    }

    void Notify(Direction direction)
    {
        std::vector<std::function<void(Direction, const std::string&)>> handlers;
        {
            std::lock_guard lock(subscribersLock_);
            for (const auto& [id, handler] : subscribers_) {
                handlers.push_back(handler);
            }
        }
        for (const auto& handler : handlers) {
            handler(direction, DefaultDevice(direction));
        }
    }

    // The watching thread: a mixer of its own, subscribed to the card's events (snd_mixer_load
    // does so), handled whenever its poll descriptors are ready, until `wakeFd` is written.
    void Watch(int wakeFd, std::promise<void>& ready)
    {
        snd_mixer_t* mixer = nullptr;
        bool open = snd_mixer_open(&mixer, 0) >= 0;
        if (open && (snd_mixer_attach(mixer, "default") < 0 ||
                     snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0)) {
            snd_mixer_close(mixer);
            open = false;
        }
        if (open) {
            for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
                const std::string name = snd_mixer_selem_get_name(e);
                if (snd_mixer_selem_get_index(e) == 0 && (name == "Master" || name == "Capture")) {
                    snd_mixer_elem_set_callback_private(e, this);
                    snd_mixer_elem_set_callback(e, &AlsaBackend::OnElement);
                }
            }
        }
        ready.set_value();
        // Without a card there is nothing to report: wait only to be ended.
        std::vector<pollfd> fds;
        for (;;) {
            const int count = open ? snd_mixer_poll_descriptors_count(mixer) : 0;
            fds.assign(size_t(std::max(count, 0)) + 1, pollfd{});
            fds[0] = {wakeFd, POLLIN, 0};
            const int filled =
                count > 0 ? snd_mixer_poll_descriptors(mixer, fds.data() + 1, unsigned(count)) : 0;
            if (::poll(fds.data(), nfds_t(filled) + 1, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (fds[0].revents) {
                break;
            }
            unsigned short revents = 0;
            if (filled > 0 &&
                snd_mixer_poll_descriptors_revents(mixer, fds.data() + 1, unsigned(filled), &revents) >= 0 &&
                (revents & (POLLERR | POLLNVAL | POLLHUP))) {
                break; // the card went away
            }
            if (revents & POLLIN) {
                snd_mixer_handle_events(mixer);
            }
        }
        if (open) {
            snd_mixer_close(mixer);
        }
    }

    // The card's enumerated capture-source element: the first enumerated element for capture
    // whose name ends in "Source".
    static snd_mixer_elem_t* SourceEnum(snd_mixer_t* mixer)
    {
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
            const std::string name = snd_mixer_selem_get_name(e);
            if (snd_mixer_selem_is_enumerated(e) && snd_mixer_selem_is_enum_capture(e) && name.size() >= 6 &&
                name.compare(name.size() - 6, 6, "Source") == 0) {
                return e;
            }
        }
        return nullptr;
    }

    // Runs `f` with the card's enumerated "Capture Source" control, its information and its
    // value, when it has one. The mixer makes of it one element per item, with capture switches
    // that exclude each other and no order of the items.
    template <class F> static void CaptureSourceControl(snd_mixer_t* mixer, F&& f)
    {
        snd_hctl_t* hctl = nullptr;
        if (snd_mixer_get_hctl(mixer, "default", &hctl) < 0) {
            return;
        }
        snd_ctl_elem_id_t* id;
        snd_ctl_elem_id_alloca(&id);
        snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
        snd_ctl_elem_id_set_name(id, "Capture Source");
        snd_hctl_elem_t* control = snd_hctl_find_elem(hctl, id);
        snd_ctl_elem_info_t* info;
        snd_ctl_elem_info_alloca(&info);
        snd_ctl_elem_value_t* value;
        snd_ctl_elem_value_alloca(&value);
        if (control && snd_hctl_elem_info(control, info) >= 0 &&
            snd_ctl_elem_info_get_type(info) == SND_CTL_ELEM_TYPE_ENUMERATED &&
            snd_hctl_elem_read(control, value) >= 0) {
            f(control, info, value);
        }
    }

    template <class F> void WithMixer(F&& f)
    {
        snd_mixer_t* mixer = nullptr;
        if (snd_mixer_open(&mixer, 0) < 0) {
            return;
        }
        if (snd_mixer_attach(mixer, "default") >= 0 &&
            snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0 && snd_mixer_load(mixer) >= 0) {
            f(mixer);
        }
        snd_mixer_close(mixer);
    }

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

    std::mutex subscribersLock_;
    int lastSubscriber_ = 0;
    std::map<int, std::function<void(Direction, const std::string&)>> subscribers_;
    std::thread watching_;
    int wakeFd_ = -1;
};

} // namespace

SoundBackend& AlsaBackendInstance()
{
    static auto* backend = new AlsaBackend;
    return *backend;
}

} // namespace Sound
