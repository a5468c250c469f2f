#pragma once

// The name assistive technologies (AT-SPI's screen readers, test drivers) read for a control: its
// caption without the '&' of its access key; for a control whose text is its content (an edit, a
// spin box, a combo box) or one without a caption, the short part of its hint (before '|'); else
// its component name. The hint, when it is not the name, is the description. Kept up to date when
// the caption, hint or name changes. A control drawn by itself (a plain widget) has the role its
// class's name stands for (a button, a label, a slider, a list, a panel ...).
//
// A control that draws items of its own (a list view's rows, a timeline's clips) is a list to
// them when it offers AccessibleItemList: its items are its children, each a list item with a
// name, a description, its place and whether it is selected or has the focus, read from the
// control whenever asked. A widget with no name of its own (the toolkit's inner widgets, such as
// a scroll area's viewport and scroll bars, or a scroll bar a control made for itself) takes the
// name of the nearest named widget around it.

#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

class TControl;

namespace Platform {

struct AccessibleItem
{
    UnicodeString name;
    UnicodeString description;
    // In the control's client coordinates (a scroll area's: its viewport's); empty when the item
    // is scrolled out of sight.
    TRect bounds;
    bool selected = false;
    bool focused = false;
};

class PLATFORM_API AccessibleItemList
{
public:
    virtual ~AccessibleItemList() = default;
    virtual int AccessibleItemCount() const = 0;
    // Only for 0 <= index < AccessibleItemCount().
    virtual AccessibleItem AccessibleItemAt(int index) const = 0;
};

// Tells assistive technologies that the items of a control offering AccessibleItemList came,
// went or changed (they read them anew).
PLATFORM_API void AccessibleItemsChanged(TControl* control);

// The roles of the controls' own widgets for the toolkit's accessibility: installed when the
// application is made, before any widget is asked for its interface.
void InstallControlAccessibility();
void UpdateAccessibleName(TControl* control);

} // namespace Platform
