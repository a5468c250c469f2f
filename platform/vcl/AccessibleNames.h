#pragma once

// The name assistive technologies (AT-SPI's screen readers, test drivers) read for a control: its
// caption without the '&' of its access key; for a control whose text is its content (an edit, a
// spin box, a combo box) or one without a caption, the short part of its hint (before '|'); else
// its component name. The hint, when it is not the name, is the description. Kept up to date when
// the caption, hint or name changes. A control drawn by itself (a plain widget) has the role its
// class's name stands for (a button, a label, a slider, a list, a panel ...).

class TControl;

namespace Platform {

// The roles of the controls' own widgets for the toolkit's accessibility: installed when the
// application is made, before any widget is asked for its interface.
void InstallControlAccessibility();
void UpdateAccessibleName(TControl* control);

} // namespace Platform
