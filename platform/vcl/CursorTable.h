#pragma once

// Platform-internal: the Qt cursor that a control or the screen shows for a TCursor number,
// looked up in the screen's cursor table.

#include "platform/vcl/Controls.h"

#include <QCursor>

namespace Platform {

PLATFORM_API QCursor QtCursorOf(TCursor Cursor);
// Shows Cursor on the widget (crDefault: the widget's own), and on it again whenever the
// cursor's slot in the screen's table changes.
void ApplyCursor(QWidget* Widget, TCursor Cursor);

} // namespace Platform
