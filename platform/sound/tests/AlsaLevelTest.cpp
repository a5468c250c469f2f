// The ALSA back end's level notifications, on a card made for the test: a control plug-in whose
// levels live in a file, so that every mixer opened on it, in this process or another, sees the
// same values and gets control events when they change, as from a sound card's driver.

#include "platform/sound/SoundBackend.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Sound::Direction;

// A mixer of the "default" card of its own, as another program holds one.
class OtherMixer
{
public:
    OtherMixer()
    {
        if (snd_mixer_open(&mixer_, 0) < 0 || snd_mixer_attach(mixer_, "default") < 0 ||
            snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 || snd_mixer_load(mixer_) < 0) {
            ADD_FAILURE() << "the test card cannot be opened";
        }
    }
    ~OtherMixer() { snd_mixer_close(mixer_); }

    snd_mixer_elem_t* Element(const char* name)
    {
        snd_mixer_selem_id_t* id;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, name);
        return snd_mixer_find_selem(mixer_, id);
    }

private:
    snd_mixer_t* mixer_ = nullptr;
};

class AlsaLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(scratch_.Path() / "asound.conf")
            << "ctl_type.orbelle_test_levels { lib \"" ORBELLE_TEST_LEVELS_PLUGIN "\" }\n"
            << "ctl.default { type orbelle_test_levels file \"" << (scratch_.Path() / "levels").string()
            << "\" }\n";
        setenv("ALSA_CONFIG_PATH", (scratch_.Path() / "asound.conf").c_str(), 1);
        setenv("ORBELLE_SOUND_BACKEND", "alsa", 1);
        if (Sound::Backend().Name() != "alsa") {
            GTEST_SKIP() << "another back end was chosen earlier in this process";
        }
    }

    std::vector<std::pair<Direction, std::string>> Heard()
    {
        std::lock_guard lock(lock_);
        return heard_;
    }

    int Subscribe()
    {
        return Sound::Backend().Subscribe([this](Direction direction, const std::string& device) {
            std::lock_guard lock(lock_);
            heard_.emplace_back(direction, device);
        });
    }

    bool HeardOf(Direction direction)
    {
        for (const auto& [d, device] : Heard()) {
            if (d == direction && device == "default") {
                return true;
            }
        }
        return false;
    }

    TestSupport::ScratchFolder scratch_{"alsa-levels"};
    std::mutex lock_;
    std::vector<std::pair<Direction, std::string>> heard_;
};

TEST_F(AlsaLevelTest, LevelsAndSwitchesSetByAnotherMixerAreReported)
{
    Sound::SoundBackend& backend = Sound::Backend();
    const int id = Subscribe();
    OtherMixer other;
    snd_mixer_elem_t* master = other.Element("Master");
    snd_mixer_elem_t* capture = other.Element("Capture");
    ASSERT_NE(master, nullptr);
    ASSERT_NE(capture, nullptr);

    struct Case
    {
        const char* what;
        Direction direction;
        std::function<void()> change;
        Sound::DeviceLevel expected;
    };
    const std::vector<Case> cases = {
        {"playback volume",
         Direction::Playback,
         [&] { snd_mixer_selem_set_playback_volume_all(master, 30); },
         {30 * 65535 / 100, false}},
        {"playback switch",
         Direction::Playback,
         [&] { snd_mixer_selem_set_playback_switch_all(master, 0); },
         {30 * 65535 / 100, true}},
        {"capture volume",
         Direction::Capture,
         [&] { snd_mixer_selem_set_capture_volume_all(capture, 80); },
         {80 * 65535 / 100, false}},
        {"capture switch",
         Direction::Capture,
         [&] { snd_mixer_selem_set_capture_switch_all(capture, 0); },
         {80 * 65535 / 100, true}},
    };
    for (const Case& c : cases) {
        {
            std::lock_guard lock(lock_);
            heard_.clear();
        }
        c.change();
        EXPECT_TRUE(TestSupport::WaitFor([&] { return HeardOf(c.direction); })) << c.what;
        Sound::DeviceLevel level;
        ASSERT_TRUE(backend.GetLevel(c.direction, "default", level)) << c.what;
        EXPECT_EQ(level.volume, c.expected.volume) << c.what;
        EXPECT_EQ(level.mute, c.expected.mute) << c.what;
    }

    // After the last subscriber has gone nothing is reported, and a new one is heard again.
    backend.Unsubscribe(id);
    {
        std::lock_guard lock(lock_);
        heard_.clear();
    }
    snd_mixer_selem_set_playback_volume_all(master, 60);
    Sound::DeviceLevel level;
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        return backend.GetLevel(Direction::Playback, "default", level) && level.volume == 60 * 65535 / 100;
    }));
    const int again = Subscribe();
    EXPECT_TRUE(Heard().empty()) << "a change made before subscribing";
    snd_mixer_selem_set_playback_volume_all(master, 70);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return HeardOf(Direction::Playback); }));
    backend.Unsubscribe(again);
}

// The capture-source control of the card, in the two forms the mixer makes of it: an enumerated
// element ("Input Source") and, of a control named "Capture Source", one element per item whose
// capture switches exclude each other. The choice is kept by the card (the plug-in's file) and
// read back by a mixer of its own.
TEST_F(AlsaLevelTest, TheCaptureSourceIsListedAndSwitchedOnTheCard)
{
    Sound::SoundBackend& backend = Sound::Backend();
    for (const char* control : {"Input Source", "Capture Source"}) {
        const auto config = scratch_.Path() / (std::to_string(control[0]) + ".conf");
        const auto levels = scratch_.Path() / (std::to_string(control[0]) + ".levels");
        std::ofstream(config) << "ctl_type.orbelle_test_levels { lib \"" ORBELLE_TEST_LEVELS_PLUGIN "\" }\n"
                              << "ctl.default { type orbelle_test_levels file \"" << levels.string()
                              << "\" source \"" << control << "\" }\n";
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);

        size_t active = 99;
        auto sources = backend.Sources("default", active);
        ASSERT_EQ(sources.size(), 3u) << control;
        EXPECT_EQ(sources[0].name, "Mic") << control;
        EXPECT_EQ(sources[1].name, "Line") << control;
        EXPECT_EQ(sources[2].name, "CD") << control;
        EXPECT_EQ(active, 0u) << control;

        for (size_t choice : {size_t(2), size_t(1)}) {
            ASSERT_TRUE(backend.SelectSource("default", choice)) << control;
            std::ifstream in(levels);
            long values[5] = {};
            for (long& v : values) {
                in >> v;
            }
            EXPECT_EQ(values[4], long(choice)) << control << ": the card holds the choice";
            backend.Sources("default", active);
            EXPECT_EQ(active, choice) << control;
        }
        EXPECT_FALSE(backend.SelectSource("default", 3)) << control << ": no such source";
        backend.Sources("default", active);
        EXPECT_EQ(active, 1u) << control << ": a refused choice changes nothing";
    }
}

} // namespace
