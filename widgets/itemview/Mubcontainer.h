#pragma once

// The window of the item-view framework. A container joins a collection, a view and an item
// view, owns the two skinned scroll bars, keeps the last frame in a bitmap (repainted fully or
// for one item's region on request), and forwards mouse, wheel, keyboard, focus, context-menu
// and drag messages to the view and the item view. All containers of the process share one
// animation manager, made with the first container and freed with the last. User-interface
// thread only.

#include "widgets/itemview/Mubanimation.h"
#include "widgets/itemview/Mubcollection.h"
#include "widgets/itemview/Mubdrawdescriptor.h"

#include "platform/skin/TspSkinControl.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/vcl/AccessibleNames.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"

#include <memory>

class MubItemView;
class MubView;

// The container's drag object; the view's drag window reads whether the target accepts.
class MubDragControlObject : public TDragControlObject
{
public:
    explicit MubDragControlObject(TControl* AControl) : TDragControlObject(AControl) {}
    TCursor GetDragCursor(bool Accepted, int X, int Y) override;

    bool FAccepted = false;
};

// Assistive technologies see the container as a list of its collection's items, in the
// collection's order: each named by the item's AccessibleName, with its selection, its focus and
// its place in the view (empty while scrolled out of sight or shown in groups).
class MubContainer : public TspSkinControl, public MubCollectionEvents, public Platform::AccessibleItemList
{
public:
    explicit MubContainer(TComponent* AOwner);
    ~MubContainer() override;

    int AccessibleItemCount() const override;
    Platform::AccessibleItem AccessibleItemAt(int index) const override;

    virtual void InvalidateCache();
    virtual void OnScrollChange(TObject* Sender);
    virtual void OnScrollButtonDownClick(TObject* Sender);
    virtual void OnScrollButtonUpClick(TObject* Sender);
    virtual void OnViewIdle();
    virtual void OnViewIdleReset();
    void OnCollectionBeginUpdate() override;
    void OnCollectionEndUpdate() override;
    void OnCollectionChange(MubEventDescription* Description) override;
    // Tells assistive technologies; a container that overrides it calls this one.
    virtual void OnSelectionChanged();

    // A full repaint: the cache and any pending partial repaint are dropped.
    void Invalidate() override;
    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

    // At the client point, unless OnContextPopup handled it; with a PopupMenu whose automatic
    // popup is on.
    void ShowContextMenu(TPoint ClientPoint);
    // Schedules a repaint of the info's region into the cached frame: only with an info, a cache
    // and no partial repaint pending; otherwise a full repaint (false).
    bool PartialInvalidate(MubInvalidateInfo* Info);
    virtual void SetView(MubView* AView);
    // Called by the collection's AttachContainer and DetachContainer too.
    virtual void SetCollection(MubCollection* ACollection);
    virtual void SetItemView(MubItemView* AItemView);
    virtual MubView* GetView() { return FView; }
    virtual MubCollection* GetCollection() { return FCollection; }
    virtual MubItemView* GetItemView() { return FItemView; }

    TspSkinScrollBar* VerticalScrollBar() const { return FVerticalScrollBar; }
    TspSkinScrollBar* HorizontalScrollBar() const { return FHorizontalScrollBar; }
    MubAnimationManager* GetAnimationManager() const { return FAnimationManager; }
    MubDragControlObject* GetDragObject() const { return FDragObject.get(); }
    TBitmap* GetCache() const { return FCache.get(); }
    bool GetPartialPending() const { return FPartialPending; }
    // Frames rendered since construction (a paint that only copied the cache does not count).
    int GetRenderedFrames() const { return FRenderedFrames; }

    // The manager all containers share, none while no container lives.
    static MubAnimationManager* SharedAnimationManager();
    // The clock the next shared manager is made with (tests); none is the steady clock.
    static void SetSharedAnimationClock(MubTimerClock* AClock);

    BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMSetFocus)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMKillFocus)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_CANCELMODE, TMessage, WMCancelMode)
    VCL_MESSAGE_HANDLER(WM_CONTEXTMENU, TMessage, WMContextMenu)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMLButtonDblClk)
    VCL_MESSAGE_HANDLER(WM_MOUSELEAVE, TMessage, WMMouseLeave)
    VCL_MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
    VCL_MESSAGE_HANDLER(CN_KEYDOWN, TMessage, CNKeyDown)
    VCL_MESSAGE_HANDLER(CN_KEYUP, TMessage, CNKeyUp)
    VCL_MESSAGE_HANDLER(CN_CHAR, TMessage, CNChar)
    END_MESSAGE_MAP(TspSkinControl)

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateWnd() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseWheelHandler(TMessage& Message) override;
    void Resize() override;
    void DoStartDrag(TDragObject*& DragObject) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;

    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMCancelMode(TMessage& Message);
    void WMContextMenu(TMessage& Message);
    void WMLButtonDblClk(TMessage& Message);
    void WMMouseLeave(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CNKeyDown(TMessage& Message);
    void CNKeyUp(TMessage& Message);
    void CNChar(TMessage& Message);

    // Renders a frame into Target with the pending info (none: the whole frame).
    void RenderFrame(TBitmap* Target);

    MubView* FView = nullptr;
    MubItemView* FItemView = nullptr;
    MubCollection* FCollection = nullptr;
    TspSkinScrollBar* FVerticalScrollBar = nullptr;
    TspSkinScrollBar* FHorizontalScrollBar = nullptr;
    std::unique_ptr<TBitmap> FCache;
    // The bitmap of a dropped frame, reused by the next one.
    std::unique_ptr<TBitmap> FSpareFrame;
    bool FPartialPending = false;
    std::unique_ptr<MubInvalidateInfo> FInvalidateInfo;
    MubAnimationManager* FAnimationManager = nullptr;
    bool FMouseTracking = false;
    bool FButtonDown = false;
    TMouseButton FDownButton = mbLeft;
    TShiftState FDownShift;
    std::unique_ptr<MubDragControlObject> FDragObject;
    int FRenderedFrames = 0;
};
