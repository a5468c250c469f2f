#include "editor/TFrameEditor.h"

#include "editor/TimeLineFrames.h"
#include "editor/TimeLineUndoRecorder.h"
#include "editor/UndoManager.h"

#include "foundation/TimeHelpers.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "timeline/model/BaseLineObject.h"
#include "timeline/model/Marker.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

#include <algorithm>
#include <cmath>

using namespace TimeLineEditing;

namespace {

constexpr int kRulerHeight = 28;
// The ruler of mode 1 over an empty timeline: three minutes.
constexpr double kEmptyRulerMode1 = 180000;
// The ruler of mode 0 reaches at least a minute.
constexpr double kMinRulerMode0 = 60000;

UnicodeString Clock(double ms)
{
    return REZOVUZI::TimeToStr(static_cast<LONG>(std::llround(std::max(0.0, ms))), 3);
}

} // namespace

// The frame's ears on the document and on its undo manager. Every change of the document marks
// the view stale; a compound change is a batch of its own, so its many finer events make one
// refresh.
class TFrameEditor::Watcher : public ITimeLineEventsReceiver, public Undo::IUndoEventsReceiver
{
public:
    explicit Watcher(TFrameEditor* editor) : editor_(editor) {}

    void OnMultiChange(TimeLineObject*, bool before) override
    {
        if (before) {
            editor_->BeginUpdate();
        } else {
            editor_->EndUpdate();
        }
    }
    void OnStateChange(Undo::UndoManager*) override { editor_->UpdateActions(); }
    void OnModifiedChange(Undo::UndoManager*, bool) override {}

#define ORBELLE_CHANGED(...)                                                                                 \
    {                                                                                                        \
        if (!before) {                                                                                       \
            editor_->DocumentChanged();                                                                      \
        }                                                                                                    \
    }
    void OnDataChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnMaskChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnEffectInsert(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnEffectRemove(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnEffectMove(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnEffectExchange(TimeLineObject*, TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnEffectChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnComposeChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnEnvelopePointAdd(TimeLineObject*, int, bool before) override
        ORBELLE_CHANGED() void OnEnvelopePointDelete(TimeLineObject*, int, bool before) override
        ORBELLE_CHANGED() void OnEnvelopePointChange(TimeLineObject*, int, bool before) override
        ORBELLE_CHANGED() void OnEnvelopeChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnTrajectoryPointAdd(TimeLineObject*, int, bool before) override
        ORBELLE_CHANGED() void OnTrajectoryPointDelete(TimeLineObject*, int, bool before) override
        ORBELLE_CHANGED() void OnTrajectoryPointChange(TimeLineObject*, int, bool before) override
        ORBELLE_CHANGED() void OnTrajectoryChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnChromokeyChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnSourceChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnObjectInsert(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnObjectRemove(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnObjectMove(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnObjectBeginChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnObjectEndChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnObjectChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnLineInsert(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnLineRemove(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnLineMove(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnLineExchange(TimeLineObject*, TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnLineChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnGroupChange(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnMarkerInsert(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnMarkerRemove(TimeLineObject*, bool before) override
        ORBELLE_CHANGED() void OnMarkerChange(TimeLineObject*, bool before) override ORBELLE_CHANGED()
#undef ORBELLE_CHANGED

            private : TFrameEditor* editor_;
};

TFrameEditor::TFrameEditor(TComponent* AOwner)
    : TFrame(AOwner), timeLine_(std::make_unique<TimeLine>()),
      undoManager_(std::make_unique<Undo::UndoManager>())
{
    SetName(u"EditorFrame");
    SetBounds(0, 0, 800, 220);
    // The recorder registers at the front of the document's receivers; the frame after it.
    recorder_ = std::make_unique<TimeLineUndoRecorder>(timeLine_.get(), undoManager_.get());
    watcher_ = std::make_unique<Watcher>(this);
    timeLine_->GetEventsDispatcher()->AddReceiver(watcher_.get());
    undoManager_->GetEventsDispatcher()->AddReceiver(watcher_.get());

    QivScaleSlider = new TQivScaleSlider3(this);
    QivScaleSlider->SetName(u"QivScaleSlider");
    QivScaleSlider->SetParent(this);
    QivTimeLine = new TQivTimeLine3(this);
    QivTimeLine->SetName(u"QivTimeLine");
    QivTimeLine->SetParent(this);
    table_ = std::make_unique<TimeLineTable>(QivTimeLine);

    ActionList = new TActionList(this);
    auto action = [&](const char16_t* name, const char16_t* caption, TShortCut shortCut,
                      void (TFrameEditor::*handler)(TObject*)) {
        auto* a = new TAction(this);
        a->SetName(name);
        a->SetCaption(caption);
        a->SetShortCut(shortCut);
        a->SetActionList(ActionList);
        a->OnExecute = [this, handler](TObject* sender) { (this->*handler)(sender); };
        return a;
    };
    aSplit = action(u"aSplit", u"Split", ShortCut(VK_F8, TShiftState()), &TFrameEditor::aSplitExecute);
    aZoomToFit = action(u"aZoomToFit", u"Zoom to fit", 0, &TFrameEditor::aZoomToFitExecute);
    aUndo = action(u"aUndo", u"Undo", ShortCut('Z', TShiftState() << ssCtrl), &TFrameEditor::aUndoExecute);
    aRedo = action(u"aRedo", u"Redo", ShortCut('Y', TShiftState() << ssCtrl), &TFrameEditor::aRedoExecute);
    aDelete =
        action(u"aDelete", u"Delete", ShortCut(VK_DELETE, TShiftState()), &TFrameEditor::aDeleteExecute);

    QivScaleSlider->OnChangeView = [this](TObject* s) { RulerChangeView(s); };
    QivScaleSlider->OnChangePos = [this](TObject* s) { RulerChangePos(s); };
    QivTimeLine->OnChangeView = [this](TObject* s) { TimeLineChangeView(s); };
    QivTimeLine->OnSelectionChange = [this](TObject* s) { TimeLineSelectionChange(s); };
    QivTimeLine->OnTrimItem = [this](TObject* s, TQivTLDrawItem* i, TQivTLSelChanging c, double t) {
        TimeLineTrimItem(s, i, c, t);
    };
    QivTimeLine->OnChangingItem = [this](TObject* s, TQivTLDrawItem* i, TQivTLSelChanging c, double& t,
                                         bool& a) { TimeLineChangingItem(s, i, c, t, a); };
    QivTimeLine->OnDragOverItem = [this](TObject* s, TObject* src, const TQivTLHit& h, TDragState st,
                                         bool& a) { TimeLineDragOver(s, src, h, st, a); };
    QivTimeLine->OnDropItem = [this](TObject* s, TObject* src, const TQivTLHit& h) {
        TimeLineDrop(s, src, h);
    };
    QivTimeLine->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TimeLineMouseDown(s, b, sh, x, y);
    };
    QivTimeLine->OnMouseUpItem = [this](TObject* s, TMouseButton b, TShiftState sh, TPoint p,
                                        const TQivTLHit& h) { TimeLineMouseUp(s, b, sh, p, h); };
    QivTimeLine->OnDblClick = [this](TObject* s) { TimeLineDblClick(s); };
    QivTimeLine->OnKeyMessage = [this](TObject* s, TMessage& m, bool& h) { TimeLineKeyMessage(s, m, h); };
    QivTimeLine->OnLayoutChange = [this](TObject*) { LayoutControls(); };

    LayoutControls();
    ApplyOptions();
    ShowChanges();
    aZoomToFitExecute(this);
}

TFrameEditor::~TFrameEditor()
{
    // The control's events must not reach a frame that is going.
    QivScaleSlider->OnChangeView = nullptr;
    QivScaleSlider->OnChangePos = nullptr;
    QivTimeLine->OnChangeView = nullptr;
    QivTimeLine->OnSelectionChange = nullptr;
    QivTimeLine->OnLayoutChange = nullptr;
    undoManager_->GetEventsDispatcher()->RemoveReceiver(watcher_.get());
    timeLine_->GetEventsDispatcher()->RemoveReceiver(watcher_.get());
    recorder_.reset();
    // The store's worker goes before the document whose clips are its keys.
    frames_.reset();
}

TimeLineFrames* TFrameEditor::GetTimeLineFrames()
{
    if (!frames_) {
        frames_ = std::make_unique<TimeLineFrames>();
    }
    return frames_.get();
}

// ---- Cursor ----

double TFrameEditor::GetCursorTime() const
{
    return QivScaleSlider->SelectPos();
}

void TFrameEditor::SetCursorTime(double time)
{
    QivScaleSlider->SetSelectPos(time);
    QivTimeLine->SetCursorTime(QivScaleSlider->SelectPos());
    UpdateSplitAction();
}

// ---- Batches ----

void TFrameEditor::BeginUpdate()
{
    ++updateDepth_;
}

void TFrameEditor::EndUpdate()
{
    if (updateDepth_ == 0) {
        return;
    }
    if (--updateDepth_ == 0 && changed_) {
        ShowChanges();
    }
}

void TFrameEditor::DocumentChanged()
{
    changed_ = true;
    if (updateDepth_ == 0) {
        ShowChanges();
    }
}

void TFrameEditor::ShowChanges()
{
    const bool report = changed_;
    changed_ = false;
    ApplyOptions();
    table_->Rebuild(timeLine_.get());
    if (activeLine_ >= QivTimeLine->LineCount()) {
        activeLine_ = -1;
    }
    UpdateRuler();
    UpdateActions();
    if (report) {
        eventsDispatcher_.OnTimeLineChange(this);
    }
}

// ---- Options ----

void TFrameEditor::SetOptions(uint32_t set)
{
    options_ = set;
    ApplyOptions();
}

void TFrameEditor::SetOptions2(uint8_t set)
{
    options2_ = set;
}

void TFrameEditor::SetLineOptions(uint8_t set)
{
    lineOptions_ = set;
    ApplyOptions();
}

void TFrameEditor::ApplyOptions()
{
    // The document may have made its main line anew (a project read), so this runs after every
    // change as well.
    if (SourceLine* main = timeLine_->GetSourceLine()) {
        main->SetOverlapOnDrag((options_ & optNoOverlapOnMainLine) == 0);
    }
    QivTimeLine->SetFixedLines(((lineOptions_ & lineOptFixedLine1) ? 1 : 0) +
                               ((lineOptions_ & lineOptFixedLine2) ? 1 : 0));
}

void TFrameEditor::SetRulerMode(int mode)
{
    rulerMode_ = mode;
    UpdateRuler();
}

void TFrameEditor::UpdateRuler()
{
    const double duration = timeLine_->GetDuration();
    if (rulerMode_ == 1) {
        QivScaleSlider->SetLimitPos(duration);
        QivScaleSlider->SetRange(0, duration > 0 ? duration * 1.5 : kEmptyRulerMode1);
    } else {
        QivScaleSlider->SetLimitPos(-1);
        QivScaleSlider->SetRange(0, std::max(duration, kMinRulerMode0));
    }
    std::vector<double> markers;
    for (const TQivTLMarker& m : QivTimeLine->Markers) {
        markers.push_back(m.Time);
    }
    QivScaleSlider->SetMarkers(markers);
    // The range may have pulled the cursor in.
    SetCursorTime(QivScaleSlider->SelectPos());
}

void TFrameEditor::LoadPicture(std::unique_ptr<TGraphic>& picture, const UnicodeString& path)
{
    picture.reset();
    try {
        auto png = std::make_unique<TPngImage>();
        png->LoadFromFile(path);
        picture = std::move(png);
    } catch (const Exception&) {
        // A missing or damaged picture leaves the transitions drawn without it.
    }
    QivTimeLine->SetTransitionImages(imageA_.get(), imageZ_.get());
}

void TFrameEditor::SetTransitionImageA(const UnicodeString& path)
{
    LoadPicture(imageA_, path);
}

void TFrameEditor::SetTransitionImageZ(const UnicodeString& path)
{
    LoadPicture(imageZ_, path);
}

// ---- Layout and view ----

void TFrameEditor::Resize()
{
    TFrame::Resize();
    LayoutControls();
}

void TFrameEditor::LayoutControls()
{
    if (!QivScaleSlider || !QivTimeLine) {
        return;
    }
    // The ruler stands over the lines' bodies, so a time has the same x on both.
    const int head = std::min(QivTimeLine->LineHeadWidth(), std::max(0, Width() - 1));
    QivScaleSlider->SetBounds(head, 0, std::max(1, Width() - head), kRulerHeight);
    QivTimeLine->SetBounds(0, kRulerHeight, Width(), std::max(1, Height() - kRulerHeight));
}

void TFrameEditor::RulerChangeView(TObject*)
{
    syncingView_ = true;
    QivTimeLine->SetViewRange(QivScaleSlider->StartView(), QivScaleSlider->EndView());
    syncingView_ = false;
    eventsDispatcher_.OnViewRangeChange(this);
}

void TFrameEditor::TimeLineChangeView(TObject*)
{
    if (syncingView_) {
        return;
    }
    QivScaleSlider->SetViewRange(QivTimeLine->StartView(), QivTimeLine->EndView());
    // The ruler may have kept the range inside its own; the control shows what the ruler shows.
    syncingView_ = true;
    QivTimeLine->SetViewRange(QivScaleSlider->StartView(), QivScaleSlider->EndView());
    syncingView_ = false;
}

void TFrameEditor::RulerChangePos(TObject*)
{
    QivTimeLine->SetCursorTime(QivScaleSlider->SelectPos());
    UpdateSplitAction();
    eventsDispatcher_.OnCursorMove(this, QivScaleSlider->SelectPos());
}

void TFrameEditor::aZoomToFitExecute(TObject*)
{
    const double duration = timeLine_->GetDuration();
    const int body = QivScaleSlider->Width();
    double end = QivScaleSlider->MaxPos();
    if (duration > 0 && body > endIndent_) {
        end = std::min(end, duration * body / (body - endIndent_));
    }
    QivScaleSlider->SetViewRange(QivScaleSlider->MinPos(), end);
}

// ---- Actions ----

void TFrameEditor::UpdateActions()
{
    aUndo->SetEnabled(undoManager_->CanUndo());
    aRedo->SetEnabled(undoManager_->CanRedo());
    aDelete->SetEnabled(!QivTimeLine->Selection().empty());
    eventsDispatcher_.OnUpdateActions(this);
    UpdateSplitAction();
}

void TFrameEditor::UpdateSplitAction()
{
    bool inside = false;
    if (SourceLine* main = timeLine_->GetSourceLine()) {
        const double t = std::floor(GetCursorTime());
        if (BaseLineObject* clip = main->GetObjectAt(t, BaseLine::ObjectUnder)) {
            inside = clip->GetBegin() < t && t < clip->GetEnd();
        }
    }
    aSplit->SetEnabled(inside);
    splitEnabled_ = inside;
    eventsDispatcher_.OnUpdateSplitAction(this);
}

void TFrameEditor::aSplitExecute(TObject*)
{
    SourceLine* main = timeLine_->GetSourceLine();
    if (!main) {
        return;
    }
    auto_update update(this);
    Undo::auto_multiaction step(undoManager_.get());
    main->Split(GetCursorTime());
}

void TFrameEditor::aUndoExecute(TObject*)
{
    auto_update update(this);
    undoManager_->Undo();
}

void TFrameEditor::aRedoExecute(TObject*)
{
    auto_update update(this);
    undoManager_->Redo();
}

void TFrameEditor::aDeleteExecute(TObject*)
{
    std::vector<BaseLineObject*> objects;
    for (TQivTLDrawItem* item : QivTimeLine->Selection()) {
        if (item->Kind() == tikClip || item->Kind() == tikEffect) {
            if (auto* obj = dynamic_cast<BaseLineObject*>(table_->GetObject(item))) {
                objects.push_back(obj);
            }
        }
    }
    if (objects.empty()) {
        return;
    }
    auto_update update(this);
    Undo::auto_multiaction step(undoManager_.get());
    QivTimeLine->ClearSelection();
    for (BaseLineObject* obj : objects) {
        obj->Delete();
    }
}

// ---- Selection, trims and input ----

void TFrameEditor::TimeLineSelectionChange(TObject*)
{
    eventsDispatcher_.OnSelectionChange(this);
    UpdateActions();
}

void TFrameEditor::TimeLineChangingItem(TObject*, TQivTLDrawItem* Item, TQivTLSelChanging ChangeType,
                                        double& Time, bool& Accept)
{
    auto* obj = dynamic_cast<BaseLineObject*>(table_->GetObject(Item));
    BaseLine* line = obj ? obj->GetLine() : nullptr;
    if (!line || line->GetLocked()) {
        Accept = false;
        return;
    }
    // The edge shows where the line will let it go.
    if (ChangeType == tscStart) {
        line->CorrectObjectBegin(obj, Time);
    } else {
        line->CorrectObjectEnd(obj, Time);
    }
}

void TFrameEditor::TimeLineTrimItem(TObject*, TQivTLDrawItem* Item, TQivTLSelChanging ChangeType, double Time)
{
    auto* obj = dynamic_cast<BaseLineObject*>(table_->GetObject(Item));
    BaseLine* line = obj ? obj->GetLine() : nullptr;
    if (!line) {
        return;
    }
    {
        auto_update update(this);
        Undo::auto_multiaction step(undoManager_.get());
        if (ChangeType == tscStart) {
            line->SetObjectBegin(obj, Time);
        } else {
            line->SetObjectEnd(obj, Time);
        }
    }
    eventsDispatcher_.OnObjectTrimmed(this, obj);
}

void TFrameEditor::AskDragItem(TObject* source)
{
    if (dragAsked_ && source == dragSource_) {
        return;
    }
    dragAsked_ = true;
    dragSource_ = source;
    dragKind_ = dikNothing;
    dragDuration_ = 0;
    eventsDispatcher_.OnGetDragItemInfo(this, source, dragKind_, dragDuration_);
}

BaseLineObject* TFrameEditor::TransitionTarget(const TQivTLHit& hit) const
{
    if (!(options2_ & opt2DropTransitions) || !hit.Item || !hit.Line ||
        hit.Line->Kind() != TimeLineTable::lkMainSource) {
        return nullptr;
    }
    if (hit.Item->Kind() != tikClip && hit.Item->Kind() != tikTransition) {
        return nullptr;
    }
    return dynamic_cast<BaseLineObject*>(table_->GetObject(hit.Item));
}

void TFrameEditor::TimeLineDragOver(TObject*, TObject* Source, const TQivTLHit& Hit, TDragState State,
                                    bool& Accept)
{
    if (State == dsDragEnter) {
        // A new drag: ask the receivers again, also for the same source.
        dragAsked_ = false;
    }
    AskDragItem(Source);
    Accept = dragKind_ == dikTransition && TransitionTarget(Hit) != nullptr;
}

void TFrameEditor::DropTransition(BaseLineObject* clip)
{
    const double overlap = std::max(0.0, std::min(dragDuration_, clip->GetMaxTransitionDuration()));
    auto_update update(this);
    eventsDispatcher_.OnDropOnClip(this, clip->GetLine(), clip, overlap);
}

void TFrameEditor::TimeLineDrop(TObject*, TObject* Source, const TQivTLHit& Hit)
{
    AskDragItem(Source);
    dragAsked_ = false;
    BaseLineObject* clip = dragKind_ == dikTransition ? TransitionTarget(Hit) : nullptr;
    if (clip) {
        DropTransition(clip);
    } else {
        eventsDispatcher_.OnDropRefused(this, Source, table_->GetLine(Hit.Line), Hit.Time);
    }
}

bool TFrameEditor::InsertEffect(TObject* container, int lineKind)
{
    dragAsked_ = false;
    AskDragItem(container);
    dragAsked_ = false;
    TQivTLLine* line = table_->GetFirstLine(lineKind);
    const double time = GetCursorTime();
    if (line && dragKind_ == dikTransition) {
        TQivTLHit hit;
        hit.Line = line;
        hit.Item = line->ItemAt(time);
        hit.Kind = hit.Item ? hit.Item->Kind() : tikLine;
        hit.Time = time;
        if (BaseLineObject* clip = TransitionTarget(hit)) {
            DropTransition(clip);
            return true;
        }
    }
    eventsDispatcher_.OnDropRefused(this, container, table_->GetLine(line), time);
    return false;
}

void TFrameEditor::TimeLineMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    lastDown_ = TPoint(X, Y);
    const TQivTLHit hit = QivTimeLine->HitTest(X, Y);
    const int lineIndex = QivTimeLine->IndexOfLine(hit.Line);
    if (hit.Line && lineIndex != activeLine_) {
        activeLine_ = lineIndex;
        eventsDispatcher_.OnActiveLineChange(this);
        if (hit.Line->Kind() != activeKind_) {
            activeKind_ = hit.Line->Kind();
            eventsDispatcher_.OnActiveGroupChange(this);
        }
        UpdateActions();
    }
    eventsDispatcher_.OnTimeLineMouseDown(this, Button, TPoint(X, Y), hit.Item, hit.Kind);
    if (hit.Kind == tikMarker && Button == mbLeft) {
        eventsDispatcher_.OnMarkerClick(this, hit.Marker);
    }
}

void TFrameEditor::TimeLineMouseUp(TObject*, TMouseButton Button, TShiftState, TPoint Point,
                                   const TQivTLHit& Hit)
{
    eventsDispatcher_.OnTimeLineMouseUp(this, Button, Point, Hit.Item, Hit.Kind);
}

void TFrameEditor::TimeLineDblClick(TObject*)
{
    const TQivTLHit hit = QivTimeLine->HitTest(lastDown_.x, lastDown_.y);
    eventsDispatcher_.OnTimeLineDblClick(this, lastDown_, hit.Item, hit.Kind);
}

void TFrameEditor::TimeLineKeyMessage(TObject*, TMessage& Message, bool& Handled)
{
    eventsDispatcher_.OnKeyMessage(this, Message, Handled);
}

// ---- Hints ----

bool TFrameEditor::GetHint(const TPoint& point, UnicodeString& text, TRect& area) const
{
    const TQivTLHit hit = QivTimeLine->HitTest(point.x, point.y);
    if (hit.Kind == tikMarker) {
        const TQivTLMarker& m = QivTimeLine->Markers[static_cast<size_t>(hit.Marker)];
        text = (m.Caption.IsEmpty() ? UnicodeString(u"Marker") : m.Caption) + u"\n" + Clock(m.Time);
        const int x = QivTimeLine->TimeToPixel(m.Time);
        area = TRect(x - 3, 0, x + 4, 10);
        return true;
    }
    if (!hit.Item) {
        return false;
    }
    const TQivTLDrawItem* item = hit.Item;
    UnicodeString title = item->Kind() == tikTransition ? UnicodeString(u"Transition") : item->Caption;
    if (title.IsEmpty()) {
        title = item->Kind() == tikClip ? u"Clip" : u"Effect";
    }
    text = title + u"\n" + Clock(item->Begin()) + u" - " + Clock(item->End()) + u" (" +
           Clock(item->Length()) + u")";
    area = QivTimeLine->ItemRect(item);
    return true;
}
