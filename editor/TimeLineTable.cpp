/*
 * Fills the timeline control with lines, items and markers from a document and notes, while doing
 * so, which control item stands for which document object. Rebuild empties the control and the
 * lookup tables together, then AddGroup and AddLine create the control's lines and enter each pair
 * as it is made. The lookup methods answer from that one filling, so a pointer they returned must
 * not be used after the next Rebuild. Both sides are held as plain pointers that the table does
 * not own.
 */
#include "editor/TimeLineTable.h"

#include "timeline/model/AudioSource.h"
#include "timeline/model/BaseGroup.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLinesGroup.h"
#include "timeline/model/TimeLine.h"

#include "platform/vcl/SysUtils.h"

#include <algorithm>

using namespace TimeLineEditing;

namespace {

// What an item shows: the object's caption, or for a clip without one its file's name.
UnicodeString CaptionOf(BaseLineObject* obj)
{
    UnicodeString caption = obj->GetCaption();
    auto* clip = dynamic_cast<BaseSourceLineObject*>(obj);
    if (!caption.IsEmpty() || !clip) {
        return caption;
    }
    // A clip with a null source, or one of another type, falls through to the empty caption at the
    // end, since a dynamic_cast of null gives null.
    Source* source = clip->GetSource();
    if (auto* audio = dynamic_cast<AudioSource*>(source)) {
        return ExtractFileName(audio->FileName());
    }
    if (auto* image = dynamic_cast<ImageSource*>(source)) {
        return ExtractFileName(image->FileName());
    }
    if (dynamic_cast<ColorSource*>(source)) {
        return u"Colour";
    }
    return caption;
}

} // namespace

TimeLineTable::TimeLineTable(TQivTimeLine3* control) : control_(control) {}

void TimeLineTable::Rebuild(TimeLine* timeLine)
{
    // The selection by place, to be found again in the new items.
    std::vector<std::pair<int, int>> selected;
    // This has to run before ClearLines, because it reaches each place through the old items and
    // their lines.
    for (TQivTLDrawItem* item : control_->Selection()) {
        selected.emplace_back(control_->IndexOfLine(item->Line()), item->Line()->IndexOf(item));
    }
    control_->BeginUpdate();
    control_->ClearLines();
    control_->Markers.clear();
    // The maps are keyed by pointers from the old filling, so they are emptied with the control; a
    // key left behind could match a new item that got the same address.
    objects_.clear();
    items_.clear();
    lines_.clear();
    markers_.clear();
    if (timeLine) {
        if (SourceLine* main = timeLine->GetSourceLine()) {
            AddLine(main, lkMainSource, u"Video");
        }
        // The order of these calls is the order of the lines on the control, and so decides what a
        // remembered line index means further down.
        AddGroup(timeLine->GetVideoEffectGroup(), lkVideoEffect, u"Effects");
        AddGroup(timeLine->GetTextGroup(), lkText, u"Text");
        AddGroup(timeLine->GetPipGroup(), lkPip, u"Overlay");
        AddGroup(timeLine->GetAudioEffectGroup(), lkAudioEffect, u"Audio effects");
        AddGroup(timeLine->GetMixGroup(), lkMix, u"Audio");
        if (MarkerList* list = timeLine->GetMarkers()) {
            for (int i = 0; i < list->GetCount(); ++i) {
                Marker* marker = list->GetAt(i);
                // markers_ and the control's Markers are cleared and filled in step, so a marker
                // has the same index in both, and GetMarker can take the control's index.
                markers_.push_back(marker);
                control_->Markers.push_back({marker->GetTime(), marker->GetCaption(), false, marker});
            }
        }
    }
    for (auto [lineIndex, itemIndex] : selected) {
        // A remembered place that yields no line or item in the new filling is simply left
        // unselected.
        if (TQivTLLine* line = control_->Line(lineIndex)) {
            if (TQivTLDrawItem* item = line->Item(itemIndex)) {
                control_->SelectItem(item, false);
            }
        }
    }
    control_->MarkersChanged();
    control_->EndUpdate();
}

void TimeLineTable::AddGroup(BaseGroup* group, int kind, const UnicodeString& caption)
{
    if (!group) {
        return;
    }
    for (int i = 0; i < group->GetCount(); ++i) {
        BaseLine* line = group->GetLine(i);
        if (line) {
            AddLine(line, kind, caption);
        }
    }
}

void TimeLineTable::AddLine(BaseLine* line, int kind, const UnicodeString& caption)
{
    TQivTLLine* drawLine = control_->AddLine(kind, caption);
    drawLine->Enabled = line->GetEnabled();
    drawLine->Locked = line->GetLocked();
    drawLine->Data = line;
    lines_[drawLine] = line;
    BaseLineObject* previous = nullptr;
    for (BaseLineObject* obj = line->GetFirst(); obj; obj = line->GetNext(obj)) {
        auto* clip = dynamic_cast<BaseSourceLineObject*>(obj);
        // Whatever is not a source clip becomes an effect item, whichever kind of line it lies on.
        TQivTLDrawItem* item = drawLine->AddItem(clip ? tikClip : tikEffect, obj->GetBegin(), obj->GetEnd());
        item->Caption = CaptionOf(obj);
        if (clip) {
            item->HasEffects =
                clip->GetVideoEffects().GetCount() > 0 || clip->GetAudioEffects().GetCount() > 0 ||
                clip->GetInitialVideoEffects().GetCount() > 0 || clip->GetColorCorrection().GetCount() > 0;
        }
        item->Data = obj;
        objects_[item] = obj;
        items_[obj] = item;
        // Two clips of the main line that overlap show the transition of the first.
        if (kind == lkMainSource && previous && previous->GetEnd() > obj->GetBegin()) {
            // Only the object directly before is compared. Clips at 0 to 5000 and 4000 to 9000
            // give a transition from 4000 to 5000; if the second clip ended at 4500, the
            // transition would end there too.
            TQivTLDrawItem* transition = drawLine->AddItem(tikTransition, obj->GetBegin(),
                                                           std::min(previous->GetEnd(), obj->GetEnd()));
            transition->Data = previous;
            // The transition is entered in objects_ only, so items_ keeps the clip's own item and
            // GetItem does not return a transition.
            objects_[transition] = previous;
        }
        previous = obj;
    }
}

TimeLineObject* TimeLineTable::GetObject(const TQivTLDrawItem* item) const
{
    auto it = objects_.find(item);
    return it == objects_.end() ? nullptr : it->second;
}

TQivTLDrawItem* TimeLineTable::GetItem(const TimeLineObject* object) const
{
    auto it = items_.find(object);
    return it == items_.end() ? nullptr : it->second;
}

BaseLine* TimeLineTable::GetLine(const TQivTLLine* line) const
{
    auto it = lines_.find(line);
    return it == lines_.end() ? nullptr : it->second;
}

TQivTLLine* TimeLineTable::GetDrawLine(const BaseLine* line) const
{
    // lines_ is keyed by control line, so this direction needs a search through the values. The
    // const comes from the key type alone; AddLine stored a non-const line.
    for (const auto& [drawLine, baseLine] : lines_) {
        if (baseLine == line) {
            return const_cast<TQivTLLine*>(drawLine);
        }
    }
    return nullptr;
}

TQivTLLine* TimeLineTable::GetFirstLine(int kind) const
{
    // Goes through the control by index, since lines_ is unordered and could not tell which line
    // comes first.
    for (int i = 0; i < control_->LineCount(); ++i) {
        if (control_->Line(i)->Kind() == kind) {
            return control_->Line(i);
        }
    }
    return nullptr;
}

Marker* TimeLineTable::GetMarker(int index) const
{
    return index >= 0 && index < static_cast<int>(markers_.size()) ? markers_[static_cast<size_t>(index)]
                                                                   : nullptr;
}
