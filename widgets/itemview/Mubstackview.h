#pragma once

// The list (details) layout of the view engine: one item per row, rows of one height stacked
// downward, flat or group by group under group headers. The row width follows the view, a fixed
// width or the total width of the header columns, which the view owns, can show as a clickable
// and resizable strip at its top, and scrolls horizontally with the rows. No per-row geometry is
// kept. User-interface thread only.

#include "widgets/itemview/Mubcolumns.h"
#include "widgets/itemview/Mubflatorgroupedview.h"
#include "widgets/itemview/Mubgroups.h"

#include <cstdint>
#include <functional>
#include <memory>

using MubSortColumnEvent = std::function<void(TObject* Sender, int Index, bool& Allow)>;
using MubColumnFitSizeRequestEvent = std::function<void(TObject* Sender, int ColumnIndex, int& Width)>;

class MubStackView : public MubFlatOrGroupedView
{
public:
    explicit MubStackView(TComponent* AOwner);
    // Frees the columns (not the column objects they still hold).
    ~MubStackView() override;

    MubItem* GetItemAt(int X, int Y, TRect* ItemRect) override;
    TRect GetItemRect(int Index) override;
    void MakeVisible(int Index, bool Flag) override;
    void SetSkinData(TspSkinData* Value) override;
    void SetSkinDataName(const UnicodeString& Value) override;
    void ChangeSkinData() override;
    void DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DispatchMouseMove(TShiftState Shift, int X, int Y) override;
    void DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DispatchMouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DispatchMouseEnter(int X, int Y) override;
    void DispatchMouseLeave() override;
    void DispatchShowHint(int X, int Y) override;
    MubGroupedItemInfo GetItemAtGrouped(int X, int Y, TRect* ARect) override;
    TRect GetItemRectGrouped(MubGroupedItemInfo AItemInfo) override;

    // The client x of the column's left edge; 0 for a bad index.
    virtual int GetColumnOffset(int ColumnIndex);
    // The header strip in client coordinates; empty unless both UseColumns and ShowColumnHeader.
    virtual TRect ComputeHeaderArea();
    int ComputeGroupHeight(MubGroup* AGroup) override;
    virtual int GetItemWidth();
    // Made on first use with the view's skin for their header painter; owned by the view.
    virtual MubColumns* GetColumns();
    virtual MubColumns* CreateColumns();
    virtual void OnColumnChanged(MubEventDescription* Description);
    virtual void OnColumnsChanged(MubEventDescription* Description);

    // The sum of the visible columns' widths.
    int GetColumnsWidth();
    int GetItemPosition(int Index) override;

    // Setters ignore unchanged values and the values the properties refuse, and relayout once.
    void SetUseColumns(bool Value);
    void SetShowColumnHeader(bool Value);
    void SetColumnHeaderHeight(int Value);
    void SetShowInGroups(bool Value);
    void SetGroupHeaderHeight(int Value);
    void SetGroupBeforeSpacing(int Value);
    void SetGroupAfterSpacing(int Value);
    void SetLineSpacing(int Value);
    void SetItemHeight(int Value);
    void SetItemWidth(int Value);
    void SetAutoItemWidth(bool Value);
    void SetAutoItemWidthByColumns(bool Value);

    bool GetUseColumns() const { return FUseColumns; }
    bool GetShowColumnHeader() const { return FShowColumnHeader; }
    int GetColumnHeaderHeight() const { return FColumnHeaderHeight; }
    bool GetShowInGroups() const { return FShowInGroups; }
    int GetGroupHeaderHeight() const { return FGroupHeaderHeight; }
    int GetGroupBeforeSpacing() const { return FGroupBeforeSpacing; }
    int GetGroupAfterSpacing() const { return FGroupAfterSpacing; }
    int GetLineSpacing() const { return FLineSpacing; }
    int GetItemHeight() const { return FItemHeight; }
    int GetItemWidthProperty() const { return FItemWidth; }
    bool GetAutoItemWidth() const { return FAutoItemWidth; }
    bool GetAutoItemWidthByColumns() const { return FAutoItemWidthByColumns; }

    static const UnicodeString ColumnHeaderSkinPrefix;

    MubSortColumnEvent OnSortColumn;
    MubColumnFitSizeRequestEvent OnColumnFitSizeRequest;

protected:
    friend class MubColumns;

    void DrawAfterItems(MubDrawDescriptor* ADescriptor) override;
    void UpdateViewportParams() override;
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
        Left = FVisibleItemsRect.left - FScrollOffsetX;
        Right = Left + GetItemWidth();
    }
    int RowHeight() override { return FItemHeight; }
    bool InFirstRowOfGroup(int ItemIndex) override { return ItemIndex == 0; }

private:
    int Pitch() const { return FItemHeight + FLineSpacing; }
    bool HeaderShown() const { return FUseColumns && FShowColumnHeader; }
    bool InHeader(int X, int Y);
    template <class T> void SetProperty(T& Field, T Value);
    // The place one step before (after) the given one, across navigable groups; the same place
    // when there is none.
    MubGroupedItemInfo StepPlace(MubGroupedItemInfo Place, bool Forward);

    std::unique_ptr<MubColumns> FColumns;
    bool FUseColumns = false;
    bool FShowColumnHeader = false;
    int32_t FColumnHeaderHeight = 20;
    int32_t FLineSpacing = 5;
    int32_t FItemHeight = 20;
    int32_t FItemWidth = 20;
    bool FAutoItemWidth = true;
    bool FAutoItemWidthByColumns = true;
    bool FMouseInHeader = false;
    bool FViewportWithoutScrolls = false;
};
