#pragma once

// The library videos of one movie, in library order, with their converters. Each build keeps
// its videos' frame files in a private folder of its own inside the user's temporary folder
// (made with the first video, readable by the user alone, removed with the store), so that
// builds running at the same time never share a frame file, whatever their identifiers.
// Prepare, ConvertAll and Find run on the worker thread; Stop may come from the client's thread.

#include "components/swf/EventsMessenger.h"
#include "components/swf/VideoConvert.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComPtr.h"
#include "platform/swf/FSDefineVideo.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Core::Reelmint {

class VideoStore
{
public:
    struct Item
    {
        int32_t identifier = 0;
        std::u16string name;
        int32_t width = 0;
        int32_t height = 0;
        int32_t frames = 0;
        std::unique_ptr<VideoConvert> converter;
    };
    // Makes the multi-source reader of a video; the default makes it by its class identifier.
    using SourceFactory = std::function<Com::ComPtr<IQivXMLVideoSource>()>;

    VideoStore() = default;
    ~VideoStore() { Clear(); }
    VideoStore(const VideoStore&) = delete;
    VideoStore& operator=(const VideoStore&) = delete;

    // Drops every video and keeps the movie's rate and messenger for the next ones.
    void Setup(double frameRate, EventsMessenger* messenger);
    // A seam for the component's tests: the readers of later videos come from the factory.
    void SetSourceFactory(SourceFactory factory) { factory_ = std::move(factory); }

    // Prepares a video and answers its DefineVideoStream (CodecID 2), or null when the video is
    // dropped (no private folder, no reader, or the reader refuses the XML).
    std::unique_ptr<transform::FSDefineVideo> Prepare(int32_t identifier, const std::u16string& name,
                                                      const std::u16string& xml, int32_t width,
                                                      int32_t height, int32_t frames);
    // Converts every ready video in library order, until a stop request.
    void ConvertAll();
    // Marks every converter not ready, stops its loop and sets the store's stop flag.
    void Stop();
    bool IsStopped() const { return stopped_.load() != 0; }

    // The first video of that name, or null.
    const Item* Find(const std::u16string& name) const;
    size_t Count() const;
    // The private folder of the frame files (ending with '/'); empty until the first video.
    const std::u16string& Folder() const { return folder_; }
    double FrameRate() const { return frameRate_; }
    // Destroys the converters (which delete their frame files) and removes the private folder.
    void Clear();

private:
    bool MakeFolder();

    mutable std::mutex lock_; // guards items_ against a stop request from the client's thread
    std::vector<std::unique_ptr<Item>> items_;
    std::atomic<int32_t> stopped_{0};
    double frameRate_ = 0.0;
    EventsMessenger* messenger_ = nullptr;
    std::u16string folder_;
    SourceFactory factory_;
};

} // namespace Core::Reelmint
