/*
 * Saves, loads and copies one clip's stabilization values as attributes of a single element.
 * Reading XML brackets the update with a change notice for the owning clip, while the in-memory
 * copy sets the fields silently. The writer, the reader and the copy handle the same six values,
 * so a new field belongs in all three, or saved, loaded and cloned clips stop agreeing.
 */
#include "timeline/model/Stabilization.h"

#include "timeline/model/BaseLineObject.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

namespace TimeLineEditing {

using namespace XMLReading;

Stabilization::Stabilization(TimeLineObject* parent) : parent_(parent) {}

Stabilization::~Stabilization()
{
    parent_ = nullptr;
}

bool Stabilization::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"enabled", enabled_ ? 1 : 0);
    node.SetAttributeValue(u"level", level_);
    node.SetAttributeValue(u"zoom", zoom_);
    node.SetAttributeValue(u"fixaspectborder", fixAspectBorder_ ? 1 : 0);
    node.SetAttributeValue(u"sourcebackground", sourceBackground_ ? 1 : 0);
    node.SetAttributeValue(u"dualmode", dualMode_ ? 1 : 0);
    return true;
}

bool Stabilization::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    // The change is the clip's: announced as a change of the line object that holds these
    // settings.
    auto* clip = dynamic_cast<BaseLineObject*>(GetParent());
    // Stays null when the parent is not a line object or the clip is in no timeline; the values
    // are then read without a clip notice.
    TimeLineEventsDispatcher* events = clip ? GetTimeLineEvents(this) : nullptr;
    if (events) {
        events->OnObjectChange(clip, true);
    }
    // The attributes are collected once and shared by the readers below, which is why ReadDataXML
    // stands in for the base ReadXML.
    const XML::XMLAttributes attributes(node);
    ReadDataXML(attributes);
    ReadFlag(attributes, u"enabled", enabled_);
    ReadFlag(attributes, u"fixaspectborder", fixAspectBorder_);
    ReadFlag(attributes, u"sourcebackground", sourceBackground_);
    ReadFlag(attributes, u"dualmode", dualMode_);
    ReadDouble(attributes, u"level", level_);
    ReadDouble(attributes, u"zoom", zoom_);
    if (events) {
        events->OnObjectChange(clip, false);
    }
    return true;
}

void Stabilization::ReadNative(const Stabilization& other)
{
    ReadDataNative(other);
    enabled_ = other.enabled_;
    fixAspectBorder_ = other.fixAspectBorder_;
    sourceBackground_ = other.sourceBackground_;
    dualMode_ = other.dualMode_;
    // The reals go through StoredReal so that the copy holds what writing and reading them would
    // leave; the flags survive as 1 or 0 and need no such step.
    StoredReal(other.level_, level_);
    StoredReal(other.zoom_, zoom_);
}

} // namespace TimeLineEditing
