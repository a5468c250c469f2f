#pragma once

// The conversion loop of a library video: takes the source's pictures, drops them evenly when
// the source is faster than the movie, codes the kept ones into the frame file and codes one
// movie frame's length of sound per source picture. Runs on the worker thread; Stop may be
// called from any thread and only sets the flag the loop reads between pictures.

#include "components/swf/EventsMessenger.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivClipCodec3/QivClipCodec3.h"

#include <atomic>
#include <cstdint>

namespace Core::Reelmint {

class FrameWriter;
class SoundConvert;

class Reframer
{
public:
    // The objects stay the caller's; they must outlive Run.
    void Setup(double sourceRate, double movieRate, EventsMessenger* messenger, IQivXMLVideoSource* source,
               IQivClipCodec3* codec);
    // Codes up to `frames` pictures. False when the source cannot be positioned or the encoder
    // does not start or stop; a picture the codec does not take is skipped.
    bool Run(int32_t frames, FrameWriter& writer, SoundConvert& sound);

    void Stop() { stopped_.exchange(1); }
    bool IsStopped() const { return stopped_.load() != 0; }

private:
    void AddSound(double durationMs, SoundConvert& sound);

    std::atomic<int32_t> stopped_{0};
    double sourceRate_ = 0.0;
    double movieRate_ = 0.0;
    EventsMessenger* messenger_ = nullptr;
    IQivXMLVideoSource* source_ = nullptr;
    IQivClipCodec3* codec_ = nullptr;
};

} // namespace Core::Reelmint
