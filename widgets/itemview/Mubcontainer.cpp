/*
 * Hosts a view, an item view and a collection in one window and passes window messages, collection
 * events and drag calls on to them. Painting goes through a cached frame: an invalidation drops it
 * or marks a part of it stale, and the next Paint renders what is needed and copies the bitmap to
 * the screen. Scroll bar changes go to the view, while arrows and wheel ask the view how far to
 * step. Free notifications clear a connection when the component at its other end is destroyed.
 * The animation manager is shared and lives as long as at least one container does.
 */
#include "widgets/itemview/Mubcontainer.h"

#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubview.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The animation manager every container shares, and how many containers live.
struct SharedAnimation
{
    // Null while no container lives.
    MubAnimationManager* Manager = nullptr;
    int Containers = 0;
    // Kept when the manager goes, so the next manager gets the same clock.
    MubTimerClock* Clock = nullptr;
};

// The static is built on the first call, so the order in which other static objects are
// initialised does not matter.
SharedAnimation& MubSharedAnimationManager()
{
    static SharedAnimation shared;
    return shared;
}

// Translates the key flags of a mouse message; WPARAM 5, which is MK_SHIFT (4) plus MK_LBUTTON
// (1), gives ssShift and ssLeft. Alt has no flag there and is not reported.
TShiftState ShiftFromKeys(WPARAM keys)
{
    TShiftState shift;
    if (keys & MK_SHIFT) {
        shift << ssShift;
    }
    if (keys & MK_CONTROL) {
        shift << ssCtrl;
    }
    if (keys & MK_LBUTTON) {
        shift << ssLeft;
    }
    if (keys & MK_RBUTTON) {
        shift << ssRight;
    }
    return shift;
}

// Visible alone is not enough: SetView leaves the bars showing but disabled.
bool BarUsable(TspSkinScrollBar* bar)
{
    return bar->Visible() && bar->Enabled();
}

} // namespace

TCursor MubDragControlObject::GetDragCursor(bool Accepted, int X, int Y)
{
    // Keeps the target's latest answer, which the base class only turns into a cursor.
    FAccepted = Accepted;
    return TDragControlObject::GetDragCursor(Accepted, X, Y);
}

MubAnimationManager* MubContainer::SharedAnimationManager()
{
    return MubSharedAnimationManager().Manager;
}

void MubContainer::SetSharedAnimationClock(MubTimerClock* AClock)
{
    // Read only when a manager is created, so the clock must be set before the first container; a
    // manager already living keeps the one it was given.
    MubSharedAnimationManager().Clock = AClock;
}

MubContainer::MubContainer(TComponent* AOwner) : TspSkinControl(AOwner)
{
    SetControlStyle(TControlStyle() << csCaptureMouse << csClickEvents << csDoubleClicks);
    SharedAnimation& shared = MubSharedAnimationManager();
    // The first container creates the manager and the destructor of the last one deletes it. The
    // count has no lock, so containers must be created and destroyed on one thread.
    if (shared.Containers == 0) {
        shared.Manager = new MubAnimationManager(shared.Clock);
    }
    ++shared.Containers;
    FAnimationManager = shared.Manager;

    auto makeBar = [this](TScrollBarKind kind, const UnicodeString& name) {
        // The container owns the bar as a component, so the destructor has no delete for it.
        auto* bar = new TspSkinScrollBar(this);
        bar->SetParent(this);
        bar->SetKind(kind);
        if (kind == sbVertical) {
            bar->SetWidth(GetSystemMetrics(SM_CXVSCROLL));
            bar->SetAlign(alRight);
        } else {
            bar->SetHeight(GetSystemMetrics(SM_CYHSCROLL));
            bar->SetAlign(alBottom);
        }
        bar->SetSkinDataName(name);
        bar->OnChange = [this](TObject* Sender) { OnScrollChange(Sender); };
        // The arrows step by the view's increments instead of the bar's own small change.
        bar->OnScroll = [this, bar](TObject* Sender, TScrollCode Code, int& ScrollPos) {
            // The handler for a line down is the one named for Up: it steps forward. ScrollPos
            // takes the position reached there, so the value handed back to the bar agrees with
            // the step already made.
            if (Code == scLineDown) {
                OnScrollButtonUpClick(Sender);
                ScrollPos = bar->Position();
            } else if (Code == scLineUp) {
                OnScrollButtonDownClick(Sender);
                ScrollPos = bar->Position();
            }
        };
        // Stays hidden until the first SetView that changes the view.
        bar->SetVisible(false);
        return bar;
    };
    FVerticalScrollBar = makeBar(sbVertical, u"vscrollbar");
    FHorizontalScrollBar = makeBar(sbHorizontal, u"hscrollbar");
}

MubContainer::~MubContainer()
{
    // The view is disconnected first, so SetItemView and SetCollection find no view to notify. The
    // bars must still exist at this point because SetView touches them, and the shared manager
    // goes only after all three are detached.
    FCache.reset();
    FSpareFrame.reset();
    FInvalidateInfo.reset();
    SetView(nullptr);
    SetItemView(nullptr);
    SetCollection(nullptr);
    FDragObject.reset();
    SharedAnimation& shared = MubSharedAnimationManager();
    // Back at zero, the next container starts again with a new manager.
    if (--shared.Containers == 0) {
        delete shared.Manager;
        shared.Manager = nullptr;
    }
}

void MubContainer::CreateWnd()
{
    TspSkinControl::CreateWnd();
    // Keeps the frame copied in Paint from drawing over the scroll bars, which are child windows.
    // The style belongs to the handle and has to be set again whenever the window is recreated.
    SetWindowLong(Handle(), GWL_STYLE, GetWindowLong(Handle(), GWL_STYLE) | WS_CLIPCHILDREN);
}

// ---- connections --------------------------------------------------------------------------------

void MubContainer::SetView(MubView* AView)
{
    if (AView == FView) {
        return;
    }
    // The bars show disabled while the view changes; the wheel ignores them in that state.
    for (TspSkinScrollBar* bar : {FVerticalScrollBar, FHorizontalScrollBar}) {
        bar->SetVisible(true);
        bar->SetEnabled(false);
    }
    MubView* old = FView;
    if (old) {
        // Scrolling is reset while the old view is still connected to this container.
        old->SetScrollsPosHard(0, 0);
        old->RemoveFreeNotification(this);
    }
    // Cleared before the old view is told, so a SetView(nullptr) called back from there returns at
    // once.
    FView = nullptr;
    if (old) {
        old->SetContainer(nullptr);
    }
    // Set before SetContainer for the same reason: a SetView with this view from inside it finds
    // nothing to do.
    FView = AView;
    if (AView) {
        // Brings the destruction of the view to Notification, which clears the pointer.
        AView->FreeNotification(this);
        AView->SetContainer(this);
        AView->SetSkinData(SkinData());
    } else {
        Invalidate();
    }
}

void MubContainer::SetCollection(MubCollection* ACollection)
{
    if (ACollection == FCollection) {
        return;
    }
    MubCollection* old = FCollection;
    // As in SetView, the field changes before the other side is told, so a nested call with the
    // same value ends at the first test.
    FCollection = nullptr;
    if (old) {
        old->RemoveFreeNotification(this);
        old->DetachContainer(this);
    }
    FCollection = ACollection;
    if (ACollection) {
        ACollection->FreeNotification(this);
        ACollection->AttachContainer(this);
    }
    // Also reached with a null collection, so the view hears of a disconnection through this call
    // too.
    if (FView) {
        FView->OnCollectionConnected();
    }
}

void MubContainer::SetItemView(MubItemView* AItemView)
{
    if (AItemView == FItemView) {
        return;
    }
    MubItemView* old = FItemView;
    // Follows the order of SetView: field first, then the old item view, then the new one.
    FItemView = nullptr;
    if (old) {
        old->RemoveFreeNotification(this);
        old->SetContainer(nullptr);
    }
    FItemView = AItemView;
    if (AItemView) {
        AItemView->FreeNotification(this);
        AItemView->SetContainer(this);
        AItemView->SetSkinData(SkinData());
    }
    // Called for a removed item view as well as for a new one.
    if (FView) {
        FView->OnItemViewConnected();
    }
}

void MubContainer::Notification(TComponent* AComponent, TOperation Operation)
{
    TspSkinControl::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) {
        return;
    }
    // Uses the setters instead of just clearing the fields, so a view that remains is told that
    // its collection or item view has gone.
    if (AComponent == FView) {
        SetView(nullptr);
    } else if (AComponent == FItemView) {
        SetItemView(nullptr);
    } else if (AComponent == FCollection) {
        SetCollection(nullptr);
    }
}

// ---- skin ---------------------------------------------------------------------------------------

void MubContainer::SetSkinData(TspSkinData* Value)
{
    // Reaches what is connected now; a view or item view connected later gets the current skin
    // data from its setter.
    FVerticalScrollBar->SetSkinData(Value);
    FHorizontalScrollBar->SetSkinData(Value);
    if (FView) {
        FView->SetSkinData(Value);
    }
    if (FItemView) {
        FItemView->SetSkinData(Value);
    }
    TspSkinControl::SetSkinData(Value);
}

void MubContainer::ChangeSkinData()
{
    TspSkinControl::ChangeSkinData();
    if (FView) {
        FView->ChangeSkinData();
    }
    if (FItemView) {
        FItemView->ChangeSkinData();
    }
}

// ---- collection events --------------------------------------------------------------------------

void MubContainer::OnCollectionBeginUpdate()
{
    if (FView) {
        FView->OnCollectionBeginUpdate();
    }
}

void MubContainer::OnCollectionEndUpdate()
{
    if (FView) {
        FView->OnCollectionEndUpdate();
    }
    // Announces the whole batch once, since OnCollectionChange stays silent during an update.
    Platform::AccessibleItemsChanged(this);
}

void MubContainer::OnCollectionChange(MubEventDescription* Description)
{
    if (FView) {
        FView->OnCollectionChange(Description);
    }
    // The view gets each change, but assistive technology is told only outside an update: 100
    // changes within one update make 100 calls to the view and a single announcement at its end.
    if (!FCollection || !FCollection->IsCollectionUpdating()) {
        Platform::AccessibleItemsChanged(this);
    }
}

void MubContainer::OnSelectionChanged()
{
    Platform::AccessibleItemsChanged(this);
}

int MubContainer::AccessibleItemCount() const
{
    return FCollection ? FCollection->GetCount() : 0;
}

Platform::AccessibleItem MubContainer::AccessibleItemAt(int index) const
{
    Platform::AccessibleItem accessible;
    MubItem* item = FCollection ? FCollection->GetItem(index) : nullptr;
    // No collection or no such item gives the default, empty description.
    if (!item) {
        return accessible;
    }
    accessible.name = item->AccessibleName();
    // Without a view the item has a name but no selection, focus or place.
    if (FView) {
        MubSelectedItems* selected = FView->GetSelectedItems();
        accessible.selected = selected && selected->IsSelected(index);
        accessible.focused = selected && selected->GetFocusedItemIndex() == index;
        // Only the part inside the window is a place; an item scrolled away has none.
        const TRect place = FView->GetItemRect(index);
        const TRect client = ClientRect();
        // The intersection only decides whether there is a place; bounds takes the whole item
        // rectangle. In a client area 200 high, an item from 180 to 220 overlaps by 20 and reports
        // 180 to 220, while one from 200 to 240 overlaps by 0 and reports an empty rectangle.
        TRect shown(std::max(place.left, client.left), std::max(place.top, client.top),
                    std::min(place.right, client.right), std::min(place.bottom, client.bottom));
        accessible.bounds = shown.Width() > 0 && shown.Height() > 0 ? place : TRect();
    }
    return accessible;
}

void MubContainer::OnViewIdle()
{
    // The collection is told which container is idle, as containers attach themselves to it.
    if (FCollection) {
        FCollection->OnViewIdle(this);
    }
    if (FItemView) {
        FItemView->OnViewIdle();
    }
}

void MubContainer::OnViewIdleReset()
{
    if (FCollection) {
        FCollection->OnViewIdleReset(this);
    }
    if (FItemView) {
        FItemView->OnViewIdleReset();
    }
}

// ---- scroll bars --------------------------------------------------------------------------------

void MubContainer::OnScrollChange(TObject*)
{
    if (FView) {
        FView->OnScrollChange();
    }
}

void MubContainer::OnScrollButtonUpClick(TObject* Sender)
{
    if (!FView) {
        return;
    }
    // Steps forward, which the true argument asks for. The sender picks the axis, and any other
    // sender is ignored.
    if (Sender == FVerticalScrollBar) {
        const int p = FVerticalScrollBar->Position();
        FVerticalScrollBar->SetPosition(p + FView->GetScrollIncrementSizeY(true, p));
    } else if (Sender == FHorizontalScrollBar) {
        const int p = FHorizontalScrollBar->Position();
        FHorizontalScrollBar->SetPosition(p + FView->GetScrollIncrementSizeX(true, p));
    }
}

void MubContainer::OnScrollButtonDownClick(TObject* Sender)
{
    if (!FView) {
        return;
    }
    // The increment is added here too, so the view has to return a negative one for a backward
    // step: position 100 with an increment of -20 gives 80.
    if (Sender == FVerticalScrollBar) {
        const int p = FVerticalScrollBar->Position();
        FVerticalScrollBar->SetPosition(p + FView->GetScrollIncrementSizeY(false, p));
    } else if (Sender == FHorizontalScrollBar) {
        const int p = FHorizontalScrollBar->Position();
        FHorizontalScrollBar->SetPosition(p + FView->GetScrollIncrementSizeX(false, p));
    }
}

// ---- repaint ------------------------------------------------------------------------------------

void MubContainer::Invalidate()
{
    TspSkinControl::Invalidate();
    // A full repaint overrides a pending partial one, whose description is no longer needed.
    FPartialPending = false;
    FInvalidateInfo.reset();
    InvalidateCache();
}

bool MubContainer::PartialInvalidate(MubInvalidateInfo* Info)
{
    // A partial repaint needs an existing frame to draw over, and two of them are not merged.
    // After a first call that returned true, a second one before Paint turns into a full repaint
    // and returns false; a third finds no cached frame and does the same.
    const bool wasPending = FPartialPending;
    FInvalidateInfo.reset();
    if (Info && FCache && !wasPending) {
        // The inherited method only asks for a paint; the one of this class would drop the frame
        // that the partial repaint draws over.
        TspSkinControl::Invalidate();
        // A copy is kept, so the caller still owns Info and may free it after the call.
        FInvalidateInfo.reset(Info->Clone());
        FPartialPending = true;
        return true;
    }
    Invalidate();
    return false;
}

void MubContainer::InvalidateCache()
{
    // The frame is dropped, but its bitmap is kept for the next frame: a scrolling view
    // renders a new frame on every step, and a fresh bitmap each time costs more than drawing.
    if (FCache) {
        // Without a current frame the spare must stay as it is, hence the test; otherwise the move
        // frees an older spare.
        FSpareFrame = std::move(FCache);
    }
}

void MubContainer::RenderFrame(TBitmap* Target)
{
    ++FRenderedFrames;
    const TRect whole(0, 0, Width(), Height());
    if (FView) {
        // The description goes along only for a partial repaint; null tells the view to draw
        // everything.
        MubDrawDescriptor descriptor(Target, whole, FPartialPending ? FInvalidateInfo.get() : nullptr);
        descriptor.PushState();
        if (descriptor.FInvalidateInfo && descriptor.FInvalidateInfo->FRegion) {
            // Limits drawing to the stale region, so the rest of the old frame survives. Windows
            // works with a copy of the region, and the description keeps its own.
            SelectClipRgn(Target->Canvas()->Handle(), descriptor.FInvalidateInfo->FRegion);
        }
        FView->Draw(&descriptor);
        descriptor.PopState();
        return;
    }
    TCanvas* canvas = Target->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(static_cast<TColor>(0x7F7F7F));
    canvas->FillRect(whole);
    // With a clear brush Rectangle draws just the outline, and the text below gets no background
    // of its own.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Rectangle(whole);
    // The hint to connect a view appears only in the form designer.
    if ((ComponentState() & csDesigning) != 0) {
        TRect r = whole;
        canvas->Font()->SetName(u"Tahoma");
        canvas->Font()->SetSize(11);
        canvas->Font()->SetStyle(TFontStyles());
        canvas->Font()->SetColor(clWhite);
        canvas->TextRect(r, u"Connect \"View\" component to container.",
                         TTextFormat() << tfCenter << tfVerticalCenter << tfSingleLine);
    }
}

void MubContainer::Paint()
{
    // Nothing has changed since the last frame, as when another window uncovers this one: the
    // bitmap is copied and the view is not asked.
    if (!FPartialPending && FCache) {
        Canvas()->Draw(0, 0, FCache.get());
        return;
    }
    std::unique_ptr<TBitmap> target;
    if (FPartialPending && FCache) {
        // A partial repaint draws over the last frame and so must not start from another bitmap.
        target = std::move(FCache);
    } else {
        target = std::move(FSpareFrame);
        if (!target) {
            target = std::make_unique<TBitmap>();
            target->SetPixelFormat(pf32bit);
        }
        // Resized only on a real difference, which is what makes the spare worth keeping. At an
        // unchanged size it still holds old pixels, so a full draw has to cover the whole area.
        if (target->Width() != Width() || target->Height() != Height()) {
            target->SetSize(Width(), Height());
        }
        target->Canvas()->Font()->Assign(Font());
    }
    RenderFrame(target.get());
    // Cleared only now because RenderFrame reads both the flag and the description.
    FPartialPending = false;
    FInvalidateInfo.reset();
    FCache = std::move(target);
    Canvas()->Draw(0, 0, FCache.get());
}

void MubContainer::WMEraseBkgnd(TMessage& Message)
{
    // Reports the background as erased, which avoids flicker: Paint covers the whole area anyway.
    Message.Result = 1;
}

// ---- mouse --------------------------------------------------------------------------------------

void MubContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The press is remembered so that CMEnabledChanged can end it if the release never arrives.
    FButtonDown = true;
    FDownButton = Button;
    FDownShift = Shift;
    if (FView) {
        FView->DispatchMouseDown(Button, Shift, X, Y);
        // Checked after the dispatch, so an object that took the focus during the press keeps it.
        if (CanFocus() && !Focused() && !FView->GetFocusedObject()) {
            FView->SetFocused(FView);
        }
    }
    TspSkinControl::MouseDown(Button, Shift, X, Y);
}

void MubContainer::MouseMove(TShiftState Shift, int X, int Y)
{
    // Windows sends one leave message per request, so tracking is requested again on the first
    // move after a leave, and that move doubles as the enter. If the request fails, the flag stays
    // false and the next move tries again.
    if (!FMouseTracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, Handle(), HOVER_DEFAULT};
        FMouseTracking = TrackMouseEvent(&track) != FALSE;
        if (FView) {
            FView->DispatchMouseEnter(X, Y);
        }
    }
    if (FView) {
        FView->DispatchMouseMove(Shift, X, Y);
    }
    TspSkinControl::MouseMove(Shift, X, Y);
}

void MubContainer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Cleared before the dispatch, so a handler that disables the container does not cause a
    // second release from CMEnabledChanged.
    FButtonDown = false;
    if (FView) {
        FView->DispatchMouseUp(Button, Shift, X, Y);
    }
    TspSkinControl::MouseUp(Button, Shift, X, Y);
}

void MubContainer::WMMouseLeave(TMessage& Message)
{
    // Lets the next move request tracking again and report an enter.
    FMouseTracking = false;
    if (FView) {
        FView->DispatchMouseLeave();
    }
    TspSkinControl::Dispatch(Message);
}

void MubContainer::WMLButtonDblClk(TMessage& Message)
{
    if (FView) {
        // The macros keep the sign of the coordinates, which can be negative. The message is not
        // handed on to the base class.
        FView->DispatchMouseDblClick(mbLeft, ShiftFromKeys(Message.WParam), GET_X_LPARAM(Message.LParam),
                                     GET_Y_LPARAM(Message.LParam));
    }
}

void MubContainer::CMEnabledChanged(TMessage& Message)
{
    TspSkinControl::Dispatch(Message);
    // A disabled window gets no mouse input, so a button held at that moment would stay pressed in
    // the view. The release is made up here from the remembered button and shift state and the
    // current cursor position.
    if (FView && FButtonDown) {
        FButtonDown = false;
        POINT p{0, 0};
        GetCursorPos(&p);
        const TPoint client = ScreenToClient(TPoint(p));
        FView->DispatchMouseUp(FDownButton, FDownShift, client.x, client.y);
    }
    Invalidate();
}

void MubContainer::MouseWheelHandler(TMessage& Message)
{
    // With no bar to move, the wheel is left entirely to the base class.
    if (!FView || (!BarUsable(FVerticalScrollBar) && !BarUsable(FHorizontalScrollBar))) {
        TspSkinControl::MouseWheelHandler(Message);
        return;
    }
    const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
    // The vertical bar takes precedence; the horizontal one scrolls only when the vertical one is
    // unusable.
    const bool vertical = BarUsable(FVerticalScrollBar);
    TspSkinScrollBar* bar = vertical ? FVerticalScrollBar : FHorizontalScrollBar;
    const int sign = delta < 0 ? -1 : (delta > 0 ? 1 : 0);
    // A positive step size is a distance per message, whatever the size of delta: with 40 and
    // position 100, turning forward gives 60 and turning back gives 140.
    if (FView->WheelStepSize > 0) {
        bar->SetPosition(bar->Position() - sign * FView->WheelStepSize);
    } else {
        // A negative size is a number of view increments, so -2 makes two steps; zero takes the
        // number of lines from the system settings, or 3 if they cannot be read.
        int steps = std::abs(FView->WheelStepSize);
        if (FView->WheelStepSize == 0) {
            UINT lines = 3;
            if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) {
                lines = 3;
            }
            steps = static_cast<int>(lines);
        }
        const bool forward = delta < 0;
        for (int i = 0; i < steps; ++i) {
            // Position and increment are read anew for each step, since the increment may depend
            // on where the last one ended: from 0, increments of 20 and then 30 lead to 50.
            const int p = bar->Position();
            const int step = vertical ? FView->GetScrollIncrementSizeY(forward, p)
                                      : FView->GetScrollIncrementSizeX(forward, p);
            bar->SetPosition(p + step);
        }
    }
    TspSkinControl::MouseWheelHandler(Message);
}

void MubContainer::Resize()
{
    // Without a view the placeholder frame must be drawn again at the new size.
    if (FView) {
        FView->OnResize();
    } else {
        Invalidate();
    }
    TspSkinControl::Resize();
}

// ---- keyboard and focus -------------------------------------------------------------------------

void MubContainer::CNKeyDown(TMessage& Message)
{
    bool handled = false;
    if (FView) {
        // The view works on a local copy, so a change it makes to the key does not reach the
        // message.
        WORD key = static_cast<WORD>(Message.WParam);
        FView->DispatchKeyDown(key, handled);
    }
    if (!handled) {
        TspSkinControl::Dispatch(Message);
    } else {
        // A nonzero result marks the key as processed, so it is not dispatched any further.
        Message.Result = 1;
    }
}

void MubContainer::CNKeyUp(TMessage& Message)
{
    bool handled = false;
    if (FView) {
        WORD key = static_cast<WORD>(Message.WParam);
        FView->DispatchKeyUp(key, handled);
    }
    if (!handled) {
        TspSkinControl::Dispatch(Message);
    } else {
        Message.Result = 1;
    }
}

void MubContainer::CNChar(TMessage& Message)
{
    bool handled = false;
    if (FView) {
        // One UTF-16 unit per message; a character beyond the basic plane arrives as two.
        char16_t key = static_cast<char16_t>(Message.WParam);
        FView->DispatchKeyPress(key, handled);
    }
    if (!handled) {
        TspSkinControl::Dispatch(Message);
    } else {
        Message.Result = 1;
    }
}

void MubContainer::WMSetFocus(TMessage& Message)
{
    // An object that already has the focus within the view keeps it when the window regains focus.
    if (FView && !FView->GetFocusedObject()) {
        FView->SetFocused(FView);
    }
    TspSkinControl::Dispatch(Message);
}

void MubContainer::WMKillFocus(TMessage& Message)
{
    // The hint must not stay on screen once the window has lost the focus.
    if (FItemView) {
        FItemView->DoHideHint();
    }
    if (FView) {
        FView->DispatchKillFocus();
    }
    TspSkinControl::Dispatch(Message);
}

void MubContainer::WMCancelMode(TMessage& Message)
{
    if (FItemView) {
        FItemView->DoHideHint();
    }
    TspSkinControl::Dispatch(Message);
}

// ---- context menu -------------------------------------------------------------------------------

void MubContainer::WMContextMenu(TMessage& Message)
{
    // Both coordinates are -1 when the menu was requested from the keyboard, and the base class
    // handles that case. Requests made with the mouse end here; ShowContextMenu opens the menu at
    // a given point.
    if (GET_X_LPARAM(Message.LParam) == -1 && GET_Y_LPARAM(Message.LParam) == -1) {
        TspSkinControl::Dispatch(Message);
    }
}

void MubContainer::ShowContextMenu(TPoint ClientPoint)
{
    bool handled = false;
    // A handler may show something of its own and set handled, which keeps the standard menu
    // closed.
    DoContextPopup(ClientPoint, handled);
    if (handled) {
        return;
    }
    TPopupMenu* menu = PopupMenu();
    if (!menu || !menu->AutoPopup()) {
        return;
    }
    // Ends mouse capture and similar modes before the menu starts its own message loop.
    Perform(WM_CANCELMODE, 0, 0);
    if (FItemView) {
        FItemView->DoHideHint();
    }
    menu->SetPopupComponent(this);
    // Popup expects screen coordinates, while the point is relative to the container.
    const TPoint screen = ClientToScreen(ClientPoint);
    menu->Popup(screen.x, screen.y);
}

// ---- drag and drop ------------------------------------------------------------------------------

void MubContainer::DoStartDrag(TDragObject*& DragObject)
{
    // The container owns the drag object until DoEndDrag or its own destructor.
    FDragObject = std::make_unique<MubDragControlObject>(this);
    DragObject = FDragObject.get();
    TspSkinControl::DoStartDrag(DragObject);
    // Restored because the base class takes the pointer by reference and may have replaced it;
    // view and item view get the container's own object.
    DragObject = FDragObject.get();
    if (FView) {
        FView->OnStartDrag(DragObject);
    }
    if (FItemView) {
        FItemView->OnStartDrag(DragObject);
    }
}

void MubContainer::DoEndDrag(TObject* Target, int X, int Y)
{
    TspSkinControl::DoEndDrag(Target, X, Y);
    // Destroyed before view and item view hear of the end, so neither may still use a pointer kept
    // from OnStartDrag.
    FDragObject.reset();
    if (FView) {
        FView->OnEndDrag(Target, X, Y);
    }
    if (FItemView) {
        FItemView->OnEndDrag(Target, X, Y);
    }
}

void MubContainer::DragDrop(TObject* Source, int X, int Y)
{
    // The order is base class, view, item view, as in the other drag methods.
    TspSkinControl::DragDrop(Source, X, Y);
    if (FView) {
        FView->OnDragDrop(Source, X, Y);
    }
    if (FItemView) {
        FItemView->OnDragDrop(Source, X, Y);
    }
}

void MubContainer::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // Accept passes through all three by reference, so the last one to write it decides: a view
    // that sets true can still be overruled by the item view.
    TspSkinControl::DragOver(Source, X, Y, State, Accept);
    if (FView) {
        FView->OnDragOver(Source, X, Y, State, Accept);
    }
    if (FItemView) {
        FItemView->OnDragOver(Source, X, Y, State, Accept);
    }
}
