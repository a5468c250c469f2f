#pragma once

// The line of the stretches cut out of the output.

#include "timeline/model/BaseLine.h"
#include "timeline/model/DeletionLineObject.h"

namespace TimeLineEditing {

class DeletionLine : public BaseLine
{
public:
    explicit DeletionLine(BaseGroup* group) : BaseLine(group) {}
    ~DeletionLine() override = default;

    DeletionLineObject* GetFirst() override { return As(BaseLine::GetFirst()); }
    DeletionLineObject* GetNext(BaseLineObject* obj) override { return As(BaseLine::GetNext(obj)); }
    DeletionLineObject* GetPrev(BaseLineObject* obj) override { return As(BaseLine::GetPrev(obj)); }
    DeletionLineObject* GetLast() override { return As(BaseLine::GetLast()); }
    DeletionLineObject* GetObjectAt(double time, int mode) override
    {
        return As(BaseLine::GetObjectAt(time, mode));
    }
    bool CanAdd(BaseLineObject* obj) override;
    DeletionLineObject* NewObject() override;

private:
    static DeletionLineObject* As(BaseLineObject* obj) { return dynamic_cast<DeletionLineObject*>(obj); }
};

} // namespace TimeLineEditing
