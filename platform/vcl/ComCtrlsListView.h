#pragma once

// The list view: items with sub-items shown in report style under column headers, with check
// boxes, images, owner data, sorting and custom draw. Included by ComCtrls.h.

#include "platform/vcl/AccessibleNames.h"
#include "platform/vcl/ComCtrlsCustomDraw.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

#include <memory>
#include <vector>

class TListView;
// The class library's base class of list views; here the list view itself.
using TCustomListView = TListView;
class TListItem;
class TListItems;
struct ListViewAccess;

enum TViewStyle : uint8_t
{
    vsIcon,
    vsSmallIcon,
    vsList,
    vsReport
};
enum TSortType : uint8_t
{
    stNone,
    stData,
    stText,
    stBoth
};
enum TItemChange : uint8_t
{
    ctText,
    ctImage,
    ctState
};
enum TDisplayCode : uint8_t
{
    drBounds,
    drIcon,
    drLabel,
    drSelectBounds
};
enum THitTest : uint8_t
{
    htAbove,
    htBelow,
    htNowhere,
    htOnItem,
    htOnButton,
    htOnIcon,
    htOnIndent,
    htOnLabel,
    htOnRight,
    htOnStateIcon,
    htToLeft,
    htToRight
};
using THitTests = TSet<THitTest>;

using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVDeletedEvent = std::function<void(TObject* Sender, TListItem* Item)>;
using TLVOwnerDataEvent = std::function<void(TObject* Sender, TListItem* Item)>;
using TLVCompareEvent =
    std::function<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;
using TLVCustomDrawEvent =
    std::function<void(TCustomListView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawEvent = std::function<void(TCustomListView* Sender, const TRect& ARect,
                                                      TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVCustomDrawItemEvent =
    std::function<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawItemEvent =
    std::function<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State,
                       TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVCustomDrawSubItemEvent = std::function<void(TCustomListView* Sender, TListItem* Item, int SubItem,
                                                     TCustomDrawState State, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawSubItemEvent =
    std::function<void(TCustomListView* Sender, TListItem* Item, int SubItem, TCustomDrawState State,
                       TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, class TListColumn* Column)>;
// The sort callback of CustomSort: lParam1 and lParam2 are the two TListItem pointers.
using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

class PLATFORM_API TListColumn : public TPersistent
{
public:
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& Value);
    // An auto-sized column (or one of Width -1) takes the width the header leaves over.
    int Width() const;
    void SetWidth(int Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int Value);
    int Index() const;
    TListView* ListView() const { return owner_; }

private:
    friend class TListColumns;
    friend class TListView;
    friend struct ListViewAccess;
    explicit TListColumn(TListView* Owner) : owner_(Owner) {}
    TListView* owner_;
    UnicodeString caption_;
    int width_ = 50;
    int minWidth_ = 0;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = false;
};

class PLATFORM_API TListColumns : public TPersistent
{
public:
    explicit TListColumns(TListView* Owner) : owner_(Owner) {}
    ~TListColumns() override;
    TListColumn* Add();
    int Count() const { return static_cast<int>(columns_.size()); }
    // EListError when Index is out of range.
    TListColumn* Items(int Index) const;
    TListColumn* operator[](int Index) const { return Items(Index); }
    void Delete(int Index);
    void Clear();
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    TListView* Owner() const { return owner_; }

private:
    friend class TListColumn;
    friend class TListView;
    void Changed();
    TListView* owner_;
    std::vector<std::unique_ptr<TListColumn>> columns_;
    int updating_ = 0;
};

class PLATFORM_API TListItem : public TPersistent
{
public:
    ~TListItem() override;

    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& Value);
    // The texts of the columns after the first; changing them repaints the row.
    TStrings* SubItems() const;
    bool Checked() const;
    void SetChecked(bool Value);
    bool Selected() const;
    void SetSelected(bool Value);
    bool Focused() const;
    void SetFocused(bool Value);
    void* Data() const { return data_; }
    void SetData(void* Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int Value);
    int Index() const { return index_; }
    TListItems* Owner() const { return owner_; }
    TListView* ListView() const;
    // Scrolls the list so the item shows (PartialOK: a partly shown item is enough).
    void MakeVisible(bool PartialOK);
    // In client coordinates, as shown now (scrolled out items lie outside the client area).
    TRect DisplayRect(TDisplayCode Code) const;
    void Delete();
    void Update();

private:
    friend class TListItems;
    friend class TListView;
    friend struct ListViewAccess;
    explicit TListItem(TListItems* Owner);
    void Changed(TItemChange Change);

    TListItems* owner_;
    UnicodeString caption_;
    std::unique_ptr<TStringList> subItems_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    int stateIndex_ = -1;
    int index_ = -1;
    bool checked_ = false;
    bool selected_ = false;
};

class PLATFORM_API TListItems : public TPersistent
{
public:
    explicit TListItems(TListView* Owner);
    ~TListItems() override;

    // A new item at the end (with SortType, it moves to its place once its caption is set).
    TListItem* Add();
    TListItem* AddItem(TListItem* Item, int Index = -1);
    TListItem* Insert(int Index);
    // With OwnerData the item is a temporary one filled by OnData, valid until the next call.
    // EListError when Index is out of range.
    TListItem* Item(int Index) const;
    TListItem* operator[](int Index) const { return Item(Index); }
    int Count() const;
    // With OwnerData this sets the number of rows; otherwise it is ignored.
    void SetCount(int Value);
    void Delete(int Index);
    void Clear();
    int IndexOf(const TListItem* Value) const;
    // Changes between BeginUpdate and EndUpdate repaint once, at the end.
    void BeginUpdate();
    void EndUpdate();
    TListView* Owner() const { return owner_; }

private:
    friend class TListItem;
    friend class TListView;
    friend struct ListViewAccess;
    void Renumber(int From);

    TListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    mutable std::unique_ptr<TListItem> temp_;
    int count_ = 0; // owner data
    int updating_ = 0;
};

// Painted by the control itself over a scroll area, so custom draw sees every row: per paint
// OnCustomDraw/OnAdvancedCustomDraw (cdPrePaint), then per visible item OnCustomDrawItem/
// OnAdvancedCustomDrawItem (cdPrePaint), per column OnCustomDrawSubItem/OnAdvancedCustomDrawSubItem
// (column 0 is the caption) and the item's cdPostPaint, and last the control's cdPostPaint. Each
// item's events find Canvas set to the control's font and the row's colours; what the handler
// leaves in Canvas->Font and Canvas->Brush is what the default drawing uses. The vertical
// scroll position is counted in rows.
// Assistive technologies see the view as a list of its rows, each named by its caption (the
// sub-items' texts its description).
class PLATFORM_API TListView : public TCustomControl, public Platform::AccessibleItemList
{
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    int AccessibleItemCount() const override;
    Platform::AccessibleItem AccessibleItemAt(int index) const override;

    TListColumns* Columns() const { return columns_.get(); }
    TListItems* Items() const { return items_.get(); }

    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle Value);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool Value);
    bool OwnerData() const { return ownerData_; }
    void SetOwnerData(bool Value);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool Value) { ownerDraw_ = Value; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool Value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool Value);
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool Value);
    bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool Value) { columnClick_ = Value; }
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    TSortType SortType() const { return sortType_; }
    // A type other than stNone sorts the items at once and keeps them sorted.
    void SetSortType(TSortType Value);

    TCustomImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TCustomImageList* Value);
    TCustomImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TCustomImageList* Value);
    TCustomImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TCustomImageList* Value);

    // The first selected item, or null; setting it selects only that item and focuses it.
    TListItem* Selected() const;
    void SetSelected(TListItem* Value);
    int SelCount() const;
    // The next item from StartItem (excluded; null: from the start) that has isSelected.
    TListItem* GetNextSelected(TListItem* StartItem) const;
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* Value);
    int ItemIndex() const;
    void SetItemIndex(int Value);
    void ClearSelection();
    void SelectAll();

    TListItem* TopItem() const;
    int VisibleRowCount() const;
    // Scrolls by DX pixels and DY pixels (rounded to whole rows).
    void Scroll(int DX, int DY);
    TListItem* GetItemAt(int X, int Y) const;
    THitTests GetHitTestInfoAt(int X, int Y) const;
    // The height of one row: the font's line, the small images and the check boxes.
    int RowHeight() const;
    // The height of the header row; 0 without shown headers or outside report style.
    int HeaderHeight() const;

    // Searches item captions, case-insensitively; Partial: a caption starting with Value.
    // Inclusive: StartIndex itself is searched first; Wrap: goes on from the top up to StartIndex.
    TListItem* FindCaption(int StartIndex, const UnicodeString& Value, bool Partial, bool Inclusive,
                           bool Wrap) const;
    TListItem* FindData(int StartIndex, void* Value, bool Inclusive, bool Wrap) const;
    // Sorts with OnCompare when assigned, otherwise by caption; returns false when nothing sorted.
    bool AlphaSort();
    // Sorts with SortProc (null: as AlphaSort); the sort is stable.
    bool CustomSort(PFNLVCOMPARE SortProc, LPARAM lParam);

    void Clear() { items_->Clear(); }
    void UpdateItems(int FirstIndex, int LastIndex);
    // Repaints the rows too: without a border the rows' viewport covers the whole control, and
    // a paint of the control alone would not reach it.
    void Invalidate() override;

    TLVChangeEvent OnChange;
    TLVSelectItemEvent OnSelectItem;
    TLVDeletedEvent OnDeletion;
    TLVDeletedEvent OnInsert;
    TLVOwnerDataEvent OnData;
    TLVCompareEvent OnCompare;
    TLVColumnClickEvent OnColumnClick;
    TLVCustomDrawEvent OnCustomDraw;
    TLVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;
    TLVAdvancedCustomDrawSubItemEvent OnAdvancedCustomDrawSubItem;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool WantsKey(WORD Key) const override;
    void BoundsChanged(bool SizeChanged) override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

public:
    // The viewport's size: the control inside its border and scroll bars.
    int ClientWidth() const override;
    int ClientHeight() const override;

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumns;
    friend class TListColumn;
    friend struct ListViewAccess;

    // State kept per row index so owner-data rows (made anew on each call) keep it too.
    bool RowSelected(int Index) const;
    bool RowChecked(int Index) const;
    void SetRowSelected(int Index, bool Value);
    void SetRowChecked(int Index, bool Value);
    // Selects only Index (-1: nothing), focuses it and runs the events.
    void SelectOnly(int Index);
    void SetFocusIndex(int Index);
    void ItemChanged(TListItem* Item, TItemChange Change);
    void ItemsChanged();
    // Keeps a sorted list sorted: Moved alone goes to its place (the others are in order); without
    // it, or inside BeginUpdate/EndUpdate, the whole list is sorted (at EndUpdate).
    void Resort(TListItem* Moved = nullptr);
    std::function<int(TListItem*, TListItem*)> DefaultCompare(LPARAM lParam);
    bool SortBy(const std::function<int(TListItem*, TListItem*)>& Compare);
    void UpdateScrollBars();
    void EnsureVisible(int Index, bool PartialOK);
    int ColumnLeft(int Column) const;
    int ColumnWidth(int Column) const;
    int TotalColumnWidth() const;
    int CountRows() const;
    int RowAt(int Y) const;
    TRect RowRect(int Index) const;

    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TListItems> items_;
    TViewStyle viewStyle_ = vsIcon;
    TSortType sortType_ = stNone;
    TBorderStyle borderStyle_ = bsSingle;
    bool checkboxes_ = false;
    bool ownerData_ = false;
    bool ownerDraw_ = false;
    bool rowSelect_ = false;
    bool readOnly_ = false;
    bool hideSelection_ = true;
    bool multiSelect_ = false;
    bool showColumnHeaders_ = true;
    bool columnClick_ = true;
    bool gridLines_ = false;
    bool sorting_ = false;
    bool sortPending_ = false;
    TCustomImageList* smallImages_ = nullptr;
    TCustomImageList* largeImages_ = nullptr;
    TCustomImageList* stateImages_ = nullptr;
    // Per-row selection and check flags of owner-data rows.
    std::vector<uint8_t> rowFlags_;
    int focusIndex_ = -1;
    int anchorIndex_ = -1;
    mutable int rowHeight_ = 0;
    mutable int textHeight_ = 0;
};
