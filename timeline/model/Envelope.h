#pragma once

// The volume envelope of a clip: levels keyed by time from the clip's begin, 0.5 being the
// normal level. Type 2 asks the render job for a spline, any other for straight segments; the
// render job receives the envelope only when it is enabled and has two points or more. Every
// change, also one made through the array base, announces itself when the clip is in a
// timeline.

#include "timeline/model/TimeLineDataObject.h"
#include "timeline/model/TimeValueArray.h"

namespace TimeLineEditing {

class Envelope : public TimeLineDataObject, public TimeValueArray<double>
{
public:
    // Type 0, disabled, no points.
    explicit Envelope(TimeLineObject* owner);

    bool WriteXML(ElementWriter node) override;
    // Clears the points, then reads "type", "enabled" and one point per element child of
    // "Points", added in time order whatever their order in the document.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const Envelope& other);
    ~Envelope() override = default;
    // The clip that holds the envelope.
    TimeLineObject* GetParent() override { return owner_; }
    // Copies another envelope through XML; any other array is passed over.
    virtual void CopyFrom(TimeValueArray<double>* other);
    // OnEnvelopePointAdd: index -1 before, the new index after.
    int AddPoint(double time, double value) override;
    // OnEnvelopePointDelete with the index.
    void RemovePoint(int index) override;
    // One delete pair per point, last first, inside an OnMultiChange bracket.
    void Clear() override;
    // OnEnvelopePointChange with the index, also when the index is outside the array.
    bool SetValue(int index, double value) override;
    // False, nothing changed, when the index is outside the array or the time would break the
    // order; OnEnvelopePointChange fires all the same.
    virtual bool SetTime(int index, double time);

    void SetEnabled(bool enabled);
    int GetType() const { return type_; }
    bool GetEnabled() const { return enabled_; }

private:
    int type_ = 0;
    bool enabled_ = false;
    TimeLineObject* owner_;
};

} // namespace TimeLineEditing
