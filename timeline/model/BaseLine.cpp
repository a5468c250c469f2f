#include "timeline/model/BaseLine.h"

#include "timeline/model/BaseGroup.h"
#include "timeline/model/BaseSourceLineObject.h"
#include "timeline/model/ChangeBracket.h"
#include "timeline/model/ElementName.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace TimeLineEditing {

using namespace XMLReading;

BaseLine::BaseLine(BaseGroup* group) : group_(group) {}

BaseLine::~BaseLine()
{
    // Without the group link the line reaches no timeline, so nothing below fires events.
    group_ = nullptr;
    std::vector<BaseLineObject*> objects;
    objects.swap(objects_);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        (*it)->SetLine(nullptr);
        delete *it;
    }
}

TimeLineObject* BaseLine::GetParent()
{
    return group_;
}

int BaseLine::GetIndex()
{
    return group_ ? group_->IndexOf(this) : -1;
}

int BaseLine::IndexOf(const BaseLineObject* obj) const
{
    if (!obj) {
        return -1;
    }
    // Walks along a line ask for each object's place in turn: the place found last is checked
    // first, so a walk costs one look-up per step instead of a search from the front.
    const int hint = obj->lineIndexHint_.load(std::memory_order_relaxed);
    if (hint >= 0 && hint < GetCount() && objects_[static_cast<size_t>(hint)] == obj) {
        return hint;
    }
    auto it = std::find(objects_.begin(), objects_.end(), obj);
    if (it == objects_.end()) {
        return -1;
    }
    const int index = static_cast<int>(it - objects_.begin());
    obj->lineIndexHint_.store(index, std::memory_order_relaxed);
    return index;
}

BaseLineObject* BaseLine::At(int index) const
{
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return objects_[static_cast<size_t>(index)];
}

BaseLineObject* BaseLine::GetFirst()
{
    return Hinted(0);
}

BaseLineObject* BaseLine::GetLast()
{
    return Hinted(GetCount() - 1);
}

BaseLineObject* BaseLine::GetNext(BaseLineObject* obj)
{
    if (!obj) {
        return At(0);
    }
    int index = IndexOf(obj);
    return index < 0 ? nullptr : Hinted(index + 1);
}

BaseLineObject* BaseLine::GetPrev(BaseLineObject* obj)
{
    int index = IndexOf(obj);
    return index < 0 ? nullptr : Hinted(index - 1);
}

BaseLineObject* BaseLine::Hinted(int index) const
{
    BaseLineObject* obj = At(index);
    if (obj) {
        obj->lineIndexHint_.store(index, std::memory_order_relaxed);
    }
    return obj;
}

BaseLineObject* BaseLine::GetObjectAt(double time, int mode)
{
    double t = std::floor(time);
    switch (mode) {
    case ObjectUnder:
        for (BaseLineObject* o : objects_) {
            if (o->GetBegin() <= t && t < o->GetEnd()) {
                return o;
            }
        }
        return nullptr;
    case ObjectUnderOrBefore: {
        if (objects_.empty() || t < objects_.front()->GetBegin()) {
            return nullptr;
        }
        if (beginOrdered_) {
            // In begin order the last object beginning at or before the time is found by halving.
            auto after =
                std::upper_bound(objects_.begin(), objects_.end(), t,
                                 [](double time, const BaseLineObject* o) { return time < o->GetBegin(); });
            return *(after - 1);
        }
        // Otherwise the last one in line order: every object is read, and the order is checked
        // on the way.
        BaseLineObject* found = nullptr;
        bool ordered = true;
        for (size_t i = 0; i < objects_.size(); ++i) {
            ordered = ordered && (i == 0 || objects_[i - 1]->GetBegin() <= objects_[i]->GetBegin());
            if (objects_[i]->GetBegin() <= t) {
                found = objects_[i];
            }
        }
        beginOrdered_ = ordered;
        return found;
    }
    case ObjectUnderOrAfter:
        for (BaseLineObject* o : objects_) {
            if (o->GetEnd() > t) {
                return o;
            }
        }
        return nullptr;
    case LastBeginningAt:
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
            if ((*it)->GetBegin() == t) {
                return *it;
            }
        }
        return nullptr;
    default:
        return nullptr;
    }
}

bool BaseLine::CanAdd(BaseLineObject* obj)
{
    return !locked_ && obj != nullptr;
}

bool BaseLine::AddObject(BaseLineObject* obj)
{
    return InsertObject(obj, false);
}

bool BaseLine::InsertObject(BaseLineObject* obj, bool afterEqualBegins)
{
    if (!CanAdd(obj)) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectInsert(obj, true);
    }
    double begin = obj->GetBegin();
    auto place = objects_.end();
    if (objects_.empty()) {
        beginOrdered_ = true; // an empty line is in order, whatever it held before
    }
    if (afterEqualBegins) {
        // Searched from the end: a document lists its objects in order, so each one usually
        // goes last.
        while (place != objects_.begin() && (*(place - 1))->GetBegin() > begin) {
            --place;
        }
    } else if (objects_.empty() || (beginOrdered_ && objects_.back()->GetBegin() < begin)) {
        // In begin order an object beginning after the last one goes last: a project built clip
        // by clip costs one step per clip, not a walk over the whole line.
        place = objects_.end();
    } else {
        place = std::find_if(objects_.begin(), objects_.end(),
                             [begin](const BaseLineObject* o) { return !(o->GetBegin() < begin); });
    }
    const auto inserted = objects_.insert(place, obj);
    const int index = static_cast<int>(inserted - objects_.begin());
    // The place keeps the order, unless the begin cannot be ordered (not a number).
    beginOrdered_ = beginOrdered_ && InOrderAt(index) && InOrderAt(index + 1);
    obj->SetLine(this);
    if (events) {
        events->OnObjectInsert(obj, false);
    }
    return true;
}

bool BaseLine::RemoveObject(BaseLineObject* obj)
{
    int index = IndexOf(obj);
    if (index < 0) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectRemove(obj, true);
    }
    objects_.erase(objects_.begin() + index);
    obj->SetLine(nullptr);
    if (events) {
        events->OnObjectRemove(obj, false);
    }
    return true;
}

void BaseLine::ForgetObject(BaseLineObject* obj)
{
    int index = IndexOf(obj);
    if (index >= 0) {
        objects_.erase(objects_.begin() + index);
    }
}

void BaseLine::DetachObject(BaseLineObject* obj)
{
    if (locked_) {
        return;
    }
    ChangeBracket bracket(this);
    if (RemoveObject(obj)) {
        OnObjectRemoved(obj);
    }
}

bool BaseLine::FindPlace(BaseLineObject* obj, double time, double& pos, double fit, double& length)
{
    if (!CanAdd(obj)) {
        return false;
    }
    pos = time < 0 ? 0 : std::floor(time);
    length = obj->GetEnd() - obj->GetBegin();
    BaseLineObject* next = GetObjectAt(pos, ObjectUnderOrAfter);
    if (next == obj) {
        next = GetNext(obj);
    }
    if (!next) {
        return true;
    }
    if ((next->GetBegin() + next->GetEnd()) / 2 > pos) {
        BaseLineObject* prev = GetPrev(next);
        if (prev && prev == obj) {
            prev = GetPrev(prev);
        }
        double gapStart = prev ? prev->GetEnd() : 0;
        if (next->GetBegin() - gapStart >= length) {
            if (pos + length > next->GetBegin()) {
                pos = next->GetBegin() - length;
            }
            return true;
        }
        if (fit != 0 && next->GetBegin() - gapStart > 0) {
            pos = gapStart;
            length = next->GetBegin() - gapStart;
            return true;
        }
    }
    BaseLineObject* cur = next;
    for (int i = IndexOf(next) + 1; i < GetCount(); ++i) {
        BaseLineObject* q = At(i);
        if (q == obj) {
            continue;
        }
        double gap = q->GetBegin() - cur->GetEnd();
        if (gap >= length) {
            break;
        }
        if (fit != 0 && gap > 0) {
            length = gap;
            break;
        }
        cur = q;
    }
    pos = cur->GetEnd();
    return true;
}

bool BaseLine::PlaceObject(BaseLineObject* obj, double time)
{
    obj->RemoveFromLine();
    if (obj->GetLine()) {
        // Still held by a locked line: it cannot come here without being on two lines.
        return false;
    }
    obj->Move(time - obj->GetBegin(), true);
    return true;
}

bool BaseLine::MoveObject(BaseLineObject* obj, double time)
{
    if (locked_) {
        return false;
    }
    double pos = 0;
    double length = 0;
    if (!FindPlace(obj, time, pos, 0, length)) {
        return false;
    }
    ChangeBracket bracket(this);
    if (PlaceObject(obj, pos)) {
        return AddObject(obj);
    }
    return false;
}

void BaseLine::MoveObjectBy(BaseLineObject* obj, double delta)
{
    if (obj && obj->GetLine() == this) {
        MoveObject(obj, obj->GetBegin() + delta);
    }
}

bool BaseLine::AppendObject(BaseLineObject* obj)
{
    if (locked_ || !CanAdd(obj)) {
        return false;
    }
    if (obj->GetLine() == this) {
        return true;
    }
    ChangeBracket bracket(this);
    BaseLineObject* last = GetLast();
    if (!PlaceObject(obj, last ? last->GetEnd() : 0)) {
        return false;
    }
    return AddObject(obj);
}

void BaseLine::CorrectObjectBegin(BaseLineObject* obj, double& time)
{
    if (!obj || obj->GetLine() != this) {
        return;
    }
    if (locked_) {
        time = obj->GetBegin();
        return;
    }
    obj->LimitBegin(time);
    LimitObjectBegin(obj, time);
}

void BaseLine::CorrectObjectEnd(BaseLineObject* obj, double& time)
{
    if (!obj || obj->GetLine() != this) {
        return;
    }
    if (locked_) {
        time = obj->GetEnd();
        return;
    }
    obj->LimitEnd(time);
    LimitObjectEnd(obj, time);
}

void BaseLine::LimitObjectBegin(BaseLineObject* obj, double& time)
{
    BaseLineObject* prev = GetPrev(obj);
    if (prev && prev->GetEnd() > time) {
        time = prev->GetEnd();
    }
    if (!(time >= 0)) {
        time = 0;
    }
}

void BaseLine::LimitObjectEnd(BaseLineObject* obj, double& time)
{
    BaseLineObject* next = GetNext(obj);
    if (next && next->GetBegin() < time) {
        time = next->GetBegin();
    }
}

void BaseLine::OnObjectBeginChanged(BaseLineObject*, double, double) {}

void BaseLine::OnObjectEndChanged(BaseLineObject*, double, double) {}

void BaseLine::OnObjectRemoved(BaseLineObject*) {}

void BaseLine::SetObjectBegin(BaseLineObject* obj, double time)
{
    if (locked_ || !obj || obj->GetLine() != this) {
        return;
    }
    ChangeBracket bracket(this);
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectBeginChange(obj, true);
    }
    CorrectObjectBegin(obj, time);
    double old = obj->GetBegin();
    const bool ordered = beginOrdered_;
    obj->SetBeginRaw(time, true);
    if (ordered && (!events || events->GetReceiversCount() == 0)) {
        // Only the object's steps from its neighbours can have turned.
        const int index = IndexOf(obj);
        beginOrdered_ = InOrderAt(index) && InOrderAt(index + 1);
    }
    if (events) {
        events->OnObjectBeginChange(obj, false);
    }
    OnObjectBeginChanged(obj, old, obj->GetBegin());
}

void BaseLine::SetObjectEnd(BaseLineObject* obj, double time)
{
    if (locked_ || !obj || obj->GetLine() != this) {
        return;
    }
    ChangeBracket bracket(this);
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnObjectEndChange(obj, true);
    }
    CorrectObjectEnd(obj, time);
    double old = obj->GetEnd();
    obj->SetEndRaw(time, true);
    if (events) {
        events->OnObjectEndChange(obj, false);
    }
    OnObjectEndChanged(obj, old, obj->GetEnd());
}

void BaseLine::ShiftObjects(BaseLineObject* obj, double delta)
{
    int index = IndexOf(obj);
    if (index < 0) {
        return;
    }
    double d = std::floor(delta);
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events && events->GetReceiversCount() == 0) {
        // Nobody listens (a private copy), and a shift runs no code that could start to.
        events = nullptr;
    }
    const bool ordered = beginOrdered_;
    auto shift = [&](BaseLineObject* o) {
        if (events) {
            events->OnObjectMove(o, true);
        }
        o->Shift(d, true);
        if (events) {
            events->OnObjectMove(o, false);
        }
    };
    // Later objects move first when moving right, earlier ones first when moving left, so the
    // order stays sorted at every step. A long line's objects lie far apart in memory: the ones
    // a few steps ahead are fetched while the current one moves.
    constexpr int kAhead = 8;
    if (d > 0) {
        for (int i = GetCount() - 1; i >= index; --i) {
            if (i - kAhead >= index) {
                At(i - kAhead)->PrefetchForShift();
            }
            shift(At(i));
        }
    } else {
        for (int i = index; i < GetCount(); ++i) {
            if (i + kAhead < GetCount()) {
                At(i + kAhead)->PrefetchForShift();
            }
            shift(At(i));
        }
    }
    // Everything from the index moved alike, so only its step from the object before can have
    // turned. Receivers could have changed the line meanwhile: after a pass nobody heard only.
    if (ordered && !events && std::isfinite(d)) {
        beginOrdered_ = InOrderAt(index);
    }
}

bool BaseLine::InOrderAt(int index) const
{
    return index <= 0 || index >= GetCount() || At(index - 1)->GetBegin() <= At(index)->GetBegin();
}

bool BaseLine::Split(double time)
{
    if (locked_) {
        return false;
    }
    double t = std::floor(time);
    // A cut through a video clip falls between two of its frames: a frame is never shared by
    // the two parts.
    if (auto* clip = dynamic_cast<BaseSourceLineObject*>(GetObjectAt(t, ObjectUnder))) {
        t = clip->FrameBoundaryNear(t);
    }
    ChangeBracket bracket(this);
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    for (BaseLineObject* o = GetObjectAt(t, ObjectUnder); o && o->GetBegin() < t; o = GetNext(o)) {
        if (!(o->GetEnd() > t)) {
            // An object that ends before the cut (inside an overlap) has nothing after it.
            continue;
        }
        std::unique_ptr<BaseLineObject> copy(o->Clone());
        if (!copy) {
            continue;
        }
        if (events) {
            events->OnObjectEndChange(o, true);
        }
        o->SetEndRaw(t, true);
        if (events) {
            events->OnObjectEndChange(o, false);
        }
        copy->SetBeginRaw(t, true);
        if (AddObject(copy.get())) {
            copy.release();
        }
    }
    return true;
}

bool BaseLine::InsertSpace(double time, double length)
{
    if (locked_ || !(length > 0)) {
        return false;
    }
    double t = std::floor(time);
    double len = std::floor(length);
    ChangeBracket bracket(this);
    BaseLineObject* o = GetObjectAt(t, ObjectUnderOrAfter);
    if (o) {
        if (o->GetBegin() < t) {
            ShiftObjects(GetNext(o), len);
            o->SetEnd(o->GetEnd() + len, true);
        } else {
            ShiftObjects(o, len);
        }
    }
    return true;
}

bool BaseLine::RemoveSpace(double time, double length)
{
    if (locked_ || !(length > 0)) {
        return false;
    }
    double t = std::floor(time);
    double len = std::floor(length);
    double e = t + len;
    ChangeBracket bracket(this);
    BaseLineObject* first = GetObjectAt(t, ObjectUnderOrAfter);
    BaseLineObject* last = GetObjectAt(e, ObjectUnderOrBefore);
    bool cutStart = first && first->GetBegin() < t;
    bool cutEnd = last && last->GetEnd() > e;
    if (first && first == last) {
        if (cutStart && cutEnd) {
            first->SetEnd(first->GetEnd() - len, true);
        } else if (cutStart) {
            first->SetEnd(t, true);
        } else if (cutEnd) {
            first->SetBegin(e, true);
        }
    } else {
        if (cutStart) {
            first->SetEnd(t, true);
        }
        if (cutEnd) {
            last->SetBegin(e, true);
        }
    }
    BaseLineObject* o = GetObjectAt(t, ObjectUnderOrAfter);
    while (o && e > o->GetBegin()) {
        BaseLineObject* n = GetNext(o);
        if (o->GetBegin() >= t) {
            o->Delete();
        }
        o = n;
    }
    ShiftObjects(o, -len);
    return true;
}

void BaseLine::KeepObjectFragments(BaseLineObject* obj, const std::vector<Structures::BOUNDS>& intervals)
{
    if (locked_ || !obj || obj->GetLine() != this) {
        return;
    }
    ChangeBracket bracket(this);
    KeepFragments(obj, intervals);
}

void BaseLine::KeepFragments(BaseLineObject* obj, const std::vector<Structures::BOUNDS>& intervals)
{
    if (intervals.empty() || !obj) {
        return;
    }
    BaseLineObject* next = GetNext(obj);
    double pos = obj->GetBegin();
    obj->RemoveFromLine();
    double begin = obj->GetBegin();
    for (const Structures::BOUNDS& interval : intervals) {
        double b = interval.begin;
        double e = interval.end;
        if (next) {
            if (!(next->GetBegin() > pos)) {
                break;
            }
            if (pos + (e - b) > next->GetBegin()) {
                e = next->GetBegin() - pos + b;
            }
        }
        BaseLineObject* c = obj->Clone();
        if (!c) {
            continue;
        }
        c->SetBegin(0, true);
        c->SetEnd(begin + e, true);
        c->SetBegin(begin + b, true);
        if (!MoveObject(c, pos)) {
            c->Delete();
            break;
        }
        pos = c->GetEnd();
    }
    obj->Delete();
}

void BaseLine::RemoveAll()
{
    ChangeBracket bracket(this);
    while (!objects_.empty()) {
        BaseLineObject* o = objects_.back();
        o->Delete();
        if (IndexOf(o) >= 0) {
            // A locked line keeps its objects against Delete; removing every object is not
            // refused, so the line lets this one go itself.
            RemoveObject(o);
            delete o;
        }
    }
}

void BaseLine::Clear()
{
    ChangeBracket bracket(this);
    if (locked_) {
        SetLocked(false);
    }
    if (!enabled_) {
        SetEnabled(true);
    }
    RemoveAll();
}

void BaseLine::Delete()
{
    if (group_) {
        RemoveAll();
        group_->RemoveLine(this);
    }
    delete this;
}

BaseLineObject* BaseLine::NewObject()
{
    return new BaseLineObject();
}

void BaseLine::SetEnabled(bool enabled)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnLineChange(this, true);
    }
    enabled_ = enabled;
    if (events) {
        events->OnLineChange(this, false);
    }
}

void BaseLine::SetLocked(bool locked)
{
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnLineChange(this, true);
    }
    locked_ = locked;
    if (events) {
        events->OnLineChange(this, false);
    }
}

bool BaseLine::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"enabled", enabled_ ? 1 : 0);
    node.SetAttributeValue(u"locked", locked_ ? 1 : 0);
    ElementWriter list = node.AppendNode(u"Objects");
    if (list.IsValid()) {
        // The objects only read the model as they write themselves.
        list.AppendEach(u"Object", objects_.size(),
                        [this](size_t i, ElementWriter& child) { objects_[i]->WriteXML(child); });
    }
    return true;
}

bool BaseLine::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnLineChange(this, true);
    }
    Clear();
    TimeLineDataObject::ReadXML(node);
    ReadFlag(node, u"enabled", enabled_);
    bool result = true;
    XML::XMLNodeWrapper list = FirstChildNamed(node, u"Objects");
    // Only "Object" elements are objects: a comment or an element of another name inside the
    // list is passed over instead of being read as an object that fails and ends the line.
    for (const XML::XMLNodeWrapper& child : ElementChildren(list)) {
        if (!IsElementNamed(child, u"Object")) {
            continue;
        }
        std::unique_ptr<BaseLineObject> o(NewObject());
        if (!o || !o->ReadXML(child)) {
            result = false;
            break;
        }
        // Objects with equal begins stay in document order, so saving and loading again does
        // not turn their order round.
        if (InsertObject(o.get(), true)) {
            o.release();
        }
    }
    ReadFlag(node, u"locked", locked_);
    if (events) {
        events->OnLineChange(this, false);
    }
    return result;
}

void BaseLine::ReadNative(const BaseLine& other)
{
    ReadDataNative(other);
    enabled_ = other.enabled_;
    objects_.reserve(other.objects_.size());
    for (const BaseLineObject* object : other.objects_) {
        std::unique_ptr<BaseLineObject> copy(NewObject());
        if (!copy || !copy->ReadNative(*object)) {
            break;
        }
        if (InsertObject(copy.get(), true)) {
            copy.release();
        }
    }
    locked_ = other.locked_;
}

} // namespace TimeLineEditing
