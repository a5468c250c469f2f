// The multimedia calls over the test back end: timers against the monotonic clock, capture and
// playback buffers in order, devices that go away, and the mixer's lines and controls as the
// grabber walks them.

#include "platform/win/WinMultimedia.h"
#include "platform/win/tests/WaveTestDevices.h"

#include "platform/sound/FakeSound.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using TestSupport::WaitFor;
using namespace WaveTest;

// Buffers that came back through the callback, in arrival order.
struct Returned
{
    std::mutex mutex;
    std::vector<WAVEHDR*> headers;
    std::vector<UINT> messages;
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return headers.size();
    }
};

void CALLBACK WaveCallback(void*, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    auto* r = reinterpret_cast<Returned*>(instance);
    std::lock_guard lock(r->mutex);
    r->messages.push_back(message);
    if (message == WIM_DATA || message == WOM_DONE) {
        r->headers.push_back(reinterpret_cast<WAVEHDR*>(param1));
    }
}

// A set of prepared buffers owned by the test.
struct Buffers
{
    std::vector<std::vector<char>> memory;
    std::vector<WAVEHDR> headers;
    Buffers(size_t count, size_t bytes) : memory(count, std::vector<char>(bytes)), headers(count)
    {
        for (size_t i = 0; i < count; ++i) {
            headers[i] = {};
            headers[i].lpData = memory[i].data();
            headers[i].dwBufferLength = DWORD(bytes);
            headers[i].dwUser = i;
        }
    }
};

// How long the calling thread has been ready to run without running (waiting on a run queue)
// since it started, in milliseconds, from the kernel's scheduler statistics; -1 when the kernel
// keeps none. What a busy machine adds to a timer thread's ticks is this waiting: the bounds below
// grow by it, so they hold on a machine of any load and stay tight on a quiet one.
double RunQueueWaitMs()
{
    std::ifstream in("/proc/thread-self/schedstat");
    unsigned long long onCpu = 0, waited = 0;
    if (!(in >> onCpu >> waited)) {
        return -1;
    }
    return double(waited) / 1e6;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

TEST(MultimediaTimerTest, PeriodicTimerKeepsItsPeriodAgainstTheMonotonicClock)
{
    TIMECAPS caps{};
    ASSERT_EQ(TIMERR_NOERROR, timeGetDevCaps(&caps, sizeof(caps)));
    ASSERT_LE(caps.wPeriodMin, 1u);
    UINT period = std::min(caps.wPeriodMin, caps.wPeriodMax);
    ASSERT_EQ(TIMERR_NOERROR, timeBeginPeriod(period));

    // Each tick: when it came, and how long the timer's thread had waited for a processor by then.
    struct Ticks
    {
        std::mutex mutex;
        std::vector<Clock::time_point> at;
        std::vector<double> waited;
    } ticks;
    constexpr double kPeriod = 10.0;
    const auto before = Clock::now();
    UINT id = timeSetEvent(
        10, period,
        [](UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
            auto* t = reinterpret_cast<Ticks*>(user);
            auto now = Clock::now();
            double waited = RunQueueWaitMs();
            std::lock_guard lock(t->mutex);
            t->at.push_back(now);
            t->waited.push_back(waited);
        },
        reinterpret_cast<DWORD_PTR>(&ticks), TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    ASSERT_NE(0u, id);
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard lock(ticks.mutex);
            return ticks.at.size() >= 51;
        },
        60000ms));
    ASSERT_EQ(TIMERR_NOERROR, timeKillEvent(id));
    size_t afterKill;
    {
        std::lock_guard lock(ticks.mutex);
        afterKill = ticks.at.size();
    }
    std::this_thread::sleep_for(40ms);
    {
        std::lock_guard lock(ticks.mutex);
        EXPECT_EQ(afterKill, ticks.at.size()) << "ticks after timeKillEvent";
        // Never early: the timer started after `before`, and its n-th tick falls due n periods
        // after its start at the soonest, however the machine held it back.
        for (size_t i = 0; i <= 50; ++i) {
            EXPECT_GE(Ms(ticks.at[i] - before), kPeriod * double(i + 1)) << "tick " << i << " came early";
        }
        const bool measured = ticks.waited[50] >= 0;
        if (!measured) {
            std::cout << "no scheduler statistics (/proc/thread-self/schedstat): the ticks' lateness is not "
                         "checked\n";
        } else {
            // Absolute deadlines: 50 periods take 500 ms however late single ticks were. A tick
            // comes late by the time its thread waited for a processor (and a few microseconds
            // of waking); a tick that overran skips to the next deadline, which costs at most a
            // period more than the waiting that made it overrun. So the span of 50 periods grows
            // past 500 ms by at most three times the waiting, plus a floor for what the statistics
            // do not see (interrupts, a virtual machine's host): a period 10 % too long, or
            // deadlines taken from each tick instead of from the start, still fail on a quiet
            // machine.
            double total = Ms(ticks.at[50] - ticks.at[0]);
            double waited = ticks.waited[50];
            EXPECT_LE(total, 50 * kPeriod + 3 * waited + 50.0)
                << "waited for a processor " << waited << " ms";
            // Each gap is a period, longer by what its tick waited, shorter by what the tick
            // before it waited; 5 ms beyond that is off.
            int late = 0;
            for (size_t i = 1; i <= 50; ++i) {
                double gap = Ms(ticks.at[i] - ticks.at[i - 1]);
                double heldThis = ticks.waited[i] - ticks.waited[i - 1];
                double heldBefore = i >= 2 ? ticks.waited[i - 1] - ticks.waited[i - 2] : ticks.waited[0];
                late += gap > kPeriod + heldThis + 5.0 || gap < kPeriod - heldBefore - 5.0;
            }
            EXPECT_LE(late, 25) << "ticks more than 5 ms off their period beyond their waiting";
        }
    }
    EXPECT_EQ(TIMERR_NOERROR, timeEndPeriod(period));
    EXPECT_EQ(TIMERR_NOCANDO, timeEndPeriod(period)) << "an end without its begin";
}

TEST(MultimediaTimerTest, OneShotFiresOnceAndTimeGetTimeFollowsTheMonotonicClock)
{
    std::atomic<int> fired{0};
    UINT id = timeSetEvent(
        5, 1,
        [](UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
            ++*reinterpret_cast<std::atomic<int>*>(user);
        },
        reinterpret_cast<DWORD_PTR>(&fired), TIME_ONESHOT);
    ASSERT_NE(0u, id);
    ASSERT_TRUE(WaitFor([&] { return fired.load() == 1; }, 60000ms));
    // Spent once it fired: no longer the timer's to kill.
    EXPECT_EQ(MMSYSERR_INVALPARAM, timeKillEvent(id)) << "a one-shot timer is gone after it fired";
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(1, fired.load());
    EXPECT_EQ(0u, timeSetEvent(
                      0, 1, [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}, 0, TIME_PERIODIC));
    EXPECT_EQ(0u, timeSetEvent(10, 1, nullptr, 0, TIME_PERIODIC));

    // Each reading of timeGetTime lies between the two clock readings around it, so the time it
    // tells passed lies between the shortest and the longest span those readings allow (a
    // millisecond either way for its whole milliseconds), however long the thread was held
    // between the calls.
    auto beforeEarly = Clock::now();
    DWORD before = timeGetTime();
    auto beforeLate = Clock::now();
    std::this_thread::sleep_for(100ms);
    auto afterEarly = Clock::now();
    DWORD elapsed = timeGetTime() - before;
    auto afterLate = Clock::now();
    EXPECT_GE(double(elapsed), Ms(afterEarly - beforeLate) - 1.0);
    EXPECT_LE(double(elapsed), Ms(afterLate - beforeEarly) + 1.0);
    EXPECT_GE(elapsed, 100u);
}

class FakeWaveTest : public ::testing::Test
{
protected:
    void SetUp() override { setenv("ORBELLE_SOUND_BACKEND", "fake", 1); }
};

TEST_F(FakeWaveTest, CaptureFillsBuffersInOrderWithTheRecordedSound)
{
    UINT id = FindWaveIn("Fake Microphone");
    ASSERT_NE(WAVE_MAPPER, id);
    WAVEFORMATEX format = Pcm(8000, 1, 16);
    EXPECT_EQ(MMSYSERR_NOERROR, waveInOpen(nullptr, id, &format, 0, 0, WAVE_FORMAT_QUERY));
    WAVEFORMATEX odd = format;
    odd.nBlockAlign = 3;
    EXPECT_EQ(WAVERR_BADFORMAT, waveInOpen(nullptr, id, &odd, 0, 0, WAVE_FORMAT_QUERY));
    EXPECT_EQ(MMSYSERR_BADDEVICEID, waveInOpen(nullptr, 999, &format, 0, 0, WAVE_FORMAT_QUERY));

    Returned returned;
    HWAVEIN wave = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&wave, id, &format, reinterpret_cast<DWORD_PTR>(&WaveCallback),
                                           reinterpret_cast<DWORD_PTR>(&returned), CALLBACK_FUNCTION));
    Buffers buffers(4, 1600);
    EXPECT_EQ(WAVERR_UNPREPARED, waveInAddBuffer(wave, &buffers.headers[0], sizeof(WAVEHDR)));
    for (auto& h : buffers.headers) {
        ASSERT_EQ(MMSYSERR_NOERROR, waveInPrepareHeader(wave, &h, sizeof(WAVEHDR)));
        ASSERT_EQ(MMSYSERR_NOERROR, waveInAddBuffer(wave, &h, sizeof(WAVEHDR)));
    }
    EXPECT_EQ(WAVERR_STILLPLAYING, waveInAddBuffer(wave, &buffers.headers[0], sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(wave));
    std::vector<int16_t> ramp(3200);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = int16_t(i + 1);
    }
    Sound::Fake::Feed("fake-mic", reinterpret_cast<const uint8_t*>(ramp.data()), ramp.size() * 2);
    ASSERT_TRUE(WaitFor([&] { return returned.Count() == 4; }));
    std::vector<int16_t> recorded;
    for (size_t i = 0; i < 4; ++i) {
        WAVEHDR* h = returned.headers[i];
        EXPECT_EQ(&buffers.headers[i], h) << "buffer " << i << " came back out of order";
        EXPECT_EQ(1600u, h->dwBytesRecorded);
        EXPECT_TRUE(h->dwFlags & WHDR_DONE);
        EXPECT_FALSE(h->dwFlags & WHDR_INQUEUE);
        const auto* s = reinterpret_cast<const int16_t*>(h->lpData);
        recorded.insert(recorded.end(), s, s + 800);
    }
    EXPECT_EQ(ramp, recorded);
    MMTIME position{};
    position.wType = TIME_SAMPLES;
    ASSERT_EQ(MMSYSERR_NOERROR, waveInGetPosition(wave, &position, sizeof(position)));
    EXPECT_EQ(3200u, position.u.sample);

    // Queued again, a reset returns the buffers, each with what it holds, before it returns.
    ASSERT_EQ(MMSYSERR_NOERROR, waveInAddBuffer(wave, &buffers.headers[0], sizeof(WAVEHDR)));
    EXPECT_EQ(WAVERR_STILLPLAYING, waveInClose(wave));
    ASSERT_EQ(MMSYSERR_NOERROR, waveInReset(wave));
    EXPECT_EQ(5u, returned.Count());
    EXPECT_EQ(MMSYSERR_NOERROR, waveInUnprepareHeader(wave, &buffers.headers[0], sizeof(WAVEHDR)));
    EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(wave));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, waveInStart(wave));
    std::lock_guard lock(returned.mutex);
    EXPECT_EQ(UINT(WIM_OPEN), returned.messages.front());
    EXPECT_EQ(UINT(WIM_CLOSE), returned.messages.back());
}

TEST_F(FakeWaveTest, PlaybackReturnsBuffersOncePlayedAndPauseHoldsThem)
{
    UINT id = FindWaveOut("Fake Output");
    ASSERT_NE(WAVE_MAPPER, id);
    WAVEFORMATEX format = Pcm(8000, 1, 16);
    Returned returned;
    HWAVEOUT wave = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&wave, id, &format, reinterpret_cast<DWORD_PTR>(&WaveCallback),
                                            reinterpret_cast<DWORD_PTR>(&returned), CALLBACK_FUNCTION));
    uint64_t playedBefore = Sound::Fake::PlayedBytes("fake-sink");
    Buffers buffers(3, 1600); // 100 ms each
    auto start = Clock::now();
    for (auto& h : buffers.headers) {
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(wave, &h, sizeof(WAVEHDR)));
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(wave, &h, sizeof(WAVEHDR)));
    }
    ASSERT_TRUE(WaitFor([&] { return returned.Count() == 3; }));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(took, 250) << "300 ms of sound came back too early";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(&buffers.headers[i], returned.headers[i]);
    }
    EXPECT_EQ(4800u, Sound::Fake::PlayedBytes("fake-sink") - playedBefore);
    MMTIME position{};
    position.wType = TIME_MS;
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutGetPosition(wave, &position, sizeof(position)));
    EXPECT_EQ(300u, position.u.ms);

    ASSERT_EQ(MMSYSERR_NOERROR, waveOutPause(wave));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(wave, &buffers.headers[0], sizeof(WAVEHDR)));
    // A witness written after it on the same device: once its 200 ms have played, the device's
    // clock has passed the paused buffer's 100 ms, however late, so a handle that played while
    // paused has counted it by then (the device plays its streams in turn, the paused one first).
    {
        Returned witnessed;
        HWAVEOUT witness = nullptr;
        ASSERT_EQ(MMSYSERR_NOERROR,
                  waveOutOpen(&witness, id, &format, reinterpret_cast<DWORD_PTR>(&WaveCallback),
                              reinterpret_cast<DWORD_PTR>(&witnessed), CALLBACK_FUNCTION));
        Buffers long200(1, 3200);
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(witness, &long200.headers[0], sizeof(WAVEHDR)));
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(witness, &long200.headers[0], sizeof(WAVEHDR)));
        ASSERT_TRUE(WaitFor([&] { return witnessed.Count() == 1; }, 60000ms));
        EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(witness, &long200.headers[0], sizeof(WAVEHDR)));
        EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(witness));
    }
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutGetPosition(wave, &position, sizeof(position)));
    EXPECT_EQ(300u, position.u.ms) << "a paused device played";
    EXPECT_EQ(3u, returned.Count()) << "a paused device played";
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutRestart(wave));
    ASSERT_TRUE(WaitFor([&] { return returned.Count() == 4; }));

    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(wave, &buffers.headers[1], sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutReset(wave));
    EXPECT_EQ(5u, returned.Count());
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutGetPosition(wave, &position, sizeof(position)));
    EXPECT_EQ(0u, position.u.ms);
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(wave));
}

TEST_F(FakeWaveTest, DeviceThatGoesAwayReturnsEveryBufferAndFailsLaterCalls)
{
    Sound::Fake::AddDevice(Sound::Direction::Capture, "usb-mic", "USB Microphone");
    Sound::Fake::AddDevice(Sound::Direction::Playback, "usb-out", "USB Speakers");
    UINT inId = FindWaveIn("USB Microphone");
    UINT outId = FindWaveOut("USB Speakers");
    ASSERT_NE(WAVE_MAPPER, inId);
    ASSERT_NE(WAVE_MAPPER, outId);
    WAVEFORMATEX format = Pcm(44100, 2, 16);
    Returned recorded, played;
    HWAVEIN in = nullptr;
    HWAVEOUT out = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&in, inId, &format, reinterpret_cast<DWORD_PTR>(&WaveCallback),
                                           reinterpret_cast<DWORD_PTR>(&recorded), CALLBACK_FUNCTION));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&out, outId, &format, reinterpret_cast<DWORD_PTR>(&WaveCallback),
                                            reinterpret_cast<DWORD_PTR>(&played), CALLBACK_FUNCTION));
    // 20 s each: the removal below comes long before any of them could fill or play out, and
    // the buffers coming back within the wait came back because the device went.
    constexpr size_t kBytes = 20 * 176400;
    Buffers inBuffers(3, kBytes), outBuffers(3, kBytes);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(MMSYSERR_NOERROR, waveInPrepareHeader(in, &inBuffers.headers[i], sizeof(WAVEHDR)));
        ASSERT_EQ(MMSYSERR_NOERROR, waveInAddBuffer(in, &inBuffers.headers[i], sizeof(WAVEHDR)));
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(out, &outBuffers.headers[i], sizeof(WAVEHDR)));
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(out, &outBuffers.headers[i], sizeof(WAVEHDR)));
    }
    ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(in));
    // Removed once the capture has recorded something, so its first buffer comes back part full.
    ASSERT_TRUE(WaitFor([&] {
        MMTIME position{};
        position.wType = TIME_BYTES;
        return waveInGetPosition(in, &position, sizeof(position)) == MMSYSERR_NOERROR && position.u.cb > 0;
    }));
    Sound::Fake::RemoveDevice(Sound::Direction::Capture, "usb-mic");
    Sound::Fake::RemoveDevice(Sound::Direction::Playback, "usb-out");
    ASSERT_TRUE(WaitFor([&] { return recorded.Count() == 3 && played.Count() == 3; }, 30000ms))
        << "buffers of a removed device never came back";
    EXPECT_GT(recorded.headers[0]->dwBytesRecorded, 0u);
    EXPECT_LT(recorded.headers[0]->dwBytesRecorded, kBytes);
    EXPECT_EQ(MMSYSERR_NODRIVER, waveInAddBuffer(in, &inBuffers.headers[0], sizeof(WAVEHDR)));
    EXPECT_EQ(MMSYSERR_NODRIVER, waveInStart(in));
    EXPECT_EQ(MMSYSERR_NODRIVER, waveOutWrite(out, &outBuffers.headers[0], sizeof(WAVEHDR)));
    EXPECT_EQ(MMSYSERR_NODRIVER, waveOutRestart(out));
    EXPECT_EQ(MMSYSERR_NOERROR, waveInReset(in));
    EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(in));
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(out));
}

// The walk of a screen grabber over the mixers: devices with a wave-in destination, their
// source lines, the destination's first control (the multiplexer) and its items.
TEST_F(FakeWaveTest, MixersShowAWaveInDestinationPerCaptureDeviceMatchingItsWaveInDevice)
{
    UINT mixers = mixerGetNumDevs();
    ASSERT_EQ(waveInGetNumDevs() + waveOutGetNumDevs(), mixers);
    int found = 0;
    for (UINT id = 0; id < mixers; ++id) {
        MIXERCAPSW caps{};
        ASSERT_EQ(MMSYSERR_NOERROR, mixerGetDevCapsW(id, &caps, sizeof(caps)));
        HMIXER mixer = nullptr;
        ASSERT_EQ(MMSYSERR_NOERROR, mixerOpen(&mixer, id, 0, 0, MIXER_OBJECTF_MIXER));
        auto object = reinterpret_cast<HMIXEROBJ>(mixer);
        for (DWORD d = 0; d < caps.cDestinations; ++d) {
            MIXERLINEW line{};
            line.cbStruct = sizeof(line);
            line.dwDestination = d;
            ASSERT_EQ(
                MMSYSERR_NOERROR,
                mixerGetLineInfoW(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION));
            if (line.dwComponentType != MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
                continue;
            }
            ++found;
            // The waveIn device of the same id carries the mixer's manufacturer and name.
            WAVEINCAPSW waveCaps{};
            ASSERT_EQ(MMSYSERR_NOERROR,
                      waveInGetDevCapsW(line.Target.dwDeviceID, &waveCaps, sizeof(waveCaps)));
            EXPECT_EQ(caps.wMid, waveCaps.wMid);
            EXPECT_EQ(Narrow(caps.szPname), Narrow(waveCaps.szPname));
            ASSERT_EQ(1u, line.cConnections);
            MIXERLINEW source{};
            source.cbStruct = sizeof(source);
            source.dwDestination = d;
            source.dwSource = 0;
            ASSERT_EQ(MMSYSERR_NOERROR,
                      mixerGetLineInfoW(object, &source, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE));
            EXPECT_EQ(Narrow(caps.szPname), Narrow(source.szName));

            std::vector<MIXERCONTROLW> controls(line.cControls);
            MIXERLINECONTROLSW query{};
            query.cbStruct = sizeof(query);
            query.dwLineID = line.dwLineID;
            query.cControls = line.cControls;
            query.cbmxctrl = sizeof(MIXERCONTROLW);
            query.pamxctrl = controls.data();
            ASSERT_EQ(
                MMSYSERR_NOERROR,
                mixerGetLineControlsW(object, &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL));
            ASSERT_EQ(DWORD(MIXERCONTROL_CONTROLTYPE_MUX), controls[0].dwControlType);
            ASSERT_EQ(1u, controls[0].cMultipleItems);
            MIXERCONTROLDETAILS_BOOLEAN items[1]{};
            MIXERCONTROLDETAILS details{};
            details.cbStruct = sizeof(details);
            details.dwControlID = controls[0].dwControlID;
            details.cChannels = 1;
            details.cMultipleItems = controls[0].cMultipleItems;
            details.cbDetails = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
            details.paDetails = items;
            ASSERT_EQ(MMSYSERR_NOERROR, mixerGetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER));
            EXPECT_EQ(1, items[0].fValue);
            EXPECT_EQ(MMSYSERR_NOERROR, mixerSetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER));
        }
        EXPECT_EQ(MMSYSERR_NOERROR, mixerClose(mixer));
    }
    EXPECT_EQ(int(waveInGetNumDevs()), found);
}

TEST_F(FakeWaveTest, MixerVolumeAndMuteControlsSetTheDeviceLevel)
{
    UINT id = FindWaveIn("Fake Microphone");
    HMIXER mixer = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, mixerOpen(&mixer, id, 0, 0, MIXER_OBJECTF_WAVEIN));
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    struct Case
    {
        DWORD type;
        DWORD value;
    };
    for (Case c : {Case{MIXERCONTROL_CONTROLTYPE_VOLUME, 12345}, Case{MIXERCONTROL_CONTROLTYPE_MUTE, 1},
                   Case{MIXERCONTROL_CONTROLTYPE_MUTE, 0}, Case{MIXERCONTROL_CONTROLTYPE_VOLUME, 65535}}) {
        MIXERLINEW line{};
        line.cbStruct = sizeof(line);
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
        ASSERT_EQ(MMSYSERR_NOERROR,
                  mixerGetLineInfoW(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE));
        MIXERCONTROLW control{};
        MIXERLINECONTROLSW query{};
        query.cbStruct = sizeof(query);
        query.dwLineID = line.dwLineID;
        query.dwControlType = c.type;
        query.cControls = 1;
        query.cbmxctrl = sizeof(control);
        query.pamxctrl = &control;
        ASSERT_EQ(
            MMSYSERR_NOERROR,
            mixerGetLineControlsW(object, &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE));
        DWORD values[2] = {c.value, c.value};
        MIXERCONTROLDETAILS details{};
        details.cbStruct = sizeof(details);
        details.dwControlID = control.dwControlID;
        details.cChannels = 2;
        details.cbDetails = sizeof(DWORD);
        details.paDetails = values;
        ASSERT_EQ(MMSYSERR_NOERROR, mixerSetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER));
        Sound::DeviceLevel level;
        ASSERT_TRUE(Sound::Backend().GetLevel(Sound::Direction::Capture, "fake-mic", level));
        if (c.type == MIXERCONTROL_CONTROLTYPE_VOLUME) {
            EXPECT_EQ(c.value, level.volume);
        } else {
            EXPECT_EQ(c.value != 0, level.mute);
        }
        DWORD read[2] = {};
        details.paDetails = read;
        ASSERT_EQ(MMSYSERR_NOERROR, mixerGetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER));
        EXPECT_EQ(c.value, read[0]);
        EXPECT_EQ(c.value, read[1]);
    }
    DWORD tooLoud = 70000;
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.dwControlID = 2;
    details.cChannels = 1;
    details.cbDetails = sizeof(DWORD);
    details.paDetails = &tooLoud;
    EXPECT_EQ(MIXERR_INVALVALUE, mixerSetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER));
    details.dwControlID = 99;
    EXPECT_EQ(MIXERR_INVALCONTROL, mixerGetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER));
    EXPECT_EQ(MMSYSERR_NOERROR, mixerClose(mixer));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, mixerClose(mixer));
}

} // namespace
