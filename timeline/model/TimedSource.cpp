/*
 * Stores either end of the used stretch, floored when wholeMs is set: 40.9 becomes 40, -0.5
 * becomes -1.
 */
#include "timeline/model/TimedSource.h"

#include <cmath>

namespace TimeLineEditing {

void TimedSource::SetSourceBegin(double value, bool wholeMs)
{
    sourceBegin_ = wholeMs ? std::floor(value) : value;
}

void TimedSource::SetSourceEnd(double value, bool wholeMs)
{
    sourceEnd_ = wholeMs ? std::floor(value) : value;
}

} // namespace TimeLineEditing
