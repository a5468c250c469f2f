/*
 * Passes load, build and mouse notifications on as dispatch events through one connection point.
 * The load and build sides are separate receivers, as both have Begin, Progress and End. Mouse
 * messages first go to the pointer target, whose answer decides what is fired.
 */
#include "components/bdmenu/MenuControlEvents.h"

#include "platform/vcl/Messages.h"

#include <cstdint>
#include <string>

namespace BluRayMenu {

namespace {

// The client coordinates of a mouse message, as signed 16-bit values.
int PointX(LPARAM lParam)
{
    // The cast to 16 bits keeps the sign: 0xFFFF becomes -1, which occurs when a captured mouse is
    // left of the window.
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
}

int PointY(LPARAM lParam)
{
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
}

LONG Int(int value)
{
    return static_cast<LONG>(value);
}

} // namespace

void CMenuControlEvents::Begin(int result)
{
    events_.Fire(DISPID_OpenXMLBegin, Int(result));
}

void CMenuControlEvents::Progress(int, int page, int percent)
{
    // The operation is not passed on.
    events_.Fire(DISPID_OpenXMLProgress, Int(page), Int(percent));
}

void CMenuControlEvents::End(int result)
{
    events_.Fire(DISPID_OpenXMLEnd, Int(result));
}

void CMenuControlEvents::BuildSide::Begin(int result)
{
    events_.Fire(DISPID_BuildBegin, Int(result));
}

void CMenuControlEvents::BuildSide::Progress(int operation, int page, int percent)
{
    events_.Fire(DISPID_BuildProgress, Int(operation), Int(page), Int(percent));
}

void CMenuControlEvents::BuildSide::End(int result)
{
    events_.Fire(DISPID_BuildEnd, Int(result));
}

bool CMenuControlEvents::OnMouseMessage(UINT message, LPARAM lParam, IMenuPointerTarget& target)
{
    const int x = PointX(lParam);
    const int y = PointY(lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        // Fired for every move, with -1 when the target did not take the pointer, so sinks also
        // learn that no button is hot.
        events_.Fire(DISPID_EventMouseMove, Int(target.OnMouseMove(x, y) ? target.GetActiveHotButton() : -1));
        return true;
    case WM_LBUTTONDOWN:
        if (target.OnLeftButtonDown(x, y)) {
            events_.Fire(DISPID_EventLeftMouseButtonDown);
        }
        return true;
    case WM_LBUTTONUP:
        if (target.OnLeftButtonUp(x, y)) {
            events_.Fire(DISPID_EventLeftMouseButtonUp);
        }
        return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        // These share one event: the message number tells them apart, and the text is empty.
        events_.Fire(DISPID_EventCommand, Int(static_cast<int>(message)), std::u16string());
        return true;
    default:
        return false;
    }
}

} // namespace BluRayMenu
