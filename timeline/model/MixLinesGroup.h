#pragma once

// The timeline's group of extra audio lines. Its overflow correction is never changed by the model and is not
// part of the document; the render job carries it.

#include "timeline/model/BaseSourceLinesGroup.h"
#include "timeline/model/MixLine.h"

namespace TimeLineEditing {

class MixLinesGroup : public BaseSourceLinesGroup
{
public:
    explicit MixLinesGroup(TimeLine* timeLine) : BaseSourceLinesGroup(timeLine) {}
    ~MixLinesGroup() override = default;

    MixLine* AddLine() override { return static_cast<MixLine*>(BaseSourceLinesGroup::AddLine()); }
    MixLine* InsertLine(int index) override
    {
        return static_cast<MixLine*>(BaseSourceLinesGroup::InsertLine(index));
    }
    MixLine* GetLine(int index) override
    {
        return static_cast<MixLine*>(BaseSourceLinesGroup::GetLine(index));
    }
    MixLine* NewLine() override { return new MixLine(this); }

    bool GetOverflowCorrection() const { return overflowCorrection_; }

private:
    bool overflowCorrection_ = false;
};

} // namespace TimeLineEditing
