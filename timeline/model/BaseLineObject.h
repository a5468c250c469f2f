#pragma once

// The base of the objects that sit on a line of the timeline (clips, effect objects, deleted
// stretches). Settings objects held by a clip recognise their holder by this class.
//
// An object lives detached or on exactly one line, which owns it. On a line, the setters hand
// the change to the line, which applies its neighbour rules and announces it; detached, they
// apply only the object's own limits and fire nothing.

#include "timeline/model/Structures.h"
#include "timeline/model/TimeLineDataObject.h"

#include <atomic>
#include <vector>

namespace TimeLineEditing {

class BaseLine;

class BaseLineObject : public TimeLineDataObject
{
public:
    BaseLineObject() = default;

    // The base attributes, then "begin", "end" and "caption".
    bool WriteXML(ElementWriter node) override;
    // "begin" and "end" when present; an absent "caption" empties the caption. Announced by
    // OnObjectChange around the read.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // An object destroyed while a line still holds it leaves that line silently first.
    ~BaseLineObject() override;
    // The owning line; null when detached.
    TimeLineObject* GetParent() override;
    virtual BaseLine* GetLine() { return line_; }
    // The object's place on its line counted from 0; -1 for a null object or one on no line.
    static int GetIndexInLine(BaseLineObject* obj);
    // A new detached object of the same class with the content that writing this object and
    // reading it back gives, copied in memory.
    virtual BaseLineObject* Clone();
    // Takes other's content as reading other's written element would: the same checks, the same
    // values as the element keeps them, the same file events; false where that read fails. The
    // object is fresh (detached, as NewEmpty makes it) and of other's class. No change events.
    virtual bool ReadNative(const BaseLineObject& other);
    // Takes the object off its line, then destroys it. An object on a locked line cannot be
    // taken off; it is then left alone, still on its line, so the line never holds a
    // destroyed object.
    virtual void Delete();
    // Own limits of a proposed begin (not after the end) and end (not before the begin).
    virtual void LimitBegin(double& time);
    virtual void LimitEnd(double& time);
    // Store a time without any clamping and without events.
    virtual void SetBeginRaw(double time, bool wholeMs);
    virtual void SetEndRaw(double time, bool wholeMs);
    // Adds the delta to begin and end, without events.
    virtual void Shift(double delta, bool wholeMs);

    double GetBegin() const { return begin_; }
    double GetEnd() const { return end_; }
    UnicodeString GetCaption() const { return caption_; }
    // Called only by the lines when they insert or remove the object.
    void SetLine(BaseLine* line) { line_ = line; }

    void SetBegin(double time, bool wholeMs);
    void SetEnd(double time, bool wholeMs);
    void Move(double delta, bool wholeMs);
    // Replaces the object on its line by trimmed copies; nothing when detached.
    void KeepFragments(const std::vector<Structures::BOUNDS>& intervals);
    // Takes the object off its line without destroying it; nothing when detached or when the
    // line is locked.
    void RemoveFromLine();
    // The longest transition that this object and the next one of its line can share; 0 when
    // detached or last.
    double GetMaxTransitionDuration();

protected:
    // A new detached object of the same class, before its content is copied.
    virtual BaseLineObject* NewEmpty();
    // Stores begin and end without the media adjustments of the clips.
    void StoreBegin(double time, bool wholeMs);
    void StoreEnd(double time, bool wholeMs);

private:
    friend class BaseLine;

    // A begin changed while on a line: the line no longer knows itself to be in begin order.
    void ForgetLineOrder();
    // Asks for the memory a shift touches (the object's type and its times, which lie in the
    // next cache line) ahead of the shift, for the line's passes over many objects.
    void PrefetchForShift() const
    {
        __builtin_prefetch(this, 1);
        __builtin_prefetch(&end_, 1);
    }

    BaseLine* line_ = nullptr;
    // Where the line last found the object in its array; only a hint, checked before use.
    // Atomic because two threads may walk one line at once while nothing changes it (a save
    // writes the file's timeline part on one and the project picture's description on another).
    mutable std::atomic<int> lineIndexHint_{-1};
    double begin_ = 0;
    double end_ = 0;
    UnicodeString caption_;
};

// Floors when asked to: whole milliseconds are the time unit of every line operation.
double WholeMs(double time, bool wholeMs);

} // namespace TimeLineEditing
