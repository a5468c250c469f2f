#pragma once

// Grouped collections: the items of a collection also arranged in an ordered list of groups. A
// group holds references to items of the same collection in an order of its own; an item may
// stand in no group, in one or in several, even more than once in one group. A place is the pair
// (item index within the group, group index); the running position of a place counts the items
// of every group before it, hidden and collapsed groups included. Group and group-list changes
// travel the collection's ordinary change notification. The grouped view and its group header
// view show such a collection place by place. User-interface thread only.

#include "widgets/itemview/Mubcollection.h"
#include "widgets/itemview/Mubview.h"

#include <cstdint>

class MubGroup;
class MubGroups;
class MubSelectedItemsGrouped;

// The place of an item; (-1, -1) is no place.
struct MubGroupedItemInfo
{
    MubGroupedItemInfo() = default;
    MubGroupedItemInfo(int AItemIndex, int AGroupIndex) : ItemIndex(AItemIndex), GroupIndex(AGroupIndex) {}
    bool operator==(const MubGroupedItemInfo& Other) const = default;

    int32_t ItemIndex = -1;
    int32_t GroupIndex = -1;
};

// The group list changed: added or inserted (-1, new), deleted (old, -1), moved (old, new).
class MubGroupsEventDesc : public MubEventDescription
{
public:
    MubGroupsEventDesc(int AOldIndex, int ANewIndex) : OldIndex(AOldIndex), NewIndex(ANewIndex) {}

    int32_t OldIndex;
    int32_t NewIndex;
};

// The items of one group changed: added or inserted (group, -1, new), deleted (group, old, -1),
// moved (group, old, new).
class MubGroupEventDesc : public MubEventDescription
{
public:
    MubGroupEventDesc(int AGroupIndex, int AOldItemIndex, int ANewItemIndex)
        : GroupIndex(AGroupIndex), OldItemIndex(AOldItemIndex), NewItemIndex(ANewItemIndex)
    {
    }

    int32_t GroupIndex;
    int32_t OldItemIndex;
    int32_t NewItemIndex;
};

// A group was expanded or collapsed, shown or hidden.
class MubGroupStateEventDesc : public MubEventDescription
{
public:
    enum MubStateChangeKind : int32_t
    {
        gscExpanded = 0,
        gscVisible = 1,
    };

    MubGroupStateEventDesc(int AGroupIndex, MubStateChangeKind AKind) : GroupIndex(AGroupIndex), Kind(AKind)
    {
    }

    int32_t GroupIndex;
    MubStateChangeKind Kind;
};

class MubGroupedCollection : public MubCollection
{
public:
    explicit MubGroupedCollection(TComponent* AOwner) : MubCollection(AOwner) {}

    // The item at a running position over all groups in list order; none out of range.
    virtual MubItem* FindGroupedItem(int Position);
    // The number of places, hidden and collapsed groups included.
    virtual int ComputeGroupedItemsCount();
    // The running position of the item at or after From; only the first place of the item in
    // each group counts. -1 when there is none.
    virtual int IndexOfGroupedItem(MubItem* AItem, int From);
    // The first place of collection item Index in the groups at or after From; within each group
    // only the item's first place counts. (-1, -1) when there is none. Every place of an item is
    // enumerated from (-1, -1), continuing after (i, g) from (0, g + 1).
    virtual MubGroupedItemInfo TranslateIndexToGroup(int Index, MubGroupedItemInfo From);
    // The collection index of the item at a place; -1 when the place does not exist.
    virtual int TranslateIndexToGlobal(MubGroupedItemInfo Info);
    virtual MubGroups* GetGroups() = 0;
    virtual void OnGroupsChanged(MubEventDescription* Description);
    virtual void OnGroupChanged(MubEventDescription* Description);
    // Tells every group that the item leaves the collection; a concrete collection calls it while
    // it deletes an item, before it reports the deletion.
    virtual void CollectionRemoveItem(MubItem* AItem);

    MubSelectedItems* CreateSelectedItems() override;
};

class MubGroups : public TObject
{
public:
    explicit MubGroups(MubGroupedCollection* ACollection) : FCollection(ACollection) {}

    virtual int IndexOf(MubGroup* AGroup) = 0;
    virtual MubGroup* GetItem(int Index) = 0;
    virtual int GetCount() = 0;
    virtual void GroupChanged(MubEventDescription* Description);
    virtual void GroupsChanged(MubEventDescription* Description);

    MubGroupedCollection* GetCollection() const { return FCollection; }

protected:
    MubGroupedCollection* FCollection;
};

class MubGroup : public TObject
{
public:
    explicit MubGroup(MubGroups* AGroups) : FGroups(AGroups) {}

    virtual int IndexOf(MubItem* AItem) = 0;
    virtual int GetItemsCount() = 0;
    virtual MubItem* GetItem(int Index) = 0;
    // The list's IndexOf(this), -1 without a list.
    virtual int GetIndex();
    // Each reports one MubGroupStateEventDesc when the value really changes.
    virtual void SetExpanded(bool Value);
    virtual void SetVisible(bool Value);
    virtual void GroupChanged(MubEventDescription* Description);
    // The item leaves the collection; a concrete group removes it from itself.
    virtual void OnCollectionRemoveItem(MubItem* AItem);

    bool Expanded() const { return FExpanded; }
    bool Visible() const { return FVisible; }
    MubGroups* GetGroups() const { return FGroups; }

protected:
    MubGroups* FGroups;
    bool FExpanded = true;
    bool FVisible = true;
};

class MubGroupHeaderView;

// A partial repaint of one place.
class MubInvalidateInfoItemGrouped : public MubInvalidateInfo
{
public:
    explicit MubInvalidateInfoItemGrouped(HRGN ARegion) : MubInvalidateInfo(ARegion) {}
    MubInvalidateInfo* Clone() override;
    // None when either part of the place is negative or the rectangle has no area.
    static MubInvalidateInfoItemGrouped* Create(MubGroupedItemInfo AItemInfo, const TRect& ARect);

    MubGroupedItemInfo FItemInfo;
};

// The engine of views that show a grouped collection: places instead of indices, a grouped
// selection, and a header component that draws each group's header and takes the input that
// falls on headers. The descendants supply the geometry.
class MubGroupedView : public MubView
{
public:
    explicit MubGroupedView(TComponent* AOwner);
    ~MubGroupedView() override;

    TCursor GetCursorAt(int X, int Y, bool& Handled) override;
    MubSelectedItems* CreateSelectedItems() override;
    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;
    // Only a grouped focus report scrolls its place into view.
    void MakeFocusedVisible(MubEventDescription* Description) override;
    bool IsActiveItemChanged(int X, int Y) override;
    void AfterMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DispatchMouseMove(TShiftState Shift, int X, int Y) override;
    void DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DispatchMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DispatchMouseEnter(int X, int Y) override;
    void DispatchMouseLeave() override;
    void DispatchShowHint(int X, int Y) override;
    void DispatchKeyDown(WORD& Key, bool& Handled) override;
    void DispatchKeyUp(WORD& Key, bool& Handled) override;
    void DispatchKeyPress(char16_t& Key, bool& Handled) override;
    void DispatchKillFocus() override;

    // The group whose header band (HeaderOnly) or whole extent holds the point; Rect the band or
    // the group.
    virtual MubGroup* GetGroupAt(int X, int Y, bool HeaderOnly, TRect* ARect) = 0;
    virtual void MakeVisibleGrouped(MubGroupedItemInfo AItemInfo, bool Flag) = 0;
    virtual MubGroupedItemInfo GetActiveItemIndexGrouped(TRect* ARect);
    virtual bool IsItemActiveGrouped(MubGroupedItemInfo AItemInfo, const TRect& ARect);
    // (-1, -1) outside every cell.
    virtual MubGroupedItemInfo GetItemAtGrouped(int X, int Y, TRect* ARect) = 0;
    virtual TRect GetItemRectGrouped(MubGroupedItemInfo AItemInfo) = 0;
    virtual MubStateFlags GetItemStateGrouped(MubGroupedItemInfo AItemInfo, const TRect& ARect);
    virtual void SetGroupHeaderView(MubGroupHeaderView* AHeaderView);
    // The nearest visible, expanded, non-empty group before (after) GroupIndex; -1 for none.
    virtual int FindPrevGroupIndex(int GroupIndex);
    virtual int FindNextGroupIndex(int GroupIndex);
    // Edges included; the group is not looked at.
    virtual bool GroupHitTest(int X, int Y, MubGroup* AGroup, const TRect& ARect);
    // Shift and Ctrl as the system's key-state query has them now; the layouts' keyboard
    // navigation reads them at the moment of a key.
    virtual TShiftState KeyboardShiftState();

    MubGroupHeaderView* GetGroupHeaderView() const { return FGroupHeaderView; }
    MubGroupedItemInfo GetAnchorItemInfo() const { return FAnchorItemInfo; }

protected:
    // The view's selection when it is a grouped one.
    MubSelectedItemsGrouped* GroupedSelection();
    MubGroupedCollection* GroupedCollection();
    // The collection item of a place; none when the place does not exist.
    MubItem* ItemOfPlace(MubGroupedItemInfo AItemInfo);
    // The place under the point whose item the item view's hit test accepts, else (-1, -1).
    MubGroupedItemInfo AcceptedPlaceAt(int X, int Y);
    void Notification(TComponent* AComponent, TOperation Operation) override;

    MubGroupedItemInfo FAnchorItemInfo;
    MubGroupHeaderView* FGroupHeaderView = nullptr;
};

// Draws the header of each group and takes the input that falls on headers, with sub-controls
// of its own (an expand button ...).
class MubGroupHeaderView : public TComponent, public MubSubControlsOwner
{
public:
    explicit MubGroupHeaderView(TComponent* AOwner);
    ~MubGroupHeaderView() override;

    // The descriptor's draw rectangle is the group's header band.
    virtual void DrawGroupHeader(MubGroup* AGroup, MubDrawDescriptor* ADescriptor) = 0;
    // Edges included.
    virtual bool GroupHitTest(int X, int Y, MubGroup* AGroup, const TRect& ARect);
    virtual TCursor GetCursorAt(int X, int Y, bool& Handled);
    virtual void SetSkinPrefix(const UnicodeString& Value);
    virtual void SetCursor(TCursor Value);
    virtual void SetFocused();
    virtual void RestoreFocus();
    virtual void SetCapture();
    // Only when the header view holds the capture.
    virtual void ReleaseCapture();
    virtual void Invalidate(MubInvalidateInfo* Info);
    virtual void DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoMouseMove(TShiftState Shift, int X, int Y);
    virtual void DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoMouseLeave();
    virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseMove(TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseDblClick(TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {}
    virtual void MouseEnter(int /*X*/, int /*Y*/) {}
    virtual void MouseLeave() {}
    virtual void KeyDown(WORD& /*Key*/, bool& /*Handled*/) {}
    virtual void KeyUp(WORD& /*Key*/, bool& /*Handled*/) {}
    virtual void KeyPress(char16_t& /*Key*/, bool& /*Handled*/) {}
    virtual void SetSkinData(TspSkinData* Value);
    virtual void SetSkinDataName(const UnicodeString& Value);
    virtual void ChangeSkinData();
    virtual void SetView(MubGroupedView* AView);
    virtual void OnKillFocus() {}
    virtual UnicodeString GetHintText(int /*X*/, int /*Y*/) { return UnicodeString(); }
    virtual void DoShowHint(int X, int Y);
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

    MubGroupedView* GetView() const { return FView; }
    TspSkinData* GetSkinData() const { return FSkinData; }
    const UnicodeString& GetSkinDataName() const { return FSkinDataName; }
    const UnicodeString& GetSkinPrefix() const { return FSkinPrefix; }
    TCursor GetCursor() const { return FCursor; }
    bool GetSubControlsCapture() const { return FSubControlsCapture; }
    MubScLayouts* GetSubControlLayouts() const { return FSubControlLayouts.get(); }

    static const UnicodeString GlobalSkinPrefix;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ReCheckViewCursor();

    TspSkinData* FSkinData = nullptr;
    MubGroupedView* FView = nullptr;
    UnicodeString FSkinDataName;
    UnicodeString FSkinPrefix;
    TCursor FCursor = crDefault;
    bool FSubControlsCapture = false;
    std::unique_ptr<MubScLayouts> FSubControlLayouts;
};
