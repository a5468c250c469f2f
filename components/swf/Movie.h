#pragma once

// The movie model of a description and its assembly into one compressed SWF file: definitions
// in document order, SoundStreamHead2, one frame of display tags and actions per movie frame,
// End. Runs on the worker thread; the stop flag may be set from another thread.

#include "components/swf/EventsMessenger.h"
#include "components/swf/MovieObjects.h"
#include "components/swf/PlaceObject.h"
#include "components/swf/VideoStore.h"

#include "platform/swf/FSActionObject.h"
#include "platform/swf/FSMovie.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Core::Reelmint {

class Movie
{
public:
    enum Sequence
    {
        StopSequence,
        PlaySequence,
    };

    // What the file's header can hold: a 16-bit frame count, a rate below 256 frames a second,
    // and a stage whose size in twips fits 31 signed bits.
    static constexpr int kMaxFrames = 65535;
    static constexpr int kMaxFrameRate = 255;
    static constexpr int kMaxPixels = ((1 << 30) - 1) / 20;

    Movie() = default;
    ~Movie() { Clear(); }
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // False (and nothing set up) for a size, rate or frame count not above 0 or beyond the limits.
    bool Setup(int width, int height, int frameRate, int frames, EventsMessenger* messenger);
    void Clear();
    // Appends a definition to the movie (document order); null is ignored.
    const transform::FSMovieObject* AddDefinition(std::unique_ptr<transform::FSMovieObject> definition);
    int NextId() { return kit_ ? kit_->newIdentifier() : 0; }
    // Builds the frames and writes the file. False when no file was written (stopped, no movie,
    // or the file cannot be written; the reason is in LastError()).
    bool Write(const std::u16string& fileName);

    // Stops the video conversion and then the frame loop; safe from any thread while the movie
    // lives.
    void RequestStop()
    {
        videos.Stop();
        stopped.exchange(1);
    }
    bool IsStopped() const { return stopped.load() != 0; }
    void Stage(const std::u16string& name);

    static void AppendSequence(transform::FSActionList& list, Sequence sequence);

    std::atomic<int32_t> stopped{0};
    int width = 320;
    int height = 240;
    int frameRate = 25;
    int frames = 0;
    MovieObjects objects;
    std::vector<PlaceObject> places;
    std::map<std::u16string, transform::FSActionList> actions;
    VideoStore videos;
    const std::string& LastError() const { return lastError_; }

private:
    void Progress(int percent);
    // The sound block, placement and VideoFrame of a video place on frame i.
    void AddVideoFrame(const PlaceObject& place, int i);

    std::unique_ptr<transform::FSMovie> kit_;
    EventsMessenger* messenger_ = nullptr;
    std::string lastError_;
};

} // namespace Core::Reelmint
