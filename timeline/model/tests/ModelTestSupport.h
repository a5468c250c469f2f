/*
 * Gives model tests a live timeline, a clip attached to it and a log of the events they raise.
 * ModelFixture registers the RecordingReceiver with the timeline's dispatcher, so a change made by
 * a test ends up as a text line in the log. Tests compare those lines directly, filter them with
 * Only or check their nesting with Balanced. The XML helpers turn nodes and attributes into UTF-8
 * text for comparison. Objects must be given a name before their events are logged, or they appear
 * as "?".
 */
#pragma once

// Fixtures shared by the model's tests: COM for the XML documents, a timeline with a stand-in
// clip to hang objects on, and a receiver that records every event it gets.

#include "timeline/model/AudioCompose.h"
#include "timeline/model/BaseLineObject.h"
#include "timeline/model/Chromokey.h"
#include "timeline/model/EffectList.h"
#include "timeline/model/Envelope.h"
#include "timeline/model/Stabilization.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/TimeLineEventsDispatcher.h"
#include "timeline/model/Trajectory.h"
#include "timeline/model/VideoCompose.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ModelTest {

using namespace TimeLineEditing;

// A clip as far as the settings objects see one: a line object whose parent is settable, so a
// test can attach it to a timeline or leave it detached.
class TestClip : public BaseLineObject
{
public:
    explicit TestClip(TimeLineObject* parent = nullptr) : parent(parent) {}
    TimeLineObject* GetParent() override { return parent; }

    // Declared ahead of the settings objects so that it is initialised first. A settings
    // constructor that asks its owner for the parent would otherwise read an unset pointer.
    TimeLineObject* parent;
    // This and the members below get the clip itself as their constructor argument while the clip
    // is still being built.
    EffectList effects{this};
    Envelope envelope{this};
    Trajectory trajectory{this};
    VideoCompose videoCompose{this};
    AudioCompose audioCompose{this};
    Chromokey chromokey{this};
    Stabilization stabilization{this};
};

// Logs "Event(object[,index],before|after)" lines; objects are named through Name().
class RecordingReceiver : public ITimeLineEventsReceiver
{
public:
    // Lines stand in order of arrival. Tests may clear it at any point to leave out the events of
    // their setup.
    std::vector<std::string> log;
    // Keyed by plain address. An object with several bases can have a different address for each,
    // so callers cast to TimeLineObject* before naming, the type the events carry.
    std::map<const void*, std::string> names;

    // Naming an address again replaces the old name, which matters when a new object takes the
    // address of a destroyed one.
    void Name(const void* object, std::string name) { names[object] = std::move(name); }
    std::string NameOf(const void* object) const
    {
        // A null object and an unnamed one read differently in the log: "null" for the first, "?"
        // for the second.
        if (!object) {
            return "null";
        }
        auto it = names.find(object);
        return it == names.end() ? "?" : it->second;
    }
    void Record(const char* event, std::string args, bool before)
    {
        // An event for m10 becomes "OnMarkerChange(m10,before)". Balanced takes the text after the
        // last comma as the phase, so the phase has to stay last.
        log.push_back(std::string(event) + "(" + args + "," + (before ? "before" : "after") + ")");
    }
    void One(const char* e, TimeLineObject* o, bool b) { Record(e, NameOf(o), b); }
    void Indexed(const char* e, TimeLineObject* o, int i, bool b)
    {
        // The index follows the name, as in "OnEnvelopePointAdd(clip,2,before)".
        Record(e, NameOf(o) + "," + std::to_string(i), b);
    }
    void Two(const char* e, TimeLineObject* o1, TimeLineObject* o2, bool b)
    {
        Record(e, NameOf(o1) + "," + NameOf(o2), b);
    }

    // Each handler passes its own name as text. Only and Balanced work on that text, so a handler
    // whose string differs from its name would be missed by both.
    void OnDataChange(TimeLineObject* o, bool b) override { One("OnDataChange", o, b); }
    void OnMaskChange(TimeLineObject* o, bool b) override { One("OnMaskChange", o, b); }
    void OnEffectInsert(TimeLineObject* o, bool b) override { One("OnEffectInsert", o, b); }
    void OnEffectRemove(TimeLineObject* o, bool b) override { One("OnEffectRemove", o, b); }
    void OnEffectMove(TimeLineObject* o, bool b) override { One("OnEffectMove", o, b); }
    void OnEffectExchange(TimeLineObject* o1, TimeLineObject* o2, bool b) override
    {
        Two("OnEffectExchange", o1, o2, b);
    }
    void OnEffectChange(TimeLineObject* o, bool b) override { One("OnEffectChange", o, b); }
    void OnComposeChange(TimeLineObject* o, bool b) override { One("OnComposeChange", o, b); }
    void OnEnvelopePointAdd(TimeLineObject* o, int i, bool b) override
    {
        Indexed("OnEnvelopePointAdd", o, i, b);
    }
    void OnEnvelopePointDelete(TimeLineObject* o, int i, bool b) override
    {
        Indexed("OnEnvelopePointDelete", o, i, b);
    }
    void OnEnvelopePointChange(TimeLineObject* o, int i, bool b) override
    {
        Indexed("OnEnvelopePointChange", o, i, b);
    }
    void OnEnvelopeChange(TimeLineObject* o, bool b) override { One("OnEnvelopeChange", o, b); }
    void OnTrajectoryPointAdd(TimeLineObject* o, int i, bool b) override
    {
        Indexed("OnTrajectoryPointAdd", o, i, b);
    }
    void OnTrajectoryPointDelete(TimeLineObject* o, int i, bool b) override
    {
        Indexed("OnTrajectoryPointDelete", o, i, b);
    }
    void OnTrajectoryPointChange(TimeLineObject* o, int i, bool b) override
    {
        Indexed("OnTrajectoryPointChange", o, i, b);
    }
    void OnTrajectoryChange(TimeLineObject* o, bool b) override { One("OnTrajectoryChange", o, b); }
    void OnChromokeyChange(TimeLineObject* o, bool b) override { One("OnChromokeyChange", o, b); }
    void OnSourceChange(TimeLineObject* o, bool b) override { One("OnSourceChange", o, b); }
    void OnObjectInsert(TimeLineObject* o, bool b) override { One("OnObjectInsert", o, b); }
    void OnObjectRemove(TimeLineObject* o, bool b) override { One("OnObjectRemove", o, b); }
    void OnObjectMove(TimeLineObject* o, bool b) override { One("OnObjectMove", o, b); }
    void OnObjectBeginChange(TimeLineObject* o, bool b) override { One("OnObjectBeginChange", o, b); }
    void OnObjectEndChange(TimeLineObject* o, bool b) override { One("OnObjectEndChange", o, b); }
    void OnObjectChange(TimeLineObject* o, bool b) override { One("OnObjectChange", o, b); }
    void OnLineInsert(TimeLineObject* o, bool b) override { One("OnLineInsert", o, b); }
    void OnLineRemove(TimeLineObject* o, bool b) override { One("OnLineRemove", o, b); }
    void OnLineMove(TimeLineObject* o, bool b) override { One("OnLineMove", o, b); }
    void OnLineExchange(TimeLineObject* o1, TimeLineObject* o2, bool b) override
    {
        Two("OnLineExchange", o1, o2, b);
    }
    void OnLineChange(TimeLineObject* o, bool b) override { One("OnLineChange", o, b); }
    void OnGroupChange(TimeLineObject* o, bool b) override { One("OnGroupChange", o, b); }
    void OnMarkerInsert(TimeLineObject* o, bool b) override { One("OnMarkerInsert", o, b); }
    void OnMarkerRemove(TimeLineObject* o, bool b) override { One("OnMarkerRemove", o, b); }
    void OnMarkerChange(TimeLineObject* o, bool b) override { One("OnMarkerChange", o, b); }
    void OnMultiChange(TimeLineObject* o, bool b) override { One("OnMultiChange", o, b); }

    // Only the events whose name starts with prefix.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : log) {
            // A line shorter than the prefix just compares unequal. The match is on the start
            // alone, so "OnEffect" collects the events of inserting, removing and changing effects
            // together.
            if (line.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }
};

// Every "before" is matched by its "after" with the same arguments, properly nested.
inline ::testing::AssertionResult Balanced(const std::vector<std::string>& log)
{
    // Works as a stack of the events begun and not yet ended; an after may close just the newest
    // one.
    std::vector<std::string> open;
    for (const std::string& line : log) {
        // The last comma splits "OnMarkerRemove(m3,after)" into the key "OnMarkerRemove(m3" and
        // the phase "after)". Searching from the end is needed because the arguments can hold
        // commas themselves.
        size_t comma = line.rfind(',');
        std::string key = line.substr(0, comma);
        std::string phase = line.substr(comma + 1);
        if (phase == "before)") {
            open.push_back(key);
        } else if (open.empty() || open.back() != key) {
            // An insert's before names null and its after the new object.
            bool insert = !open.empty() && open.back().rfind("OnEffectInsert(null", 0) == 0 &&
                          key.rfind("OnEffectInsert(", 0) == 0;
            // The index of an added point may differ between before and after, so it is cut from
            // both keys. "OnEnvelopePointAdd(clip,-1" and "OnEnvelopePointAdd(clip,3" both shrink
            // to "OnEnvelopePointAdd(clip" and match.
            bool pointAdd = !open.empty() && key.find("PointAdd(") != std::string::npos &&
                            open.back().substr(0, open.back().rfind(',')) == key.substr(0, key.rfind(','));
            if (!insert && !pointAdd) {
                return ::testing::AssertionFailure() << "unmatched " << line;
            }
            // One of the two exceptions applied, so the after closes the newest open event just as
            // an exact match does.
            open.pop_back();
        } else {
            open.pop_back();
        }
    }
    if (!open.empty()) {
        // Names the innermost event left open; there may be others beneath it.
        return ::testing::AssertionFailure() << "unclosed " << open.back();
    }
    return ::testing::AssertionSuccess();
}

inline std::string Utf8(const char16_t* s)
{
    // Null becomes an empty string, which lets the result be streamed into a failure message.
    return s ? Platform::Utf16ToUtf8(s) : std::string();
}

inline std::string XmlOf(const XML::XMLNodeWrapper& node)
{
    Com::Bstr text;
    node.GetXML(text.Out());
    return Platform::Utf16ToUtf8(text.View());
}

inline std::string Attr(const XML::XMLNodeWrapper& node, const char16_t* name)
{
    Com::Bstr text;
    bool present = node.GetAttributeValue(name, text.Out(), nullptr);
    return present && text ? Platform::Utf16ToUtf8(text.View()) : "<none>";
}

// The XML text an object writes into a fresh "node" element.
inline std::string Written(IState& object)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"node");
    // A failed write is reported, yet the text is still returned. Expected texts begin with
    // "<node" whatever the object is, since the element name is fixed here.
    EXPECT_TRUE(object.WriteXML(node));
    return XmlOf(node);
}

class ModelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // COM has to be running before the timeline and any XML document are created.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        timeLine = std::make_unique<TimeLine>();
        // The clip has the timeline as its parent but sits on no line of it.
        clip = std::make_unique<TestClip>(timeLine.get());
        // The dispatcher is given the address of a fixture member, so TearDown has to take it out
        // again.
        ASSERT_TRUE(timeLine->GetEventsDispatcher()->AddReceiver(&receiver));
        receiver.Name(static_cast<TimeLineObject*>(timeLine.get()), "timeline");
        receiver.Name(static_cast<TimeLineObject*>(clip.get()), "clip");
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp. With the receiver out first, the teardown adds
        // nothing to the log; the clip goes before the timeline it points to; COM is closed after
        // the objects are gone.
        timeLine->GetEventsDispatcher()->RemoveReceiver(&receiver);
        clip.reset();
        timeLine.reset();
        CoUninitialize();
    }

    // The root element of a parsed text; the document stays alive through the node.
    XML::XMLNodeWrapper Parse(const char16_t* text)
    {
        XML::XMLDocumentWrapper document;
        // A fatal assertion cannot be used here because the method returns a value, so a parse
        // failure is recorded and the test goes on with whatever root there is.
        EXPECT_TRUE(document.LoadXML(text)) << Utf8(text);
        return document.GetRootNode();
    }

    std::unique_ptr<TimeLine> timeLine;
    std::unique_ptr<TestClip> clip;
    RecordingReceiver receiver;
};

} // namespace ModelTest
