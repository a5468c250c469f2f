/*
 * Keeps a limited number of values per series and draws them as curves over a value scale and a
 * moving time axis. AddPoint stores one value for each series at a shared index and, in automatic
 * mode, has UpdateScale refit the range; painting then turns values into pixels through ValueToY.
 * All drawing works from one graph rectangle, which each paint recomputes before it sets the font
 * and draws the value axes, the time axis and the curves. The time axis has its own state of
 * offset, start time and step, which painting itself moves on.
 */
#include "widgets/controls/Jextraffgraphic.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/Messages.h"
#include "platform/win/WinArith.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

namespace {

// The current UTC time as a date-time (days since 30 December 1899).
TDateTime NowUtc()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(since).count();
    // 25569 is the number of days from 30 December 1899 to 1 January 1970, where the system clock
    // starts counting. 43200 seconds after that start gives 25569.5.
    return 25569.0 + seconds / 86400.0;
}

// Truncated towards zero and clamped into the int range (values of 2^31 and more, and NaN as 0).
int TruncClamped(double v)
{
    // NaN fails every comparison, so it must be caught first. The limits are tested before the
    // cast because converting an out-of-range double to int is undefined; -2.7 becomes -2.
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(std::trunc(v));
}

// The skin's colour table in its declared order.
TColor SkinColorAt(const TspSkinColors& c, int index)
{
    // A series' SkinColorIndex counts in this order, so moving an entry changes the colours of
    // existing series. clNone for a bad index makes DrawSeries keep the series' own colour.
    const TColor table[] = {c.cBtnFace,       c.cBtnText,      c.cWindow,    c.cWindowText,  c.cHighLight,
                            c.cHighLightText, c.cBtnHighLight, c.cBtnShadow, c.cBtnDkShadow, c.cGrayText};
    return index >= 0 && index < static_cast<int>(std::size(table)) ? table[index] : clNone;
}

Gdiplus::Color GdiColor(TColor c, BYTE alpha)
{
    // ColorToRGB turns system colours into real ones. The low byte is red, so 0x0000FF becomes
    // (255, 0, 0) in the order that Gdiplus::Color takes.
    const auto rgb = static_cast<unsigned>(ColorToRGB(c));
    return Gdiplus::Color(alpha, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Time of one second in date-time units.
constexpr double kSecond = 1.0 / 86400.0;

} // namespace

TJEXTraffGraphic::TJEXTraffGraphic(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"JEXTraffGraphic")
{
    // GDI+ must be running before DrawSeries creates its first graphics object.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
    timer_ = std::make_unique<TTimer>(nullptr);
    timer_->SetEnabled(false);
    timer_->SetInterval(15000);
    timer_->SetOnTimer([this](TObject* Sender) { TimeAxisTimerTick(Sender); });
    verticalAxisCaption_ = std::make_unique<TStringList>();
    // Must be set before ResetTimeAxis, which takes the time offset from the width of this
    // rectangle.
    graphRect_ = TRect(0, 0, Width(), Height());
    startTime_ = NowUtc();
    ResetTimeAxis();
}

TJEXTraffGraphic::~TJEXTraffGraphic()
{
    ClearSeries();
    verticalAxisCaption_.reset();
    // The timer's handler captures this, so the timer goes while the members it uses still exist.
    timer_.reset();
    // The GDI+ objects are locals of DrawSeries, so none is alive at this point.
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

// ---- Properties ----

void TJEXTraffGraphic::SetPointToSecond(double Value)
{
    if (Value == pointToSecond_) {
        return;
    }
    pointToSecond_ = Value;
    // A new time scale does not fit the points already collected, so the curves start again from
    // empty.
    ResetTimeAxis();
    Invalidate();
}

void TJEXTraffGraphic::SetPointsCount(int Value)
{
    if (Value == pointsCount_) {
        return;
    }
    pointsCount_ = Value;
    for (auto& s : series_) {
        SetSeriesCapacity(s.get(), Value);
    }
    // AddPoint writes at currentIndex_ without a further check, so the index has to stay below the
    // new count.
    currentIndex_ = std::min(currentIndex_, Value - 1);
}

int TJEXTraffGraphic::CurrentPointsCount() const
{
    return series_.empty() ? 0 : series_.front()->LastIndex;
}

void TJEXTraffGraphic::SetMinY(double Value)
{
    // In automatic mode the range belongs to UpdateScale, and a value set by hand is ignored.
    if (autoSize_ || Value == minY_) {
        return;
    }
    minY_ = Value;
    Invalidate();
}

void TJEXTraffGraphic::SetMaxY(double Value)
{
    if (autoSize_ || Value == maxY_) {
        return;
    }
    maxY_ = Value;
    Invalidate();
}

void TJEXTraffGraphic::SetAutoSize(bool Value)
{
    if (Value != autoSize_) {
        // Switching to automatic does not refit the range here; the next AddPoint does.
        autoSize_ = Value;
        Invalidate();
    }
}

void TJEXTraffGraphic::SetWidthCaption(int Value)
{
    if (Value != widthCaption_) {
        widthCaption_ = Value;
        Invalidate();
    }
}

void TJEXTraffGraphic::SetHeightCaption(int Value)
{
    if (Value != heightCaption_) {
        heightCaption_ = Value;
        Invalidate();
    }
}

void TJEXTraffGraphic::SetVerticalAxisCaption(TStrings* Value)
{
    verticalAxisCaption_->Clear();
    // Entry i is the caption for unitIndex_ i: 0 for plain values, 1 for units of 1024, 2 for
    // units of 1048576. Null leaves the list empty, and no caption is drawn.
    if (Value) {
        for (int i = 0; i < Value->Count(); ++i) {
            verticalAxisCaption_->Add(Value->Strings(i));
        }
    }
    Invalidate();
}

void TJEXTraffGraphic::SetBackColor(TColor Value)
{
    backColor_ = Value;
    // Only the unskinned picture is filled with this colour, so with a skin entry the value is
    // kept without a repaint.
    if (!SkinEntry<TJEXTraffGraphicSkinData>()) {
        Invalidate();
    }
}

// ---- Series ----

TJEXTraffSeries* TJEXTraffGraphic::GetSeries(int Index) const
{
    return Index >= 0 && Index < SeriesCount() ? series_[Index].get() : nullptr;
}

double TJEXTraffGraphic::SeriesValue(const TJEXTraffSeries* Series, int I)
{
    // Anything outside the stored range reads as 0, so the scale and drawing loops need no checks
    // of their own.
    if (!Series || I < 0 || I >= Series->Capacity || I >= static_cast<int>(Series->Values.size())) {
        return 0;
    }
    return Series->Values[I];
}

void TJEXTraffGraphic::SetSeriesCapacity(TJEXTraffSeries* Series, int N)
{
    if (!Series) {
        return;
    }
    N = std::max(N, 0);
    if (N == Series->Capacity) {
        return;
    }
    // Values keep their indexes from 0 up, and new places hold 0. Going from 5 full places to 3
    // keeps indexes 0 to 2 and sets LastIndex to 2; N = 0 sets it to -1.
    std::vector<double> values(N, 0.0);
    Series->LastIndex = std::min(Series->LastIndex, N - 1);
    for (int i = 0; i <= Series->LastIndex && i < static_cast<int>(Series->Values.size()); ++i) {
        values[i] = Series->Values[i];
    }
    Series->Values = std::move(values);
    Series->Capacity = N;
}

void TJEXTraffGraphic::ClearSeries()
{
    series_.clear();
    // New series start empty, so the graph has no newest point either.
    currentIndex_ = -1;
}

TJEXTraffSeries* TJEXTraffGraphic::AddSeries(const UnicodeString& Name, TColor Color)
{
    auto s = std::make_unique<TJEXTraffSeries>();
    s->Name = Name;
    s->Color = Color;
    // A series added after three points gets its first value at index 3, in step with the others,
    // and its zeros at 0 to 2 count as points.
    SetSeriesCapacity(s.get(), pointsCount_);
    series_.push_back(std::move(s));
    // The graph keeps ownership. The pointer survives further AddSeries calls, since the vector
    // holds unique_ptrs, and ends with ClearSeries.
    return series_.back().get();
}

void TJEXTraffGraphic::AddPoint(const std::vector<double>& Values)
{
    if (pointsCount_ <= 0) {
        return;
    }
    // Once full, the index stays on the last place and the values move instead. With three places,
    // {1, 2, 3} and a new 4 rotate to {2, 3, 1}, and the last place is then overwritten: {2, 3,
    // 4}.
    const bool full = currentIndex_ >= pointsCount_ - 1;
    if (!full) {
        ++currentIndex_;
    }
    for (size_t k = 0; k < series_.size(); ++k) {
        TJEXTraffSeries& s = *series_[k];
        // The write below is unchecked and relies on each series having exactly pointsCount_
        // places.
        if (s.Capacity != pointsCount_) {
            SetSeriesCapacity(&s, pointsCount_);
        }
        if (full) {
            std::rotate(s.Values.begin(), s.Values.begin() + 1, s.Values.end());
        }
        s.LastIndex = currentIndex_;
        // A series without a value in the list gets 0, and surplus values are ignored.
        s.Values[currentIndex_] = k < Values.size() ? Values[k] : 0.0;
    }
    if (autoSize_) {
        UpdateScale();
    }
    Invalidate();
}

// ---- Scale and time axis ----

void TJEXTraffGraphic::ResetTimeAxis()
{
    // The old values stay in memory but are not read again, since reading stops at the index and
    // each place is overwritten before the index reaches it.
    for (auto& s : series_) {
        s->LastIndex = -1;
    }
    currentIndex_ = -1;
    // The offset counts from the left axis; this value is the plot width between the two caption
    // columns, so time starts at the right axis.
    timeOffset_ = graphRect_.Width() - 2 * widthCaption_;
    startTime_ = NowUtc();
    minY_ = 0;
    maxY_ = 0;
    unitIndex_ = 0;
    Invalidate();
}

void TJEXTraffGraphic::TimeAxisTimerTick(TObject*)
{
    timer_->SetEnabled(false);
    timeOffset_ = graphRect_.Width() - 2 * widthCaption_;
    startTime_ = NowUtc();
}

void TJEXTraffGraphic::UpdateScale()
{
    if (series_.empty()) {
        return;
    }
    if (currentIndex_ < 0) {
        minY_ = 0;
        maxY_ = 0;
        unitIndex_ = 0;
        return;
    }
    // Starts from a real value rather than 0, so that a minimum above 0 can be found.
    double m = SeriesValue(series_.front().get(), 0);
    double smallest = m;
    for (const auto& s : series_) {
        for (int i = 0; i <= currentIndex_; ++i) {
            const double v = SeriesValue(s.get(), i);
            m = std::max(m, v);
            smallest = std::min(smallest, v);
        }
    }
    minY_ = smallest;
    // The maximum moves in jumps, so the scale does not twitch with every point. From 100, a peak
    // of 130 gives 200, while 250 gives 250. From 200, a peak of 120 changes nothing, and 90
    // lowers it to 90.
    if (m > maxY_) {
        maxY_ = m < 2 * maxY_ ? 2 * maxY_ : m;
    } else if (m < maxY_ / 2) {
        maxY_ = m;
    }
    // The unit chosen here sets both the divisor of the axis labels and the caption above them.
    if (maxY_ < 1024) {
        unitIndex_ = 0;
    } else if (maxY_ < 1048576) {
        unitIndex_ = 1;
    } else if (maxY_ < 1073741824.0) {
        unitIndex_ = 2;
    }
}

int TJEXTraffGraphic::ValueToY(double Value) const
{
    const int base = graphRect_.bottom - heightCaption_;
    const int range = TruncClamped(maxY_ - minY_);
    // A flat scale (all values equal) puts the curves on the axis rather than dividing by zero.
    if (range <= 0) {
        return base;
    }
    // Clamping keeps curves inside the plot when a value lies outside a range set by hand. With a
    // range of 0 to 200, base 100 and 100 pixels of plot, the value 50 gives 100 - 50 * 100 / 200
    // = 75. MulDiv multiplies in 64 bits, so large values do not overflow.
    const int v = std::clamp(TruncClamped(Value - minY_), 0, range);
    return base - MulDiv(v, graphRect_.Height() - heightCaption_, range);
}

// ---- Skin ----

void TJEXTraffGraphic::GetSkinData()
{
    TspSkinCustomControl::GetSkinData();
    UpdateGraphRect();
}

void TJEXTraffGraphic::UpdateGraphRect()
{
    // Without a skin the graph fills the control. With one, the borders keep their size: in a
    // picture 100 wide whose right point is at 90, the border is 10, so a control 300 wide ends
    // its graph at 290.
    if (!SkinEntry<TJEXTraffGraphicSkinData>() || !Skinned()) {
        graphRect_ = TRect(0, 0, Width(), Height());
        return;
    }
    // The picture's borders are taken off.
    graphRect_ =
        TRect(LTPt.x, LTPt.y, Width() - (SkinRect.Width() - RBPt.x), Height() - (SkinRect.Height() - RBPt.y));
}

void TJEXTraffGraphic::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    UpdateScale();
    Invalidate();
}

void TJEXTraffGraphic::WndProc(TMessage& Message)
{
    // The paint covers the whole control, so erasing first would only cause flicker; a result of 1
    // reports it as done.
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TspSkinCustomControl::WndProc(Message);
}

// ---- Painting ----

void TJEXTraffGraphic::CreateControlDefaultImage(TBitmap* B)
{
    B->Canvas()->Brush()->SetColor(backColor_);
    B->Canvas()->FillRect(TRect(0, 0, B->Width(), B->Height()));
    // With a null skin, SetFont and SetPen leave the canvas font and pen as they are.
    PaintGraph(B, nullptr);
}

void TJEXTraffGraphic::CreateControlSkinImage(TBitmap* B)
{
    TspSkinCustomControl::CreateControlSkinImage(B);
    PaintGraph(B, SkinEntry<TJEXTraffGraphicSkinData>());
}

void TJEXTraffGraphic::PaintGraph(TBitmap* B, const TJEXTraffGraphicSkinData* Skin)
{
    UpdateGraphRect();
    // The font comes first because both axes measure text: label heights here, and the grid step
    // of the time axis.
    SetFont(B->Canvas(), Skin);
    DrawValueAxes(B, Skin);
    DrawTimeAxis(B, Skin);
    DrawSeries(B, Skin);
}

void TJEXTraffGraphic::SetFont(TCanvas* C, const TJEXTraffGraphicSkinData* Skin) const
{
    if (!Skin) {
        return;
    }
    C->Font()->SetName(Skin->FontName);
    C->Font()->SetStyle(Skin->FontStyle);
    C->Font()->SetHeight(Skin->FontHeight);
    C->Font()->SetColor(Skin->FontColor);
}

void TJEXTraffGraphic::SetPen(TCanvas* C, const TJEXTraffGraphicSkinData* Skin, bool Grid) const
{
    if (!Skin) {
        return;
    }
    C->Pen()->SetColor(Grid ? Skin->GridColor : Skin->AxisColor);
    C->Pen()->SetWidth(Grid ? Skin->GridWidth : Skin->AxisWidth);
}

void TJEXTraffGraphic::DrawValueAxes(TBitmap* B, const TJEXTraffGraphicSkinData* Skin)
{
    TCanvas* C = B->Canvas();
    const TRect& G = graphRect_;
    const int base = G.bottom - heightCaption_;
    SetPen(C, Skin, false);
    C->MoveTo(G.left + widthCaption_, base);
    C->LineTo(G.left + widthCaption_, G.top);
    C->MoveTo(G.right - widthCaption_, base);
    C->LineTo(G.right - widthCaption_, G.top);

    const int h = C->TextHeight(FloatToStr(maxY_));
    // At least one pixel, so that a graph only a little higher than its time row still ends.
    const int E = std::max(1, (G.Height() - heightCaption_) / 5);
    // A fifth of the range belongs to a fifth of the plot height, so grid line k stands for
    // minimum + k * step. For 0 to 2048 in units of 1024 the step is 0.4, and a plot 100 high gets
    // the labels 0.4, 0.8, 1.2 and 1.6. The top is left free for the unit caption.
    double step = (maxY_ - minY_) * 0.2;
    double minY = minY_;
    if (unitIndex_ == 1) {
        step *= 1.0 / 1024;
        minY *= 1.0 / 1024;
    } else if (unitIndex_ == 2) {
        step *= 1.0 / 1048576;
        minY *= 1.0 / 1048576;
    }

    // The label column, on the left and again at the right axis: labels of clear background in
    // the rectangles of the column, the column's origin at 0 and at G.right - WidthCaption.
    const std::vector<int> origins{0, G.right - widthCaption_};
    auto columnText = [&](const TRect& r, const UnicodeString& text) {
        for (int x : origins) {
            TRect at(r.left + x, r.top, std::min(r.right, widthCaption_) + x, r.bottom);
            C->TextRect(at, text, TTextFormat{tfCenter, tfSingleLine});
        }
    };
    C->Brush()->SetStyle(bsClear);
    SetPen(C, Skin, true);
    int k = 1;
    for (int y = base - E; y >= G.top + E; y -= E, ++k) {
        C->MoveTo(G.left + widthCaption_, y);
        C->LineTo(G.right - widthCaption_, y);
        const double value = minY + k * step;
        const UnicodeString label =
            unitIndex_ == 0 ? IntToStr(TruncClamped(value)) : FloatToStrF(value, ffFixed, 4, 1);
        columnText(TRect(G.left, y - h / 2, G.left + widthCaption_ - 1, y - h / 2 + h), label);
    }
    if (unitIndex_ < verticalAxisCaption_->Count()) {
        // Bold is for the caption only. The plain style is put back because DrawTimeAxis measures
        // and draws with the same font.
        const TFontStyles plain = C->Font()->Style();
        TFontStyles bold = plain;
        bold << fsBold;
        C->Font()->SetStyle(bold);
        columnText(TRect(G.left, G.top, G.left + widthCaption_ - 1, G.top + h),
                   verticalAxisCaption_->Strings(unitIndex_));
        C->Font()->SetStyle(plain);
    }
}

void TJEXTraffGraphic::DrawTimeAxis(TBitmap* B, const TJEXTraffGraphicSkinData* Skin)
{
    const TRect& G = graphRect_;
    if (G.Width() <= 0) {
        return;
    }
    TCanvas* C = B->Canvas();
    const int base = G.bottom - heightCaption_;
    const int w = G.Width() - 2 * widthCaption_;
    SetPen(C, Skin, false);
    C->MoveTo(G.left + widthCaption_, base);
    C->LineTo(G.right - widthCaption_, base);

    // The label row starts at (WidthCaption, base) and is as wide as the image less one column.
    const int rowLeft = widthCaption_;
    const int rowRight = B->Width();
    C->Brush()->SetStyle(bsClear);
    SetPen(C, Skin, true);

    // At least one pixel: a step of 0 would never move the labels.
    gridStep_ = std::max(1, 2 * C->TextWidth(u"00:00"));
    const double span = w * pointToSecond_;
    // A plot without width, or a pointToSecond_ of 0, covers no time, so there is nothing to
    // label.
    if (span <= 0) {
        return;
    }
    // AdvanceTimeAxis uses both gridStep_ and secondsPerStep_, so both must be up to date before
    // it runs.
    secondsPerStep_ = SecondsPerGridStep(gridStep_, pointsCount_, span);
    AdvanceTimeAxis();

    TRect r(static_cast<int>(std::trunc(timeOffset_)), 1,
            static_cast<int>(std::trunc(timeOffset_ + gridStep_)), heightCaption_);
    // Cells sit on whole pixels, and the fraction cut off is saved up over the paints. With 0.4
    // each time the sum goes 0.4, 0.8, 1.2; the third paint moves the cells by one pixel and keeps
    // 0.2.
    remainder_ += timeOffset_ - r.left;
    if (remainder_ >= 1) {
        r.left += 1;
        r.right += 1;
        remainder_ -= 1;
    }
    TDateTime t = startTime_;
    // Goes from the newest cell to the left, one step back in time per cell, until a cell lies
    // wholly left of the axis. It ends because gridStep_ is at least 1.
    while (r.right > 0) {
        TRect label(std::max(r.left + rowLeft, rowLeft), r.top + base, std::min(r.right + rowLeft, rowRight),
                    r.bottom + base);
        // A cell wholly outside the row leaves an empty rectangle and gets no text.
        if (label.right > label.left) {
            // Centred on the whole step, cut to the row.
            TRect whole(r.left + rowLeft, r.top + base, r.right + rowLeft, r.bottom + base);
            const UnicodeString text = FormatDateTime(u"nn:ss", t);
            const int tw = C->TextWidth(text);
            C->TextRect(label, whole.left + (whole.Width() - tw) / 2,
                        whole.top + (whole.Height() - C->TextHeight(text)) / 2, text);
        }
        // Grid lines stand only between the two value axes, not on or beyond them.
        if (r.right > 0 && r.right < G.right - 2 * widthCaption_) {
            C->MoveTo(G.left + widthCaption_ + r.right, base);
            C->LineTo(G.left + widthCaption_ + r.right, G.top);
        }
        r.left -= gridStep_;
        r.right -= gridStep_;
        t -= secondsPerStep_ * kSecond;
    }
}

void TJEXTraffGraphic::AdvanceTimeAxis()
{
    const int w = graphRect_.Width() - 2 * widthCaption_;
    // Offset and start time move together, so a label keeps matching its place. With w = 400, a
    // step of 60 and an offset of 250, the offset goes to 310 and then 370, and the time moves on
    // by two steps.
    if (w - gridStep_ > timeOffset_) {
        while (w - gridStep_ > timeOffset_) {
            timeOffset_ += gridStep_;
            startTime_ += secondsPerStep_ * kSecond;
        }
    } else if (timeOffset_ < 0 || (timeOffset_ > w - 1 && timeOffset_ < w + 1)) {
        // An offset below 0 or within a pixel of the right edge is set to that edge, which then
        // stands for the current time.
        timer_->SetEnabled(false);
        timeOffset_ = w;
        startTime_ = NowUtc();
    }
}

void TJEXTraffGraphic::DrawSeries(TBitmap* B, const TJEXTraffGraphicSkinData* Skin)
{
    // With one point or none there is no distance between points: no curves.
    if (pointsCount_ < 2 || currentIndex_ < 0) {
        return;
    }
    const TRect& G = graphRect_;
    const int w = G.Width() - 2 * widthCaption_;
    // N points have N - 1 gaps: 11 points on 300 pixels are 30 apart.
    const double dx = static_cast<double>(w) / (pointsCount_ - 1);
    Gdiplus::Graphics g(B->Canvas()->Handle());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(Gdiplus::Color(127, 0, 0, 0), 1.0f);
    const int c = currentIndex_;
    const int N = pointsCount_;
    for (const auto& s : series_) {
        if (!s->Visible) {
            continue;
        }
        TColor colour = s->Color;
        // The skin's colour wins only when the series names a valid index; otherwise its own
        // colour stays.
        if (Skin && SkinData() && s->SkinColorIndex >= 0) {
            const TColor skinColour = SkinColorAt(SkinColors(), s->SkinColorIndex);
            if (skinColour != clNone) {
                colour = skinColour;
            }
        }
        pen.SetColor(GdiColor(colour, 127));
        pen.SetWidth(static_cast<Gdiplus::REAL>(s->Width));
        bool havePrevious = false;
        int px = 0, py = 0;
        for (int i = 0; i <= std::min(c, s->LastIndex); ++i) {
            // The newest point lies on the right axis and older ones to its left. With 11 points
            // allowed, 4 stored and 30 pixels between them, they stand at 210, 240, 270 and 300
            // from the left axis.
            const double x = G.left + widthCaption_ + dx * (N - 1 - c + i);
            if (x > G.right - widthCaption_) {
                continue;
            }
            const int xi = static_cast<int>(std::trunc(x));
            const int yi = ValueToY(SeriesValue(s.get(), i));
            // The first point has nothing to join to, so a series with a single point draws no
            // line.
            if (havePrevious) {
                g.DrawLine(&pen, px, py, xi, yi);
            }
            px = xi;
            py = yi;
            havePrevious = true;
        }
    }
}
