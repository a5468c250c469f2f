/*
 * Routes a host's mouse messages to the sub-control at the pointer. A MubScLayouts handler asks
 * the host through Ask for the layout and rectangle at a point, hit-tests the controls with
 * GetControlRect, exposes the hit through Activate, calls the control and closes with EndDispatch.
 * During a capture, presses, moves and releases are looked up at the capture point instead, so one
 * control keeps getting them. Controls answer IsActive and IsLeftDown from the points and flags
 * kept in the set, and reach the host through their layout and its set.
 */
#include "widgets/itemview/Mubsubcontrols.h"

#include "widgets/itemview/Mubutils.h"

#include <cmath>

const UnicodeString MubScLayouts::GlobalSkinPrefix = u"SubControls";
const UnicodeString MubScLayouts::IconsSkinPrefix = u"Icons";

namespace {

// A negative measure is a percentage of the host's extent.
int Resolve(int32_t v, int extent)
{
    if (v >= 0) {
        return v;
    }
    // The fraction is cut off, not rounded: -33 of an extent of 50 gives 16.5 and so 16.
    return static_cast<int>(std::fabs(static_cast<double>(v)) * extent * 0.01);
}

// One axis: anchored at both ends, at one, or centred.
void Place(bool atStart, bool atEnd, int hostStart, int hostEnd, int startOffset, int endOffset, int size,
           int& start, int& end)
{
    // With both anchors the offsets alone fix the extent and size is ignored, so the control
    // stretches with the host.
    if (atStart && atEnd) {
        start = hostStart + startOffset;
        end = hostEnd - endOffset;
    } else if (atStart) {
        start = hostStart + startOffset;
        end = start + size;
    } else if (atEnd) {
        end = hostEnd - endOffset;
        start = end - size;
    } else {
        // Centred, the offsets are ignored: a size of 20 in a host from 100 to 180 starts at 100 +
        // (80 - 20) / 2 = 130 and ends at 150.
        start = hostStart + (hostEnd - hostStart - size) / 2;
        end = start + size;
    }
}

template <typename T> bool ValidIndex(int index, const std::vector<T>& list)
{
    return index >= 0 && index < static_cast<int>(list.size());
}

} // namespace

// ---- Event descriptions ----

MubScMouseEventDescription::MubScMouseEventDescription(MubSubControl* ASender, EventKind AKind)
    : MubScEventDescription(ASender), Kind(AKind), Button(mbLeft), X(-1), Y(-1)
{
}

MubScMouseEventDescription::MubScMouseEventDescription(MubSubControl* ASender, EventKind AKind,
                                                       TMouseButton AButton, TShiftState AShift, int32_t AX,
                                                       int32_t AY)
    : MubScEventDescription(ASender), Kind(AKind), Button(AButton), Shift(AShift), X(AX), Y(AY)
{
}

// ---- MubSubControl ----

MubSubControl::MubSubControl() = default;

MubSubControl::~MubSubControl() = default;

TRect MubSubControl::GetControlRect(const TRect& H)
{
    const int W = H.Width();
    const int Ht = H.Height();
    if (W <= 0 || Ht <= 0) {
        return TRect();
    }
    TRect r;
    Place(Anchors.Contains(akLeft), Anchors.Contains(akRight), H.left, H.right, Resolve(FLeftOffset, W),
          Resolve(FRightOffset, W), Resolve(FWidth, W), r.left, r.right);
    Place(Anchors.Contains(akTop), Anchors.Contains(akBottom), H.top, H.bottom, Resolve(FTopOffset, Ht),
          Resolve(FBottomOffset, Ht), Resolve(FHeight, Ht), r.top, r.bottom);
    // Clipping can leave the right edge left of the left one: in a host from 0 to 10, anchored at
    // both ends with offsets of 8, left is 8 and right 2. The last two steps raise right to 8,
    // which gives an empty rectangle rather than an inverted one.
    r.left = std::max(r.left, H.left);
    r.top = std::max(r.top, H.top);
    r.right = std::min(r.right, H.right);
    r.bottom = std::min(r.bottom, H.bottom);
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void MubSubControl::Draw(MubDrawDescriptor*) {}

MubScLayouts* MubSubControl::GetLayouts() const
{
    return FOwner ? FOwner->GetOwner() : nullptr;
}

void MubSubControl::Invalidate()
{
    MubScLayouts* layouts = GetLayouts();
    if (layouts && layouts->GetOwner()) {
        layouts->GetOwner()->ScInvalidate();
    }
}

// Uses the last point MouseMove stored, so ARect must be in the host's coordinates. The capture
// test keeps other controls inactive during a drag: with the capture point in a control at 0 to 10
// and the pointer over one at 20 to 30, the second fails on the capture point and the first on the
// pointer.
bool MubSubControl::IsActive(const TRect& ARect)
{
    MubScLayouts* layouts = GetLayouts();
    if (!layouts) {
        return false;
    }
    return MubPointInRect(ARect, layouts->GetLastPoint()) &&
           (!layouts->GetCaptured() || MubPointInRect(ARect, layouts->GetCapturePoint()));
}

// Tests where the press began, not where the pointer is now, so it stays true while the pointer is
// dragged off; IsActive tells whether it is still over ARect.
bool MubSubControl::IsLeftDown(const TRect& ARect)
{
    MubScLayouts* layouts = GetLayouts();
    if (!layouts) {
        return false;
    }
    return layouts->GetLeftDown() && MubPointInRect(ARect, layouts->GetLeftDownPoint()) &&
           (!layouts->GetCaptured() || MubPointInRect(ARect, layouts->GetCapturePoint()));
}

bool MubSubControl::IsRightDown(const TRect& ARect)
{
    MubScLayouts* layouts = GetLayouts();
    if (!layouts) {
        return false;
    }
    return layouts->GetRightDown() && MubPointInRect(ARect, layouts->GetRightDownPoint()) &&
           (!layouts->GetCaptured() || MubPointInRect(ARect, layouts->GetCapturePoint()));
}

// The measure setters only store the value. GetControlRect uses it at its next call, and the
// caller invalidates if the change must show at once.
void MubSubControl::SetLeftOffset(int32_t Value)
{
    FLeftOffset = Value;
}

void MubSubControl::SetTopOffset(int32_t Value)
{
    FTopOffset = Value;
}

void MubSubControl::SetRightOffset(int32_t Value)
{
    FRightOffset = Value;
}

void MubSubControl::SetBottomOffset(int32_t Value)
{
    FBottomOffset = Value;
}

void MubSubControl::SetWidth(int32_t Value)
{
    FWidth = Value;
}

void MubSubControl::SetHeight(int32_t Value)
{
    FHeight = Value;
}

void MubSubControl::SetOwner(MubScLayout* Value)
{
    FOwner = Value;
}

void MubSubControl::SetSkinPrefix(const UnicodeString& Value)
{
    FSkinPrefix = Value;
}

void MubSubControl::SetCursor(TCursor Value)
{
    if (FCursor != Value) {
        FCursor = Value;
        MubScLayouts* layouts = GetLayouts();
        if (layouts && layouts->GetOwner()) {
            layouts->GetOwner()->ScSetCursor();
        }
    }
}

// The base handlers repaint so that a look drawn from IsActive and IsLeftDown can follow the
// mouse; an override that needs this calls the base or Invalidate.
void MubSubControl::MouseDown(TMouseButton, TShiftState, int, int)
{
    Invalidate();
}

void MubSubControl::MouseMove(TShiftState, int, int) {}

void MubSubControl::MouseUp(TMouseButton, TShiftState, int, int)
{
    Invalidate();
}

void MubSubControl::MouseDblClick(TMouseButton, TShiftState, int, int)
{
    Invalidate();
}

void MubSubControl::MouseEnter(int, int)
{
    Invalidate();
}

void MubSubControl::MouseLeave()
{
    Invalidate();
}

// Passes the pointer on without keeping it, so the caller may build the description on the stack;
// with no host the event is dropped.
void MubSubControl::HandleEvent(MubScEventDescription* AEvent)
{
    MubScLayouts* layouts = GetLayouts();
    if (layouts && layouts->GetOwner()) {
        layouts->GetOwner()->ScOnControlEvent(AEvent);
    }
}

void MubSubControl::UpdateSkinData() {}

// ---- MubScLayout ----

MubScLayout::MubScLayout() = default;

MubScLayout::~MubScLayout() = default;

void MubScLayout::Draw(MubDrawDescriptor* ADescriptor)
{
    for (auto& control : FControls) {
        control->Draw(ADescriptor);
    }
}

int MubScLayout::Add(MubSubControl* AControl)
{
    // The owner goes in first, since UpdateSkinData finds the skin data through it.
    AControl->SetOwner(this);
    AControl->UpdateSkinData();
    FControls.emplace_back(AControl);
    return static_cast<int>(FControls.size()) - 1;
}

void MubScLayout::Insert(int Index, MubSubControl* AControl)
{
    // An index equal to the count appends. One out of range returns before ownership is taken, so
    // the control still belongs to the caller.
    if (Index < 0 || Index > static_cast<int>(FControls.size())) {
        return;
    }
    AControl->SetOwner(this);
    AControl->UpdateSkinData();
    FControls.emplace(FControls.begin() + Index, AControl);
}

MubSubControl* MubScLayout::Extract(int Index)
{
    if (!ValidIndex(Index, FControls)) {
        return nullptr;
    }
    MubSubControl* control = FControls[static_cast<size_t>(Index)].release();
    control->SetOwner(nullptr);
    control->UpdateSkinData();
    FControls.erase(FControls.begin() + Index);
    return control;
}

void MubScLayout::Delete(int Index)
{
    if (ValidIndex(Index, FControls)) {
        FControls.erase(FControls.begin() + Index);
    }
}

void MubScLayout::Clear()
{
    while (!FControls.empty()) {
        Delete(0);
    }
}

void MubScLayout::Move(int From, int To)
{
    if (!ValidIndex(From, FControls) || !ValidIndex(To, FControls) || From == To) {
        return;
    }
    auto control = std::move(FControls[static_cast<size_t>(From)]);
    FControls.erase(FControls.begin() + From);
    // To counts in the list after the removal, so the control ends at exactly that index: moving 0
    // to 2 in A B C D gives B C A D.
    FControls.insert(FControls.begin() + To, std::move(control));
}

MubSubControl* MubScLayout::GetSubControl(int Index)
{
    return ValidIndex(Index, FControls) ? FControls[static_cast<size_t>(Index)].get() : nullptr;
}

int MubScLayout::GetCount()
{
    return static_cast<int>(FControls.size());
}

void MubScLayout::SetOwner(MubScLayouts* Value)
{
    FOwner = Value;
}

// ---- MubScLayouts ----

MubScLayouts::MubScLayouts(MubSubControlsOwner* AOwner) : FOwner(AOwner) {}

MubScLayouts::~MubScLayouts() = default;

void MubScLayouts::UpdateLayoutSkins(MubScLayout* ALayout)
{
    for (int i = 0; i < ALayout->GetCount(); ++i) {
        ALayout->GetSubControl(i)->UpdateSkinData();
    }
}

int MubScLayouts::Add(MubScLayout* ALayout)
{
    ALayout->SetOwner(this);
    UpdateLayoutSkins(ALayout);
    FLayouts.emplace_back(ALayout);
    return static_cast<int>(FLayouts.size()) - 1;
}

void MubScLayouts::Insert(int Index, MubScLayout* ALayout)
{
    if (Index < 0 || Index > static_cast<int>(FLayouts.size())) {
        return;
    }
    ALayout->SetOwner(this);
    UpdateLayoutSkins(ALayout);
    FLayouts.emplace(FLayouts.begin() + Index, ALayout);
}

MubScLayout* MubScLayouts::Extract(int Index)
{
    if (!ValidIndex(Index, FLayouts)) {
        return nullptr;
    }
    MubScLayout* layout = FLayouts[static_cast<size_t>(Index)].release();
    FLayouts.erase(FLayouts.begin() + Index);
    layout->SetOwner(nullptr);
    UpdateLayoutSkins(layout);
    return layout;
}

void MubScLayouts::Delete(int Index)
{
    if (ValidIndex(Index, FLayouts)) {
        FLayouts.erase(FLayouts.begin() + Index);
    }
}

void MubScLayouts::Clear()
{
    while (!FLayouts.empty()) {
        Delete(0);
    }
}

void MubScLayouts::Move(int From, int To)
{
    if (!ValidIndex(From, FLayouts) || !ValidIndex(To, FLayouts) || From == To) {
        return;
    }
    auto layout = std::move(FLayouts[static_cast<size_t>(From)]);
    FLayouts.erase(FLayouts.begin() + From);
    FLayouts.insert(FLayouts.begin() + To, std::move(layout));
}

MubScLayout* MubScLayouts::GetLayout(int Index)
{
    return ValidIndex(Index, FLayouts) ? FLayouts[static_cast<size_t>(Index)].get() : nullptr;
}

int MubScLayouts::GetCount()
{
    return static_cast<int>(FLayouts.size());
}

MubSubControl* MubScLayouts::GetSubControlAt(int X, int Y, int ALayoutIndex, const TRect& AHostRect)
{
    if (FLayouts.empty() || !ValidIndex(ALayoutIndex, FLayouts) || AHostRect.Width() <= 0 ||
        AHostRect.Height() <= 0 || !MubPointInRect(AHostRect, TPoint(X, Y))) {
        return nullptr;
    }
    MubScLayout* layout = FLayouts[static_cast<size_t>(ALayoutIndex)].get();
    // List order decides overlaps: the lowest index whose rectangle holds the point wins.
    // Rectangles are computed afresh each time, so a changed offset or host rectangle needs no
    // notice here.
    for (int i = 0; i < layout->GetCount(); ++i) {
        MubSubControl* control = layout->GetSubControl(i);
        if (MubPointInRect(control->GetControlRect(AHostRect), TPoint(X, Y))) {
            return control;
        }
    }
    return nullptr;
}

MubScLayouts::Hit MubScLayouts::Ask(const TPoint& APoint)
{
    Hit hit;
    if (!FOwner) {
        return hit;
    }
    TRect rect;
    const int32_t index = FOwner->ScGetActiveLayoutAt(APoint, rect);
    if (ValidIndex(index, FLayouts)) {
        hit.Layout = index;
        hit.Rect = rect;
        hit.Control = GetSubControlAt(APoint.x, APoint.y, index, rect);
    }
    return hit;
}

// Lets a handler read from the set which layout and rectangle it is called for, as one layout may
// serve many rectangles. A miss changes nothing, since EndDispatch left -1 and an empty rectangle.
void MubScLayouts::Activate(const Hit& AHit)
{
    if (AHit.Layout >= 0) {
        FActiveLayout = AHit.Layout;
        FActiveRect = AHit.Rect;
    }
}

void MubScLayouts::EndDispatch()
{
    FActiveLayout = -1;
    FActiveRect = TRect();
}

void MubScLayouts::ResetButton(TMouseButton Button)
{
    if (Button == mbLeft) {
        FLeftDown = false;
        FLeftDownPoint = TPoint(0, 0);
    } else if (Button == mbRight) {
        FRightDown = false;
        FRightDownPoint = TPoint(0, 0);
    }
}

void MubScLayouts::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FLayouts.empty()) {
        return;
    }
    // Recorded before the dispatch, so IsLeftDown and IsRightDown can already be true for the
    // control in its MouseDown.
    if (Button == mbLeft) {
        FLeftDown = true;
        FLeftDownPoint = TPoint(X, Y);
    } else if (Button == mbRight) {
        FRightDown = true;
        FRightDownPoint = TPoint(X, Y);
    }
    // While captured, the capture point is asked for, which leads back to the capturing control
    // wherever the pointer is, as long as the layout there stays the same.
    const Hit hit = Ask(FCaptured ? FCapturePoint : TPoint(X, Y));
    Activate(hit);
    if (hit.Control) {
        // A second button pressed during a capture does not take it over; the first one alone ends
        // it in MouseUp. FOwner needs no test here, as Ask yields a control only with a host.
        if (!FCaptured && ((Button == mbLeft && hit.Control->FCaptureOnLeftPress) ||
                           (Button == mbRight && hit.Control->FCaptureOnRightPress))) {
            FCaptured = true;
            FCaptureButton = Button;
            FCapturePoint = TPoint(X, Y);
            FOwner->ScSetCapture();
        }
        hit.Control->MouseDown(Button, Shift, X, Y);
    }
    // A press on a control that does not capture counts as down only while its MouseDown runs.
    if (!FCaptured) {
        ResetButton(Button);
    }
    EndDispatch();
}

void MubScLayouts::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FLayouts.empty() || !FOwner) {
        return;
    }
    Hit old;
    if (FLastPoint.x >= 0 && FLastPoint.y >= 0) {
        // The old hit is looked up again rather than kept from the last move, so it reflects the
        // layouts as they are now and no control pointer is held between messages.
        old = Ask(FLastPoint);
    }
    Hit now;
    if (X >= 0 && Y >= 0) {
        now = Ask(TPoint(X, Y));
    }
    // Updated after the old hit is taken and before any handler runs, because IsActive reads it.
    FLastPoint = TPoint(X, Y);
    MubSubControl* target = nullptr;
    if (FCaptured) {
        const Hit captured = Ask(FCapturePoint);
        Activate(captured);
        target = captured.Control;
    } else {
        Activate(now);
        target = now.Control;
    }
    // While a control holds the mouse, hover does not change: no control is entered or left.
    if (!FCaptured && (!(now.Rect == old.Rect) || now.Control != old.Control)) {
        // The rectangle counts as well as the control: moving from one item to the next can hit
        // the same sub-control of a shared layout, which must then leave the first item and enter
        // the second.
        if (old.Control) {
            old.Control->MouseLeave();
        }
        if (now.Control) {
            now.Control->MouseEnter(X, Y);
        }
    }
    if (target) {
        target->MouseMove(Shift, X, Y);
    }
    EndDispatch();
}

void MubScLayouts::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FLayouts.empty()) {
        return;
    }
    const Hit hit = Ask(FCaptured ? FCapturePoint : TPoint(X, Y));
    Activate(hit);
    // The down flags are still set here, so the control can tell a click from a release elsewhere.
    if (hit.Control) {
        hit.Control->MouseUp(Button, Shift, X, Y);
    }
    // The capture ends only with the button that began it, and after the control's MouseUp, which
    // may still need the capture point for IsActive.
    if (FCaptured && Button == FCaptureButton) {
        FCaptured = false;
        FCaptureButton = mbLeft;
        FCapturePoint = TPoint(-1, -1);
        if (FOwner) {
            FOwner->ScReleaseCapture();
        }
    }
    ResetButton(Button);
    EndDispatch();
}

void MubScLayouts::MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FLayouts.empty()) {
        return;
    }
    const Hit hit = Ask(TPoint(X, Y));
    if (!hit.Control) {
        return;
    }
    if (!hit.Control->FDoubleClicks) {
        MouseDown(Button, Shift, X, Y);
        return;
    }
    Activate(hit);
    hit.Control->MouseDblClick(Button, Shift, X, Y);
    EndDispatch();
}

void MubScLayouts::MouseLeave()
{
    if (FLayouts.empty()) {
        return;
    }
    if (FLastPoint.x >= 0 && FLastPoint.y >= 0) {
        const Hit hit = Ask(FLastPoint);
        Activate(hit);
        if (hit.Control) {
            hit.Control->MouseLeave();
        }
    }
    FLeftDown = FRightDown = false;
    FLeftDownPoint = FRightDownPoint = TPoint(0, 0);
    // Back to (-1, -1), which MouseMove takes as no previous point, so the next move enters its
    // control afresh.
    FLastPoint = TPoint(-1, -1);
    EndDispatch();
}

TCursor MubScLayouts::GetCursorAt(int X, int Y, bool& AFound)
{
    AFound = false;
    if (FLayouts.empty()) {
        return crDefault;
    }
    const Hit hit = Ask(TPoint(X, Y));
    if (hit.Control) {
        AFound = true;
        return hit.Control->GetCursor();
    }
    return crDefault;
}

void MubScLayouts::ChangeSkinData()
{
    for (auto& layout : FLayouts) {
        UpdateLayoutSkins(layout.get());
    }
}

void MubScLayouts::SetSkinData(TspSkinData* Value)
{
    // Compares pointers only: when the contents of the same skin data change, ChangeSkinData has
    // to be called directly.
    if (FSkinData != Value) {
        FSkinData = Value;
        ChangeSkinData();
    }
}

void MubScLayouts::SetSkinDataName(const UnicodeString& Value)
{
    if (FSkinDataName != Value) {
        FSkinDataName = Value;
        ChangeSkinData();
    }
}
