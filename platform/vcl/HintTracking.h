#pragma once

// Platform-internal: how controls tell the application's hint tracking about themselves.

class TControl;

namespace Platform {

// Control's Hint or ShowHint changed: the tracking learns its widget (a control with a hint is
// watched for the mouse) and hides the hint it shows when it has none any more.
void HintChanged(TControl* Control);

} // namespace Platform
