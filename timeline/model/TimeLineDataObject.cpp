#include "timeline/model/TimeLineDataObject.h"

#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include "foundation/XMLDocumentWrapper.h"

namespace TimeLineEditing {

bool TimeLineDataObject::WriteXML(ElementWriter node)
{
    if (!node.IsValid()) {
        return false;
    }
    if (!data.IsEmpty()) {
        node.SetAttributeValue(u"data", data.c_str());
    }
    return true;
}

bool TimeLineDataObject::ReadXML(XML::XMLNodeWrapper node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnDataChange(this, true);
    }
    UnicodeString text;
    XMLReading::ReadText(node, u"data", text);
    data = text;
    if (events) {
        events->OnDataChange(this, false);
    }
    return true;
}

void TimeLineDataObject::ReadDataNative(const TimeLineDataObject& other)
{
    data = XMLReading::StoredText(other.data);
}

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
