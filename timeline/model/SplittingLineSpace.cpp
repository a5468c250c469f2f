/*
 * Opens or removes a stretch of time on one line by cutting clips at its edges and shifting what
 * lies behind; the line must be unlocked and the length above zero.
 */
#include "timeline/model/SplittingLineSpace.h"

#include "timeline/model/BaseLine.h"
#include "timeline/model/ChangeBracket.h"

#include <cmath>

namespace TimeLineEditing::SplittingLineSpace {

bool InsertSpace(BaseLine& line, double time, double length)
{
    if (line.GetLocked() || !(length > 0)) {
        return false;
    }
    double t = std::floor(time);
    double len = std::floor(length);
    ChangeBracket bracket(&line);
    // Cutting first lets the insertion fall inside a clip: 1000-3000 with 500 inserted at 2000
    // becomes 1000-2000 and 2500-3500.
    line.Split(t);
    line.ShiftObjects(line.GetObjectAt(t, BaseLine::ObjectUnderOrAfter), len);
    return true;
}

bool RemoveSpace(BaseLine& line, double time, double length)
{
    if (line.GetLocked() || !(length > 0)) {
        return false;
    }
    double t = std::floor(time);
    double len = std::floor(length);
    double e = t + len;
    ChangeBracket bracket(&line);
    line.Split(t);
    line.Split(e);
    BaseLineObject* o = line.GetObjectAt(t, BaseLine::ObjectUnderOrAfter);
    while (o && o->GetBegin() < e) {
        BaseLineObject* n = line.GetNext(o);
        o->Delete();
        o = n;
    }
    // By now o is the first clip from e on, or null when none is left.
    line.ShiftObjects(o, -len);
    return true;
}

} // namespace TimeLineEditing::SplittingLineSpace
