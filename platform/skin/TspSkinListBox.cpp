/*
 * Keeps a string list, a selected index and the index of the first visible entry, and turns them
 * into rows inside the frame. EntryHeight and ItemsArea are the base of the geometry: paging,
 * scrolling, hit tests and drawing all derive from them. Mouse and keyboard input goes through
 * UserSelect, which moves the selection and raises the click, while SetItemIndex called from code
 * raises none. Changes to the strings come back through ItemsChanged, which brings both indices
 * into range again.
 */
#include "platform/skin/TspSkinListBox.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>

namespace {

constexpr int kPlainItemHeight = 16;

// Null-safe for the picture, so callers can pass the result of a failed lookup straight in.
bool AreaInPicture(const TRect& R, const QImage* Picture)
{
    return Picture && !R.IsEmpty() && R.left >= 0 && R.top >= 0 && R.right <= Picture->width() &&
           R.bottom <= Picture->height();
}

} // namespace

TspSkinListBox::TspSkinListBox(TComponent* AOwner)
    : TspSkinCustomControl(AOwner, u"listbox"), items_(std::make_unique<TStringList>())
{
    Platform::PublishSkinProperties();
    SetTabStop(true);
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
    SetBounds(0, 0, 120, 97);
}

TspSkinListBox::~TspSkinListBox()
{
    // The handler captures this, so it is detached before the members start to go.
    items_->OnChange = nullptr;
}

TStrings* TspSkinListBox::Items() const
{
    return items_.get();
}

void TspSkinListBox::SetItems(TStrings* Value)
{
    items_->Assign(Value);
}

void TspSkinListBox::ItemsChanged()
{
    // The selection is an index and not a text: after an insertion above it, the same index names
    // another string. It is dropped only when the list has become too short.
    if (itemIndex_ >= items_->Count()) {
        itemIndex_ = -1;
    }
    // Applies the clamp again, since a shorter list may have a lower last page.
    SetTopIndex(topIndex_);
    Invalidate();
}

// The result is at least 1 on each path, which PageCount and ItemAtPos rely on when they divide by
// it.
int TspSkinListBox::EntryHeight() const
{
    if (itemHeight_ > 0) {
        return itemHeight_;
    }
    auto* entry = Skinned() ? SkinEntry<TspDataSkinListBox>() : nullptr;
    if (entry && AreaInPicture(entry->ItemRect, SkinEntryPicture(entry))) {
        return entry->ItemRect.Height();
    }
    return kPlainItemHeight;
}

void TspSkinListBox::SetItemHeight(int Value)
{
    // Negative heights become 0, which means the height is taken from the skin or the plain
    // default.
    itemHeight_ = std::max(0, Value);
    SetTopIndex(topIndex_);
    Invalidate();
}

TRect TspSkinListBox::ItemsArea() const
{
    const int w = Width(), h = Height();
    TRect plain(2, 2, std::max(2, w - 2), std::max(2, h - 2));
    if (!Skinned()) {
        return plain;
    }
    const TspSkinParts grown = spGrowSkinParts(TspSkinParts{LTPt, RTPt, LBPt, RBPt, ClRect}, SkinRect.Width(),
                                               SkinRect.Height(), w, h);
    return grown.ClRect.IsEmpty() ? plain : grown.ClRect;
}

int TspSkinListBox::PageCount() const
{
    // Counts whole rows: a plain box 97 high has an area of 93, which at 16 per row gives 5, with
    // a cut sixth row still drawn below.
    return std::max(1, ItemsArea().Height() / EntryHeight());
}

void TspSkinListBox::SetTopIndex(int Value)
{
    // With 20 entries and 5 to a page the highest top index is 15; a list shorter than a page
    // stays at 0.
    const int last = std::max(0, items_->Count() - PageCount());
    const int top = std::clamp(Value, 0, last);
    if (top != topIndex_) {
        topIndex_ = top;
        Invalidate();
    }
}

void TspSkinListBox::SetItemIndex(int Value)
{
    const int index = Value >= 0 && Value < items_->Count() ? Value : -1;
    // Scrolls by the least amount needed: with top index 0 and 5 rows to a page, selecting entry 5
    // makes the top index 1 and puts the entry in the last whole row.
    if (index >= 0) {
        if (index < topIndex_) {
            SetTopIndex(index);
        } else if (index >= topIndex_ + PageCount()) {
            SetTopIndex(index - PageCount() + 1);
        }
    }
    if (index != itemIndex_) {
        itemIndex_ = index;
        Invalidate();
    }
}

TRect TspSkinListBox::ItemRect(int Index) const
{
    const TRect area = ItemsArea();
    const int row = Index - topIndex_;
    if (Index < 0 || Index >= items_->Count() || row < 0) {
        return TRect();
    }
    const int top = area.top + row * EntryHeight();
    // A row starting below the area is out of view, and DrawItems takes the empty rectangle as the
    // end of its loop.
    if (top >= area.bottom) {
        return TRect();
    }
    // The last row is cut at the area's edge so that it doesn't paint over the frame.
    return TRect(area.left, top, area.right, std::min(area.bottom, top + EntryHeight()));
}

int TspSkinListBox::ItemAtPos(int X, int Y) const
{
    const TRect area = ItemsArea();
    if (X < area.left || X >= area.right || Y < area.top || Y >= area.bottom) {
        return -1;
    }
    // A cut row counts as a hit too: in the plain box at y 90, (90 - 2) / 16 gives row 5.
    // Selecting it then scrolls it fully into view.
    const int index = topIndex_ + (Y - area.top) / EntryHeight();
    return index < items_->Count() ? index : -1;
}

void TspSkinListBox::UserSelect(int Index)
{
    if (Index == itemIndex_) {
        return;
    }
    // The index is set before the click, so a handler reading ItemIndex gets the new entry.
    // Choosing the selected entry again raises nothing.
    SetItemIndex(Index);
    Click();
}

void TspSkinListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    if (CanFocus()) {
        SetFocus();
    }
    const int index = ItemAtPos(X, Y);
    if (index >= 0) {
        UserSelect(index);
    }
}

// These are the keys KeyDown acts on; the two lists have to stay in step.
bool TspSkinListBox::WantsKey(WORD Key) const
{
    return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_PRIOR ||
           Key == VK_NEXT || Key == VK_HOME || Key == VK_END;
}

void TspSkinListBox::KeyDown(WORD& Key, TShiftState Shift)
{
    TspSkinCustomControl::KeyDown(Key, Shift);
    const int count = items_->Count();
    // The base call may have used up the key by setting it to 0.
    if (Key == 0 || count == 0) {
        return;
    }
    int next = itemIndex_;
    switch (Key) {
    case VK_UP:
    case VK_LEFT:
        next = itemIndex_ < 0 ? 0 : itemIndex_ - 1;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        next = itemIndex_ + 1;
        break;
    case VK_PRIOR:
        // A page step is one row less than a page, so one entry of the old page stays as context:
        // with 5 rows, Page Down from 2 goes to 6.
        next = itemIndex_ - (PageCount() - 1);
        break;
    case VK_NEXT:
        next = itemIndex_ + (PageCount() - 1);
        break;
    case VK_HOME:
        next = 0;
        break;
    case VK_END:
        next = count - 1;
        break;
    default:
        return;
    }
    // Marks the key as handled, even at either end of the list where the selection can't move.
    Key = 0;
    UserSelect(std::clamp(next, 0, count - 1));
}

void TspSkinListBox::CreateControlDefaultImage(TBitmap* B)
{
    const TspSkinColors colors = SkinColors();
    TCanvas* c = B->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colors.cWindow);
    c->Pen()->SetColor(colors.cBtnShadow);
    c->Rectangle(0, 0, B->Width(), B->Height());
}

void TspSkinListBox::Paint()
{
    // The frame first; the entries go onto the control's own canvas, where OnDrawItem draws.
    TspSkinCustomControl::Paint();
    DrawItems(Canvas(), Skinned());
}

void TspSkinListBox::DrawItems(TCanvas* C, bool Skinned)
{
    const TspSkinColors colors = SkinColors();
    auto* entry = Skinned ? SkinEntry<TspDataSkinListBox>() : nullptr;
    const QImage* picture = SkinEntryPicture(entry);
    C->Font()->Assign(Font());
    const bool focused = Focused();
    for (int i = topIndex_; i < items_->Count(); ++i) {
        // The row's rectangle is computed from topIndex_, so the loop starts there and stops at
        // the first row outside the area.
        const TRect r = ItemRect(i);
        if (r.IsEmpty()) {
            break;
        }
        const bool selected = i == itemIndex_;
        TOwnerDrawState state;
        if (selected) {
            state << odSelected;
            if (focused) {
                state << odFocused;
            }
        }
        TColor textColor = selected    ? colors.cHighLightText
                           : Enabled() ? colors.cWindowText
                                       : colors.cGrayText;
        TRect textRect(r.left + 2, r.top, r.right - 2, r.bottom);
        if (entry) {
            TRect face = entry->ItemRect;
            if (selected) {
                // The focus picture is optional; without a usable one a focused selection looks
                // like an unfocused one.
                face = focused && AreaInPicture(entry->FocusItemRect, picture) ? entry->FocusItemRect
                                                                               : entry->ActiveItemRect;
            }
            if (AreaInPicture(face, picture)) {
                // The four points sit on the corners of the face, which leaves no fixed border:
                // the whole face stretches to the row.
                spDrawNinePart(C, r, *picture, face, TPoint(), TPoint(face.Width(), 0),
                               TPoint(0, face.Height()), TPoint(face.Width(), face.Height()),
                               TspNinePartFill::Stretch);
            } else if (selected) {
                C->Brush()->SetStyle(bsSolid);
                C->Brush()->SetColor(colors.cHighLight);
                C->FillRect(r);
            }
            textColor = selected ? entry->ActiveItemFontColor : entry->ItemFontColor;
            const TRect& tr = entry->ItemTextRect;
            const int iw = entry->ItemRect.Width();
            // The text rectangle counts from the left edge of the entry's face. A face 100 wide
            // with text from 6 to 90 has margins of 6 and 10, so a row from 2 to 118 gets text
            // from 8 to 108. Margins that would leave no room are ignored.
            if (!tr.IsEmpty() && iw > 0 && tr.left >= 0 && tr.right <= iw &&
                tr.left + (iw - tr.right) < r.Width()) {
                textRect = TRect(r.left + tr.left, r.top, r.right - (iw - tr.right), r.bottom);
            }
        } else if (selected) {
            C->Brush()->SetStyle(bsSolid);
            C->Brush()->SetColor(colors.cHighLight);
            C->FillRect(r);
        }
        C->Font()->SetColor(textColor);
        // The row's face is painted and the font colour set by now, so a handler draws on top of
        // them and takes over the text.
        if (OnDrawItem) {
            C->Brush()->SetStyle(bsClear);
            OnDrawItem(this, i, r, state);
            continue;
        }
        UnicodeString text = items_->Strings(i);
        C->Brush()->SetStyle(bsClear);
        C->TextRect(textRect, text, TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix, tfEndEllipsis});
    }
}
