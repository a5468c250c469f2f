#pragma once

// A condition action of DefineButton2: the transitions (a 16-bit field, the bits of the
// BUTTONCONDACTION flags from CondIdleToOverUp at bit 0 up to CondIdleToOverDown at bit 7, then
// CondOverDownToIdle at bit 8 and the key code above it) and the actions they run.

#include "platform/swf/FSActionObject.h"

namespace transform {

class FSButtonEvent
{
public:
    enum Event
    {
        RollOver = 0x0001,     // CondIdleToOverUp
        RollOut = 0x0002,      // CondOverUpToIdle
        Press = 0x0004,        // CondOverUpToOverDown
        Release = 0x0008,      // CondOverDownToOverUp
        DragOut = 0x0010,      // CondOverDownToOutDown
        DragOver = 0x0020,     // CondOutDownToOverDown
        ReleaseOut = 0x0040,   // CondOutDownToIdle
        MenuDragOver = 0x0080, // CondIdleToOverDown
        MenuDragOut = 0x0100,  // CondOverDownToIdle
    };

    explicit FSButtonEvent(int events) : events(events) {}
    FSButtonEvent(const FSButtonEvent& other) : events(other.events)
    {
        for (const auto& action : other.actions) {
            actions.push_back(action->Clone());
        }
    }
    FSButtonEvent(FSButtonEvent&&) = default;
    void add(std::unique_ptr<FSActionObject> action) { actions.push_back(std::move(action)); }
    // The flags and actions, without the size field in front.
    void EncodeBody(FSCoder& coder) const
    {
        coder.WriteByte(events & 0xFF);
        coder.WriteByte((events >> 8) & 0xFF);
        EncodeActions(coder, actions);
    }

    int events;
    FSActionList actions;
};

} // namespace transform
