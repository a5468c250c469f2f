/*
 * Ties the general line group to PipLine: NewLine makes the lines, and the other overrides pass
 * the call on and narrow the type returned.
 */
#pragma once

// The timeline's picture-in-picture group.

#include "timeline/model/BaseSourceLinesGroup.h"
#include "timeline/model/PipLine.h"

namespace TimeLineEditing {

class PipLinesGroup : public BaseSourceLinesGroup
{
public:
    explicit PipLinesGroup(TimeLine* timeLine) : BaseSourceLinesGroup(timeLine) {}
    ~PipLinesGroup() override = default;

    // The unchecked cast relies on the group holding only lines made by NewLine.
    PipLine* AddLine() override { return static_cast<PipLine*>(BaseSourceLinesGroup::AddLine()); }
    PipLine* InsertLine(int index) override
    {
        return static_cast<PipLine*>(BaseSourceLinesGroup::InsertLine(index));
    }
    PipLine* GetLine(int index) override
    {
        return static_cast<PipLine*>(BaseSourceLinesGroup::GetLine(index));
    }
    PipLine* NewLine() override { return new PipLine(this); }
};

} // namespace TimeLineEditing
