#pragma once

// What the main window hands to the units built beside it: the screen selection controller, the
// recording, snapshots, the capture modes, the drawing tools, the tray, the area-size panel and
// the settings dialog. The program fills the hooks before the window is made; tests fill them
// with doubles. An empty hook does nothing (a question hook answers false, a query its default).

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

#include <functional>
#include <memory>

class TFormQIVPCMain;

// The screen selection controller as the main window uses it: the rectangle to record, the
// least size of an area and the cursor shown while a window is picked. Owned by the main window
// from its first show to its destruction.
class IPanecastSelection
{
public:
    virtual ~IPanecastSelection() = default;
    virtual TRect BoundsRect() const = 0;
    virtual void SetBoundsRect(const TRect& Rect) = 0;
    virtual TSize MinSize() const = 0;
    virtual void SetPickCursor(TCursor Cursor) = 0;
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

    // Snapshots and their global hotkey.
    std::function<void(TFormQIVPCMain& Form)> TakeSnapshot;
    std::function<void(TFormQIVPCMain& Form)> UnregisterSnapshotHotkey;

    // The capture modes, the drawing panel, the settings dialog and the sound input.
    std::function<void(TFormQIVPCMain& Form)> SelectScreen;
    std::function<void(TFormQIVPCMain& Form)> SelectArea;
    std::function<void(TFormQIVPCMain& Form)> SelectWindow;
    std::function<void(TFormQIVPCMain& Form)> ToggleDrawing;
    std::function<void(TFormQIVPCMain& Form)> OpenSettings;
    std::function<void(TFormQIVPCMain& Form)> ChooseSoundInput;

    // The area-size panel and the display scale factor (1.0 when empty).
    std::function<void(TFormQIVPCMain& Form)> UpdateAreaSizePresets;
    std::function<void(TFormQIVPCMain& Form)> ToggleAreaPanel;
    std::function<double()> GetDpiScale;

    // The drawing tools show the pen of the settings (its width and colour) and tick the
    // matching width and colour actions.
    std::function<void(TFormQIVPCMain& Form, int Width, TColor Color)> ShowDrawingPen;

    // The tray: the frame's tray button sends the idle window there; it comes back from it when
    // woken.
    std::function<void(TFormQIVPCMain& Form)> HideToTray;
    std::function<void(TFormQIVPCMain& Form)> RestoreFromTray;

    // A boolean option of the grabber component ("ReinitWaveFormat", "CreateLog").
    std::function<void(const UnicodeString& Name, bool Value)> SetGrabberOption;
};

// The hooks of the process's main window.
PanecastMainHooks& MainWindowHooks();
