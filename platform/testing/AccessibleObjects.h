#pragma once

// What the toolkit hands assistive technologies (AT-SPI) for a control, for tests that include no
// Qt headers: the control's accessible object and its children, read through the toolkit's
// accessibility interfaces as the bridge reads them.

#include "platform/vcl/Types.h"

#include <string>
#include <vector>

class TControl;

namespace TestSupport {

struct AccessibleObject
{
    // "list", "list item", "push button", "panel", "filler", "slider" ... (AT-SPI's names of the
    // roles; "role <n>" for one without a name here).
    std::string role;
    std::string name;
    std::string description;
    // On the screen; empty when the object has no place.
    TRect rect;
    bool selected = false;
    bool focused = false;
    bool invisible = false;
    std::vector<AccessibleObject> children;
};

// The control's object with its children (to the given depth); an empty role when the control
// has no widget or the toolkit no interface for it.
AccessibleObject ReadAccessible(TControl* control, int depth = 3);

} // namespace TestSupport
