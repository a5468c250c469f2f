#pragma once

// The chroma key of a picture-in-picture clip. The key colour is kept as text and passed to
// the render job unchanged. No setters: the fields change by reading XML, announced by
// OnChromokeyChange when the clip is in a timeline.

#include "timeline/model/TimeLineDataObject.h"

#include "platform/vcl/UnicodeString.h"

namespace TimeLineEditing {

class Chromokey : public TimeLineDataObject
{
public:
    // Colour "0", threshold 0, disabled, edge smoothing 102.
    explicit Chromokey(TimeLineObject* owner);

    bool WriteXML(ElementWriter node) override;
    // "color" loses its trailing blanks, and an empty one becomes "0"; missing attributes keep
    // their values.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const Chromokey& other);
    ~Chromokey() override = default;
    TimeLineObject* GetParent() override { return owner_; }
    virtual void CopyFrom(TimeLineDataObject* other);

    UnicodeString GetColor() const { return color_; }
    int GetThreshold() const { return threshold_; }
    bool GetEnabled() const { return enabled_; }
    int GetEdgesSmooth() const { return edgessmooth_; }

private:
    // The colour as read: trailing blanks dropped, an empty text as "0".
    void SetColorText(const UnicodeString& text);

    UnicodeString color_ = u"0";
    int threshold_ = 0;
    bool enabled_ = false;
    int edgessmooth_ = 102;
    TimeLineObject* owner_;
};

} // namespace TimeLineEditing
