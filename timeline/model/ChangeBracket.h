#pragma once

// The model's compound-change bracket: OnMultiChange with the timeline root before, on
// construction, and after, on destruction, so every exit of an operation closes what it opened.
// An object that reaches no timeline opens nothing.

#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

namespace TimeLineEditing {

class ChangeBracket
{
public:
    explicit ChangeBracket(TimeLineObject* object)
        : timeLine_(object ? object->GetTimeLine() : nullptr),
          events_(timeLine_ ? timeLine_->GetEventsDispatcher() : nullptr)
    {
        if (events_) {
            events_->OnMultiChange(timeLine_, true);
        }
    }
    ~ChangeBracket()
    {
        if (events_) {
            events_->OnMultiChange(timeLine_, false);
        }
    }
    ChangeBracket(const ChangeBracket&) = delete;
    ChangeBracket& operator=(const ChangeBracket&) = delete;

private:
    TimeLine* timeLine_;
    TimeLineEventsDispatcher* events_;
};

} // namespace TimeLineEditing
