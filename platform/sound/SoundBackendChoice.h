#pragma once

// The back ends behind Backend(); private to this folder.

#include "platform/sound/SoundBackend.h"

namespace Sound {

SoundBackend& FakeBackendInstance();
// Null when no PulseAudio server answers.
SoundBackend* PulseBackendInstance();
SoundBackend& AlsaBackendInstance();

} // namespace Sound
