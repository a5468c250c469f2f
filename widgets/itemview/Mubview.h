#pragma once

// The layout and interaction engine of an item list. A view sits beside its container window,
// decides where the items are, which part of the content is visible, how the container's two
// scroll bars behave and how the content scrolls (at once, snapped to rows or softly), draws a
// frame in phases, and turns the container's mouse and keyboard input into selection, dragging,
// rubber-band selection, hints and item events. The concrete views place, hit-test and draw the
// items. User-interface thread only; the animation handlers arrive there through the timer.

#include "widgets/itemview/Mubanimation.h"
#include "widgets/itemview/Mubcollection.h"
#include "widgets/itemview/Mubdrawdescriptor.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubskinutils.h"
#include "widgets/itemview/Mubstates.h"
#include "widgets/itemview/Mubsubcontrols.h"

#include "platform/skin/TspSkinData.h"
#include "platform/skin/TspSkinHintWindow.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <functional>
#include <memory>

class MubContainer;
class MubItemView;

// Margins the concrete views leave around the items.
class MubItemsOffsets : public TPersistent
{
public:
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

enum MubUpdateScrollMode : int32_t
{
    usmNone = 0,
    usmEnable = 1,
    usmEnableAndShow = 2,
};

enum MubDragWindowPositionKind : int32_t
{
    dwpkCenter = 0,
    dwpkCustom = 1,
};

using MubViewMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using MubScrollOffsetsEvent = std::function<void(TObject* Sender, int ScrollOffsetX, int ScrollOffsetY)>;

class MubView : public TComponent, public MubCollectionEvents, public MubSubControlsOwner
{
public:
    explicit MubView(TComponent* AOwner);
    // Leaves the container first.
    ~MubView() override;

    // --- update bracket ---
    virtual void BeginUpdate();
    // At the outermost level: the deferred layout, then a full repaint.
    virtual void EndUpdate();
    virtual bool IsUpdatingLocked();

    // --- geometry queries (the concrete views) ---
    virtual MubItem* GetItemAt(int X, int Y, TRect* ItemRect) = 0;
    virtual TRect GetItemRect(int Index) = 0;
    // The item under the pointer while no button is down; -1 otherwise.
    virtual int GetActiveItemIndex(TRect* ARect);
    virtual bool IsItemActive(int Index, const TRect& ARect);
    virtual void MakeVisible(int Index, bool Flag) = 0;

    // --- coordinates and scrolling ---
    // Adds the scroll offset of each axis whose bar is visible.
    virtual TPoint ScrollToGlobal(TPoint P);
    virtual TPoint GlobalToScroll(TPoint P);
    // For each argument of 0 or more: the axis's offset becomes the aligned value and the bar's
    // position the value itself.
    virtual void SetScrollsPosHard(int Vertical, int Horizontal);

    // --- idle, hints, cursor, drag info ---
    virtual void ResetIdle();
    // (X, Y) in view coordinates; the hint window shows the text there.
    virtual void ShowHint(int X, int Y, const UnicodeString& Text);
    virtual void HideHint();
    // Always handled on return (crDefault when nobody offered a cursor), except without a
    // container or item view.
    virtual TCursor GetCursorAt(int X, int Y, bool& Handled);
    virtual void ShowDragInfo();
    virtual void HideDragInfo();

    // --- properties ---
    virtual bool GetAllowAreaSelection() { return FAllowAreaSelection; }
    virtual void SetAllowAreaSelection(bool Value) { FAllowAreaSelection = Value; }
    virtual bool GetAllowDragDrop() { return FAllowDragDrop; }
    virtual void SetAllowDragDrop(bool Value) { FAllowDragDrop = Value; }
    virtual bool GetAllowSoftScroll() { return FAllowSoftScroll; }
    virtual void SetAllowSoftScroll(bool Value) { FAllowSoftScroll = Value; }
    virtual bool GetAllowSelectionClear() { return FAllowSelectionClear; }
    virtual void SetAllowSelectionClear(bool Value) { FAllowSelectionClear = Value; }
    virtual bool GetAllowScrollAlignment() { return FAllowScrollAlignment; }
    virtual void SetAllowScrollAlignment(bool Value) { FAllowScrollAlignment = Value; }
    virtual bool GetAllowShowDragInfo() { return FAllowShowDragInfo; }
    virtual void SetAllowShowDragInfo(bool Value) { FAllowShowDragInfo = Value; }
    virtual bool GetAllowMakeFocusedVisible() { return FAllowMakeFocusedVisible; }
    virtual void SetAllowMakeFocusedVisible(bool Value) { FAllowMakeFocusedVisible = Value; }
    virtual bool GetAllowActivatedItemState() { return FAllowActivatedItemState; }
    virtual void SetAllowActivatedItemState(bool Value) { FAllowActivatedItemState = Value; }
    // Values below 1 are ignored.
    virtual void SetSoftScrollInertion(int Value);
    // Negative values are ignored.
    virtual void SetIdleInterval(int Value);
    // A prefix of blanks only is ignored; the prefix is stored untrimmed.
    virtual void SetSkinPrefix(const UnicodeString& Value);
    virtual void SetContainer(MubContainer* AContainer);
    // The offsets are edited in place: the argument is ignored.
    virtual void SetItemsOffsets(MubItemsOffsets* Value);
    virtual void SetCursor(TCursor Value);
    // Made on first use by CreateSelectedItems and owned by the view.
    virtual MubSelectedItems* GetSelectedItems();
    // The selection cannot be replaced: the argument is ignored.
    virtual void SetSelectedItems(MubSelectedItems* Value);
    virtual MubSelectedItems* CreateSelectedItems();

    // --- skin ---
    virtual void SetSkinData(TspSkinData* Value);
    virtual void SetSkinDataName(const UnicodeString& Value);
    virtual void ChangeSkinData();

    // --- invalidation ---
    virtual void Invalidate();
    // Whether the container scheduled a partial repaint.
    virtual bool PartialInvalidate(MubInvalidateInfo* Info);
    virtual void InvalidateViewportParams();

    // --- area selection, capture, focus ---
    virtual void StartAreaSelection(int X, int Y);
    virtual void UpdateAreaSelection(int X, int Y);
    virtual void EndAreaSelection();
    // False when another owner holds the capture or there is no container.
    virtual bool SetCapture(TObject* AOwner);
    virtual void ReleaseCapture();
    virtual void SetFocused(TObject* AObject);

    // --- scrolling state ---
    virtual void UpdateAutoScrollState(int X, int Y);
    virtual void StopAutoScroll();
    virtual void StopSoftScrollAnimation();
    virtual void SetUpdateScrollMode(MubUpdateScrollMode Value);
    virtual void SetScrollOffsetX(int Value);
    virtual void SetScrollOffsetY(int Value);
    // The bar's small change (1 without a container), negative unless Forward.
    virtual int GetScrollIncrementSizeX(bool Forward, int Position);
    virtual int GetScrollIncrementSizeY(bool Forward, int Position);

    // --- idle and item events ---
    virtual void DoOnIdle();
    virtual void DoOnIdleReset();
    virtual void DoItemMouseClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoItemMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MakeFocusedVisible(MubEventDescription* Description);
    virtual bool IsActiveItemChanged(int X, int Y);
    virtual void CheckCursorPointer(int X, int Y);
    virtual TPoint GetDragWindowOffsets(TSize Size);
    virtual MubStateFlags GetItemState(int Index, const TRect& ARect);

    // --- mouse and key behaviour ---
    virtual void AfterMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void BeforeMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseDrag(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void KeyDown(WORD& Key, bool& Handled);
    virtual void KeyUp(WORD& Key, bool& Handled);
    virtual void KeyPress(char16_t& Key, bool& Handled);
    virtual void AreaSelectionSelectItems();

    // --- frame ---
    // Nothing while update-locked; otherwise the five drawing phases, each in its own state.
    virtual void Draw(MubDrawDescriptor* ADescriptor);

    // --- mouse handlers ---
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseEnter(int X, int Y);
    virtual void MouseLeave();

    // --- dispatchers: the container's input, in view coordinates ---
    virtual void DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DispatchMouseMove(TShiftState Shift, int X, int Y);
    virtual void DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DispatchMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DispatchMouseEnter(int X, int Y);
    virtual void DispatchMouseLeave();
    virtual void DispatchShowHint(int X, int Y);
    virtual void DispatchKeyDown(WORD& Key, bool& Handled);
    virtual void DispatchKeyUp(WORD& Key, bool& Handled);
    virtual void DispatchKeyPress(char16_t& Key, bool& Handled);
    virtual void DispatchKillFocus();

    // --- notifications ---
    void OnCollectionBeginUpdate() override;
    void OnCollectionEndUpdate() override;
    void OnCollectionChange(MubEventDescription* Description) override;
    virtual void OnSelectionChanged(MubEventDescription* Description);
    virtual void OnStartDrag(TDragObject* DragObject);
    virtual void OnEndDrag(TObject* Target, int X, int Y);
    virtual void OnDragDrop(TObject* Source, int X, int Y);
    virtual void OnDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void OnCollectionConnected();
    virtual void OnItemViewConnected();
    virtual void OnContainerConnected();
    // A bar's position changed.
    virtual void OnScrollChange();
    virtual void OnScrollOffsetChange();
    virtual void OnResize();

    // --- animation handlers ---
    virtual void OnAutoScroll(TObject* Sender);
    virtual void OnSoftScroll(TObject* Sender);
    virtual void OnIdleTick(TObject* Sender);
    virtual void OnStartHintTimerTick(TObject* Sender);
    virtual void OnShowHintTimerTick(TObject* Sender);
    virtual void OnDragWindowTimerTick(TObject* Sender);

    // --- sub-control host ---
    virtual void SubControlsInvalidate();
    virtual int32_t SubControlsGetActiveLayoutAt(const TPoint& APoint, TRect& ARect);
    virtual void SubControlsSetCapture();
    virtual void SubControlsReleaseCapture();
    virtual void SubControlsOnEvent(MubScEventDescription* AEvent);
    virtual void SubControlsSetCursor();
    void ScInvalidate() override { SubControlsInvalidate(); }
    int32_t ScGetActiveLayoutAt(const TPoint& APoint, TRect& ARect) override
    {
        return SubControlsGetActiveLayoutAt(APoint, ARect);
    }
    void ScSetCapture() override { SubControlsSetCapture(); }
    void ScReleaseCapture() override { SubControlsReleaseCapture(); }
    void ScOnControlEvent(MubScEventDescription* AEvent) override { SubControlsOnEvent(AEvent); }
    void ScSetCursor() override { SubControlsSetCursor(); }

    // Paints the drag window with the item view's drag picture; Rect (or the window's size) is
    // the window's new bounds in screen coordinates.
    void UpdateDraggedItemsWindow(bool Accepted, const TRect* Rect);
    void SetDraggedItemsWindowPosition(int X, int Y);

    virtual MubContainer* GetContainer() { return FContainer; }
    MubItemView* GetItemView();
    MubCollection* GetCollection();
    TspSkinData* GetSkinData() const { return FSkinData; }
    const UnicodeString& GetSkinDataName() const { return FSkinDataName; }
    const UnicodeString& GetSkinPrefix() const { return FSkinPrefix; }
    int GetSoftScrollInertion() const { return FSoftScrollInertion; }
    int GetIdleInterval() const { return FIdleInterval; }
    MubItemsOffsets* GetItemsOffsets() const { return FItemsOffsets.get(); }
    TCursor GetCursor() const { return FCursor; }
    MubUpdateScrollMode GetUpdateScrollMode() const { return FUpdateScrollMode; }
    int GetScrollOffsetX() const { return FScrollOffsetX; }
    int GetScrollOffsetY() const { return FScrollOffsetY; }
    const TRect& GetBackgroundRect() const { return FBackgroundRect; }
    const TRect& GetVisibleArea() const { return FVisibleArea; }
    const TRect& GetVisibleItemsRect() const { return FVisibleItemsRect; }
    TSize GetItemsBound() const { return FItemsBound; }
    bool IsAreaSelecting() const { return FAreaSelecting; }
    bool IsIdle() const { return FIsIdle; }
    TObject* GetCaptureObject() const { return FCaptureObject; }
    int GetCaptureCount() const { return FCaptureCount; }
    TObject* GetFocusedObject() const { return FFocusedObject; }
    TCustomForm* GetDragWindow() const { return FDragWindow.get(); }
    TspSkinHintWindow* GetHintWindow() const { return FHintWindow.get(); }
    MubScLayouts* GetSubControlLayouts() const { return FSubControlLayouts.get(); }

    int WheelStepSize = 0;
    MubDragWindowPositionKind DragWindowPosition = dwpkCenter;
    int DragWindowOffsetX = 0;
    int DragWindowOffsetY = 0;

    // The first word of the views' skin rectangle names.
    static const UnicodeString GlobalSkinPrefix;

    MubChangeEvent OnSelectionChange;
    MubViewMouseEvent OnClick;
    MubViewMouseEvent OnDblClick;
    TNotifyEvent OnIdle;
    MubScrollOffsetsEvent OnScrollOffsetsChanged;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    virtual void DrawBackground(MubDrawDescriptor* ADescriptor);
    virtual void DrawBeforeItems(MubDrawDescriptor* ADescriptor);
    virtual void DrawAfterItems(MubDrawDescriptor* ADescriptor);
    virtual void DrawBorders(MubDrawDescriptor* ADescriptor);
    virtual void DrawItems(MubDrawDescriptor* ADescriptor) = 0;
    virtual void DrawAreaSelection(MubDrawDescriptor* ADescriptor);

    virtual void UpdateBackgroundRect();
    virtual void UpdateVisibleArea();
    virtual void UpdateVisibleItemsRect();
    virtual void UpdateItemsBound();
    // The layout again, with the scroll bars; repeated while a bar appears or disappears, up to
    // three bar updates in all.
    virtual void UpdateViewportParams();
    // Whether the visibility of a bar changed (only in usmEnableAndShow).
    virtual bool UpdateScrolls();
    virtual void ComputeScrollRangesX(int& Page, int& Range);
    virtual void ComputeScrollRangesY(int& Page, int& Range);
    virtual int ComputeAlignedScrollOffsetX(int Target);
    virtual int ComputeAlignedScrollOffsetY(int Target);

    virtual TRect ComputeBackgroundRect() = 0;
    virtual TRect ComputeVisibleArea() = 0;
    virtual TRect ComputeVisibleItemsRect() = 0;
    virtual TSize ComputeItemsBound() = 0;
    virtual TRect ComputeAreaSelectionBound();

    // Relayout: deferred while locked, else the viewport and a full repaint.
    void Relayout();
    // Drops the capture whoever holds it.
    void DropCapture();
    // The pointer position in the container's client coordinates; (-1, -1) without a container.
    TPoint PointerInContainer();

    int32_t FSkinControlIndex = -1;
    TspSkinData* FSkinData = nullptr;
    UnicodeString FSkinDataName;
    UnicodeString FSkinPrefix;
    std::unique_ptr<MubSkinPainter> FBackgroundPainter;
    std::unique_ptr<MubSkinPainter> FBordersPainter;
    TRect FBackgroundRect;
    TRect FVisibleArea;
    TRect FVisibleItemsRect;
    TSize FItemsBound{0, 0};
    TPoint FLeftDownPoint{-1, -1};
    TPoint FRightDownPoint{-1, -1};
    TPoint FHoverPoint{-1, -1};
    TShiftState FDownShift;
    bool FAllowAreaSelection = true;
    bool FAllowDragDrop = true;
    bool FAllowSoftScroll = true;
    bool FAllowSelectionClear = true;
    bool FAllowScrollAlignment = false;
    bool FAllowShowDragInfo = false;
    bool FAllowMakeFocusedVisible = true;
    bool FAllowActivatedItemState = false;
    int32_t FSoftScrollInertion = 5;
    int32_t FIdleInterval = 500;
    TCursor FCursor = crDefault;
    int8_t FDragButton = -1;
    bool FSelectionHandled = false;
    bool FIsIdle = true;
    int32_t FAnchorIndex = -1;
    int32_t FUpdateCount = 0;
    int32_t FCaptureCount = 0;
    bool FCollectionUpdating = false;
    bool FViewportValid = true;
    MubUpdateScrollMode FUpdateScrollMode = usmEnableAndShow;
    int32_t FScrollOffsetX = 0;
    int32_t FScrollOffsetY = 0;
    int32_t FAutoScrollStepX = 0;
    int32_t FAutoScrollStepY = 0;
    bool FAreaSelecting = false;
    bool FSubControlsCapture = false;
    bool FDragAccepted = true;
    int32_t FDragItemIndex = -1;
    TRect FDragItemRect;
    TPoint FDragOrigin{-1, -1};
    TObject* FCaptureObject = nullptr;
    TObject* FFocusedObject = nullptr;
    TPoint FAreaStart{0, 0};
    TPoint FAreaEnd{0, 0};
    std::unique_ptr<MubAnimationConnector> FAnimationConnector;
    std::unique_ptr<MubAnimation> FAutoScrollAnimation;
    std::unique_ptr<MubAnimation> FSoftScrollAnimation;
    std::unique_ptr<MubAnimation> FIdleAnimation;
    std::unique_ptr<MubAnimation> FStartHintAnimation;
    std::unique_ptr<MubAnimation> FShowHintAnimation;
    std::unique_ptr<MubAnimation> FDragWindowAnimation;
    std::unique_ptr<TspSkinHintWindow> FHintWindow;
    std::unique_ptr<TCustomForm> FDragWindow;
    std::unique_ptr<MubScLayouts> FSubControlLayouts;
    std::unique_ptr<MubItemsOffsets> FItemsOffsets;
    std::unique_ptr<MubSelectedItems> FSelectedItems;
    MubContainer* FContainer = nullptr;
    // Set while the concrete view does not exist (construction, destruction): no layout runs.
    bool FDestroying = false;
};

// The auto-scroll step for a pointer D pixels outside the trigger frame: grows as 300 to the
// power |D| / 300, times Factor; kept within +-Limit (the scroll range) so that far outside the
// view the step neither overflows nor reverses.
int MubAutoScrollStep(int D, float Factor, int Limit);
