// The multimedia calls' window callbacks: recorded buffers arrive as MM_WIM_DATA, and a level
// or mute changed by another program of the desktop arrives as MM_MIXM_CONTROL_CHANGE.

#include "platform/vcl/Classes.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinMultimedia.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/SoundServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

struct Heard
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A hidden window that keeps the two multimedia messages and passes the rest to DefWindowProc. The
// handler captures this, so the object must stay where it was built; the destructor ends the
// window before the list goes away.
class MessageWindow
{
public:
    MessageWindow()
    {
        window = AllocateHWnd([this](TMessage& m) {
            if (m.Msg == MM_WIM_DATA || m.Msg == MM_MIXM_CONTROL_CHANGE) {
                heard.push_back({m.Msg, m.WParam, m.LParam});
                m.Result = 0;
                return;
            }
            m.Result = DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
        });
    }
    ~MessageWindow() { DeallocateHWnd(window); }
    // All three values must match. Entries are never removed, so a match may be older than the
    // step just taken.
    bool Has(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        for (const Heard& h : heard) {
            if (h.message == message && h.wParam == wParam && h.lParam == lParam) {
                return true;
            }
        }
        return false;
    }

    HWND window = nullptr;
    std::vector<Heard> heard;
};

// Cuts each character down to one char, so it suits ASCII names only.
std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; *text; ++text) {
        out.push_back(char(*text));
    }
    return out;
}

// The id of the mixer whose name is given, or -1.
int FindMixer(const std::string& name)
{
    for (UINT id = 0; id < mixerGetNumDevs(); ++id) {
        MIXERCAPSW caps{};
        // The whole name must match, so "Orbelle_Null" does not find "Monitor of Orbelle_Null".
        // Devices that refuse the query are passed over.
        if (mixerGetDevCapsW(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR && Narrow(caps.szPname) == name) {
            return int(id);
        }
    }
    return -1;
}

// The id of the control of the given type on the mixer's destination line.
DWORD DestinationControl(HMIXER mixer, DWORD type)
{
    MIXERLINEW line{};
    line.cbStruct = sizeof(line);
    line.dwDestination = 0;
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    EXPECT_EQ(MMSYSERR_NOERROR, mixerGetLineInfoW(object, &line, MIXER_OBJECTF_HMIXER));
    MIXERCONTROLW control{};
    MIXERLINECONTROLSW query{};
    query.cbStruct = sizeof(query);
    // The lookup takes two steps: the line query yields the line's id, and that id with the type
    // selects the one control asked for.
    query.dwLineID = line.dwLineID;
    query.dwControlType = type;
    query.cControls = 1;
    query.cbmxctrl = sizeof(control);
    query.pamxctrl = &control;
    EXPECT_EQ(MMSYSERR_NOERROR,
              mixerGetLineControlsW(object, &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE));
    return control.dwControlID;
}

TEST(MultimediaMessagesTest, RecordedBuffersArriveAtTheWindowAsWimData)
{
    // Set before waveInOpen, so that the test records from the fake backend and not from a real
    // device.
    setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    MessageWindow window;
    // Mono, 16 bits: 2 bytes a sample times 8000 samples a second makes the 16000 bytes a second
    // given here.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    HWAVEIN wave = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR,
              waveInOpen(&wave, 0, &format, reinterpret_cast<DWORD_PTR>(window.window), 0, CALLBACK_WINDOW));
    // 800 bytes are 400 samples, or 50 ms of sound.
    std::vector<char> memory(800);
    // The message identifies the buffer by this header's address, so header and memory must stay
    // in place until the header is unprepared.
    WAVEHDR header{};
    header.lpData = memory.data();
    header.dwBufferLength = DWORD(memory.size());
    ASSERT_EQ(MMSYSERR_NOERROR, waveInPrepareHeader(wave, &header, sizeof(header)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveInAddBuffer(wave, &header, sizeof(header)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(wave));
    ASSERT_TRUE(PumpUntil([&] {
        return window.Has(MM_WIM_DATA, reinterpret_cast<WPARAM>(wave), reinterpret_cast<LPARAM>(&header));
    }));
    EXPECT_EQ(800u, header.dwBytesRecorded);
    // Reset hands back whatever is still queued, since a header cannot be unprepared while the
    // device holds it, nor the device closed with buffers pending.
    EXPECT_EQ(MMSYSERR_NOERROR, waveInReset(wave));
    EXPECT_EQ(MMSYSERR_NOERROR, waveInUnprepareHeader(wave, &header, sizeof(header)));
    EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(wave));
}

TEST(MultimediaMessagesTest, PactlChangesArriveAsMixerControlChanges)
{
    TestSupport::SoundServer server;
    ORBELLE_REQUIRE_SOUND_SERVER(server);
    // Declared after the server, so the window is destroyed before the server is.
    MessageWindow window;
    int captureId = FindMixer("Monitor of Orbelle_Null");
    int playbackId = FindMixer("Orbelle_Null");
    ASSERT_GE(captureId, 0);
    ASSERT_GE(playbackId, 0);
    // Both mixers report to the same window; the handle in WParam tells whose control changed, and
    // LParam which one.
    HMIXER capture = nullptr, playback = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR,
              mixerOpen(&capture, UINT(captureId), reinterpret_cast<DWORD_PTR>(window.window), 0,
                        CALLBACK_WINDOW | MIXER_OBJECTF_MIXER));
    ASSERT_EQ(MMSYSERR_NOERROR,
              mixerOpen(&playback, UINT(playbackId), reinterpret_cast<DWORD_PTR>(window.window), 0,
                        CALLBACK_WINDOW | MIXER_OBJECTF_MIXER));
    DWORD captureMute = DestinationControl(capture, MIXERCONTROL_CONTROLTYPE_MUTE);
    DWORD playbackVolume = DestinationControl(playback, MIXERCONTROL_CONTROLTYPE_VOLUME);
    DWORD playbackMute = DestinationControl(playback, MIXERCONTROL_CONTROLTYPE_MUTE);

    ASSERT_EQ(0, server.Pactl({"set-source-mute", "orbelle_null.monitor", "1"}).exitCode);
    // The change is made by another program, so its notice arrives some time later and has to be
    // pumped for.
    ASSERT_TRUE(PumpUntil([&] {
        return window.Has(MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(capture), LPARAM(captureMute));
    })) << "a mute set with pactl did not reach the window";
    ASSERT_EQ(0, server.Pactl({"set-sink-volume", "orbelle_null", "40%"}).exitCode);
    ASSERT_TRUE(PumpUntil([&] {
        return window.Has(MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(playback), LPARAM(playbackVolume));
    })) << "a volume set with pactl did not reach the window";
    // Only what changed is reported: the sink's mute stayed as it was.
    EXPECT_FALSE(
        window.Has(MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(playback), LPARAM(playbackMute)));

    EXPECT_EQ(MMSYSERR_NOERROR, mixerClose(capture));
    EXPECT_EQ(MMSYSERR_NOERROR, mixerClose(playback));
}

} // namespace
