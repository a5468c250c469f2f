#pragma once

// What the screen recorder's main window does between recordings: the three capture-mode buttons
// and the selection controller's events, the placement of the window beside the selection so
// that it does not cover it, the lower panel (drawing tools or area size), and the settings
// command with the copy of every setting into and out of the settings dialog.

#include "panecast/PanecastMainHooks.h"
#include "panecast/TSettings.h"

#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

#include <vector>

class TFormQIVPCMain;

// A list of the settings dialog: its items, the key code attached to each item (hotkey lists
// only) and the selected index (-1: none).
struct TSettingsDialogList
{
    std::vector<UnicodeString> Items;
    std::vector<WORD> Keys;
    int ItemIndex = -1;
    int Count() const { return static_cast<int>(Items.size()); }
    UnicodeString Text() const
    {
        return ItemIndex >= 0 && ItemIndex < Count() ? Items[ItemIndex] : UnicodeString();
    }
};

// A hotkey's list with its Shift, Ctrl and Alt boxes.
struct TSettingsDialogHotKey
{
    TSettingsDialogList List;
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

// The settings dialog's controls that the settings are copied into and out of, under the
// controls' names. The dialog fills the lists' items; the copy sets the selections and values.
struct TSettingsDialogValues
{
    TSettingsDialogList CcmbFormat, CcmbQuality, CcmbDevice, CcmbInput, CcmbMarker, CcmbClickLeft,
        CcmbClickRight, CcmbPriority;
    TSettingsDialogHotKey CcmbHotKeyStop, CcmbHotKeyPause, CcmbHotKeySnapshot;
    UnicodeString CedtDir, CedtButtonDownSound, CedtButtonUpSound, CedtSnapshotFileDefaultDir;
    bool CchbGrabSound = false, CchbClicks = false, CchbGrabCursor = false, CchbHighlightCursor = false,
         CchbHighlightClicks = false, CchbKeepAreaSize = false, CchbBufferMode = false;
    bool CrbnMarkerSize16 = false, CrbnMarkerSize24 = false, CrbnMarkerSize32 = false;
    TColor CbtnClickLeftColorTag = 0, CbtnClickRightColorTag = 0;
    bool CrbnSnapshotFileAsk = false, CrbnSnapshotFileDefault = false;
    bool CrbnSnapshotPNG = false, CrbnSnapshotBMP = false, CrbnSnapshotJPE = false;
    // What the dialog remembers of the highlight boxes: the value an unticked box gives back.
    int16_t RememberedHighlightCursor = 0;
    int16_t RememberedHighlightClicks = 0;
};

// The settings dialog as the settings command uses it.
class IPanecastSettingsDialog
{
public:
    virtual ~IPanecastSettingsDialog() = default;
    virtual TSettingsDialogValues& Values() = 0;
    // The area being recorded, which the dialog's previews and place refer to.
    virtual void SetSelectionRect(const TRect& Selection) = 0;
    // Shows the dialog modally at the centre of the selection beside the window's bounds; the
    // modal result (1: OK).
    virtual int ShowModalBeside(const TRect& Selection, const TRect& WindowBounds) = 0;
};

// The settings into the dialog's controls and back (the lists' items as the dialog holds them).
void CopySettingsToDialog(const TSettings& Settings, TSettingsDialogValues& Dialog);
void CopySettingsFromDialog(const TSettingsDialogValues& Dialog, TSettings& Settings);

// The capture-mode buttons. The full-screen button's click sets the whole monitor only when it
// came from the button itself; the panel handling runs in every case.
void CbtnSelectAreaClick(TFormQIVPCMain& Form);
void CbtnSelectAreaMouseDown(TFormQIVPCMain& Form);
void CbtnSelectScreenClick(TFormQIVPCMain& Form, bool FromButton = true);
void CbtnSelectWindowClick(TFormQIVPCMain& Form);
// Opens or folds the drawing panel as the "Drawing" button is down or up.
void CbtnDrawingClick(TFormQIVPCMain& Form);
// Copies the settings into the dialog, shows it and on OK copies them back, writes
// "BufferMode" at once and validates the settings again.
void CbtnSettingsClick(TFormQIVPCMain& Form, IPanecastSettingsDialog& Dialog);
// The dialog shown over the selection with the window kept on top and the selection's visuals
// away; afterwards the selection is in area mode. The modal result.
int ShowSettingsDialog(TFormQIVPCMain& Form, IPanecastSettingsDialog& Dialog);

// The selection controller's events.
void SelectionModeChanging(TFormQIVPCMain& Form, TJEXSelectionMode NewMode);
void SelectionModeChanged(TFormQIVPCMain& Form);
void SelectionRectChanged(TFormQIVPCMain& Form);

// Moves the window so that it does not cover the selection (unless the user put it elsewhere).
void PlaceBesideSelection(TFormQIVPCMain& Form);
// The place of the window's top-left beside the selection S, from its rectangle W, the bounds of
// the position, width and height hints and the bounds B to keep to; Placement becomes 2 (beside)
// or 1 (inside the selection).
TPoint BesideSelectionPlace(const TRect& S, const TRect& W, const TRect& PositionHint, const TRect& WidthHint,
                            const TRect& HeightHint, const TRect& B, int& Placement);

// The part of a monitor's bounds outside its work area (the taskbar's strip); empty when the
// work area is the whole monitor.
TRect TaskbarStrip(const TRect& Bounds, const TRect& WorkArea);

// Fills the hooks of the capture modes, the drawing panel, the settings command and the
// selection's events.
void InstallModeHooks(PanecastMainHooks& Hooks);
