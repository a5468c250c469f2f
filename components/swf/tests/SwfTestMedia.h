/*
 * Builds deterministic media objects for tests: pictures, 16-bit sound, and a video and an audio
 * format. Each builder creates its object with CoCreateInstance, fills it through its own
 * interface and returns it as IUnknown, so the receiver has to query for the interface it needs.
 * COM must already be initialised on the calling thread. Content depends on the arguments alone,
 * so equal calls give equal media.
 */
#pragma once

// Synthetic media for the writer's tests and benchmark: moving colour pictures, a tone, and the
// format objects an outside component would hand over.

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace SwfTestMedia {

inline Com::ComPtr<IUnknown> Picture(int width, int height, int index)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL, IID_IQivUncompressedVideoFrame,
                     frame.PutVoid());
    frame->put_Width(width);
    frame->put_Height(height);
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->SetDefaultStrides();
    frame->AllocateBuffer(-1);
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            BYTE* p = buffer + (static_cast<size_t>(y) * width + x) * 4;
            // The casts wrap at 256: x 100 in picture 20 gives 200 + 60 = 260, stored as 4. The
            // index shifts each colour by a different amount, so successive pictures differ.
            p[0] = static_cast<BYTE>(x * 2 + index * 3);
            p[1] = static_cast<BYTE>(y * 2 + index);
            p[2] = static_cast<BYTE>((x + y + index * 5) & 0xFF);
            p[3] = 255;
        }
    }
    // Pictures are stamped 40 apart, the spacing of 25 fps in milliseconds; picture 3 gets 120.
    frame->put_TimeStamp(index * 40.0);
    return frame.As<IUnknown>();
}

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// 16-bit PCM of a 440 Hz tone: `samples` per channel from sample `first`.
inline Com::ComPtr<IUnknown> Tone(int rate, int channels, int samples, int first)
{
    std::vector<uint8_t> bytes;
    // The samples follow an 18-byte WAVEFORMATEX, written field by field. For 44100 Hz stereo it
    // holds 176400 bytes a second and a block size of 4.
    PutLe(bytes, 1, 2);
    PutLe(bytes, channels, 2);
    PutLe(bytes, rate, 4);
    PutLe(bytes, rate * channels * 2, 4);
    PutLe(bytes, channels * 2, 2);
    PutLe(bytes, 16, 2);
    PutLe(bytes, 0, 2);
    for (int i = 0; i < samples; ++i) {
        // The phase counts from `first`, so a chunk starting where the last one ended continues
        // the wave without a jump.
        auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * (first + i) / rate));
        for (int c = 0; c < channels; ++c) {
            PutLe(bytes, static_cast<uint16_t>(v), 2);
        }
    }
    Com::ComPtr<IQivAudioData> data;
    CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_ALL, IID_IQivAudioData, data.PutVoid());
    data->AllocateBuffer(static_cast<LONG>(bytes.size()));
    BYTE* buffer = nullptr;
    data->get_Buffer(&buffer);
    std::memcpy(buffer, bytes.data(), bytes.size());
    // The size covers header and samples: ten stereo samples make 18 + 40 = 58 bytes.
    data->put_DataSize(static_cast<LONG>(bytes.size()));
    return data.As<IUnknown>();
}

inline Com::ComPtr<IUnknown> VideoFormat(int width, int height, double rate, int bitrate)
{
    Com::ComPtr<IQivVideoFormat> format;
    CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, IID_IQivVideoFormat, format.PutVoid());
    format->put_Width(width);
    format->put_Height(height);
    format->put_FrameRate(rate);
    format->put_Bitrate(bitrate);
    return format.As<IUnknown>();
}

inline Com::ComPtr<IUnknown> AudioFormat(int rate, int channels, int bitrate)
{
    Com::ComPtr<IQivAudioFormat> format;
    CoCreateInstance(CLSID_CQivAudioFormat, nullptr, CLSCTX_ALL, IID_IQivAudioFormat, format.PutVoid());
    format->put_SampleRate(rate);
    format->put_Channels(channels);
    format->put_Bitrate(bitrate);
    return format.As<IUnknown>();
}

} // namespace SwfTestMedia
