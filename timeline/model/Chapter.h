#pragma once

// One chapter time of a recut job, in milliseconds.

namespace TimeLineEditing {

class Chapter
{
public:
    Chapter() = default;
    virtual ~Chapter() = default;

    double GetTime() const { return time_; }
    // floor(t); negative times are kept.
    void SetTime(double t);

private:
    double time_ = 0.0;
};

} // namespace TimeLineEditing
