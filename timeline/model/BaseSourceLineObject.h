#pragma once

// A clip: a line object with a media source. The clip owns its source and its settings
// objects; it keeps the media range of a timed source in step with its place on the timeline
// (trimming the start of a non-looping clip by x moves its media begin by x times the speed; a
// looping clip keeps its media range and moves its loop begin instead).

#include "timeline/model/BaseLineObject.h"
#include "timeline/model/EffectList.h"
#include "timeline/model/Envelope.h"
#include "timeline/model/IXmlExporter.h"
#include "timeline/model/Stabilization.h"

namespace TimeLineEditing {

class Source;
class TimedSource;

class BaseSourceLineObject : public BaseLineObject, public IXmlExporter
{
public:
    // The clip takes the source only when the source has no owner yet; a refused source is
    // neither kept nor deleted. A timed source gives the clip its length, from 0.
    BaseSourceLineObject(Source* source, bool wholeMs);

    // The base object, the six settings elements, "speed", "loop", "loopbegin", "mute" and
    // "Source".
    bool WriteXML(ElementWriter node) override;
    // Replaces the source by the one the "Source" element describes; false when the clip ends
    // without a source.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // As ReadXML: false when the clip ends without a source.
    bool ReadNative(const BaseLineObject& other) override;
    // The source goes first.
    ~BaseSourceLineObject() override;
    void LimitBegin(double& time) override;
    void LimitEnd(double& time) override;
    void SetBeginRaw(double time, bool wholeMs) override;
    void SetEndRaw(double time, bool wholeMs) override;
    // Render-job text of this clip alone.
    HRESULT ExportXml(BSTR* out, IXMLBuilder* builder) override;
    virtual Source* GetSource() { return source_; }
    // The boundary between two frames of the clip's video nearest to time (timeline ms), inside
    // the clip, as the whole millisecond at which the later frame starts; time itself for a
    // clip without video frames (no video source, no known frame rate, a loop, shorter than
    // two frames).
    double FrameBoundaryNear(double time);
    virtual bool IsSourceLineObject() { return false; }

    double GetSpeed() const { return speed_; }
    bool GetLoop() const { return loop_; }
    bool GetMute() const { return mute_; }
    // raw: the stored loop begin (media ms); otherwise on the timeline's scale.
    double GetLoopBegin(bool raw) const;
    // Only for audio and video sources; otherwise nothing.
    void SetLoop(bool loop);
    void SetMute(bool mute);

    EffectList& GetColorCorrection() { return colorCorrection_; }
    EffectList& GetInitialVideoEffects() { return initialVideoEffects_; }
    EffectList& GetVideoEffects() { return videoEffects_; }
    EffectList& GetAudioEffects() { return audioEffects_; }
    Envelope& GetAudioEnvelope() { return audioEnvelope_; }
    Stabilization& GetStabilization() { return stabilization_; }

protected:
    // The source when it is an audio or video source.
    TimedSource* GetTimedSource() const;

private:
    void WriteSource(ElementWriter node);
    // A new source from a "Source" element; null when it describes none.
    static Source* ReadSource(const XML::XMLNodeWrapper& node);
    void SetFlag(bool& field, bool value);

    Source* source_ = nullptr;
    double speed_ = 1.0;
    double loopBegin_ = 0;
    bool loop_ = false;
    bool mute_ = false;
    EffectList colorCorrection_{this};
    EffectList initialVideoEffects_{this};
    EffectList videoEffects_{this};
    EffectList audioEffects_{this};
    Envelope audioEnvelope_{this};
    Stabilization stabilization_{this};
};

} // namespace TimeLineEditing
