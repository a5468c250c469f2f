#pragma once

// What the main window hands to the units built beside it: the screen selection controller, the
// recording, snapshots, the capture modes, the drawing tools, the tray, the area-size panel and
// the settings dialog. The program fills the hooks before the window is made; tests fill them
// with doubles. An empty hook does nothing (a question hook answers false, a query its default).

#include "panecast/TSettings.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <memory>
#include <utility>

class TFormQIVPCMain;
class IPanecastSettingsDialog;

// The selection's modes: nothing shown, an editable area, or a window picked under the mouse.
enum TJEXSelectionMode : int
{
    smNone = 0,
    smArea = 1,
    smWindow = 2,
};

// The recording-area marker: hidden, steady, flashing (while recording) or pulsing.
enum TJEXHaloMode
{
    hmHidden = 0,
    hmSteady = 1,
    hmFlash = 2,
    hmPulse = 3,
};

// The monitor that holds the middle of an area; the primary one when none does.
inline TMonitor* MonitorOfArea(const TRect& Area)
{
    const TPoint middle(Area.left + Area.Width() / 2, Area.top + Area.Height() / 2);
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
        if (Screen->Monitors(i)->BoundsRect().Contains(middle)) {
            return Screen->Monitors(i);
        }
    }
    return Screen->PrimaryMonitor();
}

// The screen selection controller as the main window uses it: the rectangle to record, the
// least size of an area, the cursor shown while a window is picked, the mode, the monitor that
// holds the area, the window the area follows, the on-screen editing visuals, the bounds of the
// three measurement hints, the look of the area while recording, and the events through which it
// tells the window. Owned by the main window from its first show to its destruction.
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
    // The monitor that holds the area.
    virtual TMonitor* GetMonitor() const = 0;
    // The window whose rectangle the area follows after a pick; null when none is followed.
    virtual HWND HoveredWindow() const = 0;
    // Whether the area's frame and its hints show in area mode.
    virtual bool EditVisible() const = 0;
    virtual void SetEditVisible(bool Visible) = 0;
    virtual TRect GetPositionHintRect() const = 0;
    virtual TRect GetWidthHintRect() const = 0;
    virtual TRect GetHeightHintRect() const = 0;
    // The middle of the area.
    virtual TPoint GetCenter() const
    {
        const TRect r = BoundsRect();
        return TPoint((r.right - r.left) / 2 + r.left, (r.bottom - r.top) / 2 + r.top);
    }
    // Whether the user may move or size the area, and the marker's look; a holder that shows
    // nothing ignores them.
    virtual bool Movable() const { return true; }
    virtual void SetMovable(bool) {}
    virtual bool Resizable() const { return true; }
    virtual void SetResizable(bool) {}
    virtual void SetHaloMode(TJEXHaloMode) {}

    // The mode is about to change (to the mode given), has changed; the rectangle has changed;
    // the pointer entered or left the area's frame. The main window sets them when it makes the
    // controller.
    std::function<void(TObject* Sender, TJEXSelectionMode Mode)> OnModeChanging;
    TNotifyEvent OnModeChange;
    TNotifyEvent OnRectChange;
    TNotifyEvent OnRectMouseEnter;
    TNotifyEvent OnRectMouseLeave;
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
    // After the first show: the takes a crash, a kill or the session's end left in the temporary
    // folder are offered back (or deleted).
    std::function<void(TFormQIVPCMain& Form)> OfferInterruptedTakes;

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

    // The area-size panel and the display scale factor on an older or a newer system (1.0 when
    // empty).
    std::function<void(TFormQIVPCMain& Form)> UpdateAreaSizePresets;
    std::function<void(TFormQIVPCMain& Form)> ToggleAreaPanel;
    // Ticks the area-size preset of that size in the area-size menu.
    std::function<void(TFormQIVPCMain& Form, int Width, int Height)> CheckAreaSizePreset;
    std::function<double(bool VistaOrLater)> GetDpiScale;

    // The drawing tools show the pen of the settings (its width and colour) and tick the
    // matching width and colour actions.
    std::function<void(TFormQIVPCMain& Form, int Width, TColor Color)> ShowDrawingPen;
    // Pushes every drawing tool button up (the drawing panel was folded).
    std::function<void(TFormQIVPCMain& Form)> ReleaseDrawingTools;
    // Turns the drawing tools on when a take starts and off (their surface closed) when it ends.
    std::function<void(TFormQIVPCMain& Form, bool Enabled)> EnableDrawingTools;

    // The tray: the frame's tray button sends the idle window there; it comes back from it when
    // woken.
    std::function<void(TFormQIVPCMain& Form)> HideToTray;
    std::function<void(TFormQIVPCMain& Form)> RestoreFromTray;

    // A boolean option of the grabber component ("ReinitWaveFormat", "CreateLog").
    std::function<void(const UnicodeString& Name, bool Value)> SetGrabberOption;
};

// The hooks of the process's main window.
PanecastMainHooks& MainWindowHooks();

// Runs a hook when it is set; an empty hook does nothing.
template <class F, class... Args> void Call(const F& Hook, Args&&... args)
{
    if (Hook) {
        Hook(std::forward<Args>(args)...);
    }
}

// The capture format of the settings (0 FLV, 1 AVI with MJPEG, 2 AVI lossless); 0 without settings.
inline int CaptureFormat()
{
    return Settings != nullptr ? Settings->Format : 0;
}
