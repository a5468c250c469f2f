#pragma once

// What waveIn, waveOut and the mixer share: the device lists, device names for the caps
// structures, and the delivery of a handle's callbacks. Private to the multimedia calls.

#include "platform/sound/SoundBackend.h"
#include "platform/win/WinMultimedia.h"

#include <string>
#include <vector>

namespace Multimedia {

// The manufacturer id every device reports (the platform's own driver).
constexpr WORD kManufacturer = 1;
constexpr WORD kProduct = 1;

std::vector<Sound::SoundDevice> Devices(Sound::Direction direction);
// The device of an id, WAVE_MAPPER giving the default device (empty id). False for an id past
// the list.
bool DeviceOf(Sound::Direction direction, UINT id, Sound::SoundDevice& device);
// The name as the caps structures hold it: UTF-16, cut to fit with its terminator.
void CopyName(const std::string& utf8, WCHAR* out, size_t chars);

// Where a handle's messages go, as given at opening.
struct Callback
{
    DWORD kind = CALLBACK_NULL;
    DWORD_PTR target = 0;
    DWORD_PTR instance = 0;
};

// Checks the callback flags: MMSYSERR_INVALFLAG for an unknown kind, MMSYSERR_NOTSUPPORTED for
// a thread callback or for a window callback without the class library's window table.
MMRESULT CheckCallback(DWORD fdwOpen, DWORD_PTR target, Callback& callback);
void Deliver(const Callback& callback, void* handle, UINT message, DWORD_PTR param1, DWORD_PTR param2);

// A valid PCM format (1 or 2 channels of 8 or 16 bits, or 32 bits, at a positive rate) as the
// back end's format; false otherwise.
bool FormatOf(const WAVEFORMATEX* format, Sound::SoundFormat& out);

} // namespace Multimedia
