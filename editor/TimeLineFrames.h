#pragma once

// The editor's thumbnail store: a worker thread that renders one picture for each requested
// timeline object and keeps it until the object's requests are removed. A clip (a source clip
// of an image, a colour or a video) gets the first picture of its own render description; a
// marker gets the timeline's picture at the marker's time. Mix clips and sound-only clips have
// no picture and are refused. A picture may also be handed in from outside (SetSource, as a
// project file's stored thumbnails are), which shows it without rendering, or kept compressed
// (SetStoredSource) and decoded only when asked for, a few of the decoded kept at a time.
//
// Requests, results and the thumbnail height are guarded by the store's lock. Render
// descriptions are made when a request is added, on the user-interface thread (the model lives
// there); the worker only reads media, with COM of its own, and tells the owner of each finished
// picture through OnFrameReady on the user-interface thread. Objects are keys: the store never
// reads an object on the worker, and the owner removes an object's requests before deleting it.

#include "platform/com/ComPtr.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace TimeLineEditing {
class TimeLineObject;
}

class TimeLineFrames : public TThread
{
public:
    TimeLineFrames();
    // Drops every request and waits for the worker.
    ~TimeLineFrames() override;

    // Pictures are scaled to this height in their own proportion; -1 keeps their own size.
    void SetThumbnailSize(int height);
    int GetThumbnailSize();

    // Queues a picture for the object (replacing a queued one of the same object); false for an
    // object that has none (see above) or whose description cannot be made.
    bool AddRequest(TimeLineEditing::TimeLineObject* object);
    // Drops the object's queued requests and its finished picture.
    void RemoveRequests(TimeLineEditing::TimeLineObject* object);
    // The object's finished picture with a reference for the caller, or null; it stays stored.
    IUnknown* TakeResult(TimeLineEditing::TimeLineObject* object);
    // Stores a picture for a clip of an image, colour or video source (a new reference is
    // taken; mix clips and other objects are refused with false), drops its queued requests and
    // has OnFrameReady tell the owner.
    bool SetSource(TimeLineEditing::TimeLineObject* clip, IUnknown* frame);
    // A picture kept compressed, so a project of thousands of clips does not hold every
    // picture's pixels: Decode makes its frame (null when it cannot), on the thread that asks.
    struct StoredPicture
    {
        virtual ~StoredPicture() = default;
        virtual Com::ComPtr<IUnknown> Decode() const = 0;
    };
    // As SetSource, with the picture kept compressed; TakeResult decodes it when asked, and a
    // few of the decoded are kept so that repeated asks give the same frame.
    bool SetStoredSource(TimeLineEditing::TimeLineObject* clip, std::shared_ptr<const StoredPicture> picture);
    // The object's compressed picture (SetStoredSource), or null when it has another or none.
    std::shared_ptr<const StoredPicture> TakeStored(TimeLineEditing::TimeLineObject* object);
    // True while requests wait or one is being rendered.
    bool IsBusy();

    // Called on the user-interface thread when the object's picture is ready (TakeResult).
    std::function<void(TimeLineEditing::TimeLineObject* object)> OnFrameReady;

protected:
    void Execute() override;

private:
    struct Request
    {
        TimeLineEditing::TimeLineObject* object = nullptr;
        UnicodeString xml;
        double timeMs = 0;
        // A picture handed in: nothing to render.
        Com::ComPtr<IUnknown> given;
        // A compressed picture handed in (stored_): nothing to render either.
        bool stored = false;
        unsigned generation = 0;
    };

    // The render description of a clip or the timeline, and the time to show; false when the
    // object has no picture.
    static bool Describe(TimeLineEditing::TimeLineObject* object, UnicodeString& xml, double& timeMs);
    Com::ComPtr<IUnknown> Render(const Request& request, int height);
    void Tell(TimeLineEditing::TimeLineObject* object);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    std::map<TimeLineEditing::TimeLineObject*, Com::ComPtr<IUnknown>> results_;
    std::map<TimeLineEditing::TimeLineObject*, std::shared_ptr<const StoredPicture>> stored_;
    // The frames last decoded from stored pictures, the most recent first.
    std::list<std::pair<TimeLineEditing::TimeLineObject*, Com::ComPtr<IUnknown>>> decoded_;
    void ForgetDecoded(TimeLineEditing::TimeLineObject* object);
    TimeLineEditing::TimeLineObject* working_ = nullptr;
    int height_ = 60;
    // The number of each object's latest request (from one counter), so a picture rendered for a
    // request that was removed or replaced meanwhile is not stored.
    std::map<TimeLineEditing::TimeLineObject*, unsigned> generations_;
    unsigned lastGeneration_ = 0;
};
