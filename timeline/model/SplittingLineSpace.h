#pragma once

// Opening and removing stretches of time on the lines whose clips are never stretched (mix and
// picture-in-picture lines): the clips are cut at the edges instead.

namespace TimeLineEditing {

class BaseLine;

namespace SplittingLineSpace {

bool InsertSpace(BaseLine& line, double time, double length);
bool RemoveSpace(BaseLine& line, double time, double length);

} // namespace SplittingLineSpace
} // namespace TimeLineEditing
