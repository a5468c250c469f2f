/*
 * Lays out owned items as a scrolling grid when vertical or as one scrolling row when horizontal,
 * and handles their selection, hit testing and painting. UpdateLayout settles item size, gaps and
 * scroll bar together, then reports a changed size through ItemSizeChanged. Item rectangles are
 * not stored: painting and hit tests walk the list with FirstRect and NextRect, which read the
 * scroll position and FClientArea, so FClientArea must be refreshed before a walk. Selection
 * changes travel from the item's SetSelected to the owner's ItemNotify, which enforces single
 * selection and fires OnSelectItem.
 */
#include "widgets/controls/Jexlistviewer.h"

#include "foundation/DrawingHelpers.h"
#include "foundation/TJEXThumbnailBrowserData.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>

namespace {

// Inverted rectangles count as empty too; GetClientRect can yield one when the margins exceed the
// control's size.
bool HasArea(const TRect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

} // namespace

// ---- TJEXListItem ------------------------------------------------------------------------------

TJEXListItem::TJEXListItem(TJEXListViewer* AOwner) : FOwner(AOwner) {}

TJEXListItem::~TJEXListItem() = default;

void TJEXListItem::SetSelected(bool Value)
{
    // No notice for an unchanged value. This also ends the recursion when ItemNotify clears the
    // other items through this method.
    if (Value == FSelected) {
        return;
    }
    FSelected = Value;
    if (FOwner) {
        // Kind 0 returns nothing through these two, so their values are dropped.
        int a = 0, b = 0;
        FOwner->ItemNotify(this, 0, a, b);
    }
}

// ---- TJEXListViewer ----------------------------------------------------------------------------

TJEXListViewer::TJEXListViewer(TComponent* AOwner) : TspSkinCustomControl(AOwner)
{
    SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks});
    SetTabStop(true);
    FScrollBar = new TspSkinScrollBar(this);
    FScrollBar->SetMin(0);
    FScrollBar->SetSmallChange(10);
    FScrollBar->SetLargeChange(100);
    FScrollBar->SetVisible(false);
    FScrollBar->SetParent(this);
    // Scrolling needs a repaint and no relayout, because item rectangles are derived from the
    // bar's position each time they are walked.
    FScrollBar->OnChange = [this](TObject*) {
        Invalidate();
        if (OnScroll) {
            OnScroll(this);
        }
    };
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this](TObject*) { TimerTick(); });
}

void TJEXListViewer::CreateParams(TCreateParams& Params)
{
    TspSkinCustomControl::CreateParams(Params);
    // Keeps the control's painting from drawing over the scroll bar and the big buttons, which are
    // child windows.
    Params.Style |= WS_CLIPCHILDREN;
}

void TJEXListViewer::CreateWnd()
{
    TspSkinCustomControl::CreateWnd();
    Resize();
}

TJEXListViewer::~TJEXListViewer()
{
    // Each DeleteItem below lays the list out again, so the settings are first reduced to the
    // plain vertical case. The orientation field is set directly to avoid a Resize.
    SaveAspect = false;
    FAutoSize = astNone;
    FOrientation = Vertical;
    // The relayouts may move the bar, which must not reach OnScroll while the control is being
    // destroyed.
    FScrollBar->OnChange = nullptr;
    FTimer->SetEnabled(false);
    while (!FItems.empty()) {
        DeleteItem(Count() - 1);
    }
}

TJEXListItem* TJEXListViewer::Item(int Index) const
{
    // Out-of-range indexes give null, which DeleteItem relies on for its own check.
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

TJEXListItem* TJEXListViewer::CreateItem()
{
    return new TJEXListItem(this);
}

// Keeps FIndex equal to the position in FItems. It has to run after an insertion or removal,
// because MakeItemVisible computes the row from the index.
void TJEXListViewer::Renumber()
{
    for (int i = 0; i < Count(); ++i) {
        FItems[static_cast<size_t>(i)]->FIndex = i;
    }
}

void TJEXListViewer::SetCount(int Value)
{
    // A negative count empties the list. Items are added and removed at the end, so those that
    // stay keep their indexes.
    Value = std::max(0, Value);
    while (Count() < Value) {
        AddItem(Count());
    }
    while (Count() > Value) {
        DeleteItem(Count() - 1);
    }
}

TJEXListItem* TJEXListViewer::AddItem(int Index)
{
    // Virtual, so a derived view supplies its own item type. The list keeps ownership of the
    // returned item.
    TJEXListItem* item = CreateItem();
    InsertItem(Index, item);
    return item;
}

// Takes the item over: DeleteItem or the destructor deletes it later. An index outside the list
// appends, and null is ignored.
void TJEXListViewer::InsertItem(int Index, TJEXListItem* AItem)
{
    if (!AItem) {
        return;
    }
    if (Index < 0 || Index >= Count()) {
        FItems.push_back(AItem);
    } else {
        FItems.insert(FItems.begin() + Index, AItem);
    }
    AItem->FOwner = this;
    // Set directly, so an item that arrives selected neither fires OnSelectItem nor breaks single
    // selection.
    AItem->FSelected = false;
    Renumber();
    RelayoutWidth();
}

void TJEXListViewer::DeleteItem(int Index)
{
    TJEXListItem* item = Item(Index);
    if (!item) {
        return;
    }
    // The hot and focus pointers must be cleared before the delete, or they would point to freed
    // memory.
    if (FHotItem == item) {
        FHotItem = nullptr;
    }
    if (FFocusItem == item) {
        FFocusItem = nullptr;
    }
    FItems.erase(FItems.begin() + Index);
    delete item;
    Renumber();
    RelayoutWidth();
}

int TJEXListViewer::SelectedCount() const
{
    return static_cast<int>(
        std::count_if(FItems.begin(), FItems.end(), [](auto* i) { return i->Selected(); }));
}

// N counts selected items from 0, and the short circuit lowers it at selected items alone. With
// items 0, 3 and 5 selected, N = 1 returns item 3; a negative or too large N returns null.
TJEXListItem* TJEXListViewer::GetSelected(int N) const
{
    for (TJEXListItem* item : FItems) {
        if (item->Selected() && N-- == 0) {
            return item;
        }
    }
    return nullptr;
}

// Without FMultySelect each newly selected item deselects the one before it through ItemNotify, so
// the last item ends up selected.
void TJEXListViewer::SelectAll()
{
    for (TJEXListItem* item : FItems) {
        item->SetSelected(true);
    }
}

// With Fire the items report their change through OnSelectItem; without it the flags are cleared
// silently. The loop walks FItems directly, so a handler must not add or delete items meanwhile.
void TJEXListViewer::ClearSelection(bool Fire, TJEXListItem* Except)
{
    for (TJEXListItem* item : FItems) {
        if (item == Except || !item->Selected()) {
            continue;
        }
        if (Fire) {
            item->SetSelected(false);
        } else {
            item->FSelected = false;
        }
    }
    Invalidate();
}

void TJEXListViewer::SelectRange(int A, int B)
{
    // The ends may come in either order and may lie outside the list: 7 and -2 on five items
    // select 0 to 4.
    if (A > B) {
        std::swap(A, B);
    }
    for (int i = std::max(0, A); i <= B && i < Count(); ++i) {
        Item(i)->SetSelected(true);
    }
}

void TJEXListViewer::ItemNotify(TJEXListItem* AItem, int Kind, int&, int&)
{
    if (Kind != 0 || !AItem) {
        return;
    }
    // The others are cleared first, so their deselect events arrive before the new item's select
    // event.
    if (!FMultySelect && AItem->Selected()) {
        ClearSelection(true, AItem);
    }
    if (OnSelectItem) {
        OnSelectItem(this, AItem, AItem->Selected());
    }
    Invalidate();
}

// ---- geometry -----------------------------------------------------------------------------------

int TJEXListViewer::ScrollPos() const
{
    // A hidden bar counts as unscrolled whatever position it holds.
    return FScrollBar->Visible() ? FScrollBar->Position() : 0;
}

// The area left for items after the scroll bar, the skin's frame and the big buttons are taken
// off.
TRect TJEXListViewer::GetClientRect()
{
    const bool bar = FScrollBar->Visible();
    TRect r(0, 0, Width(), Height());
    if (FOrientation == Vertical && bar) {
        r.right = FScrollBar->Left();
    } else if (FOrientation == Horizontal && bar) {
        r.bottom = FScrollBar->Top();
    }
    // The frame keeps its skin size: with a skin rectangle 100 wide, RBPt.x = 94 and a control 300
    // wide, the right edge is 294. On the side where the bar stands, the bar's edge stays in force
    // instead.
    if (Skinned() && Picture) {
        const int pw = SkinRect.Width();
        const int ph = SkinRect.Height();
        r.left = LTPt.x;
        r.top = LTPt.y;
        if (!(FOrientation == Vertical && bar)) {
            r.right = Width() - (pw - RBPt.x);
        }
        if (!(FOrientation == Horizontal && bar)) {
            r.bottom = Height() - (ph - RBPt.y);
        }
    }
    if (FOrientation == Horizontal && FBigScrollButton) {
        r.left += FButtonWidth;
        r.right -= FButtonWidth;
    }
    return r;
}

int TJEXListViewer::UpdateVerticalScroll(int W, int H, int YGap, int XGap)
{
    const int clientWidth = FClientArea.Width();
    const int clientHeight = FClientArea.Height();
    // The outer gap is counted once and each column brings one more: width 430, W = 100 and a gap
    // of 10 give 420 / 110 = 3 columns. The test avoids a division by zero, and one column is the
    // least.
    int columns = W + XGap < 1 ? 0 : (clientWidth - XGap) / (W + XGap);
    columns = std::max(1, columns);
    // Rounds up: 10 items in 3 columns take 4 rows. With H = 80 and YGap = 10 the total is 10 + 4
    // * 90 = 370.
    const int rows = (Count() + columns - 1) / columns;
    const int total = YGap + rows * (H + YGap);
    FColumns = columns;
    FRows = rows;
    if (total < clientHeight || total < 1) {
        FScrollBar->SetPosition(0);
        FScrollBar->SetVisible(false);
    } else {
        FScrollBar->SetVisible(true);
        FScrollBar->SetMax(total);
        if (FScrollBar->Position() > total - clientHeight) {
            FScrollBar->SetPosition(total - clientHeight);
        }
        FScrollBar->SetPageSize(clientHeight);
    }
    // Showing or hiding the bar changes the client width, so the area is read again for the
    // caller. The returned column count still belongs to the width before that.
    FClientArea = GetClientRect();
    return columns;
}

void TJEXListViewer::UpdateLayout(int W, int H, bool WidthLeads, int YGap, int XGap)
{
    FClientArea = GetClientRect();
    // The previous size supplies the aspect ratio and must be read before the fields are
    // overwritten.
    const int oldW = FItemWidth;
    const int oldH = FItemHeight;
    auto aspect = [&] {
        if (!SaveAspect) {
            return;
        }
        // From 100 x 80, a leading width of 150 gives H = 120, while a leading height of 40 gives
        // W = 50.
        if (WidthLeads && oldW > 0) {
            H = W * oldH / oldW;
        } else if (oldH > 0) {
            W = H * oldW / oldH;
        }
    };
    if (FOrientation == Vertical) {
        aspect();
        // This first pass settles whether the bar shows, so that the automatic sizing below works
        // with the width that is really left.
        const int columns = UpdateVerticalScroll(W, H, YGap, XGap);
        // Fewer items than one full row are not spread or widened.
        if (Count() >= columns) {
            const int clientWidth = FClientArea.Width();
            if (FAutoSize == astInterval && W > 0) {
                // Looks for the most columns whose gap reaches FMinInterval. For width 430, W =
                // 100 and a minimum of 10, k = 4 gives a gap of 6 and fails, then k = 3 gives 130
                // / 4 = 32 and is taken.
                for (int k = clientWidth / W; k >= 0; --k) {
                    XGap = (clientWidth - W * k) / (k + 1);
                    if (XGap >= FMinInterval || k == 0) {
                        break;
                    }
                }
            } else if (FAutoSize == astWidth) {
                // Shares the width left by the gaps: 430 with 3 columns and gaps of 10 gives 390 /
                // 3 = 130. The width now leads, so the next aspect step adapts the height to it.
                W = (clientWidth - XGap * (columns + 1)) / columns;
                WidthLeads = true;
            }
        }
        aspect();
        // Rows and scroll range are computed again with the final size and gap.
        UpdateVerticalScroll(W, H, YGap, XGap);
    } else {
        // A horizontal row fills the client height, so the passed H is replaced: 220 high with
        // gaps of 10 gives 200.
        auto heightFromArea = [&] {
            H = FClientArea.Height() - 2 * YGap;
            if (SaveAspect && oldH > 0) {
                W = H * oldW / oldH;
            }
        };
        heightFromArea();
        const int total = XGap + (XGap + W) * Count();
        const int clientWidth = FClientArea.Width();
        const bool scroll = clientWidth < total && total > 0;
        if (scroll) {
            FScrollBar->SetVisible(true);
            FScrollBar->SetMax(total);
            FScrollBar->SetPageSize(clientWidth);
            if (FScrollBar->Position() > total - clientWidth) {
                FScrollBar->SetPosition(total - clientWidth);
            }
        } else {
            FScrollBar->SetPosition(0);
            FScrollBar->SetVisible(false);
        }
        for (TspSkinButton* button : {FBackwardButton, FForwardButton}) {
            if (button) {
                button->SetEnabled(scroll);
            }
        }
        FClientArea = GetClientRect();
        // The bar may just have appeared or gone, which changes the height available to the row.
        heightFromArea();
    }
    const bool changed = W != FItemWidth || H != FItemHeight;
    FItemWidth = W;
    FItemHeight = H;
    FXBetweenItem = XGap;
    FYBetweenItem = YGap;
    if (FScrollBar->Visible() && FScrollBar->Position() > FScrollBar->Max() - FScrollBar->PageSize()) {
        FScrollBar->SetPosition(FScrollBar->Max() - FScrollBar->PageSize());
    }
    // Reported after the fields are stored, because an override reads the new item size from them.
    // A change of the gaps alone is not reported.
    if (changed) {
        ItemSizeChanged();
    }
    Invalidate();
}

// Coordinates are those of the surface PaintItems draws on; with a skin picture that is a layer
// starting at the client area's corner.
TRect TJEXListViewer::FirstRect()
{
    const int p = ScrollPos();
    if (FOrientation == Vertical) {
        return TRect(FXBetweenItem, FYBetweenItem - p, FXBetweenItem + FItemWidth,
                     FYBetweenItem - p + FItemHeight);
    }
    return TRect(FXBetweenItem - p, FYBetweenItem, FXBetweenItem - p + FItemWidth,
                 FClientArea.Height() - FYBetweenItem);
}

TRect TJEXListViewer::NextRect(const TRect& r)
{
    // Wraps when one more item and its closing gap would not fit: in a width of 430 with W = 100
    // and gaps of 10, an item ending at 330 needs 450 and starts a new row. This has to agree with
    // the column count in UpdateVerticalScroll, or the scroll range would not match the rows.
    if (FOrientation == Vertical && FClientArea.Width() < r.right + FItemWidth + 2 * FXBetweenItem) {
        return TRect(FXBetweenItem, r.bottom + FYBetweenItem, FXBetweenItem + FItemWidth,
                     r.bottom + FYBetweenItem + FItemHeight);
    }
    return TRect(r.right + FXBetweenItem, r.top, r.right + FXBetweenItem + FItemWidth, r.bottom);
}

TRect TJEXListViewer::ItemRect(TJEXListItem* AItem)
{
    FClientArea = GetClientRect();
    TRect r = FirstRect();
    for (TJEXListItem* item : FItems) {
        if (item == AItem) {
            return r;
        }
        r = NextRect(r);
    }
    // An item that is not in this list gets an empty rectangle.
    return TRect(0, 0, 0, 0);
}

TJEXListItem* TJEXListViewer::ItemAt(int X, int Y)
{
    FClientArea = GetClientRect();
    // With a skin picture the items are painted on a layer placed at the client area's corner, so
    // the point is moved into the layer's coordinates.
    if (Skinned() && Picture) {
        X -= FClientArea.left;
        Y -= FClientArea.top;
    }
    TRect r = FirstRect();
    for (TJEXListItem* item : FItems) {
        if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) {
            return item;
        }
        r = NextRect(r);
    }
    // Points in the gaps between items, or past the last one, hit nothing.
    return nullptr;
}

TJEXListItem* TJEXListViewer::FirstVisibleItem()
{
    if (FItems.empty()) {
        return nullptr;
    }
    if (!FScrollBar->Visible()) {
        return FItems.front();
    }
    FClientArea = GetClientRect();
    TRect r = FirstRect();
    for (TJEXListItem* item : FItems) {
        // A partly scrolled-out item still counts as visible.
        if ((FOrientation == Vertical ? r.bottom : r.right) > 0) {
            return item;
        }
        r = NextRect(r);
    }
    return nullptr;
}

void TJEXListViewer::MakeItemVisible(TJEXListItem* AItem)
{
    // Null stands for the first selected item.
    if (!AItem) {
        AItem = FirstSelected();
    }
    if (!AItem || FItems.empty() || !FScrollBar->Visible()) {
        return;
    }
    const int p = FScrollBar->Position();
    const int index = AItem->Index();
    if (FOrientation == Vertical) {
        const int columns = std::max(1, FColumns);
        // Item 7 in 3 columns is in row 2; with gaps of 10 and H = 80 its top lies at 10 + 2 * 90
        // = 190.
        const int top = FYBetweenItem + (index / columns) * (FYBetweenItem + FItemHeight);
        if (top >= FYBetweenItem + p && top + FItemHeight <= Height() + p - FYBetweenItem) {
            return;
        }
        // Scrolls just far enough: an item below the view is aligned to the bottom and one above
        // it to the top. With top 190, height 200 and p = 0 the new position is 190 + 80 + 10 -
        // 200 = 80.
        FScrollBar->SetPosition(top > p ? top + FItemHeight + FYBetweenItem - Height() : top);
    } else {
        const int left = FXBetweenItem + index * (FXBetweenItem + FItemWidth);
        const int clientWidth = FClientArea.Width();
        if (left >= p && left + FItemWidth <= clientWidth + p) {
            return;
        }
        FScrollBar->SetPosition(left > p ? left + FItemWidth - clientWidth : left);
    }
}

void TJEXListViewer::Resize()
{
    TspSkinCustomControl::Resize();
    if (!FScrollBar) {
        return;
    }
    if (FOrientation == Vertical) {
        FScrollBar->SetKind(sbVertical);
        FScrollBar->SetSkinDataName(u"vscrollbar");
        const int w = GetSystemMetrics(SM_CXVSCROLL);
        FScrollBar->SetBounds(Width() - w, 0, w, Height());
    } else {
        FScrollBar->SetKind(sbHorizontal);
        FScrollBar->SetSkinDataName(u"hscrollbar");
        const int h = GetSystemMetrics(SM_CYHSCROLL);
        if (FBigScrollButton) {
            // Direction 1 is backward and 2 forward; the image list holds their pictures at 0 and
            // 1.
            auto makeButton = [this](int Direction) {
                auto* button = new TspSkinButton(this);
                button->SetParent(this);
                button->SetImageIndex(Direction - 1);
                button->SetTabStop(false);
                button->OnMouseDown = [this, Direction](TObject*, TMouseButton Button, TShiftState, int,
                                                        int) {
                    if (Button == mbLeft) {
                        BigButtonDown(Direction);
                    }
                };
                button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { BigButtonUp(); };
                button->OnClick = [this, Direction](TObject*) { BigButtonClick(Direction); };
                return button;
            };
            if (!FBackwardButton) {
                FBackwardButton = makeButton(1);
            }
            if (!FForwardButton) {
                FForwardButton = makeButton(2);
            }
            NameBigButtons();
            FBackwardButton->SetImageList(FButtonImage);
            FForwardButton->SetImageList(FButtonImage);
            FBackwardButton->SetBounds(0, 0, FButtonWidth, Height());
            FForwardButton->SetBounds(Width() - FButtonWidth, 0, FButtonWidth, Height());
            // The bar's own arrow buttons lie under the big buttons.
            FScrollBar->SetBounds(FButtonWidth - h, Height() - h, Width() - 2 * FButtonWidth + 2 * h, h);
        } else {
            // A timer running for a held big button must stop before the buttons are deleted. The
            // null pointers afterwards make UpdateLayout and NameBigButtons skip them.
            if (FTimerPurpose == tpBigButton) {
                StopTimer();
            }
            FScrollDirection = 0;
            delete FBackwardButton;
            delete FForwardButton;
            FBackwardButton = nullptr;
            FForwardButton = nullptr;
            FScrollBar->SetBounds(0, Height() - h, Width(), h);
        }
    }
    // The bar's bounds have to be set by now, since GetClientRect takes the edge of the client
    // area from them.
    RelayoutWidth();
    Invalidate();
}

// Null when there is no skin, no entry name or an entry of another kind; callers then use their
// plain fallback.
TJEXThumbnailBrowserData* TJEXListViewer::BrowserData() const
{
    TspSkinData* skin = SkinData();
    if (!skin || SkinDataName().IsEmpty()) {
        return nullptr;
    }
    return dynamic_cast<TJEXThumbnailBrowserData*>(skin->GetControlByName(SkinDataName()));
}

void TJEXListViewer::NameBigButtons()
{
    TJEXThumbnailBrowserData* data = BrowserData();
    if (FBackwardButton) {
        FBackwardButton->SetSkinDataName(data ? data->LeftButtonSkinDataName : UnicodeString(u"button"));
        if (FBackwardButton->SkinData() != SkinData()) {
            FBackwardButton->SetSkinData(SkinData());
        }
    }
    if (FForwardButton) {
        FForwardButton->SetSkinDataName(data ? data->RightButtonSkinDataName : UnicodeString(u"button"));
        if (FForwardButton->SkinData() != SkinData()) {
            FForwardButton->SetSkinData(SkinData());
        }
    }
}

void TJEXListViewer::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    if (!FScrollBar) {
        return;
    }
    if (FScrollBar->SkinData() != SkinData()) {
        FScrollBar->SetSkinData(SkinData());
    }
    NameBigButtons();
    // A new skin can bring other margins, so the client area and the layout are worked out again.
    Resize();
}

// ---- settings -----------------------------------------------------------------------------------

void TJEXListViewer::SetOrientation(TJEXOrientation Value)
{
    if (Value == FOrientation) {
        return;
    }
    FOrientation = Value;
    Resize();
}

void TJEXListViewer::SetBigScrollButton(bool Value)
{
    FBigScrollButton = Value;
    // In vertical orientation the value is just stored; the Resize made on a switch to horizontal
    // applies it.
    if (FOrientation == Horizontal) {
        Resize();
    }
}

void TJEXListViewer::SetButtonWidth(int Value)
{
    if (Value <= 0) {
        return;
    }
    FButtonWidth = Value;
    if (FOrientation == Horizontal) {
        Resize();
    }
}

void TJEXListViewer::SetButtonImage(TCustomImageList* Value)
{
    FButtonImage = Value;
    if (FOrientation == Horizontal) {
        Resize();
    }
}

void TJEXListViewer::SetItemWidth(int Value)
{
    UpdateLayout(Value, FItemHeight, true, FYBetweenItem, FXBetweenItem);
}

void TJEXListViewer::SetItemHeight(int Value)
{
    // Ignored when horizontal, where the height follows from the client area.
    if (FOrientation == Vertical) {
        UpdateLayout(FItemWidth, Value, false, FYBetweenItem, FXBetweenItem);
    }
}

void TJEXListViewer::SetXBetweenItem(int Value)
{
    // In interval mode the gap is a result of the layout, so the value is a starting point that
    // may not go below the minimum.
    if (FAutoSize == astInterval) {
        Value = std::max(Value, FMinInterval);
    }
    UpdateLayout(FItemWidth, FItemHeight, true, FYBetweenItem, Value);
}

void TJEXListViewer::SetYBetweenItem(int Value)
{
    UpdateLayout(FItemWidth, FItemHeight, true, Value, FXBetweenItem);
}

void TJEXListViewer::SetMinInterval(int Value)
{
    FMinInterval = Value;
    RelayoutWidth();
}

void TJEXListViewer::SetAutoSize(eAutoSizeType Value)
{
    FAutoSize = Value;
    if (Value == astInterval) {
        FXBetweenItem = std::max(FXBetweenItem, FMinInterval);
    }
    RelayoutWidth();
}

void TJEXListViewer::SetMultySelect(bool Value)
{
    FMultySelect = Value;
    if (!Value) {
        // Turning multiple selection off drops the whole selection, a single selected item
        // included, and fires the events.
        ClearSelection(true);
    }
}

void TJEXListViewer::SetCanExistNoSelectItem(bool Value)
{
    FCanExistNoSelectItem = Value;
    Invalidate();
}

// ---- painting -----------------------------------------------------------------------------------

void TJEXListViewer::DrawItem(TBitmap* Bmp, TJEXListItem* AItem, const TRect& R)
{
    // Set again for each item, so a handler that clears it suppresses the default drawing of that
    // one item.
    FDefaultDraw = true;
    if (OnDrawItem) {
        OnDrawItem(this, Bmp, AItem, R, FDefaultDraw);
    }
}

void TJEXListViewer::CreateDragImage()
{
    // A blank, transparent picture of one item's size; a derived view overrides this to draw the
    // moved items.
    FDragImage = std::make_unique<Gdiplus::Bitmap>(FItemWidth, FItemHeight, Gdiplus::PixelFormat32bppPARGB);
}

void TJEXListViewer::DrawDragImage(TBitmap* Bmp)
{
    if (FMoveState == 0 || !Bmp) {
        return;
    }
    if (FDragImage) {
        Gdiplus::Graphics graphics(Bmp->Canvas()->Handle());
        graphics.DrawImage(FDragImage.get(), FDragImagePos.x, FDragImagePos.y,
                           static_cast<int>(FDragImage->GetWidth()),
                           static_cast<int>(FDragImage->GetHeight()));
    }
    // In other move states the picture follows the pointer without an insertion mark.
    if (FMoveState != 1) {
        return;
    }
    TJEXThumbnailBrowserData* data = Skinned() ? BrowserData() : nullptr;
    TBitmap* picture = data ? Picture : nullptr;
    const TRect mark = data ? data->ToInsertItemRect : TRect();
    if (picture && mark.Width() > 0 && mark.Height() > 0) {
        // The skin's mark keeps its width, centred on the insertion point, and stretches to the
        // items' height.
        const int left = FInsertMark.x - mark.Width() / 2;
        const int top = FClientArea.top + FInsertMark.y;
        DrawSkinRect(picture, Bmp, TRect(left, top, left + mark.Width(), top + FItemHeight), mark,
                     data->TIILTPoint, data->TIIRBPoint);
        return;
    }
    TCanvas* canvas = Bmp->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(SkinColors().cHighLight);
    // Without a usable skin mark, a plain bar 5 pixels wide and as high as an item shows the
    // insertion point.
    canvas->FillRect(TRect(FInsertMark.x, FInsertMark.y, FInsertMark.x + 5, FInsertMark.y + FItemHeight));
}

void TJEXListViewer::CreateControlDefaultImage(TBitmap* B)
{
    FClientArea = GetClientRect();
    TspSkinCustomControl::CreateControlDefaultImage(B);
    PaintItems(B);
}

void TJEXListViewer::CreateControlSkinImage(TBitmap* B)
{
    FClientArea = GetClientRect();
    // The width test keeps the background bitmap below from getting a zero or negative width.
    if (FOrientation == Horizontal && FBigScrollButton && B->Width() > FButtonWidth) {
        // The backward button covers the left end: the skinned background starts beside it.
        TBitmap background(B->Width() - FButtonWidth, B->Height());
        TspSkinCustomControl::CreateControlSkinImage(&background);
        B->Canvas()->Draw(FButtonWidth, 0, &background);
    } else {
        TspSkinCustomControl::CreateControlSkinImage(B);
    }
    PaintItems(B);
}

void TJEXListViewer::PaintItems(TBitmap* B)
{
    if (!HasArea(FClientArea)) {
        return;
    }
    const bool offScreen = Skinned() && Picture;
    std::unique_ptr<TBitmap> layer;
    TBitmap* target = B;
    // The layer clips partly scrolled items to the client area, so they cannot paint over the
    // skin's frame. Lime is its transparent colour: untouched pixels, and item pixels of exactly
    // that colour, let the background show through.
    if (offScreen) {
        layer = std::make_unique<TBitmap>(FClientArea.Width(), FClientArea.Height());
        layer->Canvas()->Brush()->SetColor(clLime);
        layer->Canvas()->FillRect(TRect(0, 0, FClientArea.Width(), FClientArea.Height()));
        layer->SetTransparentColor(clLime);
        layer->SetTransparent(true);
        target = layer.get();
    }
    TRect r = FirstRect();
    for (TJEXListItem* item : FItems) {
        const bool before = FOrientation == Vertical ? r.bottom < 0 : r.right < 0;
        if (!before) {
            DrawItem(target, item, r);
        }
        // Rectangles advance in list order, so once one starts past the far edge no later item can
        // be visible.
        if ((FOrientation == Vertical ? r.top : r.left) > (FOrientation == Vertical ? Height() : Width())) {
            break;
        }
        r = NextRect(r);
    }
    // The selection band shows while its two corners differ, and not during an item move.
    if (FAreaAnchor != FAreaPoint && FMultySelect && FMoveState == 0) {
        // Theme colours may be system colour codes, so they are resolved to real RGB before the
        // channels are taken apart.
        const auto rgb = static_cast<unsigned>(ColorToRGB(SkinColors().cHighLightText));
        Gdiplus::Graphics graphics(target->Canvas()->Handle());
        Gdiplus::Pen pen(Gdiplus::Color(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)), 2.0f);
        const TRect band = BandRect();
        graphics.DrawRectangle(&pen, band.left, band.top, band.Width(), band.Height());
    }
    // Drawn after the items so that the drag picture and insertion mark lie on top of them.
    DrawDragImage(target);
    if (layer) {
        B->Canvas()->Draw(FClientArea.left, FClientArea.top, layer.get());
    }
}
