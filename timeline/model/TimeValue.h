#pragma once

namespace TimeLineEditing {

// One key of a TimeValueArray: a time (from the begin of the clip that holds the array) and
// its value.
template <class T> struct TimeValue
{
    double time;
    T value;
};

} // namespace TimeLineEditing
