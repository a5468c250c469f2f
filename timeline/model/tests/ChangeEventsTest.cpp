/*
 * Runs a table of changing operations on a clip's effects, envelope, trajectory and settings and
 * on the timeline's markers, and checks the order of the events each one fires. For each row a new
 * clip is filled and the marker list refilled, the receiver's log is emptied, the operation runs,
 * and the log is then examined. The clip and the markers both hang on the fixture's timeline, and
 * that is how their changes reach the one receiver. The emptying has to come after the filling,
 * because the filling fires events as well.
 */
#include "ModelTestSupport.h"

#include "timeline/model/MarkerList.h"

#include <functional>

namespace {

using namespace ModelTest;

class ChangeEventsTest : public ModelFixture
{
};

// Every operation that changes an attached object opens and closes with the event of its own
// change, and everything it fires in between pairs up and nests.
TEST_F(ChangeEventsTest, EveryChangeIsBracketedByItsOwnEvent)
{
    // The lambdas below capture this value and the parsed node by reference, so both have to
    // outlive the loop that calls them.
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 3;
    XML::XMLNodeWrapper effectXml =
        Parse(u"<Effect id=\"100\"><Properties><Property varianttype=\"3\" v=\"1\"/>"
              u"</Properties><Mask type=\"3\"><Points><Point x=\"0\" y=\"0\"/></Points>"
              u"</Mask></Effect>");
    // One row of the table. The operation is given both the clip and the markers and uses the one
    // it needs.
    struct Case
    {
        const char* name;
        std::function<void(TestClip&, MarkerList&)> op;
        // The bare event name. The loop adds the opening parenthesis, so a longer event name with
        // the same beginning does not match.
        const char* event;
    };
    // The indices rely on what the loop puts in place: two effects, two envelope points, one
    // trajectory point and two markers. Move(0, 1), for example, needs the second effect, and
    // RemoveSpace(0, 15) reaches the marker at 10 but not the one at 20. The expected event is not
    // always named after the object: reading a stabilization reports OnObjectChange, and the Clear
    // of a list reports OnMultiChange.
    const Case cases[] = {
        {"Effect::SetFadeIn", [](TestClip& c, MarkerList&) { c.effects.GetAt(0)->SetFadeIn(0.1); },
         "OnEffectChange"},
        {"Effect::SetFadeOut", [](TestClip& c, MarkerList&) { c.effects.GetAt(0)->SetFadeOut(0.9); },
         "OnEffectChange"},
        {"Effect::SetProperty",
         [&](TestClip& c, MarkerList&) { c.effects.GetAt(0)->SetProperty(u"p", value); }, "OnEffectChange"},
        {"Effect::ClearProperties", [](TestClip& c, MarkerList&) { c.effects.GetAt(0)->ClearProperties(); },
         "OnEffectChange"},
        {"Effect::ReadXML", [&](TestClip& c, MarkerList&) { c.effects.GetAt(0)->ReadXML(effectXml); },
         "OnEffectChange"},
        {"Effect::CopyFrom",
         [](TestClip& c, MarkerList&) { c.effects.GetAt(0)->CopyFrom(c.effects.GetAt(1)); },
         "OnEffectChange"},
        {"Mask::Clear", [](TestClip& c, MarkerList&) { c.effects.GetAt(0)->GetMask().Clear(); },
         "OnMaskChange"},
        {"EffectList::Add", [](TestClip& c, MarkerList&) { c.effects.Add(); }, "OnEffectInsert"},
        {"EffectList::Insert", [](TestClip& c, MarkerList&) { c.effects.Insert(1); }, "OnEffectInsert"},
        {"EffectList::Remove", [](TestClip& c, MarkerList&) { c.effects.Remove(0); }, "OnEffectRemove"},
        {"EffectList::Move", [](TestClip& c, MarkerList&) { c.effects.Move(0, 1); }, "OnEffectMove"},
        {"EffectList::Exchange", [](TestClip& c, MarkerList&) { c.effects.Exchange(0, 1); },
         "OnEffectExchange"},
        {"EffectList::Clear", [](TestClip& c, MarkerList&) { c.effects.Clear(); }, "OnMultiChange"},
        {"EffectList::ReadXML",
         [&](TestClip& c, MarkerList&) { c.effects.ReadXML(Parse(u"<E><Effect/><Effect/></E>")); },
         "OnMultiChange"},
        {"Envelope::AddPoint", [](TestClip& c, MarkerList&) { c.envelope.AddPoint(5, 0.5); },
         "OnEnvelopePointAdd"},
        {"Envelope::RemovePoint", [](TestClip& c, MarkerList&) { c.envelope.RemovePoint(0); },
         "OnEnvelopePointDelete"},
        {"Envelope::SetValue", [](TestClip& c, MarkerList&) { c.envelope.SetValue(0, 0.2); },
         "OnEnvelopePointChange"},
        {"Envelope::SetTime", [](TestClip& c, MarkerList&) { c.envelope.SetTime(0, 1); },
         "OnEnvelopePointChange"},
        {"Envelope::Clear", [](TestClip& c, MarkerList&) { c.envelope.Clear(); }, "OnMultiChange"},
        {"Envelope::SetEnabled", [](TestClip& c, MarkerList&) { c.envelope.SetEnabled(true); },
         "OnEnvelopeChange"},
        {"Envelope::ReadXML",
         [&](TestClip& c, MarkerList&) { c.envelope.ReadXML(Parse(u"<A><Points><P/></Points></A>")); },
         "OnEnvelopeChange"},
        {"Trajectory::AddPoint",
         [](TestClip& c, MarkerList&) { c.trajectory.AddPoint(5, TrajectoryPoint()); },
         "OnTrajectoryPointAdd"},
        {"Trajectory::SetPoint",
         [](TestClip& c, MarkerList&) { c.trajectory.SetPoint(0, TrajectoryPoint()); },
         "OnTrajectoryPointChange"},
        {"Trajectory::Clear", [](TestClip& c, MarkerList&) { c.trajectory.Clear(); }, "OnMultiChange"},
        {"Trajectory::SetAspect", [](TestClip& c, MarkerList&) { c.trajectory.SetAspect(1.5); },
         "OnTrajectoryChange"},
        {"Trajectory::ReadXML", [&](TestClip& c, MarkerList&) { c.trajectory.ReadXML(Parse(u"<T/>")); },
         "OnTrajectoryChange"},
        {"VideoCompose::SetId", [](TestClip& c, MarkerList&) { c.videoCompose.SetId(3); }, "OnComposeChange"},
        {"AudioCompose::ReadXML",
         [&](TestClip& c, MarkerList&) { c.audioCompose.ReadXML(Parse(u"<A id=\"3\"/>")); },
         "OnComposeChange"},
        {"Chromokey::ReadXML", [&](TestClip& c, MarkerList&) { c.chromokey.ReadXML(Parse(u"<C/>")); },
         "OnChromokeyChange"},
        {"Stabilization::ReadXML", [&](TestClip& c, MarkerList&) { c.stabilization.ReadXML(Parse(u"<S/>")); },
         "OnObjectChange"},
        {"MarkerList::Add", [](TestClip&, MarkerList& m) { m.Add(); }, "OnMarkerInsert"},
        {"Marker::SetTime", [](TestClip&, MarkerList& m) { m.GetAt(0)->SetTime(40); }, "OnMarkerChange"},
        {"Marker::SetCaption", [](TestClip&, MarkerList& m) { m.GetAt(0)->SetCaption(u"x"); },
         "OnMarkerChange"},
        {"Marker::Delete", [](TestClip&, MarkerList& m) { m.GetAt(0)->Delete(); }, "OnMarkerRemove"},
        {"MarkerList::Remove", [](TestClip&, MarkerList& m) { m.Remove(1); }, "OnMarkerRemove"},
        {"MarkerList::Clear", [](TestClip&, MarkerList& m) { m.Clear(); }, "OnMultiChange"},
        {"MarkerList::InsertSpace", [](TestClip&, MarkerList& m) { m.InsertSpace(0, 10); }, "OnMultiChange"},
        {"MarkerList::RemoveSpace", [](TestClip&, MarkerList& m) { m.RemoveSpace(0, 15); }, "OnMultiChange"},
    };
    for (const Case& c : cases) {
        // A new clip for each row keeps one operation from changing the starting state of the
        // next.
        TestClip host(timeLine.get());
        host.effects.Add();
        host.effects.Add();
        host.envelope.AddPoint(0, 0.5);
        host.envelope.AddPoint(10, 0.5);
        host.trajectory.AddPoint(0, TrajectoryPoint());
        // The markers belong to the timeline and outlive the clip, so what the row before left
        // must go first. Otherwise GetAt(0) could be an old marker.
        MarkerList& markers = *timeLine->GetMarkers();
        markers.Clear();
        markers.Add()->SetTime(10);
        markers.Add()->SetTime(20);
        // From here on the first entry of the log is the first event of the operation itself.
        receiver.log.clear();

        c.op(host, markers);
        // The smallest valid log is one "before" and one "after". This has to be an ASSERT,
        // because front() and back() of an empty vector are undefined.
        ASSERT_GE(receiver.log.size(), 2u) << c.name;
        std::string open = std::string(c.event) + "(";
        // rfind with position 0 tries only the start of the text, so a result of 0 means "begins
        // with".
        EXPECT_EQ(receiver.log.front().rfind(open, 0), 0u) << c.name << ": " << receiver.log.front();
        EXPECT_EQ(receiver.log.back().rfind(open, 0), 0u) << c.name << ": " << receiver.log.back();
        EXPECT_NE(receiver.log.front().find("before"), std::string::npos) << c.name;
        EXPECT_NE(receiver.log.back().find("after"), std::string::npos) << c.name;
        // The checks above look only at the two ends; this one covers the entries between them.
        EXPECT_TRUE(Balanced(receiver.log)) << c.name;
    }
    // The markers of the last row would otherwise stay in the timeline.
    timeLine->GetMarkers()->Clear();
}

} // namespace
