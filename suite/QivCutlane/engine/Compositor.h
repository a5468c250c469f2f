#pragma once

// Lays a render job's streams out on the output time axis and makes its frames in order: the
// picture of frame i (YUV 4:2:0 at the output size; the main stream with its cross-fades and
// the picture-in-picture overlays over it) and the sound that belongs to it (interleaved float,
// the main stream's and the mixed sounds with their volumes and envelopes). Sources are opened
// when they come on and closed when they end. Reads forward, from the start or from a frame
// chosen with Seek.

#include "suite/QivCutlane/engine/SourceReader.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;

namespace Qiv {

struct RenderJob;

class Compositor
{
public:
    struct Settings
    {
        int width = 320; // even, 2 or more
        int height = 240;
        int fpsNum = 25;
        int fpsDen = 1;
        bool picture = true; // false: no pictures are made and sources are read for sound only
        int sampleRate = 0;  // 0: no sound is made
        int channels = 2;
        // Unset: tracks count the file's streams of their kind.
        SourceResolver resolve;
    };

    enum class Status
    {
        Frame,       // a frame was made
        End,         // every frame has been made
        SourceError, // a source cannot be opened or read (error says which)
        Failed,      // out of memory, or stopped while opening a source
    };

    struct Frame
    {
        long long index = 0;
        double timeMs = 0;
        // Settings::picture: the frame's picture, owned by the compositor and valid until the
        // next call of Next or Seek (it may be a source's own decoded picture). Null otherwise.
        const AVFrame* picture = nullptr;
        // Settings::sampleRate > 0: this frame's samples, interleaved, clamped to -1..1.
        std::vector<float> sound;
    };

    // The job must outlive the compositor; stop is read while sources are opened and read.
    Compositor(const RenderJob& job, const Settings& settings, const std::atomic<bool>& stop);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Frames of the job's duration at the frame rate. A job of sound only that is shorter than
    // one frame still has one frame holding all of its sound.
    long long FrameCount() const;
    const Settings& GetSettings() const;

    // Makes the next frame into out.
    Status Next(Frame& out, std::u16string& error);

    // Starts the frames again at index (0 to FrameCount(); FrameCount() leaves only the end):
    // the next frame and its picture are those the frames from 0 would give there, without
    // making what lies before. Its sound is theirs for uncompressed sound and most coded sound;
    // where a decoder carries state from the file's start (AAC's noise bands, MPEG audio's
    // dither) or sound is resampled, it is as loud and as placed but may differ in its last bits.
    // Every source is closed; those on at that frame are opened at their own offsets when it is
    // made (a source that cannot be opened fails then), and a failure of earlier frames is
    // forgotten.
    void Seek(long long index);

    // Samples per channel the frames before index hold (Settings::sampleRate > 0; 0 otherwise).
    long long SamplesBefore(long long index) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Qiv
