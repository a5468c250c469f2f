#pragma once

// The motion path of a picture-in-picture clip. Type 0 keeps the picture at the static
// placement; any other type makes it follow the keys. Every change, also one made through the
// array base, announces itself when the clip is in a timeline.

#include "timeline/model/TimeLineDataObject.h"
#include "timeline/model/TimeValueArray.h"
#include "timeline/model/TrajectoryPoint.h"

namespace TimeLineEditing {

class Trajectory : public TimeLineDataObject, public TimeValueArray<TrajectoryPoint>
{
public:
    // Type 0, the default static point, aspect 4/3, no keys.
    explicit Trajectory(TimeLineObject* owner);

    bool WriteXML(ElementWriter node) override;
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    // The static placement's control points are not written: they keep this object's.
    void ReadNative(const Trajectory& other);
    ~Trajectory() override = default;
    // The picture-in-picture clip.
    TimeLineObject* GetParent() override { return owner_; }
    // Copies another trajectory through XML; any other array is passed over.
    virtual void CopyFrom(TimeValueArray<TrajectoryPoint>* other);
    // OnTrajectoryPointAdd: index -1 before, the new index after.
    int AddPoint(double time, TrajectoryPoint point) override;
    void RemovePoint(int index) override;
    // One delete pair per key, last first, inside an OnMultiChange bracket.
    void Clear() override;
    // The array's SetValue: all eight fields of the key, not its time.
    bool SetValue(int index, TrajectoryPoint point) override { return SetPoint(index, point); }
    // OnTrajectoryPointChange with the index, also when refused.
    virtual bool SetPoint(int index, TrajectoryPoint point);
    virtual bool SetTime(int index, double time);

    void SetAspect(double aspect);
    int GetType() const { return type_; }
    double GetAspect() const { return aspect_; }
    TrajectoryPoint GetStatic() const { return static_; }

private:
    int type_ = 0;
    TrajectoryPoint static_;
    double aspect_ = 4.0 / 3.0;
    TimeLineObject* owner_;
};

} // namespace TimeLineEditing
