/*
 * Lays out, paints and hit-tests a list of graphic items on one control. Size or style changes
 * first recompute WorkRect, then derive a scale from it and push scale and offset into each item,
 * so hit tests and painting read the same item rectangles. Mouse input passes through
 * ChangeStatuses, which updates the status bits of the items and reports the differences. A press
 * records PressedControl, the matching release turns it into ClickedControl, and the later click
 * event reports that item. Painting goes in list order, so a later item covers an earlier one.
 */
#include "capture/TQivGraphicPanel.h"

#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>
#include <cmath>

namespace {

int Trunc(float v)
{
    return static_cast<int>(v);
}

// The right and bottom edges are cut from the sums, not from the size, so two items that share an
// edge in floats share it in pixels too. X 10.6 with width 5.6 gives left 10 and right 16, six
// pixels wide.
TRect ToTRect(const Gdiplus::RectF& r)
{
    return TRect(Trunc(r.X), Trunc(r.Y), Trunc(r.X + r.Width), Trunc(r.Y + r.Height));
}

} // namespace

TQivCustomGraphicPanel::TQivCustomGraphicPanel(TComponent* AOwner)
    : TCustomControl(AOwner), controls_(std::make_unique<TQivGraphicControls>(this))
{
    SetColor(clWhite);
    SetShowHint(true);
    controls_->OnItemsChanged = [this](TQivGraphicControl* item) { ItemChanged(item); };
    // A new item takes the current scale and offset without change reports.
    controls_->OnItemAdded = [this](TQivGraphicControl* item) {
        float x = 1;
        float y = 1;
        GetProportionSize(x, y);
        // The bracket keeps the four setters below from each reporting a change for an item that
        // is only being placed.
        item->BeginUpdate();
        SetProportionSize(item, WorkRect, x, y);
        item->EndUpdate();
    };
    renderWidth_ = ClientWidth();
    renderHeight_ = ClientHeight();
}

TQivCustomGraphicPanel::~TQivCustomGraphicPanel()
{
    // Both handlers capture this panel, and controls_ is destroyed only after this body has run.
    // Clearing them first keeps the list's own teardown from calling into a panel that is half
    // gone.
    controls_->OnItemsChanged = nullptr;
    controls_->OnItemAdded = nullptr;
    ActiveControl = PressedControl = ClickedControl = nullptr;
}

void TQivCustomGraphicPanel::SetStartWidth(int Value)
{
    if (startWidth_ != Value) {
        startWidth_ = Value;
        // The order matters: in ssKeepAspect the scale is taken from WorkRect, so WorkRect has to
        // be current before the items are scaled.
        SetWorkRect();
        SetProportionSize();
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetStartHeight(int Value)
{
    if (startHeight_ != Value) {
        startHeight_ = Value;
        SetWorkRect();
        SetProportionSize();
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetShowStyle(TShowStyle Value)
{
    if (showStyle_ != Value) {
        showStyle_ = Value;
        SetWorkRect();
        SetProportionSize();
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetSmoothing(SmoothingQualityMode Value)
{
    if (smoothing_ != Value) {
        smoothing_ = Value;
        Invalidate();
    }
}

void TQivCustomGraphicPanel::SetRenderSize(int Width, int Height)
{
    renderWidth_ = Width;
    renderHeight_ = Height;
    // A design size left at -1 takes the client size in the scaling styles.
    if (showStyle_ != ssNormal) {
        // The size is captured once and then stays the design size, so later resizes scale against
        // it. Each dimension is tested alone, so one set by the caller is kept while the other is
        // filled in.
        if (startWidth_ < 0) {
            startWidth_ = ClientWidth();
        }
        if (startHeight_ < 0) {
            startHeight_ = ClientHeight();
        }
    }
    SetWorkRect();
    SetProportionSize();
}

void TQivCustomGraphicPanel::SetWorkRect()
{
    WorkRect = Gdiplus::RectF(0, 0, float(renderWidth_), float(renderHeight_));
    if (showStyle_ == ssKeepAspect) {
        WorkRect = GetMaxProportionRect();
    }
}

// The largest rectangle with the design's aspect that fits the render size, centred on the axis
// with room to spare. Design 400x200 in a render size of 800x600: ratio 0.5, d = 400, so the
// result is 800x400 at (0, 100). In 800x300, d = 400 is too tall, so the width becomes 300 / 0.5 =
// 600 and the result is 600x300 at (100, 0). A design size of zero or less takes the full render
// size, which also avoids the division.
Gdiplus::RectF TQivCustomGraphicPanel::GetMaxProportionRect() const
{
    const float w = float(renderWidth_);
    const float h = float(renderHeight_);
    if (startWidth_ <= 0 || startHeight_ <= 0) {
        return Gdiplus::RectF(0, 0, w, h);
    }
    const float ratio = float(startHeight_) / float(startWidth_);
    const float d = w * ratio;
    if (h >= d) {
        return Gdiplus::RectF(0, (h - d) * 0.5f, w, d);
    }
    return Gdiplus::RectF((w - h / ratio) * 0.5f, 0, h / ratio, h);
}

// Stays at 1 by 1 for ssNormal and for an unset design size. ssProportional scales each axis by
// itself and may distort; ssKeepAspect reads WorkRect, which already has the design's aspect, so
// both factors agree: 600 / 400 and 300 / 200 are both 1.5.
void TQivCustomGraphicPanel::GetProportionSize(float& ScaleX, float& ScaleY) const
{
    ScaleX = 1;
    ScaleY = 1;
    if (startWidth_ <= 0 || startHeight_ <= 0) {
        return;
    }
    if (showStyle_ == ssProportional) {
        ScaleX = float(renderWidth_) / float(startWidth_);
        ScaleY = float(renderHeight_) / float(startHeight_);
    } else if (showStyle_ == ssKeepAspect) {
        ScaleX = WorkRect.Width / float(startWidth_);
        ScaleY = WorkRect.Height / float(startHeight_);
    }
}

void TQivCustomGraphicPanel::SetProportionSize()
{
    float x = 1;
    float y = 1;
    GetProportionSize(x, y);
    controls_->BeginUpdate();
    for (int i = 0; i < controls_->Count(); ++i) {
        SetProportionSize(controls_->GetGraphicControl(i), WorkRect, x, y);
    }
    controls_->EndUpdate();
}

void TQivCustomGraphicPanel::SetProportionSize(TQivGraphicControl* Control, const Gdiplus::RectF& Work,
                                               float ScaleX, float ScaleY)
{
    Control->SetAspect(0, ScaleX);
    Control->SetAspect(1, ScaleY);
    Control->SetOffset(0, Work.X);
    Control->SetOffset(1, Work.Y);
}

// OnControlMouseEnter can veto a hit by clearing its flag, which lets a handler give an item a
// shape other than its rectangle. It runs at every hit test inside the rectangle, on moves,
// presses and releases alike, not just on the first entry.
bool TQivCustomGraphicPanel::ControlContainsPoint(TQivGraphicControl* Control, int X, int Y)
{
    if (!Control || !Control->Visible() || !Control->Enabled()) {
        return false;
    }
    const Gdiplus::RectF& r = Control->ItemRect;
    const bool inside = X >= r.X && X < r.X + r.Width && Y >= r.Y && Y < r.Y + r.Height;
    if (inside && OnControlMouseEnter) {
        bool enter = true;
        OnControlMouseEnter(Control, X, Y, enter);
        return enter;
    }
    return inside;
}

// Visits the items in list order and compares each with a copy of its old statuses, so
// OnChangeStatus fires only on a real difference. The handler runs inside the loop, when later
// items still have their old statuses.
void TQivCustomGraphicPanel::ChangeStatuses(
    const std::function<void(TQivGraphicControl*, TControlStatuses&)>& change)
{
    for (int i = 0; i < controls_->Count(); ++i) {
        TQivGraphicControl* item = controls_->GetGraphicControl(i);
        const TControlStatuses old = item->Statuses;
        change(item, item->Statuses);
        if (item->Statuses != old && OnChangeStatus) {
            OnChangeStatus(item, old);
        }
    }
}

void TQivCustomGraphicPanel::WndProc(TMessage& Message)
{
    // Windows sends the double-click message in place of the second button-down, so it has to
    // count as a press too.
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
        LeftButtonDown(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    } else if (Message.Msg == WM_LBUTTONUP) {
        LeftButtonUp(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    }
    // The inherited handling comes last because it raises the click, and Click reads the
    // ClickedControl that LeftButtonUp has just set.
    TCustomControl::WndProc(Message);
}

// Each item under the point gets all three bits, but PressedControl ends as the last one in the
// list, the one painted on top. Items not hit lose gcsSelected as well, so a press on empty ground
// clears the selection.
void TQivCustomGraphicPanel::LeftButtonDown(int X, int Y)
{
    {
        PressedControl = nullptr;
        const TControlStatuses three = StatusBit(gcsPressed) | StatusBit(gcsSelected) | StatusBit(gcsHot);
        ChangeStatuses([&](TQivGraphicControl* item, TControlStatuses& s) {
            if (ControlContainsPoint(item, X, Y)) {
                s |= three;
                PressedControl = item;
            } else {
                s &= TControlStatuses(~three);
            }
        });
        FollowActiveControl();
    }
}

// Ends the press and decides whether it was a click. gcsSelected is left alone here, so the
// selection made by the press survives the release.
void TQivCustomGraphicPanel::LeftButtonUp(int X, int Y)
{
    {
        ClickedControl = nullptr;
        TQivGraphicControl* released = nullptr;
        ChangeStatuses([&](TQivGraphicControl* item, TControlStatuses& s) {
            if (ControlContainsPoint(item, X, Y)) {
                s = TControlStatuses((s & ~StatusBit(gcsPressed)) | StatusBit(gcsHot));
                released = item;
            } else {
                s &= TControlStatuses(~(StatusBit(gcsPressed) | StatusBit(gcsHot)));
            }
        });
        // Press and release must end on the same topmost item. Pressing one item and releasing
        // over another, or over none, leaves ClickedControl null.
        if (PressedControl && PressedControl == released) {
            ClickedControl = PressedControl;
        }
        FollowActiveControl();
        PressedControl = nullptr;
    }
}

// Leaving an item drops its pressed bit but not PressedControl, so dragging off and back before
// the release still counts as a click.
void TQivCustomGraphicPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    TQivGraphicControl* hit = nullptr;
    ChangeStatuses([&](TQivGraphicControl* item, TControlStatuses& s) {
        if (ControlContainsPoint(item, X, Y)) {
            s |= StatusBit(gcsHot);
            hit = item;
        } else {
            s &= TControlStatuses(~(StatusBit(gcsHot) | StatusBit(gcsPressed)));
        }
    });
    if (hit != ActiveControl) {
        ActiveControl = hit;
    }
    FollowActiveControl();
}

void TQivCustomGraphicPanel::MouseLeave()
{
    ChangeStatuses([](TQivGraphicControl*, TControlStatuses& s) {
        s &= TControlStatuses(~(StatusBit(gcsHot) | StatusBit(gcsPressed)));
    });
    TCustomControl::MouseLeave();
}

// ClickedControl may be null here, when the click did not press and release one item, so handlers
// of OnItemClick must expect a null control.
void TQivCustomGraphicPanel::Click()
{
    TCustomControl::Click();
    if (OnItemClick) {
        OnItemClick(this, ClickedControl);
    }
}

void TQivCustomGraphicPanel::DblClick()
{
    TCustomControl::DblClick();
    // LeftButtonDown does not touch ClickedControl, so a double click raised on the second press
    // reports the item of the first release.
    if (OnItemDblClick) {
        OnItemDblClick(this, ClickedControl);
    }
}

// The cursor and the hint follow the item under the mouse.
void TQivCustomGraphicPanel::FollowActiveControl()
{
    TQivGraphicControl* item = ActiveControl;
    SetCursor(item && item->Cursor != crDefault ? item->Cursor : crDefault);
    if (item && item->ShowHint && !item->Hint.IsEmpty()) {
        SetHint(item->Hint);
    } else if (!item && !ShowOnlyControlsHint) {
        // The panel's own hint stays.
    } else {
        // Reached when the active item has no hint to show, or when no item is active and
        // ShowOnlyControlsHint is set. Without the reset, the previous item's hint would linger.
        SetHint(UnicodeString());
    }
}

void TQivCustomGraphicPanel::ItemChanged(TQivGraphicControl* Item)
{
    // A null item stands for a change that cannot be tied to one rectangle. It invalidates the
    // whole panel even while updating_ is set.
    if (!Item) {
        Invalidate();
        return;
    }
    if (updating_) {
        return;
    }
    const Gdiplus::RectF& r = Item->ItemRect;
    // Only the item's area is repainted, widened by one unit on each side to cover what truncating
    // the edges cuts off.
    InvalidateArea(
        TRect(Trunc(r.X - 1), Trunc(r.Y - 1), Trunc(r.X + r.Width + 1), Trunc(r.Y + r.Height + 1)));
}

void TQivCustomGraphicPanel::Resize()
{
    TCustomControl::Resize();
    SetRenderSize(ClientWidth(), ClientHeight());
}

void TQivCustomGraphicPanel::Paint()
{
    if (updating_) {
        return;
    }
    DoPaint(Canvas(), TRect(0, 0, ClientWidth(), ClientHeight()));
    if (OnDraw) {
        OnDraw(Canvas());
    }
}

// Borrows the live items: they are laid out for the bitmap, painted, then laid out again for the
// client area. Bitmap must not be null. DoPaint is called directly, so the updating_ flag does not
// block a snapshot, and OnDraw does not run for it.
void TQivCustomGraphicPanel::GetSnapShot(TBitmap* Bitmap)
{
    SetRenderSize(Bitmap->Width(), Bitmap->Height());
    DoPaint(Bitmap->Canvas(), TRect(0, 0, Bitmap->Width(), Bitmap->Height()));
    SetRenderSize(ClientWidth(), ClientHeight());
}

void TQivCustomGraphicPanel::DoPaint(TCanvas* Canvas, const TRect& Clip)
{
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color() == clNone ? clWhite : Color());
    Canvas->FillRect(Clip);
    for (int i = 0; i < controls_->Count(); ++i) {
        TQivGraphicControl* item = controls_->GetGraphicControl(i);
        const Gdiplus::RectF& r = item->ItemRect;
        // An item that only touches an edge of Clip does not overlap it and is skipped.
        if (Clip.right > r.X && Clip.bottom > r.Y && Clip.left < r.X + r.Width && Clip.top < r.Y + r.Height) {
            PaintItem(Canvas, item);
        }
    }
}

void TQivCustomGraphicPanel::PaintItem(TCanvas* Canvas, TQivGraphicControl* Item)
{
    if (!Item->Visible()) {
        return;
    }
    Canvas->Brush()->SetStyle(bsSolid);
    if (Item->Color() != clNone) {
        Canvas->Brush()->SetColor(Item->Color());
        Canvas->FillRect(ToTRect(Item->ItemRect));
    }
    if (Item->IconColor() != clNone) {
        Canvas->Brush()->SetColor(Item->IconColor());
        Canvas->FillRect(ToTRect(Item->IconRect));
    }
    std::vector<TStringColor> runs;
    const UnicodeString plain = ExtractStringColors(Item->Caption(), &runs);
    if (plain.IsEmpty()) {
        return;
    }
    Canvas->Font()->Assign(Item->Font());
    // A negative height asks for the character height in pixels; a positive one would include the
    // internal leading and give smaller letters.
    Canvas->Font()->SetHeight(-Item->FontPixelSize());
    // A clear brush keeps the text output from filling its background over the colours painted
    // above.
    Canvas->Brush()->SetStyle(bsClear);
    const TRect area = ToTRect(Item->TextRect);
    const int width = Canvas->TextWidth(plain);
    // The runs are used only when the whole caption fits on one line, because PaintRuns does not
    // wrap.
    if (!runs.empty() && width <= area.right - area.left) {
        PaintRuns(Canvas, Item, plain, runs, area, width);
        return;
    }
    // The wrapped text is measured first, so it is centred vertically as a whole.
    TRect measured = area;
    Canvas->TextRect(measured, plain, TTextFormat() << tfCenter << tfWordBreak << tfCalcRect);
    TRect text = area;
    // With an area 100 high and text 40 high the text starts 30 below the top. Text taller than
    // the area starts at its top edge instead of above it.
    text.top = area.top + std::max<int>(0, (area.bottom - area.top - (measured.bottom - measured.top)) / 2);
    Canvas->TextRect(text, plain, TTextFormat() << tfCenter << tfWordBreak);
}

// A caption on one line with its runs: each piece in its own colour and underline, one after the
// other from the centred start, so only the run characters are coloured.
void TQivCustomGraphicPanel::PaintRuns(TCanvas* Canvas, TQivGraphicControl* Item, const UnicodeString& Plain,
                                       const std::vector<TStringColor>& Runs, const TRect& Area, int Width)
{
    const TColor fontColor = Item->Font()->Color();
    const TFontStyles fontStyle = Item->Font()->Style();
    const int height = Canvas->TextHeight(Plain);
    int x = Area.left + (Area.right - Area.left - Width) / 2;
    const int y = Area.top + (Area.bottom - Area.top - height) / 2;
    // Draws a stretch of the caption and moves x past it. The width is measured after the piece's
    // style is set, so the next piece starts where this one ends. An empty stretch draws nothing,
    // which lets the callers below pass computed lengths unchecked.
    const auto piece = [&](int start, int length, TColor color, bool underline) {
        if (length <= 0) {
            return;
        }
        const UnicodeString text = Plain.SubString(start, length);
        Canvas->Font()->SetColor(color);
        TFontStyles style = fontStyle;
        if (underline) {
            style << fsUnderline;
        } else {
            style >> fsUnderline;
        }
        Canvas->Font()->SetStyle(style);
        Canvas->TextOut(x, y, text);
        x += Canvas->TextWidth(text);
    };
    // Positions count from 1, and at is the first character not yet drawn. Runs are taken in
    // ascending order; one that starts before at is skipped, so no character is drawn twice. For
    // "Start now" with a run at 7 of length 3, the pieces are 1 to 6 in the font's colour, 7 to 9
    // in the run's, and an empty tail.
    int at = 1;
    for (const TStringColor& run : Runs) {
        if (run.Length <= 0 || run.Start < at) {
            continue;
        }
        piece(at, run.Start - at, fontColor, false);
        // The ARGB of the run back to the class library's 0x00BBGGRR; no colour given: the font's.
        const TColor color = run.Color == 0xFFFFFFFFu
                                 ? fontColor
                                 : static_cast<TColor>((run.Color >> 16 & 0xFF) | (run.Color & 0xFF00) |
                                                       (run.Color & 0xFF) << 16);
        // The length is clipped to the caption: a run at 7 of length 5 in 9 characters draws 3. As
        // for the colour, 0xFFFF8000 has become 0x000080FF, with red and blue swapped and the
        // alpha dropped.
        piece(run.Start, std::min<int>(run.Length, Plain.Length() - run.Start + 1), color, run.Underline);
        at = run.Start + run.Length;
    }
    piece(at, Plain.Length() - at + 1, fontColor, false);
    Canvas->Font()->SetColor(fontColor);
    Canvas->Font()->SetStyle(fontStyle);
}
