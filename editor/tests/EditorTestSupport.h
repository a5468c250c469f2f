/*
 * LogReceiver turns each event into its number as text and keeps some of the arguments, so tests
 * can compare plain strings and values. EditorFixture builds a frame, registers one such receiver
 * with its dispatcher and keeps a pointer to the main line. A test then changes the document or
 * the frame and reads the outcome from the receiver, the line or the control. Setup and teardown
 * mirror each other, with COM initialised first and closed last.
 */
#pragma once

// What the editor frame's tests share: a receiver that logs every slot of the frame's events
// (answering OnGetDragItemInfo as the test sets), and a fixture holding a frame over a document
// with clips of video files (no file is opened).

#include "editor/IEditorEventsReceiver.h"
#include "editor/TFrameEditor.h"

#include "platform/com/ComRuntime.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace EditorTest {

class LogReceiver : public IEditorEventsReceiver
{
public:
    std::vector<std::string> log;
    // Both answers are written over whatever came in, so a receiver left at its defaults resets an
    // earlier receiver's answer to 0.
    int answerKind = 0;
    double answerDuration = 0;
    // Starts at -1 so that a reported time of 0 can be told from no report.
    double lastCursor = -1;
    double lastOverlap = -1;
    // Borrowed from the event; use it only while the clip is still in the document.
    TimeLineEditing::BaseLineObject* lastClip = nullptr;
    TQivTLDrawItem* lastItem = nullptr;
    int lastKind = -1;
    TMouseButton lastButton = mbLeft;
    bool handleKeys = false;
    unsigned lastKey = 0;

    // Compares whole strings, so "1" does not count "10" or "16".
    int Count(const std::string& slot) const
    {
        int n = 0;
        for (const std::string& s : log) {
            n += s == slot;
        }
        return n;
    }

    void OnUpdateActions(TFrameEditor*) override { log.push_back("0"); }
    void OnUpdateSplitAction(TFrameEditor*) override { log.push_back("1"); }
    void OnActiveLineChange(TFrameEditor*) override { log.push_back("2"); }
    void OnActiveGroupChange(TFrameEditor*) override { log.push_back("3"); }
    void OnSelectionChange(TFrameEditor*) override { log.push_back("4"); }
    void OnTimeLineChange(TFrameEditor*) override { log.push_back("5"); }
    void OnGetDragItemInfo(TFrameEditor*, TObject*, int& kind, double& duration) override
    {
        log.push_back("6");
        kind = answerKind;
        duration = answerDuration;
    }
    void OnDropOnClip(TFrameEditor*, TimeLineEditing::BaseLine*, TimeLineEditing::BaseLineObject* clip,
                      double overlap) override
    {
        log.push_back("7");
        lastClip = clip;
        lastOverlap = overlap;
    }
    void OnCursorMove(TFrameEditor*, double time) override
    {
        log.push_back("8");
        lastCursor = time;
    }
    void OnTimeLineMouseDown(TFrameEditor*, TMouseButton, TPoint, TQivTLDrawItem*, int) override
    {
        log.push_back("9");
    }
    void OnTimeLineDblClick(TFrameEditor*, TPoint, TQivTLDrawItem*, int) override { log.push_back("10"); }
    void OnTimeLineMouseUp(TFrameEditor*, TMouseButton button, TPoint, TQivTLDrawItem* item,
                           int kind) override
    {
        log.push_back("11");
        lastButton = button;
        lastItem = item;
        lastKind = kind;
    }
    void OnObjectTrimmed(TFrameEditor*, TimeLineEditing::BaseLineObject*) override { log.push_back("12"); }
    void OnDropRefused(TFrameEditor*, TObject*, TimeLineEditing::BaseLine*, double) override
    {
        log.push_back("13");
    }
    void OnKeyMessage(TFrameEditor*, TMessage& message, bool& handled) override
    {
        log.push_back("14");
        lastKey = static_cast<unsigned>(message.WParam);
        // Sets the flag but does not clear it, so an earlier receiver's true survives.
        if (handleKeys) {
            handled = true;
        }
    }
    void OnMarkerClick(TFrameEditor*, int) override { log.push_back("15"); }
    void OnViewRangeChange(TFrameEditor*) override { log.push_back("16"); }
};

class EditorFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        // COM comes up before the frame is made. A failed ASSERT in SetUp keeps the test body from
        // running on a half-built fixture.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        editor = std::make_unique<TFrameEditor>(nullptr);
        editor->SetBounds(0, 0, 1100, 240);
        line = editor->GetTimeLine()->GetSourceLine();
        ASSERT_NE(line, nullptr);
        // Added last, so events raised while the frame is built and sized are not in the log.
        ASSERT_TRUE(editor->GetEventsDispatcher()->AddReceiver(&receiver));
    }
    void TearDown() override
    {
        // The receiver leaves while the dispatcher still exists; the frame then goes before COM is
        // closed, so that its interfaces are released in time.
        editor->GetEventsDispatcher()->RemoveReceiver(&receiver);
        editor.reset();
        CoUninitialize();
    }

    // A clip of a video file of the given length at the end of the main line.
    TimeLineEditing::SourceLineObject* Append(double length)
    {
        auto* clip = new TimeLineEditing::SourceLineObject(
            TimeLineEditing::VideoSource::FromValues(u"clip.mp4", 0, length), true);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the clip.
        EXPECT_TRUE(line->AppendObject(clip));
        return clip;
    }

    LogReceiver receiver;
    std::unique_ptr<TFrameEditor> editor;
    // Belongs to the frame's document, so it must not be used after the frame is reset.
    TimeLineEditing::SourceLine* line = nullptr;
};

} // namespace EditorTest
