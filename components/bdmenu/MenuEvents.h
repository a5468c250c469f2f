#pragma once

// What the menu manager and the preview manager report while they load, build and write
// previews: plain notification interfaces (not COM), and the dispatch events of the menu control
// (`IBluRayMenuEvents`) that the control turns them into. Notifications arrive on the thread that
// produced them: the control's thread for synchronous loads and builds, the manager's worker for
// threaded ones, a preview job's thread for preview files.

#include "platform/com/ComInterfaces.h"
#include "platform/win/WinGuid.h"

namespace BluRayMenu {

class IEventsOpenXml
{
public:
    virtual void Begin(int result) = 0;
    virtual void Progress(int operation, int page, int percent) = 0;
    virtual void End(int result) = 0;

protected:
    ~IEventsOpenXml() = default;
};

class IEventsMenuBuilder : public IEventsOpenXml
{
protected:
    ~IEventsMenuBuilder() = default;
};

class IEventsBuildMenuDispatch : public IEventsMenuBuilder
{
public:
    // Null clears the receiver.
    virtual void SetReceiver(IEventsMenuBuilder* receiver) = 0;
    virtual ~IEventsBuildMenuDispatch() = default;
};

class IEventsBuild
{
public:
    virtual void Begin(int result) = 0;
    virtual void Progress(int operation, int page, int percent) = 0;
    virtual void End(int result) = 0;

protected:
    ~IEventsBuild() = default;
};

// A preview file job (page, element; element -1 for a page preview): Begin with 1 (file
// created), 0 (it could not be) or -1 (cancelled); Progress with a whole percentage; End with 1
// (written) or 0 (the frames could not be drawn or written).
class IEventsBuildElement
{
public:
    virtual void Begin(int result, int page, int element) = 0;
    virtual void Progress(int percent, int page, int element) = 0;
    virtual void End(int result, int page, int element) = 0;

protected:
    ~IEventsBuildElement() = default;
};

// The menu control's events.
inline constexpr IID DIID_IBluRayMenuEvents = Platform::GuidLiteral("{4ECB5513-19EE-4D5D-8567-0FE337377C29}");

enum BluRayMenuEventId : DISPID
{
    DISPID_BuildProgress = 1000,
    DISPID_BuildBegin = 2000,
    DISPID_BuildEnd = 3000,
    DISPID_OpenXMLBegin = 4000,
    DISPID_OpenXMLEnd = 5000,
    DISPID_OpenXMLProgress = 6000,
    DISPID_EventMouseMove = 7100,
    DISPID_EventLeftMouseButtonDown = 7200,
    DISPID_EventLeftMouseButtonUp = 7300,
    // Declared by the event interface; the control never fires these three.
    DISPID_EventRightMouseButtonDown = 7400,
    DISPID_EventRightMouseButtonUp = 7500,
    DISPID_EventPushButton = 7600,
    DISPID_EventCommand = 7700,
};

} // namespace BluRayMenu
