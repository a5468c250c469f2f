// The choice of the process's back end.

#include "platform/sound/SoundBackend.h"

#include "platform/sound/SoundBackendChoice.h"

#include <cstdlib>
#include <string>

namespace Sound {

std::vector<InputSource> SoundBackend::Sources(const std::string&, size_t& active)
{
    active = 0;
    return {};
}

bool SoundBackend::SelectSource(const std::string& device, size_t index)
{
    size_t active = 0;
    return index == 0 && Sources(device, active).empty();
}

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
