#pragma once

// A track of the timeline: an ordered row of line objects of one class, owned by the line and
// kept sorted by begin (equal begins in the order they were added). The line decides where an
// object may go: it refuses objects of another class and every change while locked, clamps
// trims against the neighbours, moves and splits objects, opens and removes stretches of time
// and replaces an object by trimmed copies (multi-trim).
//
// Every operation that changes several objects runs inside one OnMultiChange bracket, which the
// undo manager records as one step; brackets nest.

#include "timeline/model/BaseLineObject.h"
#include "timeline/model/Structures.h"
#include "timeline/model/TimeLineDataObject.h"

#include <vector>

namespace TimeLineEditing {

class BaseGroup;

class BaseLine : public TimeLineDataObject
{
public:
    explicit BaseLine(BaseGroup* group);

    // The base attributes, "enabled", "locked" and "Objects" with one "Object" per object.
    bool WriteXML(ElementWriter node) override;
    // Clears the line, then reads "enabled", every "Object" element of "Objects" (other nodes
    // are passed over) and "locked" last. Stops at the first object that fails to read.
    // Objects of equal begins keep their document order.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's content as ReadXML would take other's written element, in memory: the
    // objects are copied by ReadNative and the line stops at the first that fails. The line is
    // fresh and of other's kind. No change events.
    void ReadNative(const BaseLine& other);
    // Deletes the objects still held, without events.
    ~BaseLine() override;
    TimeLineObject* GetParent() override;
    virtual BaseGroup* GetGroup() { return group_; }
    // Unlocks, enables and empties the line.
    virtual void Clear();
    virtual BaseLineObject* GetFirst();
    // GetNext(null) is GetFirst(); null at the end and for an object not on the line.
    virtual BaseLineObject* GetNext(BaseLineObject* obj);
    virtual BaseLineObject* GetPrev(BaseLineObject* obj);
    virtual BaseLineObject* GetLast();
    // The modes of GetObjectAt, each at t = floor(time); any other mode finds nothing.
    enum GetObjectAtMode
    {
        // The first object, in line order, with begin <= t < end.
        ObjectUnder = 0,
        // The last object whose begin <= t: the one under t or the nearest before it.
        ObjectUnderOrBefore = 1,
        // The first object whose end > t: the one under t or the next after it.
        ObjectUnderOrAfter = 2,
        // The last object, in line order, that begins exactly at t.
        LastBeginningAt = 3,
    };
    // mode: a GetObjectAtMode.
    virtual BaseLineObject* GetObjectAt(double time, int mode);
    // Where MoveObject would put the object: pos, and in length how long it may be.
    virtual bool FindPlace(BaseLineObject* obj, double time, double& pos, double fit, double& length);
    virtual bool InsertSpace(double time, double length);
    virtual bool RemoveSpace(double time, double length);
    virtual bool CanAdd(BaseLineObject* obj);
    virtual void LimitObjectBegin(BaseLineObject* obj, double& time);
    virtual void LimitObjectEnd(BaseLineObject* obj, double& time);
    virtual void OnObjectBeginChanged(BaseLineObject* obj, double oldTime, double newTime);
    virtual void OnObjectEndChanged(BaseLineObject* obj, double oldTime, double newTime);
    virtual bool PlaceObject(BaseLineObject* obj, double time);
    virtual void OnObjectRemoved(BaseLineObject* obj);
    virtual void KeepFragments(BaseLineObject* obj, const std::vector<Structures::BOUNDS>& intervals);
    virtual void ShiftObjects(BaseLineObject* obj, double delta);
    virtual BaseLineObject* NewObject();

    int GetCount() const { return static_cast<int>(objects_.size()); }
    bool IsEmpty() const { return objects_.empty(); }
    // The line's index in its group; -1 without a group.
    int GetIndex();
    int IndexOf(const BaseLineObject* obj) const;
    bool GetEnabled() const { return enabled_; }
    bool GetLocked() const { return locked_; }
    void SetEnabled(bool enabled);
    void SetLocked(bool locked);

    bool AddObject(BaseLineObject* obj);
    // Takes the object out without destroying it; not refused on a locked line.
    bool RemoveObject(BaseLineObject* obj);
    // The refusing entry of an object's RemoveFromLine: nothing on a locked line.
    void DetachObject(BaseLineObject* obj);
    bool AppendObject(BaseLineObject* obj);
    bool MoveObject(BaseLineObject* obj, double time);
    void MoveObjectBy(BaseLineObject* obj, double delta);
    void CorrectObjectBegin(BaseLineObject* obj, double& time);
    void CorrectObjectEnd(BaseLineObject* obj, double& time);
    void SetObjectBegin(BaseLineObject* obj, double time);
    void SetObjectEnd(BaseLineObject* obj, double time);
    bool Split(double time);
    // The guarded multi-trim entry: nothing on a locked line or for an object of another line.
    void KeepObjectFragments(BaseLineObject* obj, const std::vector<Structures::BOUNDS>& intervals);
    // Deletes every object, last first; not refused on a locked line.
    void RemoveAll();
    // Empties the line, takes it out of its group and destroys it.
    void Delete();

protected:
    // The object at an index; null outside the array.
    BaseLineObject* At(int index) const;
    // The same, remembering the place in the object, so the next step of a walk along the line
    // finds it without a search.
    BaseLineObject* Hinted(int index) const;

private:
    friend class BaseLineObject;

    // AddObject's insertion; afterEqualBegins puts the object after those of an equal begin
    // instead of before them.
    bool InsertObject(BaseLineObject* obj, bool afterEqualBegins);
    // Drops an object that is being destroyed while still held, without events.
    void ForgetObject(BaseLineObject* obj);
    // Whether the object at the index begins no earlier than the one before it.
    bool InOrderAt(int index) const;

    std::vector<BaseLineObject*> objects_;
    bool enabled_ = true;
    bool locked_ = false;
    // True while the objects are known to be in begin order. The line's own edits keep that
    // order and say so; a begin set on an object directly makes the line forget it until the
    // next full look at every object finds the order again.
    bool beginOrdered_ = true;
    BaseGroup* group_;
};

} // namespace TimeLineEditing
