#include "capture/FinalActionList.h"

#include "capture/ProfileAttributeReaders.h"
#include "capture/ProfileXmlText.h"

namespace PX3 {

UnicodeString FinalActionList::FinalAction::GetTarget(int index)
{
    if (index < 0 || index >= GetTargetCount()) {
        return UnicodeString();
    }
    return Targets[static_cast<size_t>(index)];
}

bool FinalActionList::FinalAction::Read(const XML::XMLNodeWrapper& node)
{
    Type = ReadStringAttribute(node, u"type", UnicodeString());
    Targets.clear();
    int count = node.GetNodesCount();
    for (int i = 0; i < count; ++i) {
        XML::XMLNodeWrapper child = node.GetNode(i);
        if (!Detail::IsNamed(child, u"target")) {
            continue;
        }
        UnicodeString name = ReadStringAttribute(child, u"name", UnicodeString());
        if (!name.IsEmpty()) {
            Targets.push_back(name);
        }
    }
    return !Targets.empty();
}

bool FinalActionList::FinalAction::CanRead(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"final_action");
}

bool FinalActionList::FinalAction::Write(XML::XMLNodeWrapper& node)
{
    try {
        node.SetAttributeValue(u"type", Type.c_str());
        node.RemoveNodes(u"target");
        for (const UnicodeString& target : Targets) {
            XML::XMLNodeWrapper child = node.AppendNode(u"target");
            child.SetAttributeValue(u"name", target.c_str());
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool FinalActionList::FinalAction::CanWrite(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"final_action");
}

bool FinalActionList::Read(const XML::XMLNodeWrapper& node)
{
    Actions.clear();
    try {
        int count = node.GetNodesCount();
        for (int i = 0; i < count; ++i) {
            auto action = std::make_unique<FinalAction>();
            action->Load(node.GetNode(i));
            Actions.push_back(std::move(action));
        }
    } catch (...) {
        // The actions read so far stay.
    }
    return !Actions.empty();
}

bool FinalActionList::Write(XML::XMLNodeWrapper& node)
{
    try {
        for (const auto& action : Actions) {
            XML::XMLNodeWrapper child = node.AppendNode(u"final_action");
            action->Save(child);
        }
    } catch (...) {
        // The remaining actions are not written.
    }
    return true;
}

bool FinalActionList::CanRead(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"final_actions");
}

bool FinalActionList::CanWrite(const XML::XMLNodeWrapper& node)
{
    return Detail::IsNamed(node, u"final_actions");
}

} // namespace PX3
