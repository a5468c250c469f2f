#pragma once

// The timeline control: lines stacked from top to bottom, each with a head of LineHeadWidth pixels
// at the left (its caption and ButtonCount small buttons) and a body that shows the visible time
// range [StartView, EndView] of its draw items. The first FixedLines lines stay at the top while
// the others scroll vertically. Markers and the cursor run through all lines.
//
// Input: a left click selects the item under the pointer (Ctrl adds or removes it, a click on
// empty space clears the selection); dragging the left or right edge of a clip trims it: the item
// follows the pointer while OnChangingItem accepts, and OnTrimItem reports the new edge on the
// release (the host applies it to its document, whose change comes back as new bounds). The wheel
// scrolls the lines, Shift with the wheel the time, Ctrl with the wheel zooms. Drags of other
// controls are offered to the host through OnDragOverItem and OnDropItem with the line, the item
// and the time under the pointer; the item under an accepted drag is outlined.
//
// Looks: the skin entry "QivTimeline" (its surface behind the lines; the cursor, marker, line and
// drop-outline colours) and the skin's colours; the plain look without a skin.

#include "widgets/timeline/TQivTLDrawItems.h"
#include "widgets/timeline/TQivTLSelChanging.h"

#include "foundation/TQivTimelineSkinData.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "platform/vcl/AccessibleNames.h"
#include "platform/vcl/Messages.h"

#include <functional>
#include <memory>
#include <vector>

// What a point of the control hits.
struct TQivTLHit
{
    TQivTLItemKind Kind = tikNone;
    TQivTLLine* Line = nullptr;
    TQivTLDrawItem* Item = nullptr;
    int Marker = -1;
    // The time under the point (also over a line head: the view's start).
    double Time = 0;
    // On a clip's edge: tscStart or tscEnd; tscNone elsewhere.
    TQivTLSelChanging Edge = tscNone;
    bool InHead = false;
};

using TQivTLItemEvent = std::function<void(TObject* Sender, TQivTLDrawItem* Item)>;
using TQivTLChangingItemEvent = std::function<void(TObject* Sender, TQivTLDrawItem* Item,
                                                   TQivTLSelChanging ChangeType, double& Time, bool& Accept)>;
using TQivTLTrimEvent =
    std::function<void(TObject* Sender, TQivTLDrawItem* Item, TQivTLSelChanging ChangeType, double Time)>;
using TQivTLDragOverEvent = std::function<void(TObject* Sender, TObject* Source, const TQivTLHit& Hit,
                                               TDragState State, bool& Accept)>;
using TQivTLDropEvent = std::function<void(TObject* Sender, TObject* Source, const TQivTLHit& Hit)>;
using TQivTLMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                            TPoint Point, const TQivTLHit& Hit)>;
using TQivTLKeyMessageEvent = std::function<void(TObject* Sender, TMessage& Message, bool& Handled)>;

// Assistive technologies see the control as a list of its items, line by line in time order:
// each named by its caption (a transition, which has none, by the line's), described by its line
// and its stretch of time.
class TQivTimeLine3 : public TspSkinCustomControl, public Platform::AccessibleItemList
{
public:
    explicit TQivTimeLine3(TComponent* AOwner);
    ~TQivTimeLine3() override;

    int AccessibleItemCount() const override;
    Platform::AccessibleItem AccessibleItemAt(int index) const override;

    // ---- Lines ----
    int LineCount() const { return static_cast<int>(lines_.size()); }
    TQivTLLine* Line(int index) const;
    int IndexOfLine(const TQivTLLine* line) const;
    TQivTLLine* AddLine(int kind, const UnicodeString& caption);
    // Deletes the line with its items; a selected item leaves the selection (OnSelectionChange).
    void DeleteLine(TQivTLLine* line);
    void ClearLines();
    // Batches repaints and selection events of many changes; counted.
    void BeginUpdate();
    void EndUpdate();
    // Called by the lines and items when they change.
    void ItemsChanged();
    // Called before an item goes: it leaves the selection and every pointer to it.
    void ItemRemoving(TQivTLDrawItem* item);

    std::vector<TQivTLMarker> Markers;
    void MarkersChanged() { Invalidate(); }

    // ---- Layout ----
    int LineHeadWidth() const { return lineHeadWidth_; }
    void SetLineHeadWidth(int Value);
    // The small buttons in each line head (lock, show ...): 0 to 4.
    int ButtonCount() const { return buttonCount_; }
    void SetButtonCount(int Value);
    int FixedLines() const { return fixedLines_; }
    void SetFixedLines(int Value);
    // The first scrolling line shown below the fixed ones.
    int TopLine() const { return topLine_; }
    void SetTopLine(int Value);
    // The line's rectangle on the control (head included); empty for a line that is not shown.
    TRect LineRect(const TQivTLLine* line) const;
    TRect ItemRect(const TQivTLDrawItem* item) const;

    // ---- Time ----
    double StartView() const { return startView_; }
    double EndView() const { return endView_; }
    // Any range with end > start; OnChangeView when it changed.
    void SetViewRange(double start, double end);
    double CursorTime() const { return cursorTime_; }
    void SetCursorTime(double Value);
    int TimeToPixel(double time) const;
    double PixelToTime(int x) const;
    // The latest end of all lines.
    double Duration() const;

    // ---- Selection ----
    // The item selected last that is still selected; null when nothing is selected.
    TQivTLDrawItem* GetSelectSelection() const;
    std::vector<TQivTLDrawItem*> Selection() const { return selection_; }
    // Adds (or with exclusive first clears) and fires OnSelectionChange when it changed.
    void SelectItem(TQivTLDrawItem* item, bool exclusive = true);
    void UnselectItem(TQivTLDrawItem* item);
    void ClearSelection();

    // ---- Hits ----
    TQivTLHit HitTest(int x, int y) const;

    // ---- Looks ----
    // The two pictures drawn in transition items (first clip, second clip); not owned.
    void SetTransitionImages(TGraphic* a, TGraphic* z);
    // Paints the control into B at B's size (also what the control shows).
    void DrawTo(TBitmap* B);
    // The item the running drag is over (outlined); null when none.
    TQivTLDrawItem* DropTarget() const { return dropTarget_; }

    // ---- Events ----
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnChangeView;
    TQivTLChangingItemEvent OnChangingItem;
    TQivTLTrimEvent OnTrimItem;
    TQivTLDragOverEvent OnDragOverItem;
    TQivTLDropEvent OnDropItem;
    TQivTLMouseEvent OnMouseUpItem;
    TQivTLKeyMessageEvent OnKeyMessage;
    // The line heads' width changed (a host that aligns a ruler with the bodies follows it).
    TNotifyEvent OnLayoutChange;

    void SetSkinData(TspSkinData* Value) override;

protected:
    void GetSkinData() override;
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void WndProc(TMessage& Message) override;

private:
    struct Looks;
    // The top of each shown line, in line order; -1 for a line scrolled away.
    int LineTop(int index) const;
    int BodyLeft() const { return lineHeadWidth_; }
    void FireSelectionChange();
    void DrawLine(TCanvas* C, const Looks& looks, int index, const TRect& R);
    void DrawItem(TCanvas* C, const Looks& looks, const TQivTLDrawItem* item, const TRect& R);
    // The rectangle and fill an item is drawn with in its line's rectangle; false when it has
    // none in view.
    bool ItemFill(const Looks& looks, const TQivTLDrawItem* item, const TRect& lineRect, TRect& r,
                  TColor& fill) const;
    void DrawHead(TCanvas* C, const Looks& looks, const TQivTLLine* line, const TRect& R);
    Looks CurrentLooks() const;

    std::vector<std::unique_ptr<TQivTLLine>> lines_;
    std::vector<TQivTLDrawItem*> selection_;
    int updateCount_ = 0;
    bool selectionChanged_ = false;
    int lineHeadWidth_ = 120;
    int buttonCount_ = 2;
    int fixedLines_ = 0;
    int topLine_ = 0;
    double startView_ = 0;
    double endView_ = 60000;
    double cursorTime_ = 0;
    TGraphic* imageA_ = nullptr;
    TGraphic* imageZ_ = nullptr;
    TQivTimelineSkinData* timelineData_ = nullptr;

    // The running trim.
    TQivTLDrawItem* trimItem_ = nullptr;
    TQivTLSelChanging trimEdge_ = tscNone;
    double trimTime_ = 0;
    double trimOther_ = 0;
    double trimGrab_ = 0;
    TQivTLDrawItem* dropTarget_ = nullptr;
    static constexpr int kEdgeTolerance = 4;
};
