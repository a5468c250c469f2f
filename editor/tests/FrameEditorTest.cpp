// The editor frame without a display: its option sets and ruler mode as tables, the batching of
// the timeline-change event, the view-model table behind the control, transitions inserted at the
// cursor, trims and splits as single undo steps, and the hints.

#include "EditorTestSupport.h"

#include "editor/UndoManager.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/PngImage.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"

using namespace EditorTest;
using namespace TimeLineEditing;

// Changes a fresh frame through its setters, its actions or the control's callbacks, then checks
// that the document, the control and the receiver's log agree. The log is cleared right before the
// step under test, so that a count covers that step alone. In it "5" is a timeline change, "6" the
// question what a dragged item is, "7" a drop taken and "13" a drop refused. Draw items are
// fetched again after a change instead of being kept.
TEST_F(EditorFixture, OptionBit17DecidesTheMainLinesOverlap)
{
    struct Case
    {
        uint32_t options;
        bool overlap;
    };
    // Only bit 17 matters: all bits set turn the overlap off, all bits but that one leave it on,
    // and so does a mix of other bits.
    const Case cases[] = {
        {0, true},
        {TFrameEditor::optNoOverlapOnMainLine, false},
        {(1u << 0) | (1u << 9) | (1u << 14) | (1u << 18), true},
        {0xFFFFFFFFu, false},
        {~TFrameEditor::optNoOverlapOnMainLine, true},
    };
    for (const Case& c : cases) {
        editor->SetOptions(c.options);
        EXPECT_EQ(editor->GetOptions(), c.options);
        EXPECT_EQ(line->GetOverlapOnDrag(), c.overlap) << std::hex << c.options;
    }
    // A document read anew keeps the flag the options ask for.
    editor->SetOptions(1u << 17);
    std::unique_ptr<TimeLine> copy(editor->GetTimeLine()->Clone());
    ASSERT_TRUE(copy);
    Append(1000);
    EXPECT_FALSE(editor->GetTimeLine()->GetSourceLine()->GetOverlapOnDrag());
}

TEST_F(EditorFixture, LineOptionBitsAddUpToTheFixedLines)
{
    struct Case
    {
        uint8_t set;
        int fixed;
    };
    // Only the two lowest bits count, one line each: 3 gives 2, 0xFC gives 0 and 0xFF again gives
    // 2.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {0xFC, 0}, {0xFF, 2}};
    for (const Case& c : cases) {
        editor->SetLineOptions(c.set);
        EXPECT_EQ(editor->QivTimeLine->FixedLines(), c.fixed) << int(c.set);
    }
}

TEST_F(EditorFixture, OptionTwoBit3DecidesTransitionDrops)
{
    Append(4000);
    Append(4000);
    // InsertEffect is called with a null item below, so it is these answers that make it a
    // transition of 2000 ms.
    receiver.answerKind = TFrameEditor::dikTransition;
    receiver.answerDuration = 2000;
    struct Case
    {
        uint8_t set;
        bool dropped;
    };
    // 0xF7 is every bit except bit 3, which shows that no other bit allows the drop.
    const Case cases[] = {{0, false}, {1u << 3, true}, {0xF7, false}, {0xFF, true}};
    for (const Case& c : cases) {
        editor->SetOptions2(c.set);
        // 1000 lies inside the first clip, 0 to 4000, which has the second clip right after it to
        // share a transition with.
        editor->SetCursorTime(1000);
        receiver.log.clear();
        EXPECT_EQ(editor->InsertEffect(nullptr, 0), c.dropped) << int(c.set);
        EXPECT_EQ(receiver.Count("6"), 1) << "the receivers are asked what the item becomes";
        // Each attempt ends in exactly one of the two events, taken or refused.
        EXPECT_EQ(receiver.Count("7"), c.dropped ? 1 : 0) << int(c.set);
        EXPECT_EQ(receiver.Count("13"), c.dropped ? 0 : 1) << int(c.set);
    }
    // The overlap is the item's duration, at most what the two clips can share.
    editor->SetOptions2(1u << 3);
    // This still reads the drop of the loop's last case, 0xFF; the options just set are for the
    // insertion that follows.
    EXPECT_DOUBLE_EQ(receiver.lastOverlap, 2000);
    EXPECT_EQ(receiver.lastClip, line->GetFirst());
    // Both clips are 4000 ms long, so the 9000 asked for is cut to 4000.
    receiver.answerDuration = 9000;
    ASSERT_TRUE(editor->InsertEffect(nullptr, 0));
    EXPECT_DOUBLE_EQ(receiver.lastOverlap, 4000);
    // Anything but a transition is not taken; nor is a transition with no clip under the cursor.
    receiver.answerKind = 1;
    EXPECT_FALSE(editor->InsertEffect(nullptr, 0));
    receiver.answerKind = TFrameEditor::dikTransition;
    // Mode 0 lets the cursor stand beyond the last clip. The clips end at 8000, and mode 1 would
    // pull a cursor at 20000 back to that end.
    editor->SetRulerMode(0);
    editor->SetCursorTime(20000);
    EXPECT_FALSE(editor->InsertEffect(nullptr, 0));
}

TEST_F(EditorFixture, RulerModeOneReachesOneAndAHalfDurations)
{
    struct Case
    {
        int mode;
        std::vector<double> clips;
        double asked;
        double maxPos;
        double cursor;
    };
    // In mode 1 the range is one and a half times the duration and the cursor stops at the
    // duration: clips of 10000 and 30000 give 60000, and 39999 is kept. An empty timeline gives
    // 180000 with the cursor at 0. In mode 0 the range is the duration but at least 60000, and the
    // cursor may go up to the end of the range, so 12000 is kept after a clip of 10000.
    const Case cases[] = {
        {1, {}, 5000, 180000, 0},
        {1, {10000}, 12000, 15000, 10000},
        {1, {10000, 30000}, 39999, 60000, 39999},
        {1, {10000}, -100, 15000, 0},
        {0, {}, 5000, 60000, 5000},
        {0, {10000}, 12000, 60000, 12000},
        {0, {100000}, 150000, 100000, 100000},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since the clips of the case before would add to the duration.
        line->RemoveAll();
        for (double length : c.clips) {
            Append(length);
        }
        // The mode comes before the cursor because it decides how far the cursor may go.
        editor->SetRulerMode(c.mode);
        editor->SetCursorTime(c.asked);
        EXPECT_DOUBLE_EQ(editor->QivScaleSlider->MinPos(), 0);
        EXPECT_DOUBLE_EQ(editor->QivScaleSlider->MaxPos(), c.maxPos) << c.mode << " " << c.clips.size();
        EXPECT_DOUBLE_EQ(editor->GetCursorTime(), c.cursor) << c.mode << " " << c.clips.size();
        // The control must hold the limited time too, not the one asked for.
        EXPECT_DOUBLE_EQ(editor->QivTimeLine->CursorTime(), c.cursor);
    }
    // A cursor beyond the end of a timeline that gets shorter comes back inside it.
    line->RemoveAll();
    Append(20000);
    editor->SetRulerMode(1);
    editor->SetCursorTime(18000);
    // Nothing sets the cursor here; shortening the clip alone has to bring it from 18000 to 8000.
    line->GetFirst()->SetEnd(8000, true);
    EXPECT_DOUBLE_EQ(editor->GetCursorTime(), 8000);
}

TEST_F(EditorFixture, TimeLineChangeComesOnceAtTheEndOfTheOutermostBatch)
{
    receiver.log.clear();
    {
        // The batch lasts as long as the guard object, so the braces decide when the event is
        // sent.
        TFrameEditor::auto_update outer(editor.get());
        Append(1000);
        {
            TFrameEditor::auto_update inner(editor.get());
            Append(2000);
            line->GetFirst()->SetEnd(500, true);
        }
        EXPECT_EQ(receiver.Count("5"), 0) << "the inner batch ends inside the outer one";
        Append(3000);
        EXPECT_EQ(editor->QivTimeLine->Line(0)->Count(), 0) << "the view waits for the batch";
    }
    // Three clips added and one trimmed make four changes but one event, and only then does the
    // control get its three items.
    EXPECT_EQ(receiver.Count("5"), 1);
    EXPECT_EQ(editor->QivTimeLine->Line(0)->Count(), 3);
    // Outside a batch a change is reported at once; a compound change of the document once.
    receiver.log.clear();
    Append(1000);
    EXPECT_EQ(receiver.Count("5"), 1);
    receiver.log.clear();
    // 1200 falls inside the second clip and not on a cut, so the split is possible and four clips
    // become five.
    editor->SetCursorTime(1200);
    ASSERT_TRUE(editor->aSplit->Enabled());
    editor->aSplit->Execute();
    EXPECT_EQ(receiver.Count("5"), 1);
    EXPECT_EQ(line->GetCount(), 5);
    // A batch without a change reports nothing; a null editor's guard does nothing.
    receiver.log.clear();
    {
        TFrameEditor::auto_update idle(editor.get());
        TFrameEditor::auto_update none(nullptr);
    }
    EXPECT_EQ(receiver.Count("5"), 0);
    // Every guard gave back its level, and the one made with null took none.
    EXPECT_EQ(editor->UpdateDepth(), 0);
}

TEST_F(EditorFixture, TableMapsDrawItemsToTheDocument)
{
    SourceLineObject* a = Append(4000);
    SourceLineObject* b = Append(3000);
    // Pulled into a: a transition of 1000 ms.
    b->Move(-1000, true);
    Marker* marker = editor->GetTimeLine()->GetMarkers()->Add();
    marker->SetTime(2500);
    TimeLineTable* table = editor->GetTimeLineTable();
    TQivTLLine* main = editor->QivTimeLine->Line(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(table->GetLine(main), line);
    EXPECT_EQ(table->GetDrawLine(line), main);
    // The overlap is an item of its own, so two clips give three items on the line.
    ASSERT_EQ(main->Count(), 3);
    TQivTLDrawItem* ia = table->GetItem(a);
    TQivTLDrawItem* ib = table->GetItem(b);
    ASSERT_TRUE(ia && ib);
    EXPECT_EQ(table->GetObject(ia), a);
    EXPECT_EQ(table->GetObject(ib), b);
    // b was moved from 4000 to 3000 while a still ends at 4000. 3500 lies in both clips, and the
    // item found there is the transition.
    TQivTLDrawItem* transition = main->ItemAt(3500);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->Kind(), tikTransition);
    EXPECT_DOUBLE_EQ(transition->Begin(), 3000);
    EXPECT_DOUBLE_EQ(transition->End(), 4000);
    EXPECT_EQ(table->GetObject(transition), a) << "the first clip owns the transition";
    ASSERT_EQ(editor->QivTimeLine->Markers.size(), 1u);
    EXPECT_DOUBLE_EQ(editor->QivTimeLine->Markers[0].Time, 2500);
    EXPECT_EQ(table->GetMarker(0), marker);
    // The slider has its own list of markers, which must follow the document as the control's list
    // does.
    EXPECT_EQ(editor->QivScaleSlider->Markers(), (std::vector<double>{2500}));
    EXPECT_FALSE(ia->HasEffects);
    ASSERT_NE(a->GetVideoEffects().Add(), nullptr);
    EXPECT_TRUE(table->GetItem(a)->HasEffects) << "the clip's effect shows on its item";
    EXPECT_FALSE(table->GetItem(b)->HasEffects);
    EXPECT_EQ(table->GetObject(nullptr), nullptr);
    // An item that was not made from the document: the table answers null for it, as it does for a
    // null item.
    TQivTLDrawItem foreign(nullptr, tikClip, 0, 1);
    EXPECT_EQ(table->GetObject(&foreign), nullptr);
}

TEST_F(EditorFixture, TrimIsOneStepAndUndoBringsTheClipBack)
{
    Append(4000);
    Append(3000);
    Undo::UndoManager* undo = editor->GetUndoManager();
    // Adding the clips may leave steps of its own; cleared, the count below is that of the trim
    // alone.
    undo->Clear();
    TQivTimeLine3* control = editor->QivTimeLine;
    TQivTLDrawItem* first = control->Line(0)->Item(0);
    control->SelectItem(first);
    ASSERT_TRUE(control->OnTrimItem);
    receiver.log.clear();
    // Calls the control's event directly, in place of a drag of the clip's end to 2500.
    control->OnTrimItem(control, first, tscEnd, 2500);
    EXPECT_DOUBLE_EQ(line->GetFirst()->GetEnd(), 2500);
    EXPECT_DOUBLE_EQ(line->GetLast()->GetBegin(), 2500) << "the next clip follows (ripple)";
    EXPECT_EQ(undo->GetCount(), 1);
    EXPECT_EQ(receiver.Count("5"), 1);
    EXPECT_EQ(receiver.Count("12"), 1);
    // The control shows the new bounds, the selection kept by place.
    first = control->Line(0)->Item(0);
    // The item is fetched again before its bounds and the selection are compared, since a pointer
    // from before the trim need not be the item shown now.
    EXPECT_DOUBLE_EQ(first->End(), 2500);
    EXPECT_EQ(control->GetSelectSelection(), first);
    ASSERT_TRUE(editor->aUndo->Enabled());
    // Undo has to reach the document, the control and the table between them; each is checked,
    // since one could keep the old state while the others change.
    editor->aUndo->Execute();
    EXPECT_DOUBLE_EQ(line->GetFirst()->GetEnd(), 4000);
    EXPECT_DOUBLE_EQ(control->Line(0)->Item(0)->End(), 4000);
    EXPECT_EQ(editor->GetTimeLineTable()->GetObject(control->Line(0)->Item(0)), line->GetFirst())
        << "the table follows the document read anew";
    editor->aRedo->Execute();
    EXPECT_DOUBLE_EQ(line->GetFirst()->GetEnd(), 2500);
}

TEST_F(EditorFixture, DeleteRemovesTheSelectedClipsAsOneStep)
{
    Append(1000);
    Append(1000);
    Append(1000);
    Undo::UndoManager* undo = editor->GetUndoManager();
    undo->Clear();
    // With nothing selected the action must be off.
    EXPECT_FALSE(editor->aDelete->Enabled());
    TQivTimeLine3* control = editor->QivTimeLine;
    control->SelectItem(control->Line(0)->Item(0));
    // The false keeps the first item selected, so the first and third clips are deleted together
    // and the middle one stays.
    control->SelectItem(control->Line(0)->Item(2), false);
    EXPECT_TRUE(editor->aDelete->Enabled());
    editor->aDelete->Execute();
    EXPECT_EQ(line->GetCount(), 1);
    // Two clips gone but one step recorded, which is why a single undo brings the count back to
    // three.
    EXPECT_EQ(undo->GetCount(), 1);
    editor->aUndo->Execute();
    EXPECT_EQ(line->GetCount(), 3);
}

TEST_F(EditorFixture, SplitActionFollowsTheCursor)
{
    Append(4000);
    struct Case
    {
        double cursor;
        bool enabled;
    };
    // The cursor must be strictly inside the clip: at 0 or 4000 a cut would leave an empty piece,
    // while 1 and 3999 leave a piece of 1 ms.
    const Case cases[] = {{0, false}, {1, true}, {3999, true}, {4000, false}, {30000, false}};
    for (const Case& c : cases) {
        receiver.log.clear();
        editor->SetCursorTime(c.cursor);
        EXPECT_EQ(editor->aSplit->Enabled(), c.enabled) << c.cursor;
        // The event comes with each setting of the cursor, even where the answer stays the same,
        // as from 4000 to 30000.
        EXPECT_EQ(receiver.Count("1"), 1) << c.cursor;
        EXPECT_EQ(receiver.Count("8"), 0) << "setting the cursor is not a move on the ruler";
    }
}

TEST_F(EditorFixture, HintsNameWhatLiesUnderThePoint)
{
    Append(4000);
    // A fixed range puts both 1000 and 8000 in view, so the second point misses because no clip is
    // there and not because it is out of sight.
    editor->QivTimeLine->SetViewRange(0, 10000);
    const int x = editor->QivTimeLine->TimeToPixel(1000);
    UnicodeString text;
    TRect area;
    ASSERT_TRUE(editor->GetHint(TPoint(x, 24), text, area));
    EXPECT_EQ(text, UnicodeString(u"clip.mp4\n00:00:00.000 - 00:00:04.000 (00:00:04.000)"));
    EXPECT_TRUE(area.Contains(TPoint(x, 24)));
    // Same height, but 8000 is past the clip's end at 4000, so there is nothing to name.
    EXPECT_FALSE(editor->GetHint(TPoint(editor->QivTimeLine->TimeToPixel(8000), 24), text, area));
}

TEST_F(EditorFixture, TransitionsShowTheTwoPictures)
{
    TestSupport::ScratchFolder scratch("pictures");
    // Writes a picture of one plain colour and returns its path. Scaling does not change a plain
    // colour, so a single pixel is enough to recognise the picture later.
    auto writePicture = [&](const char* name, TColor color) {
        TBitmap bitmap(16, 16);
        bitmap.Canvas()->Brush()->SetColor(color);
        bitmap.Canvas()->FillRect(TRect(0, 0, 16, 16));
        TPngImage png;
        png.Assign(&bitmap);
        const UnicodeString path((scratch.Path() / name).string());
        png.SaveToFile(path);
        return path;
    };
    // A missing or damaged file leaves the transitions without pictures.
    editor->SetTransitionImageA(UnicodeString((scratch.Path() / "missing.png").string()));
    editor->SetTransitionImageA(writePicture("a.png", clRed));
    // The first picture was set right after a missing file, so a failed load must not stop a later
    // good one.
    editor->SetTransitionImageZ(writePicture("z.png", clLime));
    Append(6000);
    SourceLineObject* b = Append(6000);
    // The second clip moves from 6000 to 3000, which makes a transition from 3000 to 6000; 4000 is
    // inside it.
    b->Move(-3000, true);
    TQivTimeLine3* control = editor->QivTimeLine;
    control->SetViewRange(0, 10000);
    TQivTLDrawItem* transition = control->Line(0)->ItemAt(4000);
    ASSERT_NE(transition, nullptr);
    ASSERT_EQ(transition->Kind(), tikTransition);
    const TRect r = control->ItemRect(transition);
    // Twice as wide as high leaves room for one picture at each end, so neither covers the spot
    // where the other is sampled.
    ASSERT_GE(r.Width(), 2 * r.Height());
    // The bitmap is as large as the control, so the item's rectangle can be used on it unchanged.
    TBitmap bitmap(control->Width(), control->Height());
    control->DrawTo(&bitmap);
    const int middle = (r.top + r.bottom) / 2;
    // The samples are taken 8 pixels in from each end, clear of the item's edge: the first picture
    // on the left, the second on the right.
    EXPECT_EQ(bitmap.Canvas()->Pixels(r.left + 8, middle), clRed);
    EXPECT_EQ(bitmap.Canvas()->Pixels(r.right - 8, middle), clLime);
}
