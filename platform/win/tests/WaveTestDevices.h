#pragma once

// The sound tests' look-ups of waveIn and waveOut devices by the names their caps carry.

#include "platform/win/WinMultimedia.h"

#include <string>

namespace WaveTest {

inline std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; *text; ++text) {
        out.push_back(char(*text));
    }
    return out;
}

// The device's id, or WAVE_MAPPER when no device has the name.
inline UINT FindWaveIn(const std::string& name)
{
    for (UINT id = 0; id < waveInGetNumDevs(); ++id) {
        WAVEINCAPSW caps{};
        if (waveInGetDevCapsW(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR && Narrow(caps.szPname) == name) {
            return id;
        }
    }
    return WAVE_MAPPER;
}

inline UINT FindWaveOut(const std::string& name)
{
    for (UINT id = 0; id < waveOutGetNumDevs(); ++id) {
        WAVEOUTCAPSW caps{};
        if (waveOutGetDevCapsW(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR && Narrow(caps.szPname) == name) {
            return id;
        }
    }
    return WAVE_MAPPER;
}

inline WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

} // namespace WaveTest
