#include "timeline/model/BaseSourceLinesGroup.h"

#include "timeline/model/ChangeBracket.h"
#include "timeline/model/XMLReading.h"

namespace TimeLineEditing {

bool BaseSourceLinesGroup::WriteXML(ElementWriter node)
{
    if (!BaseGroup::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"volume", volume_);
    return true;
}

bool BaseSourceLinesGroup::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    FireGroupChange(true);
    bool result = ReadGroupXML(node);
    XMLReading::ReadInt(node, u"volume", volume_);
    FireGroupChange(false);
    return result;
}

void BaseSourceLinesGroup::ReadNative(const BaseGroup& other)
{
    BaseGroup::ReadNative(other);
    if (auto* group = dynamic_cast<const BaseSourceLinesGroup*>(&other)) {
        volume_ = group->volume_;
    }
}

void BaseSourceLinesGroup::Clear()
{
    ChangeBracket bracket(this);
    if (volume_ != 100) {
        SetVolume(100);
    }
    BaseGroup::Clear();
}

void BaseSourceLinesGroup::SetVolume(int volume)
{
    FireGroupChange(true);
    volume_ = volume;
    FireGroupChange(false);
}

} // namespace TimeLineEditing
