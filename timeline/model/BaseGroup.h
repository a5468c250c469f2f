#pragma once

// An ordered set of lines of one kind (the order is the display order of the tracks) with a
// flag that switches the whole group on or off. The group owns its lines and makes them only
// through NewLine, so each group holds lines of its own kind.

#include "timeline/model/BaseLine.h"
#include "timeline/model/TimeLineDataObject.h"

#include <vector>

namespace TimeLineEditing {

class BaseGroup : public TimeLineDataObject
{
public:
    explicit BaseGroup(TimeLine* timeLine);

    // The base attributes, "enabled" and "Lines" with one "Line" per line.
    bool WriteXML(ElementWriter node) override;
    // Replaces every line by those of "Lines"; a line that fails part-way keeps what it read.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    // Takes other's lines and settings as ReadXML would take other's written element, in
    // memory; the group is fresh and of other's kind. No change events.
    virtual void ReadNative(const BaseGroup& other);
    // Deletes the remaining lines without events.
    ~BaseGroup() override;
    TimeLineObject* GetParent() override;
    // Null when no line could be made.
    virtual BaseLine* AddLine();
    // index in 0..count.
    virtual BaseLine* InsertLine(int index);
    // Null outside 0..count-1.
    virtual BaseLine* GetLine(int index);
    // Enables and empties the group.
    virtual void Clear();
    virtual BaseLine* NewLine() = 0;

    int GetCount() const { return static_cast<int>(lines_.size()); }
    int IndexOf(const BaseLine* line) const;
    // Takes the line out without destroying it; nothing for a line of another group.
    void RemoveLine(BaseLine* line);
    // The line at from ends at to, counted without it.
    void MoveLine(int from, int to);
    void ExchangeLines(int a, int b);
    // Deletes every line, last first.
    void RemoveAll();
    // The same operation on every line, enabled or not.
    bool InsertSpace(double time, double length);
    bool RemoveSpace(double time, double length);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);

protected:
    bool IsIndex(int index) const { return index >= 0 && index < GetCount(); }
    // The read of the group's own part, without the media groups' outer bracket and volume.
    bool ReadGroupXML(XML::XMLNodeWrapper node);
    void FireGroupChange(bool before);

private:
    std::vector<BaseLine*> lines_;
    bool enabled_ = true;
    TimeLine* timeLine_;
};

} // namespace TimeLineEditing
