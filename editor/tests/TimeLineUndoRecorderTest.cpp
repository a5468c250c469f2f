// The timeline's undo recording: each announced change is a step, a compound change one step,
// and undo and redo bring the document back to the state before and after, as the views see it.

#include "editor/TimeLineUndoRecorder.h"
#include "editor/UndoManager.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/VideoSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;

// %g prints whole values without a fraction, so 1000 becomes "1000". It keeps six significant
// digits, and 1000000 would become "1e+06", so expected texts should stay below that.
std::string Ms(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "[0,1000] [1000,3000]": the clips of a line in line order.
std::string Objects(BaseLine* line)
{
    std::string out;
    // The first clip gets no leading space, and a line without clips gives an empty string, which
    // the tests use to mean an empty line.
    for (BaseLineObject* o = line->GetFirst(); o; o = line->GetNext(o)) {
        out += (out.empty() ? "[" : " [") + Ms(o->GetBegin()) + "," + Ms(o->GetEnd()) + "]";
    }
    return out;
}

// Counts the outermost compound-change brackets a view sees.
class ViewReceiver : public ITimeLineEventsReceiver
{
public:
    // Tests set this to 0 just before the step they measure, since earlier edits may have opened
    // brackets too.
    int outerBrackets = 0;
    // The number of brackets open now, back at 0 when the opening and closing calls balance.
    int depth = 0;
    int events = 0;
    void Event() { ++events; }
    void OnDataChange(TimeLineObject*, bool) override { Event(); }
    void OnMaskChange(TimeLineObject*, bool) override { Event(); }
    void OnEffectInsert(TimeLineObject*, bool) override { Event(); }
    void OnEffectRemove(TimeLineObject*, bool) override { Event(); }
    void OnEffectMove(TimeLineObject*, bool) override { Event(); }
    void OnEffectExchange(TimeLineObject*, TimeLineObject*, bool) override { Event(); }
    void OnEffectChange(TimeLineObject*, bool) override { Event(); }
    void OnComposeChange(TimeLineObject*, bool) override { Event(); }
    void OnEnvelopePointAdd(TimeLineObject*, int, bool) override { Event(); }
    void OnEnvelopePointDelete(TimeLineObject*, int, bool) override { Event(); }
    void OnEnvelopePointChange(TimeLineObject*, int, bool) override { Event(); }
    void OnEnvelopeChange(TimeLineObject*, bool) override { Event(); }
    void OnTrajectoryPointAdd(TimeLineObject*, int, bool) override { Event(); }
    void OnTrajectoryPointDelete(TimeLineObject*, int, bool) override { Event(); }
    void OnTrajectoryPointChange(TimeLineObject*, int, bool) override { Event(); }
    void OnTrajectoryChange(TimeLineObject*, bool) override { Event(); }
    void OnChromokeyChange(TimeLineObject*, bool) override { Event(); }
    void OnSourceChange(TimeLineObject*, bool) override { Event(); }
    void OnObjectInsert(TimeLineObject*, bool) override { Event(); }
    void OnObjectRemove(TimeLineObject*, bool) override { Event(); }
    void OnObjectMove(TimeLineObject*, bool) override { Event(); }
    void OnObjectBeginChange(TimeLineObject*, bool) override { Event(); }
    void OnObjectEndChange(TimeLineObject*, bool) override { Event(); }
    void OnObjectChange(TimeLineObject*, bool) override { Event(); }
    void OnLineInsert(TimeLineObject*, bool) override { Event(); }
    void OnLineRemove(TimeLineObject*, bool) override { Event(); }
    void OnLineMove(TimeLineObject*, bool) override { Event(); }
    void OnLineExchange(TimeLineObject*, TimeLineObject*, bool) override { Event(); }
    void OnLineChange(TimeLineObject*, bool) override { Event(); }
    void OnGroupChange(TimeLineObject*, bool) override { Event(); }
    void OnMarkerInsert(TimeLineObject*, bool) override { Event(); }
    void OnMarkerRemove(TimeLineObject*, bool) override { Event(); }
    void OnMarkerChange(TimeLineObject*, bool) override { Event(); }
    void OnMultiChange(TimeLineObject*, bool before) override
    {
        Event();
        // The depth grows on each opening call, but only one that finds it at 0 is counted. The
        // calls true, true, false, false take the depth through 1, 2, 1, 0 and add one to
        // outerBrackets. A closing call stops at the first operand, so it leaves the increment
        // alone and only lowers the depth.
        if (before && depth++ == 0) {
            ++outerBrackets;
        } else if (!before) {
            --depth;
        }
    }
};

// The members are public because the lambdas in the edits table reach them through a reference to
// this class. Protected access from the derived test class would not allow that.
class TimeLineUndoRecorderTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        timeLine = std::make_unique<TimeLine>();
        // The view is a plain member that the dispatcher knows by address, so TearDown takes it
        // out again while the timeline still exists.
        ASSERT_TRUE(timeLine->GetEventsDispatcher()->AddReceiver(&view));
        // Made after the view: the recorder still goes to the front.
        recorder = std::make_unique<TimeLineUndoRecorder>(timeLine.get(), &manager);
        line = timeLine->GetSourceLine();
        ASSERT_NE(line, nullptr);
    }
    void TearDown() override
    {
        // The recorder was built on the timeline and the manager, so it goes before the timeline
        // does. The receiver can only be removed while the dispatcher is alive, which puts the
        // timeline's own reset after it.
        recorder.reset();
        timeLine->GetEventsDispatcher()->RemoveReceiver(&view);
        timeLine.reset();
        CoUninitialize();
    }

    // A clip of a video file of the given length at the end of the main line; no file is opened.
    SourceLineObject* Append(double length)
    {
        auto* clip = new SourceLineObject(VideoSource::FromValues(u"clip.mp4", 0, length), true);
        EXPECT_TRUE(line->AppendObject(clip));
        return clip;
    }

    Undo::UndoManager manager;
    ViewReceiver view;
    std::unique_ptr<TimeLine> timeLine;
    std::unique_ptr<TimeLineUndoRecorder> recorder;
    // Borrowed from the timeline and used again after Clear, undo and redo, so the tests rely on
    // these refilling the same line object and not putting a new one in its place.
    SourceLine* line = nullptr;
};

TEST_F(TimeLineUndoRecorderTest, RegistersBeforeTheViews)
{
    // SetUp added the view first, so plain registration order would give the opposite result.
    EXPECT_EQ(timeLine->GetEventsDispatcher()->GetReceiver(0), recorder.get());
    EXPECT_EQ(timeLine->GetEventsDispatcher()->GetReceiver(1), &view);
}

TEST_F(TimeLineUndoRecorderTest, EachChangeIsOneStepThatUndoAndRedoRestore)
{
    // Each row edits the document once; undo must give the text from before, redo the text after.
    Append(1000);
    Append(2000);
    // Forgets the two appends above. The count starts at 0 for the table, and undoing everything
    // later stops at these two clips and not at an empty line.
    manager.Clear();
    struct Edit
    {
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing and get the fixture as
        // their argument.
        void (*run)(TimeLineUndoRecorderTest&);
    } edits[] = {
        {"append a clip", [](TimeLineUndoRecorderTest& t) { t.Append(500); }},
        {"trim a clip's end",
         [](TimeLineUndoRecorderTest& t) { t.line->SetObjectEnd(t.line->GetFirst(), 600); }},
        {"split the line (compound)", [](TimeLineUndoRecorderTest& t) { t.line->Split(1500); }},
        {"remove a stretch (compound, ripples)",
         [](TimeLineUndoRecorderTest& t) { t.line->RemoveSpace(0, 300); }},
        {"add and name a marker (grouped)",
         [](TimeLineUndoRecorderTest& t) {
             // The group closes when the lambda returns. Without it, adding the marker and naming
             // it would be two steps, and the count check below would fail.
             Undo::auto_multiaction group(&t.manager);
             Marker* marker = t.timeLine->GetMarkers()->Add();
             marker->SetCaption(u"Chapter");
         }},
        {"delete a clip", [](TimeLineUndoRecorderTest& t) { t.line->GetLast()->RemoveFromLine(); }},
        {"clear the document (compound)", [](TimeLineUndoRecorderTest& t) { t.timeLine->Clear(); }},
    };
    int steps = 0;
    // The rows build on one another, as each row starts from the document the last one left after
    // its redo. Clearing must stay last, because the rows before it need clips on the line:
    // GetFirst and GetLast would find none.
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        std::u16string before = TimeLineUndoRecorder::Snapshot(timeLine.get());
        std::string clipsBefore = Objects(line);
        edit.run(*this);
        std::u16string after = TimeLineUndoRecorder::Snapshot(timeLine.get());
        // An edit that changed nothing would pass the undo and redo checks without testing
        // anything.
        ASSERT_NE(before, after);
        std::string clipsAfter = Objects(line);
        // The expected count rises by one per row, also for the compound and grouped edits, and
        // ends at seven.
        EXPECT_EQ(manager.GetCount(), ++steps);

        ASSERT_TRUE(manager.Undo());
        // The snapshot covers the document as text, while the clip list is read from the live
        // line. Comparing both catches a restore whose text matches but whose clips are placed
        // wrongly.
        EXPECT_EQ(TimeLineUndoRecorder::Snapshot(timeLine.get()), before);
        EXPECT_EQ(Objects(line), clipsBefore);
        ASSERT_TRUE(manager.Redo());
        EXPECT_EQ(TimeLineUndoRecorder::Snapshot(timeLine.get()), after);
        EXPECT_EQ(Objects(line), clipsAfter);
        // Restoring the document raises change events of its own. If the recorder took them as
        // edits, the count would grow here or the redo would be lost.
        EXPECT_EQ(manager.GetCount(), steps) << "undo and redo record nothing";
    }
    // Back through every step to the start, then forward again.
    while (manager.CanUndo()) {
        // The ASSERT also ends the loop: if an undo failed and CanUndo stayed true, the loop would
        // never finish.
        ASSERT_TRUE(manager.Undo());
    }
    EXPECT_EQ(Objects(line), "[0,1000] [1000,3000]");
    while (manager.CanRedo()) {
        ASSERT_TRUE(manager.Redo());
    }
    // The last step redone is the clearing of the document, so no clip is left.
    EXPECT_EQ(Objects(line), "");
}

TEST_F(TimeLineUndoRecorderTest, GroupedEditsAreOneStep)
{
    {
        // The inner block closes the group before the count is read.
        Undo::auto_multiaction group(&manager);
        Append(1000);
        Append(1000);
        // The second clip runs from 1000 to 2000 after the append, and this moves its end to 2500.
        line->SetObjectEnd(line->GetLast(), 2500);
    }
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(Objects(line), "[0,1000] [1000,2500]");
    ASSERT_TRUE(manager.Undo());
    // One undo takes back the trim and both appends together.
    EXPECT_EQ(Objects(line), "");
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(Objects(line), "[0,1000] [1000,2500]");
}

TEST_F(TimeLineUndoRecorderTest, IgnoredAndEmptyChangesRecordNothing)
{
    {
        // Both appends happen inside this scope, so the clips stay on the line although no step
        // holds them.
        Undo::auto_ignore ignore(&manager);
        Append(1000);
        Append(1000);
    }
    EXPECT_EQ(manager.GetCount(), 0);
    // Ignored edits must not mark the document as modified either.
    EXPECT_FALSE(manager.GetModified());
    // A trim to where the clip already ends announces a change but changes nothing.
    line->SetObjectEnd(line->GetFirst(), line->GetFirst()->GetEnd());
    EXPECT_EQ(manager.GetCount(), 0);
    // A change after the ignored ones takes back only itself.
    line->SetObjectEnd(line->GetLast(), 1500);
    ASSERT_EQ(manager.GetCount(), 1);
    ASSERT_TRUE(manager.Undo());
    // The trim to 1500 goes back to 2000 and both clips remain. If the recorder still compared
    // with the state from before the ignored appends, this undo would empty the line.
    EXPECT_EQ(Objects(line), "[0,1000] [1000,2000]");
}

TEST_F(TimeLineUndoRecorderTest, RestoreIsOneCompoundChangeAndKeepsTheFormats)
{
    Append(1000);
    Com::ComPtr<IQivMediaFormat> format;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL,
                                           __uuidof(IQivMediaFormat), format.PutVoid())));
    // Formats change without events (the main window copies the first clip's format).
    timeLine->SetVideoFormat(format.Get());
    // A recorded change after the format was set, so the undo below has to restore a document
    // whose format no event announced.
    Append(1000);
    // The edits above may have opened brackets already, and only those of the undo are to be
    // counted.
    view.outerBrackets = 0;
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(view.outerBrackets, 1) << "one bracket around the whole restore reaches the views";
    Com::ComPtr<IQivMediaFormat> kept;
    EXPECT_TRUE(timeLine->GetVideoFormat(kept.Put()));
    // The same object must come back, not one rebuilt from text with equal values.
    EXPECT_EQ(kept.Get(), format.Get());
    EXPECT_EQ(Objects(line), "[0,1000]");
}

TEST_F(TimeLineUndoRecorderTest, DamagedSnapshotFailsAndChangesNothing)
{
    Append(1000);
    // Markup that breaks off with both elements still open.
    EXPECT_FALSE(TimeLineUndoRecorder::Restore(timeLine.get(), u"<TimeLine><SourceGroup>"));
    EXPECT_FALSE(TimeLineUndoRecorder::Restore(timeLine.get(), u""));
    // Here the text is valid and only the timeline is missing, so the null check alone must refuse
    // it.
    EXPECT_FALSE(TimeLineUndoRecorder::Restore(nullptr, TimeLineUndoRecorder::Snapshot(timeLine.get())));
    // Restore has to reject bad text before it removes anything; clearing first and reading
    // afterwards would lose this clip.
    EXPECT_EQ(Objects(line), "[0,1000]");
}

} // namespace
