/*
 * Keeps the geometry, caption, colours and state of the items of a graphic panel and reports their
 * changes. Each item has three unscaled rectangles, for itself, its icon and its text; setting one
 * runs the item's check, stores the result and recalculates the scaled rectangles. Changes then
 * travel from the item through its collection to OnItemsChanged. Captions may carry font tags,
 * which are stripped into plain text and a list of coloured runs.
 */
#include "capture/Qivgraphicpanel.h"

#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// v + 0.5 truncated toward zero.
float Nearest(double v)
{
    return static_cast<float>(std::trunc(v + 0.5));
}

} // namespace

// ---- TQivGraphicControlRect -----------------------------------------------------------------

void TQivGraphicControlRect::SetBounds(int Left, int Top, int Width, int Height)
{
    // Setting the same values again runs no handler.
    if (Left == left_ && Top == top_ && Width == width_ && Height == height_) {
        return;
    }
    TRect newRect(Left, Top, Left + Width, Top + Height);
    bool allow = true;
    if (OnCanChange) {
        // The handler gets the rectangle by reference: it may adjust it as well as refuse it, and
        // the adjusted one is stored.
        OnCanChange(this, newRect, allow);
    }
    if (!allow) {
        return;
    }
    // Only the position is raised to 0; the size still comes from the unraised edges. Left -5 with
    // width 20 is stored as left 0, width 20.
    top_ = std::max<int>(newRect.top, 0);
    left_ = std::max<int>(newRect.left, 0);
    height_ = std::max<int>(newRect.bottom - newRect.top, 0);
    width_ = std::max<int>(newRect.right - newRect.left, 0);
    if (OnChange) {
        OnChange(this);
    }
}

void TQivGraphicControlRect::SetSize(int Index, int Value)
{
    TRect r(left_, top_, left_ + width_, top_ + height_);
    switch (Index) {
    case 0:
        // Moves the far edge first, while r.left still holds the old value, so the width is kept:
        // 10 to 60 moved to 30 becomes 30 to 80.
        r.right += Value - r.left;
        r.left = Value;
        break;
    case 1:
        r.bottom += Value - r.top;
        r.top = Value;
        break;
    case 2:
        // A negative width gives 0.
        r.right = std::max<int>(r.left + Value, r.left);
        break;
    case 3:
        r.bottom = std::max<int>(r.top + Value, r.top);
        break;
    default:
        return;
    }
    SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TQivGraphicControlRect::SetRectF(const Gdiplus::RectF& Rect)
{
    // Fractions are cut off, not rounded: 10.9 becomes 10.
    SetBounds(static_cast<int>(Rect.X), static_cast<int>(Rect.Y), static_cast<int>(Rect.Width),
              static_cast<int>(Rect.Height));
}

void TQivGraphicControlRect::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TQivGraphicControlRect*>(Source)) {
        // One value after the other, so each step runs the handlers.
        SetSize(0, other->Left());
        SetSize(1, other->Top());
        // The size follows the position, so a width that a handler clipped during the move,
        // because the old size did not fit, is set again here.
        SetSize(2, other->Width());
        SetSize(3, other->Height());
        return;
    }
    TPersistent::Assign(Source);
}

Gdiplus::RectF TQivGraphicControlRect::RectF() const
{
    return Gdiplus::RectF(float(left_), float(top_), float(width_), float(height_));
}

Gdiplus::RectF TQivGraphicControlRect::ScaledRectF(float ScaleX, float ScaleY) const
{
    // Position and size are rounded separately: left 10 and width 15 at scale 1.5 give 15 and 23.
    return Gdiplus::RectF(Nearest(double(left_) * ScaleX), Nearest(double(top_) * ScaleY),
                          Nearest(double(width_) * ScaleX), Nearest(double(height_) * ScaleY));
}

// ---- Caption markup ---------------------------------------------------------------------------

UnicodeString ExtractStringColors(const UnicodeString& Text, std::vector<TStringColor>* Runs)
{
    // Each pass removes the first opening tag and the first closing tag, so the text shrinks until
    // no tag is left. Positions count from 1, and 0 means not found. For a<font
    // color="#FF0000">b</font>c the result is abc, with one run of start 2, length 1 and colour
    // 0xFFFF0000.
    UnicodeString text = Text;
    for (;;) {
        const int open = text.Pos(u"<font ");
        if (open == 0) {
            return text;
        }
        const UnicodeString afterOpen = text.SubString(open, text.Length() - open + 1);
        const int closeAngle = afterOpen.Pos(u">");
        if (closeAngle == 0) {
            return text;
        }
        const UnicodeString tag = afterOpen.SubString(1, closeAngle);
        // Spaces are removed for the comparison only, so `text-decoration: underline` matches too.
        const UnicodeString compact = StringReplace(tag, u" ", u"", TReplaceFlags() << rfReplaceAll);
        const bool underline = compact.Pos(u"style=\"text-decoration:underline\"") > 0;
        int64_t colour = -1;
        if (compact.Pos(u"color=\"#") > 0) {
            const int hash = tag.Pos(u"#");
            const UnicodeString rest = tag.SubString(hash + 1, tag.Length() - hash);
            const int quote = rest.Pos(u"\"");
            if (quote == 0) {
                // A colour without its closing quote: the tag counts as not found.
                return text;
            }
            const UnicodeString digits = (u"0x" + rest.SubString(1, quote - 1)).Trim();
            long long value = 0;
            colour = TryStrToInt64(digits, value) ? int64_t(value) : -1;
        }
        text = text.SubString(1, open - 1) +
               text.SubString(open + closeAngle, text.Length() - open - closeAngle + 1);
        const int close = text.Pos(u"</font>");
        // Without a closing tag the opening one is already gone from the text, but no run is
        // recorded.
        if (close == 0) {
            return text;
        }
        text = text.SubString(1, close - 1) + text.SubString(close + 7, text.Length() - close - 6);
        if (Runs) {
            TStringColor run;
            // Counted in the stripped text, as the markup before this point has been removed by
            // now.
            run.Start = open;
            run.Length = close - open;
            // A tag without a readable colour still holds -1, which comes out as opaque white,
            // 0xFFFFFFFF.
            run.Color = (uint32_t(colour) & 0xFFFFFFu) | 0xFF000000u;
            run.Underline = underline;
            Runs->push_back(run);
        }
    }
}

uint32_t TColorToColor(TColor Color)
{
    const auto c = static_cast<uint32_t>(Color);
    // TColor keeps red in the lowest byte, the result keeps blue there: 0x0000FF becomes
    // 0xFFFF0000.
    const uint32_t r = c & 0xFF;
    const uint32_t g = (c >> 8) & 0xFF;
    const uint32_t b = (c >> 16) & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// ---- TQivGraphicControl -----------------------------------------------------------------------

TQivGraphicControl::TQivGraphicControl(TCollection* Collection)
    : TCollectionItem(Collection), startRect_(std::make_unique<TQivGraphicControlRect>()),
      iconStartRect_(std::make_unique<TQivGraphicControlRect>()),
      textStartRect_(std::make_unique<TQivGraphicControlRect>()), font_(std::make_unique<TFont>())
{
    for (TQivGraphicControlRect* rect : {startRect_.get(), iconStartRect_.get(), textStartRect_.get()}) {
        // Set before the handlers are attached, so that they do not run on an item still under
        // construction.
        rect->SetBounds(0, 0, 50, 50);
        // The handlers capture this; the item owns the rectangles, so they cannot outlive it.
        rect->OnChange = [this](TObject* Sender) { RectChange(Sender); };
        rect->OnCanChange = [this](TObject* Sender, TRect& NewRect, bool& Allow) {
            RectCanChange(Sender, NewRect, Allow);
        };
    }
    font_->OnChange = [this](TObject*) { CanChanged(false); };
    SetAspect(0, 1.0f);
    SetAspect(1, 1.0f);
}

TQivGraphicControl::~TQivGraphicControl() = default;

void TQivGraphicControl::SetAspect(int Index, float Value)
{
    (Index == 0 ? aspectX_ : aspectY_) = Value;
    CalculateRects(true);
}

void TQivGraphicControl::SetOffset(int Index, float Value)
{
    (Index == 0 ? offsetX_ : offsetY_) = Nearest(Value);
    CalculateRects(true);
}

int TQivGraphicControl::FontPixelSize() const
{
    // The smaller scale is used so that the text fits both ways, and the sign of a VCL font height
    // is dropped: -12 at scales 1.5 and 2 gives 18.
    return static_cast<int>(Nearest(double(std::min(aspectX_, aspectY_)) * std::abs(font_->Height())));
}

void TQivGraphicControl::SetCaption(const UnicodeString& Value)
{
    if (caption_ != Value) {
        caption_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetColor(TColor Value)
{
    if (color_ != Value) {
        color_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetIconColor(TColor Value)
{
    if (iconColor_ != Value) {
        iconColor_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetVisible(bool Value)
{
    if (visible_ != Value) {
        visible_ = Value;
        CanChanged(false);
    }
}

void TQivGraphicControl::SetEnabled(bool Value)
{
    if (Enabled() != Value) {
        if (Value) {
            // Enabled is kept inverted, as one bit in Statuses; the other bits stay untouched.
            Statuses &= TControlStatuses(~StatusBit(gcsDisabled));
        } else {
            Statuses |= StatusBit(gcsDisabled);
        }
        CanChanged(false);
    }
}

void TQivGraphicControl::CanChanged(bool AllItems)
{
    // Silent while updating_ is set or while the item belongs to no collection.
    if (!updating_ && Collection()) {
        Changed(AllItems);
    }
}

void TQivGraphicControl::CalculateRects(bool AllItems)
{
    // Comes first, since the icon and text rectangles are placed relative to it. The offset is
    // added after scaling: left 10 at scale 2 with offset 5 gives 25, and an icon at left 3 then
    // lands at 31.
    ItemRect = startRect_->ScaledRectF(aspectX_, aspectY_);
    ItemRect.X += offsetX_;
    ItemRect.Y += offsetY_;
    IconRect = iconStartRect_->ScaledRectF(aspectX_, aspectY_);
    IconRect.X += ItemRect.X;
    IconRect.Y += ItemRect.Y;
    TextRect = textStartRect_->ScaledRectF(aspectX_, aspectY_);
    TextRect.X += ItemRect.X;
    TextRect.Y += ItemRect.Y;
    CanChanged(AllItems);
}

void TQivGraphicControl::RectChange(TObject* Sender)
{
    // A change of the item's own rectangle is reported for all items, one of the icon or text for
    // this item only.
    CalculateRects(Sender == startRect_.get());
}

void TQivGraphicControl::RectCanChange(TObject* Sender, TRect& NewRect, bool& /*Allow*/)
{
    // Only the icon and the caption are kept inside the item.
    if (Sender != iconStartRect_.get() && Sender != textStartRect_.get()) {
        return;
    }
    if (NewRect.left < 0) {
        // Shifts the rectangle instead of cutting it: -5 to 20 becomes 0 to 25.
        NewRect.right -= NewRect.left;
        NewRect.left = 0;
    }
    if (NewRect.top < 0) {
        NewRect.bottom -= NewRect.top;
        NewRect.top = 0;
    }
    if (NewRect.right < 0) {
        NewRect.right = NewRect.left;
    }
    if (NewRect.bottom < 0) {
        NewRect.bottom = NewRect.top;
    }
    const int width = startRect_->Width();
    const int height = startRect_->Height();
    // Both edges are limited to the unscaled item size: 40 to 70 in an item 50 wide becomes 40 to
    // 50, and 60 to 80 shrinks to nothing at 50.
    NewRect.left = std::min<int>(NewRect.left, width);
    NewRect.right = std::min<int>(NewRect.right, width);
    NewRect.top = std::min<int>(NewRect.top, height);
    NewRect.bottom = std::min<int>(NewRect.bottom, height);
}

// ---- TQivGraphicControls ----------------------------------------------------------------------

TQivGraphicControls::TQivGraphicControls(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TCollectionItemClass::Of<TQivGraphicControl>())
{
}

TQivGraphicControls::~TQivGraphicControls()
{
    // Detached before Clear, so that removing the items calls no handler while the collection is
    // going away.
    OnItemsChanged = nullptr;
    OnItemAdded = nullptr;
    Clear();
}

void TQivGraphicControls::Added(TCollectionItem* Item)
{
    TOwnedCollection::Added(Item);
    if (OnItemAdded) {
        OnItemAdded(static_cast<TQivGraphicControl*>(Item));
    }
}

void TQivGraphicControls::Update(TCollectionItem* Item)
{
    TOwnedCollection::Update(Item);
    if (OnItemsChanged) {
        // Item is null when the change concerns all items, and the handler has to expect that.
        OnItemsChanged(static_cast<TQivGraphicControl*>(Item));
    }
}
