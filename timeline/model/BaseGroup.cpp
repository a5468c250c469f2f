/*
 * Keeps an ordered list of owned lines and reports each change to the timeline's event dispatcher,
 * when there is one, once before and once after. Lines enter through InsertLine, which AddLine and
 * both readers end up in, and leave through RemoveLine, which a line calls from its own Delete.
 * Whole-group edits run inside a ChangeBracket and hand the work to each line in turn.
 */
#include "timeline/model/BaseGroup.h"

#include "timeline/model/ChangeBracket.h"
#include "timeline/model/ElementName.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/XMLReading.h"

#include <algorithm>
#include <memory>

namespace TimeLineEditing {

using namespace XMLReading;

BaseGroup::BaseGroup(TimeLine* timeLine) : timeLine_(timeLine) {}

BaseGroup::~BaseGroup()
{
    // Without the timeline link nothing below fires events.
    timeLine_ = nullptr;
    // The list is emptied first, so a lookup made while the lines are being destroyed finds none
    // of them. Plain delete is used because Delete would call back into RemoveLine.
    std::vector<BaseLine*> lines;
    lines.swap(lines_);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        delete *it;
    }
}

TimeLineObject* BaseGroup::GetParent()
{
    return timeLine_;
}

int BaseGroup::IndexOf(const BaseLine* line) const
{
    auto it = std::find(lines_.begin(), lines_.end(), line);
    return it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin());
}

BaseLine* BaseGroup::GetLine(int index)
{
    return IsIndex(index) ? lines_[static_cast<size_t>(index)] : nullptr;
}

BaseLine* BaseGroup::AddLine()
{
    // The qualified call bypasses any override of InsertLine in a derived group.
    return BaseGroup::InsertLine(GetCount());
}

BaseLine* BaseGroup::InsertLine(int index)
{
    if (index < 0 || index > GetCount()) {
        return nullptr;
    }
    // The pointer owns the line until the list holds it, so an exception from a receiver or from
    // the insertion destroys the line. During the first event the line has no index yet.
    std::unique_ptr<BaseLine> line(NewLine());
    if (!line) {
        return nullptr;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnLineInsert(line.get(), true);
    }
    lines_.insert(lines_.begin() + index, line.get());
    BaseLine* added = line.release();
    if (events) {
        events->OnLineInsert(added, false);
    }
    return added;
}

// Ownership passes to the caller: BaseLine::Delete destroys the line right after this call.
void BaseGroup::RemoveLine(BaseLine* line)
{
    int index = IndexOf(line);
    if (index < 0) {
        return;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnLineRemove(line, true);
    }
    lines_.erase(lines_.begin() + index);
    if (events) {
        events->OnLineRemove(line, false);
    }
}

void BaseGroup::MoveLine(int from, int to)
{
    if (!IsIndex(from) || !IsIndex(to)) {
        return;
    }
    BaseLine* line = lines_[static_cast<size_t>(from)];
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnLineMove(line, true);
    }
    // Erasing first shifts the later lines down by one, so with A B C D a move from 0 to 2 gives B
    // C A D, and to = 3 puts A last.
    lines_.erase(lines_.begin() + from);
    lines_.insert(lines_.begin() + to, line);
    if (events) {
        events->OnLineMove(line, false);
    }
}

void BaseGroup::ExchangeLines(int a, int b)
{
    if (!IsIndex(a) || !IsIndex(b)) {
        return;
    }
    TimeLineEventsDispatcher* events = GetTimeLineEvents(this);
    if (events) {
        events->OnLineExchange(lines_[static_cast<size_t>(a)], lines_[static_cast<size_t>(b)], true);
    }
    std::swap(lines_[static_cast<size_t>(a)], lines_[static_cast<size_t>(b)]);
    if (events) {
        // Read by index after the swap, so the two lines arrive in the opposite order to the first
        // event.
        events->OnLineExchange(lines_[static_cast<size_t>(a)], lines_[static_cast<size_t>(b)], false);
    }
}

void BaseGroup::RemoveAll()
{
    ChangeBracket bracket(this);
    // The loop ends only because Delete takes the line out of lines_ through RemoveLine; a Delete
    // that left it there would repeat forever.
    while (!lines_.empty()) {
        BaseLine* line = lines_.back();
        line->Delete();
    }
}

void BaseGroup::Clear()
{
    ChangeBracket bracket(this);
    if (!enabled_) {
        SetEnabled(true);
    }
    RemoveAll();
}

bool BaseGroup::InsertSpace(double time, double length)
{
    ChangeBracket bracket(this);
    for (size_t i = 0; i < lines_.size(); ++i) {
        // A locked line refuses and stays unshifted while the others move; the group's result is
        // true either way.
        lines_[i]->InsertSpace(time, length);
    }
    return true;
}

bool BaseGroup::RemoveSpace(double time, double length)
{
    ChangeBracket bracket(this);
    for (size_t i = 0; i < lines_.size(); ++i) {
        lines_[i]->RemoveSpace(time, length);
    }
    return true;
}

void BaseGroup::FireGroupChange(bool before)
{
    if (TimeLineEventsDispatcher* events = GetTimeLineEvents(this)) {
        events->OnGroupChange(this, before);
    }
}

void BaseGroup::SetEnabled(bool enabled)
{
    FireGroupChange(true);
    enabled_ = enabled;
    FireGroupChange(false);
}

bool BaseGroup::WriteXML(ElementWriter node)
{
    if (!TimeLineDataObject::WriteXML(node)) {
        return false;
    }
    node.SetAttributeValue(u"enabled", enabled_ ? 1 : 0);
    ElementWriter list = node.AppendNode(u"Lines");
    if (list.IsValid()) {
        for (BaseLine* line : lines_) {
            WriteTo(line, list.AppendNode(u"Line"));
        }
    }
    return true;
}

bool BaseGroup::ReadXML(const XML::XMLNodeWrapper& node)
{
    return ReadGroupXML(node);
}

bool BaseGroup::ReadGroupXML(XML::XMLNodeWrapper node)
{
    if (!node.IsValid()) {
        return false;
    }
    // An invalid node has already returned, leaving the present lines untouched.
    FireGroupChange(true);
    RemoveAll();
    TimeLineDataObject::ReadXML(node);
    // Written straight to the field, since SetEnabled would fire a second pair of group events
    // inside this one.
    ReadFlag(node, u"enabled", enabled_);
    // Only "Line" elements are lines: a comment or an unknown element inside the list makes
    // no empty line.
    for (const XML::XMLNodeWrapper& child : ElementChildren(FirstChildNamed(node, u"Lines"))) {
        if (!IsElementNamed(child, u"Line")) {
            continue;
        }
        // The line joins the group before it is read, and its result is not checked, so one bad
        // line does not stop those after it.
        if (BaseLine* line = AddLine()) {
            line->ReadXML(child);
        }
    }
    FireGroupChange(false);
    return true;
}

void BaseGroup::ReadNative(const BaseGroup& other)
{
    RemoveAll();
    ReadDataNative(other);
    enabled_ = other.enabled_;
    for (const BaseLine* line : other.lines_) {
        // Appending in other's order gives each copy the same index as its original.
        if (BaseLine* copy = AddLine()) {
            copy->ReadNative(*line);
        }
    }
}

} // namespace TimeLineEditing
