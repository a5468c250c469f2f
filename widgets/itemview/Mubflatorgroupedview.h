#pragma once

// What the grid and list layouts of the view engine share: a grouped view that shows its items
// either flat or group by group under group headers (FShowInGroups). Painting, the items' bounds,
// scroll steps, arrow and navigation keys and area selection go to the flat or the grouped half
// of the layout, which the derived view supplies; clicks and focus go to the flat or the grouped
// behaviour of the view engine. User-interface thread only.

#include "widgets/itemview/Mubgroups.h"

#include <algorithm>
#include <cstdint>

class MubFlatOrGroupedView : public MubGroupedView
{
public:
    // 0 paints group headers and items, 1 items only, 2 group headers only.
    enum MubGroupDrawingMode : int32_t
    {
        gdmAll = 0,
        gdmItems = 1,
        gdmHeaders = 2,
    };

    explicit MubFlatOrGroupedView(TComponent* AOwner);

    int GetScrollIncrementSizeY(bool Forward, int Position) override;
    void MakeFocusedVisible(MubEventDescription* Description) override;
    bool IsActiveItemChanged(int X, int Y) override;
    void MouseClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // A shift-click with multiple selection selects the range from the anchor to the item.
    void AfterMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Grouped mode only; X is not examined.
    MubGroup* GetGroupAt(int X, int Y, bool HeaderOnly, TRect* ARect) override;
    // Expands a collapsed group first; a hidden group is left alone.
    void MakeVisibleGrouped(MubGroupedItemInfo AItemInfo, bool Flag) override;
    // Page and Home/End keys, then arrow keys, then (when not handled) Ctrl+A.
    void KeyDown(WORD& Key, bool& Handled) override;
    void AreaSelectionSelectItems() override;

    // The height of the group from the top of its header to the bottom of its last row; 0 for a
    // hidden group.
    virtual int ComputeGroupHeight(MubGroup* AGroup) = 0;
    // Layout positions, measured downward from the top of the visible items rectangle at scroll
    // offset 0: the group's top, and the top of the item's row (flat, and in its group).
    int GetGroupOffset(int GroupIndex);
    virtual int GetItemPosition(int Index) = 0;
    int GetItemPositionGrouped(MubGroupedItemInfo AItemInfo);
    // Shift-click selection: the range from the anchor to the item, in flat or grouped order.
    void ItemShiftSelectionSimple(int Index);
    void ItemShiftSelectionGrouped(MubGroupedItemInfo AItemInfo);

protected:
    void DrawItems(MubDrawDescriptor* ADescriptor) override;
    TRect ComputeVisibleArea() override;
    TSize ComputeItemsBound() override;

    // The flat and the grouped halves of the layout.
    virtual void DrawItemsSimple(MubDrawDescriptor* ADescriptor) = 0;
    virtual void DrawItemsGrouped(MubDrawDescriptor* ADescriptor, MubGroupDrawingMode AMode) = 0;
    virtual TSize ComputeItemsBoundSimple() = 0;
    virtual TSize ComputeItemsBoundGrouped() = 0;
    virtual void AreaSelectionSelectItemsSimple() = 0;
    virtual void AreaSelectionSelectItemsGrouped() = 0;
    virtual int GetScrollIncrementSizeYSimple(bool Forward, int Position) = 0;
    virtual int GetScrollIncrementSizeYGrouped(bool Forward, int Position) = 0;
    virtual void ProcessArrowKey(WORD& Key, bool& Handled);
    virtual void ProcessArrowKeySimple(WORD& Key, bool& Handled) = 0;
    virtual void ProcessArrowKeyGrouped(WORD& Key, bool& Handled) = 0;
    virtual void ProcessNavigateKey(WORD& Key, bool& Handled);
    virtual void ProcessNavigateKeySimple(WORD& Key, bool& Handled) = 0;
    virtual void ProcessNavigateKeyGrouped(WORD& Key, bool& Handled) = 0;
    virtual void ProcessHotKey(WORD& Key, bool& Handled);
    // The horizontal extent, in client coordinates, of a group's rectangle.
    virtual void GroupSpan(int& Left, int& Right) = 0;
    // The height of one row of items, and whether an item of a group stands in its first row.
    virtual int RowHeight() = 0;
    virtual bool InFirstRowOfGroup(int ItemIndex) = 0;

    // The corners of the selection area, x from the left edge of the visible items rectangle and
    // y from the top of the layout at scroll offset 0.
    struct MubArea
    {
        int left;
        int top;
        int right;
        int bottom;
    };
    MubArea SelectionArea();
    // Clears the selection unless Shift or Ctrl was held when the area was started; answers
    // whether Ctrl was (the area then toggles the items it covers).
    bool StartAreaSelection(MubSelectedItems* Selection);

    // The height of the first Count groups with the spacing after each shown one.
    int StackedGroupsHeight(MubGroups* AGroups, int Count);
    // GetItemAt in grouped mode, once the point is known to be in the visible area.
    MubItem* GetItemAtInGroups(int X, int Y, TRect* ItemRect);

    // Visits the expanded groups that the rows Top to Bottom of the layout (as in SelectionArea)
    // cover: Visit(GroupIndex, Group, FirstRow, LastRow) with the rows of the group in the area.
    template <class Visit>
    void VisitGroupsInArea(MubGroups* AGroups, int Top, int Bottom, int RowPitch, int LineSpacing,
                           Visit visit)
    {
        int p = 0;
        for (int g = 0; g < AGroups->GetCount(); ++g) {
            MubGroup* group = AGroups->GetItem(g);
            const int height = ComputeGroupHeight(group);
            if (height == 0) {
                continue;
            }
            if (p + height < Top) {
                p += height + FGroupAfterSpacing;
                continue;
            }
            if (!group->Expanded()) {
                p += FGroupHeaderHeight + FGroupAfterSpacing;
                continue;
            }
            const int q = p + FGroupHeaderHeight + FGroupBeforeSpacing;
            if (Bottom < q) {
                break;
            }
            const int first = Top - q >= 1 ? (Top - q + LineSpacing) / RowPitch : 0;
            const int last =
                std::min(height - FGroupHeaderHeight - FGroupBeforeSpacing, Bottom - q) / RowPitch;
            visit(g, group, first, last);
            if (p + height + FGroupAfterSpacing > Bottom) {
                break;
            }
            p += height + FGroupAfterSpacing;
        }
    }
    // An item the area covers: toggled when Toggle (Ctrl held), else selected.
    template <class Selection, class Place>
    static void AreaSelect(Selection* ASelection, const Place& APlace, bool Toggle)
    {
        if (Toggle && ASelection->IsSelected(APlace)) {
            ASelection->Deselect(APlace);
        } else {
            ASelection->Select(APlace);
        }
    }

    MubGroups* Groups();
    // The number of items of the group; 0 for a bad index.
    int GroupCount(int GroupIndex);
    // The scroll target goes to the scroll bar (Flag) or is applied at once.
    void ApplyScrollTarget(int Target, bool Flag);
    // The scroll bar's position, or the offset with scroll alignment.
    int CurrentScrollPosition();

    bool FShowInGroups = false;
    int32_t FGroupHeaderHeight = 20;
    int32_t FGroupBeforeSpacing = 10;
    int32_t FGroupAfterSpacing = 10;
};
