#pragma once

// The after-capture actions of a profile: the `final_action` children of its `final_actions`
// element, read and written back in order.

#include "capture/IFinalAction.h"

#include "foundation/xml/XMLNodeWrapper.h"

#include <memory>
#include <vector>

namespace PX3 {

class FinalActionList
{
public:
    class FinalAction : public IFinalAction
    {
    public:
        FinalAction() = default;
        virtual ~FinalAction() = default;

        UnicodeString GetType() override { return Type; }
        int GetTargetCount() override { return static_cast<int>(Targets.size()); }
        UnicodeString GetTarget(int index) override;
        // `type` and the named `target` children; true when there is a target.
        virtual bool Read(const XML::XMLNodeWrapper& node);
        virtual bool CanRead(const XML::XMLNodeWrapper& node);
        // `type`, then the targets in place of the `target` children the node had.
        virtual bool Write(XML::XMLNodeWrapper& node);
        virtual bool CanWrite(const XML::XMLNodeWrapper& node);

        bool Load(const XML::XMLNodeWrapper& node) { return CanRead(node) && Read(node); }
        bool Save(XML::XMLNodeWrapper& node) { return CanWrite(node) && Write(node); }

    private:
        std::vector<UnicodeString> Targets;
        UnicodeString Type;
    };

    FinalActionList() = default;
    virtual ~FinalActionList() = default;

    // Replaces the actions by one per child node, also for children that do not read (they
    // give an action without type or targets); true when there is any action.
    virtual bool Read(const XML::XMLNodeWrapper& node);
    // Appends one `final_action` element per action.
    virtual bool Write(XML::XMLNodeWrapper& node);
    virtual bool CanRead(const XML::XMLNodeWrapper& node);
    virtual bool CanWrite(const XML::XMLNodeWrapper& node);

    bool Load(const XML::XMLNodeWrapper& node) { return CanRead(node) && Read(node); }
    bool Save(XML::XMLNodeWrapper& node) { return CanWrite(node) && Write(node); }

private:
    std::vector<std::unique_ptr<FinalAction>> Actions;
};

} // namespace PX3
