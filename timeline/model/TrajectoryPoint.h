#pragma once

// One key of a picture-in-picture trajectory: where the picture sits, the two control points of
// the path at this key, its scale and its rotation.

#include "timeline/model/Structures.h"

namespace TimeLineEditing {

struct TrajectoryPoint
{
    double x = 0.5;
    double y = 0.5;
    double x1 = 0.5;
    double y1 = 0.5;
    double x2 = 0.5;
    double y2 = 0.5;
    double scale = 0.5;
    double angle = 0.0;
};

} // namespace TimeLineEditing
