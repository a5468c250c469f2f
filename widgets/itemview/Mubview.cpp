/*
 * Forms the common base of the item views: it lays out the viewport, keeps scroll offsets and
 * scroll bars in step, paints in phases, and turns mouse and key input into selection, rubber
 * band, dragging, hints and idle reports. The container hands its events to the Dispatch methods,
 * which offer them to the item view, the sub-controls and the view itself, guided by one counted
 * mouse capture. Changes to layout go through BeginUpdate and EndUpdate or Relayout, so that work
 * done inside a bracket waits for its end. A press point or hover point with a negative x means
 * there is none, and many methods test just that. Scrolling, hints, idle and the drag window are
 * driven by animations that run on the container's animation manager.
 */
#include "widgets/itemview/Mubview.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubutils.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinShell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Rubber band and placeholder colours.
constexpr uint8_t kBandFillAlpha = 127;
constexpr uint8_t kBandFill = 143;
constexpr uint8_t kBandPen = 207;
// A pointer must move more than this many pixels along one axis before a press becomes a drag: 5
// is still a click, 6 is a drag.
constexpr int kGestureThreshold = 5;
// Width of the strip inside the visible area's edges where auto-scrolling already begins.
constexpr int kAutoScrollFrame = 5;

// The upper bound is raised to at least the lower one because std::clamp requires ordered bounds;
// an inverted rectangle therefore collapses to its left or top edge. The right and bottom edges
// themselves are allowed results.
TPoint ClampInto(const TRect& r, int x, int y)
{
    return TPoint(std::clamp(x, static_cast<int>(r.left), std::max<int>(r.left, r.right)),
                  std::clamp(y, static_cast<int>(r.top), std::max<int>(r.top, r.bottom)));
}

bool BarActive(TspSkinScrollBar* bar)
{
    return bar && bar->Visible() && bar->Enabled();
}

} // namespace

// The speed grows exponentially with the distance D: the size is 300 to the power |D| / 300, times
// Factor, with D's sign put back afterwards. D = -150 with Factor 1 gives 17.3 and so -17. Sizes
// below 1 truncate to 0, which means no movement.
int MubAutoScrollStep(int D, float Factor, int Limit)
{
    const float sign = D < 0 ? -1.0f : 1.0f;
    const float grown = std::pow(300.0f, std::fabs(static_cast<float>(D)) / 300.0f) * Factor;
    // Far outside the view the power overflows 32 bits (about 1,000 pixels out); no step moves
    // further than the whole range, so the step is clamped there before it becomes an integer.
    const float limit = static_cast<float>(std::max(Limit, 0));
    const float step = std::min(grown, limit);
    return static_cast<int>(std::trunc(sign * step));
}

MubView::MubView(TComponent* AOwner) : TComponent(AOwner)
{
    FAnimationConnector = std::make_unique<MubAnimationConnector>();
    // The connector gets a raw pointer while the member owns the animation, so the connector has
    // to exist before the first call and is destroyed before the animations in the destructor. The
    // tick handler captures this, which ties the animation to the view's lifetime.
    auto make = [this](int multiplier, void (MubView::*handler)(TObject*)) {
        auto animation = std::make_unique<MubAnimation>();
        animation->SetIntervalMultiplier(multiplier);
        animation->OnTick = [this, handler](TObject* Sender) { (this->*handler)(Sender); };
        FAnimationConnector->ConnectAnimation(animation.get());
        return animation;
    };
    FAutoScrollAnimation = make(4, &MubView::OnAutoScroll);
    FSoftScrollAnimation = make(4, &MubView::OnSoftScroll);
    FIdleAnimation = make(8, &MubView::OnIdleTick);
    FStartHintAnimation = make(8, &MubView::OnStartHintTimerTick);
    FShowHintAnimation = make(8, &MubView::OnShowHintTimerTick);
    FDragWindowAnimation = make(2, &MubView::OnDragWindowTimerTick);
    FHintWindow = std::make_unique<TspSkinHintWindow>(nullptr);
    FItemsOffsets = std::make_unique<MubItemsOffsets>();
    FBackgroundPainter = std::make_unique<MubSkinPainter>();
    FBackgroundPainter->SetCachingEnabled(true);
    FBordersPainter = std::make_unique<MubSkinPainter>();
    FBordersPainter->SetCachingEnabled(true);
    FBordersPainter->SetRgbaModeEnabled(true);
    // DrawBorders runs after the items, so the borders painter must leave the middle unpainted or
    // it would cover them.
    FBordersPainter->SetDrawClientEnabled(false);
    FSubControlLayouts = std::make_unique<MubScLayouts>(this);
    // The concrete view does not exist yet: the layout waits for the first connection.
    FDestroying = true;
    // EndUpdate inside this call skips the layout while FDestroying is set, which leaves
    // FViewportValid false; the end of a later outermost bracket then computes the layout.
    SetSkinPrefix(u"Default");
    FDestroying = false;
}

MubView::~MubView()
{
    // The concrete view is gone by now: leaving the container must not lay out again.
    FDestroying = true;
    // Runs while the connector and the animations still exist, because disconnecting detaches the
    // connector from the animation manager.
    SetContainer(nullptr);
    HideDragInfo();
    FAnimationConnector.reset();
    FAutoScrollAnimation.reset();
    FSoftScrollAnimation.reset();
    FIdleAnimation.reset();
    FStartHintAnimation.reset();
    FShowHintAnimation.reset();
    FDragWindowAnimation.reset();
    FHintWindow.reset();
    FSelectedItems.reset();
    FItemsOffsets.reset();
    FBackgroundPainter.reset();
    FBordersPainter.reset();
    FSubControlLayouts.reset();
}

const UnicodeString MubView::GlobalSkinPrefix = u"Views";

MubItemView* MubView::GetItemView()
{
    return FContainer ? FContainer->GetItemView() : nullptr;
}

MubCollection* MubView::GetCollection()
{
    return FContainer ? FContainer->GetCollection() : nullptr;
}

// ---- update bracket -----------------------------------------------------------------------------

void MubView::BeginUpdate()
{
    ++FUpdateCount;
}

// Only the outermost end does work. The count drops to 0 before the layout, so code called from it
// sees an unlocked view; the repaint is requested even if the layout was still valid. A surplus
// call at count 0 is ignored.
void MubView::EndUpdate()
{
    if (FUpdateCount == 1) {
        FUpdateCount = 0;
        if (!FViewportValid && !FDestroying) {
            UpdateViewportParams();
            FViewportValid = true;
        }
        Invalidate();
    } else if (FUpdateCount > 0) {
        --FUpdateCount;
    }
}

bool MubView::IsUpdatingLocked()
{
    return FUpdateCount > 0;
}

// Has an effect only inside an update bracket, where it makes the outermost EndUpdate lay out
// again. Code outside a bracket has to use Relayout, or open a bracket first as SetSkinPrefix
// does.
void MubView::InvalidateViewportParams()
{
    if (IsUpdatingLocked()) {
        FViewportValid = false;
    }
}

// Lays out and repaints at once, or inside a bracket just leaves the mark for EndUpdate. It does
// nothing while FDestroying is set, when the concrete view's layout methods cannot be used.
void MubView::Relayout()
{
    if (FDestroying) {
        return;
    }
    if (IsUpdatingLocked()) {
        InvalidateViewportParams();
    } else {
        UpdateViewportParams();
        Invalidate();
    }
}

// ---- connection -------------------------------------------------------------------------------

void MubView::DropCapture()
{
    // Drops the capture whatever its nesting depth, unlike ReleaseCapture, which takes off one
    // level. The fields are cleared before the container is told, so a call coming back from it
    // finds no capture.
    if (FCaptureCount > 0 || FCaptureObject) {
        FCaptureCount = 0;
        FCaptureObject = nullptr;
        FSubControlsCapture = false;
        if (FContainer) {
            FContainer->SetMouseCapture(false);
        }
    }
}

// Leaves the old container completely before joining the new one. The capture goes first, since
// DropCapture needs FContainer to release the mouse. FContainer is then null while the old
// container is told, so a call back with nullptr returns at the equality test.
void MubView::SetContainer(MubContainer* AContainer)
{
    if (AContainer == FContainer) {
        return;
    }
    if (FContainer && FCaptureObject == this) {
        DropCapture();
    }
    MubContainer* old = FContainer;
    FContainer = nullptr;
    // The bracket opened for the old container's collection is closed here, because that
    // collection's end report may no longer reach this view and the view would stay locked.
    if (FCollectionUpdating) {
        FCollectionUpdating = false;
        EndUpdate();
    }
    if (old) {
        old->RemoveFreeNotification(this);
        old->SetView(nullptr);
    }
    FContainer = AContainer;
    if (AContainer) {
        // Asks to be told of the container's destruction; Notification then drops the pointer.
        AContainer->FreeNotification(this);
        AContainer->SetView(this);
    }
    OnContainerConnected();
}

// The animations are attached to the manager before ResetIdle starts one of them. Without a
// container they are detached, and the layout is still refreshed in both cases.
void MubView::OnContainerConnected()
{
    if (FContainer) {
        FAnimationConnector->AttachToManager(FContainer->GetAnimationManager());
        SetSkinData(FContainer->SkinData());
        ResetIdle();
    } else {
        FAnimationConnector->DetachManager();
    }
    Relayout();
}

// The selection adapts to the new collection before the layout runs, so item states asked for
// afterwards do not rest on old indexes.
void MubView::OnCollectionConnected()
{
    GetSelectedItems()->OnCollectionConnected();
    Relayout();
}

// A capture held by something other than the view may belong to the item view being replaced and
// would block later presses, so it is dropped. The view's own capture stays.
void MubView::OnItemViewConnected()
{
    if (FCaptureObject && FCaptureObject != this) {
        DropCapture();
    }
    Relayout();
}

// On opRemove the container is being destroyed; SetContainer(nullptr) clears the pointer and
// detaches the animations before it becomes invalid.
void MubView::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FContainer) {
        SetContainer(nullptr);
    }
}

// ---- collection and selection ----------------------------------------------------------------

void MubView::OnCollectionBeginUpdate()
{
    GetSelectedItems()->OnCollectionBeginUpdate();
    // The flag lets the collection hold at most one bracket level: a second begin adds nothing and
    // the first end gives the level back. It also tells SetContainer whether a level is still
    // open.
    if (!FCollectionUpdating) {
        BeginUpdate();
        FCollectionUpdating = true;
    }
}

void MubView::OnCollectionEndUpdate()
{
    GetSelectedItems()->OnCollectionEndUpdate();
    if (FCollectionUpdating) {
        FCollectionUpdating = false;
        EndUpdate();
    }
}

void MubView::OnCollectionChange(MubEventDescription* Description)
{
    GetSelectedItems()->OnCollectionChange(Description);
    Relayout();
}

// Scrolling to the focused item comes first, so the event handler, the container and the item view
// find the view already moved. Inside a bracket no repaint is requested, since EndUpdate does
// that.
void MubView::OnSelectionChanged(MubEventDescription* Description)
{
    if (FAllowMakeFocusedVisible) {
        MakeFocusedVisible(Description);
    }
    if (OnSelectionChange) {
        OnSelectionChange(this, Description);
    }
    if (FContainer) {
        FContainer->OnSelectionChanged();
        if (MubItemView* itemView = FContainer->GetItemView()) {
            itemView->OnSelectionChanged();
        }
    }
    if (!IsUpdatingLocked()) {
        Invalidate();
    }
}

// Other kinds of event, and a null one, fail the cast and are ignored. Only a focus change to an
// existing item scrolls; index -1, no focus, does not.
void MubView::MakeFocusedVisible(MubEventDescription* Description)
{
    auto* change = dynamic_cast<MubSelectionChangeEventDesc*>(Description);
    if (change && change->Kind == sckFocus && change->ItemIndex >= 0) {
        MakeVisible(change->ItemIndex, true);
    }
}

// Inside a bracket the new size is only marked, and the idle time is not restarted either.
void MubView::OnResize()
{
    if (IsUpdatingLocked()) {
        InvalidateViewportParams();
        return;
    }
    ResetIdle();
    UpdateViewportParams();
    Invalidate();
}

// ---- skin ---------------------------------------------------------------------------------------

void MubView::SetSkinData(TspSkinData* Value)
{
    FSkinData = Value;
    FBackgroundPainter->SetSkinData(Value);
    FBordersPainter->SetSkinData(Value);
    FSubControlLayouts->SetSkinData(Value);
    ChangeSkinData();
}

void MubView::SetSkinDataName(const UnicodeString& Value)
{
    FSkinDataName = Value;
    FBackgroundPainter->SetSkinDataName(Value);
    FBordersPainter->SetSkinDataName(Value);
    FSubControlLayouts->SetSkinDataName(Value);
    ChangeSkinData();
}

// The painters, the sub-controls and the control index change inside one bracket, so the layout
// runs once, after they all agree on the skin. Without a skin the index is -1.
void MubView::ChangeSkinData()
{
    BeginUpdate();
    FSkinControlIndex = FSkinData ? FSkinData->GetControlIndex(FSkinDataName) : -1;
    FBackgroundPainter->ChangeSkinData();
    FBordersPainter->ChangeSkinData();
    FSubControlLayouts->ChangeSkinData();
    InvalidateViewportParams();
    EndUpdate();
}

void MubView::SetSkinPrefix(const UnicodeString& Value)
{
    // Blank text is ignored. Trimming serves this test alone: the value is stored and joined into
    // the names as given, so "Default" leads to "Views.Default.Background" and
    // "Views.Default.Borders".
    if (Trim(Value).IsEmpty() || Value == FSkinPrefix) {
        return;
    }
    BeginUpdate();
    FSkinPrefix = Value;
    FBackgroundPainter->SetRectName(GlobalSkinPrefix + u"." + Value + u".Background");
    FBordersPainter->SetRectName(GlobalSkinPrefix + u"." + Value + u".Borders");
    InvalidateViewportParams();
    EndUpdate();
}

// ---- simple setters -----------------------------------------------------------------------------

void MubView::SetSoftScrollInertion(int Value)
{
    // Values below 1 are refused because OnSoftScroll divides by this number. The value 1 is
    // allowed and turns soft scrolling off, since OnScrollChange animates from 2 upwards.
    if (Value >= 1 && Value != FSoftScrollInertion) {
        FSoftScrollInertion = Value;
    }
}

void MubView::SetIdleInterval(int Value)
{
    // An interval of 0 makes the view idle at the first tick after a reset.
    if (Value >= 0 && Value != FIdleInterval) {
        FIdleInterval = Value;
    }
}

void MubView::SetUpdateScrollMode(MubUpdateScrollMode Value)
{
    if (Value == FUpdateScrollMode) {
        return;
    }
    BeginUpdate();
    FUpdateScrollMode = Value;
    InvalidateViewportParams();
    EndUpdate();
}

void MubView::SetItemsOffsets(MubItemsOffsets*) {}

void MubView::SetSelectedItems(MubSelectedItems*) {}

// The selection is created on first use and owned by the view; later calls return the same object,
// so callers need no null test.
MubSelectedItems* MubView::GetSelectedItems()
{
    if (!FSelectedItems) {
        FSelectedItems.reset(CreateSelectedItems());
    }
    return FSelectedItems.get();
}

MubSelectedItems* MubView::CreateSelectedItems()
{
    return new MubSelectedItems(this);
}

// The shape under the pointer is worked out again at once rather than at the next mouse move.
// During a capture it is left alone; DispatchMouseUp checks it after the release.
void MubView::SetCursor(TCursor Value)
{
    if (Value == FCursor) {
        return;
    }
    FCursor = Value;
    if (!FCaptureObject && FContainer) {
        const TPoint p = PointerInContainer();
        CheckCursorPointer(p.x, p.y);
    }
}

// ---- invalidation -------------------------------------------------------------------------------

void MubView::Invalidate()
{
    if (FContainer) {
        FContainer->Invalidate();
    }
}

bool MubView::PartialInvalidate(MubInvalidateInfo* Info)
{
    return FContainer ? FContainer->PartialInvalidate(Info) : false;
}

// ---- coordinates and offsets --------------------------------------------------------------------

TPoint MubView::ScrollToGlobal(TPoint P)
{
    if (!FContainer) {
        return P;
    }
    // The offset of an axis counts only while its bar is visible. With a vertical offset of 120
    // and a visible bar, y = 30 becomes 150; with the bar hidden it stays 30. GlobalToScroll has
    // to use the same tests to remain the exact inverse.
    if (FContainer->VerticalScrollBar()->Visible()) {
        P.y += FScrollOffsetY;
    }
    if (FContainer->HorizontalScrollBar()->Visible()) {
        P.x += FScrollOffsetX;
    }
    return P;
}

TPoint MubView::GlobalToScroll(TPoint P)
{
    if (!FContainer) {
        return P;
    }
    if (FContainer->VerticalScrollBar()->Visible()) {
        P.y -= FScrollOffsetY;
    }
    if (FContainer->HorizontalScrollBar()->Visible()) {
        P.x -= FScrollOffsetX;
    }
    return P;
}

// While a rubber band is open its start point is kept in view coordinates and so has to move
// against the scrolling to stay on the same content: going from 100 to 130 shifts it by -30. This
// needs the old offset and must come before the assignment. An unchanged value returns early, so a
// layout that moves nothing does not restart the idle time.
void MubView::SetScrollOffsetX(int Value)
{
    if (Value == FScrollOffsetX) {
        return;
    }
    if (FAreaSelecting) {
        FAreaStart.x += FScrollOffsetX - Value;
    }
    FScrollOffsetX = Value;
    ResetIdle();
    OnScrollOffsetChange();
}

void MubView::SetScrollOffsetY(int Value)
{
    if (Value == FScrollOffsetY) {
        return;
    }
    if (FAreaSelecting) {
        FAreaStart.y += FScrollOffsetY - Value;
    }
    FScrollOffsetY = Value;
    ResetIdle();
    OnScrollOffsetChange();
}

void MubView::OnScrollOffsetChange()
{
    if (FContainer && OnScrollOffsetsChanged) {
        OnScrollOffsetsChanged(FContainer, FScrollOffsetX, FScrollOffsetY);
    }
}

// A negative argument leaves that axis alone, which is how UpdateScrolls sets one axis at a time.
// The view's offset takes the aligned value while the bar receives the requested one, so the two
// can differ when alignment is on.
void MubView::SetScrollsPosHard(int Vertical, int Horizontal)
{
    if (!FContainer) {
        return;
    }
    if (Vertical >= 0) {
        SetScrollOffsetY(ComputeAlignedScrollOffsetY(Vertical));
        FContainer->VerticalScrollBar()->SetPosition(Vertical);
    }
    if (Horizontal >= 0) {
        SetScrollOffsetX(ComputeAlignedScrollOffsetX(Horizontal));
        FContainer->HorizontalScrollBar()->SetPosition(Horizontal);
    }
}

// Forward steps must be positive and backward ones negative: AlignedOffset stops walking at a step
// of 0 or of the wrong sign. The position is ignored here because the step is the same everywhere.
int MubView::GetScrollIncrementSizeX(bool Forward, int)
{
    const int step = FContainer ? FContainer->HorizontalScrollBar()->SmallChange() : 1;
    return Forward ? step : -step;
}

int MubView::GetScrollIncrementSizeY(bool Forward, int)
{
    const int step = FContainer ? FContainer->VerticalScrollBar()->SmallChange() : 1;
    return Forward ? step : -step;
}

// ---- viewport -----------------------------------------------------------------------------------

void MubView::UpdateBackgroundRect()
{
    FBackgroundRect = ComputeBackgroundRect();
}

void MubView::UpdateVisibleArea()
{
    FVisibleArea = ComputeVisibleArea();
}

void MubView::UpdateVisibleItemsRect()
{
    FVisibleItemsRect = ComputeVisibleItemsRect();
}

void MubView::UpdateItemsBound()
{
    FItemsBound = ComputeItemsBound();
}

// Showing or hiding a bar can change the room for the items, which can in turn change the need for
// the other bar. The layout is therefore repeated while UpdateScrolls reports a change, for at
// most three rounds. The final layout fits the last change and does not ask the bars again, which
// ends a case where they would keep switching.
void MubView::UpdateViewportParams()
{
    auto layout = [this] {
        UpdateBackgroundRect();
        UpdateVisibleArea();
        UpdateVisibleItemsRect();
        UpdateItemsBound();
    };
    for (int run = 0; run < 3; ++run) {
        layout();
        if (!UpdateScrolls()) {
            return;
        }
    }
    layout();
}

// The range is never smaller than the page, so range - page cannot be negative: items 300 wide in
// a 400 wide area give a range of 400 and no need to scroll.
void MubView::ComputeScrollRangesX(int& Page, int& Range)
{
    Page = FVisibleArea.Width();
    Range = std::max<int>(FItemsBound.cx, Page);
}

void MubView::ComputeScrollRangesY(int& Page, int& Range)
{
    Page = FVisibleArea.Height();
    Range = std::max<int>(FItemsBound.cy, Page);
}

// Passes page and range to both bars, pulls positions back into range, and returns true only when
// a bar was shown or hidden, in which case the caller has to lay out again.
bool MubView::UpdateScrolls()
{
    if (!FContainer) {
        return false;
    }
    TspSkinScrollBar* bars[2] = {FContainer->HorizontalScrollBar(), FContainer->VerticalScrollBar()};
    bool needed[2] = {false, false};
    for (int axis = 0; axis < 2; ++axis) {
        TspSkinScrollBar* bar = bars[axis];
        int page = 0;
        int range = 0;
        if (axis == 0) {
            ComputeScrollRangesX(page, range);
        } else {
            ComputeScrollRangesY(page, range);
        }
        // With a range of 1000 and a page of 200 the last position is 801, and a bar standing at
        // 900 is moved there. If everything fits, last is 1 but the position is forced to 0.
        const int last = range - page + 1;
        const int position = range > page ? std::min(last, bar->Position()) : 0;
        // The position is lowered before the new maximum and page size are set, so the bar is not
        // left standing beyond a range that has just shrunk.
        if (last < bar->Position()) {
            bar->SetPosition(last);
        }
        bar->SetMax(range);
        bar->SetPageSize(page);
        bar->SetLargeChange(range / 10);
        if (axis == 0) {
            // The first argument is the vertical position, so the horizontal axis passes -1 there.
            SetScrollsPosHard(-1, position);
        } else {
            SetScrollsPosHard(position, -1);
        }
        needed[axis] = range > page;
    }
    switch (FUpdateScrollMode) {
    case usmEnable:
        for (int axis = 0; axis < 2; ++axis) {
            bars[axis]->SetEnabled(needed[axis]);
        }
        return false;
    // Changes of visibility alone are reported; enabling a bar does not alter the space for the
    // items.
    case usmEnableAndShow: {
        bool changed = false;
        for (int axis = 0; axis < 2; ++axis) {
            bars[axis]->SetEnabled(needed[axis]);
            if (bars[axis]->Visible() != needed[axis]) {
                bars[axis]->SetVisible(needed[axis]);
                changed = true;
            }
        }
        return changed;
    }
    case usmNone:
        break;
    }
    return false;
}

namespace {

// Snaps Target onto an increment boundary at or before it, walking from Offset.
template <class Increment>
int AlignedOffset(int Offset, int Target, int Last, bool Align, Increment increment)
{
    if (Target < 0) {
        Target = 0;
    }
    if (!Align) {
        return Target;
    }
    // From the last position on there is no walk: one forward increment is added instead. With
    // Last 801 and a step of 20, Target 801 gives 821.
    if (Target >= Last) {
        return Target + increment(true, Target);
    }
    // Walks in increments that may differ from place to place, asking for the step at the position
    // reached so far. From 0 to a target of 50 with steps of 20 it goes 20, 40 and stops, because
    // 60 would pass the target.
    int sum = 0;
    if (Offset < Target) {
        for (;;) {
            const int step = increment(true, Offset + sum);
            if (step <= 0 || Offset + sum + step > Target) {
                break;
            }
            sum += step;
            if (Offset + sum >= Target) {
                break;
            }
        }
    } else {
        // Backwards it goes on until it is at or before the target: from 100 to 50 in steps of 20
        // it passes 80 and 60 and ends at 40. A step that does not go back ends the loop, which
        // would otherwise not finish.
        while (Offset + sum > Target) {
            const int step = increment(false, Offset + sum);
            if (step >= 0) {
                break;
            }
            sum += step;
        }
    }
    return Offset + sum;
}

} // namespace

// Supplies AlignedOffset with the current offset, the last position from the bar's maximum and
// page, and the increment method. Without a container the present offset is returned, so nothing
// moves.
int MubView::ComputeAlignedScrollOffsetX(int Target)
{
    if (!FContainer) {
        return FScrollOffsetX;
    }
    TspSkinScrollBar* bar = FContainer->HorizontalScrollBar();
    return AlignedOffset(FScrollOffsetX, Target, bar->Max() - bar->PageSize() + 1, FAllowScrollAlignment,
                         [this](bool f, int p) { return GetScrollIncrementSizeX(f, p); });
}

int MubView::ComputeAlignedScrollOffsetY(int Target)
{
    if (!FContainer) {
        return FScrollOffsetY;
    }
    TspSkinScrollBar* bar = FContainer->VerticalScrollBar();
    return AlignedOffset(FScrollOffsetY, Target, bar->Max() - bar->PageSize() + 1, FAllowScrollAlignment,
                         [this](bool f, int p) { return GetScrollIncrementSizeY(f, p); });
}

void MubView::OnScrollChange()
{
    if (!FContainer) {
        return;
    }
    // The jump is used when soft scrolling is off, when the inertia is below 2, or when offsets
    // must sit on increment boundaries, since the animation stops at pixels in between. Otherwise
    // the bar already holds the target and the animation brings the offsets to it.
    if (!FAllowSoftScroll || FAllowScrollAlignment || FSoftScrollInertion < 2) {
        SetScrollOffsetX(ComputeAlignedScrollOffsetX(FContainer->HorizontalScrollBar()->Position()));
        SetScrollOffsetY(ComputeAlignedScrollOffsetY(FContainer->VerticalScrollBar()->Position()));
        Invalidate();
        return;
    }
    FSoftScrollAnimation->Play();
}

void MubView::OnSoftScroll(TObject*)
{
    if (!FContainer) {
        FSoftScrollAnimation->Stop();
        return;
    }
    const int inertia = FSoftScrollInertion;
    // The inertia can be changed while the animation runs; below 2 the rest of the way is taken in
    // one jump.
    if (inertia < 2) {
        StopSoftScrollAnimation();
        return;
    }
    // Each tick covers the remaining distance divided by the inertia, so the movement slows
    // towards its end. With a distance of 100 and inertia 4 the steps are 25, then 75 / 4 rounded
    // up to 19.
    const float dx =
        static_cast<float>(FContainer->HorizontalScrollBar()->Position() - FScrollOffsetX) / inertia;
    const float dy =
        static_cast<float>(FContainer->VerticalScrollBar()->Position() - FScrollOffsetY) / inertia;
    const float least = 1.0f / inertia;
    // Both quotients being at most 1 / inertia means that at most one pixel is left on each axis;
    // StopSoftScrollAnimation covers it.
    if (std::fabs(dx) <= least && std::fabs(dy) <= least) {
        StopSoftScrollAnimation();
        return;
    }
    // Rounding away from zero keeps a step at one pixel or more while there is distance left;
    // truncation would stall the scroll a few pixels short.
    auto step = [](float d) {
        const int size = static_cast<int>(std::ceil(std::fabs(d)));
        return d < 0 ? -size : (d > 0 ? size : 0);
    };
    SetScrollOffsetX(FScrollOffsetX + step(dx));
    SetScrollOffsetY(FScrollOffsetY + step(dy));
    Invalidate();
}

// Puts the offsets exactly on the bar positions before stopping, so ending early does not leave
// view and bars apart.
void MubView::StopSoftScrollAnimation()
{
    if (FContainer) {
        SetScrollOffsetX(FContainer->HorizontalScrollBar()->Position());
        SetScrollOffsetY(FContainer->VerticalScrollBar()->Position());
    }
    FSoftScrollAnimation->Stop();
    Invalidate();
}

// ---- frame --------------------------------------------------------------------------------------

void MubView::Draw(MubDrawDescriptor* ADescriptor)
{
    // Inside an update bracket the layout may be out of date, so nothing is drawn; EndUpdate
    // requests the repaint.
    if (IsUpdatingLocked() || !ADescriptor) {
        return;
    }
    // The order is the paint order: the rubber band covers the items and the borders cover both.
    // Each phase runs between its own PushState and PopState, so a phase must leave the
    // descriptor's state stack balanced.
    void (MubView::*phases[])(MubDrawDescriptor*) = {&MubView::DrawBackground, &MubView::DrawBeforeItems,
                                                     &MubView::DrawItems, &MubView::DrawAfterItems,
                                                     &MubView::DrawBorders};
    for (auto phase : phases) {
        ADescriptor->PushState();
        (this->*phase)(ADescriptor);
        ADescriptor->PopState();
    }
}

void MubView::DrawBackground(MubDrawDescriptor* ADescriptor)
{
    TCanvas* canvas = ADescriptor->FBitmap ? ADescriptor->FBitmap->Canvas() : nullptr;
    if (!canvas) {
        return;
    }
    // Without a usable skin rectangle a plain grey area with a black frame stands in.
    if (!FBackgroundPainter->DrawSkinRect(ADescriptor, nullptr)) {
        const TRect& r = ADescriptor->GetDrawRect();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(static_cast<TColor>(0x7F7F7F));
        canvas->FillRect(r);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(clBlack);
        canvas->Pen()->SetWidth(1);
        canvas->Rectangle(r);
    }
    // The message appears when there is no container, or at design time when the container has no
    // collection. A running program with an empty container does not show it.
    const bool unconnected =
        !FContainer || (!FContainer->GetCollection() && (ComponentState() & csDesigning) != 0);
    if (unconnected) {
        TRect r(0, 0, FVisibleArea.Width(), FVisibleArea.Height());
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetName(u"Tahoma");
        canvas->Font()->SetSize(11);
        canvas->Font()->SetStyle(TFontStyles());
        canvas->Font()->SetColor(clWhite);
        canvas->TextRect(r, u"Connect \"Collection\" component to container.",
                         TTextFormat() << tfCenter << tfVerticalCenter << tfSingleLine);
    }
}

void MubView::DrawBeforeItems(MubDrawDescriptor*) {}

void MubView::DrawAfterItems(MubDrawDescriptor* ADescriptor)
{
    if (FAreaSelecting) {
        DrawAreaSelection(ADescriptor);
    }
}

void MubView::DrawBorders(MubDrawDescriptor* ADescriptor)
{
    // GetDrawRect returns a reference, so this assignment changes the descriptor itself and makes
    // the painter frame the whole background rectangle.
    ADescriptor->GetDrawRect() = FBackgroundRect;
    FBordersPainter->DrawSkinRect(ADescriptor, nullptr);
}

// The end point may lie on either side of the start, so the corners are sorted: start (50, 80) and
// end (20, 100) give left 20, top 80, right 50, bottom 100.
TRect MubView::ComputeAreaSelectionBound()
{
    return TRect(std::min(FAreaStart.x, FAreaEnd.x), std::min(FAreaStart.y, FAreaEnd.y),
                 std::max(FAreaStart.x, FAreaEnd.x), std::max(FAreaStart.y, FAreaEnd.y));
}

void MubView::DrawAreaSelection(MubDrawDescriptor* ADescriptor)
{
    if (!ADescriptor->FBitmap) {
        return;
    }
    const TRect b = ComputeAreaSelectionBound();
    Gdiplus::Graphics graphics(ADescriptor->FBitmap->Canvas()->Handle());
    Gdiplus::SolidBrush brush(Gdiplus::Color(kBandFillAlpha, kBandFill, kBandFill, kBandFill));
    graphics.FillRectangle(&brush, static_cast<int>(b.left), static_cast<int>(b.top), b.Width(), b.Height());
    Gdiplus::Pen pen(Gdiplus::Color(kBandFillAlpha, kBandPen, kBandPen, kBandPen), 1.0f);
    graphics.DrawRectangle(&pen, static_cast<int>(b.left), static_cast<int>(b.top), b.Width(), b.Height());
}

// ---- capture and focus --------------------------------------------------------------------------

bool MubView::SetCapture(TObject* AOwner)
{
    // The capture has one owner at a time but can be nested by it: another object is refused with
    // false, while the same one raises the count. The container takes the mouse at the first level
    // only. Each success needs a matching ReleaseCapture, as with MouseDown and
    // StartAreaSelection, which take one level each for the same press.
    if (!FContainer || (FCaptureObject && FCaptureObject != AOwner)) {
        return false;
    }
    FCaptureObject = AOwner;
    if (++FCaptureCount == 1) {
        FContainer->SetMouseCapture(true);
    }
    return true;
}

// Takes off one level and gives the mouse back at the last. No owner is passed or checked, so a
// caller has to know that the capture is its own; at count 0 nothing happens.
void MubView::ReleaseCapture()
{
    if (FCaptureCount == 1) {
        FCaptureCount = 0;
        FCaptureObject = nullptr;
        if (FContainer) {
            FContainer->SetMouseCapture(false);
        }
    } else if (FCaptureCount > 1) {
        --FCaptureCount;
    }
}

// The old holder is told first, then the container takes the window focus if it can, and the new
// object is stored last. In between FFocusedObject is null, so keys arriving then go nowhere.
void MubView::SetFocused(TObject* AObject)
{
    if (AObject == FFocusedObject) {
        return;
    }
    DispatchKillFocus();
    if (FContainer && FContainer->CanFocus() && !FContainer->Focused()) {
        FContainer->SetFocus();
    }
    FFocusedObject = AObject;
}

// Just an item view is told of the loss; for another object the cast gives null. The pointer is
// cleared after the call, so the item view still counts as focused while it reacts.
void MubView::DispatchKillFocus()
{
    if (auto* itemView = dynamic_cast<MubItemView*>(FFocusedObject)) {
        itemView->OnKillFocus();
    }
    FFocusedObject = nullptr;
}

// ---- mouse routing ------------------------------------------------------------------------------

void MubView::DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MubItemView* itemView = GetItemView();
    if (!itemView || !GetCollection()) {
        return;
    }
    // The item view has the first say, and taking the capture keeps the press for itself.
    // Sub-controls come next and claim the press through SubControlsSetCapture, which sets
    // FSubControlsCapture; the view's own MouseDown runs only if neither did so.
    itemView->DoMouseDown(Button, Shift, X, Y);
    if (FCaptureObject == itemView) {
        return;
    }
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseDown(Button, Shift, X, Y);
    }
    if (!FSubControlsCapture) {
        MouseDown(Button, Shift, X, Y);
    }
}

void MubView::DispatchMouseMove(TShiftState Shift, int X, int Y)
{
    MubItemView* itemView = GetItemView();
    if (!itemView || !GetCollection()) {
        return;
    }
    if (!FCaptureObject) {
        CheckCursorPointer(X, Y);
    }
    if (!FCaptureObject || FCaptureObject == itemView) {
        itemView->DoMouseMove(Shift, X, Y);
    }
    // The owner is read again because the item view may have taken or released the capture during
    // its own move. A capture by anything but the view ends the routing here.
    if (FCaptureObject && FCaptureObject != this) {
        return;
    }
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseMove(Shift, X, Y);
    }
    if (FSubControlsCapture) {
        return;
    }
    // MouseMove must run before FHoverPoint is updated: it compares the item under the new point
    // with the one under the old to decide on a repaint.
    MouseMove(Shift, X, Y);
    // Moves reported without a change of position do not restart the hint delay. DoHideHint comes
    // before Play, because HideHint stops the same animation and would cancel the new wait.
    if (TPoint(X, Y) != FHoverPoint) {
        itemView->DoHideHint();
        FStartHintAnimation->SetTickCount(0);
        FStartHintAnimation->Play();
        FHoverPoint = TPoint(X, Y);
    }
}

void MubView::DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MubItemView* itemView = GetItemView();
    if (!itemView || !GetCollection()) {
        return;
    }
    // Without a capture both the item view and the view get the release. The test is repeated
    // after the item view's turn, since it may have given up its capture there and the view then
    // follows.
    if (!FCaptureObject || FCaptureObject == itemView) {
        itemView->DoMouseUp(Button, Shift, X, Y);
    }
    if (!FCaptureObject || FCaptureObject == this) {
        // A press claimed by the sub-controls is finished by them, and the view's own release
        // handling is left out because its MouseDown never saw that press.
        if (FSubControlsCapture) {
            if (FSubControlLayouts->GetCount() > 0) {
                FSubControlLayouts->MouseUp(Button, Shift, X, Y);
            }
        } else {
            MouseUp(Button, Shift, X, Y);
        }
    }
    if (!FCaptureObject) {
        CheckCursorPointer(X, Y);
    }
}

void MubView::DispatchMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MubItemView* itemView = GetItemView();
    if (!itemView) {
        return;
    }
    TRect rect;
    if (MubItem* item = GetItemAt(X, Y, &rect)) {
        // GetItemAt finds the item by its rectangle, while ItemHitTest lets the item view refuse
        // parts of it. The view's own handling below goes on even when the item received the
        // double click, unless the item view holds the capture.
        if (itemView->ItemHitTest(X, Y, item, rect)) {
            DoItemMouseDblClick(Button, Shift, X, Y);
        }
    }
    if (FCaptureObject == itemView) {
        return;
    }
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseDblClick(Button, Shift, X, Y);
    }
    if (!FSubControlsCapture) {
        MouseDblClick(Button, Shift, X, Y);
    }
}

void MubView::DispatchMouseEnter(int X, int Y)
{
    MubItemView* itemView = GetItemView();
    if (!itemView || !GetCollection()) {
        return;
    }
    itemView->MouseEnter(X, Y);
    MouseEnter(X, Y);
}

void MubView::DispatchMouseLeave()
{
    MubItemView* itemView = GetItemView();
    if (!itemView || !GetCollection()) {
        return;
    }
    itemView->DoMouseLeave();
    if (FSubControlLayouts->GetCount() > 0) {
        FSubControlLayouts->MouseLeave();
    }
    MouseLeave();
}

void MubView::DispatchShowHint(int X, int Y)
{
    MubItemView* itemView = GetItemView();
    if (!itemView || !GetCollection()) {
        return;
    }
    itemView->DoShowHint(X, Y);
}

void MubView::DispatchKeyDown(WORD& Key, bool& Handled)
{
    MubItemView* itemView = GetItemView();
    // Keys go to whichever object holds the focus here, and nowhere when there is none. When the
    // view itself has it, keys it leaves unhandled are offered to the item view; key releases and
    // typed characters have no such second step.
    if (auto* focusedItemView = dynamic_cast<MubItemView*>(FFocusedObject)) {
        focusedItemView->KeyDown(Key, Handled);
    } else if (FFocusedObject == this) {
        KeyDown(Key, Handled);
        if (!Handled && itemView) {
            itemView->KeyDown(Key, Handled);
        }
    }
}

void MubView::DispatchKeyUp(WORD& Key, bool& Handled)
{
    if (auto* focusedItemView = dynamic_cast<MubItemView*>(FFocusedObject)) {
        focusedItemView->KeyUp(Key, Handled);
    } else if (FFocusedObject == this) {
        KeyUp(Key, Handled);
    }
}

void MubView::DispatchKeyPress(char16_t& Key, bool& Handled)
{
    if (auto* focusedItemView = dynamic_cast<MubItemView*>(FFocusedObject)) {
        focusedItemView->KeyPress(Key, Handled);
    } else if (FFocusedObject == this) {
        KeyPress(Key, Handled);
    }
}

void MubView::KeyDown(WORD&, bool&) {}
void MubView::KeyUp(WORD&, bool&) {}
void MubView::KeyPress(char16_t&, bool&) {}

void MubView::MouseEnter(int, int) {}

void MubView::MouseLeave()
{
    // Outside the control no item keeps the hover look.
    const bool hadHover = FHoverPoint.x >= 0;
    // The reset makes the next move count as new even at the same place. Whether there was a hover
    // is noted before it, so a second leave does not repaint.
    FHoverPoint = TPoint(-1, -1);
    if (hadHover && FAllowActivatedItemState) {
        Invalidate();
    }
}

// ---- item events --------------------------------------------------------------------------------

void MubView::DoItemMouseClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (MubItemView* itemView = GetItemView()) {
        itemView->MouseClick(Button, Shift, X, Y);
    }
}

void MubView::DoItemMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (MubItemView* itemView = GetItemView()) {
        itemView->DoMouseDblClick(Button, Shift, X, Y);
    }
}

// ---- hover --------------------------------------------------------------------------------------

int MubView::GetActiveItemIndex(TRect* ARect)
{
    MubItemView* itemView = GetItemView();
    MubCollection* collection = GetCollection();
    // No item counts as active while a button is down or the pointer is outside. ARect is written
    // only when an index is returned.
    if (!itemView || !collection || FHoverPoint.x < 0 || FLeftDownPoint.x >= 0 || FRightDownPoint.x >= 0) {
        return -1;
    }
    TRect rect;
    MubItem* item = GetItemAt(FHoverPoint.x, FHoverPoint.y, &rect);
    if (!item || !itemView->ItemHitTest(FHoverPoint.x, FHoverPoint.y, item, rect)) {
        return -1;
    }
    if (ARect) {
        *ARect = rect;
    }
    return collection->IndexOf(item);
}

// During a press the item keeps the hover look only if the press began in it, so dragging across
// other items does not light them up. The strict test leaves out the right and bottom edges: of
// two items at 0 to 10 and 10 to 20, x = 10 belongs to the second alone.
bool MubView::IsItemActive(int Index, const TRect& ARect)
{
    MubItemView* itemView = GetItemView();
    MubCollection* collection = GetCollection();
    if (!itemView || !collection || FAreaSelecting || FHoverPoint.x < 0) {
        return false;
    }
    if (!MubPointInRectStrict(ARect, FHoverPoint)) {
        return false;
    }
    if (FLeftDownPoint.x >= 0 && !MubPointInRectStrict(ARect, FLeftDownPoint)) {
        return false;
    }
    if (FRightDownPoint.x >= 0 && !MubPointInRectStrict(ARect, FRightDownPoint)) {
        return false;
    }
    MubItem* item = collection->GetItem(Index);
    return item && itemView->ItemHitTest(FHoverPoint.x, FHoverPoint.y, item, ARect);
}

// Compares the items under the new and the old hover point, where a negative x or a failed hit
// test counts as no item. Moving within one item or across empty space gives false and saves a
// repaint.
bool MubView::IsActiveItemChanged(int X, int Y)
{
    MubItemView* itemView = GetItemView();
    auto itemAt = [this, itemView](int x, int y) -> MubItem* {
        if (!itemView || x < 0) {
            return nullptr;
        }
        TRect rect;
        MubItem* item = GetItemAt(x, y, &rect);
        return item && itemView->ItemHitTest(x, y, item, rect) ? item : nullptr;
    };
    return itemAt(X, Y) != itemAt(FHoverPoint.x, FHoverPoint.y);
}

MubStateFlags MubView::GetItemState(int Index, const TRect& ARect)
{
    MubStateFlags state;
    // A disabled container yields the disabled state alone, without focus or selection.
    if (FContainer && !FContainer->Enabled()) {
        return state << sfDisabled;
    }
    MubSelectedItems* selection = GetSelectedItems();
    if (Index == selection->GetFocusedItemIndex()) {
        state << sfFocused;
    }
    bool selected = false;
    // While the rubber band is open this shows what the selection would become, without changing
    // it. Touched items appear selected, or inverted if Ctrl was held; untouched ones keep their
    // state only if Ctrl or Shift was held. The keys are those of the moment of the press, in
    // FDownShift, so letting go of them during the drag changes nothing.
    if (FAreaSelecting) {
        const bool ctrl = FDownShift.Contains(ssCtrl);
        if (!MubIsRectsIntersect(ComputeAreaSelectionBound(), ARect)) {
            selected = selection->IsSelected(Index) && (ctrl || FDownShift.Contains(ssShift));
        } else {
            selected = !ctrl || !selection->IsSelected(Index);
        }
    } else {
        selected = selection->IsSelected(Index);
    }
    if (selected) {
        state << sfSelected;
    }
    if (FAllowActivatedItemState && IsItemActive(Index, ARect)) {
        state << sfActivated;
    }
    return state;
}

// ---- cursor -------------------------------------------------------------------------------------

TCursor MubView::GetCursorAt(int X, int Y, bool& Handled)
{
    // The item view is asked first, then the sub-controls, then the view's own cursor applies
    // inside the background rectangle. Handled ends up true even for the default cursor; false
    // means there is no item view to ask.
    Handled = false;
    MubItemView* itemView = GetItemView();
    if (!itemView) {
        return crDefault;
    }
    TCursor cursor = crDefault;
    bool found = false;
    cursor = itemView->GetCursorAt(X, Y, found);
    if (!found && FSubControlLayouts->GetCount() > 0) {
        cursor = FSubControlLayouts->GetCursorAt(X, Y, found);
    }
    if (!found) {
        cursor = MubPointInRect(FBackgroundRect, TPoint(X, Y)) ? FCursor : crDefault;
    }
    Handled = true;
    return cursor;
}

void MubView::CheckCursorPointer(int X, int Y)
{
    if (!FContainer || !GetItemView()) {
        return;
    }
    bool handled = false;
    const TCursor cursor = GetCursorAt(X, Y, handled);
    if (handled && cursor != FContainer->Cursor()) {
        FContainer->SetCursor(cursor);
        // Windows asks for the cursor when the mouse moves, so the message is sent by hand to make
        // the new shape appear under a pointer at rest.
        FContainer->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(FContainer->Handle()), HTCLIENT);
    }
}

TPoint MubView::PointerInContainer()
{
    // Without a container the result is the "no point" value, whose negative x the hover and press
    // tests recognise.
    if (!FContainer) {
        return TPoint(-1, -1);
    }
    POINT p{0, 0};
    GetCursorPos(&p);
    return FContainer->ScreenToClient(TPoint(p));
}

// ---- sub-control host ---------------------------------------------------------------------------

void MubView::SubControlsInvalidate()
{
    Invalidate();
}

int32_t MubView::SubControlsGetActiveLayoutAt(const TPoint&, TRect& ARect)
{
    ARect = TRect();
    return -1;
}

void MubView::SubControlsSetCapture()
{
    // The view holds the capture on the sub-controls' behalf, and the flag tells the Dispatch
    // methods to leave out the view's own mouse handling.
    FSubControlsCapture = true;
    SetCapture(this);
}

void MubView::SubControlsReleaseCapture()
{
    ReleaseCapture();
    FSubControlsCapture = false;
}

void MubView::SubControlsOnEvent(MubScEventDescription*) {}

void MubView::SubControlsSetCursor()
{
    if (FContainer && !FCaptureObject) {
        const TPoint p = PointerInContainer();
        CheckCursorPointer(p.x, p.y);
    }
}

// ---- press, move, release -----------------------------------------------------------------------

void MubView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Fails while another object holds the mouse, and then the press is dropped without a trace in
    // the press points. MouseUp gives this level back.
    if (!SetCapture(this)) {
        return;
    }
    // True means that MouseClick must leave the selection alone at the release. With Shift or Ctrl
    // held this is settled at once; otherwise AfterMouseDown decides.
    FSelectionHandled = Shift.Contains(ssShift) || Shift.Contains(ssCtrl);
    FDownShift = Shift;
    if (Button == mbLeft) {
        FLeftDownPoint = TPoint(X, Y);
    } else if (Button == mbRight) {
        FRightDownPoint = TPoint(X, Y);
    }
    // Pressing another button during a rubber band finishes the band, before AfterMouseDown
    // changes the selection for the new press.
    if (FAreaSelecting && FDragButton >= 0 && FDragButton != static_cast<int8_t>(Button)) {
        EndAreaSelection();
    }
    AfterMouseDown(Button, Shift, X, Y);
}

// A press on an item makes it the anchor and the focused item and settles the selection as far as
// it can. A press on empty space or a refused part of an item changes nothing here; MouseClick may
// clear the selection later.
void MubView::AfterMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MubItemView* itemView = GetItemView();
    MubCollection* collection = GetCollection();
    if (!itemView || !collection) {
        return;
    }
    TRect rect;
    MubItem* item = GetItemAt(X, Y, &rect);
    if (!item || !itemView->ItemHitTest(X, Y, item, rect)) {
        return;
    }
    const int index = collection->IndexOf(item);
    MubSelectedItems* selection = GetSelectedItems();
    FAnchorIndex = index;
    selection->SetFocusedItemIndex(index);
    const bool ctrl = Shift.Contains(ssCtrl);
    // With items 2, 3 and 4 selected, a plain left press on 3 falls through both branches and
    // keeps all three, so that they can be dragged together. FSelectionHandled stays false, and a
    // release without a drag lets MouseClick reduce the selection to 3.
    if (selection->IsSelected(index)) {
        if (ctrl && (FAllowSelectionClear || selection->GetMultiSelect())) {
            selection->Deselect(index);
        } else if (selection->GetCount() == 1 || Button == mbRight) {
            FSelectionHandled = true;
        }
    } else {
        // Ctrl adds to the selection only where several items may be selected; in the other cases
        // the new item replaces the old ones.
        if (!(ctrl && selection->GetMultiSelect())) {
            selection->Clear();
        }
        selection->Select(index);
        FSelectionHandled = true;
    }
}

void MubView::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FAllowActivatedItemState && FLeftDownPoint.x < 0 && FRightDownPoint.x < 0 &&
        IsActiveItemChanged(X, Y)) {
        Invalidate();
    }
    // Comes before the visible-area test, because a band has to follow a pointer outside the area,
    // where auto-scrolling is steered.
    if (FAreaSelecting) {
        UpdateAreaSelection(X, Y);
        return;
    }
    if (!MubPointInRect(FVisibleArea, TPoint(X, Y))) {
        return;
    }
    auto beyond = [X, Y](const TPoint& p) {
        return std::abs(X - p.x) > kGestureThreshold || std::abs(Y - p.y) > kGestureThreshold;
    };
    // The left button wins when both are down. FDragButton is set before MouseDrag so that a band
    // started there ends with the release of the same button.
    if (FLeftDownPoint.x >= 0) {
        if (beyond(FLeftDownPoint)) {
            FDragButton = mbLeft;
            MouseDrag(mbLeft, Shift, X, Y);
        }
    } else if (FRightDownPoint.x >= 0) {
        if (beyond(FRightDownPoint)) {
            FDragButton = mbRight;
            MouseDrag(mbRight, Shift, X, Y);
        }
    }
}

void MubView::MouseDrag(TMouseButton Button, TShiftState, int X, int Y)
{
    TPoint p;
    if (Button == mbLeft) {
        p = FLeftDownPoint;
    } else if (Button == mbRight) {
        p = FRightDownPoint;
    } else {
        return;
    }
    if (p.x < 0) {
        return;
    }
    MubSelectedItems* selection = GetSelectedItems();
    // Works with the press point rather than the present one, since the pointer has already moved
    // past the threshold and may be over another item. Pressing a selected item starts drag and
    // drop; otherwise a band starts if several items may be selected.
    if (Button == mbLeft && FAllowDragDrop && FContainer) {
        TRect rect;
        MubItem* item = GetItemAt(p.x, p.y, &rect);
        MubCollection* collection = GetCollection();
        if (item && collection && selection->IsSelected(collection->IndexOf(item))) {
            // Keeps the release from reducing the selection that is being dragged. FDragOrigin
            // holds the press point for ShowDragInfo, independently of FLeftDownPoint, which
            // MouseUp clears.
            FSelectionHandled = true;
            FDragOrigin = p;
            FContainer->BeginDrag(true);
            return;
        }
    }
    if (selection->GetMultiSelect()) {
        StartAreaSelection(p.x, p.y);
        UpdateAreaSelection(X, Y);
    }
}

void MubView::BeforeMouseUp(TMouseButton, TShiftState, int, int) {}

void MubView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The band ends before the click is handled. StartAreaSelection has set FSelectionHandled, so
    // MouseClick does not clear what the band selected.
    if (FAreaSelecting && FDragButton == static_cast<int8_t>(Button)) {
        EndAreaSelection();
    }
    if (Button == mbLeft && FLeftDownPoint.x >= 0) {
        MouseClick(Button, Shift, X, Y);
    } else if (Button == mbRight && FRightDownPoint.x >= 0) {
        MouseClick(Button, Shift, X, Y);
        if (FContainer) {
            FContainer->ShowContextMenu(TPoint(X, Y));
        }
    }
    // The press point is cleared only after MouseClick, which reads it to find where the press
    // began.
    if (Button == mbLeft) {
        FLeftDownPoint = TPoint(-1, -1);
    } else if (Button == mbRight) {
        FRightDownPoint = TPoint(-1, -1);
    }
    if (FDragButton == static_cast<int8_t>(Button)) {
        FDragButton = -1;
    }
    // Gives back the level taken by MouseDown; EndAreaSelection has already returned the band's
    // own level.
    if (FCaptureObject == this) {
        ReleaseCapture();
    }
    Invalidate();
}

void MubView::MouseClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MubItemView* itemView = GetItemView();
    MubCollection* collection = GetCollection();
    MubSelectedItems* selection = GetSelectedItems();
    TRect rect;
    MubItem* item = GetItemAt(X, Y, &rect);
    // The part of the selection put off at the press: if nothing settled it, the selection is
    // cleared and the item under the release, if there is one, is selected alone. Clicking empty
    // space thus deselects.
    if ((FAllowSelectionClear || selection->GetMultiSelect()) && !FSelectionHandled && itemView) {
        selection->Clear();
        if (item && collection && itemView->ItemHitTest(X, Y, item, rect)) {
            selection->Select(collection->IndexOf(item));
        }
    }
    if (item && itemView) {
        const TPoint p = Button == mbLeft ? FLeftDownPoint : FRightDownPoint;
        TRect pressRect;
        // An item is clicked only if press and release found the same item; pressing one and
        // releasing over another reaches just the view's OnClick.
        if (GetItemAt(p.x, p.y, &pressRect) == item && itemView->ItemHitTest(p.x, p.y, item, pressRect)) {
            DoItemMouseClick(Button, Shift, X, Y);
        }
    }
    if (OnClick) {
        OnClick(this, Button, Shift, X, Y);
    }
}

void MubView::MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnDblClick) {
        OnDblClick(this, Button, Shift, X, Y);
    }
}

// ---- area selection -----------------------------------------------------------------------------

void MubView::StartAreaSelection(int X, int Y)
{
    // SetCapture stands last so that its level is taken only when the band really starts;
    // EndAreaSelection returns it.
    if (FAreaSelecting || !FAllowAreaSelection || !SetCapture(this)) {
        return;
    }
    FAreaSelecting = true;
    FSelectionHandled = true;
    FAreaStart = ClampInto(FVisibleArea, X, Y);
    FAreaEnd = FAreaStart;
    Invalidate();
}

void MubView::UpdateAreaSelection(int X, int Y)
{
    if (!FAreaSelecting) {
        return;
    }
    // Gets the raw point, because the distance outside the view sets the scroll speed, while the
    // band's end is held inside the visible area.
    UpdateAutoScrollState(X, Y);
    FAreaEnd = ClampInto(FVisibleArea, X, Y);
    Invalidate();
}

void MubView::EndAreaSelection()
{
    if (!FAreaSelecting) {
        return;
    }
    // Cleared before the items are selected, so that GetItemState reports the real selection again
    // and scrolling no longer shifts the start. The two corner points are still needed by
    // ComputeAreaSelectionBound at that moment and are reset afterwards.
    FAreaSelecting = false;
    AreaSelectionSelectItems();
    FAreaStart = TPoint(-1, -1);
    FAreaEnd = TPoint(-1, -1);
    StopAutoScroll();
    ReleaseCapture();
    Invalidate();
}

void MubView::AreaSelectionSelectItems() {}

void MubView::UpdateAutoScrollState(int X, int Y)
{
    FAutoScrollStepX = 0;
    FAutoScrollStepY = 0;
    if (FContainer) {
        // The frame lies inside the visible area: with a height from 0 to 200 it runs from 5 to
        // 195, and a pointer at 203 is 8 beyond it.
        TRect frame = FVisibleArea;
        frame.left += kAutoScrollFrame;
        frame.top += kAutoScrollFrame;
        frame.right -= kAutoScrollFrame;
        frame.bottom -= kAutoScrollFrame;
        auto step = [](TspSkinScrollBar* bar, int d) {
            const int m = bar->Min();
            const int M = bar->Max();
            const int P = bar->PageSize();
            // Longer content and larger pages scroll faster. Maximum 1000, minimum 0 and page 200
            // give 0.05 * 800 * 200 / 1000 = 8; 10 pixels beyond the frame multiply this by about
            // 1.21, a step of 9. A maximum of 0 would divide by zero and gives factor 0.
            const float factor =
                M != 0 ? 0.05f * static_cast<float>(M - m - P) * static_cast<float>(P) / static_cast<float>(M)
                       : 0.0f;
            return MubAutoScrollStep(d, factor, M - m);
        };
        TspSkinScrollBar* vertical = FContainer->VerticalScrollBar();
        if (BarActive(vertical)) {
            if (Y < frame.top && vertical->Position() > vertical->Min()) {
                FAutoScrollStepY = step(vertical, Y - frame.top);
            } else if (Y > frame.bottom && vertical->Position() < vertical->Max() - vertical->PageSize()) {
                FAutoScrollStepY = step(vertical, Y - frame.bottom);
            }
        }
        TspSkinScrollBar* horizontal = FContainer->HorizontalScrollBar();
        if (BarActive(horizontal)) {
            if (X < frame.left && horizontal->Position() > horizontal->Min()) {
                FAutoScrollStepX = step(horizontal, X - frame.left);
            } else if (X > frame.right &&
                       horizontal->Position() < horizontal->Max() - horizontal->PageSize()) {
                FAutoScrollStepX = step(horizontal, X - frame.right);
            }
        }
    }
    // The animation repeats the stored steps while the pointer rests outside the frame; with both
    // steps 0 there is nothing to repeat and it stops.
    if (FAutoScrollStepX != 0 || FAutoScrollStepY != 0) {
        FAutoScrollAnimation->Play();
    } else {
        FAutoScrollAnimation->Stop();
    }
}

void MubView::OnAutoScroll(TObject*)
{
    if (!FContainer) {
        return;
    }
    // The bracket keeps Draw from painting between the moves of the two bars; EndUpdate then
    // requests the repaint.
    BeginUpdate();
    if (FAutoScrollStepY != 0) {
        TspSkinScrollBar* bar = FContainer->VerticalScrollBar();
        bar->SetPosition(bar->Position() + FAutoScrollStepY);
    }
    if (FAutoScrollStepX != 0) {
        TspSkinScrollBar* bar = FContainer->HorizontalScrollBar();
        bar->SetPosition(bar->Position() + FAutoScrollStepX);
    }
    EndUpdate();
}

void MubView::StopAutoScroll()
{
    FAutoScrollStepX = 0;
    FAutoScrollStepY = 0;
    FAutoScrollAnimation->Stop();
}

// ---- drag and drop ------------------------------------------------------------------------------

void MubView::OnStartDrag(TDragObject*)
{
    if (FAllowShowDragInfo) {
        ShowDragInfo();
    }
}

void MubView::OnEndDrag(TObject*, int, int)
{
    if (FAllowShowDragInfo) {
        HideDragInfo();
    }
}

void MubView::OnDragDrop(TObject*, int, int) {}

void MubView::OnDragOver(TObject*, int, int, TDragState, bool&) {}

TPoint MubView::GetDragWindowOffsets(TSize Size)
{
    // The result is the pointer's place inside the drag window: a centred window of 80 by 40 gives
    // (40, 20). An unlisted position puts the window's top left corner at the pointer.
    switch (DragWindowPosition) {
    case dwpkCenter:
        return TPoint(Size.cx / 2, Size.cy / 2);
    case dwpkCustom:
        return TPoint(DragWindowOffsetX, DragWindowOffsetY);
    }
    return TPoint(0, 0);
}

void MubView::ShowDragInfo()
{
    MubItemView* itemView = GetItemView();
    MubCollection* collection = GetCollection();
    // An existing drag window is kept, so a second call during the same drag does nothing.
    if (FDragWindow || !FContainer || !itemView) {
        return;
    }
    TRect itemRect;
    MubItem* item = GetItemAt(FDragOrigin.x, FDragOrigin.y, &itemRect);
    FDragItemIndex = item && collection ? collection->IndexOf(item) : -1;
    const TSize size =
        FDragItemIndex >= 0 ? itemView->GetDraggedItemsWindowSize(FDragItemIndex) : TSize(0, 0);
    if (size.cx < 1 || size.cy < 1) {
        return;
    }
    // Places the item's rectangle so that the pressed spot falls on the middle of the window. In a
    // window 200 wide, an item with left edge 40 pressed at 55 starts at 100 + 40 - 55 = 85, and
    // the spot 15 further right is at 100.
    const int left = size.cx / 2 + itemRect.left - FDragOrigin.x;
    const int top = size.cy / 2 + itemRect.top - FDragOrigin.y;
    FDragItemRect = TRect(left, top, left + itemRect.Width(), top + itemRect.Height());
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    const TPoint offsets = GetDragWindowOffsets(size);
    const TRect bounds(pointer.x - offsets.x, pointer.y - offsets.y, pointer.x - offsets.x + size.cx,
                       pointer.y - offsets.y + size.cy);

    auto window = std::make_unique<TForm>(nullptr);
    window->SetBorderStyle(bsNone);
    window->SetEnabled(false);
    window->SetColor(clBlack);
    window->SetBounds(bounds.left, bounds.top, size.cx, size.cy);
    HWND handle = window->Handle();
    // UpdateLayeredWindow works only on a layered window, so the styles are set before the first
    // drawing. The transparent style lets the mouse reach the windows beneath, and the no-activate
    // style keeps the focus where it is.
    SetWindowLong(handle, GWL_EXSTYLE,
                  GetWindowLong(handle, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    // The member must be set first, because UpdateDraggedItemsWindow returns at once without it.
    // The window is shown after it has its picture.
    FDragWindow = std::move(window);
    UpdateDraggedItemsWindow(FDragAccepted, &bounds);
    ShowWindow(handle, SW_SHOWNOACTIVATE);
    FDragWindowAnimation->SetTickCount(0);
    FDragWindowAnimation->Play();
}

void MubView::UpdateDraggedItemsWindow(bool Accepted, const TRect* Rect)
{
    MubItemView* itemView = GetItemView();
    if (!FDragWindow || !FContainer || !itemView) {
        return;
    }
    // Without a rectangle the window keeps its place and size and just receives a new picture.
    const int width = Rect ? Rect->Width() : FDragWindow->Width();
    const int height = Rect ? Rect->Height() : FDragWindow->Height();
    if (width < 1 || height < 1) {
        return;
    }
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(width, height);
    // Black with alpha 0: where the item view draws nothing the window is transparent. (A GDI
    // fill would leave the fourth byte opaque here.)
    for (int row = 0; row < height; ++row) {
        std::memset(bitmap.ScanLine(row), 0, static_cast<size_t>(width) * 4);
    }
    uint8_t alpha = 255;
    {
        MubDrawDescriptor descriptor(&bitmap, TRect(0, 0, width, height), nullptr);
        descriptor.PushState();
        itemView->DrawDragInfo(&descriptor, Accepted, FDragItemIndex, FDragItemRect, alpha);
        descriptor.PopState();
    }
    // AC_SRC_ALPHA makes Windows use the bitmap's own alpha, with colours expected to be
    // premultiplied by it, and the alpha value scales the whole picture on top of that.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    POINT source{0, 0};
    POINT destination{Rect ? Rect->left : 0, Rect ? Rect->top : 0};
    SIZE size{width, height};
    UpdateLayeredWindow(FDragWindow->Handle(), nullptr, Rect ? &destination : nullptr, Rect ? &size : nullptr,
                        bitmap.Canvas()->Handle(), &source, 0, &blend, ULW_ALPHA);
}

void MubView::SetDraggedItemsWindowPosition(int X, int Y)
{
    if (FDragWindow) {
        SetWindowPos(FDragWindow->Handle(), HWND_TOPMOST, X, Y, 0, 0,
                     SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOSENDCHANGING);
    }
}

void MubView::OnDragWindowTimerTick(TObject*)
{
    if (!FDragWindow) {
        return;
    }
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    const TPoint offsets = GetDragWindowOffsets(TSize(FDragWindow->Width(), FDragWindow->Height()));
    const int x = pointer.x - offsets.x;
    const int y = pointer.y - offsets.y;
    // The window is moved only when the pointer has moved since the last tick.
    if (x != FDragWindow->Left() || y != FDragWindow->Top()) {
        SetDraggedItemsWindowPosition(x, y);
    }
    MubDragControlObject* dragObject = FContainer ? FContainer->GetDragObject() : nullptr;
    // The picture is redrawn only when the target's answer changes. The new answer is stored
    // first, so later ticks with the same answer do no drawing.
    if (dragObject && dragObject->FAccepted != FDragAccepted) {
        FDragAccepted = dragObject->FAccepted;
        const TRect bounds(FDragWindow->Left(), FDragWindow->Top(),
                           FDragWindow->Left() + FDragWindow->Width(),
                           FDragWindow->Top() + FDragWindow->Height());
        UpdateDraggedItemsWindow(FDragAccepted, &bounds);
    }
}

// Also resets the state for the next drag: accepted until a target says otherwise, and no item or
// origin. The animation is stopped before the window it moves is destroyed.
void MubView::HideDragInfo()
{
    if (FDragWindowAnimation) {
        FDragWindowAnimation->Stop();
        FDragWindowAnimation->SetTickCount(0);
    }
    FDragWindow.reset();
    FDragAccepted = true;
    FDragItemIndex = -1;
    FDragItemRect = TRect();
    FDragOrigin = TPoint(-1, -1);
}

// ---- hints --------------------------------------------------------------------------------------

void MubView::OnStartHintTimerTick(TObject*)
{
    if (FStartHintAnimation->GetTime() < Application->HintPause()) {
        return;
    }
    // Stopped before the hint is requested, so one rest of the pointer gives one request. The hint
    // uses the pointer's present place, and the second animation then limits how long it stays.
    FStartHintAnimation->Stop();
    FStartHintAnimation->SetTickCount(0);
    if (FContainer) {
        const TPoint p = PointerInContainer();
        DispatchShowHint(p.x, p.y);
    }
    FShowHintAnimation->SetTickCount(0);
    FShowHintAnimation->Play();
}

void MubView::ShowHint(int X, int Y, const UnicodeString& Text)
{
    if (!FContainer) {
        return;
    }
    const TPoint screen = FContainer->ClientToScreen(TPoint(X, Y));
    // The screen width is the limit for breaking the text; only the size of the result is used,
    // moved to the requested point in screen coordinates.
    TRect rect = FHintWindow->CalcHintRect(GetSystemMetrics(SM_CXSCREEN), Text, nullptr);
    rect = TRect(screen.x, screen.y, screen.x + rect.Width(), screen.y + rect.Height());
    FHintWindow->ActivateHint(rect, Text);
}

void MubView::OnShowHintTimerTick(TObject*)
{
    if (FShowHintAnimation->GetTime() < Application->HintHidePause()) {
        return;
    }
    // The item view is told to hide its hint so that it can keep its own state in step; without
    // one the window is closed directly.
    if (MubItemView* itemView = GetItemView()) {
        itemView->DoHideHint();
    } else {
        HideHint();
    }
}

// Stops the waiting delay as well as the display time, so a hint that has not appeared yet is
// cancelled too.
void MubView::HideHint()
{
    FStartHintAnimation->Stop();
    FStartHintAnimation->SetTickCount(0);
    FShowHintAnimation->Stop();
    FShowHintAnimation->SetTickCount(0);
    FHintWindow->ReleaseHandle();
}

// ---- idle ---------------------------------------------------------------------------------------

void MubView::ResetIdle()
{
    // Scrolling, resizing and joining a container come through here: the waiting time starts again
    // from 0 and the container hears of the reset, even if the view was not idle.
    FIsIdle = false;
    FIdleAnimation->SetTickCount(0);
    FIdleAnimation->Play();
    DoOnIdleReset();
}

void MubView::OnIdleTick(TObject*)
{
    if (FIdleAnimation->GetTime() < FIdleInterval) {
        return;
    }
    // Idle is reported once: the animation stays stopped until ResetIdle plays it again. FIsIdle
    // is set before the report, so handlers already see the new state.
    FIdleAnimation->Stop();
    FIdleAnimation->SetTickCount(0);
    FIsIdle = true;
    DoOnIdle();
}

void MubView::DoOnIdle()
{
    // The container is told before the OnIdle handler runs.
    if (FContainer) {
        FContainer->OnViewIdle();
    }
    if (OnIdle) {
        OnIdle(this);
    }
}

void MubView::DoOnIdleReset()
{
    if (FContainer) {
        FContainer->OnViewIdleReset();
    }
}
