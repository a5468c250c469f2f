/*
 * Lifts a panel's native window out of its parent, spreads it over a monitor and later puts it
 * back, hiding the taskbar and the idle cursor meanwhile. Choosing the monitor is split in two:
 * one function reads the screen into a plain structure, the other decides from that structure
 * alone, so the decision can be tried with made-up layouts. SetFullScreen drives the rest and
 * relies on state saved on entry: bounds, alignment, cursor and the list of hidden taskbar
 * windows.
 */
#include "capstow/CFullScreen.h"

#include "capstow/TCapstowMainForm.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinVersion.h"

#include <algorithm>

namespace {

// The separate Start button's window class (an atom) from Windows 6.0 on.
constexpr WORD kStartButtonClassAtom = 0xC017;

// With these flags SetWindowPos ignores position, size and the insert-after handle, so the zeros
// and nulls passed along have no effect and only the added show or hide flag acts.
constexpr UINT kTaskbarFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

bool AtLeastWindows6()
{
    // GetVersionExW demands the structure size to be filled in beforehand. If the call fails, the
    // answer is false and no Start button is looked for.
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExW(&version) && version.dwMajorVersion >= 6;
}

} // namespace

TFullScreenTarget ChooseFullScreenTarget(const TFullScreenLayout& Layout)
{
    TFullScreenTarget target;
    target.Bounds = TRect(0, 0, Layout.ScreenWidth, Layout.ScreenHeight);
    target.CoversPrimaryMonitor = true;
    if (Layout.MonitorCount != 2 || Layout.MainMonitorPrimary) {
        return target;
    }
    const TRect& window = Layout.MainWindow;
    // The widths add up to the virtual width only if the monitors adjoin without overlap. Take a
    // primary of 1920 and a second of 1280 to its right, 3200 in all: a window at left 1900 still
    // reaches into the primary, since 1900 < 1920, and the primary is covered; at left 2000 it
    // does not, and the second monitor is chosen.
    const bool sideBySide = Layout.MainMonitor.Width() + Layout.ScreenWidth == Layout.VirtualWidth &&
                            window.left + window.Width() > 0 && window.left < Layout.ScreenWidth;
    const bool stacked = Layout.MainMonitor.Height() + Layout.ScreenHeight == Layout.VirtualHeight &&
                         window.top + window.Height() > 0 && window.top < Layout.ScreenHeight;
    if (sideBySide || stacked) {
        return target;
    }
    target.Bounds = Layout.MainMonitor;
    target.CoversPrimaryMonitor = false;
    return target;
}

TFullScreenLayout CurrentFullScreenLayout(TWinControl* MainWindow)
{
    TFullScreenLayout layout;
    layout.MonitorCount = Screen->MonitorCount();
    layout.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    layout.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    layout.VirtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    layout.VirtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Starting values for a main window that is null or has no handle yet: the primary monitor's
    // bounds, with MainMonitorPrimary left at true, which leads the choice to the primary monitor.
    layout.MainMonitor = layout.MonitorCount > 0 ? Screen->PrimaryMonitor()->BoundsRect() : TRect();
    // Asking HandleAllocated first matters because reading Handle would create the native window
    // as a side effect.
    if (MainWindow && MainWindow->HandleAllocated()) {
        RECT bounds{};
        GetWindowRect(MainWindow->Handle(), &bounds);
        layout.MainWindow = TRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        // The nearest monitor is taken, so a window dragged outside the visible area still gets
        // one. If the query fails, the primary's values stay.
        if (GetMonitorInfoW(MonitorFromWindow(MainWindow->Handle(), MONITOR_DEFAULTTONEAREST), &info)) {
            layout.MainMonitor =
                TRect(info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom);
            layout.MainMonitorPrimary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        }
    }
    return layout;
}

CFullScreen::CFullScreen(TWinControl* Panel, TWinControl* MainWindow, bool* CoversPrimaryMonitor)
    : panel_(Panel), parent_(Panel ? Panel->Parent() : nullptr), mainWindow_(MainWindow)
{
    // A flag supplied by the caller replaces the controller's own one and is written and read
    // through this pointer, so it must outlive the controller.
    if (CoversPrimaryMonitor) {
        coversPrimary_ = CoversPrimaryMonitor;
    }
    if (!mainWindow_ && panel_) {
        mainWindow_ = GetParentForm(panel_);
    }
    cursorTimer_ = std::make_unique<TTimer>(nullptr);
    cursorTimer_->SetEnabled(false);
    cursorTimer_->SetOnTimer([this](TObject*) { CursorTimerTick(); });
    // The layout is read anew at each entry into full screen, so monitors added or moved in
    // between are taken into account.
    ChooseTarget = [this] { return ChooseFullScreenTarget(CurrentFullScreenLayout(mainWindow_)); };
}

CFullScreen::~CFullScreen()
{
    cursorTimer_->SetEnabled(false);
    // Only in this state does savedCursor_ hold the cursor found on entry; otherwise the present
    // cursor is left alone.
    if (fullScreen_ && hideCursor_) {
        Screen->SetCursor(savedCursor_);
    }
    // A taskbar hidden for the preview must never stay hidden after the program.
    ShowTaskbar();
}

// Without a panel or its native window nothing is moved and no taskbar is hidden, yet the state
// and the cursor timer still switch.
void CFullScreen::SetFullScreen(bool On)
{
    if (On == fullScreen_) {
        return;
    }
    const bool hasWindow = panel_ && panel_->HandleAllocated();
    if (On) {
        // Bounds and alignment are saved before the alignment is dropped. It has to be dropped
        // because an aligned control would be resized by its parent's layout.
        savedBounds_ = panel_ ? panel_->BoundsRect() : TRect();
        savedAlign_ = panel_ ? panel_->Align() : alNone;
        if (hasWindow) {
            panel_->SetAlign(alNone);
            // Under the desktop window the panel's coordinates are screen coordinates, as the
            // target's bounds are.
            SetParent(panel_->Handle(), GetDesktopWindow());
            const TFullScreenTarget target = ChooseTarget();
            *coversPrimary_ = target.CoversPrimaryMonitor;
            SetWindowPos(panel_->Handle(), HWND_TOPMOST, target.Bounds.left, target.Bounds.top,
                         target.Bounds.Width(), target.Bounds.Height(), SWP_SHOWWINDOW);
            if (*coversPrimary_) {
                HideTaskbar();
            }
        }
    } else if (hasWindow) {
        // The parent comes first because the saved bounds are relative to it. The handle is then
        // moved, the control is given the same rectangle, and the alignment returns last.
        if (parent_) {
            SetParent(panel_->Handle(), parent_->Handle());
        }
        SetWindowPos(panel_->Handle(), HWND_TOP, savedBounds_.left, savedBounds_.top, savedBounds_.Width(),
                     savedBounds_.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
        panel_->SetBounds(savedBounds_.left, savedBounds_.top, savedBounds_.Width(), savedBounds_.Height());
        panel_->SetAlign(savedAlign_);
    }
    if (!On) {
        // Whatever the flag says now: what was hidden is shown.
        ShowTaskbar();
    }
    fullScreen_ = On;
    // On leaving, this also restores the cursor if the timer was running.
    EnableCursorTimer(fullScreen_ && hideCursor_);
}

// Outside full screen the wish is only stored and takes effect at the next entry. Switching it off
// in full screen brings a hidden cursor back at once.
void CFullScreen::SetHideCursor(bool On)
{
    if (On == hideCursor_) {
        return;
    }
    hideCursor_ = On;
    if (fullScreen_) {
        EnableCursorTimer(On);
    }
}

void CFullScreen::MouseMoved()
{
    if (fullScreen_ && hideCursor_) {
        Screen->SetCursor(savedCursor_);
        tickCount_ = 0;
    }
}

void CFullScreen::EnableCursorTimer(bool On)
{
    // This return protects the saved cursor: a second start while the cursor is hidden would
    // otherwise save crNone as the one to restore.
    if (cursorTimer_->Enabled() == On) {
        return;
    }
    if (On) {
        savedCursor_ = Screen->Cursor();
    } else {
        Screen->SetCursor(savedCursor_);
    }
    tickCount_ = 0;
    cursorTimer_->SetEnabled(On);
}

void CFullScreen::CursorTimerTick()
{
    ++tickCount_;
    // Idle time is interval times ticks: at 1000 ms and a delay of 5 s, tick 4 gives 4000 and does
    // nothing, tick 5 gives 5000 and hides the cursor. The 64-bit casts keep the products from
    // overflowing.
    if (fullScreen_ && hideCursor_ && Screen->Cursor() != crNone &&
        static_cast<int64_t>(cursorTimer_->Interval()) * tickCount_ >=
            static_cast<int64_t>(hideDelay_) * 1000) {
        Screen->SetCursor(crNone);
    }
}

void CFullScreen::HideTaskbar()
{
    std::vector<HWND> found;
    if (HWND taskbar = FindWindowW(u"Shell_TrayWnd", u"")) {
        found.push_back(taskbar);
        // The separate Start button belongs to that taskbar; without one, a window that happens to
        // carry the class atom is some other program's and stays as it is.
        if (AtLeastWindows6()) {
            // The class is given as an atom in place of a name, and the null title matches any
            // title.
            if (HWND start = FindWindowW(MAKEINTATOM(kStartButtonClassAtom), nullptr)) {
                found.push_back(start);
            }
        }
    }
    for (HWND window : found) {
        // A window already on the list is skipped, so it is not entered twice.
        const bool known =
            std::find(hiddenTaskbar_.begin(), hiddenTaskbar_.end(), window) != hiddenTaskbar_.end();
        // Only a window shown now and hidden here is shown again later.
        if (!known && IsWindowVisible(window) &&
            SetWindowPos(window, nullptr, 0, 0, 0, 0, kTaskbarFlags | SWP_HIDEWINDOW)) {
            hiddenTaskbar_.push_back(window);
        }
    }
}

// The list is emptied afterwards, so a further call, such as the destructor's after a normal exit
// from full screen, does nothing.
void CFullScreen::ShowTaskbar()
{
    for (HWND window : hiddenTaskbar_) {
        SetWindowPos(window, nullptr, 0, 0, 0, 0, kTaskbarFlags | SWP_SHOWWINDOW);
    }
    hiddenTaskbar_.clear();
}

CFullScreen* FullScreenOf(TCapstowMainForm& Form)
{
    // The cast yields null both when the form holds no controller and when it holds a part of
    // another type.
    return dynamic_cast<CFullScreen*>(Form.FullScreen());
}
