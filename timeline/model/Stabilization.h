#pragma once

// The video-stabilization settings of one clip, held by the clip as a member. No setters: the
// values change by reading XML, which the clip announces as OnObjectChange when it is in a
// timeline.

#include "timeline/model/TimeLineDataObject.h"

namespace TimeLineEditing {

class Stabilization : public TimeLineDataObject
{
public:
    // Disabled, zoom 1.05, level 0.5, the three options off.
    explicit Stabilization(TimeLineObject* parent);

    bool WriteXML(ElementWriter node) override;
    // Missing attributes keep their values.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const Stabilization& other);
    ~Stabilization() override;
    // The clip that holds the settings.
    TimeLineObject* GetParent() override { return parent_; }

    bool GetEnabled() const { return enabled_; }
    double GetZoom() const { return zoom_; }
    double GetLevel() const { return level_; }
    bool GetFixAspectBorder() const { return fixAspectBorder_; }
    bool GetSourceBackground() const { return sourceBackground_; }
    bool GetDualMode() const { return dualMode_; }

private:
    bool enabled_ = false;
    double zoom_ = 1.05;
    double level_ = 0.5;
    bool fixAspectBorder_ = false;
    bool sourceBackground_ = false;
    bool dualMode_ = false;
    TimeLineObject* parent_;
};

} // namespace TimeLineEditing
