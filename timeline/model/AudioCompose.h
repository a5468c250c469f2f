#pragma once

// The audio transition that goes with the video transition of a main-line clip. Its id changes
// only by reading XML, announced by OnComposeChange when the clip is in a timeline.

#include "timeline/model/TimeLineDataObject.h"

namespace TimeLineEditing {

class AudioCompose : public TimeLineDataObject
{
public:
    // Id 2.
    explicit AudioCompose(TimeLineObject* owner);

    bool WriteXML(ElementWriter node) override;
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const AudioCompose& other);
    ~AudioCompose() override = default;
    TimeLineObject* GetParent() override { return owner_; }
    virtual void CopyFrom(TimeLineDataObject* other);

    int GetId() const { return id_; }

private:
    int id_ = 2;
    TimeLineObject* owner_;
};

} // namespace TimeLineEditing
