#pragma once

// The line of the main video: clips that follow one another without gaps from time 0, where
// two neighbours may overlap and the overlap is the transition from the first into the second.
// Every insertion, removal, move or trim ripples: the clips after it are pushed or pulled, and
// with the timeline's time binding on the same stretch of time is opened or removed on the
// deletion line, on the lines of the other groups and in the markers, so that what lies there
// stays with its picture.

#include "timeline/model/BaseLine.h"
#include "timeline/model/SourceLineObject.h"

namespace TimeLineEditing {

class SourceLine : public BaseLine
{
public:
    explicit SourceLine(BaseGroup* group) : BaseLine(group) {}
    ~SourceLine() override = default;

    // Also puts its group's volume back to 100.
    void Clear() override;
    SourceLineObject* GetFirst() override { return As(BaseLine::GetFirst()); }
    SourceLineObject* GetNext(BaseLineObject* obj) override { return As(BaseLine::GetNext(obj)); }
    SourceLineObject* GetPrev(BaseLineObject* obj) override { return As(BaseLine::GetPrev(obj)); }
    SourceLineObject* GetLast() override { return As(BaseLine::GetLast()); }
    SourceLineObject* GetObjectAt(double time, int mode) override
    {
        return As(BaseLine::GetObjectAt(time, mode));
    }
    // Positions snap to clip boundaries, or, with overlap on drag, may lie inside the clip
    // before so that the drop makes a transition. fit is not used.
    bool FindPlace(BaseLineObject* obj, double time, double& pos, double fit, double& length) override;
    // The source line only drives the other lines: nothing, false.
    bool InsertSpace(double time, double length) override;
    // Cuts at both ends and deletes the clips between; each deletion ripples.
    bool RemoveSpace(double time, double length) override;
    bool CanAdd(BaseLineObject* obj) override;
    // A trim never makes a clip shorter than its transitions together.
    void LimitObjectBegin(BaseLineObject* obj, double& time) override;
    void LimitObjectEnd(BaseLineObject* obj, double& time) override;
    void OnObjectBeginChanged(BaseLineObject* obj, double oldTime, double newTime) override;
    void OnObjectEndChanged(BaseLineObject* obj, double oldTime, double newTime) override;
    bool PlaceObject(BaseLineObject* obj, double time) override;
    // Closes the hole the clip left.
    void OnObjectRemoved(BaseLineObject* obj) override;
    // Intervals must be sorted and disjoint (touching allowed); otherwise nothing changes.
    void KeepFragments(BaseLineObject* obj, const std::vector<Structures::BOUNDS>& intervals) override;
    // The common shift, then the same shift of the bound lines.
    void ShiftObjects(BaseLineObject* obj, double delta) override;
    SourceLineObject* NewObject() override;

    void SetOverlapOnDrag(bool overlap) { overlapOnDrag_ = overlap; }
    bool GetOverlapOnDrag() const { return overlapOnDrag_; }
    // The volume of the line's group; 100 when the group has none.
    int GetVolume();
    void SetVolume(int volume);
    // Opens (delta > 0) or removes (delta < 0) the stretch on the bound lines and the markers
    // when the timeline's time binding is on.
    void ShiftBoundLines(double time, double delta);

private:
    static SourceLineObject* As(BaseLineObject* obj) { return dynamic_cast<SourceLineObject*>(obj); }

    bool overlapOnDrag_ = true;
};

} // namespace TimeLineEditing
