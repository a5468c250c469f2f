#pragma once

// A line of extra audio clips; it accepts clips without a source or with an audio (or video) source.

#include "timeline/model/BaseLine.h"
#include "timeline/model/MixLineObject.h"

namespace TimeLineEditing {

class MixLine : public BaseLine
{
public:
    explicit MixLine(BaseGroup* group) : BaseLine(group) {}
    ~MixLine() override = default;

    MixLineObject* GetFirst() override { return As(BaseLine::GetFirst()); }
    MixLineObject* GetNext(BaseLineObject* obj) override { return As(BaseLine::GetNext(obj)); }
    MixLineObject* GetPrev(BaseLineObject* obj) override { return As(BaseLine::GetPrev(obj)); }
    MixLineObject* GetLast() override { return As(BaseLine::GetLast()); }
    MixLineObject* GetObjectAt(double time, int mode) override
    {
        return As(BaseLine::GetObjectAt(time, mode));
    }
    // Clips are never stretched: the clip under the time is cut and its second part moves
    // with the rest (expects a positive length).
    bool InsertSpace(double time, double length) override;
    // Cuts at both ends, deletes what lies between and closes the stretch.
    bool RemoveSpace(double time, double length) override;
    bool CanAdd(BaseLineObject* obj) override;
    MixLineObject* NewObject() override;

private:
    static MixLineObject* As(BaseLineObject* obj) { return dynamic_cast<MixLineObject*>(obj); }
};

} // namespace TimeLineEditing
