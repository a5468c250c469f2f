#pragma once

// The click sounds of a recording: one slot per mouse message from WM_LBUTTONDOWN to WM_MOUSEWHEEL, each
// holding a sound converted beforehand to the recording format. A click arms its own slot's sound from the
// beginning and silences every other one; the recording thread mixes the armed sound into the
// sound blocks it writes, block after block, until the sound has been played through.
//
// Slots are set on the grabber object's thread while no block is mixed. Arming runs on the mouse
// hook's thread and mixing on the recording thread; they share the pending flags and play
// positions without a lock, each one a value of its own.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Messages.h"
#include "platform/win/WinMultimedia.h"

#include <atomic>
#include <cstdint>

class ClickSounds
{
public:
    static constexpr int kFirstMessage = WM_LBUTTONDOWN;
    static constexpr int kSlotCount = 10;

    ClickSounds() = default;
    ClickSounds(const ClickSounds&) = delete;
    ClickSounds& operator=(const ClickSounds&) = delete;

    // Releases the slot of the message, then, for a sound, converts it to `format` (16-bit PCM)
    // with the audio converter and keeps the result in the slot; a failed conversion or a message
    // outside the slots leaves the slot empty. The caller keeps its reference to `sound`.
    void SetClickSound(UINT message, IUnknown* sound, const WAVEFORMATEX& format);
    // Restarts the sound of the message and silences the others (messages WM_LBUTTONDOWN to WM_MOUSEWHEEL).
    void Arm(UINT message);
    // Mixes what remains of each pending sound into the block's samples, as far as the block
    // reaches; nothing before the first click.
    void MixClickSounds(IQivAudioData* block);
    // Releases every slot.
    void Clear();

    bool HasSound(int slot) const { return slot >= 0 && slot < kSlotCount && slots_[slot]; }
    bool Pending(int slot) const { return slot >= 0 && slot < kSlotCount && pending_[slot]; }

private:
    Com::ComPtr<IQivAudioData> slots_[kSlotCount];
    std::atomic<bool> pending_[kSlotCount] = {};
    std::atomic<int32_t> position_[kSlotCount] = {};
    std::atomic<bool> armed_{false};
};

// Mixes `bytes` / 2 signed 16-bit samples of `sound` into `block`: 35 % of the sound and 65 % of
// the block, truncated toward zero.
void MixSamples(const BYTE* sound, BYTE* block, int32_t bytes);
