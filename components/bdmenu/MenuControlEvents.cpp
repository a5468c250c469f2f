#include "components/bdmenu/MenuControlEvents.h"

#include <cstdint>
#include <string>

namespace BluRayMenu {

namespace {

constexpr UINT kMouseMove = 0x0200;
constexpr UINT kLeftButtonDown = 0x0201;
constexpr UINT kLeftButtonUp = 0x0202;
constexpr UINT kLeftDoubleClick = 0x0203;
constexpr UINT kRightDoubleClick = 0x0206;
constexpr UINT kMiddleDoubleClick = 0x0209;
constexpr UINT kMouseHover = 0x02A1;
constexpr UINT kMouseLeave = 0x02A3;

// The client coordinates of a mouse message, as signed 16-bit values.
int PointX(LPARAM lParam)
{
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
    case kMouseMove:
        events_.Fire(DISPID_EventMouseMove, Int(target.OnMouseMove(x, y) ? target.GetActiveHotButton() : -1));
        return true;
    case kLeftButtonDown:
        if (target.OnLeftButtonDown(x, y)) {
            events_.Fire(DISPID_EventLeftMouseButtonDown);
        }
        return true;
    case kLeftButtonUp:
        if (target.OnLeftButtonUp(x, y)) {
            events_.Fire(DISPID_EventLeftMouseButtonUp);
        }
        return true;
    case kLeftDoubleClick:
    case kRightDoubleClick:
    case kMiddleDoubleClick:
    case kMouseHover:
    case kMouseLeave:
        events_.Fire(DISPID_EventCommand, Int(static_cast<int>(message)), std::u16string());
        return true;
    default:
        return false;
    }
}

} // namespace BluRayMenu
