#pragma once

// The timeline editor frame: the time ruler QivScaleSlider above the timeline control
// QivTimeLine, over the timeline document the frame owns, with its undo manager (every change
// the document announces is recorded) and the view-model table between document and control.
//
// Changes of the document are shown in batches: BeginUpdate / EndUpdate (or an auto_update guard)
// open one, and so does each compound change of the document; when the outermost batch ends after
// a change, the control is filled anew and the receivers hear OnTimeLineChange once. A change
// outside any batch is shown and reported at once.
//
// The cursor is the ruler's selected position; the frame keeps ruler and control on the same
// visible range. Everything runs on the user-interface thread.

#include "editor/EditorEventsDispatcher.h"
#include "editor/TimeLineTable.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "widgets/timeline/TQivScaleSlider3.h"
#include "widgets/timeline/TQivTimeLine3.h"

#include <cstdint>
#include <memory>

namespace TimeLineEditing {
class BaseLineObject;
class TimeLine;
} // namespace TimeLineEditing

namespace Undo {
class UndoManager;
}

class TimeLineFrames;
class TimeLineUndoRecorder;

class TFrameEditor : public TFrame
{
public:
    // What a dragged item becomes, as the receivers answer OnGetDragItemInfo.
    enum DragItemKind
    {
        dikNothing = 0,
        dikTransition = 4
    };
    // Bits of the option sets that the frame acts on.
    static constexpr uint32_t optNoOverlapOnMainLine = 1u << 17;
    static constexpr uint8_t opt2DropTransitions = 1u << 3;
    static constexpr uint8_t lineOptFixedLine1 = 1u << 0;
    static constexpr uint8_t lineOptFixedLine2 = 1u << 1;

    explicit TFrameEditor(TComponent* AOwner);
    ~TFrameEditor() override;

    TimeLineEditing::TimeLine* GetTimeLine() const { return timeLine_.get(); }
    Undo::UndoManager* GetUndoManager() const { return undoManager_.get(); }
    TimeLineTable* GetTimeLineTable() const { return table_.get(); }
    EditorEventsDispatcher* GetEventsDispatcher() { return &eventsDispatcher_; }
    // The clips' pictures as the editor shows them (its thumbnail store), made on first use.
    TimeLineFrames* GetTimeLineFrames();

    double GetCursorTime() const;
    // Moves the cursor (kept within the ruler's limits) without OnCursorMove; the split action
    // follows (OnUpdateSplitAction).
    void SetCursorTime(double time);

    // Inserts the selected item of a container at the cursor on the first line of a kind (0: the
    // main source line), as a drop of the item there would: the receivers say what it becomes; a
    // transition goes to the clip under the cursor (OnDropOnClip). False, with OnDropRefused,
    // when nothing could take it.
    bool InsertEffect(TObject* container, int lineKind);

    uint32_t GetOptions() const { return options_; }
    // Replaces the first option set and applies what changed: the main source line lets clips
    // overlap on a drop (making transitions) exactly when bit 17 is clear.
    void SetOptions(uint32_t set);
    uint8_t GetOptions2() const { return options2_; }
    // Bit 3: transition items may be dropped on the timeline's clips.
    void SetOptions2(uint8_t set);
    uint8_t GetLineOptions() const { return lineOptions_; }
    // Bits 0 and 1 each add one fixed line at the top of the control.
    void SetLineOptions(uint8_t set);
    int GetRulerMode() const { return rulerMode_; }
    // 0: the ruler reaches the duration (at least a minute), the cursor goes anywhere on it;
    // 1: it reaches 1.5 times the duration (3 minutes when the timeline is empty) and the cursor
    // stays within the duration.
    void SetRulerMode(int mode);
    // The pictures of the transition items; a file that cannot be read leaves none.
    void SetTransitionImageA(const UnicodeString& path);
    void SetTransitionImageZ(const UnicodeString& path);
    // The empty pixels that "Zoom to fit" leaves after the end of the timeline.
    int GetEndIndent() const { return endIndent_; }
    void SetEndIndent(int indent) { endIndent_ = indent < 0 ? 0 : indent; }

    // The hint of the point of the timeline control (client coordinates): what lies there and
    // its times, and the area it is valid in. False over nothing.
    bool GetHint(const TPoint& point, UnicodeString& text, TRect& area) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateDepth() const { return updateDepth_; }

    // One view-update batch while it lives; a null editor does nothing.
    class auto_update
    {
    public:
        explicit auto_update(TFrameEditor* editor) : editor_(editor)
        {
            if (editor_) {
                editor_->BeginUpdate();
            }
        }
        ~auto_update()
        {
            if (editor_) {
                editor_->EndUpdate();
            }
        }
        auto_update(const auto_update&) = delete;
        auto_update& operator=(const auto_update&) = delete;

    private:
        TFrameEditor* editor_;
    };

    TQivScaleSlider3* QivScaleSlider = nullptr;
    TQivTimeLine3* QivTimeLine = nullptr;
    TActionList* ActionList = nullptr;
    // Splits the clips of the main source line at the cursor.
    TAction* aSplit = nullptr;
    // Shows the whole timeline.
    TAction* aZoomToFit = nullptr;
    TAction* aUndo = nullptr;
    TAction* aRedo = nullptr;
    // Deletes the selected clips and effect objects.
    TAction* aDelete = nullptr;

    void aSplitExecute(TObject* Sender);
    void aZoomToFitExecute(TObject* Sender);
    void aUndoExecute(TObject* Sender);
    void aRedoExecute(TObject* Sender);
    void aDeleteExecute(TObject* Sender);

protected:
    void Resize() override;

private:
    class Watcher;

    void LayoutControls();
    // Fills the control from the document and refreshes ruler, actions and receivers.
    void ShowChanges();
    void DocumentChanged();
    void UpdateRuler();
    void UpdateActions();
    void UpdateSplitAction();
    void ApplyOptions();
    // What the receivers say a dragged item becomes; asked once per drag source.
    void AskDragItem(TObject* source);
    // The clip a transition dropped on the hit would join; null when it may not be dropped there.
    TimeLineEditing::BaseLineObject* TransitionTarget(const TQivTLHit& hit) const;
    void DropTransition(TimeLineEditing::BaseLineObject* clip);
    void LoadPicture(std::unique_ptr<TGraphic>& picture, const UnicodeString& path);

    void RulerChangeView(TObject* Sender);
    void RulerChangePos(TObject* Sender);
    void TimeLineChangeView(TObject* Sender);
    void TimeLineSelectionChange(TObject* Sender);
    void TimeLineTrimItem(TObject* Sender, TQivTLDrawItem* Item, TQivTLSelChanging ChangeType, double Time);
    void TimeLineChangingItem(TObject* Sender, TQivTLDrawItem* Item, TQivTLSelChanging ChangeType,
                              double& Time, bool& Accept);
    void TimeLineDragOver(TObject* Sender, TObject* Source, const TQivTLHit& Hit, TDragState State,
                          bool& Accept);
    void TimeLineDrop(TObject* Sender, TObject* Source, const TQivTLHit& Hit);
    void TimeLineMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TimeLineMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, TPoint Point,
                         const TQivTLHit& Hit);
    void TimeLineDblClick(TObject* Sender);
    void TimeLineKeyMessage(TObject* Sender, TMessage& Message, bool& Handled);

    std::unique_ptr<TimeLineEditing::TimeLine> timeLine_;
    std::unique_ptr<Undo::UndoManager> undoManager_;
    std::unique_ptr<TimeLineUndoRecorder> recorder_;
    std::unique_ptr<TimeLineTable> table_;
    std::unique_ptr<Watcher> watcher_;
    std::unique_ptr<TimeLineFrames> frames_;
    EditorEventsDispatcher eventsDispatcher_;
    std::unique_ptr<TGraphic> imageA_;
    std::unique_ptr<TGraphic> imageZ_;

    uint32_t options_ = 0;
    uint8_t options2_ = 0;
    uint8_t lineOptions_ = 0;
    int rulerMode_ = 0;
    int endIndent_ = 100;
    int updateDepth_ = 0;
    bool changed_ = false;
    bool syncingView_ = false;
    bool splitEnabled_ = false;
    int activeLine_ = -1;
    int activeKind_ = -1;
    TPoint lastDown_;
    TObject* dragSource_ = nullptr;
    bool dragAsked_ = false;
    int dragKind_ = dikNothing;
    double dragDuration_ = 0;
};
