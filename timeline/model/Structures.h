#pragma once

// Plain value types shared by the timeline model.

namespace Structures {

// A stretch of time in milliseconds, begin to end.
struct BOUNDS
{
    double begin;
    double end;
};

// A point with real coordinates (picture fractions for masks and trajectories).
struct POINTD
{
    double x;
    double y;
};

} // namespace Structures
