#pragma once

// A source with a stretch of media time: the used part of an audio or video file, from
// sourceBegin to sourceEnd (milliseconds inside the file).

#include "timeline/model/Source.h"

namespace TimeLineEditing {

class TimedSource : public Source
{
public:
    // The duration of the file's selected track; 0 when the cache cannot tell.
    virtual double GetDuration() = 0;
    virtual double GetSourceBegin() { return sourceBegin_; }
    virtual double GetSourceEnd() { return sourceEnd_; }
    // Store value, rounded down to a whole millisecond when wholeMs; no check against the other
    // end or the duration, and no event (the clip that moves an end reports its own change).
    virtual void SetSourceBegin(double value, bool wholeMs);
    virtual void SetSourceEnd(double value, bool wholeMs);
    virtual bool IsSeekEnabled() = 0;

protected:
    TimedSource(double sourceBegin, double sourceEnd) : sourceBegin_(sourceBegin), sourceEnd_(sourceEnd) {}

private:
    double sourceBegin_;
    double sourceEnd_;
};

} // namespace TimeLineEditing
