/*
 * Narrows the group's line getters to SourceLine, so that callers reach its members without a cast
 * of their own.
 */
#pragma once

// The timeline's source group; its first line is the main source line.

#include "timeline/model/BaseSourceLinesGroup.h"
#include "timeline/model/SourceLine.h"

namespace TimeLineEditing {

class SourceLinesGroup : public BaseSourceLinesGroup
{
public:
    explicit SourceLinesGroup(TimeLine* timeLine) : BaseSourceLinesGroup(timeLine) {}
    ~SourceLinesGroup() override = default;

    SourceLine* AddLine() override { return static_cast<SourceLine*>(BaseSourceLinesGroup::AddLine()); }
    SourceLine* InsertLine(int index) override
    {
        return static_cast<SourceLine*>(BaseSourceLinesGroup::InsertLine(index));
    }
    SourceLine* GetLine(int index) override
    {
        return static_cast<SourceLine*>(BaseSourceLinesGroup::GetLine(index));
    }
    // The unchecked static_casts above hold only while the group's lines all come from here; a
    // null line passes through them as null.
    SourceLine* NewLine() override { return new SourceLine(this); }
};

} // namespace TimeLineEditing
