/*
 * Adds the clip's two transition parts to what the base clip writes, reads and copies. In each
 * case the base goes first, and the parts follow only if it succeeded.
 */
#include "timeline/model/SourceLineObject.h"

#include "timeline/model/ElementName.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

namespace TimeLineEditing {

SourceLineObject::SourceLineObject(Source* source, bool wholeMs)
    : BaseSourceLineObject(source, wholeMs), videoCompose_(std::make_unique<VideoCompose>(this)),
      audioCompose_(std::make_unique<AudioCompose>(this))
{
}

SourceLineObject::~SourceLineObject() = default;

BaseLineObject* SourceLineObject::NewEmpty()
{
    return new SourceLineObject(nullptr, true);
}

bool SourceLineObject::WriteXML(ElementWriter node)
{
    if (!BaseSourceLineObject::WriteXML(node)) {
        return false;
    }
    WriteTo(videoCompose_.get(), node.AppendNode(u"VideoCompose"));
    WriteTo(audioCompose_.get(), node.AppendNode(u"AudioCompose"));
    return true;
}

bool SourceLineObject::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    // Looked up once so that both calls of the change pair go to the same dispatcher; the closing
    // call is made even when the base read fails.
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectChange(this, true);
    }
    bool result = BaseSourceLineObject::ReadXML(node);
    if (result) {
        // A missing node leaves that part with the values it has, and the outcome of reading
        // either part does not affect the result.
        if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"VideoCompose"); child.IsValid()) {
            videoCompose_->ReadXML(child);
        }
        if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"AudioCompose"); child.IsValid()) {
            audioCompose_->ReadXML(child);
        }
    }
    if (events) {
        events->OnObjectChange(this, false);
    }
    return result;
}

bool SourceLineObject::ReadNative(const BaseLineObject& other)
{
    bool result = BaseSourceLineObject::ReadNative(other);
    auto* clip = dynamic_cast<const SourceLineObject*>(&other);
    // A clip of another kind still gives the base's result; only the transitions stay untouched.
    if (result && clip) {
        videoCompose_->ReadNative(*clip->videoCompose_);
        audioCompose_->ReadNative(*clip->audioCompose_);
    }
    return result;
}

} // namespace TimeLineEditing
