/*
 * Saves and restores the transition's id together with the base class's data, as XML or by direct
 * copy. ReadXML reports the change before and after it when a dispatcher exists, while ReadNative
 * stays silent.
 */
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

bool AudioCompose::ReadXML(const XML::XMLNodeWrapper& node)
{
    // An invalid node is refused before the first event, so listeners do not get an opening call
    // without its closing one.
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnComposeChange(this, true);
    }
    const XML::XMLAttributes attributes(node);
    ReadDataXML(attributes);
    XMLReading::ReadInt(attributes, u"id", id_);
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
