/*
 * Implements a list view control: stored or owner-data rows, columns, selection, sorting,
 * scrolling, hit tests, mouse and keyboard input, and painting. Setters on columns and items store
 * their value and report to the view, which re-sorts if needed, updates the scroll bars, repaints
 * and runs the events. A row is known by its index, so insertions, deletions and sorts must
 * renumber the stored items and carry focusIndex_ along. With owner data there are no stored
 * items: rowFlags_ holds selection and checks, and one temporary item is refilled through OnData
 * for each row asked for. Geometry starts from the cached RowHeight and the scroll bar values,
 * which painting and hit tests share.
 */
#include "platform/vcl/ComCtrlsListView.h"

#include "platform/vcl/ComCtrlsViewWidget.h"
#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/gdi/GdiQt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cstdint>

using namespace Platform;

namespace {

// Bits of a rowFlags_ entry, used for owner-data rows; a stored item keeps the same two states in
// its own selected_ and checked_ fields.
constexpr uint8_t kSelected = 1;
constexpr uint8_t kChecked = 2;
// Width in pixels kept left of the icon for the check box or state image. DisplayRect and DrawCell
// both use it, so hit tests and painting agree on where the box is.
constexpr int kCheckWidth = 16;

[[noreturn]] void IndexError(int Index)
{
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

} // namespace

// The painting and scrolling side of the list view, reached from its widget.
struct ListViewAccess
{
    static void Paint(TListView* view, QPainter& painter, const QRect& area);
    static void PaintHeader(TListView* view, QPainter& painter, int width);
    static void PaintItem(TListView* view, QPainter& painter, int index, const TRect& clip, bool focused);
    static void DrawCell(TListView* view, QPainter& painter, TListItem* item, int column, const TRect& cell,
                         bool highlight);
    // Repaints the whole view after a scroll instead of shifting the picture, because RowRect and
    // ColumnLeft work out their positions from the scroll bar values afresh.
    static void Scrolled(TListView* view) { view->Invalidate(); }
    static ViewWidget* Widget(const TListView* view) { return static_cast<ViewWidget*>(view->widget_); }
};

// ---------------------------------------------------------------------------------------------
// Columns

void TListColumn::SetCaption(const UnicodeString& Value)
{
    caption_ = Value;
    owner_->Columns()->Changed();
}

int TListColumn::Width() const
{
    // A fixed width is returned as stored. With autoSize_ set or a stored width of -1 the result
    // depends on the view's size and the other columns, so it is calculated at each call and may
    // change when the control is resized.
    if (!autoSize_ && width_ != -1) {
        return width_;
    }
    return owner_->ColumnWidth(Index());
}

void TListColumn::SetWidth(int Value)
{
    // -1 has to survive here, as it marks a calculated width; anything below -2 becomes 0, so -5
    // is stored as 0.
    width_ = Value < -2 ? 0 : Value;
    owner_->Columns()->Changed();
}

void TListColumn::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    owner_->Columns()->Changed();
}

void TListColumn::SetAutoSize(bool Value)
{
    autoSize_ = Value;
    owner_->Columns()->Changed();
}

void TListColumn::SetMinWidth(int Value)
{
    minWidth_ = std::max(0, Value);
    owner_->Columns()->Changed();
}

int TListColumn::Index() const
{
    // Found by searching rather than stored, so that deleting a column needs no renumbering. -1
    // means the column is no longer in the list.
    const auto& all = owner_->Columns()->columns_;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TListColumns::~TListColumns() = default;

TListColumn* TListColumns::Add()
{
    columns_.push_back(std::unique_ptr<TListColumn>(new TListColumn(owner_)));
    // Changed runs before the new column is returned, so the view is laid out once with the
    // column's default values and again as the caller sets its caption or width. Put several
    // additions inside an update block to lay out once at the end.
    Changed();
    return columns_.back().get();
}

TListColumn* TListColumns::Items(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        IndexError(Index);
    }
    return columns_[static_cast<size_t>(Index)].get();
}

void TListColumns::Delete(int Index)
{
    if (Index < 0 || Index >= Count()) {
        IndexError(Index);
    }
    columns_.erase(columns_.begin() + Index);
    Changed();
}

void TListColumns::Clear()
{
    columns_.clear();
    Changed();
}

void TListColumns::EndUpdate()
{
    // Only the outermost EndUpdate reports, and one without a matching begin is ignored because
    // the counter never goes below zero.
    if (updating_ > 0 && --updating_ == 0) {
        Changed();
    }
}

void TListColumns::Changed()
{
    // This counter belongs to the columns alone. ItemsChanged has a second check on the items'
    // counter, so a column change is also held back while the items are being updated.
    if (updating_ == 0) {
        owner_->ItemsChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// Items

TListItem::TListItem(TListItems* Owner) : owner_(Owner), subItems_(std::make_unique<TStringList>())
{
    // An item not yet in the list, or already taken out, has index_ -1 and reports nothing. The
    // owner-data test matters because Item clears and refills the temporary item's sub-items for
    // each row it reads; without it, reading a row would report a text change and ask for another
    // repaint.
    subItems_->OnChange = [this](TObject*) {
        if (index_ >= 0 && !owner_->Owner()->OwnerData()) {
            owner_->Owner()->ItemChanged(this, ctText);
        }
    };
}

TListItem::~TListItem() = default;

TStrings* TListItem::SubItems() const
{
    return subItems_.get();
}

TListView* TListItem::ListView() const
{
    return owner_->Owner();
}

void TListItem::SetCaption(const UnicodeString& Value)
{
    // An equal caption stops here, so it causes neither a re-sort nor an OnChange event. A
    // different one may move the item in a text-sorted list, so an index read before the call may
    // no longer be right after it.
    if (caption_ == Value) {
        return;
    }
    caption_ = Value;
    Changed(ctText);
}

bool TListItem::Checked() const
{
    // The item has to ask the view, since an owner-data row's check is held in rowFlags_ and not
    // in the temporary item.
    return index_ >= 0 && ListView()->RowChecked(index_);
}

void TListItem::SetChecked(bool Value)
{
    if (index_ >= 0 && Checked() != Value) {
        ListView()->SetRowChecked(index_, Value);
        Changed(ctState);
    }
}

bool TListItem::Selected() const
{
    return index_ >= 0 && ListView()->RowSelected(index_);
}

void TListItem::SetSelected(bool Value)
{
    // Setting the present state again runs no events. This also ends the recursion below, where
    // the old row is deselected through this same method.
    if (index_ < 0 || Selected() == Value) {
        return;
    }
    // Selecting row 7 while row 2 is selected shows why the index is saved: with owner data,
    // Item(2) refills this very object, so index_ is 2 afterwards, and using it would select the
    // old row again.
    TListView* view = ListView();
    // An owner-data item is the list's one temporary item, refilled by the calls below.
    int index = index_;
    if (Value && !view->MultiSelect()) {
        // A single-selection list gives up its other selected row first.
        int old = view->ItemIndex();
        if (old >= 0 && old != index) {
            view->Items()->Item(old)->SetSelected(false);
        }
    }
    // The state is stored before the events run, so a handler that asks for Selected or ItemIndex
    // gets the new answer. With owner data the item is fetched again, as the deselection above may
    // have left it filled with another row.
    view->SetRowSelected(index, Value);
    TListItem* item = view->OwnerData() ? view->Items()->Item(index) : this;
    view->ItemChanged(item, ctState);
    if (view->OnSelectItem) {
        view->OnSelectItem(view, item, Value);
    }
}

bool TListItem::Focused() const
{
    return index_ >= 0 && ListView()->focusIndex_ == index_;
}

void TListItem::SetFocused(bool Value)
{
    if (index_ < 0) {
        return;
    }
    // Clearing the focus works only for the item that has it, so SetFocused(false) on another row
    // leaves the focus where it is.
    if (Value) {
        ListView()->SetFocusIndex(index_);
    } else if (Focused()) {
        ListView()->SetFocusIndex(-1);
    }
}

void TListItem::SetData(void* Value)
{
    if (data_ == Value) {
        return;
    }
    data_ = Value;
    TListView* view = ListView();
    // Data can be ordered only by the OnCompare handler, as the built-in comparison looks at
    // captions alone. Without a handler a new value cannot change the order, and no sort is
    // started.
    if (!view->OwnerData() && (view->SortType() == stData || view->SortType() == stBoth) && view->OnCompare) {
        view->Resort(this);
    }
}

void TListItem::SetImageIndex(int Value)
{
    if (imageIndex_ != Value) {
        imageIndex_ = Value;
        Changed(ctImage);
    }
}

void TListItem::SetStateIndex(int Value)
{
    if (stateIndex_ != Value) {
        stateIndex_ = Value;
        Changed(ctState);
    }
}

void TListItem::MakeVisible(bool PartialOK)
{
    if (index_ >= 0) {
        ListView()->EnsureVisible(index_, PartialOK);
    }
}

// Splits the row into state area, icon and label of the first column. With row.left 0, check boxes
// on, 16-pixel images and a first column of 100, the icon is 18..34 and the label 36..100; without
// check boxes or images the label starts at 2. GetHitTestInfoAt and DrawCell rely on these
// rectangles, so a change here moves both the drawing and the click areas.
TRect TListItem::DisplayRect(TDisplayCode Code) const
{
    const TListView* view = ListView();
    TRect row = view->RowRect(index_);
    if (Code == drBounds) {
        return row;
    }
    int left = row.left + 2;
    // A state image takes space only for items that have one, so labels of items with and without
    // a state image do not line up, whereas check boxes indent every row.
    if (view->Checkboxes() || (view->StateImages() && stateIndex_ >= 0)) {
        left += kCheckWidth;
    }
    TCustomImageList* images = view->SmallImages();
    TRect icon(left, row.top, left + (images ? images->Width() : 0), row.bottom);
    int firstRight = row.left + view->ColumnWidth(0);
    TRect label(icon.right + (images ? 2 : 0), row.top, std::max(icon.right, firstRight), row.bottom);
    switch (Code) {
    case drIcon:
        return icon;
    case drLabel:
        return label;
    case drSelectBounds:
        return view->RowSelect() ? row : TRect(icon.left, row.top, label.right, row.bottom);
    default:
        return row;
    }
}

void TListItem::Delete()
{
    if (index_ >= 0) {
        owner_->Delete(index_);
    }
}

void TListItem::Update()
{
    ListView()->Invalidate();
}

void TListItem::Changed(TItemChange Change)
{
    // Owner-data items stop here: their fields are rewritten by Item on each read and are no
    // change to the list.
    if (index_ >= 0 && !ListView()->OwnerData()) {
        ListView()->ItemChanged(this, Change);
    }
}

TListItems::TListItems(TListView* Owner) : owner_(Owner) {}

TListItems::~TListItems() = default;

TListItem* TListItems::Add()
{
    return Insert(Count());
}

TListItem* TListItems::AddItem(TListItem* Item, int Index)
{
    // An index out of range means the end here, unlike in Insert, which raises an error for it.
    TListItem* made = Insert(Index < 0 || Index > Count() ? Count() : Index);
    if (Item) {
        // The caption, data and image indexes are copied straight into the fields, past the
        // setters, so the ItemChanged call afterwards is what reports the text and moves the item
        // to its place in a text-sorted list. Selection and check state are not copied.
        made->caption_ = Item->caption_;
        made->subItems_->Assign(Item->subItems_.get());
        made->data_ = Item->data_;
        made->imageIndex_ = Item->imageIndex_;
        made->stateIndex_ = Item->stateIndex_;
        owner_->ItemChanged(made, ctText);
    }
    return made;
}

// Adds an empty item and runs OnInsert before its caption is set. No sort happens here; in a
// text-sorted list the item moves when its caption changes, so its Index may then differ from the
// one given.
TListItem* TListItems::Insert(int Index)
{
    if (owner_->OwnerData()) {
        // Owner-data rows are counted, not stored.
        SetCount(Count() + 1);
        return Item(Count() - 1);
    }
    if (Index < 0 || Index > Count()) {
        IndexError(Index);
    }
    auto item = std::unique_ptr<TListItem>(new TListItem(this));
    TListItem* raw = item.get();
    items_.insert(items_.begin() + Index, std::move(item));
    // Must follow the insertion and come before OnInsert: until now the new item has index_ -1 and
    // the items after it still have their old numbers.
    Renumber(Index);
    // Keeps the focus on the same item. With the focus on row 3, an insertion at 3 moves it to 4,
    // and an insertion at 4 leaves it at 3.
    if (owner_->focusIndex_ >= Index) {
        ++owner_->focusIndex_;
    }
    if (owner_->OnInsert) {
        owner_->OnInsert(owner_, raw);
    }
    owner_->ItemsChanged();
    return raw;
}

// For stored rows the pointer stays good until the item is deleted. With owner data each call
// returns the same object with new contents, so a pointer from an earlier call now describes the
// latest row; callers that need two rows must copy out what they want first.
TListItem* TListItems::Item(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        IndexError(Index);
    }
    if (!owner_->OwnerData()) {
        return items_[static_cast<size_t>(Index)].get();
    }
    if (!temp_) {
        temp_.reset(new TListItem(const_cast<TListItems*>(this)));
    }
    TListItem* item = temp_.get();
    // The handler reads Index to know the row; owner-data items report no changes of their own.
    item->index_ = Index;
    item->caption_ = UnicodeString();
    item->subItems_->Clear();
    item->data_ = nullptr;
    item->imageIndex_ = -1;
    item->stateIndex_ = -1;
    if (owner_->OnData) {
        owner_->OnData(owner_, item);
    }
    return item;
}

int TListItems::Count() const
{
    return owner_->OwnerData() ? count_ : static_cast<int>(items_.size());
}

void TListItems::SetCount(int Value)
{
    // Stored items set their own count, so the call has an effect only with owner data.
    if (!owner_->OwnerData()) {
        return;
    }
    count_ = std::max(0, Value);
    // rowFlags_ must have exactly count_ entries, because RowSelected and RowChecked index it
    // after checking only the row count. Rows that stay keep their flags and new rows start clear;
    // going from 10 rows to 5 and back to 10 loses the state of the last five.
    owner_->rowFlags_.resize(static_cast<size_t>(count_), 0);
    if (owner_->focusIndex_ >= count_) {
        owner_->focusIndex_ = -1;
    }
    owner_->ItemsChanged();
}

void TListItems::Delete(int Index)
{
    if (Index < 0 || Index >= Count()) {
        IndexError(Index);
    }
    if (owner_->OwnerData()) {
        // Removing the entry shifts the flags of the later rows down with them, so selection and
        // checks stay with their rows.
        owner_->rowFlags_.erase(owner_->rowFlags_.begin() + Index);
        --count_;
    } else {
        TListItem* item = items_[static_cast<size_t>(Index)].get();
        if (owner_->OnDeletion) {
            owner_->OnDeletion(owner_, item);
        }
        // The handler may have changed the list; find the item again.
        int at = IndexOf(item);
        if (at < 0) {
            return;
        }
        Index = at;
        std::unique_ptr<TListItem> gone = std::move(items_[static_cast<size_t>(Index)]);
        items_.erase(items_.begin() + Index);
        // The item still exists until the end of this block; an index of -1 makes it count as
        // outside the list, so it reports no more changes to the view.
        gone->index_ = -1;
        Renumber(Index);
    }
    // With the focus on row 5, deleting row 3 moves it to 4 and deleting row 5 leaves no focused
    // row.
    if (owner_->focusIndex_ == Index) {
        owner_->focusIndex_ = -1;
    } else if (owner_->focusIndex_ > Index) {
        --owner_->focusIndex_;
    }
    owner_->ItemsChanged();
}

void TListItems::Clear()
{
    // The update block turns the many deletions into one layout and repaint. Rows go from the end,
    // so that no remaining item needs a new number, and going through Delete runs OnDeletion for
    // each stored item.
    BeginUpdate();
    while (Count() > 0) {
        Delete(Count() - 1);
    }
    owner_->focusIndex_ = -1;
    owner_->anchorIndex_ = -1;
    EndUpdate();
}

int TListItems::IndexOf(const TListItem* Value) const
{
    if (!Value || Value->owner_ != this) {
        return -1;
    }
    if (owner_->OwnerData()) {
        // The temporary item has no place of its own; its index is the row it was last filled for.
        return Value->index_;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == Value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TListItems::BeginUpdate()
{
    ++updating_;
}

void TListItems::EndUpdate()
{
    if (updating_ > 0 && --updating_ == 0) {
        // Sorts asked for during the update were only noted in sortPending_. They are done here as
        // one full sort, before the layout, so the first repaint shows the final order.
        if (owner_->sortPending_) {
            owner_->Resort();
        }
        owner_->ItemsChanged();
    }
}

void TListItems::Renumber(int From)
{
    // Gives the items from From onward their position again. It has to run after each change to
    // the order of items_, as selection, focus and drawing find an item's row through index_.
    for (size_t i = static_cast<size_t>(std::max(0, From)); i < items_.size(); ++i) {
        items_[i]->index_ = static_cast<int>(i);
    }
}

// ---------------------------------------------------------------------------------------------
// The view

TListView::TListView(TComponent* AOwner)
    : TCustomControl(
          AOwner,
          MakeViewWidget(this, [this](QPainter& p, const QRect& r) { ListViewAccess::Paint(this, p, r); })),
      columns_(std::make_unique<TListColumns>(this)), items_(std::make_unique<TListItems>(this))
{
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
    // The scroll callback is set after columns_ and items_ exist. SetBorderStyle comes last and
    // ends in ItemsChanged, which reads both of them along with the widget.
    static_cast<ViewWidget*>(widget_)->SetScrolled([this] { ListViewAccess::Scrolled(this); });
    SetBorderStyle(bsSingle);
}

TListView::~TListView()
{
    // Both callbacks captured this view. They are cleared first so that a scroll or paint arriving
    // while the rest of the object is torn down does not reach members that are already gone.
    static_cast<ViewWidget*>(widget_)->SetScrolled(nullptr);
    static_cast<ViewWidget*>(widget_)->SetPainter(nullptr);
}

void TListView::SetViewStyle(TViewStyle Value)
{
    viewStyle_ = Value;
    ItemsChanged();
}

void TListView::SetCheckboxes(bool Value)
{
    checkboxes_ = Value;
    // Zero marks the cached height as out of date; the next RowHeight call measures again. This
    // has to come before ItemsChanged, which lays out with the row height.
    rowHeight_ = 0;
    ItemsChanged();
}

void TListView::SetOwnerData(bool Value)
{
    if (ownerData_ == Value) {
        return;
    }
    // The old rows are cleared while ownerData_ still has its old value, so Delete works on the
    // right storage and stored items get their OnDeletion event. Afterwards the list is empty in
    // either mode, and owner-data rows appear only when SetCount is called.
    items_->Clear();
    ownerData_ = Value;
    items_->count_ = 0;
    rowFlags_.clear();
    ItemsChanged();
}

void TListView::SetRowSelect(bool Value)
{
    rowSelect_ = Value;
    Invalidate();
}

void TListView::SetHideSelection(bool Value)
{
    hideSelection_ = Value;
    Invalidate();
}

void TListView::SetMultiSelect(bool Value)
{
    if (multiSelect_ && !Value) {
        // Keeps the first selected row only.
        int first = ItemIndex();
        for (int i = first + 1; first >= 0 && i < CountRows(); ++i) {
            if (RowSelected(i)) {
                items_->Item(i)->SetSelected(false);
            }
        }
    }
    multiSelect_ = Value;
}

void TListView::SetShowColumnHeaders(bool Value)
{
    showColumnHeaders_ = Value;
    ItemsChanged();
}

void TListView::SetGridLines(bool Value)
{
    gridLines_ = Value;
    Invalidate();
}

void TListView::SetBorderStyle(TBorderStyle Value)
{
    borderStyle_ = Value;
    ViewWidget* w = ListViewAccess::Widget(this);
    w->setFrameShape(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    w->setFrameShadow(QFrame::Sunken);
    // The frame's width is part of ClientWidth and ClientHeight, so a new border needs the scroll
    // ranges worked out again and not just a repaint.
    ItemsChanged();
}

void TListView::SetSortType(TSortType Value)
{
    sortType_ = Value;
    Resort();
}

void TListView::SetSmallImages(TCustomImageList* Value)
{
    Platform::SetWatched(this, smallImages_, Value);
    // RowHeight takes the images' height into account, so the cached value is dropped.
    // SetLargeImages needs no such step, as the large images have no part in the row height.
    rowHeight_ = 0;
    ItemsChanged();
}

void TListView::SetLargeImages(TCustomImageList* Value)
{
    Platform::SetWatched(this, largeImages_, Value);
    Invalidate();
}

void TListView::SetStateImages(TCustomImageList* Value)
{
    Platform::SetWatched(this, stateImages_, Value);
    rowHeight_ = 0;
    ItemsChanged();
}

void TListView::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // Drops the pointer to an image list that is going away, as painting and RowHeight would
    // otherwise still use it. One list may serve in several roles, so the three tests are
    // independent.
    if (Operation == opRemove) {
        if (AComponent == smallImages_) {
            smallImages_ = nullptr;
            rowHeight_ = 0;
        }
        if (AComponent == largeImages_) {
            largeImages_ = nullptr;
        }
        if (AComponent == stateImages_) {
            stateImages_ = nullptr;
            rowHeight_ = 0;
        }
    }
}

int TListView::CountRows() const
{
    return items_->Count();
}

bool TListView::RowSelected(int Index) const
{
    // An index out of range counts as not selected, so callers may ask about -1.
    if (Index < 0 || Index >= CountRows()) {
        return false;
    }
    return ownerData_ ? (rowFlags_[static_cast<size_t>(Index)] & kSelected) != 0
                      : items_->items_[static_cast<size_t>(Index)]->selected_;
}

bool TListView::RowChecked(int Index) const
{
    if (Index < 0 || Index >= CountRows()) {
        return false;
    }
    return ownerData_ ? (rowFlags_[static_cast<size_t>(Index)] & kChecked) != 0
                      : items_->items_[static_cast<size_t>(Index)]->checked_;
}

// Only stores the state, with no event or repaint, and unlike RowSelected does not check Index:
// the caller must pass an existing row. TListItem::SetSelected wraps it with the events.
void TListView::SetRowSelected(int Index, bool Value)
{
    if (ownerData_) {
        uint8_t& f = rowFlags_[static_cast<size_t>(Index)];
        // Changes one bit and keeps the other, so selecting a row leaves its check alone.
        f = Value ? (f | kSelected) : (f & ~kSelected);
    } else {
        items_->items_[static_cast<size_t>(Index)]->selected_ = Value;
    }
}

void TListView::SetRowChecked(int Index, bool Value)
{
    if (ownerData_) {
        uint8_t& f = rowFlags_[static_cast<size_t>(Index)];
        f = Value ? (f | kChecked) : (f & ~kChecked);
    } else {
        items_->items_[static_cast<size_t>(Index)]->checked_ = Value;
    }
}

TListItem* TListView::Selected() const
{
    int index = ItemIndex();
    return index >= 0 ? items_->Item(index) : nullptr;
}

void TListView::SetSelected(TListItem* Value)
{
    SelectOnly(Value ? Value->Index() : -1);
}

int TListView::SelCount() const
{
    int n = 0;
    for (int i = 0; i < CountRows(); ++i) {
        n += RowSelected(i) ? 1 : 0;
    }
    return n;
}

TListItem* TListView::GetNextSelected(TListItem* StartItem) const
{
    // StartItem's index is read once before the loop, so the owner-data temporary item works as a
    // start too. A null StartItem begins at row 0, and passing each result back in visits the
    // selected rows in order.
    for (int i = StartItem ? StartItem->Index() + 1 : 0; i < CountRows(); ++i) {
        if (RowSelected(i)) {
            return items_->Item(i);
        }
    }
    return nullptr;
}

TListItem* TListView::ItemFocused() const
{
    return focusIndex_ >= 0 && focusIndex_ < CountRows() ? items_->Item(focusIndex_) : nullptr;
}

void TListView::SetItemFocused(TListItem* Value)
{
    SetFocusIndex(Value ? Value->Index() : -1);
}

int TListView::ItemIndex() const
{
    // The first selected row is searched for on each call, not remembered. In a long list this
    // costs a pass over the rows, as does SelCount.
    for (int i = 0; i < CountRows(); ++i) {
        if (RowSelected(i)) {
            return i;
        }
    }
    return -1;
}

void TListView::SetItemIndex(int Value)
{
    SelectOnly(Value >= 0 && Value < CountRows() ? Value : -1);
}

void TListView::ClearSelection()
{
    for (int i = 0; i < CountRows(); ++i) {
        if (RowSelected(i)) {
            items_->Item(i)->SetSelected(false);
        }
    }
}

void TListView::SelectAll()
{
    if (!multiSelect_) {
        return;
    }
    for (int i = 0; i < CountRows(); ++i) {
        if (!RowSelected(i)) {
            items_->Item(i)->SetSelected(true);
        }
    }
}

// Makes Index the one selected row, while -1 just clears the selection and leaves focus and anchor
// alone. A row that is already selected gets no event again. The focus moves before the selection
// event, so a handler finds the new focused row.
void TListView::SelectOnly(int Index)
{
    // Deselection first, then the new row, as the events arrive from the control.
    for (int i = 0; i < CountRows(); ++i) {
        if (i != Index && RowSelected(i)) {
            items_->Item(i)->SetSelected(false);
        }
    }
    if (Index >= 0) {
        SetFocusIndex(Index);
        if (!RowSelected(Index)) {
            items_->Item(Index)->SetSelected(true);
        }
        anchorIndex_ = Index;
    }
}

void TListView::SetFocusIndex(int Index)
{
    if (focusIndex_ != Index) {
        focusIndex_ = Index;
        Invalidate();
    }
}

void TListView::ItemChanged(TListItem* Item, TItemChange Change)
{
    // The sort comes before OnChange, so that the handler sees the item's final index. Only text
    // changes are sorted here; a change of data asks for its own sort in SetData.
    if (Change == ctText && !ownerData_ && (sortType_ == stText || sortType_ == stBoth)) {
        Resort(Item);
    }
    if (OnChange) {
        OnChange(this, Item, Change);
    }
    // An update block holds back the repaint but not OnChange, which still runs for each change.
    if (items_->updating_ == 0) {
        Invalidate();
    }
}

void TListView::ItemsChanged()
{
    // Called when the number of rows or a measure changes. Inside an update block nothing is done,
    // and EndUpdate calls it once at the end.
    if (items_->updating_ > 0) {
        return;
    }
    UpdateScrollBars();
    Invalidate();
    Platform::AccessibleItemsChanged(this);
}

int TListView::AccessibleItemCount() const
{
    return items_->Count();
}

Platform::AccessibleItem TListView::AccessibleItemAt(int index) const
{
    Platform::AccessibleItem accessible;
    const TListItem* item = items_->Item(index);
    if (!item) {
        return accessible;
    }
    accessible.name = item->Caption();
    if (const TStrings* sub = item->SubItems()) {
        for (int i = 0; i < sub->Count(); ++i) {
            // Empty sub-items are left out of the list: "10 KB", "" and "Text" give "10 KB, Text".
            if (!sub->Strings(i).IsEmpty()) {
                accessible.description += (accessible.description.IsEmpty() ? u"" : u", ") + sub->Strings(i);
            }
        }
    }
    accessible.bounds = RowRect(index);
    accessible.selected = item->Selected();
    accessible.focused = item->Focused();
    return accessible;
}

// Restores the sort order after a change. With Moved given, only that item is put in its place,
// which relies on the other items being in order already; without it the whole list is sorted.
// sorting_ keeps a compare handler that changes an item from starting a second sort in the middle
// of this one.
void TListView::Resort(TListItem* Moved)
{
    if (sorting_ || ownerData_ || sortType_ == stNone) {
        return;
    }
    if (sortType_ == stData && !OnCompare) {
        return;
    }
    if (items_->updating_ > 0) {
        sortPending_ = true;
        return;
    }
    sortPending_ = false;
    auto& items = items_->items_;
    int from = Moved ? Moved->index_ : -1;
    // Falls back to a full sort when there is no moved item or its index does not lead back to it.
    if (from < 0 || from >= static_cast<int>(items.size()) ||
        items[static_cast<size_t>(from)].get() != Moved) {
        AlphaSort();
        return;
    }
    // Only Moved changed: take it out and put it back after the last item not greater than it.
    sorting_ = true;
    TListItem* focused = ItemFocused();
    // The item is taken out and its empty slot erased before the search, because the comparison
    // would otherwise meet a null entry. With A, C, E and C changed to F, the rest is A, E; the
    // search gives place 2 and the list becomes A, E, F. An item equal to others goes after them.
    std::unique_ptr<TListItem> held = std::move(items[static_cast<size_t>(from)]);
    items.erase(items.begin() + from);
    auto compare = DefaultCompare(0);
    auto at = std::upper_bound(items.begin(), items.end(), Moved,
                               [&](TListItem* value, const std::unique_ptr<TListItem>& item) {
                                   return compare(value, item.get()) < 0;
                               });
    int to = static_cast<int>(at - items.begin());
    items.insert(at, std::move(held));
    // Only rows from the smaller of the two places on can have a new number; rows before both have
    // not moved.
    items_->Renumber(std::min(from, to));
    // The focus is remembered as an item and turned back into an index, as the focused item may
    // have shifted or be the one that moved.
    focusIndex_ = focused ? focused->index_ : -1;
    sorting_ = false;
    Invalidate();
}

std::function<int(TListItem*, TListItem*)> TListView::DefaultCompare(LPARAM lParam)
{
    return [this, lParam](TListItem* a, TListItem* b) {
        if (OnCompare) {
            // A handler that leaves result untouched makes the two items equal. Without a handler,
            // captions are compared without regard to case.
            int result = 0;
            OnCompare(this, a, b, static_cast<int>(lParam), result);
            return result;
        }
        return AnsiCompareText(a->Caption(), b->Caption());
    };
}

bool TListView::AlphaSort()
{
    return CustomSort(nullptr, 0);
}

bool TListView::CustomSort(PFNLVCOMPARE SortProc, LPARAM lParam)
{
    // Owner-data rows are in the order the program supplies them, so there is nothing here to
    // sort.
    if (ownerData_) {
        return false;
    }
    if (SortProc) {
        return SortBy([&](TListItem* a, TListItem* b) {
            return SortProc(reinterpret_cast<LPARAM>(a), reinterpret_cast<LPARAM>(b), lParam);
        });
    }
    return SortBy(DefaultCompare(lParam));
}

bool TListView::SortBy(const std::function<int(TListItem*, TListItem*)>& Compare)
{
    // Returns false when asked to sort from within a sort, as the list is being rearranged at that
    // moment.
    if (sorting_) {
        return false;
    }
    sorting_ = true;
    TListItem* focused = ItemFocused();
    auto& items = items_->items_;
    // Equal items keep their order, so sorting by one column and then by another leaves the first
    // order within equal values. Compare must give a consistent order, as the standard sort
    // requires.
    std::stable_sort(items.begin(), items.end(),
                     [&](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
                         return Compare(a.get(), b.get()) < 0;
                     });
    items_->Renumber(0);
    focusIndex_ = focused ? focused->index_ : -1;
    sorting_ = false;
    Invalidate();
    return true;
}

void TListView::UpdateItems(int /*FirstIndex*/, int /*LastIndex*/)
{
    Invalidate();
}

void TListView::FontChanged()
{
    TCustomControl::FontChanged();
    rowHeight_ = 0;
    ItemsChanged();
}

// The height is measured once and kept until something sets rowHeight_ to 0. A text height of 15
// gives 19; 16-pixel images need 17 and leave it at 19, while 32-pixel images make it 33. It is
// above zero, so the row calculations can divide by it.
int TListView::RowHeight() const
{
    if (rowHeight_ == 0) {
        EnsureApplication();
        textHeight_ = QFontMetrics(ToQFont(*Font())).height();
        int h = textHeight_ + 4;
        if (smallImages_) {
            h = std::max(h, smallImages_->Height() + 1);
        }
        if (checkboxes_ || stateImages_) {
            h = std::max(h, stateImages_ ? stateImages_->Height() + 1 : kCheckWidth);
        }
        rowHeight_ = h;
    }
    return rowHeight_;
}

int TListView::HeaderHeight() const
{
    if (viewStyle_ != vsReport || !showColumnHeaders_) {
        return 0;
    }
    // Called for its side effect: it fills textHeight_ if the cache is out of date. With a text
    // height of 15 the header is 20 high.
    RowHeight();
    return std::max(18, textHeight_ + 5);
}

// Works out the width inside the frame from the control's size, less a vertical scroll bar when
// the rows do not fit. It must not take the horizontal bar into account through ClientHeight,
// because ClientHeight calls this method and the two would call each other without end.
int TListView::ClientWidth() const
{
    ViewWidget* w = ListViewAccess::Widget(this);
    int width = Width() - 2 * w->frameWidth();
    int rowsHeight = Height() - 2 * w->frameWidth() - HeaderHeight();
    if (CountRows() * RowHeight() > rowsHeight) {
        width -= w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    }
    return std::max(0, width);
}

int TListView::ClientHeight() const
{
    ViewWidget* w = ListViewAccess::Widget(this);
    int height = Height() - 2 * w->frameWidth();
    if (viewStyle_ == vsReport && TotalColumnWidth() > ClientWidth()) {
        height -= w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    }
    return std::max(0, height);
}

void TListView::Invalidate()
{
    TCustomControl::Invalidate();
    // The rows are painted on the scroll area's viewport, a widget of its own, which has to be
    // asked for its own repaint.
    ListViewAccess::Widget(this)->viewport()->update();
}

void TListView::BoundsChanged(bool SizeChanged)
{
    TCustomControl::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        UpdateScrollBars();
    }
}

int TListView::ColumnWidth(int Column) const
{
    if (viewStyle_ != vsReport) {
        // Outside report style there is one column, as wide as the client area.
        return std::max(0, ClientWidth());
    }
    const auto& all = columns_->columns_;
    if (Column < 0 || Column >= static_cast<int>(all.size())) {
        // A report without columns still shows captions, so column 0 then takes the whole width;
        // other missing columns are 0 wide.
        return Column == 0 && all.empty() ? ClientWidth() : 0;
    }
    const TListColumn* c = all[static_cast<size_t>(Column)].get();
    if (!c->autoSize_ && c->width_ != -1) {
        return c->width_;
    }
    // Auto-sized columns share what the fixed ones leave of the client width.
    int fixed = 0, shared = 0;
    for (const auto& other : all) {
        if (!other->autoSize_ && other->width_ != -1) {
            fixed += other->width_;
        } else {
            ++shared;
        }
    }
    ViewWidget* w = ListViewAccess::Widget(this);
    int width = Width() - 2 * w->frameWidth();
    if (CountRows() * RowHeight() > Height() - 2 * w->frameWidth() - HeaderHeight()) {
        width -= w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    }
    // With 232 pixels inside, fixed columns of 100 and two sharing ones, each gets 66. When the
    // fixed columns take more than there is, the share is negative and the minimum width applies.
    // The division drops a remainder, which stays unused at the right.
    return std::max(c->minWidth_, (width - fixed) / std::max(1, shared));
}

int TListView::ColumnLeft(int Column) const
{
    int x = 0;
    for (int i = 0; i < Column; ++i) {
        x += ColumnWidth(i);
    }
    // Control coordinates: the result is negative for a column scrolled off to the left.
    return x - ListViewAccess::Widget(this)->horizontalScrollBar()->value();
}

int TListView::TotalColumnWidth() const
{
    if (viewStyle_ != vsReport) {
        return 0;
    }
    int total = 0;
    for (int i = 0; i < columns_->Count(); ++i) {
        total += ColumnWidth(i);
    }
    return total;
}

TRect TListView::RowRect(int Index) const
{
    ViewWidget* w = ListViewAccess::Widget(this);
    // The vertical scroll bar counts rows, not pixels. With a header of 20, rows of 19 and a
    // scroll value of 3, row 5 starts at 20 + 2 * 19 = 58. The result may lie outside the visible
    // area, so callers that draw must test it.
    int top = HeaderHeight() + (Index - w->verticalScrollBar()->value()) * RowHeight();
    int left = -w->horizontalScrollBar()->value();
    int right =
        viewStyle_ == vsReport && columns_->Count() > 0 ? left + TotalColumnWidth() : left + ClientWidth();
    return TRect(left, top, right, top + RowHeight());
}

int TListView::RowAt(int Y) const
{
    int header = HeaderHeight();
    if (Y < header) {
        return -1;
    }
    // The reverse of RowRect: with the same numbers Y 58 gives 38 / 19 + 3 = 5. The header is
    // ruled out first, since a small negative difference would divide to 0 and name the top row.
    int row = (Y - header) / RowHeight() + ListViewAccess::Widget(this)->verticalScrollBar()->value();
    return row < CountRows() ? row : -1;
}

void TListView::UpdateScrollBars()
{
    ViewWidget* w = ListViewAccess::Widget(this);
    int rows = std::max(1, (ClientHeight() - HeaderHeight()) / RowHeight());
    QScrollBar* v = w->verticalScrollBar();
    // The last value puts the final row at the bottom: 10 rows with room for 6 give 0..4. At least
    // one row counts as shown, even when the control is too low for it.
    v->setRange(0, std::max(0, CountRows() - rows));
    v->setPageStep(rows);
    v->setSingleStep(1);
    QScrollBar* h = w->horizontalScrollBar();
    h->setRange(0, std::max(0, TotalColumnWidth() - ClientWidth()));
    h->setPageStep(std::max(1, ClientWidth()));
    h->setSingleStep(8);
}

TListItem* TListView::TopItem() const
{
    int top = ListViewAccess::Widget(this)->verticalScrollBar()->value();
    return top < CountRows() ? items_->Item(top) : nullptr;
}

int TListView::VisibleRowCount() const
{
    return std::max(0, (ClientHeight() - HeaderHeight()) / RowHeight());
}

void TListView::Scroll(int DX, int DY)
{
    ViewWidget* w = ListViewAccess::Widget(this);
    UpdateScrollBars();
    QScrollBar* v = w->verticalScrollBar();
    // DY is in pixels but the bar moves by whole rows. With rows of 19, -40 moves two rows up, and
    // a small step such as 5 still moves one row, so that repeated small scrolls do not stand
    // still.
    int rows = DY / RowHeight();
    if (DY != 0 && rows == 0) {
        rows = DY > 0 ? 1 : -1;
    }
    v->setValue(v->value() + rows);
    w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->value() + DX);
    Invalidate();
}

void TListView::EnsureVisible(int Index, bool PartialOK)
{
    if (Index < 0 || Index >= CountRows()) {
        return;
    }
    // The ranges are refreshed first, because rows added since the last layout could lie beyond
    // the old maximum and the bar would cut the new value off.
    UpdateScrollBars();
    QScrollBar* v = ListViewAccess::Widget(this)->verticalScrollBar();
    int top = v->value();
    int rowsArea = ClientHeight() - HeaderHeight();
    int full = std::max(1, rowsArea / RowHeight());
    // With 130 pixels for rows of 19, six rows fit and 16 pixels are left, so with top 0 row 6 is
    // partly shown. PartialOK then leaves the view alone; otherwise the top becomes 6 - 6 + 1 = 1
    // and row 6 is the last full one.
    bool partlyShown = Index == top + full && rowsArea % RowHeight() != 0;
    if (Index < top) {
        v->setValue(Index);
    } else if (Index >= top + full && !(PartialOK && partlyShown)) {
        v->setValue(Index - full + 1);
    }
    Invalidate();
}

TListItem* TListView::GetItemAt(int X, int Y) const
{
    int row = RowAt(Y);
    if (row < 0 || X < 0 || X >= ClientWidth()) {
        return nullptr;
    }
    TRect r = RowRect(row);
    // In report style without RowSelect only the first column belongs to the item, so a click on a
    // sub-item counts as a click on empty space.
    int right = rowSelect_ || viewStyle_ != vsReport ? r.right : r.left + ColumnWidth(0);
    return X >= r.left && X < right ? items_->Item(row) : nullptr;
}

THitTests TListView::GetHitTestInfoAt(int X, int Y) const
{
    THitTests result = Platform::HitTestsOutside(this, X, Y);
    if (!result.Empty()) {
        return result;
    }
    int row = RowAt(Y);
    if (row < 0) {
        return result << htNowhere;
    }
    TListItem* item = items_->Item(row);
    TRect r = RowRect(row);
    TRect icon = item->DisplayRect(drIcon);
    TRect label = item->DisplayRect(drLabel);
    // For an item without a state image the icon starts at r.left + 2, which makes this range
    // empty, and the point falls to the icon or label tests.
    if ((checkboxes_ || stateImages_) && X >= r.left + 2 && X < icon.left) {
        result << htOnStateIcon;
    } else if (X >= icon.left && X < icon.right) {
        result << htOnIcon;
    } else if (X >= label.left && X < label.right) {
        result << htOnLabel;
    } else if (rowSelect_ && X >= r.left && X < r.right) {
        result << htOnItem;
    } else {
        result << htNowhere;
    }
    return result;
}

TListItem* TListView::FindCaption(int StartIndex, const UnicodeString& Value, bool Partial, bool Inclusive,
                                  bool Wrap) const
{
    int count = CountRows();
    if (count == 0) {
        return nullptr;
    }
    // A StartIndex of -1 without Inclusive starts at row 0. With 10 rows, StartIndex 4, not
    // inclusive and Wrap on, rows 5..9 are tried first and then 0..4, so the start row itself
    // comes last.
    int start = Inclusive ? StartIndex : StartIndex + 1;
    if (start < 0) {
        start = 0;
    }
    auto matches = [&](int i) {
        UnicodeString caption = items_->Item(i)->Caption();
        if (Partial) {
            // SubString counts from 1. The length test keeps a caption shorter than Value from
            // being compared.
            return caption.Length() >= Value.Length() &&
                   AnsiCompareText(caption.SubString(1, Value.Length()), Value) == 0;
        }
        return AnsiCompareText(caption, Value) == 0;
    };
    for (int i = start; i < count; ++i) {
        if (matches(i)) {
            return items_->Item(i);
        }
    }
    if (Wrap) {
        for (int i = 0; i < std::min(start, count); ++i) {
            if (matches(i)) {
                return items_->Item(i);
            }
        }
    }
    return nullptr;
}

TListItem* TListView::FindData(int StartIndex, void* Value, bool Inclusive, bool Wrap) const
{
    int count = CountRows();
    int start = std::max(0, Inclusive ? StartIndex : StartIndex + 1);
    for (int i = start; i < count; ++i) {
        if (items_->Item(i)->Data() == Value) {
            return items_->Item(i);
        }
    }
    for (int i = 0; Wrap && i < std::min(start, count); ++i) {
        if (items_->Item(i)->Data() == Value) {
            return items_->Item(i);
        }
    }
    return nullptr;
}

void TListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (CanFocus()) {
        SetFocus();
    }
    int header = HeaderHeight();
    if (Y < header) {
        if (Button == mbLeft && columnClick_ && OnColumnClick) {
            // A header click finds its column by the same left edges the header is painted with,
            // and stops at the first hit. It never changes the selection.
            for (int c = 0; c < columns_->Count(); ++c) {
                int left = ColumnLeft(c);
                if (X >= left && X < left + ColumnWidth(c)) {
                    OnColumnClick(this, columns_->Items(c));
                    break;
                }
            }
        }
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    TListItem* item = GetItemAt(X, Y);
    // The row number is taken now, since with owner data the calls below refill the item for other
    // rows.
    int row = item ? item->Index() : -1;
    if (Button == mbLeft && item && (checkboxes_) && GetHitTestInfoAt(X, Y).Contains(htOnStateIcon)) {
        item->SetChecked(!item->Checked());
    }
    // A right click on a row that is already selected keeps the selection, so that a menu can act
    // on several rows; on an unselected row it selects like a left click.
    if (Button == mbLeft || (Button == mbRight && item && !item->Selected())) {
        if (row < 0) {
            // A click on empty space clears the selection, except with Ctrl in a multi-selection
            // list, where the user may be about to add rows.
            if (!multiSelect_ || !Shift.Contains(ssCtrl)) {
                ClearSelection();
            }
        } else if (multiSelect_ && Shift.Contains(ssCtrl)) {
            SetFocusIndex(row);
            items_->Item(row)->SetSelected(!RowSelected(row));
            anchorIndex_ = row;
        } else if (multiSelect_ && Shift.Contains(ssShift) && anchorIndex_ >= 0) {
            // The anchor stays where it is, so the range can be redrawn from it: with anchor 2,
            // Shift-click on 5 selects 2..5, and a following Shift-click on 1 selects 1..2. Only
            // rows whose state differs get events.
            int from = std::min(anchorIndex_, row), to = std::max(anchorIndex_, row);
            for (int i = 0; i < CountRows(); ++i) {
                bool want = i >= from && i <= to;
                if (RowSelected(i) != want) {
                    items_->Item(i)->SetSelected(want);
                }
            }
            SetFocusIndex(row);
        } else {
            SelectOnly(row);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

bool TListView::WantsKey(WORD Key) const
{
    return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_HOME ||
           Key == VK_END || Key == VK_PRIOR || Key == VK_NEXT;
}

void TListView::KeyDown(WORD& Key, TShiftState Shift)
{
    // The inherited handling goes first, and a handler that sets Key to 0 keeps the list from
    // acting on the key.
    TCustomControl::KeyDown(Key, Shift);
    int count = CountRows();
    if (Key == 0 || count == 0) {
        return;
    }
    // Movement starts from the focused row, or from the first selected one when no row has the
    // focus.
    int from = focusIndex_ >= 0 ? focusIndex_ : ItemIndex();
    // A page is one row less than fits, so the last row seen stays in view after Page Down.
    int page = std::max(1, VisibleRowCount() - 1);
    int to = -2;
    switch (Key) {
    case VK_UP:
        to = std::max(0, from - 1);
        break;
    case VK_DOWN:
        to = std::min(count - 1, from + 1);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = count - 1;
        break;
    case VK_PRIOR:
        to = std::max(0, from - page);
        break;
    case VK_NEXT:
        to = std::min(count - 1, std::max(0, from) + page);
        break;
    case VK_SPACE:
        if (checkboxes_ && from >= 0) {
            TListItem* item = items_->Item(from);
            item->SetChecked(!item->Checked());
        }
        return;
    case 'A':
        if (Shift.Contains(ssCtrl)) {
            SelectAll();
        }
        return;
    default:
        return;
    }
    if (from < 0 && (Key == VK_UP || Key == VK_DOWN)) {
        to = 0;
    }
    SelectOnly(to);
    EnsureVisible(to, false);
}

// ---------------------------------------------------------------------------------------------
// Painting

void ListViewAccess::Paint(TListView* view, QPainter& painter, const QRect& area)
{
    ViewWidget* w = Widget(view);
    QRect whole = w->viewport()->rect();
    PaintView(view, painter, area, whole, [&] {
        int header = view->HeaderHeight();
        int rowHeight = view->RowHeight();
        int top = w->verticalScrollBar()->value();
        int count = view->CountRows();
        // Only rows touched by the area are painted. With a header of 20, rows of 19, top 3 and an
        // area starting at 60, the first is 3 + 40 / 19 = 5. An area within the header can still
        // give the top row here; PaintItem then drops it by its clip test.
        int first = top + std::max(0, (area.top() - header) / rowHeight);
        int last = std::min(count - 1, top + (area.bottom() - header) / rowHeight);
        TRect clip(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
        bool focused = w->hasFocus();
        for (int i = first; i <= last; ++i) {
            PaintItem(view, painter, i, clip, focused);
        }
        // The header comes after the rows, so it covers anything drawn into its strip.
        if (header > 0 && area.top() < header) {
            PaintHeader(view, painter, whole.width());
        }
    });
}

void ListViewAccess::PaintHeader(TListView* view, QPainter& painter, int width)
{
    ViewWidget* w = Widget(view);
    QStyle* style = w->style();
    int height = view->HeaderHeight();
    painter.save();
    painter.setFont(ToQFont(*view->Font()));
    int x = view->ColumnLeft(0);
    int count = view->Columns()->Count();
    // The extra pass, with c equal to count, draws an empty section from the last column to the
    // right edge. Columns of zero width are skipped, and the loop ends once the right edge is
    // reached.
    for (int c = 0; c <= count; ++c) {
        QStyleOptionHeader option;
        option.initFrom(w);
        option.state |= QStyle::State_Raised | QStyle::State_Horizontal | QStyle::State_Enabled;
        option.orientation = Qt::Horizontal;
        int cw = c < count ? view->ColumnWidth(c) : std::max(0, width - x);
        if (cw <= 0) {
            continue;
        }
        option.rect = QRect(x, 0, cw, height);
        option.section = c;
        if (c < count) {
            TListColumn* column = view->Columns()->Items(c);
            const UnicodeString& text = column->caption_;
            option.text = QString::fromUtf16(text.c_str(), text.Length());
            option.textAlignment = Qt::AlignVCenter | (column->Alignment() == taRightJustify ? Qt::AlignRight
                                                       : column->Alignment() == taCenter ? Qt::AlignHCenter
                                                                                         : Qt::AlignLeft);
        }
        style->drawControl(QStyle::CE_Header, &option, &painter, w);
        x += cw;
        if (x >= width) {
            break;
        }
    }
    painter.restore();
}

// Paints one row in a fixed order: the item's pre-paint events, then each cell with its own
// events, the focus frame, and the item's post-paint event. A handler that clears defaultDraw has
// taken over the row, and nothing more is done for it, not even the post-paint event.
void ListViewAccess::PaintItem(TListView* view, QPainter& painter, int index, const TRect& clip, bool focused)
{
    TListItem* item = view->Items()->Item(index);
    TRect row = view->RowRect(index);
    if (row.bottom <= clip.top || row.top >= clip.bottom) {
        return;
    }
    TCanvas* canvas = view->Canvas();
    bool selected = view->RowSelected(index);
    // Without the keyboard focus the selection shows only when HideSelection is off. state has
    // cdsSelected either way, so handlers learn the true state.
    bool showSelection = selected && (focused || !view->HideSelection());
    TCustomDrawState state;
    if (selected) {
        state << cdsSelected;
    }
    if (view->focusIndex_ == index) {
        state << cdsFocused;
    }
    if (view->RowChecked(index)) {
        state << cdsChecked;
    }
    if (!view->Enabled()) {
        state << cdsDisabled;
    }
    // The canvas as the row is drawn: the control's font and colours.
    auto prepare = [&] {
        canvas->Font()->Assign(view->Font());
        canvas->Brush()->SetColor(view->Color());
        canvas->Brush()->SetStyle(bsSolid);
    };
    prepare();
    bool defaultDraw = true;
    GuardEvent([&] {
        if (view->OnCustomDrawItem) {
            view->OnCustomDrawItem(view, item, state, defaultDraw);
        }
        if (defaultDraw && view->OnAdvancedCustomDrawItem) {
            view->OnAdvancedCustomDrawItem(view, item, state, cdPrePaint, defaultDraw);
        }
    });
    if (!defaultDraw) {
        return;
    }
    // What the item's handler left in the canvas is the starting point of every cell.
    TFont itemFont;
    itemFont.Assign(canvas->Font());
    TColor itemBrush = canvas->Brush()->Color();
    bool report = view->ViewStyle() == vsReport;
    int columns = report ? std::max(1, view->Columns()->Count()) : 1;
    bool subItemEvents = report && (view->OnCustomDrawSubItem || view->OnAdvancedCustomDrawSubItem);
    for (int c = 0; c < columns; ++c) {
        int left = report ? view->ColumnLeft(c) : row.left;
        TRect cell(left, row.top, report ? left + view->ColumnWidth(c) : row.right, row.bottom);
        if (cell.right <= clip.left || cell.left >= clip.right) {
            continue;
        }
        bool cellDraw = true;
        if (subItemEvents) {
            // Each cell starts again from the item's font and colour, so what a handler sets for
            // one sub-item does not run on into the next.
            canvas->Font()->Assign(&itemFont);
            canvas->Brush()->SetColor(itemBrush);
            GuardEvent([&] {
                if (view->OnCustomDrawSubItem) {
                    view->OnCustomDrawSubItem(view, item, c, state, cellDraw);
                }
                if (cellDraw && view->OnAdvancedCustomDrawSubItem) {
                    view->OnAdvancedCustomDrawSubItem(view, item, c, state, cdPrePaint, cellDraw);
                }
            });
        }
        if (cellDraw) {
            // Without RowSelect only the first column is highlighted.
            bool highlight = showSelection && (view->RowSelect() || c == 0);
            DrawCell(view, painter, item, c, cell, highlight);
            if (view->GridLines()) {
                painter.setPen(ToQColor(clBtnFace));
                painter.drawLine(cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
                painter.drawLine(cell.right - 1, cell.top, cell.right - 1, cell.bottom - 1);
            }
            if (view->OnAdvancedCustomDrawSubItem && report) {
                GuardEvent(
                    [&] { view->OnAdvancedCustomDrawSubItem(view, item, c, state, cdPostPaint, cellDraw); });
            }
        }
    }
    if (view->focusIndex_ == index && focused) {
        TRect r = item->DisplayRect(drSelectBounds);
        painter.save();
        QPen pen(ToQColor(clWindowText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
        painter.restore();
    }
    if (view->OnAdvancedCustomDrawItem) {
        // Sub-item handlers may have left other fonts or colours, so the control's own are put
        // back before the post-paint event.
        prepare();
        GuardEvent([&] { view->OnAdvancedCustomDrawItem(view, item, state, cdPostPaint, defaultDraw); });
    }
}

void ListViewAccess::DrawCell(TListView* view, QPainter& painter, TListItem* item, int column,
                              const TRect& cell, bool highlight)
{
    TCanvas* canvas = view->Canvas();
    painter.save();
    // Intersecting keeps the clip already set for this paint, so a cell's long text or image can
    // reach neither its neighbours nor beyond the area being painted.
    painter.setClipRect(QRect(cell.left, cell.top, cell.Width(), cell.Height()), Qt::IntersectClip);
    TColor brush = canvas->Brush()->Color();
    TColor text = canvas->Font()->Color();
    if (highlight) {
        bool focused = Widget(view)->hasFocus();
        brush = focused ? clHighlight : clBtnFace;
        text = focused ? clHighlightText : clWindowText;
    }
    if (!view->Enabled()) {
        text = clGrayText;
    }
    int x = cell.left;
    if (column == 0) {
        TRect row = item->DisplayRect(drBounds);
        TRect icon = item->DisplayRect(drIcon);
        TRect label = item->DisplayRect(drLabel);
        // A brush colour that differs from the control's comes from a draw handler and fills the
        // whole cell. The highlight is filled later, from the label on, so that it does not lie
        // under the check box and icon.
        if (brush != view->Color() && !highlight) {
            painter.fillRect(QRect(cell.left, cell.top, cell.Width(), cell.Height()), ToQColor(brush));
        }
        if (view->Checkboxes()) {
            QStyleOptionButton option;
            option.initFrom(Widget(view));
            int size = 13;
            // The 13-pixel box is centred in the 16-pixel state area: (16 - 13) / 2 = 1, so it
            // starts at row.left + 3. When check boxes are on, state images are not drawn, as both
            // use the same place.
            option.rect = QRect(row.left + 2 + (kCheckWidth - size) / 2, row.top + (row.Height() - size) / 2,
                                size, size);
            option.state = QStyle::State_Enabled | (item->Checked() ? QStyle::State_On : QStyle::State_Off);
            Widget(view)->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter,
                                                 Widget(view));
        } else if (view->StateImages() && item->StateIndex() >= 0) {
            view->StateImages()->Draw(canvas, row.left + 2,
                                      row.top + (row.Height() - view->StateImages()->Height()) / 2,
                                      item->StateIndex(), view->Enabled());
        }
        if (view->SmallImages() && item->ImageIndex() >= 0) {
            TCustomImageList* images = view->SmallImages();
            images->Draw(canvas, icon.left, icon.top + (icon.Height() - images->Height()) / 2,
                         item->ImageIndex(), view->Enabled());
        }
        x = label.left;
        if (highlight) {
            TRect fill = view->RowSelect() ? TRect(x, cell.top, cell.right, cell.bottom) : label;
            if (!view->RowSelect()) {
                // Without whole-row selection only the caption's width is highlighted.
                QFontMetrics fm(ToQFont(*canvas->Font()));
                const UnicodeString& c = item->caption_;
                int tw = fm.horizontalAdvance(QString::fromUtf16(c.c_str(), c.Length())) + 4;
                // The extra 4 pixels are the text's padding of 2 on either side; a caption wider
                // than the column stops at the label's edge.
                fill.right = std::min(label.right, label.left + tw);
            }
            painter.fillRect(QRect(fill.left, fill.top, fill.Width(), fill.Height()), ToQColor(brush));
        }
    } else if (brush != view->Color() || highlight) {
        painter.fillRect(QRect(cell.left, cell.top, cell.Width(), cell.Height()), ToQColor(brush));
    }
    const UnicodeString empty;
    const UnicodeString* s = &empty;
    if (column == 0) {
        s = &item->caption_;
    } else if (column - 1 < item->SubItems()->Count()) {
        s = nullptr;
    }
    UnicodeString sub;
    if (!s) {
        sub = item->SubItems()->Strings(column - 1);
        s = &sub;
    }
    if (!s->IsEmpty()) {
        QFont font = ToQFont(*canvas->Font());
        painter.setFont(font);
        painter.setPen(ToQColor(text));
        QFontMetrics fm(font);
        int pad = column == 0 ? 2 : 6;
        // In column 0 x is the label's left edge, so with x 36, a right edge of 100 and a pad of 2
        // the text gets 60 pixels from 38 on. The width is held at 0 for a narrow column, and the
        // text is shortened to it before it is aligned.
        QRect textRect(x + pad, cell.top, std::max(0, cell.right - x - 2 * pad), cell.Height());
        QString q =
            fm.elidedText(QString::fromUtf16(s->c_str(), s->Length()), Qt::ElideRight, textRect.width());
        Qt::Alignment align = Qt::AlignLeft;
        if (column < view->Columns()->Count() && view->ViewStyle() == vsReport) {
            TAlignment a = view->Columns()->Items(column)->Alignment();
            align = a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
        }
        Gdi::NoteTextRun(&painter,
                         QStyle::alignedRect(Qt::LeftToRight, align | Qt::AlignVCenter,
                                             QSize(fm.horizontalAdvance(q), fm.height()), textRect),
                         ToQColor(text), q);
        painter.drawText(textRect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), q);
    }
    painter.restore();
}
