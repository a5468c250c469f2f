#include "panecast/SelectionController.h"

#include "panecast/SelectionMarkers.h"
#include "panecast/SelectionOverlays.h"

#include "suite/QivPanecastApp/QivPanecastApp.h"

#include "platform/vcl/Messages.h"
#include "platform/vcl/ScreenScale.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinDesktopWindows.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

// The pick outline's colours: a child window orange, a top-level window red.
constexpr TColor ChildOutline = static_cast<TColor>(0x00C0FF);    // RGB (255, 192, 0)
constexpr TColor TopLevelOutline = static_cast<TColor>(0x0000FF); // RGB (255, 0, 0)

struct HookLibrary
{
    SetHookMouseProc setHookMouse = nullptr;
    RemoveHookMouseProc removeHookMouse = nullptr;
    SetHookWindowProc setHookWindow = nullptr;
    RemoveHookWindowProc removeHookWindow = nullptr;
};

const HookLibrary& Hooks()
{
    static const HookLibrary library = [] {
        HookLibrary l;
        if (HMODULE module = LoadLibraryW(u"QivPanecastApp.so")) {
            l.setHookMouse = reinterpret_cast<SetHookMouseProc>(GetProcAddress(module, "_SetHookMouse"));
            l.removeHookMouse =
                reinterpret_cast<RemoveHookMouseProc>(GetProcAddress(module, "_RemoveHookMouse"));
            l.setHookWindow = reinterpret_cast<SetHookWindowProc>(GetProcAddress(module, "_SetHookWindow"));
            l.removeHookWindow =
                reinterpret_cast<RemoveHookWindowProc>(GetProcAddress(module, "_RemoveHookWindow"));
        }
        return l;
    }();
    return library;
}

TRect Desktop()
{
    return Screen->DesktopRect();
}

// Each edge into the desktop.
TRect ClampEdges(const RECT& r, const TRect& d)
{
    auto clamp = [](LONG v, LONG lo, LONG hi) { return std::min(std::max(v, lo), hi); };
    return TRect(clamp(r.left, d.left, d.right), clamp(r.top, d.top, d.bottom),
                 clamp(r.right, d.left, d.right), clamp(r.bottom, d.top, d.bottom));
}

// One side of an area widened to the least size (the deficit split with the odd pixel after) and
// pushed back into the desktop.
void Widen(LONG& lo, LONG& hi, LONG deskLo, LONG deskHi, int minSize)
{
    const LONG size = hi - lo;
    if (size >= minSize) {
        return;
    }
    const LONG d = minSize - size;
    lo -= d / 2;
    hi += d - d / 2;
    if (hi > deskHi) {
        const LONG excess = hi - deskHi;
        lo -= excess;
        hi -= excess;
    }
    if (lo < deskLo) {
        const LONG short_ = deskLo - lo;
        lo += short_;
        hi += short_;
    }
}

// Moved to the top of the stacking order without activation, size and the owner kept.
void ToTop(TForm* form, int left, int top)
{
    SetWindowPos(form->Handle(), HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void ShowQuietly(TForm* form, bool visible)
{
    ShowWindow(form->Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

} // namespace

const SelectionHookMessages& HookMessages()
{
    static const SelectionHookMessages messages{RegisterWindowMessageW(u"WM_QIVPCHOOKMOUSE"),
                                                RegisterWindowMessageW(u"WM_QIVPCHOOKKEYBOARD"),
                                                RegisterWindowMessageW(u"WM_QIVPCHOOKWINDOW")};
    return messages;
}

bool SelectionHooksAvailable()
{
    const HookLibrary& h = Hooks();
    return h.setHookMouse && h.removeHookMouse && h.setHookWindow && h.removeHookWindow;
}

TJEXScreenSelection::TJEXScreenSelection(TWinControl* Owner) : TComponent(nullptr), owner_(Owner)
{
    SetName(u"JEXScreenSelection");
    HookMessages();
    // 1. The state (the members' initialisers); 2. the owner's window procedure.
    previousProc_ = owner_->WindowProc;
    owner_->WindowProc = [this](TMessage& Message) { OwnerWindowProc(Message); };

    // 3. The overlays, in their stacking order of creation.
    shadowing_ = new TFormQIVPCShadowing(this);
    rect_ = new TFormQIVPCRect(this);
    MinSizeValue = rect_->MinSize();
    frame_ = new TFormQIVPCFrame(this);
    halo_ = new TFormQIVPCHalo(this);
    lineV_ = new TFormQIVPCLine(this);
    lineH_ = new TFormQIVPCLine(this);
    hintPos_ = new TFormQIVPCHint(this);
    hintPos_->SetKind(0);
    hintWidth_ = new TFormQIVPCHint(this);
    hintWidth_->SetKind(1);
    hintHeight_ = new TFormQIVPCHint(this);
    hintHeight_->SetKind(-1);

    // 4. The rectangle window: empty, hidden, over the desktop; its events.
    rect_->SetSelection(false, false, TRect());
    rect_->OnChange = [this](TObject* Sender) { RectChanged(Sender); };
    rect_->OnAfterPaint = [this](TObject* Sender) { RectAfterPaint(Sender); };
    auto enter = rect_->Surface->OnMouseEnter;
    rect_->Surface->OnMouseEnter = [this, enter](TObject* Sender) {
        if (enter) {
            enter(Sender);
        }
        if (OnRectMouseEnter) {
            OnRectMouseEnter(rect_);
        }
    };
    auto leave = rect_->Surface->OnMouseLeave;
    rect_->Surface->OnMouseLeave = [this, leave](TObject* Sender) {
        if (leave) {
            leave(Sender);
        }
        if (OnRectMouseLeave) {
            OnRectMouseLeave(rect_);
        }
    };

    // 5. The crosshair lines at the desktop's top-left corner.
    const TRect d = Desktop();
    lineV_->SetBounds(d.left, d.top, 1, d.Height());
    lineH_->SetBounds(d.left, d.top, d.Width(), 1);

    // 6. 640 x 480 centred on the primary screen, applied without a mode's side effects.
    const int left = (Screen->Width() - 640) / 2;
    const int top = (Screen->Height() - 480) / 2;
    UpdateRect(TRect(left, top, left + 640, top + 480));

    // 7. The pick starts from the desktop's corner.
    lastPick_ = TPoint(d.left, d.top);

    // The owner's window (the tool bar) stays above the two overlays that cover the desktop, in
    // whatever layer a window manager would put them: its buttons must take the clicks.
    keepAbove_ =
        Platform::DesktopWindows::KeepAbove(owner_->Handle(), {shadowing_->Handle(), rect_->Handle()});
}

TJEXScreenSelection::~TJEXScreenSelection()
{
    SetMode(smNone);
    StopFollowing();
    Platform::DesktopWindows::StopKeepingAbove(keepAbove_);
    owner_->WindowProc = previousProc_;
    // The overlays go with the component after this body: nothing they announce on the way may
    // reach the controller any more.
    rect_->OnChange = nullptr;
    rect_->OnAfterPaint = nullptr;
    rect_->Surface->OnMouseEnter = nullptr;
    rect_->Surface->OnMouseLeave = nullptr;
}

// ---- the rectangle ---------------------------------------------------------------------------

void TJEXScreenSelection::SetBoundsRect(const TRect& Rect)
{
    if (mode_ == smWindow || Rect == bounds_) {
        return;
    }
    StopFollowing();
    UpdateRect(Rect);
}

void TJEXScreenSelection::ApplyRect(const TRect& R)
{
    StopFollowing();
    UpdateRect(R);
}

void TJEXScreenSelection::UpdateRect(const TRect& R)
{
    if (mode_ == smArea) {
        // Into the desktop, then widened to the least size and pushed back in. The area is stored
        // as it is shown, so the rectangle window's change that follows finds it unchanged.
        const TRect d = Desktop();
        TRect r = R;
        r.right = std::min(r.right, d.right);
        r.left = std::max(r.left, d.left);
        r.bottom = std::min(r.bottom, d.bottom);
        r.top = std::max(r.top, d.top);
        Widen(r.left, r.right, d.left, d.right, MinSizeValue);
        Widen(r.top, r.bottom, d.top, d.bottom, MinSizeValue);
        bounds_ = r;
        rect_->SetSelection(editVisible_, hovered_ != nullptr, bounds_);
    } else {
        bounds_ = R;
        if (mode_ == smWindow) {
            shadowing_->SetHole(false, bounds_);
            frame_->SetFrame(true, bounds_);
            ToTop(frame_, frame_->Left(), frame_->Top());
            ToTop(lineV_, lineV_->Left(), lineV_->Top());
            ToTop(lineH_, lineH_->Left(), lineH_->Top());
            rect_->SetSelection(false, false, bounds_);
        }
    }
    hintPos_->SetHintText(IntToStr(static_cast<int>(bounds_.left)) + u"\n" +
                          IntToStr(static_cast<int>(bounds_.top)));
    // The size in the screen's physical pixels, which the recording has: the selection itself is in
    // the windows' logical pixels.
    const double ratio = Platform::ScreenPixelRatio();
    hintWidth_->SetHintText(IntToStr(static_cast<int>(std::lround(bounds_.Width() * ratio))) + u" px");
    hintHeight_->SetHintText(IntToStr(static_cast<int>(std::lround(bounds_.Height() * ratio))) + u" px");
    PlaceHints();
    FireRectChange();
}

void TJEXScreenSelection::FireRectChange()
{
    if (OnRectChange) {
        OnRectChange(this);
    }
}

void TJEXScreenSelection::PlaceHints()
{
    const int L = bounds_.left, T = bounds_.top, R = bounds_.right, B = bounds_.bottom;
    const int pw = hintPos_->Width(), ph = hintPos_->Height();
    const int ww = hintWidth_->Width(), wh = hintWidth_->Height();
    const int hw = hintHeight_->Width(), hh = hintHeight_->Height();
    TRect P(L + 6, T + 6, L + 6 + pw, T + 6 + ph);
    const int wl = L + (R - L - ww) / 2;
    TRect Wd(wl, T + 6, wl + ww, T + 6 + wh);
    const int ht = T + (B - T - hh) / 2;
    TRect Ht(L + 6, ht, L + 6 + hw, ht + hh);

    const bool conflict = mode_ == smArea && rect_->MoveHandleShown();
    const TRect M = conflict ? rect_->GetMoveHandleRect() : TRect();
    if ((conflict && M.top < Wd.bottom) || Wd.right + 6 > R || Wd.bottom + 6 > B) {
        Wd.Offset(Wd.left < L ? L - Wd.left : 0, -(Wd.Height() + 7));
    }
    if ((conflict && M.left < Ht.right) || (Ht.right + 1 > Wd.left && Wd.bottom + 1 > Ht.top) ||
        Ht.right + 6 > R || Ht.bottom + 6 > B) {
        Ht.Offset(-(Ht.Width() + 7), Ht.top < T ? T - Ht.top : 0);
    }
    if ((conflict && M.left < P.right && M.top < P.bottom) || P.right + 1 > Wd.left ||
        P.bottom + 1 > Ht.top || P.right + 6 > R || P.bottom + 6 > B) {
        P.Offset(-(P.Width() + 7), -(P.Height() + 7));
    }
    ToTop(hintPos_, P.left, P.top);
    ToTop(hintWidth_, Wd.left, Wd.top);
    ToTop(hintHeight_, Ht.left, Ht.top);
}

void TJEXScreenSelection::ShowHints(bool visible)
{
    ShowQuietly(hintPos_, visible);
    ShowQuietly(hintWidth_, visible);
    ShowQuietly(hintHeight_, visible);
}

TPoint TJEXScreenSelection::GetCenter() const
{
    return TPoint((bounds_.right - bounds_.left) / 2 + bounds_.left,
                  (bounds_.bottom - bounds_.top) / 2 + bounds_.top);
}

TRect TJEXScreenSelection::GetPositionHintRect() const
{
    return hintPos_->BoundsRect();
}

TRect TJEXScreenSelection::GetWidthHintRect() const
{
    return hintWidth_->BoundsRect();
}

TRect TJEXScreenSelection::GetHeightHintRect() const
{
    return hintHeight_->BoundsRect();
}

TRect TJEXScreenSelection::GetMoveHandleRect() const
{
    return rect_->GetMoveHandleRect();
}

bool TJEXScreenSelection::Resizable() const
{
    return rect_->Resizable();
}

void TJEXScreenSelection::SetResizable(bool Value)
{
    rect_->SetResizable(Value);
}

bool TJEXScreenSelection::Movable() const
{
    return rect_->Movable();
}

void TJEXScreenSelection::SetMovable(bool Value)
{
    rect_->SetMovable(Value);
}

void TJEXScreenSelection::SetEditVisible(bool Value)
{
    if (Value == editVisible_) {
        return;
    }
    if (Value) {
        if (mode_ == smArea && !rect_->Visible()) {
            editVisible_ = true;
            rect_->SetSelection(true, false, bounds_);
            ShowHints(true);
        }
    } else if (rect_->Visible()) {
        ShowHints(false);
        editVisible_ = false;
        rect_->SetSelection(false, false, bounds_);
    }
}

void TJEXScreenSelection::SetHaloMode(TJEXHaloMode Value)
{
    if (Value == haloMode_) {
        return;
    }
    haloMode_ = Value;
    if (Value == hmHidden) {
        halo_->SetHalo(false, bounds_);
        return;
    }
    halo_->SetHalo(true, bounds_);
    if (Value == hmFlash) {
        halo_->StartFlash();
    } else if (Value == hmPulse) {
        halo_->StartPulse();
    } else {
        halo_->StopFlash();
        halo_->StopPulse();
    }
}

TMonitor* TJEXScreenSelection::GetMonitor() const
{
    auto windowMonitor = [this] { return MonitorOfArea(rect_->BoundsRect()); };
    if (Screen->MonitorCount() <= 1) {
        return windowMonitor();
    }
    const TPoint c = GetCenter();
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
        TMonitor* m = Screen->Monitors(i);
        if (c.x >= m->Left() && c.x <= m->Left() + m->Width() - 1 && c.y >= m->Top() &&
            c.y <= m->Top() + m->Height() - 1) {
            return m;
        }
    }
    return windowMonitor();
}

// ---- the modes -------------------------------------------------------------------------------

void TJEXScreenSelection::SetMode(TJEXSelectionMode Value)
{
    if (Value == mode_) {
        return;
    }
    StopFollowing();
    ChangeMode(Value, false);
}

void TJEXScreenSelection::ChangeMode(TJEXSelectionMode NewMode, bool KeepRect)
{
    editVisible_ = true;
    if (mode_ == smArea) {
        if (NewMode == smWindow) {
            savedArea_ = bounds_;
        }
        rect_->SetSelection(false, false, bounds_);
    } else if (mode_ == smWindow) {
        if (Hooks().removeHookMouse) {
            Hooks().removeHookMouse();
        }
        Screen->SetCursor(crDefault);
        frame_->SetFrame(false, bounds_);
        ShowQuietly(lineV_, false);
        ShowQuietly(lineH_, false);
    }
    if (OnModeChanging) {
        OnModeChanging(this, NewMode);
    }
    mode_ = NewMode;
    if (NewMode == smArea) {
        ShowQuietly(shadowing_, true);
        if (owner_->Visible()) {
            SetForegroundWindow(owner_->Handle());
        }
        if (KeepRect) {
            UpdateRect(bounds_);
        } else {
            ApplyRect(bounds_);
        }
        ShowHints(true);
    } else if (NewMode == smNone) {
        StopFollowing();
        ShowQuietly(shadowing_, false);
        shadowing_->ClearHole(false);
        ShowHints(false);
    } else if (NewMode == smWindow) {
        ShowQuietly(shadowing_, true);
        Screen->SetCursor(PickCursor);
        if (Hooks().setHookMouse) {
            Hooks().setHookMouse(HookMessages().Mouse, HookMessages().Keyboard, owner_->Handle());
        }
        POINT p{};
        if (GetCursorPos(&p)) {
            PickAt(TPoint(p.x, p.y));
        }
        ShowQuietly(lineV_, true);
        ShowQuietly(lineH_, true);
        ShowHints(true);
    }
    if (OnModeChange) {
        OnModeChange(this);
    }
}

// ---- the window pick -------------------------------------------------------------------------

void TJEXScreenSelection::OwnerWindowProc(TMessage& Message)
{
    const SelectionHookMessages& ids = HookMessages();
    if (Message.Msg == ids.Mouse && ids.Mouse != 0) {
        if (mode_ == smWindow) {
            if (Message.WParam == WM_MOUSEMOVE) {
                const TRect d = Desktop();
                const int x = static_cast<int16_t>(Message.LParam & 0xFFFF);
                const int y = static_cast<int16_t>((Message.LParam >> 16) & 0xFFFF);
                const TPoint p(std::clamp(x, static_cast<int>(d.left), static_cast<int>(d.right) - 1),
                               std::clamp(y, static_cast<int>(d.top), static_cast<int>(d.bottom) - 1));
                if (p != lastPick_) {
                    PickAt(p);
                }
            } else if (Message.WParam == WM_LBUTTONDOWN) {
                ChangeMode(smArea, true);
                if (topLevel_ && Hooks().setHookWindow) {
                    Hooks().setHookWindow(topLevel_, ids.Window, owner_->Handle());
                }
            }
        }
    } else if (Message.Msg == ids.Keyboard && ids.Keyboard != 0) {
        if (mode_ == smWindow) {
            bounds_ = savedArea_;
            ChangeMode(smArea, true);
        }
        return;
    } else if (Message.Msg == ids.Window && ids.Window != 0) {
        WindowNotification(Message.WParam, Message.LParam);
        return;
    }
    if (previousProc_) {
        previousProc_(Message);
    }
}

void TJEXScreenSelection::PickAt(const TPoint& P)
{
    lastPick_ = P;
    const POINT at{P.x, P.y};
    HWND found = WindowFromPoint(at);
    for (TFormQIVPCLine* line : {lineV_, lineH_}) {
        if (found && found == line->Handle()) {
            line->PunchHole(P);
            found = WindowFromPoint(at);
            line->ClearHole();
        }
    }
    const TRect d = Desktop();
    SetWindowPos(lineV_->Handle(), nullptr, P.x, d.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetCursorPos(P.x, P.y);
    SetWindowPos(lineH_->Handle(), nullptr, d.left, P.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!found || found == hovered_) {
        return;
    }
    HWND root = GetAncestor(found, GA_ROOT);
    frame_->SetColor(root && root != found ? ChildOutline : TopLevelOutline);
    RECT r{};
    if (!GetWindowRect(found, &r)) {
        return;
    }
    UpdateRect(ClampEdges(r, d));
    Remember(found);
}

// ---- following the picked window -------------------------------------------------------------

void TJEXScreenSelection::Remember(HWND Window)
{
    if (Window == hovered_) {
        return;
    }
    hovered_ = Window;
    if (Window) {
        HWND root = GetAncestor(Window, GA_ROOT);
        topLevel_ = root ? root : Window;
    } else {
        if (topLevel_ && Hooks().removeHookWindow) {
            Hooks().removeHookWindow();
        }
        topLevel_ = nullptr;
    }
}

void TJEXScreenSelection::WindowNotification(WPARAM What, LPARAM Command)
{
    if (What == WM_DESTROY) {
        StopFollowing();
        FireRectChange();
        return;
    }
    if (!hovered_ || !topLevel_) {
        StopFollowing();
        return;
    }
    if (!IsWindowVisible(hovered_) || !IsWindowVisible(topLevel_) || IsIconic(topLevel_)) {
        return;
    }
    if (What == WM_SYSCOMMAND) {
        if (Command == SC_CLOSE) {
            StopFollowing();
            FireRectChange();
        }
        return;
    }
    RECT now{};
    if (!GetWindowRect(hovered_, &now)) {
        return;
    }
    const TRect r(now.left, now.top, now.right, now.bottom);
    const bool sameSize = r.Width() == bounds_.Width() && r.Height() == bounds_.Height();
    if ((!Resizable() && !sameSize) ||
        (!Movable() && sameSize && (r.left != bounds_.left || r.top != bounds_.top))) {
        StopFollowing();
        FireRectChange();
        return;
    }
    UpdateRect(ClampEdges(now, Desktop()));
}

// ---- the rectangle window's events -----------------------------------------------------------

void TJEXScreenSelection::RectChanged(TObject*)
{
    SetBoundsRect(rect_->GetScreenRect());
    if (rect_->Fitted()) {
        shadowing_->SetHole(false, bounds_);
    }
    if (halo_->Visible()) {
        halo_->SetHalo(true, bounds_);
    }
}

void TJEXScreenSelection::RectAfterPaint(TObject*)
{
    if (!rect_->Fitted()) {
        shadowing_->SetHole(false, bounds_);
    }
}

// ---- the grabber's rectangle -----------------------------------------------------------------

TRect GrabberRect(const TRect& Selection, double ScaleFactor, const TRect& Desktop)
{
    auto scaled = [ScaleFactor](LONG v) {
        return ScaleFactor > 1.0 ? static_cast<LONG>(std::trunc(v * ScaleFactor)) : v;
    };
    TRect r(scaled(Selection.left), scaled(Selection.top), scaled(Selection.right), scaled(Selection.bottom));
    const TRect d(scaled(Desktop.left), scaled(Desktop.top), scaled(Desktop.right), scaled(Desktop.bottom));
    if (r.Width() % 2 != 0) {
        r.right += r.Width() + 1 <= d.Width() ? 1 : -1;
    }
    if (r.Height() % 2 != 0) {
        r.bottom += r.Height() + 1 <= d.Height() ? 1 : -1;
    }
    if (r.right > d.right) {
        r.Offset(d.right - r.right, 0);
    }
    if (r.bottom > d.bottom) {
        r.Offset(0, d.bottom - r.bottom);
    }
    if (r.left < d.left) {
        r.Offset(d.left - r.left, 0);
    }
    if (r.top < d.top) {
        r.Offset(0, d.top - r.top);
    }
    return r;
}
