#pragma once

// The simple diagram: series of integer values over a fixed number of points, with a value axis
// on the left, a point-number axis at the bottom, an optional grid and a division of the plot
// width into sections whose borders the user can drag. The section under the mouse is
// highlighted and reported. Grid and series are drawn into a cached image, rebuilt only when
// something marks it dirty.

#include "foundation/TJEXSimpleDiagramSkinData.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "platform/vcl/ComCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TJEXSimpleDiagram;

enum TJEXDrawType
{
    dtSteps,
    dtPoints,
    dtLines,
    dtArea
};

class TJEXDiagramAxis
{
public:
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    bool ShowLabels() const { return showLabels_; }
    void SetShowLabels(bool Value);
    int16_t LabelsCount() const { return labelsCount_; }
    // At least 2.
    void SetLabelsCount(int16_t Value);

    std::function<void()> OnChange;

private:
    void Changed();
    bool visible_ = true;
    bool showLabels_ = true;
    int16_t labelsCount_ = 4;
};

class TJEXDiagramSeries
{
public:
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool Value);
    uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(uint8_t Value);
    TJEXDrawType DrawType() const { return drawType_; }
    void SetDrawType(TJEXDrawType Value);
    // Nothing for Count <= 0 or no values; otherwise Count is cut to the array length, the array
    // zeroed, the first Count values copied and the minimum and maximum taken over them.
    void AddPoints(int Count, const int* Values);

    std::vector<int32_t> Points;
    double Minimum = 0.0;
    double Maximum = 1.0;
    std::function<void()> OnChange;

private:
    void Changed();
    TColor color_ = 0;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 0;
    TJEXDrawType drawType_ = dtSteps;
};

using TJEXSectionTrackEvent =
    std::function<void(TObject* Sender, int ColumnIndex, int ColumnWidth, TSectionTrackState State)>;
using TJEXChangeActiveSectionEvent = std::function<void(TObject* Sender, int OldIndex)>;

class TJEXSimpleDiagram : public TspSkinCustomControl
{
public:
    explicit TJEXSimpleDiagram(TComponent* AOwner);
    ~TJEXSimpleDiagram() override;

    // ---- Series ----
    TJEXDiagramSeries* AddSeries();
    TJEXDiagramSeries* InsertSeries(int Index);
    bool MoveSeries(int From, int To);
    bool DeleteSeries(int Index);
    void ClearSeries();
    TJEXDiagramSeries* GetSeries(int Index) const;
    int GetSeriesCount() const { return static_cast<int>(series_.size()); }

    // ---- Sections ----
    int SectionsCount() const { return static_cast<int>(sections_.size()); }
    void SetSectionsCount(int N);
    int GetSectionWidth(int Index) const;
    int GetSectionsWidth() const;
    void SetSectionWidth(int Index, int Width);
    int ActiveSection() const { return activeSection_; }

    // ---- Plot ----
    int GetDiagramWidth() const { return plot_.Width(); }
    int GetDiagramHeight() const { return plot_.Height(); }
    void SetDiagramWidth(int W);
    void SetDiagramHeight(int H);
    const TRect& PlotRect() const { return plot_; }

    int PointsCount() const { return pointsCount_; }
    void SetPointsCount(int N);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int V);
    void SetMax(int V);
    bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool On);
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool On);
    bool CanSectionsResize() const { return canSectionsResize_; }
    void SetCanSectionsResize(bool On) { canSectionsResize_ = On; }
    TPenStyle AxisPenStyle() const { return axisPenStyle_; }
    void SetAxisPenStyle(TPenStyle Style);
    int DiagramOffset() const { return diagramOffset_; }
    void SetDiagramOffset(int V);

    // The texts of the value axis' labels from bottom to top, as they are drawn.
    std::vector<UnicodeString> ValueLabels() const;
    // The point numbers the point axis shows, from left to right.
    std::vector<int> PointLabels() const;
    // The pixel margin left of the plot (what the value labels need).
    int LeftMargin() const { return plot_.left - client_.left; }

    TJEXDiagramAxis HorizontalAxis;
    TJEXDiagramAxis VerticalAxis;
    TJEXSectionTrackEvent OnSectionTrack;
    TJEXChangeActiveSectionEvent OnChangeActiveSection;

    void ChangeSkinData() override;

protected:
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

private:
    void AxisChange();
    void SeriesChange();
    void ChangeDiagramRect();
    void ResizeComponent();
    void DrawItems(TCanvas* C);
    void DrawPlotImage();
    void SetActiveSection(int Index);
    int ValueY(double V, int Top, int Bottom) const;
    int TextHeight() const;
    int TextWidth(const UnicodeString& Text) const;

    ULONG_PTR gdiplusToken_ = 0;
    int minSectionWidth_ = 10;
    std::vector<int> sections_;
    std::vector<std::unique_ptr<TJEXDiagramSeries>> series_;
    int pointsCount_ = 1;
    bool canSectionsResize_ = true;
    bool showGrid_ = true;
    bool autoScale_ = true;
    TRect client_;
    TRect plot_;
    int min_ = 0;
    int max_ = 1;
    int labelGap_ = 4;
    bool plotDirty_ = true;
    int dragStartX_ = 0;
    int dragStartWidth_ = 0;
    int grabDistance_ = 5;
    int hotBorder_ = -1;
    int activeSection_ = -1;
    int draggedBorder_ = -1;
    TCursor savedCursor_ = crDefault;
    bool sizeCursorShown_ = false;
    TPenStyle axisPenStyle_ = psDot;
    int diagramOffset_ = 5;
    std::unique_ptr<TBitmap> plotImage_;
    TColor transparentColor_ = clBlack;
    TColor axisColor_ = clYellow;
    TColor labelColor_ = clWhite;
    TColor gridColor_ = clGray;
    TColor activeSectionColor_ = 0x323232;
    TColor sectionLineColor_ = clSilver;
    std::unique_ptr<TFont> font_;
};
