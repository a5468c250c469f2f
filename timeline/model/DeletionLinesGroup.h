#pragma once

// The timeline's deletion group; its first line is the deletion line.

#include "timeline/model/BaseGroup.h"
#include "timeline/model/DeletionLine.h"

namespace TimeLineEditing {

class DeletionLinesGroup : public BaseGroup
{
public:
    explicit DeletionLinesGroup(TimeLine* timeLine) : BaseGroup(timeLine) {}
    ~DeletionLinesGroup() override = default;

    DeletionLine* AddLine() override { return static_cast<DeletionLine*>(BaseGroup::AddLine()); }
    DeletionLine* InsertLine(int index) override
    {
        return static_cast<DeletionLine*>(BaseGroup::InsertLine(index));
    }
    DeletionLine* GetLine(int index) override
    {
        return static_cast<DeletionLine*>(BaseGroup::GetLine(index));
    }
    DeletionLine* NewLine() override { return new DeletionLine(this); }
};

} // namespace TimeLineEditing
