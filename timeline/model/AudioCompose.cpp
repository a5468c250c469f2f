#include "timeline/model/AudioCompose.h"

#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

namespace TimeLineEditing {

AudioCompose::AudioCompose(TimeLineObject* owner) : owner_(owner) {}

bool AudioCompose::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"id", id_);
    return true;
}

bool AudioCompose::ReadXML(XML::XMLNodeWrapper node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnComposeChange(this, true);
    }
    TimeLineDataObject::ReadXML(node);
    XMLReading::ReadInt(node, u"id", id_);
    if (events) {
        events->OnComposeChange(this, false);
    }
    return true;
}

void AudioCompose::ReadNative(const AudioCompose& other)
{
    ReadDataNative(other);
    id_ = other.id_;
}

void AudioCompose::CopyFrom(TimeLineDataObject* other)
{
    CopyThroughXML(this, other);
}

} // namespace TimeLineEditing
