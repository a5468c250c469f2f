#pragma once

// One range of media time handed between the trimming tools and their callers.

namespace PX3 {

// Start and end in milliseconds.
struct tagTimeBounds
{
    double start = 0;
    double end = 0;
};

} // namespace PX3
