/*
 * Adds an effect list to what the base object writes, reads and copies; in each case the base part
 * goes first, and its failure leaves the effects untouched.
 */
#include "timeline/model/EffectLineObject.h"

#include "timeline/model/ElementName.h"

namespace TimeLineEditing {

bool EffectLineObject::WriteXML(ElementWriter node)
{
    if (!BaseLineObject::WriteXML(node)) {
        return false;
    }
    WriteTo(&effects_, node.AppendNode(u"Effects"));
    return true;
}

bool EffectLineObject::ReadXML(const XML::XMLNodeWrapper& node)
{
    bool result = BaseLineObject::ReadXML(node);
    if (result) {
        // Without an Effects child the list keeps what it held and the result is still true.
        if (XML::XMLNodeWrapper child = FirstChildNamed(node, u"Effects"); child.IsValid()) {
            effects_.ReadXML(child);
        }
    }
    return result;
}

bool EffectLineObject::ReadNative(const BaseLineObject& other)
{
    bool result = BaseLineObject::ReadNative(other);
    if (auto* object = dynamic_cast<const EffectLineObject*>(&other); result && object) {
        effects_.ReadNative(object->effects_);
    }
    return result;
}

} // namespace TimeLineEditing
