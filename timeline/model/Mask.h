#pragma once

// The region of the picture that an effect applies to. Type 0 leaves the effect unmasked;
// types 1 and 2 are shapes given by the rectangle, type 3 a shape given by the points. The
// shape changes only by reading XML and by Clear; both announce OnMaskChange when the mask's
// effect is in a timeline.

#include "timeline/model/Structures.h"
#include "timeline/model/TimeLineDataObject.h"

#include <vector>

namespace TimeLineEditing {

class Mask : public TimeLineDataObject
{
public:
    struct Rect
    {
        double left;
        double top;
        double right;
        double bottom;
    };

    // Type 0, the rectangle a tenth of the picture in from each edge, no points.
    explicit Mask(TimeLineObject* owner);

    bool WriteXML(ElementWriter node) override;
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const Mask& other);
    ~Mask() override = default;
    // The effect that holds the mask.
    TimeLineObject* GetParent() override { return owner_; }
    virtual void CopyFrom(TimeLineDataObject* other);

    int GetType() const { return type_; }
    Rect GetRect() const { return rect_; }
    const std::vector<Structures::POINTD>& GetPoints() const { return points_; }
    // Type 0 and no points; the rectangle stays.
    void Clear();

private:
    int type_ = 0;
    Rect rect_{0.1, 0.1, 0.9, 0.9};
    std::vector<Structures::POINTD> points_;
    TimeLineObject* owner_;
};

} // namespace TimeLineEditing
