#pragma once

// The states an item or a sub-control is drawn in, and the skin-name prefix they give.

#include "platform/vcl/System.h"
#include "platform/vcl/UnicodeString.h"

enum MubStateFlag
{
    sfSelected = 0,
    sfFocused = 1,
    sfActivated = 2, // the pointer is over it
    sfDisabled = 3,
    sfPressed = 4
};
using MubStateFlags = TSet<MubStateFlag>;

// Each state's skin word followed by a dot, in the order Selected, Focused, Activated, Disabled,
// Pressed; the empty set gives "". Callers append the rectangle's own name.
UnicodeString MubStateToNamePrefix(const MubStateFlags& AStates);
