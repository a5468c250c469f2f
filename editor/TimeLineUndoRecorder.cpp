/*
 * Turns the timeline's paired before and after events into undo steps that hold the whole document
 * as text. All event handlers end in Announced, which counts nesting: the outermost before takes a
 * Snapshot, and the matching after takes a second one and hands both to the manager as one action.
 * Undoing or redoing that action passes one of the texts to Restore, which reads it back into the
 * same timeline. An empty string stands for a failed snapshot throughout, so it is neither
 * recorded nor restored.
 */
#include "editor/TimeLineUndoRecorder.h"

#include "editor/UndoManager.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "timeline/model/ChangeBracket.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"

#include <utility>

using TimeLineEditing::TimeLine;
using TimeLineEditing::TimeLineObject;

namespace {

// One recorded change of a timeline: the document before and after it.
class TimeLineUndoAction : public Undo::IUndoAction
{
public:
    TimeLineUndoAction(TimeLine* timeLine, std::u16string before, std::u16string after)
        : timeLine_(timeLine), before_(std::move(before)), after_(std::move(after))
    {
    }
    // Undo and redo are the same operation on different texts, so neither depends on what kind of
    // change was recorded.
    bool Undo() override { return TimeLineUndoRecorder::Restore(timeLine_, before_); }
    bool Redo() override { return TimeLineUndoRecorder::Restore(timeLine_, after_); }

private:
    // Not owned: the timeline must outlive every action the manager still holds for it.
    TimeLine* timeLine_;
    std::u16string before_;
    std::u16string after_;
};

// The parts of the document that change without events: a step neither keeps nor restores them.
const char16_t* const kUnrecordedParts[] = {u"VideoFormat", u"AudioFormat", u"SubpictureSettings"};

} // namespace

// If either argument is null, both members become null. Testing timeLine_ is therefore enough here
// and in the destructor, and Announced can use manager_ untested, since events arrive only after
// registration.
TimeLineUndoRecorder::TimeLineUndoRecorder(TimeLine* timeLine, Undo::UndoManager* manager)
    : timeLine_(manager ? timeLine : nullptr), manager_(timeLine ? manager : nullptr)
{
    if (timeLine_) {
        timeLine_->GetEventsDispatcher()->AddReceiver(this, true);
    }
}

TimeLineUndoRecorder::~TimeLineUndoRecorder()
{
    if (timeLine_) {
        timeLine_->GetEventsDispatcher()->RemoveReceiver(this);
    }
}

std::u16string TimeLineUndoRecorder::Snapshot(TimeLine* timeLine)
{
    if (!timeLine) {
        return {};
    }
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"TimeLine");
    if (!root.IsValid() || !timeLine->WriteXML(root)) {
        return {};
    }
    // Removed from the before and the after text alike, so a difference in these parts alone does
    // not make the two texts differ and produce a step.
    for (const char16_t* part : kUnrecordedParts) {
        root.RemoveNodes(part);
    }
    Com::Bstr xml;
    if (root.GetXML(xml.Out()) && xml) {
        return xml.Str();
    }
    return {};
}

bool TimeLineUndoRecorder::Restore(TimeLine* timeLine, const std::u16string& snapshot)
{
    // This and the two checks below return before the timeline is touched, so a text that cannot
    // be loaded costs nothing of the current document.
    if (!timeLine || snapshot.empty()) {
        return false;
    }
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(snapshot.c_str())) {
        return false;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    if (!root.IsValid()) {
        return false;
    }
    // Reading the document drops its formats when the text has none; the current ones stay.
    Com::ComPtr<IQivMediaFormat> videoFormat;
    Com::ComPtr<IQivMediaFormat> audioFormat;
    timeLine->GetVideoFormat(videoFormat.Put());
    timeLine->GetAudioFormat(audioFormat.Put());
    bool read;
    {
        // The inner block ends the bracket right after the read, before the formats are put back.
        TimeLineEditing::ChangeBracket bracket(timeLine);
        read = timeLine->ReadXML(root);
    }
    // Done whether or not the read succeeded, as a failed read may already have dropped the
    // formats.
    timeLine->SetVideoFormat(videoFormat.Get());
    timeLine->SetAudioFormat(audioFormat.Get());
    return read;
}

void TimeLineUndoRecorder::Announced(bool before)
{
    if (before) {
        // The depth is counted even while recording is suspended, so that each after still finds
        // its before. Only the snapshot depends on the manager.
        if (depth_++ == 0 && manager_->IsRecording()) {
            before_ = std::make_unique<std::u16string>(Snapshot(timeLine_));
        }
        return;
    }
    if (depth_ == 0) {
        // An after without its before: nothing is open to close.
        return;
    }
    // An inner after stops here, and so does an outermost one whose step began with recording
    // suspended, since before_ is then null.
    if (--depth_ > 0 || !before_) {
        return;
    }
    // Moving the text out leaves before_ null on every path below, so the next step cannot pick up
    // an old text.
    std::unique_ptr<std::u16string> beforeText = std::move(before_);
    // Recording has to be on at both ends: a step during which it was suspended and not resumed is
    // dropped.
    if (beforeText->empty() || !manager_->IsRecording()) {
        return;
    }
    std::u16string afterText = Snapshot(timeLine_);
    // Equal texts mean the change had no lasting effect, for example a value set to what it
    // already was.
    if (afterText.empty() || afterText == *beforeText) {
        return;
    }
    auto* action = new TimeLineUndoAction(timeLine_, std::move(*beforeText), std::move(afterText));
    // The manager owns the action once it accepts it; a refused one still belongs to this method
    // and is deleted here.
    if (!manager_->AddAction(action)) {
        delete action;
    }
}

// The handlers ignore which object changed, because a step stores the whole document. What matters
// is that each passes on its before flag unchanged, or the depth would go out of balance.
void TimeLineUndoRecorder::OnDataChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnMaskChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnEffectInsert(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnEffectRemove(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnEffectMove(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnEffectExchange(TimeLineObject*, TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnEffectChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnComposeChange(TimeLineObject*, bool before)
{
    Announced(before);
}
// The point index is not needed either, for the same reason.
void TimeLineUndoRecorder::OnEnvelopePointAdd(TimeLineObject*, int, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnEnvelopePointDelete(TimeLineObject*, int, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnEnvelopePointChange(TimeLineObject*, int, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnEnvelopeChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnTrajectoryPointAdd(TimeLineObject*, int, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnTrajectoryPointDelete(TimeLineObject*, int, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnTrajectoryPointChange(TimeLineObject*, int, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnTrajectoryChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnChromokeyChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnSourceChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnObjectInsert(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnObjectRemove(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnObjectMove(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnObjectBeginChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnObjectEndChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnObjectChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnLineInsert(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnLineRemove(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnLineMove(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnLineExchange(TimeLineObject*, TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnLineChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnGroupChange(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnMarkerInsert(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnMarkerRemove(TimeLineObject*, bool before)
{
    Announced(before);
}
void TimeLineUndoRecorder::OnMarkerChange(TimeLineObject*, bool before)
{
    Announced(before);
}
// A compound change needs no code of its own, being just an outer level. With one insert inside it
// the depth goes 1, 2, 1, 0: the text is taken at the first 1 and compared at 0, which gives a
// single step.
void TimeLineUndoRecorder::OnMultiChange(TimeLineObject*, bool before)
{
    Announced(before);
}
