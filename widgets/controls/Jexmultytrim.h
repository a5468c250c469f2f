#pragma once

// The trim bar: a horizontal bar over an integer value range with a cursor (Value), ranges
// (selections, optionally with fade ramps), point markers and, with ShowZoom, a second strip that
// shows the sub-range [StartView, EndView] (the zoom area). The bar knows no unit; its users
// choose one (the preview player uses milliseconds). Every event fires synchronously inside the
// call or the mouse message that causes it, so callers may record undo steps in the handlers.
//
// Geometry: the main strip M maps [MinValue, MaxValue] onto the track T; the zoomed strip Z maps
// the view range onto the same horizontal extent. The layout comes from the skin entry named by
// the skin-data name (a TJEXMultyTrimSkinData) or, without one, from fixed proportions.

#include "foundation/TJEXMultyTrimSkinData.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "widgets/timeline/TQivTLSelChanging.h"

#include <functional>
#include <memory>
#include <vector>

// The ranges of the trim bar: a selection is [Start, End] with an optional fade-in ramp from Start
// to FadeIn and a fade-out ramp from FadeOut to End. The setters silently refuse a point moved
// past its neighbour (the fade setters compare the two fade points only, not the bounds, and the
// mouse gestures keep them inside); every change runs the change callback (the bar's repaint). The list owns
// its selections; the bar keeps them sorted by Start and without overlaps, the list itself does not.

using TJEXMTChangeCallback = std::function<void()>;

class TJEXMTSelection
{
public:
    int Start = 0;
    int End = 0;
    int FadeIn = 0;
    int FadeOut = 0;
    // Copied from the list at insertion and whenever the list's flag changes.
    bool UseFade = false;
    TJEXMTChangeCallback OnChange;
    // Locks set by the bar's users: a locked point cannot be grabbed and its handle is not drawn.
    bool FixedStart = false;
    bool FixedEnd = false;
    bool FixedFadeIn = false;
    bool FixedFadeOut = false;

    void SetStart(int v);
    void SetEnd(int v);
    void SetFadeIn(int v);
    void SetFadeOut(int v);
    // Applied only when start <= fadeIn <= fadeOut <= end.
    void SetPoints(int start, int end, int fadeIn, int fadeOut);
    // Ignored when end < start; both fade points move to the bounds.
    void SetRange(int start, int end);

private:
    void Changed();
};

class TJEXMTSelections
{
public:
    TJEXMTSelections() = default;
    TJEXMTSelections(const TJEXMTSelections&) = delete;
    TJEXMTSelections& operator=(const TJEXMTSelections&) = delete;
    virtual ~TJEXMTSelections();

    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. count - 1.
    TJEXMTSelection* GetSelection(int i) const;
    // A new empty selection at i (clamped into 0 .. count) with the list's fade flag and callback.
    TJEXMTSelection* Insert(int i);
    // Nothing when i is out of range.
    void Delete(int i);
    void Clear();
    bool UseFade() const { return useFade_; }
    void SetUseFade(bool b);
    // Cuts selection i at pos (strictly inside it) into [Start, pos] at i and [pos, End] at i + 1;
    // false when there is no selection i or pos is not inside.
    bool Split(int i, int pos);

    TJEXMTChangeCallback OnChange;

private:
    void Notify();

    // Owned; plain pointers, so that a split's insertion moves the list's tail as one block.
    std::vector<TJEXMTSelection*> items_;
    bool useFade_ = false;
};

// The point markers of the trim bar. The list owns its markers and does not sort them; every
// change runs the change callback (the bar's repaint).

class TJEXMTMarker
{
public:
    int Value = 0;
    // A fixed marker cannot be dragged and is drawn with its own image.
    bool Fixed = false;
    TJEXMTChangeCallback OnChange;

    void SetValue(int v);
    void SetFixed(bool b);
};

class TJEXMTMarkers
{
public:
    TJEXMTMarkers() = default;
    TJEXMTMarkers(const TJEXMTMarkers&) = delete;
    TJEXMTMarkers& operator=(const TJEXMTMarkers&) = delete;

    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. count - 1.
    TJEXMTMarker* GetMarker(int i) const;
    // A new marker at i (clamped into 0 .. count): Value 0, not fixed.
    TJEXMTMarker* Insert(int i);
    void Delete(int i);
    void Clear();

    TJEXMTChangeCallback OnChange;

private:
    void Notify();

    std::vector<std::unique_ptr<TJEXMTMarker>> items_;
};

enum TJEXMTThumbType
{
    ttTop = 0,
    ttCenter = 1
};

// The parts OnCustomDraw is called for.
enum MTTypeDraw
{
    mtdBackground = 0,
    mtdLeftBoundary = 1,
    mtdRightBoundary = 2,
    mtdSelection = 3,
    mtdFadeIn = 4,
    mtdFadeOut = 5,
    mtdMarker = 6,
    mtdThumb = 7,
    mtdZoomLeft = 8,
    mtdZoomRight = 9,
    mtdZoomBody = 10,
    mtdFunnel = 11
};

// The parts of the bar a point can hit; negated in the zoomed strip.
enum TJEXMTPart
{
    mtpNone = 0,
    mtpThumb = 1,
    mtpStart = 2,
    mtpEnd = 3,
    mtpFadeIn = 4,
    mtpFadeOut = 5,
    mtpZoomLeft = 6,
    mtpZoomRight = 7,
    mtpZoomBody = 8,
    mtpMarker = 9,
    mtpFixedMarker = 10
};

// Which strip a value is mapped in.
enum class TJEXMTStrip
{
    Main,
    Zoom
};

using TJEXMTIndexEvent = std::function<void(TObject* Sender, int OldIndex)>;
using TJEXMTChangingMarkerEvent = std::function<void(TObject* Sender, int TabIndex, int& ImageIndex)>;
using TJEXMTChangingSelectionEvent =
    std::function<void(TObject* Sender, int Index, TQivTLSelChanging ChangeType, long SPos, long EPos,
                       long FIN, long FOUT, bool& Acept)>;
using TJEXMTCustomDrawEvent = std::function<void(TObject* Sender, MTTypeDraw Type, int Index, bool UpScale,
                                                 TCanvas* Cnv, const TRect& rc, bool& DefaultDraw)>;

class TJEXMultyTrim : public TspSkinCustomControl
{
public:
    explicit TJEXMultyTrim(TComponent* AOwner);
    ~TJEXMultyTrim() override;

    // ---- Properties ----
    unsigned SizeSelectBar() const { return sizeSelectBar_; }
    void SetSizeSelectBar(unsigned Value);
    bool UseFade() const { return useFade_; }
    void SetUseFade(bool Value);
    bool ShowThumb() const { return showThumb_; }
    void SetShowThumb(bool Value);
    bool MoveThumbIfMoveSelection() const { return moveThumbIfMoveSelection_; }
    void SetMoveThumbIfMoveSelection(bool Value) { moveThumbIfMoveSelection_ = Value; }
    bool MoveThumbIfMoveMarker() const { return moveThumbIfMoveMarker_; }
    void SetMoveThumbIfMoveMarker(bool Value) { moveThumbIfMoveMarker_ = Value; }
    bool ShowBoundaryThumb() const { return showBoundaryThumb_; }
    void SetShowBoundaryThumb(bool Value);
    bool ShowZoom() const { return showZoom_; }
    void SetShowZoom(bool Value);
    bool JumpWhenClick() const { return jumpWhenClick_; }
    void SetJumpWhenClick(bool Value) { jumpWhenClick_ = Value; }
    bool CanFocused() const { return canFocused_; }
    void SetCanFocused(bool Value);
    bool MouseSupport() const { return mouseSupport_; }
    void SetMouseSupport(bool Value) { mouseSupport_ = Value; }
    bool MoveZoomAreaByMouse() const { return moveZoomAreaByMouse_; }
    void SetMoveZoomAreaByMouse(bool Value) { moveZoomAreaByMouse_ = Value; }
    bool MoveMarkerByMouse() const { return moveMarkerByMouse_; }
    void SetMoveMarkerByMouse(bool Value) { moveMarkerByMouse_ = Value; }
    bool Logariphmic() const { return logariphmic_; }
    void SetLogariphmic(bool Value);
    bool CheckSelectionLength() const { return checkSelectionLength_; }
    void SetCheckSelectionLength(bool Value) { checkSelectionLength_ = Value; }
    int MinValue() const { return minValue_; }
    void SetMinValue(int Value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int Value);
    int StartView() const { return startView_; }
    void SetStartView(int Value);
    int EndView() const { return endView_; }
    void SetEndView(int Value);
    int Value() const { return value_; }
    // Clamped into [MinValue, MaxValue]; OnChange when it changes (the only place that fires it).
    void SetValue(int Value);
    int Power() const { return power_; }
    void SetPower(int Value);
    TJEXMTThumbType ThumbType() const { return thumbType_; }
    void SetThumbType(TJEXMTThumbType Value);

    // ---- Public members ----
    std::unique_ptr<TJEXMTSelections> Selections;
    std::unique_ptr<TJEXMTMarkers> Markers;
    int StartMark = -1;
    int SelectedMarker = 0;
    int DragIndex = 0;
    int DragPart = 0;

    // ---- Operations ----
    void SetRange(int min, int max);
    void SetViewRange(int start, int end);
    void SelectMarker(int i);
    TJEXMTSelection* AddSelection(int start, int end);
    int FindSelectionAt(int pos, bool forward) const;
    int FindSelectionIntersecting(int a, int b, bool forward) const;
    bool IsValueInSelection() const;
    bool CanBeginSelection() const;
    bool BeginSelection();
    bool CanEndSelection() const;
    TJEXMTSelection* EndSelection();
    void CancelSelectionStart();
    int SplitSelectionAtValue();
    void DeleteSelection(int i);
    // Focus, then repaint.
    void SetFocus();

    // ---- Geometry (also what the hit test and the painting use) ----
    int ValueToPixel(int v, TJEXMTStrip strip, bool clamp = false, bool position = true) const;
    int PixelToValue(int x, int y, bool position = true) const;
    // A part code (negated in the zoomed strip); Index receives the selection or marker index.
    int HitTest(int x, int y, int& Index) const;
    int ThumbWidth() const;
    int ThumbPosition(TJEXMTStrip strip) const;
    bool ShowsFocus() const;
    const TRect& MainRect() const { return m_; }
    const TRect& ZoomRect() const { return z_; }
    const TRect& ZoomAreaRect() const { return a_; }
    const TRect& TrackRect() const { return t_; }
    int ThumbTop() const { return thumbTop_; }
    int ThumbBottom() const { return thumbBottom_; }
    int MarkerTop() const { return markerTop_; }
    int MarkerBottom() const { return markerBottom_; }
    // The value of the selection point under the pointer (drawn as a line); MinValue - 1 for none.
    int HoverValue() const { return hoverValue_; }
    // The section found for the skin-data name, none when the bar is not skinned.
    const TJEXMultyTrimSkinData* MultyTrimSkinData() const { return sd_; }

    // ---- Events ----
    TJEXMTIndexEvent OnSelectMarker;
    TJEXMTIndexEvent OnChangeMarker;
    TJEXMTChangingMarkerEvent OnChangingMarker;
    TJEXMTIndexEvent OnInsertSelection;
    TJEXMTIndexEvent OnDeleteSelection;
    TJEXMTIndexEvent OnChangeSelection;
    TJEXMTChangingSelectionEvent OnChangingSelection;
    TNotifyEvent OnEndChangingValue;
    TNotifyEvent OnChange;
    TNotifyEvent OnLastChange;
    TNotifyEvent OnStartDragButton;
    TNotifyEvent OnChangeLinesCount;
    TJEXMTCustomDrawEvent OnCustomDraw;

    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

protected:
    void GetSkinData() override;
    void CalcSize(int& W, int& H) override;
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void Resize() override;
    void WndProc(TMessage& Message) override;

private:
    bool HasSkinImage() const;
    bool SkinUsable() const;
    void UpdateLayout();
    void CalcTrackRect();
    void CalcThumbRect();
    void CalcMarkerRect();
    void ApplyCursor(TCursor c);
    void StripRange(TJEXMTStrip strip, int& lo, int& hi) const;
    bool FireCustomDraw(MTTypeDraw type, int index, bool upScale, TCanvas* cnv, const TRect& rc);

    void StartGdiPlus();
    void StopGdiPlus();
    // Painting (JexmultytrimPaint.cpp).
    void DrawAll(TBitmap* B);
    void DrawStrip(TCanvas* C, TBitmap* B, TJEXMTStrip strip, const TRect& R);
    void DrawSelections(TCanvas* C, TJEXMTStrip strip, const TRect& R);
    void DrawSelectionImage(TCanvas* C, const TRect& piece, bool fadeImage, bool leftCap, bool rightCap);
    void DrawHoverLine(TCanvas* C, TJEXMTStrip strip, const TRect& R);
    void DrawZoomArea(TCanvas* C);
    void DrawMarkers(TCanvas* C, TJEXMTStrip strip, const TRect& R);
    void DrawThumb(TCanvas* C, TJEXMTStrip strip, const TRect& R);
    void DrawSkinPart(TCanvas* C, const TRect& dest, const TRect& source);

    unsigned sizeSelectBar_ = 10;
    bool useFade_ = false;
    bool showThumb_ = true;
    bool moveThumbIfMoveSelection_ = false;
    bool moveThumbIfMoveMarker_ = false;
    bool showBoundaryThumb_ = false;
    bool showZoom_ = false;
    bool jumpWhenClick_ = true;
    bool canFocused_ = false;
    bool mouseSupport_ = true;
    bool moveZoomAreaByMouse_ = true;
    bool moveMarkerByMouse_ = true;
    bool logariphmic_ = false;
    bool checkSelectionLength_ = true;
    int minValue_ = 0;
    int maxValue_ = 9000;
    int startView_ = 0;
    int endView_ = 9000;
    int value_ = 0;
    int power_ = 4;
    TJEXMTThumbType thumbType_ = ttCenter;

    int activePart_ = 0;
    int dragOffset_ = 0;
    bool thumbPressed_ = false;
    int valueAtPress_ = 0;
    bool moved_ = false;
    int hoverValue_ = -1;
    std::unique_ptr<TBitmap> background_;
    TJEXMultyTrimSkinData* sd_ = nullptr;
    bool inGetSkinData_ = false;
    TRect m_, z_, a_, t_;
    int thumbTop_ = 0, thumbBottom_ = 0;
    int markerTop_ = 0, markerBottom_ = 0;
    static constexpr int kHitTolerance = 10;
    ULONG_PTR gdiplusToken_ = 0;
};
