// The in-memory back end: a clock thread moves sound through the streams in real time.

#include "platform/sound/FakeSound.h"

#include "platform/sound/SoundBackendChoice.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace Sound {
namespace {

using Clock = std::chrono::steady_clock;

// The state of one stream, shared by the FakeStream its user holds, the world's list and the calls
// a clock pass has collected. The world's mutex guards the changing fields, while callMutex is
// only taken to run an event or to wait for one.
struct FakeStreamState
{
    Direction direction;
    std::string device;
    SoundFormat format;
    StreamEvents events;
    bool running = false;
    // Set when the stream is destroyed or its device is removed, and never cleared. A dead stream
    // refuses Start and Write, and the clock passes over it.
    bool dead = false;
    Clock::time_point start;
    // Whole frames moved since start. Each pass subtracts it from the frames that should have
    // moved by now, so start and framesMoved must be reset together.
    uint64_t framesMoved = 0;
    std::deque<uint8_t> queue; // playback: written; capture: fed or monitored, not yet recorded
    uint32_t streamVolume = 65535;
    std::mutex callMutex; // held while an event of this stream runs
};

struct FakeDevice
{
    std::string name;
    DeviceLevel level{65535, false};
    // Bytes taken from the streams' queues, counted before volume and mute, so a muted device
    // still counts up.
    uint64_t played = 0;
};

struct FakeWorld
{
    std::mutex mutex;
    // Indexed by int(Direction), so the two directions must have the values 0 and 1. The maps are
    // sorted by id, which also settles the order of Devices and so the default device.
    std::map<std::string, FakeDevice> devices[2];
    std::vector<std::shared_ptr<FakeStreamState>> streams;
    std::map<int, std::function<void(Direction, const std::string&)>> subscribers;
    int nextSubscriber = 1;
    // Notes and failures wait here until the next clock pass, so subscribers and failed events run
    // on the clock thread and not inside the call that caused them.
    std::vector<std::pair<Direction, std::string>> pendingNotes;
    std::vector<std::pair<std::shared_ptr<FakeStreamState>, std::string>> pendingFailures;
    bool clockRunning = false;
};

// The world is created on first use and never deleted, because the detached clock thread goes on
// using it until the process ends.
FakeWorld& World()
{
    static auto* world = [] {
        auto* w = new FakeWorld;
        w->devices[int(Direction::Playback)]["fake-sink"].name = "Fake Output";
        w->devices[int(Direction::Capture)]["fake-sink.monitor"].name = "Monitor of Fake Output";
        w->devices[int(Direction::Capture)]["fake-mic"].name = "Fake Microphone";
        return w;
    }();
    return *world;
}

std::map<std::string, FakeDevice>& DevicesOf(FakeWorld& w, Direction d)
{
    return w.devices[int(d)];
}

// Appends played sound to a monitor's queue. Volumes multiply as fractions of 65535: a device at
// 32768 and a stream at 65535 give a gain of about 0.5, so a sample of 1000 becomes 500.
void ScaleInto(std::deque<uint8_t>& out, const uint8_t* data, size_t bytes, const SoundFormat& format,
               const DeviceLevel& level, uint32_t streamVolume)
{
    double gain = level.mute ? 0.0 : (level.volume / 65535.0) * (streamVolume / 65535.0);
    if (format.bits != 16 || gain == 1.0) {
        if (gain == 0.0) {
            // Silence is the middle value 0x80 for unsigned 8-bit samples and zero for the wider
            // signed ones.
            out.insert(out.end(), bytes, format.bits == 8 ? 0x80 : 0);
        } else {
            out.insert(out.end(), data, data + bytes);
        }
        return;
    }
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        int16_t s;
        // Copying through memcpy avoids reading a 16-bit value from a byte address that may not be
        // aligned for it.
        std::memcpy(&s, data + i, 2);
        // Both volumes are capped at 65535 where they are set, so the gain is at most 1 and the
        // product fits in 16 bits.
        s = int16_t(s * gain);
        uint8_t b[2];
        std::memcpy(b, &s, 2);
        out.push_back(b[0]);
        out.push_back(b[1]);
    }
}

// One pass of the clock: playback streams play what is due, monitors record it, capture
// streams deliver what is due. Events run after the world's lock is released.
void Tick()
{
    FakeWorld& w = World();
    struct Call
    {
        // Holding the shared pointer keeps the state and its mutex alive even if the stream's
        // owner destroys it before the event runs.
        std::shared_ptr<FakeStreamState> stream;
        std::vector<uint8_t> data;
        size_t played = 0;
        std::string failure;
    };
    std::vector<Call> calls;
    std::vector<std::pair<Direction, std::string>> notes;
    std::vector<std::function<void(Direction, const std::string&)>> handlers;
    {
        std::lock_guard lock(w.mutex);
        // Read under the lock: start times are also set under it, so none is later than now and
        // the elapsed time can't be negative.
        Clock::time_point now = Clock::now();
        for (auto& [stream, reason] : w.pendingFailures) {
            calls.push_back({stream, {}, 0, reason});
        }
        w.pendingFailures.clear();
        for (auto& s : w.streams) {
            if (s->dead || !s->running || s->direction != Direction::Playback) {
                continue;
            }
            double seconds = std::chrono::duration<double>(now - s->start).count();
            // Counting from start instead of from the last pass carries fractions over and evens
            // out late wake-ups. At 44100 Hz, 5 ms gives 220 frames and 10 ms gives 441, so the
            // second pass moves 221.
            uint64_t due = uint64_t(seconds * s->format.rate) - s->framesMoved;
            size_t bytes = std::min<size_t>(due * s->format.FrameBytes(), s->queue.size());
            // Write accepts any byte count, so the queue may end in part of a frame; that part
            // stays until the rest arrives.
            bytes -= bytes % s->format.FrameBytes();
            if (s->queue.empty()) {
                // An underrun: the clock restarts when sound is written again.
                s->start = now;
                s->framesMoved = 0;
                continue;
            }
            s->framesMoved += bytes / s->format.FrameBytes();
            if (bytes == 0) {
                continue;
            }
            std::vector<uint8_t> played(s->queue.begin(), s->queue.begin() + bytes);
            s->queue.erase(s->queue.begin(), s->queue.begin() + bytes);
            // RemoveDevice marks a device's streams dead under this same lock, so the entry exists
            // here and the lookup adds no new one.
            auto& device = DevicesOf(w, Direction::Playback)[s->device];
            device.played += bytes;
            for (auto& m : w.streams) {
                // A monitor only receives sound in exactly its own format, since nothing here
                // converts; with another format it delivers silence. A monitor that isn't running
                // misses what is played meanwhile.
                if (!m->dead && m->direction == Direction::Capture && m->device == s->device + ".monitor" &&
                    m->running && m->format.rate == s->format.rate &&
                    m->format.channels == s->format.channels && m->format.bits == s->format.bits) {
                    ScaleInto(m->queue, played.data(), played.size(), s->format, device.level,
                              s->streamVolume);
                }
            }
            calls.push_back({s, {}, bytes, {}});
        }
        // Capture comes after playback so that monitors can deliver in this pass what was played
        // in it.
        for (auto& s : w.streams) {
            if (s->dead || !s->running || s->direction != Direction::Capture) {
                continue;
            }
            double seconds = std::chrono::duration<double>(now - s->start).count();
            uint64_t due = uint64_t(seconds * s->format.rate) - s->framesMoved;
            if (due == 0) {
                continue;
            }
            s->framesMoved += due;
            size_t bytes = due * s->format.FrameBytes();
            // Capture keeps real time even with nothing queued: the buffer starts as silence and
            // queued bytes overwrite its beginning. With 440 bytes due and 100 queued, 340 bytes
            // of silence follow.
            std::vector<uint8_t> data(bytes, s->format.bits == 8 ? 0x80 : 0);
            size_t take = std::min(bytes, s->queue.size());
            std::copy(s->queue.begin(), s->queue.begin() + take, data.begin());
            s->queue.erase(s->queue.begin(), s->queue.begin() + take);
            auto& level = DevicesOf(w, Direction::Capture)[s->device].level;
            // Mute is applied after the bytes have left the queue, so sound that arrived while
            // muted is dropped, not heard later.
            if (level.mute) {
                std::fill(data.begin(), data.end(), s->format.bits == 8 ? 0x80 : 0);
            }
            calls.push_back({s, std::move(data), 0, {}});
        }
        // The notes are taken even when nobody subscribes, so a later subscriber doesn't hear of
        // changes from earlier passes.
        notes.swap(w.pendingNotes);
        for (auto& [id, handler] : w.subscribers) {
            // Handlers are copied so that they can run without the world's lock, which lets them
            // call back into the back end.
            handlers.push_back(handler);
        }
    }
    for (auto& call : calls) {
        std::lock_guard callLock(call.stream->callMutex);
        // Failures are tested before dead, because RemoveDevice has already marked the stream dead
        // when it queues the failure.
        if (!call.failure.empty()) {
            if (call.stream->events.failed) {
                call.stream->events.failed(call.failure);
            }
        } else if (call.stream->dead) {
            continue;
        } else if (!call.data.empty() && call.stream->events.data) {
            call.stream->events.data(call.data.data(), call.data.size());
        } else if (call.played != 0 && call.stream->events.played) {
            call.stream->events.played(call.played);
        }
    }
    for (auto& [direction, device] : notes) {
        for (auto& handler : handlers) {
            handler(direction, device);
        }
    }
}

// The caller must hold the world's mutex, which guards clockRunning and so keeps it to one thread.
// The new thread's first pass waits for that mutex too.
void EnsureClock(FakeWorld& w)
{
    if (w.clockRunning) {
        return;
    }
    w.clockRunning = true;
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Tick();
        }
    }).detach();
}

class FakeStream final : public SoundStream
{
public:
    explicit FakeStream(std::shared_ptr<FakeStreamState> state) : state_(std::move(state)) {}
    // Marks the stream dead first and waits for its event second, with the world's lock released
    // in between, since the running event may need that lock. An event must not destroy its own
    // stream: its thread already holds callMutex.
    ~FakeStream() override
    {
        FakeWorld& w = World();
        {
            std::lock_guard lock(w.mutex);
            state_->dead = true;
            std::erase(w.streams, state_);
        }
        // Waits for an event of this stream that is running now.
        std::lock_guard callLock(state_->callMutex);
    }
    bool Start() override
    {
        std::lock_guard lock(World().mutex);
        if (state_->dead) {
            return false;
        }
        // Starting a running stream changes nothing. After a Stop the clock begins anew, so the
        // time spent stopped isn't made up with a burst of sound.
        if (!state_->running) {
            state_->running = true;
            state_->start = Clock::now();
            state_->framesMoved = 0;
        }
        return true;
    }
    void Stop() override
    {
        // The queue is kept, so a later Start goes on with the sound that was left.
        std::lock_guard lock(World().mutex);
        state_->running = false;
    }
    bool Write(const uint8_t* data, size_t bytes) override
    {
        std::lock_guard lock(World().mutex);
        if (state_->dead || state_->direction != Direction::Playback) {
            return false;
        }
        // Restarts the clock for the first sound after a gap. Otherwise a stream idle for a second
        // would owe a second of frames and swallow the new sound at once. Writing before Start is
        // allowed and just fills the queue.
        if (state_->queue.empty()) {
            state_->start = Clock::now();
            state_->framesMoved = 0;
        }
        state_->queue.insert(state_->queue.end(), data, data + bytes);
        return true;
    }
    void Flush() override
    {
        std::lock_guard lock(World().mutex);
        state_->queue.clear();
    }
    void SetStreamVolume(uint32_t volume) override
    {
        std::lock_guard lock(World().mutex);
        // The volume is applied when sound is played, so it also affects what is already queued.
        state_->streamVolume = std::min<uint32_t>(volume, 65535);
    }

private:
    std::shared_ptr<FakeStreamState> state_;
};

class FakeBackend final : public SoundBackend
{
public:
    std::string Name() const override { return "fake"; }
    std::vector<SoundDevice> Devices(Direction direction) override
    {
        FakeWorld& w = World();
        std::lock_guard lock(w.mutex);
        std::vector<SoundDevice> devices;
        for (auto& [id, device] : DevicesOf(w, direction)) {
            devices.push_back({id, device.name, id.ends_with(".monitor")});
        }
        // The microphone first, as a desktop lists its real input before the monitors.
        std::stable_partition(devices.begin(), devices.end(),
                              [](const SoundDevice& d) { return !d.monitor; });
        return devices;
    }
    std::string DefaultDevice(Direction direction) override
    {
        // The default is the first device by id that isn't a monitor, so it can change: adding a
        // playback device "a-sink" puts it ahead of "fake-sink".
        auto devices = Devices(direction);
        return devices.empty() ? std::string() : devices.front().id;
    }
    std::unique_ptr<SoundStream> Open(Direction direction, const std::string& device,
                                      const SoundFormat& format, StreamEvents events,
                                      std::string& error) override
    {
        // Resolved before locking, because DefaultDevice takes the same mutex, which can't be
        // locked twice by one thread. The lookup below then checks the id under the lock, in case
        // the device has gone meanwhile.
        std::string id = device.empty() ? DefaultDevice(direction) : device;
        FakeWorld& w = World();
        std::lock_guard lock(w.mutex);
        if (!DevicesOf(w, direction).contains(id)) {
            error = "no such sound device: " + id;
            return nullptr;
        }
        // Tick takes remainders by the frame size and sizes its buffers from the rate, so formats
        // it can't work with are turned away here.
        if (format.channels == 0 || format.rate == 0 ||
            (format.bits != 8 && format.bits != 16 && format.bits != 32)) {
            error = "unsupported sound format";
            return nullptr;
        }
        auto state = std::make_shared<FakeStreamState>();
        state->direction = direction;
        state->device = id;
        state->format = format;
        state->events = std::move(events);
        w.streams.push_back(state);
        EnsureClock(w);
        return std::make_unique<FakeStream>(state);
    }
    bool GetLevel(Direction direction, const std::string& device, DeviceLevel& level) override
    {
        std::string id = device.empty() ? DefaultDevice(direction) : device;
        FakeWorld& w = World();
        std::lock_guard lock(w.mutex);
        auto it = DevicesOf(w, direction).find(id);
        if (it == DevicesOf(w, direction).end()) {
            return false;
        }
        level = it->second.level;
        return true;
    }
    bool SetLevel(Direction direction, const std::string& device, const DeviceLevel& level) override
    {
        std::string id = device.empty() ? DefaultDevice(direction) : device;
        FakeWorld& w = World();
        std::lock_guard lock(w.mutex);
        auto it = DevicesOf(w, direction).find(id);
        if (it == DevicesOf(w, direction).end()) {
            return false;
        }
        // Capped before comparing, so setting 70000 on a device already at 65535 counts as no
        // change and sends no note.
        DeviceLevel next{std::min<uint32_t>(level.volume, 65535), level.mute};
        if (next.volume != it->second.level.volume || next.mute != it->second.level.mute) {
            it->second.level = next;
            w.pendingNotes.emplace_back(direction, id);
            EnsureClock(w);
        }
        return true;
    }
    int Subscribe(std::function<void(Direction, const std::string&)> handler) override
    {
        FakeWorld& w = World();
        std::lock_guard lock(w.mutex);
        int id = w.nextSubscriber++;
        w.subscribers[id] = std::move(handler);
        EnsureClock(w);
        return id;
    }
    void Unsubscribe(int id) override
    {
        FakeWorld& w = World();
        std::lock_guard lock(w.mutex);
        w.subscribers.erase(id);
    }
};

} // namespace

SoundBackend& FakeBackendInstance()
{
    static auto* backend = new FakeBackend;
    return *backend;
}

namespace Fake {

void Feed(const std::string& device, const uint8_t* data, size_t bytes)
{
    FakeWorld& w = World();
    std::lock_guard lock(w.mutex);
    for (auto& s : w.streams) {
        // The id must match exactly, with no fallback to the default device. A stream that isn't
        // running is fed too and delivers the bytes once started.
        if (!s->dead && s->direction == Direction::Capture && s->device == device) {
            s->queue.insert(s->queue.end(), data, data + bytes);
        }
    }
}

void AddDevice(Direction direction, const std::string& id, const std::string& name)
{
    FakeWorld& w = World();
    std::lock_guard lock(w.mutex);
    // An existing id is only renamed and keeps its level and its count of played bytes.
    DevicesOf(w, direction)[id].name = name;
    if (direction == Direction::Playback) {
        DevicesOf(w, Direction::Capture)[id + ".monitor"].name = "Monitor of " + name;
    }
    // This note names no device, unlike the one from SetLevel, which carries the id of the device
    // that changed.
    w.pendingNotes.emplace_back(direction, std::string());
    EnsureClock(w);
}

void RemoveDevice(Direction direction, const std::string& id)
{
    FakeWorld& w = World();
    std::lock_guard lock(w.mutex);
    auto drop = [&](Direction d, const std::string& name) {
        DevicesOf(w, d).erase(name);
        for (auto& s : w.streams) {
            if (!s->dead && s->direction == d && s->device == name) {
                // The stream stays in the world's list until its owner destroys it. Adding the
                // device again doesn't revive it; a new one must be opened.
                s->dead = true;
                w.pendingFailures.emplace_back(s, "the sound device " + name + " was removed");
            }
        }
    };
    drop(direction, id);
    // A playback device takes its monitor with it, so streams recording that monitor fail as well.
    if (direction == Direction::Playback) {
        drop(Direction::Capture, id + ".monitor");
    }
    w.pendingNotes.emplace_back(direction, std::string());
    EnsureClock(w);
}

uint64_t PlayedBytes(const std::string& device)
{
    FakeWorld& w = World();
    std::lock_guard lock(w.mutex);
    auto it = DevicesOf(w, Direction::Playback).find(device);
    return it == DevicesOf(w, Direction::Playback).end() ? 0 : it->second.played;
}

} // namespace Fake
} // namespace Sound
