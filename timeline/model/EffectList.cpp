/*
 * Wraps changes to the effect list in a before and an after event, sent only when a timeline with
 * a dispatcher can be reached. The change itself goes to the List<Effect> base by a qualified
 * call, since an unqualified one would re-enter the override. Both ways of reading fill the list
 * through Add, so loaded effects take the same path as single edits.
 */
#include "timeline/model/EffectList.h"

#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include <memory>

namespace TimeLineEditing {

EffectList::EffectList(TimeLineObject* owner) : owner_(owner) {}

// The list's own operations empty it (List's destructor), so no event fires while it goes.
EffectList::~EffectList() = default;

Effect* EffectList::CreateItem()
{
    return new Effect(this);
}

Effect* EffectList::Add()
{
    return Insert(GetCount());
}

Effect* EffectList::Insert(int index)
{
    // An index equal to the count is allowed and appends, which Add relies on: with 3 effects, 3
    // passes and 4 gives null.
    if (index < 0 || index > GetCount()) {
        return nullptr;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectInsert(nullptr, true);
    }
    Effect* effect = List<Effect>::Insert(index);
    if (events) {
        events->OnEffectInsert(effect, false);
    }
    return effect;
}

void EffectList::Remove(int index)
{
    Effect* effect = GetAt(index);
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectRemove(effect, true);
    }
    // Holds the effect until the function ends, so the pointer sent with the second event still
    // refers to a live object.
    std::unique_ptr<Effect> removed(TakeOut(index));
    if (events) {
        events->OnEffectRemove(effect, false);
    }
}

void EffectList::Move(int from, int to)
{
    // Fetched before the move, because afterwards the index may name another effect and both
    // events must carry the same one.
    Effect* effect = GetAt(from);
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectMove(effect, true);
    }
    List<Effect>::Move(from, to);
    if (events) {
        events->OnEffectMove(effect, false);
    }
}

void EffectList::Exchange(int a, int b)
{
    Effect* first = GetAt(a);
    Effect* second = GetAt(b);
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnEffectExchange(first, second, true);
    }
    List<Effect>::Exchange(a, b);
    if (events) {
        events->OnEffectExchange(first, second, false);
    }
}

void EffectList::Clear()
{
    TimeLine* timeLine = GetTimeLine();
    TimeLineEventsDispatcher* events = timeLine ? timeLine->GetEventsDispatcher() : nullptr;
    if (events) {
        events->OnMultiChange(timeLine, true);
    }
    List<Effect>::Clear();
    if (events) {
        events->OnMultiChange(timeLine, false);
    }
}

bool EffectList::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    for (int i = 0; i < GetCount(); ++i) {
        ElementWriter child = node.AppendNode(u"Effect");
        if (child.IsValid()) {
            GetAt(i)->WriteXML(child);
        }
    }
    return true;
}

bool EffectList::ReadXML(const XML::XMLNodeWrapper& node)
{
    if (!node.IsValid()) {
        return false;
    }
    TimeLine* timeLine = GetTimeLine();
    TimeLineEventsDispatcher* events = timeLine ? timeLine->GetEventsDispatcher() : nullptr;
    if (events) {
        // Clear opens a bracket of its own inside this one, so the flags arrive as true, true,
        // false, false; only the last false ends the whole change.
        events->OnMultiChange(timeLine, true);
    }
    Clear();
    TimeLineDataObject::ReadXML(node);
    for (const XML::XMLNodeWrapper& child : XMLReading::ElementChildren(node)) {
        // The effect stays in the list whatever its ReadXML returns.
        if (Effect* effect = Add()) {
            effect->ReadXML(child);
        }
    }
    if (events) {
        events->OnMultiChange(timeLine, false);
    }
    return true;
}

// Appends without clearing, so the lists match only if this one starts empty. Add sends events
// whenever a dispatcher is found.
void EffectList::ReadNative(const EffectList& other)
{
    ReadDataNative(other);
    for (int i = 0; i < other.GetCount(); ++i) {
        if (Effect* effect = Add()) {
            effect->ReadNative(*other.GetAt(i));
        }
    }
}

void EffectList::CopyFrom(TimeLineDataObject* other)
{
    CopyThroughXML(this, other);
}

} // namespace TimeLineEditing
