/*
 * Exercises the time-sorted point arrays behind envelopes and trajectories: index search, sorted
 * insertion, time edits, copying and XML. Where just the stored data matters, a test builds an
 * object with a null parent and reads it back. Where notifications matter, it edits the fixture
 * clip's own envelope or trajectory, whose changes reach the recording receiver as before/after
 * strings. Those strings are compared in order, so preparation steps that announce too are cleared
 * from the log first.
 */
#include "ModelTestSupport.h"

namespace {

using namespace ModelTest;
using Log = std::vector<std::string>;
using Direction = TimeValueArray<double>::Direction;

std::vector<double> Times(const Envelope& envelope)
{
    std::vector<double> times;
    for (int i = 0; i < envelope.GetCount(); ++i) {
        times.push_back(envelope.GetPoint(i).time);
    }
    return times;
}

class EnvelopeTest : public ModelFixture
{
protected:
    // The names given here are what the expected log strings print for the two members. Each cast
    // picks the TimeLineObject base pointer, whose address can differ from the member's own when a
    // class has several bases.
    void SetUp() override
    {
        ModelFixture::SetUp();
        receiver.Name(static_cast<TimeLineObject*>(&clip->envelope), "env");
        receiver.Name(static_cast<TimeLineObject*>(&clip->trajectory), "traj");
    }
};

TEST_F(EnvelopeTest, FindIndexSearchesAtOrBeforeAndAtOrAfter)
{
    Envelope envelope(nullptr);
    EXPECT_EQ(envelope.FindIndex(5, Direction::AtOrBefore, 0), -1);
    for (double t : {0.0, 10.0, 20.0}) {
        envelope.AddPoint(t, 0.5);
    }
    struct Case
    {
        double time;
        Direction direction;
        double tolerance;
        int expected;
    };
    // Points sit at 0, 10 and 20, so 15 gives index 1 or 2 by direction, while an exact hit such
    // as 10 counts for both. The last row shows that the tolerance doesn't pull in a point from
    // the wrong side: 9.995 is within 0.01 of 10, yet searching backwards still gives index 0.
    const Case cases[] = {
        {15, Direction::AtOrBefore, 0, 1},       {15, Direction::AtOrAfter, 0, 2},
        {25, Direction::AtOrBefore, 0, 2},       {25, Direction::AtOrAfter, 0, -1},
        {-5, Direction::AtOrBefore, 0, -1},      {-5, Direction::AtOrAfter, 0, 0},
        {10, Direction::AtOrBefore, 0, 1},       {10, Direction::AtOrAfter, 0, 1},
        {20, Direction::AtOrBefore, 0, 2},       {0, Direction::AtOrAfter, 0, 0},
        {9.995, Direction::AtOrBefore, 0.01, 0}, {10.005, Direction::AtOrAfter, 0.01, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(envelope.FindIndex(c.time, c.direction, c.tolerance), c.expected)
            << c.time << (c.direction == Direction::AtOrBefore ? " at-or-before" : " at-or-after");
    }
}

TEST_F(EnvelopeTest, PointsAreAddedInTimeOrderAfterEqualTimes)
{
    Envelope envelope(nullptr);
    EXPECT_EQ(envelope.AddPoint(10, 0.1), 0);
    // The earlier time pushes the point at 10 to index 1, so an index kept from a former AddPoint
    // can go stale.
    EXPECT_EQ(envelope.AddPoint(0, 0.2), 0);
    EXPECT_EQ(envelope.AddPoint(20, 0.3), 2);
    EXPECT_EQ(Times(envelope), (std::vector<double>{0, 10, 20}));
    // A time already present goes behind its equals: the times become 0, 10, 10, 20 with the new
    // point at 2. Adding 20 again then lands at 4.
    EXPECT_EQ(envelope.AddPoint(10, 0.4), 2);
    EXPECT_EQ(envelope.AddPoint(20, 0.5), 4);
    EXPECT_EQ(envelope.GetPoint(2).value, 0.4);
}

TEST_F(EnvelopeTest, SetTimeKeepsTheOrderAndAlwaysAnnounces)
{
    for (double t : {0.0, 10.0, 20.0}) {
        clip->envelope.AddPoint(t, 0.5);
    }
    receiver.log.clear();
    // Moving the point at 10 to 25 would pass its neighbour at 20, so the call is refused. The
    // before/after pair is sent all the same, so a receiver can't take it as proof of a change.
    EXPECT_FALSE(clip->envelope.SetTime(1, 25));
    EXPECT_EQ(Times(clip->envelope), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(receiver.log,
              (Log{"OnEnvelopePointChange(env,1,before)", "OnEnvelopePointChange(env,1,after)"}));
    // Landing exactly on the neighbour's time is allowed, as is a negative time. Index 3 fails
    // because three points end at index 2.
    EXPECT_TRUE(clip->envelope.SetTime(1, 20));
    EXPECT_TRUE(clip->envelope.SetTime(0, -5));
    EXPECT_FALSE(clip->envelope.SetTime(3, 30));
    EXPECT_EQ(Times(clip->envelope), (std::vector<double>{-5, 20, 20}));

    receiver.log.clear();
    EXPECT_FALSE(clip->envelope.SetValue(5, 0.3));
    EXPECT_EQ(receiver.log,
              (Log{"OnEnvelopePointChange(env,5,before)", "OnEnvelopePointChange(env,5,after)"}));
}

TEST_F(EnvelopeTest, PointOperationsAnnounceWithTheirIndexes)
{
    clip->envelope.AddPoint(10, 0.5);
    clip->envelope.AddPoint(0, 0.5);
    // Calls through the base reference must announce just like calls on the envelope itself.
    TimeValueArray<double>& base = clip->envelope;
    base.AddPoint(20, 0.5);
    // The before event carries -1 in place of an index. The after event has the sorted position: 0
    // for time 10, 0 again for the earlier time 0, and 2 for 20.
    EXPECT_EQ(receiver.log, (Log{"OnEnvelopePointAdd(env,-1,before)", "OnEnvelopePointAdd(env,0,after)",
                                 "OnEnvelopePointAdd(env,-1,before)", "OnEnvelopePointAdd(env,0,after)",
                                 "OnEnvelopePointAdd(env,-1,before)", "OnEnvelopePointAdd(env,2,after)"}));
    receiver.log.clear();
    base.Clear();
    // Points go from the last index to the first, so the indexes still to be announced don't
    // shift, and one multi-change encloses them all.
    EXPECT_EQ(receiver.log, (Log{"OnMultiChange(timeline,before)", "OnEnvelopePointDelete(env,2,before)",
                                 "OnEnvelopePointDelete(env,2,after)", "OnEnvelopePointDelete(env,1,before)",
                                 "OnEnvelopePointDelete(env,1,after)", "OnEnvelopePointDelete(env,0,before)",
                                 "OnEnvelopePointDelete(env,0,after)", "OnMultiChange(timeline,after)"}));
    receiver.log.clear();
    clip->envelope.SetEnabled(true);
    EXPECT_EQ(receiver.log, (Log{"OnEnvelopeChange(env,before)", "OnEnvelopeChange(env,after)"}));
}

TEST_F(EnvelopeTest, EnvelopeXmlSortsPointsAndSkipsNonElements)
{
    Envelope envelope(nullptr);
    EXPECT_EQ(Written(envelope), "<node type=\"0\" enabled=\"0\"><Points/></node>");
    ASSERT_TRUE(
        envelope.ReadXML(Parse(u"<AudioEnvelope type=\"2\" enabled=\"1\"><Points>"
                               u"<Point time=\"20\" value=\"0.1\"/><!-- c --><Point time=\"0\" value=\"0\"/>"
                               u"<Point time=\"10\" value=\"0.5\"/></Points></AudioEnvelope>")));
    EXPECT_EQ(Times(envelope), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(envelope.GetType(), 2);
    EXPECT_TRUE(envelope.GetEnabled());
    EXPECT_EQ(Written(envelope),
              "<node type=\"2\" enabled=\"1\"><Points><Point time=\"0\" value=\"0\"/>"
              "<Point time=\"10\" value=\"0.5\"/><Point time=\"20\" value=\"0.1\"/></Points></node>");
    // Missing attributes keep the values; the points are always replaced.
    ASSERT_TRUE(envelope.ReadXML(Parse(u"<AudioEnvelope/>")));
    EXPECT_EQ(envelope.GetType(), 2);
    EXPECT_TRUE(envelope.GetEnabled());
    EXPECT_EQ(envelope.GetCount(), 0);
}

TEST_F(EnvelopeTest, CopyFromTakesOnlyAnotherEnvelope)
{
    Envelope source(nullptr);
    source.AddPoint(5, 0.25);
    // Has an envelope's element type without being an envelope, so CopyFrom must leave the target
    // alone and send no event.
    struct PlainArray : TimeValueArray<double>
    {
    } plain;
    plain.AddPoint(1, 1);
    clip->envelope.CopyFrom(&plain);
    EXPECT_EQ(clip->envelope.GetCount(), 0);
    EXPECT_TRUE(receiver.log.empty());
    clip->envelope.CopyFrom(&source);
    ASSERT_EQ(clip->envelope.GetCount(), 1);
    EXPECT_EQ(clip->envelope.GetPoint(0).value, 0.25);
    EXPECT_EQ(receiver.log.front(), "OnEnvelopeChange(env,before)");
    EXPECT_EQ(receiver.log.back(), "OnEnvelopeChange(env,after)");
}

TEST_F(EnvelopeTest, TrajectoryWritesItsDefaultsAndAspectInFullPrecision)
{
    Trajectory trajectory(nullptr);
    EXPECT_EQ(Written(trajectory),
              "<node type=\"0\" aspect=\"1.3333333333333333\"><Static x=\"0.5\" y=\"0.5\" "
              "scale=\"0.5\" angle=\"0\"/><Points/></node>");
    Trajectory copy(nullptr);
    // Moves the copy off the default first; otherwise the aspect check would pass even if CopyFrom
    // ignored the aspect.
    copy.SetAspect(1.0);
    copy.CopyFrom(&trajectory);
    EXPECT_EQ(copy.GetAspect(), 4.0 / 3.0);
}

TEST_F(EnvelopeTest, TrajectoryKeysTakeControlPointsFromTheirPositionAndCarryScale)
{
    Trajectory trajectory(nullptr);
    ASSERT_TRUE(
        trajectory.ReadXML(Parse(u"<Trajectory type=\"1\"><Static x=\"0.1\" angle=\"90\"/><Points>"
                                 u"<Point time=\"0\" x=\"0.2\" y=\"0.3\"/>"
                                 u"<Point time=\"50\" x=\"0.4\" y=\"0.6\" x2=\"0.9\" scale=\"0.8\"/>"
                                 u"<Point time=\"100\" x=\"0.7\" y=\"0.1\"/></Points></Trajectory>")));
    EXPECT_EQ(trajectory.GetType(), 1);
    TrajectoryPoint placement = trajectory.GetStatic();
    EXPECT_EQ(placement.x, 0.1);
    EXPECT_EQ(placement.y, 0.5);
    EXPECT_EQ(placement.angle, 90.0);
    ASSERT_EQ(trajectory.GetCount(), 3);
    // With no control points in the XML, both fall on the key's own x and y. There is no earlier
    // key to take a scale from, so it is the default 0.5.
    TrajectoryPoint first = trajectory.GetPoint(0).value;
    EXPECT_EQ(first.x1, 0.2);
    EXPECT_EQ(first.y1, 0.3);
    EXPECT_EQ(first.x2, 0.2);
    EXPECT_EQ(first.y2, 0.3);
    EXPECT_EQ(first.scale, 0.5);
    // A given x2 wins over x, while the absent x1 still falls back to x, 0.4.
    TrajectoryPoint second = trajectory.GetPoint(1).value;
    EXPECT_EQ(second.x1, 0.4);
    EXPECT_EQ(second.x2, 0.9);
    EXPECT_EQ(second.scale, 0.8);
    TrajectoryPoint third = trajectory.GetPoint(2).value;
    EXPECT_EQ(third.scale, 0.8); // taken from the key before
    EXPECT_EQ(third.x2, 0.7);

    Trajectory copy(nullptr);
    copy.CopyFrom(&trajectory);
    EXPECT_EQ(Written(copy), Written(trajectory));
}

TEST_F(EnvelopeTest, TrajectoryChangesAnnounce)
{
    TrajectoryPoint point;
    clip->trajectory.AddPoint(0, point);
    point.angle = 45;
    TimeValueArray<TrajectoryPoint>& base = clip->trajectory;
    EXPECT_TRUE(base.SetValue(0, point));
    EXPECT_FALSE(clip->trajectory.SetTime(4, 1));
    // The aspect belongs to the whole trajectory, so its event has no point index.
    clip->trajectory.SetAspect(16.0 / 9.0);
    clip->trajectory.RemovePoint(0);
    EXPECT_EQ(receiver.log,
              (Log{"OnTrajectoryPointAdd(traj,-1,before)", "OnTrajectoryPointAdd(traj,0,after)",
                   "OnTrajectoryPointChange(traj,0,before)", "OnTrajectoryPointChange(traj,0,after)",
                   "OnTrajectoryPointChange(traj,4,before)", "OnTrajectoryPointChange(traj,4,after)",
                   "OnTrajectoryChange(traj,before)", "OnTrajectoryChange(traj,after)",
                   "OnTrajectoryPointDelete(traj,0,before)", "OnTrajectoryPointDelete(traj,0,after)"}));
}

} // namespace
