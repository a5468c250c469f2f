/*
 * Keeps the main clips in an unbroken row and carries changes of their timing over to the rest of
 * the timeline. FindPlace works out where a dragged clip would land, PlaceObject makes room there,
 * and the OnObject handlers adjust the row after a removal or trim. The shifts go on to
 * ShiftBoundLines, which needs the time as it was before the clips moved. RemoveSpace and
 * KeepFragments split, trim and delete clips and rely on that ripple to close the row.
 */
#include "timeline/model/SourceLine.h"

#include "timeline/model/BaseSourceLinesGroup.h"
#include "timeline/model/ChangeBracket.h"
#include "timeline/model/DeletionLine.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/TimeLine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace TimeLineEditing {

bool SourceLine::CanAdd(BaseLineObject* obj)
{
    return BaseLine::CanAdd(obj) && As(obj);
}

SourceLineObject* SourceLine::NewObject()
{
    return new SourceLineObject(nullptr, true);
}

int SourceLine::GetVolume()
{
    auto* group = dynamic_cast<BaseSourceLinesGroup*>(GetGroup());
    return group ? group->GetVolume() : 100;
}

void SourceLine::SetVolume(int volume)
{
    if (auto* group = dynamic_cast<BaseSourceLinesGroup*>(GetGroup())) {
        group->SetVolume(volume);
    }
}

void SourceLine::Clear()
{
    ChangeBracket bracket(this);
    if (GetVolume() != 100) {
        SetVolume(100);
    }
    BaseLine::Clear();
}

void SourceLine::ShiftBoundLines(double time, double delta)
{
    double t = std::floor(time);
    double d = std::floor(delta);
    TimeLine* timeLine = GetTimeLine();
    if (d == 0 || !timeLine || !timeLine->GetTimeBinding()) {
        return;
    }
    BaseLine* deletion = timeLine->GetDeletionLine();
    BaseGroup* groups[] = {timeLine->GetVideoEffectGroup(), timeLine->GetTextGroup(),
                           timeLine->GetAudioEffectGroup(), timeLine->GetPipGroup(), timeLine->GetMixGroup()};
    MarkerList* markers = timeLine->GetMarkers();
    if (d > 0) {
        if (deletion) {
            deletion->InsertSpace(t, d);
        }
        for (BaseGroup* group : groups) {
            if (group) {
                group->InsertSpace(t, d);
            }
        }
        if (markers) {
            markers->InsertSpace(t, d);
        }
    } else {
        if (deletion) {
            deletion->RemoveSpace(t + d, -d);
        }
        for (BaseGroup* group : groups) {
            if (group) {
                group->RemoveSpace(t + d, -d);
            }
        }
        if (markers) {
            markers->RemoveSpace(t + d, -d);
        }
    }
}

void SourceLine::ShiftObjects(BaseLineObject* obj, double delta)
{
    if (!obj || obj->GetLine() != this) {
        return;
    }
    double d = std::floor(delta);
    double t = obj->GetBegin();
    BaseLine::ShiftObjects(obj, d);
    ShiftBoundLines(t, d);
}

// The clip is off the line by now but still has its old times. If 800-3000 was removed between
// 0-1000 and 2900-5000, the hole is 1000 to 2900 and the shift -1900; the clip's own length would
// be too much because of the overlaps.
void SourceLine::OnObjectRemoved(BaseLineObject* obj)
{
    BaseLineObject* p = GetObjectAt(obj->GetBegin(), ObjectUnderOrBefore);
    BaseLineObject* q = GetNext(p);
    double gapStart = p ? p->GetEnd() : obj->GetBegin();
    double gapEnd = q ? q->GetBegin() : obj->GetEnd();
    if (q) {
        ShiftObjects(q, gapStart - gapEnd);
    } else {
        ShiftBoundLines(gapEnd, gapStart - gapEnd);
    }
}

// The clip is shifted so that it begins at oldTime again. A begin trimmed from 1000 to 1500 shifts
// by -500 and removes 1000 to 1500 from the bound lines; one extended from 1000 to 700 opens 300
// at 1000. This class's own ShiftObjects would use the new begin instead.
void SourceLine::OnObjectBeginChanged(BaseLineObject* obj, double oldTime, double newTime)
{
    BaseLine::ShiftObjects(obj, oldTime - newTime);
    ShiftBoundLines(std::max(oldTime, newTime), oldTime - newTime);
}

void SourceLine::OnObjectEndChanged(BaseLineObject* obj, double oldTime, double newTime)
{
    if (BaseLineObject* next = GetNext(obj)) {
        ShiftObjects(next, newTime - oldTime);
    } else {
        ShiftBoundLines(oldTime, newTime - oldTime);
    }
}

namespace {

// The sum of a clip's overlaps with its neighbours: the room its transitions take.
double Overlaps(BaseLine& line, BaseLineObject* obj)
{
    BaseLineObject* prev = line.GetPrev(obj);
    BaseLineObject* next = line.GetNext(obj);
    return (prev ? prev->GetEnd() - obj->GetBegin() : 0) + (next ? obj->GetEnd() - next->GetBegin() : 0);
}

} // namespace

void SourceLine::LimitObjectBegin(BaseLineObject* obj, double& time)
{
    double a = Overlaps(*this, obj);
    if (obj->GetEnd() - time < a) {
        time = obj->GetEnd() - a;
    }
}

void SourceLine::LimitObjectEnd(BaseLineObject* obj, double& time)
{
    double a = Overlaps(*this, obj);
    if (time - obj->GetBegin() < a) {
        time = obj->GetBegin() + a;
    }
}

bool SourceLine::FindPlace(BaseLineObject* obj, double time, double& pos, double, double& length)
{
    if (!CanAdd(obj)) {
        return false;
    }
    pos = time < 0 ? 0 : std::floor(time);
    length = obj->GetEnd() - obj->GetBegin();
    auto endBefore = [this](BaseLineObject* o) {
        BaseLineObject* prev = GetPrev(o);
        return prev ? prev->GetEnd() : 0.0;
    };
    BaseLineObject* u = GetObjectAt(pos, ObjectUnder);
    // The row has no gaps, so no clip under pos means a drop past the end: the clip goes last, or
    // right behind its predecessor if it is last already.
    if (!u) {
        pos = 0;
        if (IsEmpty()) {
            return true;
        }
        if (obj == GetLast()) {
            pos = endBefore(obj);
            return true;
        }
        pos = GetLast()->GetEnd();
        return true;
    }
    if (u == obj) {
        pos = endBefore(obj);
        return true;
    }
    double middle = (u->GetBegin() + u->GetEnd()) / 2;
    BaseLineObject* beforeU = GetPrev(u);
    if (overlapOnDrag_ && obj == GetNext(u)) {
        BaseLineObject* afterObj = GetNext(obj);
        // Part of the clip may already serve the transition into the one after it; only the rest,
        // free, can overlap u. With u at 0-8000 and free at 2000, a drop at 7000 stays, one at
        // 5000 becomes 6000, and one at 3000, in the first half, goes before u.
        double g = afterObj ? obj->GetEnd() - afterObj->GetBegin() : 0;
        double free = length - g;
        if (u->GetEnd() - pos <= free) {
            return true;
        }
        if (middle > pos) {
            pos = beforeU ? beforeU->GetEnd() : u->GetBegin();
            return true;
        }
        pos = u->GetEnd() - free;
        return true;
    }
    // If the clip already stands right before u, the first half of u counts like the second;
    // otherwise such a drop would leave the order as it is.
    if (middle > pos && beforeU != obj) {
        pos = beforeU ? beforeU->GetEnd() : u->GetBegin();
        return true;
    }
    pos = u->GetEnd();
    return true;
}

// True means the clip is off any line, sits at its new time and has room made for it; nothing here
// adds it to the line. False also covers a plain shift in place.
bool SourceLine::PlaceObject(BaseLineObject* obj, double x)
{
    if (obj->GetLine() == this) {
        if (x == obj->GetBegin()) {
            return false;
        }
        BaseLineObject* p = GetPrev(obj);
        if (p && p->GetBegin() < x && x <= p->GetEnd()) {
            // The clip before p must end before x, or three clips would overlap at one time.
            BaseLineObject* beforeP = GetPrev(p);
            if (!beforeP || beforeP->GetEnd() < x) {
                // Only the overlap with the clip before changes: obj and all after it move.
                ShiftObjects(obj, x - obj->GetBegin());
                return false;
            }
        }
        if (obj->GetBegin() < x) {
            // Removal pulls the later clips back, so a target to the right must move with them.
            // For a clip 0-2000 followed by 2000-5000 and x at 5000, the next clip lands at 0 and
            // x becomes 3000.
            if (BaseLineObject* n = GetNext(obj)) {
                double nextBegin = n->GetBegin();
                obj->RemoveFromLine();
                x -= nextBegin - n->GetBegin();
            }
        }
    }
    obj->RemoveFromLine();
    if (obj->GetLine()) {
        // Still held by a locked line: it cannot come here without being on two lines.
        return false;
    }
    obj->Move(x - obj->GetBegin(), true);
    double length = obj->GetEnd() - obj->GetBegin();
    if (BaseLineObject* p = GetObjectAt(obj->GetBegin(), ObjectUnderOrAfter)) {
        BaseLineObject* beforeP = GetPrev(p);
        // Inserting between two overlapping clips ends their transition, so p moves by the overlap
        // as well: with 0-3000 and 2800-6000, a clip of 1000 placed at 3000 pushes p by 1200 to
        // 4000.
        double g = beforeP ? beforeP->GetEnd() - p->GetBegin() : 0;
        ShiftObjects(p, length + g);
    } else {
        ShiftBoundLines(obj->GetBegin(), length);
    }
    return true;
}

bool SourceLine::InsertSpace(double, double)
{
    return false;
}

bool SourceLine::RemoveSpace(double time, double length)
{
    if (GetLocked() || !(length > 0)) {
        return false;
    }
    double t = std::floor(time);
    double len = std::floor(length);
    ChangeBracket bracket(this);
    Split(t);
    Split(t + len);
    BaseLineObject* p = GetObjectAt(t, ObjectUnderOrAfter);
    BaseLineObject* r = GetObjectAt(t + len, ObjectUnderOrAfter);
    // Each deletion pulls r to a new time, so the end is recognised by the clip itself, not by its
    // position.
    while (p && p != r) {
        BaseLineObject* n = GetNext(p);
        p->Delete();
        p = n;
    }
    return true;
}

void SourceLine::KeepFragments(BaseLineObject* obj, const std::vector<Structures::BOUNDS>& intervals)
{
    if (intervals.empty() || !obj || obj->GetLine() != this) {
        return;
    }
    for (size_t i = 1; i < intervals.size(); ++i) {
        if (intervals[i].begin < intervals[i - 1].end) {
            return;
        }
    }
    // The clip's transitions go first, so that its fragments follow one another exactly.
    if (BaseLineObject* next = GetNext(obj); next && next->GetBegin() < obj->GetEnd()) {
        next->Move(obj->GetEnd() - next->GetBegin(), true);
    }
    if (BaseLineObject* prev = GetPrev(obj); prev && prev->GetEnd() > obj->GetBegin()) {
        obj->Move(prev->GetEnd() - obj->GetBegin(), true);
    }
    std::unique_ptr<BaseLineObject> w(obj->Clone());
    if (!w) {
        return;
    }
    double B = w->GetBegin();
    double E = w->GetEnd();
    bool keptObj = false;
    // Interval times count from the clip's begin, and going from last to first keeps the earlier
    // times valid while later clips ripple. For 1000-2000 and 3000-4000 in a clip 0-5000, cuts at
    // 3000 and then 1000 leave obj as 0-1000, which is deleted at the end.
    for (auto it = intervals.rbegin(); it != intervals.rend(); ++it) {
        double b = it->begin;
        double e = it->end;
        if (B + b >= E) {
            BaseLineObject* c = w->Clone();
            if (!c) {
                break;
            }
            c->SetBegin(0, true);
            c->SetEnd(B + e, true);
            c->SetBegin(B + b, true);
            if (!MoveObject(c, E)) {
                c->Delete();
                break;
            }
        } else if (b > 0) {
            if (!Split(B + b)) {
                break;
            }
            BaseLineObject* n = GetNext(obj);
            if (!n) {
                break;
            }
            n->SetEnd(B + e, true);
        } else if (e > 0) {
            // End before begin: a changed begin makes the clip ripple back to B, and B + e would
            // then mean another point.
            obj->SetEnd(B + e, true);
            obj->SetBegin(B + b, true);
            keptObj = true;
        } else {
            BaseLineObject* c = w->Clone();
            if (!c) {
                break;
            }
            c->SetBegin(B + b, true);
            c->SetEnd(B + e, true);
            if (!MoveObject(c, B)) {
                c->Delete();
                break;
            }
        }
    }
    if (!keptObj) {
        obj->Delete();
    }
}

} // namespace TimeLineEditing
