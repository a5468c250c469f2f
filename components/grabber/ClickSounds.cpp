// Click sounds mixed into the recording's sound blocks.

#include "components/grabber/ClickSounds.h"

#include "suite/QivSoundPack4Lib/QivSoundPack4Lib.h"

#include "platform/com/ComRuntime.h"

#include <cstring>

namespace {

// The converter as the grabber creates it: as IUnknown, run, then asked for its interface.
Com::ComPtr<IAudioCompress4> MakeConverter()
{
    Com::ComPtr<IUnknown> unknown;
    if (FAILED(CoCreateInstance(CLSID_AudioCompress4, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                unknown.PutVoid())) ||
        FAILED(OleRun(unknown.Get()))) {
        return nullptr;
    }
    return unknown.As<IAudioCompress4>();
}

} // namespace

void MixSamples(const BYTE* sound, BYTE* block, int32_t bytes)
{
    for (int32_t i = 0; i + 1 < bytes; i += 2) {
        int16_t s = 0, b = 0;
        std::memcpy(&s, sound + i, 2);
        std::memcpy(&b, block + i, 2);
        // The cast truncates toward zero; the weights add up to 1, so the sum stays in range.
        auto mixed = static_cast<int16_t>(0.35 * s + 0.65 * b);
        std::memcpy(block + i, &mixed, 2);
    }
}

void ClickSounds::SetClickSound(UINT message, IUnknown* sound, const WAVEFORMATEX& format)
{
    const int k = int(message) - kFirstMessage;
    const bool inRange = k >= 0 && k < kSlotCount;
    if (inRange && slots_[k]) {
        slots_[k] = nullptr;
    }
    if (!sound) {
        return;
    }
    Com::ComPtr<IAudioCompress4> converter = MakeConverter();
    if (!converter) {
        return;
    }
    Com::ComPtr<IUnknown> converted;
    if (FAILED(converter->SetFormatPCM(LONG(format.nSamplesPerSec), LONG(format.nChannels),
                                       LONG(format.wBitsPerSample), 0)) ||
        FAILED(converter->InitConverter(QivAudioCompressToPCM)) ||
        FAILED(converter->ConvertArray2(sound, converted.Put())) || !converted) {
        return;
    }
    if (inRange) {
        slots_[k] = converted.As<IQivAudioData>();
    }
}

void ClickSounds::Arm(UINT message)
{
    const int m = int(message) - kFirstMessage;
    if (m < 0 || m >= kSlotCount) {
        return;
    }
    for (int k = 0; k < kSlotCount; ++k) {
        position_[k] = 0;
        pending_[k] = k == m;
    }
    armed_ = true;
}

void ClickSounds::MixClickSounds(IQivAudioData* block)
{
    if (!armed_ || !block) {
        return;
    }
    for (int k = 0; k < kSlotCount; ++k) {
        if (!pending_[k]) {
            continue;
        }
        // A click whose slot has no sound stays pending; it only silenced the others.
        if (!slots_[k]) {
            continue;
        }
        BYTE* s = nullptr;
        BYTE* b = nullptr;
        LONG soundSize = 0, blockSize = 0;
        slots_[k]->get_Buffer(&s);
        slots_[k]->get_DataSize(&soundSize);
        block->get_Buffer(&b);
        block->get_DataSize(&blockSize);
        const int32_t S = soundSize - 18;
        const int32_t B = blockSize - 18;
        int32_t position = position_[k];
        if (!s || !b || S < 0 || B < 0 || position > S) {
            pending_[k] = false;
            position_[k] = 0;
            continue;
        }
        const int32_t rest = S - position;
        if (rest <= B) {
            MixSamples(s + 18 + position, b + 18, rest);
            pending_[k] = false;
            position_[k] = 0;
        } else {
            MixSamples(s + 18 + position, b + 18, B);
            position_[k] = position + B;
        }
    }
}

void ClickSounds::Clear()
{
    for (auto& slot : slots_) {
        slot = nullptr;
    }
}
