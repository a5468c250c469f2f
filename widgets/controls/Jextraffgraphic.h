#pragma once

// The traffic graph: one or more series of rates drawn as anti-aliased curves over a fixed number
// of points, a value axis on both sides with five grid steps in byte-style units (as is, / 1024,
// / 1048576) and a time axis at the bottom whose "nn:ss" labels run backwards from the time of
// the newest grid line. The owner fills the series (AddSeries, AddPoint); the graph scales, lays
// out and draws them.

#include "foundation/TJEXTraffGraphicSkinData.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/SysUtils.h"

#include <memory>
#include <vector>

// One series: its values in a ring of capacity PointsCount; index 0 is the oldest value kept.
struct TJEXTraffSeries
{
    UnicodeString Name;
    TColor Color = 0;
    int Capacity = 0;
    // The newest stored value, -1 when empty.
    int LastIndex = -1;
    // A valid index into the skin's colour table picks that colour instead of Color.
    int SkinColorIndex = -1;
    // Pen width.
    int Width = 1;
    std::vector<double> Values;
    bool Visible = true;
};

class TJEXTraffGraphic : public TspSkinCustomControl
{
public:
    explicit TJEXTraffGraphic(TComponent* AOwner);
    ~TJEXTraffGraphic() override;

    // ---- Properties ----
    double PointToSecond() const { return pointToSecond_; }
    void SetPointToSecond(double Value);
    int PointsCount() const { return pointsCount_; }
    // Resizes every series; no repaint.
    void SetPointsCount(int Value);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    // The first series' LastIndex, 0 without series.
    int CurrentPointsCount() const;
    double MinY() const { return minY_; }
    double MaxY() const { return maxY_; }
    // Ignored while AutoSize is on.
    void SetMinY(double Value);
    void SetMaxY(double Value);
    int UnitIndex() const { return unitIndex_; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    int WidthCaption() const { return widthCaption_; }
    void SetWidthCaption(int Value);
    int HeightCaption() const { return heightCaption_; }
    void SetHeightCaption(int Value);
    const UnicodeString& StringAdditionY() const { return stringAdditionY_; }
    void SetStringAdditionY(const UnicodeString& Value) { stringAdditionY_ = Value; }
    // One unit caption per UnitIndex.
    TStringList* VerticalAxisCaption() const { return verticalAxisCaption_.get(); }
    void SetVerticalAxisCaption(TStrings* Value);
    TColor BackColor() const { return backColor_; }
    // Repaints only without a skin entry.
    void SetBackColor(TColor Value);
    bool UseTimerForCorrection() const { return useTimerForCorrection_; }
    void SetUseTimerForCorrection(bool Value) { useTimerForCorrection_ = Value; }

    // ---- Series ----
    // The series or none.
    TJEXTraffSeries* GetSeries(int Index) const;
    // 0 outside 0 .. capacity - 1.
    static double SeriesValue(const TJEXTraffSeries* Series, int I);
    // A new array of N values when N differs; LastIndex is clamped to N - 1 and the values
    // 0 .. LastIndex are kept.
    static void SetSeriesCapacity(TJEXTraffSeries* Series, int N);
    // Frees every series; the graph has no newest point then.
    void ClearSeries();
    // A new empty series of PointsCount capacity.
    TJEXTraffSeries* AddSeries(const UnicodeString& Name, TColor Color);
    // The next point of every series (missing values read as 0): appended while there is room,
    // else the oldest point drops out. Rescales with AutoSize and repaints.
    void AddPoint(const std::vector<double>& Values);
    // Every series empty, the time axis restarted from now, the scale 0.
    void ResetTimeAxis();

    // ---- Scale and layout (read for tests and owners) ----
    // MinY, MaxY and UnitIndex from the stored values.
    void UpdateScale();
    const TRect& GraphRect() const { return graphRect_; }
    int GridStep() const { return gridStep_; }
    double SecondsPerStep() const { return secondsPerStep_; }
    TDateTime StartTime() const { return startTime_; }
    // The y of a value on the curves.
    int ValueToY(double Value) const;
    // The time between two time grid lines: a step of GridStep pixels over a time row of Span
    // points (its width times PointToSecond) showing PointsCount points.
    static double SecondsPerGridStep(int GridStep, int PointsCount, double Span)
    {
        return GridStep * PointsCount / Span;
    }

    void ChangeSkinData() override;

protected:
    void GetSkinData() override;
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void WndProc(TMessage& Message) override;

private:
    void UpdateGraphRect();
    void PaintGraph(TBitmap* B, const TJEXTraffGraphicSkinData* Skin);
    void DrawValueAxes(TBitmap* B, const TJEXTraffGraphicSkinData* Skin);
    void DrawTimeAxis(TBitmap* B, const TJEXTraffGraphicSkinData* Skin);
    void AdvanceTimeAxis();
    void DrawSeries(TBitmap* B, const TJEXTraffGraphicSkinData* Skin);
    void TimeAxisTimerTick(TObject* Sender);
    void SetFont(TCanvas* C, const TJEXTraffGraphicSkinData* Skin) const;
    void SetPen(TCanvas* C, const TJEXTraffGraphicSkinData* Skin, bool Grid) const;

    ULONG_PTR gdiplusToken_ = 0;
    std::vector<std::unique_ptr<TJEXTraffSeries>> series_;
    std::unique_ptr<TTimer> timer_;
    TColor backColor_ = clBtnFace;
    int pointsCount_ = 10;
    TRect graphRect_;
    double minY_ = 0;
    double maxY_ = 100;
    int unitIndex_ = 0;
    int widthCaption_ = 20;
    int heightCaption_ = 20;
    int currentIndex_ = -1;
    int gridStep_ = 10;
    double secondsPerStep_ = 1.0;
    double pointToSecond_ = 0;
    double timeOffset_ = 0;
    double remainder_ = 0;
    TDateTime startTime_ = 0;
    UnicodeString stringAdditionY_;
    std::unique_ptr<TStringList> verticalAxisCaption_;
    bool autoSize_ = true;
    bool useTimerForCorrection_ = true;
};
