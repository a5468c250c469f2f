#include "widgets/controls/Jexsimplediagram.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

Gdiplus::Color GdiColor(TColor c, BYTE alpha)
{
    const auto rgb = static_cast<unsigned>(ColorToRGB(c));
    return Gdiplus::Color(alpha, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

} // namespace

// ---- Axis ----

void TJEXDiagramAxis::Changed()
{
    if (OnChange) {
        OnChange();
    }
}

void TJEXDiagramAxis::SetVisible(bool Value)
{
    if (Value != visible_) {
        visible_ = Value;
        Changed();
    }
}

void TJEXDiagramAxis::SetShowLabels(bool Value)
{
    if (Value != showLabels_) {
        showLabels_ = Value;
        Changed();
    }
}

void TJEXDiagramAxis::SetLabelsCount(int16_t Value)
{
    if (Value != labelsCount_ && Value >= 2) {
        labelsCount_ = Value;
        Changed();
    }
}

// ---- Series ----

void TJEXDiagramSeries::Changed()
{
    if (OnChange) {
        OnChange();
    }
}

void TJEXDiagramSeries::SetColor(TColor Value)
{
    if (Value != color_) {
        color_ = Value;
        Changed();
    }
}

void TJEXDiagramSeries::SetAlphaBlend(bool Value)
{
    if (Value != alphaBlend_) {
        alphaBlend_ = Value;
        Changed();
    }
}

void TJEXDiagramSeries::SetAlphaBlendValue(uint8_t Value)
{
    if (Value != alphaBlendValue_) {
        alphaBlendValue_ = Value;
        Changed();
    }
}

void TJEXDiagramSeries::SetDrawType(TJEXDrawType Value)
{
    if (Value != drawType_) {
        drawType_ = Value;
        Changed();
    }
}

void TJEXDiagramSeries::AddPoints(int Count, const int* Values)
{
    if (Count <= 0 || !Values) {
        return;
    }
    Count = std::min(Count, static_cast<int>(Points.size()));
    std::fill(Points.begin(), Points.end(), 0);
    std::copy(Values, Values + Count, Points.begin());
    if (Count > 0) {
        Minimum = Maximum = Values[0];
        for (int i = 1; i < Count; ++i) {
            Minimum = std::min(Minimum, static_cast<double>(Values[i]));
            Maximum = std::max(Maximum, static_cast<double>(Values[i]));
        }
    }
    Changed();
}

// ---- Diagram ----

TJEXSimpleDiagram::TJEXSimpleDiagram(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"JEXSimpleDiagram")
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
    HorizontalAxis.OnChange = [this] { AxisChange(); };
    VerticalAxis.OnChange = [this] { AxisChange(); };
    font_ = std::make_unique<TFont>();
    plotImage_ = std::make_unique<TBitmap>();
    plotImage_->SetTransparent(true);
    savedCursor_ = Cursor();
    SetDoubleBuffered(true);
    SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks});
    SetBounds(Left(), Top(), 200, 200);
    client_ = TRect(0, 0, Width(), Height());
    sections_.assign(1, Width());
    ChangeDiagramRect();
}

TJEXSimpleDiagram::~TJEXSimpleDiagram()
{
    series_.clear();
    plotImage_.reset();
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

void TJEXSimpleDiagram::AxisChange()
{
    ChangeDiagramRect();
}

void TJEXSimpleDiagram::SeriesChange()
{
    ChangeDiagramRect();
}

// ---- Series list ----

TJEXDiagramSeries* TJEXSimpleDiagram::AddSeries()
{
    auto s = std::make_unique<TJEXDiagramSeries>();
    s->Points.assign(pointsCount_, 0);
    s->OnChange = [this] { SeriesChange(); };
    series_.push_back(std::move(s));
    return series_.back().get();
}

TJEXDiagramSeries* TJEXSimpleDiagram::InsertSeries(int Index)
{
    auto s = std::make_unique<TJEXDiagramSeries>();
    s->OnChange = [this] { SeriesChange(); };
    Index = std::clamp(Index, 0, GetSeriesCount());
    auto* raw = s.get();
    series_.insert(series_.begin() + Index, std::move(s));
    return raw;
}

bool TJEXSimpleDiagram::MoveSeries(int From, int To)
{
    if (From < 0 || From >= GetSeriesCount() || To < 0 || To >= GetSeriesCount()) {
        return false;
    }
    auto s = std::move(series_[From]);
    series_.erase(series_.begin() + From);
    series_.insert(series_.begin() + To, std::move(s));
    plotDirty_ = true;
    Invalidate();
    return true;
}

bool TJEXSimpleDiagram::DeleteSeries(int Index)
{
    if (Index < 0 || Index >= GetSeriesCount()) {
        return false;
    }
    series_.erase(series_.begin() + Index);
    if (autoScale_) {
        ChangeDiagramRect();
    } else {
        plotDirty_ = true;
        Invalidate();
    }
    return true;
}

void TJEXSimpleDiagram::ClearSeries()
{
    series_.clear();
    ChangeDiagramRect();
}

TJEXDiagramSeries* TJEXSimpleDiagram::GetSeries(int Index) const
{
    return Index >= 0 && Index < GetSeriesCount() ? series_[Index].get() : nullptr;
}

// ---- Sections ----

int TJEXSimpleDiagram::GetSectionWidth(int Index) const
{
    return Index >= 0 && Index < SectionsCount() ? sections_[Index] : 0;
}

int TJEXSimpleDiagram::GetSectionsWidth() const
{
    int sum = 0;
    for (int w : sections_) {
        sum += w;
    }
    return sum;
}

void TJEXSimpleDiagram::SetSectionsCount(int N)
{
    const int w = plot_.Width();
    if (N == SectionsCount() || N <= 0 || N >= w / minSectionWidth_) {
        return;
    }
    sections_.assign(N, w / N);
    sections_.back() = w - (w / N) * (N - 1);
    Invalidate();
}

void TJEXSimpleDiagram::SetSectionWidth(int Index, int Width)
{
    if (Index < 0 || Index >= SectionsCount() || sections_[Index] == Width || SectionsCount() == 1) {
        return;
    }
    const int neighbour = Index == SectionsCount() - 1 ? Index - 1 : Index + 1;
    const int both = sections_[Index] + sections_[neighbour];
    Width = std::max(minSectionWidth_, std::min(Width, both - minSectionWidth_));
    sections_[Index] = Width;
    sections_[neighbour] = both - Width;
    Invalidate();
}

// ---- Properties ----

void TJEXSimpleDiagram::SetPointsCount(int N)
{
    if (N == pointsCount_ || N <= 0) {
        return;
    }
    pointsCount_ = N;
    for (auto& s : series_) {
        s->Points.resize(N, 0);
    }
    ChangeDiagramRect();
}

void TJEXSimpleDiagram::SetMin(int V)
{
    if (V == min_ || autoScale_ || V >= max_) {
        return;
    }
    min_ = V;
    ChangeDiagramRect();
}

void TJEXSimpleDiagram::SetMax(int V)
{
    if (V == max_ || autoScale_ || min_ >= V) {
        return;
    }
    max_ = V;
    ChangeDiagramRect();
}

void TJEXSimpleDiagram::SetAutoScale(bool On)
{
    autoScale_ = On;
    if (On) {
        ChangeDiagramRect();
    }
}

void TJEXSimpleDiagram::SetShowGrid(bool On)
{
    showGrid_ = On;
    ChangeDiagramRect();
}

void TJEXSimpleDiagram::SetAxisPenStyle(TPenStyle Style)
{
    axisPenStyle_ = Style;
    plotDirty_ = true;
    Invalidate();
}

void TJEXSimpleDiagram::SetDiagramOffset(int V)
{
    if (V == diagramOffset_ || V < 0 || V >= plot_.Width() / 2 || V >= plot_.Height() / 2) {
        return;
    }
    diagramOffset_ = V;
    ChangeDiagramRect();
}

void TJEXSimpleDiagram::SetDiagramWidth(int W)
{
    const int rest = Width() - plot_.Width();
    if (W > rest) {
        SetBounds(Left(), Top(), W + rest, Height());
    }
}

void TJEXSimpleDiagram::SetDiagramHeight(int H)
{
    const int rest = Height() - plot_.Height();
    if (H > rest) {
        SetBounds(Left(), Top(), Width(), H + rest);
    }
}

// ---- Layout ----

int TJEXSimpleDiagram::TextHeight() const
{
    TBitmap b;
    b.Canvas()->Font()->Assign(font_.get());
    return b.Canvas()->TextHeight(u"123,");
}

int TJEXSimpleDiagram::TextWidth(const UnicodeString& Text) const
{
    TBitmap b;
    b.Canvas()->Font()->Assign(font_.get());
    return b.Canvas()->TextWidth(Text);
}

void TJEXSimpleDiagram::ChangeDiagramRect()
{
    const int th = TextHeight();
    int left = diagramOffset_, top = diagramOffset_, right = diagramOffset_, bottom = diagramOffset_;
    if (autoScale_) {
        if (series_.empty()) {
            min_ = 0;
            max_ = 1;
        } else {
            min_ = static_cast<int>(std::trunc(series_[0]->Minimum));
            max_ = static_cast<int>(std::trunc(series_[0]->Maximum));
            for (size_t i = 1; i < series_.size(); ++i) {
                min_ = std::min(min_, static_cast<int>(std::trunc(series_[i]->Minimum)));
                max_ = std::max(max_, static_cast<int>(std::trunc(series_[i]->Maximum)));
            }
        }
    }
    if (VerticalAxis.Visible() && VerticalAxis.ShowLabels()) {
        top = std::max(top, th / 2 + 2);
        bottom = std::max(bottom, th / 2 + 2);
        int need = std::max(TextWidth(IntToStr(max_)), TextWidth(IntToStr(min_)));
        if (static_cast<long long>(max_) - min_ < VerticalAxis.LabelsCount()) {
            need += TextWidth(UnicodeString(&FormatSettings.DecimalSeparator, 1) + u"00");
        }
        left = std::max(left, need + labelGap_ + 2);
    }
    if (HorizontalAxis.Visible() && HorizontalAxis.ShowLabels()) {
        left = std::max(left, TextWidth(u"0") / 2 + 2);
        right = std::max(right, TextWidth(IntToStr(pointsCount_)) / 2 + 2);
        bottom = std::max(bottom, th + labelGap_ + 2);
    }
    plot_ = TRect(client_.left + left, client_.top + top, client_.right - right, client_.bottom - bottom);

    // The sections fit the plot width.
    const int w = std::max(plot_.Width(), 0);
    int sum = GetSectionsWidth();
    if (sum > w) {
        for (int i = SectionsCount() - 1; i >= 0 && sum > w; --i) {
            const int take = std::min(sum - w, sections_[i] - minSectionWidth_);
            if (take > 0) {
                sections_[i] -= take;
                sum -= take;
            }
        }
    } else if (sum < w && !sections_.empty()) {
        sections_.back() += w - sum;
    }
    plotDirty_ = true;
    Invalidate();
}

void TJEXSimpleDiagram::ResizeComponent()
{
    const auto* skin = SkinEntry<TJEXSimpleDiagramSkinData>();
    if (skin && Skinned()) {
        // The skin's client rectangle with the frame around it kept at its size.
        client_ = TRect(ClRect.left, ClRect.top, Width() - (SkinRect.Width() - ClRect.right),
                        Height() - (SkinRect.Height() - ClRect.bottom));
    } else {
        client_ = TRect(0, 0, Width(), Height());
    }
    ChangeDiagramRect();
}

void TJEXSimpleDiagram::Resize()
{
    TspSkinCustomControl::Resize();
    ResizeComponent();
}

void TJEXSimpleDiagram::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    if (const auto* skin = SkinEntry<TJEXSimpleDiagramSkinData>()) {
        transparentColor_ = skin->BGColor;
        gridColor_ = skin->GridColor;
        axisColor_ = skin->AxisColor;
        activeSectionColor_ = skin->ActiveSectionColor;
        sectionLineColor_ = skin->LineSectionColor;
        labelColor_ = skin->FontColor;
        font_->SetName(skin->FontName);
        font_->SetHeight(skin->FontHeight);
        font_->SetStyle(skin->FontStyle);
    }
    ResizeComponent();
}

// ---- Labels ----

int TJEXSimpleDiagram::ValueY(double V, int Top, int Bottom) const
{
    // A flat scale has no height to spread over: everything lies on the bottom line.
    if (max_ == min_) {
        return Bottom;
    }
    return static_cast<int>(Bottom - (V - min_) / (static_cast<double>(max_) - min_) * (Bottom - Top));
}

std::vector<UnicodeString> TJEXSimpleDiagram::ValueLabels() const
{
    std::vector<UnicodeString> labels{IntToStr(min_)};
    const int count = VerticalAxis.LabelsCount();
    const long long range = static_cast<long long>(max_) - min_;
    for (int i = 1; i <= count - 2; ++i) {
        if (count < range) {
            labels.push_back(IntToStr(static_cast<long long>(min_ + i * (range / (count - 1)))));
        } else {
            // Two decimals of the truncated step, in the user's number format.
            const double step = static_cast<double>(range * 100 / (count - 1)) / 100;
            labels.push_back(FloatToStrF(min_ + i * step, ffFixed, 15, 2));
        }
    }
    labels.push_back(IntToStr(max_));
    return labels;
}

std::vector<int> TJEXSimpleDiagram::PointLabels() const
{
    const int n = pointsCount_;
    const int count = std::min<int>(HorizontalAxis.LabelsCount(), n);
    // A single point has one label and no spacing to divide.
    if (count <= 1) {
        return {1};
    }
    const double s = static_cast<double>(n) / (count - 1);
    std::vector<int> labels;
    for (int j = 0; j < count; ++j) {
        labels.push_back(j == count - 1 ? n : static_cast<int>(std::trunc(j * s)) + 1);
    }
    return labels;
}

// ---- Painting ----

void TJEXSimpleDiagram::CreateControlDefaultImage(TBitmap* B)
{
    B->Canvas()->Brush()->SetColor(transparentColor_);
    B->Canvas()->FillRect(TRect(0, 0, B->Width(), B->Height()));
    B->Canvas()->Font()->Assign(Font());
    DrawItems(B->Canvas());
}

void TJEXSimpleDiagram::CreateControlSkinImage(TBitmap* B)
{
    TspSkinCustomControl::CreateControlSkinImage(B);
    B->Canvas()->Font()->Assign(font_.get());
    DrawItems(B->Canvas());
}

void TJEXSimpleDiagram::DrawItems(TCanvas* C)
{
    const int L = plot_.left, T = plot_.top, R = plot_.right, B = plot_.bottom;
    if (R <= L || B <= T) {
        return;
    }
    const int n = pointsCount_;
    const int h = (R - L) / n;
    const int th = C->TextHeight(u"123,");

    // 1. The active section.
    if (activeSection_ >= 0 && activeSection_ < SectionsCount()) {
        int x = L;
        for (int i = 0; i < activeSection_; ++i) {
            x += sections_[i];
        }
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(activeSectionColor_);
        C->FillRect(TRect(x, T, x + sections_[activeSection_], B));
    }

    // 2. Axes.
    C->Pen()->SetColor(axisColor_);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(2);
    if (VerticalAxis.Visible()) {
        C->MoveTo(L - 1, T);
        C->LineTo(L - 1, B + 2);
    }
    if (HorizontalAxis.Visible()) {
        C->MoveTo(L - 1, B + 2);
        C->LineTo(R, B + 2);
    }

    // 3. Labels.
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(labelColor_);
    if (VerticalAxis.Visible() && VerticalAxis.ShowLabels()) {
        const std::vector<UnicodeString> labels = ValueLabels();
        const int count = static_cast<int>(labels.size());
        const double range = static_cast<double>(max_) - min_;
        for (int i = 0; i < count; ++i) {
            double v = min_;
            if (i == count - 1) {
                v = max_;
            } else if (i > 0) {
                v = min_ + i * range / (count - 1);
            }
            const int y = (i == 0 ? B : i == count - 1 ? T : ValueY(v, T, B)) - th / 2;
            C->TextOut(L - labelGap_ - C->TextWidth(labels[i]), y, labels[i]);
        }
    }
    if (HorizontalAxis.Visible() && HorizontalAxis.ShowLabels()) {
        for (int p : PointLabels()) {
            const UnicodeString text = IntToStr(p);
            const int x =
                static_cast<int>(std::trunc(h / 2.0 + L + (p - 1) * static_cast<double>(R - L) / n));
            C->TextOut(x - C->TextWidth(text) / 2, B + labelGap_, text);
        }
    }

    // 4. and 5. Grid and series from the cached image.
    if (plotDirty_ || plotImage_->Width() != R - L || plotImage_->Height() != B - T) {
        DrawPlotImage();
    }
    plotImage_->SetTransparentColor(transparentColor_);
    plotImage_->SetTransparent(true);
    C->Draw(L, T, plotImage_.get());

    // 6. Section borders.
    C->Pen()->SetColor(sectionLineColor_);
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psSolid);
    int x = L;
    for (int i = 0; i + 1 < SectionsCount(); ++i) {
        x += sections_[i];
        C->MoveTo(x, T);
        C->LineTo(x, B);
    }
}

void TJEXSimpleDiagram::DrawPlotImage()
{
    const int W = plot_.Width(), H = plot_.Height();
    const int n = pointsCount_;
    const int h = W / n;
    plotImage_->SetSize(W, H);
    TCanvas* C = plotImage_->Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(transparentColor_);
    C->FillRect(TRect(0, 0, W, H));

    if (showGrid_) {
        C->Pen()->SetColor(gridColor_);
        C->Pen()->SetWidth(1);
        C->Pen()->SetStyle(axisPenStyle_);
        const int count = VerticalAxis.LabelsCount();
        if (count > 2) {
            const double range = static_cast<double>(max_) - min_;
            for (int i = HorizontalAxis.Visible() ? 1 : 0; i < count; ++i) {
                const double v = min_ + i * range / (count - 1);
                const int y = std::min(ValueY(v, 0, H), H - 1);
                C->MoveTo(0, y);
                C->LineTo(W, y);
            }
        }
        for (int p : PointLabels()) {
            const int x = static_cast<int>(std::trunc(h / 2.0 + (p - 1) * static_cast<double>(W) / n));
            C->MoveTo(x, 0);
            C->LineTo(x, H);
        }
    }

    Gdiplus::Graphics g(C->Handle());
    const int zeroY = ValueY(0, 0, H);
    for (const auto& s : series_) {
        const BYTE alpha = s->AlphaBlend() ? s->AlphaBlendValue() : 255;
        const Gdiplus::Color colour = GdiColor(s->Color(), alpha);
        Gdiplus::SolidBrush brush(colour);
        Gdiplus::Pen pen(colour, 2.0f);
        const int count = std::min<int>(n, static_cast<int>(s->Points.size()));
        if (count <= 0) {
            continue;
        }
        auto xOf = [&](int i) { return static_cast<int>(static_cast<long long>(W) * i / n); };
        std::vector<Gdiplus::Point> poly;
        switch (s->DrawType()) {
        case dtSteps:
            poly.emplace_back(xOf(0), zeroY);
            for (int i = 0; i < count; ++i) {
                const int y = ValueY(s->Points[i], 0, H);
                poly.emplace_back(xOf(i), y);
                poly.emplace_back(xOf(i) + h, y);
            }
            poly.emplace_back(xOf(count - 1) + h, zeroY);
            g.FillPolygon(&brush, poly.data(), static_cast<INT>(poly.size()));
            break;
        case dtPoints:
            for (int i = 0; i < count; ++i) {
                const int y = ValueY(s->Points[i], 0, H);
                g.FillEllipse(&brush, xOf(i) + h / 2 - 1, y - 1, 3, 3);
            }
            break;
        case dtLines:
            for (int i = 0; i + 1 < count; ++i) {
                g.DrawLine(&pen, xOf(i) + h / 2, ValueY(s->Points[i], 0, H), xOf(i + 1) + h / 2,
                           ValueY(s->Points[i + 1], 0, H));
            }
            break;
        case dtArea:
            poly.emplace_back(xOf(0) + h / 2, zeroY);
            for (int i = 0; i < count; ++i) {
                poly.emplace_back(xOf(i) + h / 2, ValueY(s->Points[i], 0, H));
            }
            poly.emplace_back(xOf(count - 1) + h / 2, zeroY);
            g.FillPolygon(&brush, poly.data(), static_cast<INT>(poly.size()));
            break;
        }
    }
    plotDirty_ = false;
}

// ---- Mouse ----

void TJEXSimpleDiagram::SetActiveSection(int Index)
{
    if (Index == activeSection_) {
        return;
    }
    activeSection_ = Index;
    if (OnChangeActiveSection) {
        OnChangeActiveSection(this, Index);
    }
    Invalidate();
}

void TJEXSimpleDiagram::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && canSectionsResize_ && hotBorder_ >= 0) {
        draggedBorder_ = hotBorder_;
        dragStartX_ = X;
        dragStartWidth_ = GetSectionWidth(draggedBorder_);
        if (OnSectionTrack) {
            OnSectionTrack(this, draggedBorder_, dragStartWidth_, tsTrackBegin);
        }
    }
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
}

void TJEXSimpleDiagram::MouseMove(TShiftState Shift, int X, int Y)
{
    if (draggedBorder_ >= 0 && canSectionsResize_) {
        const int both = GetSectionWidth(draggedBorder_) + GetSectionWidth(draggedBorder_ + 1);
        const int width =
            std::max(minSectionWidth_, std::min(X + dragStartWidth_ - dragStartX_, both - minSectionWidth_));
        if (width != GetSectionWidth(draggedBorder_)) {
            SetSectionWidth(draggedBorder_, width);
            Invalidate();
            if (OnSectionTrack) {
                OnSectionTrack(this, draggedBorder_, width, tsTrackMove);
            }
        }
    } else {
        const bool inside = X >= plot_.left && X < plot_.right && Y >= plot_.top && Y < plot_.bottom;
        if (inside && SectionsCount() > 1) {
            int right = plot_.left;
            int found = SectionsCount() - 1;
            for (int i = 0; i < SectionsCount(); ++i) {
                right += sections_[i];
                if (right >= X) {
                    found = i;
                    break;
                }
            }
            SetActiveSection(found);
        } else {
            SetActiveSection(-1);
        }
        if (canSectionsResize_) {
            int hot = -1;
            int border = plot_.left;
            for (int i = 0; i + 1 < SectionsCount(); ++i) {
                border += sections_[i];
                if (std::abs(border - X) <= grabDistance_ && Y >= plot_.top && Y <= plot_.bottom) {
                    hot = i;
                }
            }
            hotBorder_ = hot;
            if (hot >= 0 && !sizeCursorShown_) {
                savedCursor_ = Cursor();
                SetCursor(crHSplit);
                sizeCursorShown_ = true;
            } else if (hot < 0 && sizeCursorShown_) {
                SetCursor(savedCursor_);
                sizeCursorShown_ = false;
            }
        } else if (activeSection_ >= 0 && !sizeCursorShown_) {
            savedCursor_ = Cursor();
            SetCursor(crHSplit);
            sizeCursorShown_ = true;
        } else if (activeSection_ < 0 && sizeCursorShown_) {
            SetCursor(savedCursor_);
            sizeCursorShown_ = false;
        }
    }
    TspSkinCustomControl::MouseMove(Shift, X, Y);
}

void TJEXSimpleDiagram::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    SetMouseCapture(false);
    if (draggedBorder_ >= 0) {
        const int border = draggedBorder_;
        draggedBorder_ = -1;
        if (OnSectionTrack) {
            OnSectionTrack(this, border, GetSectionWidth(border), tsTrackEnd);
        }
    }
    TspSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

void TJEXSimpleDiagram::MouseLeave()
{
    if (activeSection_ >= 0) {
        SetActiveSection(-1);
        Repaint();
    }
    TspSkinCustomControl::MouseLeave();
}
