#pragma once

// The name assistive technologies (AT-SPI's screen readers, test drivers) read for a control: its
// caption without the '&' of its access key; for a control whose text is its content (an edit, a
// spin box, a combo box) or one without a caption, the short part of its hint (before '|'); else
// its component name. The hint, when it is not the name, is the description. Kept up to date when
// the caption, hint or name changes.

class TControl;

namespace Platform {

void UpdateAccessibleName(TControl* control);

} // namespace Platform
