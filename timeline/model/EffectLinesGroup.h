#pragma once

// A group of effect lines: the timeline's video effect, text and audio effect groups.

#include "timeline/model/BaseGroup.h"
#include "timeline/model/EffectLine.h"

namespace TimeLineEditing {

class EffectLinesGroup : public BaseGroup
{
public:
    explicit EffectLinesGroup(TimeLine* timeLine) : BaseGroup(timeLine) {}
    ~EffectLinesGroup() override = default;

    EffectLine* AddLine() override { return static_cast<EffectLine*>(BaseGroup::AddLine()); }
    EffectLine* InsertLine(int index) override
    {
        return static_cast<EffectLine*>(BaseGroup::InsertLine(index));
    }
    EffectLine* GetLine(int index) override { return static_cast<EffectLine*>(BaseGroup::GetLine(index)); }
    EffectLine* NewLine() override { return new EffectLine(this); }
};

} // namespace TimeLineEditing
