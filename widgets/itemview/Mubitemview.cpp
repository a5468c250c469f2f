/*
 * Connects an item view to its container, to that container's view and to its own sub-control
 * layouts. Pointer input arrives through the DoMouse methods, which share it between the layouts
 * and the overridable handlers according to FSubControlsCapture. Focus, capture, repaint and hint
 * requests travel the other way, through GetView, and do nothing while there is no container or
 * view. SetContainer is the one place where the link to the container and the animation manager is
 * made or broken.
 */
#include "widgets/itemview/Mubitemview.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubutils.h"
#include "widgets/itemview/Mubview.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

UnicodeString ItemStateToNamePrefix(const MubItemView::MubItemStateFlags& AState)
{
    return MubStateToNamePrefix(AState);
}

// The constructor takes only the region and leaves the index at -1, so the index has to be copied
// separately.
MubInvalidateInfo* MubInvalidateInfoItem::Clone()
{
    auto* copy = new MubInvalidateInfoItem(FRegion);
    copy->FItemIndex = FItemIndex;
    return copy;
}

MubInvalidateInfoItem* MubInvalidateInfoItem::Create(int Index, const TRect& ARect)
{
    // A rectangle from 10 to 10 has width 0 and gives null. Passed on to Invalidate, that null
    // asks for a full repaint, not for no repaint.
    if (Index < 0 || ARect.Width() <= 0 || ARect.Height() <= 0) {
        return nullptr;
    }
    HRGN region = CreateRectRgn(ARect.left, ARect.top, ARect.right, ARect.bottom);
    auto* info = new MubInvalidateInfoItem(region);
    // The handle belongs to this function and ends here, so the new object must not depend on it
    // after its constructor returns.
    DeleteObject(region);
    info->FItemIndex = Index;
    return info;
}

const UnicodeString MubItemView::GlobalSkinPrefix = u"ItemViews";

MubItemView::MubItemView(TComponent* AOwner) : TComponent(AOwner)
{
    FAnimationConnector = std::make_unique<MubAnimationConnector>();
    FSubControlLayouts = std::make_unique<MubScLayouts>(this);
    // Ends in Invalidate, which finds no container yet and does nothing.
    SetSkinPrefix(u"Default");
}

MubItemView::~MubItemView()
{
    // Has to come first: detaching still uses FAnimationConnector, which is reset on the next
    // line.
    SetContainer(nullptr);
    FAnimationConnector.reset();
    FSubControlLayouts.reset();
}

MubView* MubItemView::GetView() const
{
    return FContainer ? FContainer->GetView() : nullptr;
}

bool MubItemView::ItemHitTest(int X, int Y, MubItem*, const TRect& ARect)
{
    return MubPointInRectStrict(ARect, TPoint(X, Y));
}

TCursor MubItemView::GetCursorAt(int X, int Y, bool& Handled)
{
    // Handled separates a deliberate answer from none, since FCursor may itself be crDefault.
    // Sub-controls are asked before the item beneath them.
    Handled = false;
    MubView* view = GetView();
    if (!view) {
        return crDefault;
    }
    if (FSubControlLayouts->GetCount() > 0) {
        bool found = false;
        const TCursor cursor = FSubControlLayouts->GetCursorAt(X, Y, found);
        if (found) {
            Handled = true;
            return cursor;
        }
    }
    TRect rect;
    MubItem* item = view->GetItemAt(X, Y, &rect);
    if (item && ItemHitTest(X, Y, item, rect)) {
        Handled = true;
        return FCursor;
    }
    return crDefault;
}

void MubItemView::SetSkinData(TspSkinData* Value)
{
    FSkinData = Value;
    // The layouts get the new value before ChangeSkinData tells them to react to it.
    FSubControlLayouts->SetSkinData(Value);
    ChangeSkinData();
}

void MubItemView::SetSkinDataName(const UnicodeString& Value)
{
    FSkinDataName = Value;
    FSubControlLayouts->SetSkinDataName(Value);
    ChangeSkinData();
}

void MubItemView::ChangeSkinData()
{
    FSubControlLayouts->ChangeSkinData();
}

void MubItemView::SetContainer(MubContainer* AContainer)
{
    if (AContainer == FContainer) {
        return;
    }
    MubContainer* old = FContainer;
    // Cleared before the old container is told, so a nested SetContainer(nullptr) meets the
    // equality test above and returns at once. The assignment below precedes SetItemView(this) for
    // the same reason.
    FContainer = nullptr;
    if (old) {
        old->RemoveFreeNotification(this);
        old->SetItemView(nullptr);
    }
    FContainer = AContainer;
    if (!AContainer) {
        FAnimationConnector->DetachManager();
        return;
    }
    AContainer->FreeNotification(this);
    AContainer->SetItemView(this);
    FAnimationConnector->AttachToManager(AContainer->GetAnimationManager());
}

void MubItemView::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // A container being destroyed takes the same path as a normal detach, so neither FContainer
    // nor the animation link outlives it.
    if (Operation == opRemove && AComponent && AComponent == FContainer) {
        SetContainer(nullptr);
    }
}

void MubItemView::SetSkinPrefix(const UnicodeString& Value)
{
    // A blank prefix is ignored and the previous one stays. Trimming serves only this test; the
    // value is stored as given.
    if (Trim(Value).IsEmpty() || Value == FSkinPrefix) {
        return;
    }
    FSkinPrefix = Value;
    Invalidate(nullptr);
}

void MubItemView::ReCheckViewCursor()
{
    MubView* view = GetView();
    // While some object holds the capture the cursor is left alone. GetCursorPos answers in screen
    // coordinates, hence the conversion to the container's client area.
    if (view && !view->GetCaptureObject() && FContainer) {
        POINT p{0, 0};
        GetCursorPos(&p);
        const TPoint client = FContainer->ScreenToClient(TPoint(p));
        view->CheckCursorPointer(client.x, client.y);
    }
}

void MubItemView::SetCursor(TCursor Value)
{
    if (Value == FCursor) {
        return;
    }
    FCursor = Value;
    ReCheckViewCursor();
}

void MubItemView::SetFocused()
{
    if (MubView* view = GetView()) {
        view->SetFocused(this);
    }
}

void MubItemView::RestoreFocus()
{
    if (MubView* view = GetView()) {
        // Focus goes back to the view itself, not to nothing.
        view->SetFocused(view);
    }
}

void MubItemView::SetCapture()
{
    if (MubView* view = GetView()) {
        view->SetCapture(this);
    }
}

void MubItemView::ReleaseCapture()
{
    MubView* view = GetView();
    if (view && view->GetCaptureObject() == this) {
        view->ReleaseCapture();
    }
}

void MubItemView::Invalidate(MubInvalidateInfo* Info)
{
    if (MubView* view = GetView()) {
        view->PartialInvalidate(Info);
    }
}

void MubItemView::DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseDown(Button, Shift, X, Y);
    }
    // Tested after the layouts have seen the press, because a layout may take the capture while
    // handling it; the item view's own handler is then skipped.
    if (!FSubControlsCapture) {
        MouseDown(Button, Shift, X, Y);
    }
}

void MubItemView::DoMouseMove(TShiftState Shift, int X, int Y)
{
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseMove(Shift, X, Y);
    }
    if (!FSubControlsCapture) {
        MouseMove(Shift, X, Y);
    }
}

void MubItemView::DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Here the flag is read first. A layout that releases the capture during its MouseUp clears
    // the flag, and a later test would deliver the same release to the item view as well.
    if (!FSubControlsCapture) {
        MouseUp(Button, Shift, X, Y);
    } else if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseUp(Button, Shift, X, Y);
    }
}

void MubItemView::DoMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseDblClick(Button, Shift, X, Y);
    }
    if (!FSubControlsCapture) {
        MouseDblClick(Button, Shift, X, Y);
    }
}

void MubItemView::DoMouseLeave()
{
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseLeave();
    }
    // Leaving is reported to both sides, whatever the capture state.
    MouseLeave();
}

void MubItemView::DoShowHint(int X, int Y)
{
    MubView* view = GetView();
    if (!view) {
        return;
    }
    const UnicodeString text = Trim(GetHintText(X, Y));
    if (!text.IsEmpty()) {
        view->ShowHint(X, Y + 20, text);
    }
}

void MubItemView::DoHideHint()
{
    if (MubView* view = GetView()) {
        view->HideHint();
    }
}

void MubItemView::SubControlsInvalidate()
{
    Invalidate(nullptr);
}

int32_t MubItemView::SubControlsGetActiveLayoutAt(const TPoint&, TRect& ARect)
{
    ARect = TRect();
    // With no active layout the answer is -1 and an empty rectangle; descendants override this to
    // name one.
    return -1;
}

void MubItemView::SubControlsSetCapture()
{
    FSubControlsCapture = true;
    SetCapture();
}

void MubItemView::SubControlsReleaseCapture()
{
    // The flag drops only after the release, so code that runs during it still sees the
    // sub-control capture.
    ReleaseCapture();
    FSubControlsCapture = false;
}

void MubItemView::SubControlsSetCursor()
{
    ReCheckViewCursor();
}
