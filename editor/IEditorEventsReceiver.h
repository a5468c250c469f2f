#pragma once

// What the timeline editor frame tells its receivers, in slot order (the order is the contract:
// seventeen operations). Calls come on the user-interface thread, after the change they report
// unless said otherwise.

#include "platform/vcl/Controls.h"
#include "platform/vcl/Messages.h"

class TFrameEditor;
class TQivTLDrawItem;

namespace TimeLineEditing {
class BaseLine;
class BaseLineObject;
} // namespace TimeLineEditing

class IEditorEventsReceiver
{
public:
    // 0: the editor updated its own actions (after a change of the selection, the active line or
    // the active group).
    virtual void OnUpdateActions(TFrameEditor* editor) = 0;
    // 1: the editor updated its split action (whether the cursor stands inside a clip).
    virtual void OnUpdateSplitAction(TFrameEditor* editor) = 0;
    // 2: the line the user works on changed.
    virtual void OnActiveLineChange(TFrameEditor* editor) = 0;
    // 3: the group of that line changed.
    virtual void OnActiveGroupChange(TFrameEditor* editor) = 0;
    // 4: the selection of the timeline control changed.
    virtual void OnSelectionChange(TFrameEditor* editor) = 0;
    // 5: the timeline changed; sent once when the outermost update batch ends (at once when no
    // batch is open).
    virtual void OnTimeLineChange(TFrameEditor* editor) = 0;
    // 6: asks what an item dragged over the timeline (or inserted by InsertEffect) becomes:
    // Kind (0 nothing, 4 a transition) and its default Duration in milliseconds. Both come in
    // as 0.
    virtual void OnGetDragItemInfo(TFrameEditor* editor, TObject* source, int& kind, double& duration) = 0;
    // 7: an item was dropped on a clip: the clip's line, the clip, and how long the clip and its
    // follower may overlap for it (the item's duration, at most what the two clips can share).
    virtual void OnDropOnClip(TFrameEditor* editor, TimeLineEditing::BaseLine* line,
                              TimeLineEditing::BaseLineObject* clip, double overlap) = 0;
    // 8: the user moved the cursor on the time ruler.
    virtual void OnCursorMove(TFrameEditor* editor, double time) = 0;
    // 9: a mouse button went down over the timeline (the hit item, null over none, and its kind).
    virtual void OnTimeLineMouseDown(TFrameEditor* editor, TMouseButton button, TPoint point,
                                     TQivTLDrawItem* item, int kind) = 0;
    // 10: a double click over the timeline.
    virtual void OnTimeLineDblClick(TFrameEditor* editor, TPoint point, TQivTLDrawItem* item, int kind) = 0;
    // 11: a mouse button was released over the timeline; kind 2 is a clip.
    virtual void OnTimeLineMouseUp(TFrameEditor* editor, TMouseButton button, TPoint point,
                                   TQivTLDrawItem* item, int kind) = 0;
    // 12: the user trimmed a line object at one of its edges (after the model took the trim).
    virtual void OnObjectTrimmed(TFrameEditor* editor, TimeLineEditing::BaseLineObject* object) = 0;
    // 13: an item was dropped on a line where it made nothing (no clip under it, or a kind the
    // line does not take).
    virtual void OnDropRefused(TFrameEditor* editor, TObject* source, TimeLineEditing::BaseLine* line,
                               double time) = 0;
    // 14: a key message reached the timeline; set handled to keep it from the control.
    virtual void OnKeyMessage(TFrameEditor* editor, TMessage& message, bool& handled) = 0;
    // 15: the user clicked a marker of the timeline (its index in the marker list).
    virtual void OnMarkerClick(TFrameEditor* editor, int index) = 0;
    // 16: the visible range of the time ruler changed.
    virtual void OnViewRangeChange(TFrameEditor* editor) = 0;

protected:
    ~IEditorEventsReceiver() = default;
};
