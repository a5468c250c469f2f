#pragma once

// What the main window hands to the units built beside it: the screen selection controller, the
// recording, snapshots, the capture modes, the drawing tools, the tray, the area-size panel and
// the settings dialog. The program fills the hooks before the window is made; tests fill them
// with doubles. An empty hook does nothing (a question hook answers false, a query its default).

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <memory>

class TFormQIVPCMain;
class IPanecastSettingsDialog;

// What the screen selection offers: nothing shown, an editable area, or picking a window.
enum TJEXSelectionMode : int
{
    smNone = 0,
    smArea = 1,
    smWindow = 2
};

// The screen selection controller as the main window uses it: the rectangle to record, the
// least size of an area, the cursor shown while a window is picked, the mode, the monitor that
// holds the area, the window the area follows, the on-screen editing visuals and the bounds of
// the three measurement hints. Owned by the main window from its first show to its destruction.
class IPanecastSelection
{
public:
    virtual ~IPanecastSelection() = default;
    virtual TRect BoundsRect() const = 0;
    virtual void SetBoundsRect(const TRect& Rect) = 0;
    virtual TSize MinSize() const = 0;
    virtual void SetPickCursor(TCursor Cursor) = 0;
    virtual TJEXSelectionMode Mode() const = 0;
    virtual void SetMode(TJEXSelectionMode Mode) = 0;
    virtual HMONITOR GetMonitor() const = 0;
    // The window whose rectangle the area follows after a pick; null when none is followed.
    virtual HWND HoveredWindow() const = 0;
    // Whether the rectangle window and the hints are shown in area mode.
    virtual bool EditVisible() const = 0;
    virtual void SetEditVisible(bool Visible) = 0;
    virtual TRect GetPositionHintRect() const = 0;
    virtual TRect GetWidthHintRect() const = 0;
    virtual TRect GetHeightHintRect() const = 0;

    // The owner's handlers: before a mode change (with the new mode), after it, and after the
    // rectangle changed. The main window sets them when it makes the controller.
    std::function<void(TJEXSelectionMode NewMode)> OnModeChanging;
    std::function<void()> OnModeChange;
    std::function<void()> OnRectChange;
};

struct PanecastMainHooks
{
    // Makes the selection controller at the first show; empty: a plain holder of the rectangle.
    std::function<std::unique_ptr<IPanecastSelection>(TFormQIVPCMain& Form)> MakeSelection;

    // The recording: start a take, pause and resume it, whether it is paused, and finish it
    // (with or without the viewer; without it the take is deleted).
    std::function<void(TFormQIVPCMain& Form)> StartCapture;
    std::function<void(TFormQIVPCMain& Form)> PauseCapture;
    std::function<void(TFormQIVPCMain& Form)> ResumeCapture;
    std::function<bool(const TFormQIVPCMain& Form)> CapturePaused;
    std::function<void(TFormQIVPCMain& Form, bool Viewer)> FinishCapture;
    // Ends the take at once without the viewer and keeps its file; answers the file's name
    // (empty when nothing was kept). Used when the session ends during a recording.
    std::function<UnicodeString(TFormQIVPCMain& Form)> CloseTakeKeeping;

    // Snapshots and the global hotkeys: the snapshot hotkey from the validation of the settings
    // to the window's end, the stop and pause hotkeys while a take runs (the recording registers
    // and unregisters them); HotKey handles the window's WM_HOTKEY with its identifier.
    std::function<void(TFormQIVPCMain& Form)> TakeSnapshot;
    std::function<void(TFormQIVPCMain& Form)> RegisterSnapshotHotkey;
    std::function<void(TFormQIVPCMain& Form)> UnregisterSnapshotHotkey;
    std::function<void(TFormQIVPCMain& Form)> RegisterStopHotkey;
    std::function<void(TFormQIVPCMain& Form)> UnregisterStopHotkey;
    std::function<void(TFormQIVPCMain& Form)> RegisterPauseHotkey;
    std::function<void(TFormQIVPCMain& Form)> UnregisterPauseHotkey;
    std::function<void(TFormQIVPCMain& Form, WPARAM Id)> HotKey;

    // The capture modes, the drawing panel, the settings dialog and the sound input.
    std::function<void(TFormQIVPCMain& Form)> SelectScreen;
    std::function<void(TFormQIVPCMain& Form)> SelectArea;
    // A press on "Selected Area", before its click.
    std::function<void(TFormQIVPCMain& Form)> SelectAreaMouseDown;
    std::function<void(TFormQIVPCMain& Form)> SelectWindow;
    std::function<void(TFormQIVPCMain& Form)> ToggleDrawing;
    std::function<void(TFormQIVPCMain& Form)> OpenSettings;
    // The settings dialog of the program (null while there is none).
    std::function<IPanecastSettingsDialog*(TFormQIVPCMain& Form)> SettingsDialog;
    std::function<void(TFormQIVPCMain& Form)> ChooseSoundInput;

    // The handlers of the selection controller's events.
    std::function<void(TFormQIVPCMain& Form, TJEXSelectionMode NewMode)> SelectionModeChanging;
    std::function<void(TFormQIVPCMain& Form)> SelectionModeChanged;
    std::function<void(TFormQIVPCMain& Form)> SelectionRectChanged;

    // The area-size panel and the display scale factor (1.0 when empty).
    std::function<void(TFormQIVPCMain& Form)> UpdateAreaSizePresets;
    std::function<void(TFormQIVPCMain& Form)> ToggleAreaPanel;
    // Ticks the area-size preset of that size in the area-size menu.
    std::function<void(TFormQIVPCMain& Form, int Width, int Height)> CheckAreaSizePreset;
    std::function<double()> GetDpiScale;

    // The drawing tools show the pen of the settings (its width and colour) and tick the
    // matching width and colour actions.
    std::function<void(TFormQIVPCMain& Form, int Width, TColor Color)> ShowDrawingPen;
    // Pushes every drawing tool button up (the drawing panel was folded).
    std::function<void(TFormQIVPCMain& Form)> ReleaseDrawingTools;

    // The tray: the frame's tray button sends the idle window there; it comes back from it when
    // woken.
    std::function<void(TFormQIVPCMain& Form)> HideToTray;
    std::function<void(TFormQIVPCMain& Form)> RestoreFromTray;

    // A boolean option of the grabber component ("ReinitWaveFormat", "CreateLog").
    std::function<void(const UnicodeString& Name, bool Value)> SetGrabberOption;
};

// The hooks of the process's main window.
PanecastMainHooks& MainWindowHooks();
