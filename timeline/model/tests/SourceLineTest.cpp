// The main source line: its ripple (removing, trimming, moving and dropping clips), the time
// binding that carries the other lines and the markers along, its multi-trim and its volume.

#include "LineTestSupport.h"

#include "timeline/model/DeletionLine.h"
#include "timeline/model/EffectLine.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/Init.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLinesGroup.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivAnyClipConverter/tests/MediaFixtures.h"

#include <functional>

namespace ModelTest {
namespace {

const std::string MultiBefore = "OnMultiChange(timeline,before)";
const std::string MultiAfter = "OnMultiChange(timeline,after)";

class SourceLineTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        line = timeLine->GetSourceLine();
        ASSERT_NE(line, nullptr);
        bound = timeLine->GetVideoEffectGroup()->AddLine();
        receiver.log.clear();
    }

    // A clip of a video file whose media range is [mediaBegin, mediaBegin + length], placed at
    // begin. No file is opened.
    SourceLineObject* Clip(double begin, double length, double mediaBegin = 0)
    {
        auto* clip =
            new SourceLineObject(VideoSource::FromValues(u"clip.mp4", mediaBegin, mediaBegin + length), true);
        clip->Shift(begin, true);
        return clip;
    }

    std::vector<BaseLineObject*> Clips(std::initializer_list<std::pair<double, double>> stretches)
    {
        std::vector<BaseLineObject*> out;
        char name = 'A';
        for (auto [begin, end] : stretches) {
            SourceLineObject* clip = Clip(begin, end - begin);
            EXPECT_TRUE(line->AddObject(clip));
            receiver.Name(static_cast<TimeLineObject*>(clip), std::string(1, name++));
            out.push_back(clip);
        }
        return out;
    }

    BaseLineObject* BoundObject(double begin, double end)
    {
        BaseLineObject* o = NewAt(*bound, begin, end);
        EXPECT_TRUE(bound->AddObject(o));
        receiver.Name(static_cast<TimeLineObject*>(o), "E");
        return o;
    }

    static double MediaBegin(BaseLineObject* clip)
    {
        auto* source =
            clip ? dynamic_cast<TimedSource*>(static_cast<SourceLineObject*>(clip)->GetSource()) : nullptr;
        return source ? source->GetSourceBegin() : -1;
    }

    SourceLine* line = nullptr;
    EffectLine* bound = nullptr;
};

// The whole log lies in one bracket: one undo step.
::testing::AssertionResult OneStep(const std::vector<std::string>& log)
{
    if (log.empty() || log.front() != MultiBefore || log.back() != MultiAfter) {
        return ::testing::AssertionFailure() << "not bracketed";
    }
    int depth = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        depth += log[i] == MultiBefore ? 1 : log[i] == MultiAfter ? -1 : 0;
        if (depth == 0 && i + 1 < log.size()) {
            return ::testing::AssertionFailure() << "bracket closes at " << i;
        }
    }
    return Balanced(log);
}

struct RippleCase
{
    const char* name;
    std::function<void(SourceLine&, const std::vector<BaseLineObject*>&)> operation;
    std::string clips;
    std::string bound;
    std::vector<std::string> objectEvents;
};

TEST_F(SourceLineTest, EditsRippleTheFollowingClipsAndTheBoundLines)
{
    const RippleCase cases[] = {
        {"removing a clip closes its hole",
         [](SourceLine&, auto& c) { c[1]->Delete(); },
         "[0,1000] [1000,2000]",
         "[1500,1700]",
         {"OnObjectRemove(B,before)", "OnObjectRemove(B,after)", "OnObjectMove(C,before)",
          "OnObjectMove(C,after)", "OnObjectMove(E,before)", "OnObjectMove(E,after)"}},
        {"trimming a start keeps the begin and pulls the rest",
         [](SourceLine&, auto& c) { c[0]->SetBegin(300, true); },
         "[0,700] [500,1700] [1700,2700]",
         "[2200,2400]",
         {"OnObjectBeginChange(A,before)", "OnObjectBeginChange(A,after)", "OnObjectMove(A,before)",
          "OnObjectMove(A,after)", "OnObjectMove(B,before)", "OnObjectMove(B,after)",
          "OnObjectMove(C,before)", "OnObjectMove(C,after)", "OnObjectMove(E,before)",
          "OnObjectMove(E,after)"}},
        {"trimming an end pushes the rest and keeps the overlap",
         [](SourceLine&, auto& c) { c[0]->SetEnd(1200, true); },
         "[0,1200] [1000,2200] [2200,3200]",
         "[2700,2900]",
         {"OnObjectEndChange(A,before)", "OnObjectEndChange(A,after)", "OnObjectMove(C,before)",
          "OnObjectMove(C,after)", "OnObjectMove(B,before)", "OnObjectMove(B,after)",
          "OnObjectMove(E,before)", "OnObjectMove(E,after)"}},
        {"a trim never cuts into the transitions",
         [](SourceLine&, auto& c) { c[1]->SetEnd(900, true); },
         "[0,1000] [800,1000] [1000,2000]",
         "[1500,1700]",
         {"OnObjectEndChange(B,before)", "OnObjectEndChange(B,after)", "OnObjectMove(C,before)",
          "OnObjectMove(C,after)", "OnObjectMove(E,before)", "OnObjectMove(E,after)"}},
        {"removing a stretch cuts and deletes the clips inside it",
         [](SourceLine& l, auto&) { EXPECT_TRUE(l.RemoveSpace(1000, 1000)); },
         "[0,1000] [800,1000] [1000,2000]",
         "[1500,1700]",
         {}},
        {"dropping a clip makes room and drops the overlap it lands in",
         [this](SourceLine& l, auto&) {
             SourceLineObject* x = Clip(0, 500);
             receiver.Name(static_cast<TimeLineObject*>(x), "X");
             EXPECT_TRUE(l.MoveObject(x, 900));
         },
         "[0,1000] [1000,1500] [1500,2700] [2700,3700]",
         "[3200,3400]",
         {"OnObjectMove(C,before)", "OnObjectMove(C,after)", "OnObjectMove(B,before)",
          "OnObjectMove(B,after)", "OnObjectMove(E,before)", "OnObjectMove(E,after)",
          "OnObjectInsert(X,before)", "OnObjectInsert(X,after)"}},
        {"opening a stretch is not the source line's",
         [](SourceLine& l, auto&) { EXPECT_FALSE(l.InsertSpace(0, 100)); },
         "[0,1000] [800,2000] [2000,3000]",
         "[2500,2700]",
         {}},
    };
    for (const RippleCase& c : cases) {
        SCOPED_TRACE(c.name);
        line->RemoveAll();
        bound->RemoveAll();
        receiver.names.clear();
        receiver.Name(static_cast<TimeLineObject*>(timeLine.get()), "timeline");
        std::vector<BaseLineObject*> clips = Clips({{0, 1000}, {800, 2000}, {2000, 3000}});
        BaseLineObject* effect = BoundObject(2500, 2700);
        receiver.log.clear();
        c.operation(*line, clips);
        EXPECT_EQ(Objects(*line), c.clips);
        EXPECT_EQ(Objects(*bound), c.bound);
        EXPECT_EQ(effect->GetLine(), bound);
        if (!c.objectEvents.empty()) {
            EXPECT_EQ(receiver.Only("OnObject"), c.objectEvents);
            EXPECT_TRUE(OneStep(receiver.log));
        }
    }
}

TEST_F(SourceLineTest, TrimOfAnEndFiresTheWholeStepInOrder)
{
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {800, 2000}, {2000, 3000}});
    receiver.log.clear();
    c[0]->SetEnd(1200, true);
    std::vector<std::string> expected = {MultiBefore,
                                         "OnObjectEndChange(A,before)",
                                         "OnObjectEndChange(A,after)",
                                         "OnObjectMove(C,before)",
                                         "OnObjectMove(C,after)",
                                         "OnObjectMove(B,before)",
                                         "OnObjectMove(B,after)"};
    // The deletion line, the five other groups (the video effect group with its one line) and
    // the markers each open the stretch in a bracket of their own.
    for (int i = 0; i < 7; ++i) {
        expected.push_back(MultiBefore);
        if (i == 1) {
            expected.push_back(MultiBefore);
            expected.push_back(MultiAfter);
        }
        expected.push_back(MultiAfter);
    }
    expected.push_back(MultiAfter);
    EXPECT_EQ(receiver.log, expected);
}

TEST_F(SourceLineTest, TrimmingAStartMovesTheMediaBegin)
{
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {800, 2000}});
    c[0]->SetBegin(300, true);
    EXPECT_EQ(MediaBegin(c[0]), 300);
    EXPECT_EQ(MediaBegin(c[1]), 0);
}

TEST_F(SourceLineTest, LimitObjectEndKeepsTheTransitions)
{
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {800, 2000}, {2000, 3000}});
    double end = 900;
    line->LimitObjectEnd(c[1], end);
    EXPECT_EQ(end, 1000);
    double begin = 1900;
    line->LimitObjectBegin(c[1], begin);
    EXPECT_EQ(begin, 1800);
}

TEST_F(SourceLineTest, DropSnapsToTheNearerBoundaryAndMakesRoom)
{
    Clips({{0, 1000}, {1000, 2000}});
    SourceLineObject* x = Clip(0, 500);
    receiver.Name(static_cast<TimeLineObject*>(x), "X");
    EXPECT_TRUE(line->MoveObject(x, 700));
    EXPECT_EQ(Objects(*line), "[0,1000] [1000,1500] [1500,2500]");
    EXPECT_EQ(line->IndexOf(x), 1);

    SourceLineObject* y = Clip(0, 100);
    EXPECT_TRUE(line->MoveObject(y, 300)); // first half of the first clip: before it
    EXPECT_EQ(Objects(*line), "[0,100] [100,1100] [1100,1600] [1600,2600]");
    EXPECT_EQ(line->GetFirst(), y);
}

TEST_F(SourceLineTest, DraggingOntoThePredecessorMakesATransition)
{
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {1000, 2000}, {2000, 3000}});
    EXPECT_FALSE(line->MoveObject(c[1], 900));
    EXPECT_EQ(Objects(*line), "[0,1000] [900,1900] [1900,2900]");

    line->RemoveAll();
    c = Clips({{0, 1000}, {1000, 2000}, {2000, 3000}});
    line->SetOverlapOnDrag(false);
    EXPECT_FALSE(line->MoveObject(c[1], 900));
    EXPECT_EQ(Objects(*line), "[0,1000] [1000,2000] [2000,3000]");
    EXPECT_EQ(line->IndexOf(c[1]), 1);
}

TEST_F(SourceLineTest, MovingAClipRightPlacesItAfterTheNext)
{
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {1000, 2000}, {2000, 3000}});
    EXPECT_TRUE(line->MoveObject(c[0], 1600));
    EXPECT_EQ(Objects(*line), "[0,1000] [1000,2000] [2000,3000]");
    EXPECT_EQ(line->IndexOf(c[0]), 1);
    EXPECT_EQ(line->GetFirst(), c[1]);
}

TEST_F(SourceLineTest, MultiTrimKeepsTheFragmentsInARow)
{
    SourceLineObject* clip = Clip(0, 10000, 500);
    ASSERT_TRUE(line->AddObject(clip));
    receiver.log.clear();
    std::vector<Structures::BOUNDS> intervals = {{1000, 2000}, {5000, 6000}};
    clip->KeepFragments(intervals);
    ASSERT_EQ(Objects(*line), "[0,1000] [1000,2000]");
    EXPECT_EQ(MediaBegin(line->GetFirst()), 1500);
    EXPECT_EQ(MediaBegin(line->GetLast()), 5500);
    EXPECT_TRUE(OneStep(receiver.log));
}

TEST_F(SourceLineTest, MultiTrimKeepsTheClipItselfForAFirstFragment)
{
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {1000, 2000}});
    std::vector<Structures::BOUNDS> intervals = {{0, 300}, {500, 700}};
    c[0]->KeepFragments(intervals);
    EXPECT_EQ(Objects(*line), "[0,300] [300,500] [500,1500]");
    EXPECT_EQ(line->GetFirst(), c[0]);
    EXPECT_EQ(MediaBegin(line->GetNext(c[0])), 500);
}

TEST_F(SourceLineTest, MultiTrimWithUnsortedIntervalsChangesNothing)
{
    std::vector<BaseLineObject*> c = Clips({{0, 10000}});
    receiver.log.clear();
    std::vector<Structures::BOUNDS> intervals = {{2000, 3000}, {1000, 2500}};
    c[0]->KeepFragments(intervals);
    EXPECT_EQ(Objects(*line), "[0,10000]");
    EXPECT_EQ(receiver.log, (std::vector<std::string>{MultiBefore, MultiAfter}));
}

TEST_F(SourceLineTest, MarkersAndDeletionsFollowTheClips)
{
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {1000, 2000}});
    Marker* marker = timeLine->GetMarkers()->Add();
    marker->SetTime(1500);
    DeletionLine* deletions = timeLine->GetDeletionLine();
    BaseLineObject* cut = NewAt(*deletions, 1200, 1300);
    ASSERT_TRUE(deletions->AddObject(cut));
    c[0]->Delete();
    EXPECT_EQ(Objects(*line), "[0,1000]");
    EXPECT_EQ(marker->GetTime(), 500);
    EXPECT_EQ(Objects(*deletions), "[200,300]");
}

TEST_F(SourceLineTest, WithoutTimeBindingOnlyTheClipsMove)
{
    timeLine->ReadXML(Parse(u"<TimeLine timebinding='0'/>"));
    ASSERT_FALSE(timeLine->GetTimeBinding());
    bound = timeLine->GetVideoEffectGroup()->AddLine(); // reading replaced the group's lines
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {1000, 2000}});
    BoundObject(1500, 1600);
    c[0]->Delete();
    EXPECT_EQ(Objects(*line), "[0,1000]");
    EXPECT_EQ(Objects(*bound), "[1500,1600]");
}

TEST_F(SourceLineTest, RemovingStretchesFromTheLastToTheFirstKeepsTheirPlaces)
{
    Clips({{0, 4000}, {4000, 5000}, {5000, 10000}, {10000, 11000}, {11000, 15000}});
    EXPECT_TRUE(line->RemoveSpace(10000, 1000));
    EXPECT_EQ(Objects(*line), "[0,4000] [4000,5000] [5000,10000] [10000,14000]");
    EXPECT_TRUE(line->RemoveSpace(4000, 1000));
    EXPECT_EQ(Objects(*line), "[0,4000] [4000,9000] [9000,13000]");
}

TEST_F(SourceLineTest, ClearPutsTheGroupVolumeBack)
{
    Clips({{0, 1000}});
    line->SetVolume(40);
    EXPECT_EQ(timeLine->GetSourceGroup()->GetVolume(), 40);
    line->Clear();
    EXPECT_EQ(line->GetVolume(), 100);
    EXPECT_TRUE(line->IsEmpty());
}

TEST_F(SourceLineTest, LockedSourceLineRefusesRipple)
{
    std::vector<BaseLineObject*> c = Clips({{0, 1000}, {1000, 2000}});
    line->SetLocked(true);
    receiver.log.clear();
    c[0]->Delete();
    c[1]->SetBegin(1500, true);
    EXPECT_FALSE(line->RemoveSpace(0, 500));
    EXPECT_EQ(Objects(*line), "[0,1000] [1000,2000]");
    EXPECT_TRUE(receiver.log.empty());
}

// A split through a clip of a real file (the "mp4" fixture: 25 frames per second, so a frame
// starts every 40 ms of the file) cuts between two of its frames, the one nearest to the time.
TEST(SourceLineSplitTest, ACutThroughAVideoClipFallsBetweenTwoFrames)
{
    struct Case
    {
        const char* name;
        double begin;      // the clip's place on the timeline
        double mediaBegin; // where its used part starts in the file
        double time;       // where the split is asked for
        double cut;        // where it falls
    } cases[] = {
        {"between two frames, the nearer boundary before", 0, 0, 130, 120},
        {"between two frames, the nearer boundary after", 0, 0, 150, 160},
        {"on a boundary", 0, 0, 400, 400},
        {"a clip later on the timeline", 1000, 0, 1130, 1120},
        {"a clip whose used part starts inside the file", 0, 100, 30, 20},
        {"inside the first frame: the clip's begin is no cut", 0, 0, 10, 40},
        {"inside the last frame: the clip's end is no cut", 0, 0, 990, 960},
    };
    Init init;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeLine timeline;
        SourceLine* line = timeline.GetSourceLine();
        HRESULT hr = E_FAIL;
        VideoSource* source = VideoSource::Create(MediaFixtures::Path16("mp4").c_str(), hr, 0);
        ASSERT_NE(source, nullptr) << hr;
        EXPECT_DOUBLE_EQ(source->GetFrameDuration(), 40.0);
        source->SetSourceBegin(c.mediaBegin, true);
        auto* clip = new SourceLineObject(source, true);
        clip->Shift(c.begin, true);
        ASSERT_TRUE(line->AddObject(clip));
        const double end = clip->GetEnd();

        EXPECT_TRUE(line->Split(c.time));
        ASSERT_EQ(line->GetCount(), 2);
        BaseLineObject* first = line->GetFirst();
        auto* second = dynamic_cast<SourceLineObject*>(line->GetNext(first));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->GetBegin(), c.begin);
        EXPECT_EQ(first->GetEnd(), c.cut);
        EXPECT_EQ(second->GetBegin(), c.cut);
        EXPECT_EQ(second->GetEnd(), end);
        auto* rest = dynamic_cast<VideoSource*>(second->GetSource());
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(rest->GetSourceBegin(), c.mediaBegin + c.cut - c.begin);
    }
}

} // namespace
} // namespace ModelTest
