#pragma once

// The painter of one item and the receiver of the input that falls on items. An item view sits
// on a container beside its view; the view chooses each item's rectangle and calls DrawItem,
// routes the mouse and keys that concern items here, and asks for hints, cursors and the drag
// picture. Descendants draw; this class fixes everything around the drawing. User-interface
// thread only.

#include "widgets/itemview/Mubanimation.h"
#include "widgets/itemview/Mubcollection.h"
#include "widgets/itemview/Mubdrawdescriptor.h"
#include "widgets/itemview/Mubstates.h"
#include "widgets/itemview/Mubsubcontrols.h"

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"

#include <cstdint>
#include <memory>

class MubContainer;
class MubView;

// A partial repaint of one item.
class MubInvalidateInfoItem : public MubInvalidateInfo
{
public:
    explicit MubInvalidateInfoItem(HRGN ARegion) : MubInvalidateInfo(ARegion) {}
    MubInvalidateInfo* Clone() override;
    // None for a negative index or a rectangle without area.
    static MubInvalidateInfoItem* Create(int Index, const TRect& ARect);

    int32_t FItemIndex = -1;
};

class MubItemView : public TComponent, public MubSubControlsOwner
{
public:
    // The item states, in the order of MubStateFlags.
    using MubItemStateFlags = MubStateFlags;

    explicit MubItemView(TComponent* AOwner);
    ~MubItemView() override;

    virtual void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) = 0;
    // The right and bottom edges of the rectangle do not count.
    virtual bool ItemHitTest(int X, int Y, MubItem* AItem, const TRect& ARect);
    virtual TCursor GetCursorAt(int X, int Y, bool& Handled);
    virtual void SetSkinData(TspSkinData* Value);
    virtual void SetSkinDataName(const UnicodeString& Value);
    virtual void ChangeSkinData();
    virtual void SetContainer(MubContainer* AContainer);
    virtual void SetSkinPrefix(const UnicodeString& Value);
    virtual void SetCursor(TCursor Value);
    virtual void SetFocused();
    virtual void RestoreFocus();
    virtual void SetCapture();
    // Only when the item view holds the capture.
    virtual void ReleaseCapture();
    // None: a full repaint.
    virtual void Invalidate(MubInvalidateInfo* Info);
    virtual void DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoMouseMove(TShiftState Shift, int X, int Y);
    virtual void DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoMouseLeave();
    virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseMove(TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseClick(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseDblClick(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseEnter(int /*X*/, int /*Y*/) {}
    virtual void MouseLeave() {}
    virtual void KeyDown(WORD& /*Key*/, bool& /*Handled*/) {}
    virtual void KeyUp(WORD& /*Key*/, bool& /*Handled*/) {}
    virtual void KeyPress(char16_t& /*Key*/, bool& /*Handled*/) {}
    virtual void OnKillFocus() {}
    virtual void OnSelectionChanged() {}
    virtual void OnViewIdle() {}
    virtual void OnViewIdleReset() {}
    virtual void OnStartDrag(TDragObject* /*DragObject*/) {}
    virtual void OnEndDrag(TObject* /*Target*/, int /*X*/, int /*Y*/) {}
    virtual void OnDragDrop(TObject* /*Source*/, int /*X*/, int /*Y*/) {}
    virtual void OnDragOver(TObject* /*Source*/, int /*X*/, int /*Y*/, TDragState /*State*/, bool& /*Accept*/)
    {
    }
    virtual UnicodeString GetHintText(int /*X*/, int /*Y*/) { return UnicodeString(); }
    // The trimmed hint text, 20 pixels below the pointer; nothing for a blank text.
    virtual void DoShowHint(int X, int Y);
    virtual void DoHideHint();
    // 0 by 0: no drag window.
    virtual TSize GetDraggedItemsWindowSize(int /*Index*/) { return TSize{0, 0}; }
    // Draws the drag picture; may lower Alpha, the window's constant alpha.
    virtual void DrawDragInfo(MubDrawDescriptor* /*ADescriptor*/, bool /*Accepted*/, int /*Index*/,
                              const TRect& /*ItemRect*/, uint8_t& /*Alpha*/)
    {
    }

    virtual void SubControlsInvalidate();
    virtual int32_t SubControlsGetActiveLayoutAt(const TPoint& APoint, TRect& ARect);
    virtual void SubControlsSetCapture();
    virtual void SubControlsReleaseCapture();
    virtual void SubControlsOnEvent(MubScEventDescription* /*AEvent*/) {}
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

    MubContainer* GetContainer() const { return FContainer; }
    // The container's view, or none.
    MubView* GetView() const;
    TspSkinData* GetSkinData() const { return FSkinData; }
    const UnicodeString& GetSkinDataName() const { return FSkinDataName; }
    const UnicodeString& GetSkinPrefix() const { return FSkinPrefix; }
    TCursor GetCursor() const { return FCursor; }
    bool GetSubControlsCapture() const { return FSubControlsCapture; }
    MubScLayouts* GetSubControlLayouts() const { return FSubControlLayouts.get(); }
    MubAnimationConnector* GetAnimationConnector() const { return FAnimationConnector.get(); }

    // The first part of every item view's skin element names.
    static const UnicodeString GlobalSkinPrefix;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ReCheckViewCursor();

    TspSkinData* FSkinData = nullptr;
    UnicodeString FSkinDataName;
    UnicodeString FSkinPrefix;
    TCursor FCursor = crDefault;
    MubContainer* FContainer = nullptr;
    bool FSubControlsCapture = false;
    std::unique_ptr<MubAnimationConnector> FAnimationConnector;
    std::unique_ptr<MubScLayouts> FSubControlLayouts;
};

// Each present state's name followed by a full stop, in the order of the set.
UnicodeString ItemStateToNamePrefix(const MubItemView::MubItemStateFlags& AState);
