/*
 * Gives document objects their shared "data" text and the helpers that move state through XML.
 * Both XML readers end in ReadData, which announces the change, while the native copy sets the
 * text without events. Subclasses build their own writing and reading on top of these.
 */
#include "timeline/model/TimeLineDataObject.h"

#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include "foundation/xml/XMLDocumentWrapper.h"

namespace TimeLineEditing {

bool TimeLineDataObject::WriteXML(ElementWriter node)
{
    if (!node.IsValid()) {
        return false;
    }
    // An empty text is written as no attribute, which reads back as empty, so nothing is lost.
    if (!data.IsEmpty()) {
        node.SetAttributeValue(u"data", data.c_str());
    }
    return true;
}

namespace {

// Sets the object's text from "data" of the element or of its attributes, announced before and
// after.
template <class From> void ReadData(TimeLineDataObject* object, UnicodeString& data, const From& from)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(object);
    if (events) {
        events->OnDataChange(object, true);
    }
    // Read into a fresh local, so an absent attribute clears the old text.
    UnicodeString text;
    XMLReading::ReadText(from, u"data", text);
    data = text;
    if (events) {
        events->OnDataChange(object, false);
    }
}

} // namespace

bool TimeLineDataObject::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    ReadData(this, data, node);
    return true;
}

void TimeLineDataObject::ReadDataXML(const XML::XMLAttributes& attributes)
{
    ReadData(this, data, attributes);
}

void TimeLineDataObject::ReadDataNative(const TimeLineDataObject& other)
{
    data = XMLReading::StoredText(other.data);
}

// When the source cannot write itself, the target is not read and keeps its state. The scratch
// document lasts until the return, so the node stays usable for both steps.
void TimeLineDataObject::CopyThroughXML(IState* target, IState* other)
{
    if (!target || !other) {
        return;
    }
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"node");
    if (node.IsValid() && other->WriteXML(node)) {
        target->ReadXML(node);
    }
}

bool WriteTo(IState* object, ElementWriter node)
{
    return object && object->WriteXML(node);
}

bool ReadFrom(IState* object, XML::XMLNodeWrapper node)
{
    return object && object->ReadXML(node);
}

} // namespace TimeLineEditing
