#pragma once

// The concrete base of the timeline document's objects: an object that is both written as XML
// and held in the document tree, and that carries a free "data" text which round-trips on
// every element it writes.

#include "timeline/model/IState.h"
#include "timeline/model/TimeLineObject.h"

#include "platform/vcl/UnicodeString.h"

namespace TimeLineEditing {

class TimeLineDataObject : public IState, public TimeLineObject
{
public:
    TimeLineDataObject() = default;
    TimeLineDataObject(const TimeLineDataObject&) = delete;
    TimeLineDataObject& operator=(const TimeLineDataObject&) = delete;

    // Writes "data" when the text is not empty. Subclasses call this first.
    bool WriteXML(ElementWriter node) override;
    // Sets the text from "data" (empty when absent), announced by OnDataChange before and
    // after. Subclasses call this at the start of their own reading.
    bool ReadXML(const XML::XMLNodeWrapper& node) override;
    ~TimeLineDataObject() override = default;

protected:
    // Copies another object through a scratch element named "node": the other object writes
    // itself into it and, when that succeeds, target reads itself from it. Nothing checks that
    // both are of the same class.
    static void CopyThroughXML(IState* target, IState* other);
    // What ReadXML reads, from the element's attributes read in one pass: for a subclass that
    // reads its own attributes from them, in place of calling ReadXML.
    void ReadDataXML(const XML::XMLAttributes& attributes);
    // The "data" text as reading other's written element would set it.
    void ReadDataNative(const TimeLineDataObject& other);

    UnicodeString data;
};

// Capture and restore an object's state; false for a null object or an empty node.
bool WriteTo(IState* object, ElementWriter node);
bool ReadFrom(IState* object, XML::XMLNodeWrapper node);

} // namespace TimeLineEditing
