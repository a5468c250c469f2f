#pragma once

// An ordered list of effects owned by its host (a clip holds four, an effect object one).
// Every operation, also one made through the List<Effect> base, announces itself with the
// effect events when the host is in a timeline; destroying the list fires nothing.

#include "timeline/model/Effect.h"
#include "timeline/model/List.h"
#include "timeline/model/TimeLineDataObject.h"

namespace TimeLineEditing {

class EffectList : public TimeLineDataObject, public List<Effect>
{
public:
    explicit EffectList(TimeLineObject* owner);

    // "data" and one "Effect" child per effect, in list order.
    bool WriteXML(ElementWriter node) override;
    // Inside one OnMultiChange bracket: clears the list, then adds one effect per element
    // child, whatever its name, read from that child.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory; the
    // object is fresh. No change events.
    void ReadNative(const EffectList& other);
    ~EffectList() override;
    // The host of the list.
    TimeLineObject* GetParent() override { return owner_; }
    virtual void CopyFrom(TimeLineDataObject* other);

    // OnEffectInsert: null before, the new effect after.
    Effect* Add() override;
    // index in 0..count; outside it nothing is created, nothing fires and the answer is null.
    Effect* Insert(int index) override;
    // Remove, Move and Exchange fire their two events also for an index outside the list (the
    // object is then null) and change nothing in that case. Remove takes the effect out of the
    // list, fires the second event, then deletes it.
    void Remove(int index) override;
    void Move(int from, int to) override;
    void Exchange(int a, int b) override;
    // One OnEffectRemove pair per effect, last first, inside an OnMultiChange bracket.
    void Clear() override;
    Effect* CreateItem() override;

private:
    TimeLineObject* owner_;
};

} // namespace TimeLineEditing
