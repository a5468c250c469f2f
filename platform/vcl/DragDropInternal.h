#pragma once

// The drag state's side of a control's life (platform-internal, for Controls.cpp).

#include "platform/vcl/Controls.h"

namespace Platform {

// A control is being freed: the running drag neither keeps it as its source (the drag stops
// without its events to the source) nor as its target.
void ForgetDragControl(TControl* control);

// A mouse message reaches the control: where the pointer is, for a drag that starts now (the
// window system's pointer position may not follow synthetic input).
void NoteDragPointer(TControl* control, const TMessage& message);

} // namespace Platform
