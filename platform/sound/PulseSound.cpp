// The PulseAudio client back end: one threaded main loop and context per process.

#include "platform/sound/SoundBackendChoice.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace Sound {
namespace {

class PulseBackend;

// Holds the main loop's lock for a scope; never taken on the main loop's own thread.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

uint32_t ToLevel(const pa_cvolume& volume)
{
    pa_volume_t v = pa_cvolume_max(&volume);
    return uint32_t(std::min<uint64_t>(uint64_t(v) * 65535 / PA_VOLUME_NORM, 65535));
}

pa_volume_t FromLevel(uint32_t level)
{
    return pa_volume_t(uint64_t(std::min<uint32_t>(level, 65535)) * PA_VOLUME_NORM / 65535);
}

struct PulseStreamState
{
    pa_stream* stream = nullptr;
    Direction direction = Direction::Capture;
    SoundFormat format;
    StreamEvents events;
    std::deque<uint8_t> queue; // playback bytes not yet handed to the server
    pa_threaded_mainloop* loop = nullptr;
    bool ready = false; // connected; a failure from now on is reported
    bool failed = false;
    bool closing = false;
    uint32_t streamVolume = 65535;
};

class PulseStream final : public SoundStream
{
public:
    PulseStream(pa_threaded_mainloop* loop, PulseStreamState* state) : loop_(loop), state_(state) {}
    ~PulseStream() override
    {
        LoopLock lock(loop_);
        state_->closing = true;
        pa_stream_set_state_callback(state_->stream, nullptr, nullptr);
        pa_stream_set_read_callback(state_->stream, nullptr, nullptr);
        pa_stream_set_write_callback(state_->stream, nullptr, nullptr);
        pa_stream_disconnect(state_->stream);
        pa_stream_unref(state_->stream);
        delete state_;
    }
    bool Start() override
    {
        LoopLock lock(loop_);
        if (state_->failed) {
            return false;
        }
        if (pa_operation* op = pa_stream_cork(state_->stream, 0, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
        return true;
    }
    void Stop() override
    {
        LoopLock lock(loop_);
        if (!state_->failed) {
            if (pa_operation* op = pa_stream_cork(state_->stream, 1, nullptr, nullptr)) {
                pa_operation_unref(op);
            }
        }
    }
    bool Write(const uint8_t* data, size_t bytes) override
    {
        LoopLock lock(loop_);
        if (state_->failed || state_->direction != Direction::Playback) {
            return false;
        }
        state_->queue.insert(state_->queue.end(), data, data + bytes);
        size_t writable = pa_stream_get_state(state_->stream) == PA_STREAM_READY
                              ? pa_stream_writable_size(state_->stream)
                              : 0;
        if (writable != size_t(-1) && writable > 0) {
            Feed(state_, writable);
        }
        return true;
    }
    void Flush() override
    {
        LoopLock lock(loop_);
        state_->queue.clear();
        if (!state_->failed) {
            if (pa_operation* op = pa_stream_flush(state_->stream, nullptr, nullptr)) {
                pa_operation_unref(op);
            }
        }
    }
    void SetStreamVolume(uint32_t volume) override
    {
        LoopLock lock(loop_);
        state_->streamVolume = std::min<uint32_t>(volume, 65535);
        if (state_->failed || state_->direction != Direction::Playback ||
            pa_stream_get_state(state_->stream) != PA_STREAM_READY) {
            return;
        }
        pa_cvolume cv;
        pa_cvolume_set(&cv, state_->format.channels, FromLevel(state_->streamVolume));
        pa_context* context = pa_stream_get_context(state_->stream);
        if (pa_operation* op = pa_context_set_sink_input_volume(context, pa_stream_get_index(state_->stream),
                                                                &cv, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }

    // Hands queued bytes to the server, whole frames, at most what it asked for.
    static void Feed(PulseStreamState* s, size_t requested)
    {
        size_t bytes = std::min(requested, s->queue.size());
        bytes -= bytes % s->format.FrameBytes();
        if (bytes == 0) {
            return;
        }
        std::vector<uint8_t> chunk(s->queue.begin(), s->queue.begin() + bytes);
        s->queue.erase(s->queue.begin(), s->queue.begin() + bytes);
        if (pa_stream_write(s->stream, chunk.data(), chunk.size(), nullptr, 0, PA_SEEK_RELATIVE) == 0 &&
            s->events.played) {
            s->events.played(bytes);
        }
    }

private:
    pa_threaded_mainloop* loop_;
    PulseStreamState* state_;
};

class PulseBackend final : public SoundBackend
{
public:
    // Connects; false when no server answers within a few seconds.
    bool Connect()
    {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) {
            return false;
        }
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Orbelle");
        pa_context_set_state_callback(context_, &PulseBackend::ContextState, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop_) < 0) {
            pa_context_unref(context_);
            pa_threaded_mainloop_free(loop_);
            return false;
        }
        LoopLock lock(loop_);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;) {
            pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) {
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() > deadline) {
                // The loop keeps running without a context; the backend is not used.
                pa_context_disconnect(context_);
                return false;
            }
            pa_threaded_mainloop_wait(loop_);
        }
        pa_context_set_subscribe_callback(context_, &PulseBackend::ContextEvent, this);
        auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE);
        if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
        return true;
    }

    std::string Name() const override { return "pulse"; }

    std::vector<SoundDevice> Devices(Direction direction) override
    {
        struct Result
        {
            pa_threaded_mainloop* loop;
            std::vector<SoundDevice> devices;
        } result{loop_, {}};
        LoopLock lock(loop_);
        pa_operation* op = nullptr;
        if (direction == Direction::Capture) {
            op = pa_context_get_source_info_list(
                context_,
                [](pa_context*, const pa_source_info* info, int eol, void* user) {
                    auto* r = static_cast<Result*>(user);
                    if (eol == 0 && info) {
                        r->devices.push_back({info->name, info->description ? info->description : info->name,
                                              info->monitor_of_sink != PA_INVALID_INDEX});
                    }
                    pa_threaded_mainloop_signal(r->loop, 0);
                },
                &result);
        } else {
            op = pa_context_get_sink_info_list(
                context_,
                [](pa_context*, const pa_sink_info* info, int eol, void* user) {
                    auto* r = static_cast<Result*>(user);
                    if (eol == 0 && info) {
                        r->devices.push_back(
                            {info->name, info->description ? info->description : info->name, false});
                    }
                    pa_threaded_mainloop_signal(r->loop, 0);
                },
                &result);
        }
        Wait(op);
        std::stable_partition(result.devices.begin(), result.devices.end(),
                              [](const SoundDevice& d) { return !d.monitor; });
        return result.devices;
    }

    std::string DefaultDevice(Direction direction) override
    {
        struct Result
        {
            pa_threaded_mainloop* loop;
            Direction direction;
            std::string name;
        } result{loop_, direction, {}};
        LoopLock lock(loop_);
        pa_operation* op = pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* user) {
                auto* r = static_cast<Result*>(user);
                if (info) {
                    const char* name = r->direction == Direction::Capture ? info->default_source_name
                                                                          : info->default_sink_name;
                    r->name = name ? name : "";
                }
                pa_threaded_mainloop_signal(r->loop, 0);
            },
            &result);
        Wait(op);
        return result.name;
    }

    std::unique_ptr<SoundStream> Open(Direction direction, const std::string& device,
                                      const SoundFormat& format, StreamEvents events,
                                      std::string& error) override
    {
        pa_sample_spec spec{};
        spec.format = format.bits == 8    ? PA_SAMPLE_U8
                      : format.bits == 16 ? PA_SAMPLE_S16LE
                      : format.bits == 32 ? PA_SAMPLE_S32LE
                                          : PA_SAMPLE_INVALID;
        spec.rate = format.rate;
        spec.channels = uint8_t(format.channels);
        if (!pa_sample_spec_valid(&spec) || format.channels > PA_CHANNELS_MAX) {
            error = "unsupported sound format";
            return nullptr;
        }
        LoopLock lock(loop_);
        auto* state = new PulseStreamState;
        state->loop = loop_;
        state->direction = direction;
        state->format = format;
        state->events = std::move(events);
        state->stream =
            pa_stream_new(context_, direction == Direction::Capture ? "Orbelle capture" : "Orbelle playback",
                          &spec, nullptr);
        if (!state->stream) {
            error = pa_strerror(pa_context_errno(context_));
            delete state;
            return nullptr;
        }
        pa_stream_set_state_callback(state->stream, &PulseBackend::StreamState, state);
        // About 50 ms per transfer keeps the latency of both directions low.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(100000, &spec));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(50000, &spec));
        // A named device is kept: when it goes away, the stream fails instead of moving.
        auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY |
                                       (device.empty() ? 0 : PA_STREAM_DONT_MOVE));
        const char* name = device.empty() ? nullptr : device.c_str();
        int rc;
        if (direction == Direction::Capture) {
            pa_stream_set_read_callback(state->stream, &PulseBackend::StreamRead, state);
            rc = pa_stream_connect_record(state->stream, name, &attr, flags);
        } else {
            pa_stream_set_write_callback(state->stream, &PulseBackend::StreamWrite, state);
            rc = pa_stream_connect_playback(state->stream, name, &attr, flags, nullptr, nullptr);
        }
        while (rc == 0) {
            pa_stream_state_t s = pa_stream_get_state(state->stream);
            if (s == PA_STREAM_READY) {
                break;
            }
            if (!PA_STREAM_IS_GOOD(s)) {
                rc = -1;
                break;
            }
            pa_threaded_mainloop_wait(loop_);
        }
        if (rc != 0) {
            error = std::string("the sound server refused the stream: ") +
                    pa_strerror(pa_context_errno(context_));
            pa_stream_set_state_callback(state->stream, nullptr, nullptr);
            pa_stream_set_read_callback(state->stream, nullptr, nullptr);
            pa_stream_set_write_callback(state->stream, nullptr, nullptr);
            pa_stream_disconnect(state->stream);
            pa_stream_unref(state->stream);
            delete state;
            return nullptr;
        }
        state->ready = true;
        return std::make_unique<PulseStream>(loop_, state);
    }

    bool GetLevel(Direction direction, const std::string& device, DeviceLevel& level) override
    {
        Info info;
        if (!Query(direction, device, info)) {
            return false;
        }
        level = {ToLevel(info.volume), info.mute};
        return true;
    }

    bool SetLevel(Direction direction, const std::string& device, const DeviceLevel& level) override
    {
        Info info;
        if (!Query(direction, device, info)) {
            return false;
        }
        pa_cvolume cv = info.volume;
        pa_cvolume_set(&cv, info.volume.channels, FromLevel(level.volume));
        LoopLock lock(loop_);
        struct Done
        {
            pa_threaded_mainloop* loop;
            int ok = 1;
        } volumeDone{loop_}, muteDone{loop_};
        auto finished = [](pa_context*, int success, void* user) {
            auto* d = static_cast<Done*>(user);
            d->ok = success;
            pa_threaded_mainloop_signal(d->loop, 0);
        };
        pa_operation* a;
        pa_operation* b;
        if (direction == Direction::Capture) {
            a = pa_context_set_source_volume_by_name(context_, info.name.c_str(), &cv, finished, &volumeDone);
            b = pa_context_set_source_mute_by_name(context_, info.name.c_str(), level.mute, finished,
                                                   &muteDone);
        } else {
            a = pa_context_set_sink_volume_by_name(context_, info.name.c_str(), &cv, finished, &volumeDone);
            b = pa_context_set_sink_mute_by_name(context_, info.name.c_str(), level.mute, finished,
                                                 &muteDone);
        }
        bool ok = Wait(a) && Wait(b);
        return ok && volumeDone.ok && muteDone.ok;
    }

    // A source's input sources are its ports; a source of one port or none offers no choice.
    std::vector<InputSource> Sources(const std::string& device, size_t& active) override
    {
        active = 0;
        Info info;
        if (!Query(Direction::Capture, device, info) || info.ports.size() < 2) {
            return {};
        }
        active = info.activePort;
        return info.ports;
    }

    bool SelectSource(const std::string& device, size_t index) override
    {
        Info info;
        if (!Query(Direction::Capture, device, info)) {
            return false;
        }
        if (info.ports.size() < 2) {
            return index == 0;
        }
        if (index >= info.ports.size()) {
            return false;
        }
        LoopLock lock(loop_);
        struct Done
        {
            pa_threaded_mainloop* loop;
            int ok = 0;
        } done{loop_};
        pa_operation* op = pa_context_set_source_port_by_index(
            context_, info.index, info.ports[index].id.c_str(),
            [](pa_context*, int success, void* user) {
                auto* d = static_cast<Done*>(user);
                d->ok = success;
                pa_threaded_mainloop_signal(d->loop, 0);
            },
            &done);
        return Wait(op) && done.ok;
    }

    int Subscribe(std::function<void(Direction, const std::string&)> handler) override
    {
        std::lock_guard lock(subscribersMutex_);
        int id = nextSubscriber_++;
        subscribers_[id] = std::move(handler);
        return id;
    }

    void Unsubscribe(int id) override
    {
        std::lock_guard lock(subscribersMutex_);
        subscribers_.erase(id);
    }

private:
    struct Info
    {
        std::string name;
        pa_cvolume volume{};
        bool mute = false;
        bool found = false;
        uint32_t index = PA_INVALID_INDEX;
        std::vector<InputSource> ports; // a source's ports, in the server's order
        size_t activePort = 0;
    };

    // Waits, holding the loop's lock, until the operation has finished. False when there is none.
    bool Wait(pa_operation* op)
    {
        if (!op) {
            return false;
        }
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            pa_threaded_mainloop_wait(loop_);
        }
        pa_operation_unref(op);
        return true;
    }

    bool Query(Direction direction, const std::string& device, Info& info)
    {
        std::string name = device.empty() ? DefaultDevice(direction) : device;
        struct Result
        {
            pa_threaded_mainloop* loop;
            Info* info;
        } result{loop_, &info};
        LoopLock lock(loop_);
        pa_operation* op;
        if (direction == Direction::Capture) {
            op = pa_context_get_source_info_by_name(
                context_, name.c_str(),
                [](pa_context*, const pa_source_info* i, int eol, void* user) {
                    auto* r = static_cast<Result*>(user);
                    if (eol == 0 && i) {
                        *r->info = {i->name, i->volume, i->mute != 0, true, i->index, {}, 0};
                        for (uint32_t p = 0; p < i->n_ports; ++p) {
                            if (i->ports[p] == i->active_port) {
                                r->info->activePort = p;
                            }
                            const char* text = i->ports[p]->description;
                            r->info->ports.push_back(
                                {i->ports[p]->name, text && *text ? text : i->ports[p]->name});
                        }
                    }
                    pa_threaded_mainloop_signal(r->loop, 0);
                },
                &result);
        } else {
            op = pa_context_get_sink_info_by_name(
                context_, name.c_str(),
                [](pa_context*, const pa_sink_info* i, int eol, void* user) {
                    auto* r = static_cast<Result*>(user);
                    if (eol == 0 && i) {
                        *r->info = {i->name, i->volume, i->mute != 0, true, i->index, {}, 0};
                    }
                    pa_threaded_mainloop_signal(r->loop, 0);
                },
                &result);
        }
        return Wait(op) && info.found;
    }

    void Notify(Direction direction, const std::string& device)
    {
        std::vector<std::function<void(Direction, const std::string&)>> handlers;
        {
            std::lock_guard lock(subscribersMutex_);
            for (auto& [id, handler] : subscribers_) {
                handlers.push_back(handler);
            }
        }
        for (auto& handler : handlers) {
            handler(direction, device);
        }
    }

    static void ContextState(pa_context*, void* user)
    {
        pa_threaded_mainloop_signal(static_cast<PulseBackend*>(user)->loop_, 0);
    }

    // A device changed, came or went. Changes are reported by name, which takes one more
    // question to the server; arrivals and removals with an empty name.
    static void ContextEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                             void* user)
    {
        auto* self = static_cast<PulseBackend*>(user);
        auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        Direction direction =
            facility == PA_SUBSCRIPTION_EVENT_SOURCE ? Direction::Capture : Direction::Playback;
        if (kind != PA_SUBSCRIPTION_EVENT_CHANGE) {
            self->Notify(direction, std::string());
            return;
        }
        pa_operation* op = nullptr;
        if (direction == Direction::Capture) {
            op = pa_context_get_source_info_by_index(
                context, index,
                [](pa_context*, const pa_source_info* i, int eol, void* u) {
                    if (eol == 0 && i) {
                        static_cast<PulseBackend*>(u)->Notify(Direction::Capture, i->name);
                    }
                },
                self);
        } else {
            op = pa_context_get_sink_info_by_index(
                context, index,
                [](pa_context*, const pa_sink_info* i, int eol, void* u) {
                    if (eol == 0 && i) {
                        static_cast<PulseBackend*>(u)->Notify(Direction::Playback, i->name);
                    }
                },
                self);
        }
        if (op) {
            pa_operation_unref(op);
        }
    }

    static void StreamState(pa_stream* stream, void* user)
    {
        auto* s = static_cast<PulseStreamState*>(user);
        pa_stream_state_t state = pa_stream_get_state(stream);
        if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && s->ready && !s->closing &&
            !s->failed) {
            s->failed = true;
            if (s->events.failed) {
                s->events.failed(state == PA_STREAM_FAILED
                                     ? std::string("the sound stream failed: ") +
                                           pa_strerror(pa_context_errno(pa_stream_get_context(stream)))
                                     : std::string("the sound device went away"));
            }
        }
        pa_threaded_mainloop_signal(s->loop, 0);
    }

    static void StreamRead(pa_stream* stream, size_t, void* user)
    {
        auto* s = static_cast<PulseStreamState*>(user);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
                return;
            }
            if (s->events.data) {
                if (data) {
                    s->events.data(static_cast<const uint8_t*>(data), bytes);
                } else {
                    // A hole in the recording is silence of that length.
                    std::vector<uint8_t> silence(bytes, s->format.bits == 8 ? 0x80 : 0);
                    s->events.data(silence.data(), silence.size());
                }
            }
            pa_stream_drop(stream);
        }
    }

    static void StreamWrite(pa_stream*, size_t requested, void* user)
    {
        PulseStream::Feed(static_cast<PulseStreamState*>(user), requested);
    }

private:
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex subscribersMutex_;
    std::map<int, std::function<void(Direction, const std::string&)>> subscribers_;
    int nextSubscriber_ = 1;
};

} // namespace

SoundBackend* PulseBackendInstance()
{
    static PulseBackend* backend = [] {
        auto* b = new PulseBackend;
        // A failed connection leaves its idle loop behind; the back end is not used then.
        return b->Connect() ? b : static_cast<PulseBackend*>(nullptr);
    }();
    return backend;
}

} // namespace Sound
