#pragma once

// The grid layout of the view engine: the items of the container's collection as cells of one
// size in rows that wrap at the width of the visible items rectangle, flat or group by group
// under group headers. An auto-size mode stretches either the cells or the gaps so that a row is
// filled. No per-item geometry is kept: every rectangle comes from the metrics, the view's
// rectangles and scroll offset, and the collection. User-interface thread only.

#include "widgets/itemview/Mubflatorgroupedview.h"
#include "widgets/itemview/Mubgroups.h"

#include <cstdint>

enum MubAutoSizeKind : int32_t
{
    askNone = 0,
    askResizeItems = 1,
    askResizeSpacings = 2,
    askResizeItemsProportional = 3,
    askResizeSpacingsProportional = 4,
};

class MubWrappedLineView : public MubFlatOrGroupedView
{
public:
    explicit MubWrappedLineView(TComponent* AOwner);
    ~MubWrappedLineView() override;

    // A point outside the visible area (edges inside) or in a gap hits nothing.
    MubItem* GetItemAt(int X, int Y, TRect* ItemRect) override;
    // The empty rectangle in grouped mode.
    TRect GetItemRect(int Index) override;
    // Scrolls vertically until the item is fully visible: through the scroll bar (Flag) or at once.
    void MakeVisible(int Index, bool Flag) override;
    void DispatchMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    MubGroupedItemInfo GetItemAtGrouped(int X, int Y, TRect* ARect) override;
    TRect GetItemRectGrouped(MubGroupedItemInfo AItemInfo) override;

    virtual int ComputeItemsInLineCount();
    int ComputeGroupHeight(MubGroup* AGroup) override;
    // Recomputes the effective item size and spacings from the properties and the visible width.
    virtual void UpdateAutoSize();

    // The top of the item's row, as in MubFlatOrGroupedView.
    int GetItemPosition(int Index) override;

    // Setters ignore unchanged values and the values the properties refuse, and relayout once.
    void SetShowInGroups(bool Value);
    void SetGroupHeaderHeight(int Value);
    void SetGroupBeforeSpacing(int Value);
    void SetGroupAfterSpacing(int Value);
    void SetItemSpacing(int Value);
    void SetLineSpacing(int Value);
    void SetItemWidth(int Value);
    void SetItemHeight(int Value);
    void SetAutoSizeRange(int Value);
    void SetAutoSizeKind(MubAutoSizeKind Value);

    bool GetShowInGroups() const { return FShowInGroups; }
    int GetGroupHeaderHeight() const { return FGroupHeaderHeight; }
    int GetGroupBeforeSpacing() const { return FGroupBeforeSpacing; }
    int GetGroupAfterSpacing() const { return FGroupAfterSpacing; }
    int GetItemSpacing() const { return FItemSpacing; }
    int GetLineSpacing() const { return FLineSpacing; }
    int GetItemWidth() const { return FItemWidth; }
    int GetItemHeight() const { return FItemHeight; }
    int GetAutoSizeRange() const { return FAutoSizeRange; }
    MubAutoSizeKind GetAutoSizeKind() const { return FAutoSizeKind; }
    // The metrics the layout uses now.
    int EffectiveItemWidth() const { return FEffItemWidth; }
    int EffectiveItemHeight() const { return FEffItemHeight; }
    int EffectiveItemSpacing() const { return FEffItemSpacing; }
    int EffectiveLineSpacing() const { return FEffLineSpacing; }

protected:
    void DrawAfterItems(MubDrawDescriptor* ADescriptor) override;
    void UpdateVisibleItemsRect() override;
    TRect ComputeBackgroundRect() override;
    TRect ComputeVisibleItemsRect() override;

    void DrawItemsSimple(MubDrawDescriptor* ADescriptor) override;
    void DrawItemsGrouped(MubDrawDescriptor* ADescriptor, MubGroupDrawingMode AMode) override;
    TSize ComputeItemsBoundSimple() override;
    TSize ComputeItemsBoundGrouped() override;
    void AreaSelectionSelectItemsSimple() override;
    void AreaSelectionSelectItemsGrouped() override;
    int GetScrollIncrementSizeYSimple(bool Forward, int Position) override;
    int GetScrollIncrementSizeYGrouped(bool Forward, int Position) override;
    void ProcessArrowKeySimple(WORD& Key, bool& Handled) override;
    void ProcessArrowKeyGrouped(WORD& Key, bool& Handled) override;
    void ProcessNavigateKeySimple(WORD& Key, bool& Handled) override;
    void ProcessNavigateKeyGrouped(WORD& Key, bool& Handled) override;
    void GroupSpan(int& Left, int& Right) override
    {
        Left = FVisibleItemsRect.left;
        Right = FVisibleItemsRect.right;
    }
    int RowHeight() override { return FEffItemHeight; }
    bool InFirstRowOfGroup(int ItemIndex) override { return ItemIndex < ComputeItemsInLineCount(); }

private:
    int Pitch() const { return FEffItemHeight + FEffLineSpacing; }
    // The grouped mode's collection, none in flat mode.
    MubGroupedCollection* GroupedInMode();
    // Opens an update bracket around a property change, for one relayout.
    template <class T> void SetProperty(T& Field, T Value, bool AutoSize);

    int32_t FEffItemSpacing = 0;
    int32_t FEffLineSpacing = 0;
    int32_t FEffItemWidth = 50;
    int32_t FEffItemHeight = 50;
    int32_t FItemSpacing = 0;
    int32_t FLineSpacing = 0;
    int32_t FItemWidth = 50;
    int32_t FItemHeight = 50;
    int32_t FAutoSizeRange = 10;
    MubAutoSizeKind FAutoSizeKind = askNone;
};
