#pragma once

// The full-screen preview of Capstow's main window: PanelFullScreen (the capture control, the
// device-list and history panels, the camcorder bar and the capturing notice) is lifted out of the
// window into a top-most window of its own over a whole monitor, and put back on its saved place
// and alignment afterwards. In full screen the mouse cursor is hidden after a few idle seconds
// and comes back at the next move.
//
// The panel covers the primary monitor unless the main window lies wholly on the other one of two
// monitors. Over the primary monitor the taskbar (and the separate Start button) is hidden while
// full screen lasts; the controller remembers what it hid and shows exactly that again on every
// way out: leaving full screen, and the controller's end with the window. A desktop without such
// a taskbar (X11's panels are not windows the program can hide) keeps its panels, and the
// top-most preview covers the monitor above them.
//
// User-interface thread only.

#include "capstow/CapstowMainFormHooks.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/WinWindows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCapstowMainForm;

// Where the full-screen panel goes and whether that is the primary monitor.
struct TFullScreenTarget
{
    TRect Bounds;
    bool CoversPrimaryMonitor = true;
};

// What the choice of the monitor reads of the screen: the number of monitors, the primary
// monitor's size (SM_CXSCREEN, SM_CYSCREEN), the virtual screen's size (SM_CXVIRTUALSCREEN,
// SM_CYVIRTUALSCREEN), the main window's monitor (bounds, primary or not) and the main window's
// bounds in screen coordinates.
struct TFullScreenLayout
{
    int MonitorCount = 1;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int VirtualWidth = 0;
    int VirtualHeight = 0;
    TRect MainMonitor;
    bool MainMonitorPrimary = true;
    TRect MainWindow;
};

// With exactly two monitors the main window's monitor is the target unless it is the primary one,
// or the two stand side by side (or one above the other) and the main window reaches into the
// primary monitor; every other case covers the primary monitor (0, 0, width, height).
TFullScreenTarget ChooseFullScreenTarget(const TFullScreenLayout& Layout);

// The layout of the screen now, for the given main window.
TFullScreenLayout CurrentFullScreenLayout(TWinControl* MainWindow);

class CFullScreen : public CapstowOwnedPart
{
public:
    // Panel is the control lifted into full screen; its parent now is where it returns to. The
    // main window decides the monitor; CoversPrimaryMonitor (may be null) receives the choice.
    CFullScreen(TWinControl* Panel, TWinControl* MainWindow = nullptr, bool* CoversPrimaryMonitor = nullptr);
    // Shows a taskbar it hid and puts the cursor back; the panel is not moved (the window that
    // owns it leaves full screen first).
    ~CFullScreen() override;
    CFullScreen(const CFullScreen&) = delete;
    CFullScreen& operator=(const CFullScreen&) = delete;

    // Enters or leaves full screen; nothing when the state is already that.
    void SetFullScreen(bool On);
    bool FullScreen() const { return fullScreen_; }
    // Whether the idle cursor may be hidden in full screen.
    void SetHideCursor(bool On);
    bool HideCursor() const { return hideCursor_; }
    // Seconds without a mouse move before the cursor hides.
    void SetHideDelay(int Seconds) { hideDelay_ = Seconds; }
    int HideDelay() const { return hideDelay_; }
    // A mouse move over the video: the cursor comes back and the idle time starts again.
    void MouseMoved();

    // Whether the monitor now covered is the primary one.
    bool CoversPrimaryMonitor() const { return *coversPrimary_; }
    // The taskbar windows hidden now, to be shown again.
    const std::vector<HWND>& HiddenTaskbarWindows() const { return hiddenTaskbar_; }
    TTimer* CursorTimer() const { return cursorTimer_.get(); }
    int TickCount() const { return tickCount_; }

    // Where the panel goes on entering; replaceable for a test of the placement.
    std::function<TFullScreenTarget()> ChooseTarget;

private:
    void EnableCursorTimer(bool On);
    void CursorTimerTick();
    void HideTaskbar();
    void ShowTaskbar();

    TWinControl* panel_ = nullptr;
    TWinControl* parent_ = nullptr;
    TWinControl* mainWindow_ = nullptr;
    bool ownCoversPrimary_ = true;
    bool* coversPrimary_ = &ownCoversPrimary_;
    TRect savedBounds_;
    TAlign savedAlign_ = alNone;
    TCursor savedCursor_ = crDefault;
    std::unique_ptr<TTimer> cursorTimer_;
    int tickCount_ = 0;
    bool fullScreen_ = false;
    bool hideCursor_ = true;
    int hideDelay_ = 5;
    std::vector<HWND> hiddenTaskbar_;
};

// The window's controller, or null.
CFullScreen* FullScreenOf(TCapstowMainForm& Form);

// Plugs the full-screen controller and the snapshot and full-screen commands' hooks into the
// window's seam.
void InstallCapstowFullScreenHooks(CapstowMainFormHooks& Hooks);
