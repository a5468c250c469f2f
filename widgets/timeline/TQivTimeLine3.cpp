/*
 * Keeps a stack of timeline lines with their draw items, maps time to pixels, and turns mouse,
 * wheel, drag and key input into selection, trim, scroll and zoom. Painting starts in DrawTo,
 * which takes one set of colours, draws the shown lines and then lays the markers and the cursor
 * over them. Input goes through HitTest, whose result decides between a trim, a selection change
 * and a question to the host. A trim lives only in the trim members until the release: the item's
 * own bounds are never written here, and ItemFill draws the provisional edge. Selection is held
 * twice, in selection_ and in each item's selected_ flag, and the two must change together.
 * Changes inside BeginUpdate and EndUpdate are merged into one repaint and at most one selection
 * event.
 */
#include "widgets/timeline/TQivTimeLine3.h"

#include "foundation/TimeHelpers.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>
#include <cmath>

// The colours one paint uses, taken once from the skin (or the plain look).
struct TQivTimeLine3::Looks
{
    TColor background;
    TColor lineBody;
    TColor lineBodyDisabled;
    TColor separator;
    TColor head;
    TColor headText;
    TColor clip;
    // Also fills the first head button of a locked line.
    TColor clipSelected;
    // Also the colour of the diagonal across a transition.
    TColor clipText;
    TColor effect;
    TColor transition;
    TColor cursor;
    TColor marker;
    TColor fixedMarker;
    TColor dropRect;
};

namespace {

// In pixels. DrawHead puts 3 pixels between buttons and starts at 4, so four of them begin at 4,
// 21, 38 and 55 and end at 69.
constexpr int kButtonSize = 14;

// Blends each 8-bit channel on its own in whole numbers. With 30 percent of b, a channel of 200 in
// a and 100 in b gives (200 * 70 + 100 * 30) / 100 = 170. ColorToRGB comes first because a system
// colour constant holds an index, not channels.
TColor Mix(TColor a, TColor b, int percentOfB)
{
    const TColor ca = ColorToRGB(a), cb = ColorToRGB(b);
    auto channel = [&](int shift) {
        const int x = (ca >> shift) & 0xFF, y = (cb >> shift) & 0xFF;
        return ((x * (100 - percentOfB) + y * percentOfB) / 100) << shift;
    };
    return static_cast<TColor>(channel(0) | channel(8) | channel(16));
}

} // namespace

TQivTimeLine3::TQivTimeLine3(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"QivTimeline")
{
    SetBounds(0, 0, 600, 200);
    SetTabStop(true);
}

TQivTimeLine3::~TQivTimeLine3()
{
    // The lines tell the control of each item going; nothing must be told once it is going.
    selection_.clear();
    for (auto& line : lines_) {
        line->owner_ = nullptr;
    }
    lines_.clear();
}

// ---- Lines ----

TQivTLLine* TQivTimeLine3::Line(int index) const
{
    return index >= 0 && index < LineCount() ? lines_[static_cast<size_t>(index)].get() : nullptr;
}

// Compares addresses only and never reads through the pointer, so null or another control's line
// simply gives -1. SelectItem, DeleteLine and LineRect rely on this as their check of ownership.
int TQivTimeLine3::IndexOfLine(const TQivTLLine* line) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].get() == line) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The control owns the line. The returned pointer stays good while other lines are added or
// deleted, because the vector moves the owning pointers and not the lines themselves.
TQivTLLine* TQivTimeLine3::AddLine(int kind, const UnicodeString& caption)
{
    lines_.push_back(std::make_unique<TQivTLLine>(this, kind));
    lines_.back()->Caption = caption;
    ItemsChanged();
    return lines_.back().get();
}

void TQivTimeLine3::DeleteLine(TQivTLLine* line)
{
    // A line that is null or not in this control is ignored.
    const int index = IndexOfLine(line);
    if (index < 0) {
        return;
    }
    BeginUpdate();
    // The items go while the line is still in lines_, and the batch holds back the selection
    // event, so a host handler runs only after the line is gone.
    line->Clear();
    lines_.erase(lines_.begin() + index);
    // One line fewer can leave the scroll position too large, so it is clamped again. With 5
    // lines, 1 of them fixed, topLine_ may be 3; after a deletion the limit is 2.
    SetTopLine(topLine_);
    ItemsChanged();
    EndUpdate();
}

void TQivTimeLine3::ClearLines()
{
    // The batches inside DeleteLine nest in this one, so dropping every line yields one repaint
    // and at most one OnSelectionChange.
    BeginUpdate();
    while (!lines_.empty()) {
        DeleteLine(lines_.back().get());
    }
    EndUpdate();
}

void TQivTimeLine3::BeginUpdate()
{
    ++updateCount_;
}

void TQivTimeLine3::EndUpdate()
{
    // A call without a matching BeginUpdate does nothing. The count is already 0 when
    // FireSelectionChange runs, otherwise that call would only store the event again.
    if (updateCount_ > 0 && --updateCount_ == 0) {
        if (selectionChanged_) {
            FireSelectionChange();
        }
        Invalidate();
        Platform::AccessibleItemsChanged(this);
    }
}

void TQivTimeLine3::ItemsChanged()
{
    // Nothing needs to be remembered during a batch, since the last EndUpdate repaints and
    // notifies in any case.
    if (updateCount_ == 0) {
        Invalidate();
        Platform::AccessibleItemsChanged(this);
    }
}

int TQivTimeLine3::AccessibleItemCount() const
{
    int count = 0;
    for (const auto& line : lines_) {
        count += line->Count();
    }
    return count;
}

// Index counts through the lines in order. With lines of 3 and 2 items, index 4 skips the first
// line, becomes 1 and names the second line's second item. An index past the last item returns the
// default object.
Platform::AccessibleItem TQivTimeLine3::AccessibleItemAt(int index) const
{
    Platform::AccessibleItem accessible;
    for (const auto& line : lines_) {
        if (index >= line->Count()) {
            index -= line->Count();
            continue;
        }
        const TQivTLDrawItem* item = line->Item(index);
        accessible.name = !item->Caption.IsEmpty() ? item->Caption : line->Caption;
        const auto time = [](double ms) {
            // The time is rounded to whole milliseconds, and a negative one is shown as zero.
            return REZOVUZI::TimeToStr(static_cast<LONG>(std::llround(std::max(0.0, ms))), 3);
        };
        accessible.description = line->Caption + u", " + time(item->Begin()) + u" - " + time(item->End());
        const TRect place = ItemRect(item);
        // An item on a hidden line has no place. The insets of ItemRect can also turn the height
        // negative on a very low line, 6 - 8 = -2 for a clip on a line of 6 pixels, so both sizes
        // are tested.
        accessible.bounds = place.Width() > 0 && place.Height() > 0 ? place : TRect();
        accessible.selected = item->Selected();
        accessible.focused = !selection_.empty() && selection_.back() == item;
        return accessible;
    }
    return accessible;
}

// Compares the item's address and reads nothing from it. A running trim of the item ends without
// OnTrimItem, and the mouse capture must be released with it.
void TQivTimeLine3::ItemRemoving(TQivTLDrawItem* item)
{
    if (trimItem_ == item) {
        trimItem_ = nullptr;
        trimEdge_ = tscNone;
        SetMouseCapture(false);
    }
    if (dropTarget_ == item) {
        dropTarget_ = nullptr;
    }
    auto it = std::find(selection_.begin(), selection_.end(), item);
    if (it != selection_.end()) {
        selection_.erase(it);
        // The item has already left selection_, so a handler that asks for the selection no longer
        // gets it. In a batch the event waits for EndUpdate.
        FireSelectionChange();
    }
}

// ---- Layout ----

void TQivTimeLine3::SetLineHeadWidth(int Value)
{
    Value = std::max(0, Value);
    if (Value == lineHeadWidth_) {
        return;
    }
    lineHeadWidth_ = Value;
    Invalidate();
    if (OnLayoutChange) {
        OnLayoutChange(this);
    }
}

void TQivTimeLine3::SetButtonCount(int Value)
{
    // DrawHead draws this many buttons without checking whether they fit the head.
    buttonCount_ = std::clamp(Value, 0, 4);
    Invalidate();
}

void TQivTimeLine3::SetFixedLines(int Value)
{
    // May exceed the number of lines, so lines can be added later; LineTop and SetTopLine limit it
    // where they use it.
    fixedLines_ = std::max(0, Value);
    SetTopLine(topLine_);
    Invalidate();
}

void TQivTimeLine3::SetTopLine(int Value)
{
    const int scrolling = std::max(0, LineCount() - fixedLines_);
    // The last line can scroll up to just below the fixed ones but not out of sight. With 10 lines
    // and 2 fixed, 8 scroll and the largest value is 7. DrawTo needs the last line shown to find
    // the markers' lower end.
    Value = std::clamp(Value, 0, std::max(0, scrolling - 1));
    if (Value != topLine_) {
        topLine_ = Value;
        Invalidate();
    }
}

int TQivTimeLine3::LineTop(int index) const
{
    if (index < 0 || index >= LineCount()) {
        return -1;
    }
    int y = 0;
    const int fixed = std::min(fixedLines_, LineCount());
    for (int i = 0; i < fixed; ++i) {
        if (i == index) {
            return y;
        }
        y += lines_[static_cast<size_t>(i)]->Height;
    }
    if (index < fixed + topLine_) {
        return -1;
    }
    for (int i = fixed + topLine_; i < LineCount(); ++i) {
        if (i == index) {
            return y;
        }
        y += lines_[static_cast<size_t>(i)]->Height;
    }
    return -1;
}

TRect TQivTimeLine3::LineRect(const TQivTLLine* line) const
{
    const int index = IndexOfLine(line);
    const int top = LineTop(index);
    // This also covers a null or foreign line, whose index is -1, so the height below is read only
    // from a line of this control.
    if (top < 0) {
        return TRect();
    }
    return TRect(0, top, Width(), top + line->Height);
}

TRect TQivTimeLine3::ItemRect(const TQivTLDrawItem* item) const
{
    if (!item) {
        return TRect();
    }
    const TRect line = LineRect(item->Line());
    if (line.IsEmpty()) {
        return TRect();
    }
    // The left side is cut at the line head and the right at the control's edge. An item shorter
    // than a pixel still gets one, so it stays visible and can be hit.
    const int left = std::max(BodyLeft(), TimeToPixel(item->Begin()));
    const int right = std::min(Width(), std::max(TimeToPixel(item->End()), left + 1));
    if (right <= left) {
        return TRect();
    }
    const int inset = item->Kind() == tikTransition ? 2 : 4;
    return TRect(left, line.top + inset, right, line.bottom - inset);
}

// ---- Time ----

void TQivTimeLine3::SetViewRange(double start, double end)
{
    // Written as a negation so that NaN is refused too. A range that is never empty keeps the
    // division in TimeToPixel away from zero.
    if (!(end > start)) {
        return;
    }
    if (start == startView_ && end == endView_) {
        return;
    }
    startView_ = start;
    endView_ = end;
    Invalidate();
    if (OnChangeView) {
        OnChangeView(this);
    }
}

void TQivTimeLine3::SetCursorTime(double Value)
{
    if (Value != cursorTime_) {
        cursorTime_ = Value;
        Invalidate();
    }
}

// Linear from the view to the body. At a width of 600 with a head of 120 and a view of 0 to 60000,
// the body has 480 pixels and time 15000 falls on 120 + 15000 * 480 / 60000 = 240. Times outside
// the view give pixels outside the body, so callers clip. Floor rounds the same way on both sides
// of zero, where a plain cast would not.
int TQivTimeLine3::TimeToPixel(double time) const
{
    const int body = Width() - BodyLeft();
    if (body <= 0) {
        return BodyLeft();
    }
    const double x = BodyLeft() + (time - startView_) * body / (endView_ - startView_);
    // Far outside the view the pixel is only compared, never drawn: keep it in int range.
    return static_cast<int>(std::floor(std::clamp(x, -1.0e6, 1.0e6)));
}

// The inverse of TimeToPixel, not limited to the view: an x left of the body gives a time before
// the view's start, which may be negative. A control with no body gives the view's start.
double TQivTimeLine3::PixelToTime(int x) const
{
    const int body = Width() - BodyLeft();
    if (body <= 0) {
        return startView_;
    }
    return startView_ + (x - BodyLeft()) * (endView_ - startView_) / body;
}

double TQivTimeLine3::Duration() const
{
    double end = 0;
    for (const auto& line : lines_) {
        end = std::max(end, line->Duration());
    }
    return end;
}

// ---- Selection ----

TQivTLDrawItem* TQivTimeLine3::GetSelectSelection() const
{
    // New selections are appended, so the last entry is the newest.
    return selection_.empty() ? nullptr : selection_.back();
}

// Expects selection_ and the flags to be updated already. In a batch it only notes the change, and
// EndUpdate calls it again.
void TQivTimeLine3::FireSelectionChange()
{
    if (updateCount_ > 0) {
        selectionChanged_ = true;
        return;
    }
    selectionChanged_ = false;
    Invalidate();
    if (OnSelectionChange) {
        OnSelectionChange(this);
    }
}

void TQivTimeLine3::SelectItem(TQivTLDrawItem* item, bool exclusive)
{
    // Only items on this control's lines are taken, which keeps foreign items out of selection_.
    if (!item || item->Line() == nullptr || IndexOfLine(item->Line()) < 0) {
        return;
    }
    bool changed = false;
    // Empties the list of all but the item. Selecting B exclusively from {A, B} clears A's flag
    // and leaves {B}; selecting B when it is already alone changes nothing and fires no event.
    if (exclusive) {
        for (TQivTLDrawItem* other : selection_) {
            if (other != item) {
                other->selected_ = false;
                changed = true;
            }
        }
        const bool had = item->selected_;
        selection_.clear();
        if (had) {
            selection_.push_back(item);
        }
    }
    // An item that is already selected keeps its place in the list, so adding it again does not
    // make it the newest.
    if (!item->selected_) {
        item->selected_ = true;
        selection_.push_back(item);
        changed = true;
    }
    if (changed) {
        FireSelectionChange();
    }
}

void TQivTimeLine3::UnselectItem(TQivTLDrawItem* item)
{
    auto it = std::find(selection_.begin(), selection_.end(), item);
    if (it == selection_.end()) {
        return;
    }
    item->selected_ = false;
    selection_.erase(it);
    FireSelectionChange();
}

void TQivTimeLine3::ClearSelection()
{
    if (selection_.empty()) {
        return;
    }
    // The flags go before the list, since the list is the only record of which items carry one.
    for (TQivTLDrawItem* item : selection_) {
        item->selected_ = false;
    }
    selection_.clear();
    FireSelectionChange();
}

// ---- Hits ----

TQivTLHit TQivTimeLine3::HitTest(int x, int y) const
{
    // The first match wins: marker, line head, clip edge, item, bare line. A point outside all of
    // these keeps the defaults but still carries a time.
    TQivTLHit hit;
    hit.Time = x < BodyLeft() ? startView_ : PixelToTime(x);
    // Markers first: a flag at the top of the body.
    if (x >= BodyLeft() && y < 10) {
        for (int i = 0; i < static_cast<int>(Markers.size()); ++i) {
            // The first marker in the list within 3 pixels is taken, not the nearest. The return
            // leaves hit.Line null, so callers must test it even when the kind is set.
            if (std::abs(TimeToPixel(Markers[static_cast<size_t>(i)].Time) - x) <= 3) {
                hit.Kind = tikMarker;
                hit.Marker = i;
                return hit;
            }
        }
    }
    for (int i = 0; i < LineCount(); ++i) {
        const int top = LineTop(i);
        TQivTLLine* line = lines_[static_cast<size_t>(i)].get();
        // The top row belongs to a line and the bottom one to the next, so two lines never claim
        // the same point.
        if (top < 0 || y < top || y >= top + line->Height) {
            continue;
        }
        hit.Line = line;
        hit.Kind = tikLine;
        if (x < BodyLeft()) {
            hit.InHead = true;
            return hit;
        }
        // An edge of a clip within the tolerance wins over the body under the point, so a clip
        // that ends where the next begins can be trimmed at both sides of the cut.
        const double tolerance = (endView_ - startView_) * kEdgeTolerance / std::max(1, Width() - BodyLeft());
        // The edge tolerance is turned into time to limit the search: 4 pixels of 480 in a view of
        // 60000 are 500. The break relies on the items being in order of their beginning.
        for (int j = line->FirstReaching(hit.Time - tolerance); j < line->Count(); ++j) {
            TQivTLDrawItem* item = line->Item(j);
            if (item->Begin() > hit.Time + tolerance) {
                break;
            }
            // Only clips have edges that can be trimmed; other kinds are found by the search for
            // the item under the point.
            if (item->Kind() != tikClip) {
                continue;
            }
            const TRect r = ItemRect(item);
            if (r.IsEmpty() || y < r.top || y >= r.bottom) {
                continue;
            }
            // A clip's end is tried before its start, so on a clip from pixel 200 to 203 a point
            // at 201 takes the end. A start never replaces an end found earlier.
            if (std::abs(x - TimeToPixel(item->End())) <= kEdgeTolerance) {
                hit.Item = item;
                hit.Edge = tscEnd;
            } else if (std::abs(x - TimeToPixel(item->Begin())) <= kEdgeTolerance && hit.Edge != tscEnd) {
                hit.Item = item;
                hit.Edge = tscStart;
            }
        }
        if (hit.Item) {
            hit.Kind = tikClip;
            return hit;
        }
        // No edge is near, so the item is looked up by time alone. In the margin above or below it
        // the hit stays on the bare line.
        if (TQivTLDrawItem* item = line->ItemAt(hit.Time)) {
            const TRect r = ItemRect(item);
            if (y >= r.top && y < r.bottom) {
                hit.Item = item;
                hit.Kind = item->Kind();
            }
        }
        return hit;
    }
    return hit;
}

// ---- Looks ----

void TQivTimeLine3::SetTransitionImages(TGraphic* a, TGraphic* z)
{
    imageA_ = a;
    imageZ_ = z;
    Invalidate();
}

void TQivTimeLine3::SetSkinData(TspSkinData* Value)
{
    TspSkinCustomControl::SetSkinData(Value);
    Invalidate();
}

void TQivTimeLine3::GetSkinData()
{
    TspSkinCustomControl::GetSkinData();
    // While this is null, CurrentLooks keeps the colours it derives from the skin's general set.
    timelineData_ = FIndex >= 0 ? SkinEntry<TQivTimelineSkinData>() : nullptr;
}

TQivTimeLine3::Looks TQivTimeLine3::CurrentLooks() const
{
    const TspSkinColors c = SkinColors();
    Looks l;
    l.background = c.cBtnFace;
    // The number is the share of the second colour: 70 percent window colour and 30 percent button
    // face.
    l.lineBody = Mix(c.cWindow, c.cBtnFace, 30);
    l.lineBodyDisabled = Mix(c.cWindow, c.cGrayText, 30);
    l.separator = c.cBtnShadow;
    l.head = c.cBtnFace;
    l.headText = c.cBtnText;
    l.clip = Mix(c.cHighLight, c.cBtnFace, 55);
    l.clipSelected = c.cHighLight;
    l.clipText = c.cHighLightText;
    l.effect = Mix(c.cBtnHighLight, c.cHighLight, 25);
    l.transition = Mix(c.cHighLight, c.cBtnText, 50);
    // The cursor stands out from every fill, the selected clip's included.
    l.cursor = RGB(230, 40, 40);
    l.marker = c.cBtnText;
    l.fixedMarker = c.cGrayText;
    l.dropRect = c.cHighLightText;
    // The timeline entry replaces only these five; the fills and text colours still come from the
    // general colours.
    if (const TQivTimelineSkinData* d = timelineData_) {
        l.cursor = d->CursorColor;
        l.marker = d->MarkerColor;
        l.fixedMarker = d->FixedMarkerColor;
        l.dropRect = d->MoveRectColor;
        l.separator = d->FullLineColor;
    }
    return l;
}

void TQivTimeLine3::CreateControlDefaultImage(TBitmap* B)
{
    DrawTo(B);
}

void TQivTimeLine3::CreateControlSkinImage(TBitmap* B)
{
    DrawTo(B);
}

void TQivTimeLine3::DrawTo(TBitmap* B)
{
    const Looks looks = CurrentLooks();
    TCanvas* C = B->Canvas();
    const TRect all(0, 0, B->Width(), B->Height());
    if (Skinned()) {
        // The call must name the base class. Without it the call would reach this class's
        // override, which calls DrawTo again without end.
        TspSkinCustomControl::CreateControlSkinImage(B);
    } else {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(looks.background);
        C->FillRect(all);
    }
    C->Font()->SetName(FontName);
    // A negative height asks for the size of the characters, without the internal leading that a
    // positive one includes.
    C->Font()->SetHeight(-11);
    for (int i = 0; i < LineCount(); ++i) {
        const int top = LineTop(i);
        if (top < 0 || top >= all.bottom) {
            continue;
        }
        DrawLine(C, looks, i, TRect(0, top, all.right, top + lines_[static_cast<size_t>(i)]->Height));
    }
    // Markers through all lines, with a flag at the top.
    const int bottom = std::min(
        all.bottom, LineCount() > 0 ? LineTop(LineCount() - 1) + Line(LineCount() - 1)->Height : all.bottom);
    for (const TQivTLMarker& m : Markers) {
        const int x = TimeToPixel(m.Time);
        if (x < BodyLeft() || x >= all.right) {
            continue;
        }
        const TColor color = m.Fixed ? looks.fixedMarker : looks.marker;
        C->Pen()->SetColor(color);
        C->Pen()->SetStyle(psDot);
        C->MoveTo(x, 0);
        // Reaches the bottom of the last line, or of the bitmap when there are no lines, and at
        // least 10 pixels so that the line is longer than its flag.
        C->LineTo(x, std::max(bottom, 10));
        C->Pen()->SetStyle(psSolid);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(color);
        const TPoint flag[] = {{x, 0}, {x + 7, 3}, {x, 7}};
        C->Polygon(flag, 2); // the last index, as the class library counts
    }
    // The cursor.
    const int cx = TimeToPixel(cursorTime_);
    // Drawn last, so it stays on top of items and markers.
    if (cx >= BodyLeft() && cx < all.right) {
        C->Pen()->SetColor(looks.cursor);
        C->MoveTo(cx, 0);
        C->LineTo(cx, all.bottom);
    }
}

void TQivTimeLine3::DrawLine(TCanvas* C, const Looks& looks, int index, const TRect& R)
{
    const TQivTLLine* line = lines_[static_cast<size_t>(index)].get();
    TRect body(BodyLeft(), R.top, R.right, R.bottom);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(line->Enabled ? looks.lineBody : looks.lineBodyDisabled);
    C->FillRect(body);
    // Items in the view: from the first that may reach the view's start to the first that
    // begins after its end.
    // Slivers (clips of at most two pixels: their fill alone) that touch one another in one colour
    // are filled as one run, which paints the same pixels: a line zoomed out to its whole length
    // has many clips to a pixel.
    TRect run;
    TColor runFill = clNone;
    bool pending = false;
    // Paints the collected run, if there is one. It must be called before anything else is drawn
    // over the items and once after the loop, or the last run is lost.
    auto flush = [&] {
        if (pending) {
            C->Brush()->SetStyle(bsSolid);
            C->Brush()->SetColor(runFill);
            C->FillRect(run);
            pending = false;
        }
    };
    const int first = line->FirstReaching(startView_);
    for (int i = first; i < line->Count(); ++i) {
        const TQivTLDrawItem* item = line->Item(i);
        if (item->Begin() > endView_) {
            break;
        }
        // Such an item must be skipped here: ItemFill makes each item at least one pixel wide from
        // the body's left edge, so one that ended before the view would show as a sliver there.
        if (item->End() < startView_) {
            continue;
        }
        TRect r;
        TColor fill = clNone;
        // Transitions and the drop target need more than a fill, so they go to DrawItem however
        // narrow they are.
        if (item->Kind() != tikTransition && item != dropTarget_) {
            if (!ItemFill(looks, item, R, r, fill)) {
                continue;
            }
            if (r.Width() <= 2) {
                // Slivers at 200 to 201 and 201 to 203 of one colour and height become one fill
                // from 200 to 203. One that starts at 204 leaves a gap, so the run is painted and
                // a new one begins.
                if (pending && fill == runFill && r.top == run.top && r.bottom == run.bottom &&
                    r.left <= run.right) {
                    run.right = std::max(run.right, r.right);
                } else {
                    flush();
                    run = r;
                    runFill = fill;
                    pending = true;
                }
                continue;
            }
        }
        // The run holds items that come earlier in the line. Painted after this item, it could
        // cover it.
        flush();
        DrawItem(C, looks, item, R);
    }
    flush();
    // The head comes after the items so that it covers the drop outline, which reaches one pixel
    // left of an item at the body's edge.
    if (BodyLeft() > 0) {
        DrawHead(C, looks, line, TRect(0, R.top, BodyLeft(), R.bottom));
    }
    C->Pen()->SetColor(looks.separator);
    C->MoveTo(0, R.bottom - 1);
    C->LineTo(R.right, R.bottom - 1);
}

bool TQivTimeLine3::ItemFill(const Looks& looks, const TQivTLDrawItem* item, const TRect& lineRect, TRect& r,
                             TColor& fill) const
{
    double begin = item->Begin(), end = item->End();
    // During a trim the dragged edge is taken from trimTime_, so the item follows the pointer
    // while its own bounds stay as they are.
    if (item == trimItem_) {
        (trimEdge_ == tscStart ? begin : end) = trimTime_;
    }
    const int inset = item->Kind() == tikTransition ? 2 : 4;
    const int left = std::max(BodyLeft(), TimeToPixel(begin));
    const int right = std::min(lineRect.right, std::max(TimeToPixel(end), left + 1));
    if (right <= left) {
        return false;
    }
    r = TRect(left, lineRect.top + inset, right, lineRect.bottom - inset);
    fill = item->Color != clNone           ? item->Color
           : item->Kind() == tikEffect     ? looks.effect
           : item->Kind() == tikTransition ? looks.transition
                                           : looks.clip;
    // The order matters: selection replaces even the item's own colour, and the disabled tone is
    // mixed in last, so a disabled item still shows whether it is selected.
    if (item->Selected()) {
        fill = looks.clipSelected;
    }
    if (!item->Enabled) {
        fill = Mix(fill, looks.lineBodyDisabled, 60);
    }
    return true;
}

void TQivTimeLine3::DrawItem(TCanvas* C, const Looks& looks, const TQivTLDrawItem* item,
                             const TRect& lineRect)
{
    TRect r;
    TColor fill = clNone;
    if (!ItemFill(looks, item, lineRect, r, fill)) {
        return;
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(fill);
    C->FillRect(r);
    if (item->Kind() == tikTransition) {
        // The two pictures side by side when they fit, else a diagonal.
        const int w = r.Width(), h = r.Height();
        // Each picture is a square of the height less 4. At 64 by 32 the side is 28 and the
        // squares span 2 to 30 and 34 to 62, so they never overlap; h > 4 keeps the side positive.
        if (imageA_ && imageZ_ && w >= 2 * h && h > 4) {
            const int side = h - 4;
            C->StretchDraw(TRect(r.left + 2, r.top + 2, r.left + 2 + side, r.top + 2 + side), imageA_);
            C->StretchDraw(TRect(r.right - 2 - side, r.top + 2, r.right - 2, r.top + 2 + side), imageZ_);
        }
        C->Pen()->SetColor(looks.clipText);
        C->MoveTo(r.left, r.bottom - 1);
        C->LineTo(r.right - 1, r.top);
    } else if (r.Width() > 6) {
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetColor(looks.clipText);
        int textRight = r.right - 2;
        if (item->HasEffects && r.Width() > 24) {
            const TRect mark(r.right - 20, r.bottom - 14, r.right - 3, r.bottom - 2);
            C->Brush()->SetStyle(bsSolid);
            C->Brush()->SetColor(looks.effect);
            C->FillRect(mark);
            // With a solid brush the text would be drawn on a filled box of the brush colour.
            C->Brush()->SetStyle(bsClear);
            C->TextOut(mark.left + 3, mark.top - 1, u"fx");
            textRight = mark.left - 2;
        }
        // A transition drawn over the clip's start or end hides that part: the name goes in the
        // part that shows.
        int textLeft = r.left + 3;
        if (const TQivTLLine* line = item->Line()) {
            // For a clip drawn from 200 to 400, a transition from 180 to 230 moves the name's
            // start to 233, and one from 370 to 420 moves its end to 368. A transition wholly
            // inside the clip changes neither. If nothing is left between the two, no name is
            // drawn.
            for (int i = line->FirstReaching(item->Begin()); i < line->Count(); ++i) {
                const TQivTLDrawItem* other = line->Item(i);
                if (other->Begin() > item->End()) {
                    break;
                }
                if (other->Kind() != tikTransition || other->End() <= item->Begin() ||
                    other->Begin() >= item->End()) {
                    continue;
                }
                if (other->Begin() <= item->Begin()) {
                    textLeft = std::max(textLeft, TimeToPixel(other->End()) + 3);
                } else if (other->End() >= item->End()) {
                    textRight = std::min(textRight, TimeToPixel(other->Begin()) - 2);
                }
            }
        }
        TRect text(textLeft, r.top + 2, textRight, r.bottom);
        if (text.Width() > 0) {
            C->TextRect(text, text.left, text.top, item->Caption);
        }
    }
    if (r.Width() > 2) {
        // A sliver is its fill alone: a frame would cover it.
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(looks.separator);
        C->FrameRect(r);
    }
    if (item == dropTarget_) {
        // The two frames lie one pixel outside and one inside the item's bounds, so the separator
        // frame between them stays visible.
        C->Brush()->SetColor(looks.dropRect);
        C->FrameRect(TRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1));
        C->FrameRect(TRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
    }
}

void TQivTimeLine3::DrawHead(TCanvas* C, const Looks& looks, const TQivTLLine* line, const TRect& R)
{
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(looks.head);
    C->FillRect(R);
    C->Pen()->SetColor(looks.separator);
    C->MoveTo(R.right - 1, R.top);
    C->LineTo(R.right - 1, R.bottom);
    int x = R.left + 4;
    for (int b = 0; b < buttonCount_; ++b) {
        // The first button shows whether the line is locked; the others all show whether it is
        // enabled.
        C->Brush()->SetColor(b == 0 ? (line->Locked ? looks.clipSelected : looks.lineBody)
                                    : (line->Enabled ? looks.lineBody : looks.lineBodyDisabled));
        C->Rectangle(x, R.top + 4, x + kButtonSize, R.top + 4 + kButtonSize);
        x += kButtonSize + 3;
    }
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(looks.headText);
    // Below the buttons the caption starts at 4 + 14 + 2 = 20 pixels, without buttons at 4.
    TRect text(R.left + 4, R.top + (buttonCount_ > 0 ? 4 + kButtonSize + 2 : 4), R.right - 4, R.bottom);
    C->TextRect(text, text.left, text.top, line->Caption);
}

// ---- Input ----

void TQivTimeLine3::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
    if (CanFocus()) {
        SetFocus();
    }
    if (Button != mbLeft) {
        return;
    }
    const TQivTLHit hit = HitTest(X, Y);
    // On a locked line an edge is treated like the rest of the clip, so the press only selects.
    if (hit.Item && hit.Edge != tscNone && !hit.Line->Locked) {
        trimItem_ = hit.Item;
        trimEdge_ = hit.Edge;
        trimTime_ = hit.Edge == tscStart ? hit.Item->Begin() : hit.Item->End();
        trimOther_ = hit.Edge == tscStart ? hit.Item->End() : hit.Item->Begin();
        // The distance between pointer and edge is kept so the edge does not jump to the pointer.
        // An edge at 15000 on pixel 240, grabbed at pixel 242, which is time 15250, gives 250, and
        // MouseMove subtracts it.
        trimGrab_ = PixelToTime(X) - trimTime_;
        SetMouseCapture(true);
        // The trim is set up before the selection event, so if a handler removes the item,
        // ItemRemoving finds the trim and ends it.
        SelectItem(hit.Item);
        return;
    }
    if (hit.Item) {
        // With Ctrl a selected item is taken out and another is added; without Ctrl the item
        // becomes the only one selected.
        if (Shift.Contains(ssCtrl) && hit.Item->Selected()) {
            UnselectItem(hit.Item);
        } else {
            SelectItem(hit.Item, !Shift.Contains(ssCtrl));
        }
    } else if (!hit.InHead && hit.Kind != tikMarker) {
        // A press on a line head or a marker keeps the selection; one below the last line clears
        // it.
        ClearSelection();
    }
}

void TQivTimeLine3::MouseMove(TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseMove(Shift, X, Y);
    if (trimItem_) {
        double t = PixelToTime(X) - trimGrab_;
        // An edge never passes the other one.
        t = trimEdge_ == tscStart ? std::min(t, trimOther_) : std::max(t, trimOther_);
        t = std::max(0.0, t);
        bool accept = true;
        if (OnChangingItem) {
            // The handler gets the time by reference and may move it, for example to snap it. Its
            // value is used as returned, without the limits above. A refusal leaves the edge at
            // the last accepted time.
            OnChangingItem(this, trimItem_, trimEdge_, t, accept);
        }
        if (accept && t != trimTime_) {
            trimTime_ = t;
            Invalidate();
        }
        // The hit test below is skipped, so the pointer keeps its resize shape during the drag.
        return;
    }
    const TQivTLHit hit = HitTest(X, Y);
    SetCursor(hit.Edge != tscNone && hit.Line && !hit.Line->Locked ? crSizeWE : crDefault);
}

void TQivTimeLine3::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && trimItem_) {
        // The trim is copied and cleared before the event, because the host may change or remove
        // the item in OnTrimItem. From then on the item is drawn with its own bounds again.
        TQivTLDrawItem* item = trimItem_;
        const TQivTLSelChanging edge = trimEdge_;
        const double time = trimTime_;
        const double before = edge == tscStart ? item->Begin() : item->End();
        trimItem_ = nullptr;
        trimEdge_ = tscNone;
        SetMouseCapture(false);
        Invalidate();
        // A press on an edge without movement reports no trim.
        if (time != before && OnTrimItem) {
            OnTrimItem(this, item, edge, time);
        }
    }
    TspSkinCustomControl::MouseUp(Button, Shift, X, Y);
    if (OnMouseUpItem) {
        // Fires for each button, also after a trim, with a new hit test that sees whatever the
        // host has just changed.
        OnMouseUpItem(this, Button, Shift, TPoint(X, Y), HitTest(X, Y));
    }
}

bool TQivTimeLine3::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TspSkinCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) {
        return true;
    }
    // Windows reports 120 for one notch of the wheel.
    const double notches = WheelDelta / 120.0;
    const double width = endView_ - startView_;
    if (Shift.Contains(ssCtrl)) {
        const double anchor = PixelToTime(ScreenToClient(MousePos).x);
        const double factor = std::pow(0.8, notches);
        // Keeps the time under the pointer in place. In a view of 0 to 60000 with the pointer at
        // 15000, one notch up gives a factor of 0.8, a start of 15000 - 12000 = 3000 and an end of
        // 51000. The start never goes below zero; there the width still follows the factor but the
        // point under the pointer shifts.
        const double start = std::max(0.0, anchor - (anchor - startView_) * factor);
        SetViewRange(start, start + width * factor);
    } else if (Shift.Contains(ssShift)) {
        // One notch moves the view by a tenth of its width, upwards to earlier times. The width is
        // kept at the stop at zero.
        const double start = std::max(0.0, startView_ - notches * width / 10);
        SetViewRange(start, start + width);
    } else {
        SetTopLine(topLine_ - static_cast<int>(notches));
    }
    return true;
}

void TQivTimeLine3::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // Refused unless the host accepts, so line heads, places outside the lines and a control
    // without a handler take no drop.
    Accept = false;
    const TQivTLHit hit = HitTest(X, Y);
    if (State != dsDragLeave && hit.Line && !hit.InHead && OnDragOverItem) {
        OnDragOverItem(this, Source, hit, State, Accept);
    }
    // Only an item under an accepted drag is outlined; leaving clears the outline before the
    // handler is asked again.
    TQivTLDrawItem* target = Accept && State != dsDragLeave ? hit.Item : nullptr;
    if (target != dropTarget_) {
        dropTarget_ = target;
        Invalidate();
    }
    if (State == dsDragLeave && hit.Line && !hit.InHead && OnDragOverItem) {
        // The release asks once more with dsDragLeave; the answer decides whether it drops.
        OnDragOverItem(this, Source, hit, State, Accept);
    }
}

void TQivTimeLine3::DragDrop(TObject* Source, int X, int Y)
{
    dropTarget_ = nullptr;
    Invalidate();
    const TQivTLHit hit = HitTest(X, Y);
    if (hit.Line && OnDropItem) {
        OnDropItem(this, Source, hit);
    }
}

void TQivTimeLine3::WndProc(TMessage& Message)
{
    if ((Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN || Message.Msg == WM_KEYUP ||
         Message.Msg == WM_SYSKEYUP) &&
        OnKeyMessage) {
        // The host sees the key before the control does, so if it handles Escape during a trim,
        // the trim goes on.
        bool handled = false;
        OnKeyMessage(this, Message, handled);
        if (handled) {
            Message.Result = 0;
            return;
        }
    }
    // Escape is used up here and does not reach the base class. No OnTrimItem follows, because the
    // later release finds trimItem_ null.
    if (Message.Msg == WM_KEYDOWN && trimItem_ && Message.WParam == VK_ESCAPE) {
        // Escape gives the trim up; the item keeps its bounds.
        trimItem_ = nullptr;
        trimEdge_ = tscNone;
        SetMouseCapture(false);
        Invalidate();
        return;
    }
    TspSkinCustomControl::WndProc(Message);
}
