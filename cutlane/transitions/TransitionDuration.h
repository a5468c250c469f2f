#pragma once

// What the transition-duration dialog works on: the preview timeline with copies of the two
// clips of a transition, the duration and its bounds, and the ranges the dialog's position bar
// shows. A transition is the overlap of a clip of the main source line and the clip after it;
// its duration stays at least 1 ms shorter than the part of either clip that its other
// neighbour does not overlap. The project's timeline is only read.

#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"

#include <memory>

struct TimeRange
{
    int begin = 0;
    int end = 0;
    bool operator==(const TimeRange&) const = default;
};

class TransitionDuration
{
public:
    TransitionDuration() = default;
    ~TransitionDuration();
    TransitionDuration(const TransitionDuration&) = delete;
    TransitionDuration& operator=(const TransitionDuration&) = delete;

    // Builds the preview of the transition after clip; false, with nothing kept, for a null
    // clip, one without a video transition or a following clip, a room of 0 or less on either
    // side, or a preview that cannot be built. A negative apply-to-all maximum counts as 0.
    bool Initialize(TimeLineEditing::SourceLineObject* clip, int applyToAllMaximum);

    int Duration() const { return duration_; }
    int PairMaximum() const { return pairMaximum_; }
    int ApplyToAllMaximum() const { return applyToAllMaximum_; }
    // "Apply to all" is shown and enabled exactly when the caller gave a maximum above 0.
    bool ApplyToAllOffered() const { return applyToAllMaximum_ > 0; }
    // The spin's maximum with "Apply to all" ticked or not.
    int SpinMaximum(bool applyToAll) const { return applyToAll ? applyToAllMaximum_ : pairMaximum_; }

    // Moves the second copy so that the copies overlap by v ms: a longer transition starts the
    // second clip earlier.
    void SetDuration(int v);

    // The overlap, [Begin(second copy), End(first copy)].
    TimeRange Overlap() const;
    // The whole preview, [Begin(first copy), End(second copy)].
    TimeRange Preview() const;
    // The zoomed view around the overlap: a margin of 1 % of the preview's length, at least
    // 1,000 ms, on each side, kept within the preview.
    TimeRange ZoomView() const;

    TimeLineEditing::TimeLine* PreviewTimeLine() const { return preview_.get(); }
    TimeLineEditing::BaseLineObject* FirstCopy() const { return first_; }
    TimeLineEditing::BaseLineObject* SecondCopy() const { return second_; }

private:
    void Reset();

    std::unique_ptr<TimeLineEditing::TimeLine> preview_;
    TimeLineEditing::BaseLineObject* first_ = nullptr;  // owned by the preview's main line
    TimeLineEditing::BaseLineObject* second_ = nullptr; // likewise
    int duration_ = 0;
    int pairMaximum_ = 0;
    int applyToAllMaximum_ = 0;
};
