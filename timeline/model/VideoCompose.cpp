/*
 * Holds a transition's settings and moves them to and from XML or straight from another
 * transition. SetId and ReadXML wrap their change in a before and after event on the owner's
 * timeline, while ReadNative assigns the fields directly and stays silent. The random number is
 * drawn once at construction and then travels with the stored settings, so a reloaded transition
 * keeps it.
 */
#include "timeline/model/VideoCompose.h"

#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace TimeLineEditing {

using namespace XMLReading;

namespace {

// The first draw of a generator seeded with the time in seconds: equal seconds, equal numbers.
int DrawRandomNumber()
{
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::minstd_rand generator(static_cast<std::uint_fast32_t>(static_cast<uint64_t>(seconds) & 0xFFFFFFFFu));
    // The remainder brings the draw into 0..32767. Seed 1, for example, first yields 48271, which
    // becomes 15503.
    return static_cast<int>(generator() % 32768u);
}

} // namespace

VideoCompose::VideoCompose(TimeLineObject* owner) : randomnumber_(DrawRandomNumber()), owner_(owner) {}

void VideoCompose::SetId(int id)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        // Fires even when id equals the current one; no comparison is made.
        events->OnComposeChange(this, true);
    }
    id_ = id;
    if (events) {
        events->OnComposeChange(this, false);
    }
}

bool VideoCompose::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"id", id_);
    node.SetAttributeValue(u"htiles", htiles_);
    node.SetAttributeValue(u"vtiles", vtiles_);
    node.SetAttributeValue(u"randomnumber", randomnumber_);
    return true;
}

bool VideoCompose::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        // Leaving before the first event keeps before and after paired for receivers.
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnComposeChange(this, true);
    }
    // One attribute set serves the base class's fields and the four read here.
    const XML::XMLAttributes attributes(node);
    ReadDataXML(attributes);
    ReadInt(attributes, u"id", id_);
    ReadInt(attributes, u"htiles", htiles_);
    ReadInt(attributes, u"vtiles", vtiles_);
    ReadInt(attributes, u"randomnumber", randomnumber_);
    if (events) {
        events->OnComposeChange(this, false);
    }
    return true;
}

void VideoCompose::ReadNative(const VideoCompose& other)
{
    ReadDataNative(other);
    id_ = other.id_;
    htiles_ = other.htiles_;
    vtiles_ = other.vtiles_;
    randomnumber_ = other.randomnumber_;
}

void VideoCompose::CopyFrom(TimeLineDataObject* other)
{
    CopyThroughXML(this, other);
}

} // namespace TimeLineEditing
