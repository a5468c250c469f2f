/*
 * Narrows the base line's accessors to EffectLineObject through covariant overrides, which pass
 * the base result through one checked cast.
 */
#pragma once

// A line of effect objects; the timeline's text line is one as well.

#include "timeline/model/BaseLine.h"
#include "timeline/model/EffectLineObject.h"

namespace TimeLineEditing {

class EffectLine : public BaseLine
{
public:
    explicit EffectLine(BaseGroup* group) : BaseLine(group) {}
    ~EffectLine() override = default;

    EffectLineObject* GetFirst() override { return As(BaseLine::GetFirst()); }
    EffectLineObject* GetNext(BaseLineObject* obj) override { return As(BaseLine::GetNext(obj)); }
    EffectLineObject* GetPrev(BaseLineObject* obj) override { return As(BaseLine::GetPrev(obj)); }
    EffectLineObject* GetLast() override { return As(BaseLine::GetLast()); }
    EffectLineObject* GetObjectAt(double time, int mode) override
    {
        return As(BaseLine::GetObjectAt(time, mode));
    }
    bool CanAdd(BaseLineObject* obj) override;
    EffectLineObject* NewObject() override;

private:
    // Gives null both for null and for an object of another type, so a null from GetNext means the
    // end only as long as CanAdd has kept other types out.
    static EffectLineObject* As(BaseLineObject* obj) { return dynamic_cast<EffectLineObject*>(obj); }
};

} // namespace TimeLineEditing
