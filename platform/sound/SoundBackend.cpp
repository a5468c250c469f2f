// The choice of the process's back end.

#include "platform/sound/SoundBackend.h"

#include "platform/sound/SoundBackendChoice.h"

#include <cstdlib>
#include <string>

namespace Sound {

SoundBackend& Backend()
{
    static SoundBackend* backend = [] {
        const char* forced = std::getenv("ORBELLE_SOUND_BACKEND");
        std::string choice = forced ? forced : "";
        if (choice == "fake") {
            return &FakeBackendInstance();
        }
        if (choice == "alsa") {
            return &AlsaBackendInstance();
        }
        if (SoundBackend* pulse = PulseBackendInstance()) {
            return pulse;
        }
        return &AlsaBackendInstance();
    }();
    return *backend;
}

} // namespace Sound
