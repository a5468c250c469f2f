#pragma once

// Platform-internal seam between the menus and Qt (for platform/ only): a main menu shown as a
// window's menu bar, and Qt menus filled from an items tree.

#include "platform/vcl/Menus.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Platform {

// Gives Window a menu bar that shows Menu and follows it: changes of the top items rebuild the bar
// (after any of its menus has closed), and each submenu is filled anew as it opens, after its
// parent item updated the actions of its items and ran its Click. Choosing an item clicks it
// once its menu has closed. A QMainWindow gets the bar as its menu bar; any other widget gets it
// as a child across its top, kept as wide as the widget (what lies below is the caller's to
// place). Calling again replaces the menu shown; a null Menu removes the bar. Returns the bar,
// or null for a null Menu. The bar lets go of the menu when either is freed.
PLATFORM_API QMenuBar* AttachMainMenu(TMainMenu* Menu, QWidget* Window);

// Replaces the contents of Target with the visible items below Parent: separators, submenus
// (filled again as they open), check marks, radio groups, the default item in bold, pictures of
// the menu's Images, shortcut texts, and owner-drawn items. With ClickOnTrigger a chosen item
// is clicked once the menu has closed; without it the caller clicks what QMenu::exec returns
// (ItemOfAction).
PLATFORM_API void FillQtMenu(QMenu* Target, TMenuItem* Parent, bool ClickOnTrigger);

// The item a Qt action of FillQtMenu stands for; null for other actions and freed items.
PLATFORM_API TMenuItem* ItemOfAction(QAction* Action);

} // namespace Platform
