#pragma once

// The view-model table between a timeline document and the timeline control: it fills the
// control with one line per line of the document (the main source line first, then the video
// effect, text, picture-in-picture, audio effect and mix lines), one draw item per line object,
// one transition item per overlap of two clips of the main source line, and the markers, and
// answers which document object a draw item shows and which draw item shows an object.
//
// The document's objects may be replaced wholesale (an undo reads the document anew), so the
// table never keeps objects between two fillings: Rebuild fills everything again, and keeps the
// selection by place (line and item index), which is what the user sees.

#include "widgets/timeline/TQivTimeLine3.h"

#include <unordered_map>
#include <vector>

namespace TimeLineEditing {
class BaseGroup;
class BaseLine;
class Marker;
class TimeLine;
class TimeLineObject;
} // namespace TimeLineEditing

class TimeLineTable
{
public:
    // The kinds of the control's lines, in their order on the control.
    enum LineKind
    {
        lkMainSource = 0,
        lkVideoEffect = 1,
        lkText = 2,
        lkPip = 3,
        lkAudioEffect = 4,
        lkMix = 5
    };

    explicit TimeLineTable(TQivTimeLine3* control);
    TimeLineTable(const TimeLineTable&) = delete;
    TimeLineTable& operator=(const TimeLineTable&) = delete;

    // Fills the control from the document (an empty control for none).
    void Rebuild(TimeLineEditing::TimeLine* timeLine);

    // The document object a draw item shows: the line object of a clip or an effect item, the
    // first clip of a transition (which owns the transition); null for an item of another control
    // or none.
    TimeLineEditing::TimeLineObject* GetObject(const TQivTLDrawItem* item) const;
    // The clip or effect item of a line object; null when the object is not shown.
    TQivTLDrawItem* GetItem(const TimeLineEditing::TimeLineObject* object) const;
    TimeLineEditing::BaseLine* GetLine(const TQivTLLine* line) const;
    TQivTLLine* GetDrawLine(const TimeLineEditing::BaseLine* line) const;
    // The control's first line of a kind; null when the document has none.
    TQivTLLine* GetFirstLine(int kind) const;
    TimeLineEditing::Marker* GetMarker(int index) const;

private:
    void AddGroup(TimeLineEditing::BaseGroup* group, int kind, const UnicodeString& caption);
    void AddLine(TimeLineEditing::BaseLine* line, int kind, const UnicodeString& caption);

    TQivTimeLine3* control_;
    std::unordered_map<const TQivTLDrawItem*, TimeLineEditing::TimeLineObject*> objects_;
    std::unordered_map<const TimeLineEditing::TimeLineObject*, TQivTLDrawItem*> items_;
    std::unordered_map<const TQivTLLine*, TimeLineEditing::BaseLine*> lines_;
    std::vector<TimeLineEditing::Marker*> markers_;
};
