#pragma once

// The in-memory back end for tests (ORBELLE_SOUND_BACKEND=fake). It has one playback device
// "fake-sink", its monitor "fake-sink.monitor" and a microphone "fake-mic". Playback devices
// consume sound in real time, and what they play is recorded by their monitor; the microphone
// records what the test feeds it, silence otherwise. Devices can be added and removed while
// streams run.

#include "platform/sound/Export.h"
#include "platform/sound/SoundBackend.h"

namespace Sound::Fake {

// Queues bytes for the capture device to record next (in the format its streams use).
SOUND_API void Feed(const std::string& device, const uint8_t* data, size_t bytes);
// Adds a device; a playback device gets its monitor "<id>.monitor" too.
SOUND_API void AddDevice(Direction direction, const std::string& id, const std::string& name);
// Removes a device (and a playback device's monitor): its streams fail.
SOUND_API void RemoveDevice(Direction direction, const std::string& id);
// Bytes played so far by a playback device.
SOUND_API uint64_t PlayedBytes(const std::string& device);

} // namespace Sound::Fake
