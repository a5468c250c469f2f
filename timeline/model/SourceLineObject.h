#pragma once

// A clip of a source line. It owns the transition from itself into the next clip of its line;
// the transition lasts as long as the two clips overlap.

#include "timeline/model/AudioCompose.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/VideoCompose.h"

#include <memory>

namespace TimeLineEditing {

class SourceLineObject : public BaseSourceLineObject
{
public:
    SourceLineObject(Source* source, bool wholeMs);

    // The clip's XML, then "VideoCompose" and "AudioCompose".
    bool WriteXML(ElementWriter node) override;
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    bool ReadNative(const BaseLineObject& other) override;
    ~SourceLineObject() override;
    bool IsSourceLineObject() override { return true; }

    VideoCompose* GetVideoCompose() { return videoCompose_.get(); }
    AudioCompose* GetAudioCompose() { return audioCompose_.get(); }

protected:
    BaseLineObject* NewEmpty() override;

private:
    std::unique_ptr<VideoCompose> videoCompose_;
    std::unique_ptr<AudioCompose> audioCompose_;
};

} // namespace TimeLineEditing
