#pragma once

// Writes a recut without re-encoding: the source's own packets are copied into the output
// container between the source's key frames. Only what cannot be copied is encoded again (smart
// cut): the pictures from the cut to the next key frame, and at the end the pictures that come
// after a picture past the end in decoding order. Those are H.264 pictures encoded with the
// source's size, pixel format, profile and level, under a parameter-set number the source does
// not use, so the copied pictures keep decoding with the source's own parameter sets. Sound
// packets are copied whole, those whose middle lies inside the cut.
//
// Used for a job that asks for no re-encoding and holds one stretch of one file played as it
// is (no speed, effects, overlays or transitions): anything else, or a source whose streams the
// container cannot hold, is left to the renderer.

#include "suite/QivCutlane/engine/SourceReader.h"

#include <atomic>
#include <functional>
#include <string>

namespace Qiv {

struct RenderJob;

class StreamCopy
{
public:
    enum class Result
    {
        NotPossible, // nothing written: the job must be rendered
        Written,     // the file at path is complete
        Failed,      // error and code say why; the file at path is not usable
    };

    struct Hooks
    {
        const std::atomic<bool>* stop = nullptr;
        std::function<bool()> waitWhileSuspended; // false: stopped while suspended
        std::function<void(int percent)> progress;
        SourceResolver resolve;
    };

    // The muxer is libavformat's name of the output container; withSound: it takes sound.
    static Result Write(const RenderJob& job, const std::string& muxer, bool withSound,
                        const std::string& path, const Hooks& hooks, std::u16string& error, int& code);
};

} // namespace Qiv
