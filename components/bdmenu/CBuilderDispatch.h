#pragma once

// The event dispatcher of one menu manager: forwards the manager's load and build notifications
// to its one receiver, the menu control that owns the manager. Each control has its own
// dispatcher, so two controls in one program each get their own load and build events, and
// destroying one silences nothing else. The receivers are read and replaced atomically: threaded
// loads and builds report from the manager's worker while the control may clear them.
//
// The load notifications (IEventsOpenXml) and the build notifications (IEventsBuild) have the
// same operations; in C++ one class cannot implement the two sets apart, so the build side is
// the dispatcher's `Build()` member.

#include "components/bdmenu/MenuEvents.h"

#include <atomic>

namespace BluRayMenu {

class CBuilderDispatch : public IEventsBuildMenuDispatch
{
public:
    CBuilderDispatch() = default;
    CBuilderDispatch(const CBuilderDispatch&) = delete;
    CBuilderDispatch& operator=(const CBuilderDispatch&) = delete;

    // The control sets itself (its load side, and its `Build()` side for builds) and clears both
    // with null.
    template <class Receiver> void SetReceivers(Receiver* receiver)
    {
        SetReceiver(static_cast<IEventsMenuBuilder*>(receiver));
        buildReceiver_.store(receiver ? &receiver->Build() : nullptr);
    }
    void SetReceiver(IEventsMenuBuilder* receiver) override { openReceiver_.store(receiver); }

    // Load notifications, to the receiver's IEventsMenuBuilder; nothing without a receiver.
    void Begin(int result) override;
    void Progress(int operation, int page, int percent) override;
    void End(int result) override;

    // Build notifications, to the receiver's IEventsBuild; nothing without a receiver.
    IEventsBuild& Build() { return build_; }

private:
    class BuildSide : public IEventsBuild
    {
    public:
        explicit BuildSide(std::atomic<IEventsBuild*>& receiver) : receiver_(receiver) {}
        void Begin(int result) override;
        void Progress(int operation, int page, int percent) override;
        void End(int result) override;

    private:
        std::atomic<IEventsBuild*>& receiver_;
    };

    std::atomic<IEventsMenuBuilder*> openReceiver_{nullptr};
    std::atomic<IEventsBuild*> buildReceiver_{nullptr};
    BuildSide build_{buildReceiver_};
};

} // namespace BluRayMenu
