#pragma once

// The fan-out of the editor frame's events to its receivers, in the order they were added. A
// receiver may remove itself while an event is delivered. Out parameters pass through every
// receiver in turn, so a later receiver sees (and may change) what an earlier one answered.

#include "editor/IEditorEventsReceiver.h"

#include "timeline/model/EventsDispatcher.h"

class EditorEventsDispatcher : public TimeLineEditing::EventsDispatcher<IEditorEventsReceiver>,
                               public IEditorEventsReceiver
{
public:
    EditorEventsDispatcher() = default;
    ~EditorEventsDispatcher() override = default;

    void OnUpdateActions(TFrameEditor* editor) override;
    void OnUpdateSplitAction(TFrameEditor* editor) override;
    void OnActiveLineChange(TFrameEditor* editor) override;
    void OnActiveGroupChange(TFrameEditor* editor) override;
    void OnSelectionChange(TFrameEditor* editor) override;
    void OnTimeLineChange(TFrameEditor* editor) override;
    void OnGetDragItemInfo(TFrameEditor* editor, TObject* source, int& kind, double& duration) override;
    void OnDropOnClip(TFrameEditor* editor, TimeLineEditing::BaseLine* line,
                      TimeLineEditing::BaseLineObject* clip, double overlap) override;
    void OnCursorMove(TFrameEditor* editor, double time) override;
    void OnTimeLineMouseDown(TFrameEditor* editor, TMouseButton button, TPoint point, TQivTLDrawItem* item,
                             int kind) override;
    void OnTimeLineDblClick(TFrameEditor* editor, TPoint point, TQivTLDrawItem* item, int kind) override;
    void OnTimeLineMouseUp(TFrameEditor* editor, TMouseButton button, TPoint point, TQivTLDrawItem* item,
                           int kind) override;
    void OnObjectTrimmed(TFrameEditor* editor, TimeLineEditing::BaseLineObject* object) override;
    void OnDropRefused(TFrameEditor* editor, TObject* source, TimeLineEditing::BaseLine* line,
                       double time) override;
    void OnKeyMessage(TFrameEditor* editor, TMessage& message, bool& handled) override;
    void OnMarkerClick(TFrameEditor* editor, int index) override;
    void OnViewRangeChange(TFrameEditor* editor) override;
};
