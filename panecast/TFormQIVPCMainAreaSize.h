#pragma once

// The area-size panel of the screen recorder's main window: opening and folding it below the
// buttons (in place of the drawing panel), its width and height fields that size the selection
// within the desktop, the menu of size presets that follows the selection's size, and the display
// scaling factor the window applies to the selection.

#include "panecast/PanecastMainHooks.h"

#include "platform/vcl/System.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

class TFormQIVPCMain;
class TMenuItem;
class TspSkinSpinEdit;

// The width and height fields' Tag while the program copies the selection's size into them: their
// change events (the spin edit's and its text's) leave the selection and the presets alone.
constexpr NativeInt AreaFieldCopying = 1;

// The fields and the presets count the screen's physical pixels, as the recording and the
// selection's size hints do; the selection and the desktop are in the windows' logical pixels.
// A logical size in physical pixels, and a physical one (a field's value) in logical pixels, both
// rounded to the nearest pixel.
int AreaFieldPixels(int Logical);
int AreaSelectionPixels(int Physical);

// The panel's controls (the preset button and menu) and the fields' design values and events;
// called while the window's controls are built.
void BuildAreaSizeControls(TFormQIVPCMain& Form);

// A preset caption "WIDTHxHEIGHT[, ratio]": the size before the first comma, split at the first
// "x"; false unless both numbers are above 0.
bool ParseAreaSizeCaption(const UnicodeString& Caption, int& Width, int& Height);

// Opens the area-size panel or folds it (only with the panel enabled and "Selected Area" down).
void ToggleAreaPanel(TFormQIVPCMain& Form);
// Hides and disables the presets larger than the desktop (in physical pixels), shows and enables the others.
void UpdateAreaSizePresets(TFormQIVPCMain& Form);
// Checks the preset of that size (physical pixels; "Custom..." when none has it) without applying
// it.
void CheckAreaSizePreset(TFormQIVPCMain& Form, int Width, int Height);
// A preset chosen: checked and shown on the preset button; chosen by the user, the fields and the
// selection take its size.
void MenuItemSizeClick(TFormQIVPCMain& Form, TMenuItem* Item);

// The fields' events; Width tells the width field from the height field.
void CedtAreaEditEnter(TFormQIVPCMain& Form, bool Width);
void CedtAreaEditExit(TFormQIVPCMain& Form, bool Width);
void CedtAreaEditKeyDown(TFormQIVPCMain& Form, bool Width, WORD Key);
void CedtAreaChange(TFormQIVPCMain& Form, bool Width);
void CedtAreaUpButtonClick(TFormQIVPCMain& Form, bool Width);
void CedtAreaDownButtonClick(TFormQIVPCMain& Form, bool Width);

// The display scaling factor: 1 on older systems; else "AppliedDPI" of the user's desktop
// metrics over 96, unless that is at most 96 or the desktop manager's "UseDpiScaling" is off.
double GetDpiScale(bool VistaOrLater);

// Fills the hooks of the area-size panel and of the display scaling factor.
void InstallAreaSizeHooks(PanecastMainHooks& Hooks);
