#include "timeline/model/Chromokey.h"

#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

namespace TimeLineEditing {

using namespace XMLReading;

Chromokey::Chromokey(TimeLineObject* owner) : owner_(owner) {}

bool Chromokey::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"color", color_.c_str());
    node.SetAttributeValue(u"threshold", threshold_);
    node.SetAttributeValue(u"enabled", enabled_ ? 1 : 0);
    node.SetAttributeValue(u"edgessmooth", edgessmooth_);
    return true;
}

bool Chromokey::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnChromokeyChange(this, true);
    }
    TimeLineDataObject::ReadXML(node);
    UnicodeString color;
    if (ReadText(node, u"color", color)) {
        SetColorText(color);
    }
    ReadInt(node, u"threshold", threshold_);
    ReadInt(node, u"edgessmooth", edgessmooth_);
    ReadFlag(node, u"enabled", enabled_);
    if (events) {
        events->OnChromokeyChange(this, false);
    }
    return true;
}

void Chromokey::SetColorText(const UnicodeString& text)
{
    UnicodeString color = text.TrimRight();
    color_ = color.IsEmpty() ? UnicodeString(u"0") : color;
}

void Chromokey::ReadNative(const Chromokey& other)
{
    ReadDataNative(other);
    SetColorText(StoredText(other.color_));
    threshold_ = other.threshold_;
    edgessmooth_ = other.edgessmooth_;
    enabled_ = other.enabled_;
}

void Chromokey::CopyFrom(TimeLineDataObject* other)
{
    CopyThroughXML(this, other);
}

} // namespace TimeLineEditing
