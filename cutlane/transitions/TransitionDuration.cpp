#include "cutlane/transitions/TransitionDuration.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "timeline/model/BaseLine.h"
#include "timeline/model/SourceLine.h"

#include "platform/com/Com.h"

#include <algorithm>

using namespace TimeLineEditing;

namespace {

// A new format object of the class, set to its defaults; null when it cannot be made.
Com::ComPtr<IQivMediaFormat> DefaultFormat(const CLSID& clsid)
{
    Com::ComPtr<IQivMediaFormat> format;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, __uuidof(IQivMediaFormat), format.PutVoid())) ||
        !format || FAILED(format->SetDefaultProperties())) {
        format.Reset();
    }
    return format;
}

// The format the timeline has, else a new one with the defaults.
Com::ComPtr<IQivMediaFormat> FormatFor(TimeLine* timeline, bool video)
{
    Com::ComPtr<IQivMediaFormat> format;
    IQivMediaFormat* held = nullptr;
    if (timeline && (video ? timeline->GetVideoFormat(&held) : timeline->GetAudioFormat(&held)) && held) {
        format = Com::ComPtr<IQivMediaFormat>(held);
    }
    if (held) {
        held->Release();
    }
    return format ? format : DefaultFormat(video ? CLSID_CQivVideoFormat : CLSID_CQivAudioFormat);
}

} // namespace

TransitionDuration::~TransitionDuration()
{
    Reset();
}

void TransitionDuration::Reset()
{
    // The copies are owned by the preview's main line and go with it.
    first_ = nullptr;
    second_ = nullptr;
    preview_.reset();
}

bool TransitionDuration::Initialize(SourceLineObject* a, int applyToAllMaximum)
{
    applyToAllMaximum_ = std::max(applyToAllMaximum, 0);
    if (!a || !a->GetVideoCompose()) {
        return false;
    }
    duration_ = 0;
    Reset();
    BaseLine* line = a->GetLine();
    BaseLineObject* b = line ? line->GetNext(a) : nullptr;
    if (!b) {
        return false;
    }
    BaseLineObject* c = line->GetNext(b);
    BaseLineObject* p = line->GetPrev(a);

    const int r2 = static_cast<int>((c ? c->GetBegin() : b->GetEnd()) - b->GetBegin());
    const int r1 = static_cast<int>(p ? a->GetEnd() - p->GetEnd() : a->GetEnd() - a->GetBegin());
    if (std::min(r1, r2) <= 0) {
        return false;
    }
    pairMaximum_ = std::min(r1, r2) - 1;

    auto preview = std::make_unique<TimeLine>();
    TimeLine* project = a->GetTimeLine();
    Com::ComPtr<IQivMediaFormat> videoFormat = FormatFor(project, true);
    Com::ComPtr<IQivMediaFormat> audioFormat = FormatFor(project, false);
    if (!videoFormat || !audioFormat) {
        return false;
    }
    preview->SetVideoFormat(videoFormat.Get());
    preview->SetAudioFormat(audioFormat.Get());

    SourceLine* main = preview->GetSourceLine();
    std::unique_ptr<BaseLineObject> first(a->Clone());
    if (!main || !first) {
        return false;
    }
    if (p) {
        first->SetBegin(p->GetEnd(), true);
    }
    if (!main->AddObject(first.get())) {
        return false;
    }
    BaseLineObject* firstCopy = first.release();
    std::unique_ptr<BaseLineObject> second(b->Clone());
    if (!second) {
        return false;
    }
    if (c) {
        second->SetEnd(c->GetBegin(), true);
    }
    if (!main->AddObject(second.get())) {
        return false;
    }
    BaseLineObject* secondCopy = second.release();

    // The copies overlap as the two clips do: the second copy begins the current overlap before
    // the first copy's end, wherever the line placed it.
    duration_ = static_cast<int>(a->GetEnd() - b->GetBegin());
    secondCopy->Move(firstCopy->GetEnd() - duration_ - secondCopy->GetBegin(), true);
    preview_ = std::move(preview);
    first_ = firstCopy;
    second_ = secondCopy;
    return true;
}

void TransitionDuration::SetDuration(int v)
{
    if (second_) {
        second_->Move(duration_ - v, true);
    }
    duration_ = v;
}

TimeRange TransitionDuration::Overlap() const
{
    if (!first_ || !second_) {
        return {};
    }
    return {static_cast<int>(second_->GetBegin()), static_cast<int>(first_->GetEnd())};
}

TimeRange TransitionDuration::Preview() const
{
    if (!first_ || !second_) {
        return {};
    }
    return {static_cast<int>(first_->GetBegin()), static_cast<int>(second_->GetEnd())};
}

TimeRange TransitionDuration::ZoomView() const
{
    if (!first_ || !second_) {
        return {};
    }
    double half = (second_->GetEnd() - first_->GetBegin()) * 0.01;
    if (half <= 1000) {
        half = 1000;
    }
    double lo = second_->GetBegin() - half;
    if (lo < 0) {
        lo = 0;
    }
    double hi = first_->GetEnd() + half;
    if (hi > second_->GetEnd()) {
        hi = second_->GetEnd();
    }
    return {static_cast<int>(lo), static_cast<int>(hi)};
}
