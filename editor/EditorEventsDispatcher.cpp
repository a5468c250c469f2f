/*
 * Passes each editor event on to the registered receivers, so the editor makes one call however
 * many are listening. The class implements the same interface it delivers to, and each method here
 * forwards its arguments to the method of the same name. Events that only inform go through the
 * inherited Deliver, while the two that bring an answer back walk the receivers themselves. No
 * method keeps state of its own between events.
 */
#include "editor/EditorEventsDispatcher.h"

#include "timeline/model/EventsIterator.h"

void EditorEventsDispatcher::OnUpdateActions(TFrameEditor* editor)
{
    // The pointer names a virtual method of the interface, so calling through it reaches each
    // receiver's own override.
    Deliver(&IEditorEventsReceiver::OnUpdateActions, editor);
}

void EditorEventsDispatcher::OnUpdateSplitAction(TFrameEditor* editor)
{
    Deliver(&IEditorEventsReceiver::OnUpdateSplitAction, editor);
}

void EditorEventsDispatcher::OnActiveLineChange(TFrameEditor* editor)
{
    Deliver(&IEditorEventsReceiver::OnActiveLineChange, editor);
}

void EditorEventsDispatcher::OnActiveGroupChange(TFrameEditor* editor)
{
    Deliver(&IEditorEventsReceiver::OnActiveGroupChange, editor);
}

void EditorEventsDispatcher::OnSelectionChange(TFrameEditor* editor)
{
    Deliver(&IEditorEventsReceiver::OnSelectionChange, editor);
}

void EditorEventsDispatcher::OnTimeLineChange(TFrameEditor* editor)
{
    Deliver(&IEditorEventsReceiver::OnTimeLineChange, editor);
}

void EditorEventsDispatcher::OnGetDragItemInfo(TFrameEditor* editor, TObject* source, int& kind,
                                               double& duration)
{
    // The caller's kind and duration go to each receiver by reference, and the walk does not stop
    // at the first answer. If one receiver sets 4 and 1000 and the next leaves them alone, the
    // editor reads 4 and 1000; if the next writes 0 to kind, that wins. With no receivers both
    // keep the values they came in with.
    TimeLineEditing::EventsIterator<IEditorEventsReceiver> iterator(this);
    while (IEditorEventsReceiver* receiver = iterator.Next()) {
        receiver->OnGetDragItemInfo(editor, source, kind, duration);
    }
}

void EditorEventsDispatcher::OnDropOnClip(TFrameEditor* editor, TimeLineEditing::BaseLine* line,
                                          TimeLineEditing::BaseLineObject* clip, double overlap)
{
    Deliver(&IEditorEventsReceiver::OnDropOnClip, editor, line, clip, overlap);
}

void EditorEventsDispatcher::OnCursorMove(TFrameEditor* editor, double time)
{
    Deliver(&IEditorEventsReceiver::OnCursorMove, editor, time);
}

void EditorEventsDispatcher::OnTimeLineMouseDown(TFrameEditor* editor, TMouseButton button, TPoint point,
                                                 TQivTLDrawItem* item, int kind)
{
    // The item may be null and is passed on unchecked, so receivers must test it.
    Deliver(&IEditorEventsReceiver::OnTimeLineMouseDown, editor, button, point, item, kind);
}

void EditorEventsDispatcher::OnTimeLineDblClick(TFrameEditor* editor, TPoint point, TQivTLDrawItem* item,
                                                int kind)
{
    Deliver(&IEditorEventsReceiver::OnTimeLineDblClick, editor, point, item, kind);
}

void EditorEventsDispatcher::OnTimeLineMouseUp(TFrameEditor* editor, TMouseButton button, TPoint point,
                                               TQivTLDrawItem* item, int kind)
{
    Deliver(&IEditorEventsReceiver::OnTimeLineMouseUp, editor, button, point, item, kind);
}

void EditorEventsDispatcher::OnObjectTrimmed(TFrameEditor* editor, TimeLineEditing::BaseLineObject* object)
{
    Deliver(&IEditorEventsReceiver::OnObjectTrimmed, editor, object);
}

void EditorEventsDispatcher::OnDropRefused(TFrameEditor* editor, TObject* source,
                                           TimeLineEditing::BaseLine* line, double time)
{
    Deliver(&IEditorEventsReceiver::OnDropRefused, editor, source, line, time);
}

void EditorEventsDispatcher::OnKeyMessage(TFrameEditor* editor, TMessage& message, bool& handled)
{
    TimeLineEditing::EventsIterator<IEditorEventsReceiver> iterator(this);
    // Setting handled does not end the loop: later receivers still get the key, and should look at
    // handled before acting on it. One that assigns false undoes an earlier true.
    while (IEditorEventsReceiver* receiver = iterator.Next()) {
        receiver->OnKeyMessage(editor, message, handled);
    }
}

void EditorEventsDispatcher::OnMarkerClick(TFrameEditor* editor, int index)
{
    Deliver(&IEditorEventsReceiver::OnMarkerClick, editor, index);
}

void EditorEventsDispatcher::OnViewRangeChange(TFrameEditor* editor)
{
    Deliver(&IEditorEventsReceiver::OnViewRangeChange, editor);
}
