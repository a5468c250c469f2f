#pragma once

// The menu control's event source: turns the menu manager's load and build notifications and the
// control window's mouse messages into the dispatch events of `IBluRayMenuEvents`, fired through
// the control's connection point to every connected sink on the calling thread. The control sets
// this object as the receiver of its own manager's dispatcher (CBuilderDispatch).

#include "components/bdmenu/MenuEvents.h"

#include "platform/com/ConnectionPoint.h"

namespace BluRayMenu {

// What the mouse messages ask of the menu manager: x and y in window pixels; each answers
// whether the active page took the pointer (false while busy or without a menu).
class IMenuPointerTarget
{
public:
    virtual bool OnMouseMove(int x, int y) = 0;
    virtual bool OnLeftButtonDown(int x, int y) = 0;
    virtual bool OnLeftButtonUp(int x, int y) = 0;
    // The active page's hot button, -1 without a menu or page.
    virtual int GetActiveHotButton() = 0;

protected:
    ~IMenuPointerTarget() = default;
};

class CMenuControlEvents : public IEventsMenuBuilder
{
public:
    // The connection point is the control's member and outlives this object.
    explicit CMenuControlEvents(Com::ConnectionPoint& events) : events_(events) {}

    // Load notifications: OpenXMLBegin, OpenXMLProgress (page, percent) and OpenXMLEnd.
    void Begin(int result) override;
    void Progress(int operation, int page, int percent) override;
    void End(int result) override;

    // Build notifications: BuildBegin, BuildProgress and BuildEnd.
    IEventsBuild& Build() { return build_; }

    // Handles a mouse message of the control's window: answers true (the message is taken, its
    // result 0) for mouse move, left button down and up, the three double clicks, hover and
    // leave; false for every other message. Right buttons fire nothing.
    bool OnMouseMessage(UINT message, LPARAM lParam, IMenuPointerTarget& target);

private:
    class BuildSide : public IEventsBuild
    {
    public:
        explicit BuildSide(Com::ConnectionPoint& events) : events_(events) {}
        void Begin(int result) override;
        void Progress(int operation, int page, int percent) override;
        void End(int result) override;

    private:
        Com::ConnectionPoint& events_;
    };

    Com::ConnectionPoint& events_;
    BuildSide build_{events_};
};

} // namespace BluRayMenu
