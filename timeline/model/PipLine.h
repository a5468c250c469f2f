#pragma once

// A picture-in-picture line; it accepts clips without a source or with a video, image or colour source.

#include "timeline/model/BaseLine.h"
#include "timeline/model/PipLineObject.h"

namespace TimeLineEditing {

class PipLine : public BaseLine
{
public:
    explicit PipLine(BaseGroup* group) : BaseLine(group) {}
    ~PipLine() override = default;

    PipLineObject* GetFirst() override { return As(BaseLine::GetFirst()); }
    PipLineObject* GetNext(BaseLineObject* obj) override { return As(BaseLine::GetNext(obj)); }
    PipLineObject* GetPrev(BaseLineObject* obj) override { return As(BaseLine::GetPrev(obj)); }
    PipLineObject* GetLast() override { return As(BaseLine::GetLast()); }
    PipLineObject* GetObjectAt(double time, int mode) override
    {
        return As(BaseLine::GetObjectAt(time, mode));
    }
    // Clips are never stretched: the clip under the time is cut and its second part moves
    // with the rest (expects a positive length).
    bool InsertSpace(double time, double length) override;
    // Cuts at both ends, deletes what lies between and closes the stretch.
    bool RemoveSpace(double time, double length) override;
    bool CanAdd(BaseLineObject* obj) override;
    PipLineObject* NewObject() override;

private:
    static PipLineObject* As(BaseLineObject* obj) { return dynamic_cast<PipLineObject*>(obj); }
};

} // namespace TimeLineEditing
