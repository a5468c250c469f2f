#pragma once

// One interface over the sound server: devices, capture and playback streams, and the level
// and mute of every device with change notifications. The PulseAudio client is the normal back
// end (PipeWire desktops serve it as well), ALSA the fallback when no server answers, and an
// in-memory back end stands in for both in tests. Plain C++ only: callers never see a sound
// library's header.

#include "platform/sound/Export.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Sound {

enum class Direction
{
    Capture,
    Playback
};

// Interleaved signed 16-bit, unsigned 8-bit or signed 32-bit little-endian PCM.
struct SoundFormat
{
    uint32_t rate = 44100;
    uint16_t channels = 2;
    uint16_t bits = 16;

    size_t FrameBytes() const { return size_t(channels) * bits / 8; }
    size_t BytesPerSecond() const { return FrameBytes() * rate; }
};

struct SoundDevice
{
    std::string id;       // the back end's name of the device, stable while it exists
    std::string name;     // the text shown to users
    bool monitor = false; // a capture device that records what a playback device plays
};

// One input source of a recording device: a port of the sound server's source, an item of the
// card's capture-source control.
struct InputSource
{
    std::string id;   // the back end's name of the source
    std::string name; // the text shown to users
};

// Level 0..65535 (the loudest channel), as the mixer calls show it.
struct DeviceLevel
{
    uint32_t volume = 0;
    bool mute = false;
};

// The events of one stream. They run on a thread of the back end; a handler must not call back
// into the stream that raised it (queue the work instead).
struct StreamEvents
{
    // Capture: recorded bytes, whole frames.
    std::function<void(const uint8_t* data, size_t bytes)> data;
    // Playback: this many more of the written bytes have been played.
    std::function<void(size_t bytes)> played;
    // The device went away or the server failed: the stream is dead and says nothing further.
    std::function<void(const std::string& reason)> failed;
};

class SoundStream
{
public:
    virtual ~SoundStream() = default;
    // Capture: recording starts; playback: written sound starts to play.
    virtual bool Start() = 0;
    // Holds recording or playback; Start resumes it.
    virtual void Stop() = 0;
    // Playback only: queues bytes (whole frames) to play after what is queued.
    virtual bool Write(const uint8_t* data, size_t bytes) = 0;
    // Playback only: drops what is queued and not yet played; capture: drops recorded bytes
    // that were not yet delivered.
    virtual void Flush() = 0;
    // Playback only: the level of this stream alone (0..65535, 65535 = unchanged).
    virtual void SetStreamVolume(uint32_t volume) = 0;
};

class SoundBackend
{
public:
    virtual ~SoundBackend() = default;
    virtual std::string Name() const = 0;
    virtual std::vector<SoundDevice> Devices(Direction direction) = 0;
    // The id of the device that sound goes to or comes from when none is named.
    virtual std::string DefaultDevice(Direction direction) = 0;
    // An empty device id means the default device. Returns null with a reason on failure.
    virtual std::unique_ptr<SoundStream> Open(Direction direction, const std::string& device,
                                              const SoundFormat& format, StreamEvents events,
                                              std::string& error) = 0;
    virtual bool GetLevel(Direction direction, const std::string& device, DeviceLevel& level) = 0;
    virtual bool SetLevel(Direction direction, const std::string& device, const DeviceLevel& level) = 0;
    // The input sources of a capture device among which it records from one, and the index of
    // that one in `active`. Empty when the device offers no choice (it is its own one source).
    virtual std::vector<InputSource> Sources(const std::string& device, size_t& active);
    // Makes the source at `index` of Sources the one the device records from. A device without
    // a choice accepts only index 0.
    virtual bool SelectSource(const std::string& device, size_t index);
    // Runs the handler, on a thread of the back end, after a device's level or mute changed
    // or a device came or went (device empty then). Returns an id for Unsubscribe.
    virtual int Subscribe(std::function<void(Direction direction, const std::string& device)> handler) = 0;
    virtual void Unsubscribe(int id) = 0;
};

// The process's back end, chosen at first use: ORBELLE_SOUND_BACKEND ("pulse", "alsa", "fake")
// forces one; otherwise the PulseAudio client when a server answers, else ALSA.
SOUND_API SoundBackend& Backend();

} // namespace Sound
