#pragma once

// The chapter times of one recut job; no events and no XML of its own.

#include "timeline/model/Chapter.h"
#include "timeline/model/List.h"

namespace TimeLineEditing {

class ChapterList : public List<Chapter>
{
public:
    ChapterList() = default;
    ~ChapterList() override = default;

    // A new chapter at time 0.
    Chapter* CreateItem() override { return new Chapter(); }
};

} // namespace TimeLineEditing
