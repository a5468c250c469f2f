// The effect timeline's strength, phase and trigger, the serialised objects' names and stream
// form, and the mask shape's readers.

#include "components/effects/EffectTimeline.h"
#include "components/effects/LayerEffects.h"

#include "platform/com/ComRuntime.h"

#include <gtest/gtest.h>

using namespace PictureLab::Serialize;
using Core::EffectTimeline;
using Core::TimelineEntry;

namespace {

class EffectTimelineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

double Strength(EffectTimeline& timeline, double t)
{
    double out = -1;
    timeline.Completeness(t, out);
    return out;
}

} // namespace

TEST_F(EffectTimelineTest, StrengthFollowsFadesAndCompleteness)
{
    struct Case
    {
        double fadein;
        double completeness;
        double t;
        double strength;
    };
    const Case cases[] = {
        {2, 1, 1, 0.5}, {2, 1, 5, 1},      {2, 1, 9, 0.5},   {2, 1, 11, 0}, {0, 1, 0, 1},
        {0, 1, 0.5, 1}, {2, 0.5, 1, 0.25}, {2, 0.5, 5, 0.5}, {2, 0, 5, 0},  {2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        EffectTimeline timeline;
        timeline.Append({1, 0, 10, c.fadein, 2, c.completeness});
        EXPECT_DOUBLE_EQ(c.strength, Strength(timeline, c.t))
            << "fadein " << c.fadein << " completeness " << c.completeness << " t " << c.t;
    }
}

TEST_F(EffectTimelineTest, TriggerFiresOnceAndIsRearmedOutside)
{
    EffectTimeline timeline;
    timeline.Append({1001, 2, 4, 0, 0, 1});
    double out = 0;
    EXPECT_TRUE(timeline.Completeness(2.5, out));
    EXPECT_EQ(1, out);
    EXPECT_EQ(1002, timeline.Entries()[0].type);
    timeline.Completeness(3, out);
    EXPECT_EQ(0, out);
    EXPECT_TRUE(timeline.Completeness(5, out)); // leaving re-arms: a change
    EXPECT_EQ(1001, timeline.Entries()[0].type);
    timeline.Completeness(3, out);
    EXPECT_EQ(1, out);
}

TEST_F(EffectTimelineTest, EmptyTimelineIsFullStrengthAndPhaseOneAndAHalf)
{
    EffectTimeline timeline;
    double out = 0;
    EXPECT_TRUE(timeline.Completeness(7, out));
    EXPECT_EQ(1, out);
    timeline.Phase(7, out);
    EXPECT_EQ(1.5, out);

    timeline.Append({1, 0, 10, 2, 2, 1});
    struct
    {
        double t, phase;
    } phases[] = {{1, 0.5}, {5, 1.5}, {9, 2.5}, {11, 0}};
    for (auto p : phases) {
        timeline.Phase(p.t, out);
        EXPECT_DOUBLE_EQ(p.phase, out) << p.t;
    }
    timeline.TimeFromBegin(4, out);
    EXPECT_EQ(4, out);
    timeline.Duration(4, out);
    EXPECT_EQ(10, out);
}

TEST_F(EffectTimelineTest, EntriesReadFromAttributesOrChildElements)
{
    EffectTimeline timeline;
    ASSERT_TRUE(
        timeline.FromXmlString(u"<e><timeline begin=\"\" end=\"5\"/><timeline><begin>3</begin></timeline>"
                               u"<timeline type=\"1001\" completeness=\"0.5\"/></e>"));
    ASSERT_EQ(3u, timeline.Entries().size());
    EXPECT_EQ(0, timeline.Entries()[0].begin); // present but empty: not the default
    EXPECT_EQ(5, timeline.Entries()[0].end);
    EXPECT_EQ(3, timeline.Entries()[1].begin);
    EXPECT_EQ(-1, timeline.Entries()[1].end);
    EXPECT_EQ(1, timeline.Entries()[1].type);
    EXPECT_EQ(1001, timeline.Entries()[2].type);
    EXPECT_EQ(0.5, timeline.Entries()[2].completeness);
    EXPECT_TRUE(timeline.FromXmlString(u""));
    EXPECT_TRUE(timeline.Entries().empty());
}

TEST_F(EffectTimelineTest, MaskShapeReadsNamesStreamAndXml)
{
    Effectdesk::CNewMask mask;
    EXPECT_FALSE(mask.FromXmlString(u"<Other mask-type=\"2\"/>"));
    EXPECT_EQ(1, mask.maskType);
    EXPECT_TRUE(mask.points.empty());

    // Points from mask-points first, then from mask-data (two doubles: 1.5 and -2).
    ASSERT_TRUE(mask.FromXmlString(u"<NewMask mask-type=\"6\" metric=\"1\" mask-points=\"10  20 30\" "
                                   u"mask-data=\"AAAAAAAA+D8AAAAAAAAAwA==\"/>"));
    EXPECT_EQ(6, mask.maskType);
    EXPECT_EQ(1, mask.metric);
    EXPECT_EQ((std::vector<double>{10, 20, 30, 1.5, -2}), mask.points);

    ByteStream stream;
    ASSERT_TRUE(mask.Write(&stream));
    EXPECT_EQ(mask.OwnStreamSize() + 4, stream.Bytes().size()); // + the empty timeline's count
    EXPECT_EQ(12u + 8 * 5, mask.OwnStreamSize());
    Effectdesk::CNewMask copy;
    ByteStream reading;
    reading.Assign(stream.Bytes());
    ASSERT_TRUE(copy.Read(&reading));
    EXPECT_EQ(mask.points, copy.points);
    EXPECT_EQ(6, copy.maskType);

    // The writer gives mask-data only; reading it back gives the same points.
    Effectdesk::CNewMask again;
    ASSERT_TRUE(again.FromXmlString(mask.ToXml())) << std::string(mask.ToXml().begin(), mask.ToXml().end());
    EXPECT_EQ(mask.points, again.points);

    // mask-data of 12 bytes is no whole number of doubles: no point from it.
    ASSERT_TRUE(mask.FromXmlString(u"<NewMask mask-type=\"2\" mask-data=\"AAAAAAAA+D8AAAAA\"/>"));
    EXPECT_TRUE(mask.points.empty());
}

TEST_F(EffectTimelineTest, DescriptorSetsTypeAndTrimmedNames)
{
    Effectdesk::CNewMask object;
    object.SetDescriptor(u"42| First | |Second");
    EXPECT_EQ(42, object.TypeId());
    EXPECT_TRUE(object.IsName(u"First"));
    EXPECT_TRUE(object.IsName(u"Second"));
    EXPECT_FALSE(object.IsName(u" First "));
    object.SetDescriptor(u"x|Third");
    EXPECT_FALSE(object.IsName(u"Third"));
}
