// Device lists and callback delivery of the multimedia calls.

#include "platform/win/WinWaveDevices.h"

#include "platform/win/WinKernel.h"

#include <algorithm>

// The class library's poster of window messages, found at run time: the window table lives in
// a library above this one, which a process that uses window callbacks has loaded.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) __attribute__((weak));

namespace Multimedia {

std::vector<Sound::SoundDevice> Devices(Sound::Direction direction)
{
    return Sound::Backend().Devices(direction);
}

bool DeviceOf(Sound::Direction direction, UINT id, Sound::SoundDevice& device)
{
    auto devices = Devices(direction);
    if (id == WAVE_MAPPER) {
        device = {};
        return !devices.empty();
    }
    if (id >= devices.size()) {
        return false;
    }
    device = devices[id];
    return true;
}

void CopyName(const std::string& utf8, WCHAR* out, size_t chars)
{
    std::u16string text;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t code = c;
        size_t length = 1;
        if (c >= 0xF0 && i + 3 < utf8.size()) {
            code = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
                   (utf8[i + 3] & 0x3Fu);
            length = 4;
        } else if (c >= 0xE0 && i + 2 < utf8.size()) {
            code = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            code = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            length = 2;
        } else if (c >= 0x80) {
            code = u'?';
        }
        i += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            text.push_back(char16_t(0xD800 + (code >> 10)));
            text.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            text.push_back(char16_t(code));
        }
    }
    size_t n = std::min(text.size(), chars - 1);
    // A surrogate pair is never cut in half.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) {
        --n;
    }
    std::copy(text.begin(), text.begin() + n, out);
    out[n] = 0;
}

MMRESULT CheckCallback(DWORD fdwOpen, DWORD_PTR target, Callback& callback)
{
    callback.kind = fdwOpen & CALLBACK_TYPEMASK;
    callback.target = target;
    switch (callback.kind) {
    case CALLBACK_NULL:
    case CALLBACK_FUNCTION:
    case CALLBACK_EVENT:
        return MMSYSERR_NOERROR;
    case CALLBACK_WINDOW:
        return &PostMessageW != nullptr ? MMSYSERR_NOERROR : MMSYSERR_NOTSUPPORTED;
    case CALLBACK_THREAD:
        return MMSYSERR_NOTSUPPORTED;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

void Deliver(const Callback& callback, void* handle, UINT message, DWORD_PTR param1, DWORD_PTR param2)
{
    switch (callback.kind) {
    case CALLBACK_FUNCTION:
        if (callback.target) {
            reinterpret_cast<LPWAVECALLBACK>(callback.target)(handle, message, callback.instance, param1,
                                                              param2);
        }
        break;
    case CALLBACK_WINDOW:
        if (&PostMessageW != nullptr && callback.target) {
            PostMessageW(reinterpret_cast<HWND>(callback.target), message, reinterpret_cast<WPARAM>(handle),
                         LPARAM(param1));
        }
        break;
    case CALLBACK_EVENT:
        if (callback.target) {
            SetEvent(reinterpret_cast<HANDLE>(callback.target));
        }
        break;
    default:
        break;
    }
}

bool FormatOf(const WAVEFORMATEX* format, Sound::SoundFormat& out)
{
    if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels == 0 || format->nChannels > 8 ||
        format->nSamplesPerSec < 1000 || format->nSamplesPerSec > 384000 ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16 && format->wBitsPerSample != 32) ||
        format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) {
        return false;
    }
    out.rate = format->nSamplesPerSec;
    out.channels = format->nChannels;
    out.bits = format->wBitsPerSample;
    return true;
}

} // namespace Multimedia
