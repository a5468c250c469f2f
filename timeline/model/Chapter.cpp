#include "timeline/model/Chapter.h"

#include <cmath>

namespace TimeLineEditing {

void Chapter::SetTime(double t)
{
    time_ = std::floor(t);
}

} // namespace TimeLineEditing
