#pragma once

// A video transition, named by its transition id: from a main-line clip into the next one, or
// at the begin or end of a picture-in-picture clip. Only the id has a setter; the tile counts
// and the random number change by reading XML. Changes announce OnComposeChange when the clip
// is in a timeline.

#include "timeline/model/TimeLineDataObject.h"

namespace TimeLineEditing {

class VideoCompose : public TimeLineDataObject
{
public:
    // Id 1, one tile each way, and a random number in 0..32767 drawn from a generator seeded
    // with the current time in whole seconds, so transitions made within one second carry the
    // same number. The generator is the transition's own: no other code's sequence is touched.
    explicit VideoCompose(TimeLineObject* owner);

    bool WriteXML(ElementWriter node) override;
    // Attributes that are missing or do not scan keep their values.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const VideoCompose& other);
    ~VideoCompose() override = default;
    TimeLineObject* GetParent() override { return owner_; }
    virtual void CopyFrom(TimeLineDataObject* other);

    int GetId() const { return id_; }
    int GetRandomNumber() const { return randomnumber_; }
    // Stores the id unchecked.
    void SetId(int id);

private:
    int id_ = 1;
    int htiles_ = 1;
    int vtiles_ = 1;
    int randomnumber_ = 0;
    TimeLineObject* owner_;
};

} // namespace TimeLineEditing
