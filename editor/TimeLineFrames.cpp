#include "editor/TimeLineFrames.h"

#include "editor/XMLSourcePlayer.h"

#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Graphics.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MixLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <algorithm>
#include <memory>

using TimeLineEditing::TimeLineObject;

namespace {

// A clip that has a picture: a source clip of an image, a colour or a video, not on a mix line.
TimeLineEditing::BaseSourceLineObject* PictureClip(TimeLineObject* object)
{
    auto* clip = dynamic_cast<TimeLineEditing::BaseSourceLineObject*>(object);
    if (!clip || dynamic_cast<TimeLineEditing::MixLineObject*>(object)) {
        return nullptr;
    }
    TimeLineEditing::Source* source = clip->GetSource();
    if (dynamic_cast<TimeLineEditing::VideoSource*>(source) ||
        dynamic_cast<TimeLineEditing::ImageSource*>(source) ||
        dynamic_cast<TimeLineEditing::ColorSource*>(source)) {
        return clip;
    }
    return nullptr;
}

// How many frames decoded from stored pictures are kept.
constexpr size_t kDecodedKept = 32;

} // namespace

TimeLineFrames::TimeLineFrames() : TThread(true)
{
    // Started here, once the store's members exist, with or without an event loop running.
    Start();
}

TimeLineFrames::~TimeLineFrames()
{
    // Waiting for the worker runs its pending calls to the owner, who is going away.
    OnFrameReady = nullptr;
    {
        std::lock_guard guard(mutex_);
        requests_.clear();
    }
    Terminate();
    wake_.notify_all();
    WaitFor();
}

void TimeLineFrames::SetThumbnailSize(int height)
{
    std::lock_guard guard(mutex_);
    height_ = height > 0 ? height : -1;
}

int TimeLineFrames::GetThumbnailSize()
{
    std::lock_guard guard(mutex_);
    return height_;
}

bool TimeLineFrames::Describe(TimeLineObject* object, UnicodeString& xml, double& timeMs)
{
    if (auto* marker = dynamic_cast<TimeLineEditing::Marker*>(object)) {
        TimeLineEditing::TimeLine* timeLine = marker->GetTimeLine();
        Com::Bstr text;
        if (!timeLine || FAILED(timeLine->ExportXml(text.Out(), nullptr))) {
            return false;
        }
        xml = UnicodeString(text.Get());
        // The last picture of the timeline stands for a marker at its end or beyond.
        timeMs = std::min(marker->GetTime(), std::max(0.0, timeLine->GetDuration() - 1));
        return !xml.IsEmpty();
    }
    TimeLineEditing::BaseSourceLineObject* clip = PictureClip(object);
    Com::Bstr text;
    if (!clip || FAILED(clip->ExportXml(text.Out(), nullptr))) {
        return false;
    }
    xml = UnicodeString(text.Get());
    timeMs = 0;
    return !xml.IsEmpty();
}

bool TimeLineFrames::AddRequest(TimeLineObject* object)
{
    Request request;
    request.object = object;
    if (!object || !Describe(object, request.xml, request.timeMs)) {
        return false;
    }
    {
        std::lock_guard guard(mutex_);
        std::erase_if(requests_, [object](const Request& r) { return r.object == object; });
        request.generation = generations_[object] = ++lastGeneration_;
        requests_.push_back(std::move(request));
    }
    wake_.notify_all();
    return true;
}

void TimeLineFrames::RemoveRequests(TimeLineObject* object)
{
    std::lock_guard guard(mutex_);
    std::erase_if(requests_, [object](const Request& r) { return r.object == object; });
    results_.erase(object);
    stored_.erase(object);
    ForgetDecoded(object);
    generations_.erase(object);
}

void TimeLineFrames::ForgetDecoded(TimeLineObject* object)
{
    std::erase_if(decoded_, [object](const auto& entry) { return entry.first == object; });
}

IUnknown* TimeLineFrames::TakeResult(TimeLineObject* object)
{
    std::lock_guard guard(mutex_);
    Com::ComPtr<IUnknown> frame;
    if (auto it = results_.find(object); it != results_.end()) {
        frame = it->second;
    } else if (auto kept = stored_.find(object); kept != stored_.end() && kept->second) {
        auto decoded = std::find_if(decoded_.begin(), decoded_.end(),
                                    [object](const auto& entry) { return entry.first == object; });
        if (decoded != decoded_.end()) {
            decoded_.splice(decoded_.begin(), decoded_, decoded);
            frame = decoded->second;
        } else if ((frame = kept->second->Decode())) {
            decoded_.emplace_front(object, frame);
            if (decoded_.size() > kDecodedKept) {
                decoded_.pop_back();
            }
        }
    }
    if (!frame) {
        return nullptr;
    }
    return frame.Detach();
}

std::shared_ptr<const TimeLineFrames::StoredPicture> TimeLineFrames::TakeStored(TimeLineObject* object)
{
    std::lock_guard guard(mutex_);
    auto it = stored_.find(object);
    return it == stored_.end() ? nullptr : it->second;
}

bool TimeLineFrames::SetSource(TimeLineObject* clip, IUnknown* frame)
{
    if (!frame || !PictureClip(clip)) {
        return false;
    }
    Request request;
    request.object = clip;
    request.given = Com::ComPtr<IUnknown>(frame);
    {
        std::lock_guard guard(mutex_);
        std::erase_if(requests_, [clip](const Request& r) { return r.object == clip; });
        // Stored at once, so TakeResult sees it before the worker tells the owner.
        results_[clip] = request.given;
        stored_.erase(clip);
        ForgetDecoded(clip);
        request.generation = generations_[clip] = ++lastGeneration_;
        requests_.push_back(std::move(request));
    }
    wake_.notify_all();
    return true;
}

bool TimeLineFrames::SetStoredSource(TimeLineObject* clip, std::shared_ptr<const StoredPicture> picture)
{
    if (!picture || !PictureClip(clip)) {
        return false;
    }
    Request request;
    request.object = clip;
    request.stored = true;
    {
        std::lock_guard guard(mutex_);
        std::erase_if(requests_, [clip](const Request& r) { return r.object == clip; });
        // Stored at once, so TakeResult sees it before the worker tells the owner.
        results_.erase(clip);
        ForgetDecoded(clip);
        stored_[clip] = std::move(picture);
        request.generation = generations_[clip] = ++lastGeneration_;
        requests_.push_back(std::move(request));
    }
    wake_.notify_all();
    return true;
}

bool TimeLineFrames::IsBusy()
{
    std::lock_guard guard(mutex_);
    return !requests_.empty() || working_;
}

Com::ComPtr<IUnknown> TimeLineFrames::Render(const Request& request, int height)
{
    Com::ComPtr<IQivXMLVideoSource> source;
    if (FAILED(PX3::XMLSourcePlayer::CreateSource(request.xml, source.Put())) ||
        FAILED(source->SetPosition(request.timeMs / 1000.0))) {
        return nullptr;
    }
    Com::ComPtr<IUnknown> frame;
    if (source->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
        return nullptr;
    }
    TBitmap* made = nullptr;
    if (!PX3::VideoDataToBitmap(frame.Get(), &made)) {
        return nullptr;
    }
    std::unique_ptr<TBitmap> picture(made);
    if (height > 0 && picture->Height() > 0 && picture->Height() != height) {
        const int width = std::max(
            1, static_cast<int>(static_cast<long long>(picture->Width()) * height / picture->Height()));
        auto scaled = std::make_unique<TBitmap>(width, height);
        scaled->SetPixelFormat(pf32bit);
        scaled->Canvas()->StretchDraw(TRect(0, 0, width, height), picture.get());
        picture = std::move(scaled);
    }
    Com::ComPtr<IUnknown> thumbnail;
    if (!PX3::BitmapToVideoData(picture.get(), thumbnail.Put(), false, false)) {
        return nullptr;
    }
    return thumbnail;
}

void TimeLineFrames::Tell(TimeLineObject* object)
{
    // The owner hears of the object only while its picture is still stored: removed requests
    // stay silent.
    Synchronize([this, object] {
        bool stored;
        {
            std::lock_guard guard(mutex_);
            stored = results_.count(object) != 0 || stored_.count(object) != 0;
        }
        if (stored && OnFrameReady) {
            OnFrameReady(object);
        }
    });
}

void TimeLineFrames::Execute()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    while (!Terminated()) {
        Request request;
        int height;
        {
            std::unique_lock guard(mutex_);
            wake_.wait(guard, [this] { return Terminated() || !requests_.empty(); });
            if (Terminated()) {
                break;
            }
            request = std::move(requests_.front());
            requests_.pop_front();
            working_ = request.object;
            height = height_;
        }
        bool ready = true;
        if (!request.given && !request.stored) {
            Com::ComPtr<IUnknown> picture = Render(request, height);
            std::lock_guard guard(mutex_);
            // A request removed or replaced while it rendered keeps nothing.
            auto latest = generations_.find(request.object);
            ready = picture && latest != generations_.end() && latest->second == request.generation;
            if (ready) {
                results_[request.object] = picture;
                stored_.erase(request.object);
                ForgetDecoded(request.object);
            }
        }
        if (ready && !Terminated()) {
            Tell(request.object);
        }
        std::lock_guard guard(mutex_);
        working_ = nullptr;
    }
    CoUninitialize();
}
