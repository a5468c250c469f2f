#pragma once

// A picture-in-picture clip: a picture over the main video, placed over time by its
// trajectory, with a chroma key, a transition at each end and an opacity.

#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/Chromokey.h"
#include "timeline/model/Trajectory.h"
#include "timeline/model/VideoCompose.h"

namespace TimeLineEditing {

class PipLineObject : public BaseSourceLineObject
{
public:
    // The trajectory takes its aspect from the source's video format when the source hands
    // one out.
    explicit PipLineObject(Source* source);

    // The clip's XML, then "Trajectory", "Chromokey", two "VideoCompose" (begin, end) with
    // their "duration", and "Transparency".
    bool WriteXML(ElementWriter node) override;
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    bool ReadNative(const BaseLineObject& other) override;
    ~PipLineObject() override = default;

    Trajectory& GetTrajectory() { return trajectory_; }
    Chromokey& GetChromokey() { return chromokey_; }
    VideoCompose& GetBeginCompose() { return beginCompose_; }
    VideoCompose& GetEndCompose() { return endCompose_; }
    double GetBeginComposeDuration() const { return beginComposeDuration_; }
    double GetEndComposeDuration() const { return endComposeDuration_; }
    int GetTransparency() const { return transparency_; }

protected:
    BaseLineObject* NewEmpty() override { return new PipLineObject(nullptr); }

private:
    void TakeAspectFromSource();

    Trajectory trajectory_{this};
    Chromokey chromokey_{this};
    VideoCompose beginCompose_{this};
    VideoCompose endCompose_{this};
    double beginComposeDuration_ = 0;
    double endComposeDuration_ = 0;
    int transparency_ = 255;
};

} // namespace TimeLineEditing
