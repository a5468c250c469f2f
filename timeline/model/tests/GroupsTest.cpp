// Line groups: adding, moving, exchanging and removing lines with their events, clearing,
// stretches of time on every line, and the group XML with the media groups' volume.

#include "LineTestSupport.h"

#include "timeline/model/ColorSource.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLinesGroup.h"

namespace ModelTest {
namespace {

class GroupsTest : public ModelFixture
{
protected:
    // Three lines named L0, L1, L2 in the video effect group.
    std::vector<BaseLine*> ThreeLines(BaseGroup& group)
    {
        std::vector<BaseLine*> lines;
        for (int i = 0; i < 3; ++i) {
            BaseLine* line = group.AddLine();
            receiver.Name(static_cast<TimeLineObject*>(line), "L" + std::to_string(i));
            lines.push_back(line);
        }
        // Names are given after the lines exist, so the events of their creation would show no
        // useful names. Clearing the log last lets each test start from an empty one.
        receiver.Name(static_cast<TimeLineObject*>(&group), "G");
        receiver.log.clear();
        return lines;
    }

    // Joins the line names in index order, so a whole arrangement can be compared as one string
    // such as L0L1L2.
    std::string Order(BaseGroup& group)
    {
        std::string out;
        for (int i = 0; i < group.GetCount(); ++i) {
            out += receiver.NameOf(static_cast<TimeLineObject*>(group.GetLine(i)));
        }
        return out;
    }
};

TEST_F(GroupsTest, MoveLineCountsTheTargetWithoutTheLine)
{
    struct Case
    {
        // The target is an index in the list once the line has been taken out: from 0 to 2 puts L0
        // last, as L1L2L0. Index 3 is past the end and -1 before the start, so neither moves nor
        // announces anything.
        int from, to;
        std::string order;
        std::vector<std::string> log;
    } cases[] = {
        {0, 2, "L1L2L0", {"OnLineMove(L0,before)", "OnLineMove(L0,after)"}},
        {2, 0, "L2L0L1", {"OnLineMove(L2,before)", "OnLineMove(L2,after)"}},
        {1, 3, "L0L1L2", {}},
        {-1, 0, "L0L1L2", {}},
    };
    for (const Case& c : cases) {
        // A fresh group for each case keeps the moves from adding up. Having the timeline as its
        // parent lets its events reach the receiver.
        EffectLinesGroup group(timeLine.get());
        ThreeLines(group);
        group.MoveLine(c.from, c.to);
        EXPECT_EQ(Order(group), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(receiver.log, c.log) << c.from << "->" << c.to;
    }
}

TEST_F(GroupsTest, ExchangeNamesTheLinesAtThePositionsOfEachCall)
{
    EffectLinesGroup* group = timeLine->GetVideoEffectGroup();
    ThreeLines(*group);
    group->ExchangeLines(0, 2);
    EXPECT_EQ(Order(*group), "L2L1L0");
    // The lines are looked up by position for each event. Before the swap positions 0 and 2 hold
    // L0 and L2, afterwards L2 and L0, so the two events name them in opposite order.
    EXPECT_EQ(receiver.log,
              (std::vector<std::string>{"OnLineExchange(L0,L2,before)", "OnLineExchange(L2,L0,after)"}));
    receiver.log.clear();
    group->ExchangeLines(0, 3);
    EXPECT_TRUE(receiver.log.empty());
}

TEST_F(GroupsTest, LinesAreAddedInsertedAndFound)
{
    EffectLinesGroup* group = timeLine->GetVideoEffectGroup();
    std::vector<BaseLine*> lines = ThreeLines(*group);
    BaseLine* inserted = group->InsertLine(1);
    receiver.Name(static_cast<TimeLineObject*>(inserted), "N");
    EXPECT_EQ(Order(*group), "L0NL1L2");
    // The new line was not named yet when it was announced.
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"OnLineInsert(?,before)", "OnLineInsert(?,after)"}));
    // L2 moved from index 2 to 3 when the new line went in at 1; GetIndex follows the current
    // position.
    EXPECT_EQ(lines[2]->GetIndex(), 3);
    EXPECT_EQ(group->GetLine(4), nullptr);
    EXPECT_EQ(group->GetLine(-1), nullptr);
    EXPECT_EQ(group->InsertLine(9), nullptr);
    EXPECT_EQ(lines[0]->GetParent(), group);
}

TEST_F(GroupsTest, ClearOfAMixGroupIsOneStep)
{
    MixLinesGroup* group = timeLine->GetMixGroup();
    ThreeLines(*group);
    // Only L0 and L1 are left for Clear to remove.
    group->GetLine(2)->Delete();
    // Both settings are moved off their defaults, so the checks after Clear can't pass on values
    // that were never touched.
    group->SetEnabled(false);
    group->SetVolume(40);
    receiver.log.clear();
    group->Clear();
    EXPECT_TRUE(group->GetEnabled());
    EXPECT_EQ(group->GetVolume(), 100);
    EXPECT_EQ(group->GetCount(), 0);
    const std::string mb = "OnMultiChange(timeline,before)";
    const std::string ma = "OnMultiChange(timeline,after)";
    // The first three multi-changes stay open until the end, which is why three closings stand
    // together there. The short pair ahead of each line removal opens and closes before that
    // removal is announced.
    EXPECT_EQ(receiver.log, (std::vector<std::string>{
                                mb, "OnGroupChange(G,before)", "OnGroupChange(G,after)",     // volume
                                mb, "OnGroupChange(G,before)", "OnGroupChange(G,after)",     // enabled
                                mb,                                                          // every line
                                mb, ma, "OnLineRemove(L1,before)", "OnLineRemove(L1,after)", // last first
                                mb, ma, "OnLineRemove(L0,before)", "OnLineRemove(L0,after)", ma, ma, ma}));
}

TEST_F(GroupsTest, ReadingReplacesTheLinesAndReadsTheVolumeAfterThem)
{
    EffectLinesGroup* group = timeLine->GetVideoEffectGroup();
    ThreeLines(*group);
    EXPECT_TRUE(
        group->ReadXML(Parse(u"<Group enabled='0'><Lines><Line/><!-- note --><Line/></Lines></Group>")));
    EXPECT_EQ(group->GetCount(), 2);
    EXPECT_FALSE(group->GetEnabled());
    EXPECT_EQ(receiver.log.front(), "OnGroupChange(G,before)");
    EXPECT_EQ(receiver.log.back(), "OnGroupChange(G,after)");
    EXPECT_TRUE(Balanced(receiver.log));

    PipLinesGroup* pip = timeLine->GetPipGroup();
    EXPECT_TRUE(pip->ReadXML(Parse(u"<Group volume='250'><Lines><Line/></Lines></Group>")));
    // A volume above 100 is taken as it stands, without clamping.
    EXPECT_EQ(pip->GetVolume(), 250);
    EXPECT_EQ(pip->GetCount(), 1);
    // A group element without a Lines child still replaces the lines, leaving none.
    EXPECT_TRUE(pip->ReadXML(Parse(u"<Group/>")));
    EXPECT_EQ(pip->GetCount(), 0);
}

TEST_F(GroupsTest, AGroupWithoutLinesWritesAnEmptyList)
{
    MixLinesGroup* group = timeLine->GetMixGroup();
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"MixGroup");
    ASSERT_TRUE(group->WriteXML(node));
    EXPECT_EQ(XmlOf(node), "<MixGroup enabled=\"1\" volume=\"100\"><Lines/></MixGroup>");
    // Gives the group a line that the written node doesn't have, so reading that node back must
    // remove it.
    group->AddLine();
    EXPECT_TRUE(group->ReadXML(node));
    EXPECT_EQ(group->GetCount(), 0);
}

TEST_F(GroupsTest, InsertSpaceCutsTheClipsOfEveryLine)
{
    PipLinesGroup* group = timeLine->GetPipGroup();
    for (int i = 0; i < 2; ++i) {
        PipLine* line = group->AddLine();
        auto* clip = new PipLineObject(ColorSource::Create(i));
        clip->SetEndRaw(2000, true);
        ASSERT_TRUE(line->AddObject(clip));
    }
    // The first line's clip spans 0 to 2000; this one now spans 500 to 2500, so the cut at 1000
    // falls at a different place inside each clip.
    group->GetLine(1)->GetFirst()->Shift(500, true);
    // Each clip is split at 1000 and its rest starts 500 later. On the second line the rest, 1000
    // to 2500, is 1500 long and ends up at 1500 to 3000.
    EXPECT_TRUE(group->InsertSpace(1000, 500));
    EXPECT_EQ(Objects(*group->GetLine(0)), "[0,1000] [1500,2500]");
    EXPECT_EQ(Objects(*group->GetLine(1)), "[500,1000] [1500,3000]");
    // Taking the stretch out closes the gap but doesn't join the halves: two clips remain,
    // touching at 1000.
    EXPECT_TRUE(group->RemoveSpace(1000, 500));
    EXPECT_EQ(Objects(*group->GetLine(0)), "[0,1000] [1000,2000]");
}

} // namespace
} // namespace ModelTest
