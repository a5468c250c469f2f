/*
 * Checks the marker list of a timeline: which times a marker accepts, where it lands in the list,
 * and which events the receiver hears along the way. Tests mostly start from Make, which builds
 * markers and then empties the log, so the log holds just what the tested call caused. Expected
 * event lines use the names Make gave out, and these keep the creation time even after a marker
 * moves.
 */
#include "ModelTestSupport.h"

#include "timeline/model/MarkerList.h"

#include <limits>

namespace {

using namespace ModelTest;
using Log = std::vector<std::string>;

class MarkerTest : public ModelFixture
{
protected:
    MarkerList& Markers() { return *timeLine->GetMarkers(); }
    // Markers at the given times, in that order of creation; the log starts empty.
    std::vector<Marker*> Make(std::initializer_list<double> times)
    {
        std::vector<Marker*> made;
        for (double t : times) {
            Marker* marker = Markers().Add();
            marker->SetTime(t);
            // The name is the time cut to a whole number, so 10 gives "m10". The cast matters
            // because the receiver looks names up by address, and events arrive with a
            // TimeLineObject pointer.
            receiver.Name(static_cast<TimeLineObject*>(marker), "m" + std::to_string(static_cast<int>(t)));
            made.push_back(marker);
        }
        // Adding a marker and setting its time both raise events, which would otherwise stand in
        // front of the ones a test compares.
        receiver.log.clear();
        return made;
    }
    std::vector<double> Times()
    {
        std::vector<double> times;
        for (int i = 0; i < Markers().GetCount(); ++i) {
            times.push_back(Markers().GetAt(i)->GetTime());
        }
        return times;
    }
};

TEST_F(MarkerTest, TimesAreWholeAndNotNegative)
{
    Marker* marker = Markers().Add();
    struct Case
    {
        double in;
        double out;
    };
    // Fractions are cut, not rounded: 12.7 gives 12 and 0.999 gives 0. Negative times and NaN both
    // end at 0.
    const Case cases[] = {
        {-5, 0}, {12.7, 12}, {0.999, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {3000, 3000}};
    for (const Case& c : cases) {
        marker->SetTime(c.in);
        EXPECT_EQ(marker->GetTime(), c.out) << c.in;
    }
}

TEST_F(MarkerTest, ChangedTimesKeepTheListSorted)
{
    std::vector<Marker*> m = Make({10, 20, 30});
    m[0]->SetTime(25);
    EXPECT_EQ(Times(), (std::vector<double>{20, 25, 30}));
    // The move from first to second place shows up as one change pair, with no remove or insert.
    // The marker is still logged as m10 although its time is now 25.
    EXPECT_EQ(receiver.log, (Log{"OnMarkerChange(m10,before)", "OnMarkerChange(m10,after)"}));
    // A time two markers already have puts the marker after both.
    m[2]->SetTime(25);
    // Before this call the order is m[1] at 20, then m[0] and m[2] at 25. Setting m[1] to 25 sends
    // it behind both, so equal times are ordered by who arrived last.
    m[1]->SetTime(25);
    EXPECT_EQ(Markers().IndexOf(m[1]), 2);
    EXPECT_EQ(Markers().IndexOf(m[2]), 1);
    EXPECT_EQ(Markers().IndexOf(m[0]), 0);
}

TEST_F(MarkerTest, AddPutsTheNewMarkerFirst)
{
    Make({0, 50});
    Marker* added = Markers().Add();
    EXPECT_EQ(Markers().GetAt(0), added);
    // Two lines are one before and one after, so adding raises a single event pair.
    EXPECT_EQ(receiver.log.size(), 2u);
    // With three markers the valid indexes are 0 to 2; an index past either end gives null.
    EXPECT_EQ(Markers().GetAt(3), nullptr);
    EXPECT_EQ(Markers().GetAt(-1), nullptr);
}

TEST_F(MarkerTest, ClearRemovesFromTheLastInsideOneBracket)
{
    Make({1, 2, 3});
    Markers().Clear();
    EXPECT_EQ(receiver.log,
              (Log{"OnMultiChange(timeline,before)", "OnMarkerRemove(m3,before)", "OnMarkerRemove(m3,after)",
                   "OnMarkerRemove(m2,before)", "OnMarkerRemove(m2,after)", "OnMarkerRemove(m1,before)",
                   "OnMarkerRemove(m1,after)", "OnMultiChange(timeline,after)"}));
    EXPECT_EQ(Markers().GetCount(), 0);
}

TEST_F(MarkerTest, SpaceIsInsertedAndRemovedAtAPoint)
{
    Make({900, 1000, 2000});
    // Both arguments count as whole numbers. The marker at 1000 moves although 1000.6 lies past
    // it, and 2000 becomes 2500, while 900 lies before the point and stays.
    EXPECT_TRUE(Markers().InsertSpace(1000.6, 500.9));
    EXPECT_EQ(Times(), (std::vector<double>{900, 1500, 2500}));
    EXPECT_EQ(receiver.log.front(), "OnMultiChange(timeline,before)");
    EXPECT_EQ(receiver.log.back(), "OnMultiChange(timeline,after)");
    // Two markers moved, each with a before and an after; the one at 900 raises nothing.
    EXPECT_EQ(receiver.Only("OnMarkerChange").size(), 4u);

    Markers().Clear();
    Make({900, 1000, 1499, 1500, 2000});
    // The removed stretch includes its start and excludes its end: 1000 and 1499 go, while 1500
    // survives and slides to 1000, and 2000 to 1500.
    EXPECT_TRUE(Markers().RemoveSpace(1000, 500));
    EXPECT_EQ(Times(), (std::vector<double>{900, 1000, 1500}));
    EXPECT_EQ(receiver.Only("OnMarkerRemove"),
              (Log{"OnMarkerRemove(m1000,before)", "OnMarkerRemove(m1000,after)",
                   "OnMarkerRemove(m1499,before)", "OnMarkerRemove(m1499,after)"}));
    EXPECT_TRUE(Balanced(receiver.log));
}

TEST_F(MarkerTest, ARemovedMarkerDoesNotComeBackWhenItsTimeChanges)
{
    std::vector<Marker*> m = Make({10, 20});
    Markers().RemoveMarker(m[0]);
    EXPECT_EQ(Markers().GetCount(), 1);
    m[0]->SetTime(30);
    EXPECT_EQ(Markers().GetCount(), 1);
    EXPECT_EQ(m[0]->GetTime(), 30);
    // Removing a marker from the list leaves the object alive, so the test has to dispose of it
    // itself.
    m[0]->Delete();
}

TEST_F(MarkerTest, ReadingTheListSortsAndIgnoresNonElements)
{
    Make({5});
    ASSERT_TRUE(
        Markers().ReadXML(Parse(u"<Markers data=\"x\"><Marker time=\"300\" caption=\"c\"/><!-- note -->"
                                u"<Marker time=\"100\" caption=\"a\"/><Marker time=\"100\" caption=\"b\"/>"
                                u"<Marker/><Marker time=\"-3\"/></Markers>")));
    // Reading replaces the marker at 5. A missing time and a time of -3 both become 0, and the XML
    // comment adds no marker.
    ASSERT_EQ(Times(), (std::vector<double>{0, 0, 100, 100, 300}));
    // Both markers at 100 keep their document order, a before b.
    EXPECT_EQ(Markers().GetAt(2)->GetCaption(), u"a");
    EXPECT_EQ(Markers().GetAt(3)->GetCaption(), u"b");
    EXPECT_EQ(Markers().GetAt(0)->GetCaption(), u"");

    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"node");
    ASSERT_TRUE(Markers().WriteXML(node));
    // The list's own attribute data="x" survives the round trip, and the markers come out in
    // sorted order under the element the caller supplied.
    EXPECT_EQ(XmlOf(node),
              "<node data=\"x\"><Marker time=\"0\" caption=\"\"/><Marker time=\"0\" caption=\"\"/>"
              "<Marker time=\"100\" caption=\"a\"/><Marker time=\"100\" caption=\"b\"/>"
              "<Marker time=\"300\" caption=\"c\"/></node>");
}

TEST_F(MarkerTest, CopiedMarkerTakesItsPlace)
{
    std::vector<Marker*> m = Make({10, 20, 30});
    Marker source(nullptr);
    source.SetTime(25);
    source.SetCaption(u"chapter");
    m[0]->CopyFrom(&source);
    // Copying brings the time over too, so m[0] leaves the front and is sorted in between 20 and
    // 30.
    EXPECT_EQ(Times(), (std::vector<double>{20, 25, 30}));
    EXPECT_EQ(m[0]->GetCaption(), u"chapter");
    EXPECT_EQ(receiver.log.front(), "OnMarkerChange(m10,before)");
    EXPECT_EQ(receiver.log.back(), "OnMarkerChange(m10,after)");
}

} // namespace
