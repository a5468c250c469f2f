// The transition-duration dialog's model over real timelines: the duration and pair maximum of
// a pair with and without neighbours, the pairs that refuse to open, the spin's maximum with and
// without "Apply to all", a duration change moving the second copy, and the zoomed view of a
// short and a long preview.

#include "cutlane/transitions/TransitionDuration.h"

#include "timeline/model/SourceLine.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

using namespace TimeLineEditing;

std::ostream& operator<<(std::ostream& out, const TimeRange& range)
{
    return out << "[" << range.begin << ", " << range.end << "]";
}

namespace {

struct Stretch
{
    double begin;
    double end;
};

// A project timeline whose main line holds clips of a video file at the stretches (no file is
// opened).
class Project
{
public:
    explicit Project(const std::vector<Stretch>& stretches)
    {
        for (const Stretch& s : stretches) {
            auto* clip = new SourceLineObject(VideoSource::FromValues(u"clip.mp4", 0, s.end - s.begin), true);
            clip->Shift(s.begin, true);
            EXPECT_TRUE(timeline.GetSourceLine()->AddObject(clip)) << s.begin << " " << s.end;
            clips.push_back(clip);
        }
    }
    TimeLine timeline;
    std::vector<SourceLineObject*> clips;
};

struct PairCase
{
    const char* name;
    std::vector<Stretch> clips;
    int first;                   // the index of the transition's first clip
    std::optional<int> duration; // none: the dialog refuses to open
    int pairMaximum;
};

TEST(TransitionDurationTest, BoundsFollowFromTheNeighbouringClips)
{
    const PairCase cases[] = {
        {"no neighbours", {{0, 10000}, {8000, 20000}}, 0, 2000, 9999},
        {"both neighbours", {{0, 5000}, {2000, 12000}, {10000, 22000}, {20000, 30000}}, 1, 2000, 6999},
        {"abutting clips", {{0, 10000}, {10000, 20000}}, 0, 0, 9999},
        {"last clip", {{0, 10000}, {8000, 20000}}, 1, std::nullopt, 0},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        Project project(c.clips);
        ASSERT_EQ(project.clips.size(), c.clips.size());
        TransitionDuration dialog;
        const bool opened = dialog.Initialize(project.clips[c.first], 30000);
        ASSERT_EQ(opened, c.duration.has_value());
        if (!opened) {
            EXPECT_EQ(dialog.PreviewTimeLine(), nullptr);
            continue;
        }
        EXPECT_EQ(dialog.Duration(), *c.duration);
        EXPECT_EQ(dialog.PairMaximum(), c.pairMaximum);
        // The copies overlap as the clips do, and the project is left as it was.
        EXPECT_EQ(dialog.Overlap().end - dialog.Overlap().begin, *c.duration);
        EXPECT_EQ(project.clips[c.first]->GetEnd(), c.clips[c.first].end);
        EXPECT_EQ(project.clips[c.first + 1]->GetBegin(), c.clips[c.first + 1].begin);
    }
}

TEST(TransitionDurationTest, NoRoomOnEitherSideRefusesToOpen)
{
    // The previous clip ends where the first clip ends: no room before the transition.
    Project before({{0, 10000}, {2000, 10000}, {8000, 20000}});
    // The next clip begins where the second clip begins: no room after it.
    Project after({{0, 10000}, {8000, 20000}, {8000, 20000}});
    TransitionDuration dialog;
    EXPECT_FALSE(dialog.Initialize(before.clips[1], 0));
    EXPECT_FALSE(dialog.Initialize(after.clips[0], 0));
    EXPECT_FALSE(dialog.Initialize(nullptr, 0));
    EXPECT_EQ(dialog.PreviewTimeLine(), nullptr);
}

TEST(TransitionDurationTest, ApplyToAllSwitchesTheSpinMaximum)
{
    Project project({{0, 10000}, {8000, 20000}});
    TransitionDuration dialog;
    ASSERT_TRUE(dialog.Initialize(project.clips[0], 25000));
    EXPECT_TRUE(dialog.ApplyToAllOffered());
    EXPECT_EQ(dialog.SpinMaximum(true), 25000);
    EXPECT_EQ(dialog.SpinMaximum(false), 9999);

    for (int maximum : {0, -5}) {
        SCOPED_TRACE(maximum);
        ASSERT_TRUE(dialog.Initialize(project.clips[0], maximum));
        EXPECT_FALSE(dialog.ApplyToAllOffered());
        EXPECT_EQ(dialog.ApplyToAllMaximum(), 0);
    }
}

TEST(TransitionDurationTest, ALongerDurationStartsTheSecondCopyEarlier)
{
    Project project({{0, 10000}, {8000, 20000}});
    TransitionDuration dialog;
    ASSERT_TRUE(dialog.Initialize(project.clips[0], 0));
    EXPECT_EQ(dialog.Overlap(), (TimeRange{8000, 10000}));
    dialog.SetDuration(5000);
    EXPECT_EQ(dialog.Duration(), 5000);
    EXPECT_EQ(dialog.Overlap(), (TimeRange{5000, 10000}));
    EXPECT_EQ(dialog.Preview(), (TimeRange{0, 17000}));
    dialog.SetDuration(0);
    EXPECT_EQ(dialog.Overlap(), (TimeRange{10000, 10000}));
    EXPECT_EQ(project.clips[1]->GetBegin(), 8000);
}

TEST(TransitionDurationTest, ZoomsAroundTheOverlapWithinThePreview)
{
    struct ZoomCase
    {
        const char* name;
        std::vector<Stretch> clips;
        TimeRange view;
    };
    const ZoomCase cases[] = {
        // 30 s: 1 % is below a second, so a second on each side.
        {"30 s", {{0, 16000}, {14000, 30000}}, {13000, 17000}},
        // 500 s: 5 s on each side.
        {"500 s", {{0, 260000}, {240000, 500000}}, {235000, 265000}},
        // The margins kept within the preview's start and end.
        {"clamped", {{0, 1500}, {500, 1800}}, {0, 1800}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        Project project(c.clips);
        TransitionDuration dialog;
        ASSERT_TRUE(dialog.Initialize(project.clips[0], 0));
        EXPECT_EQ(dialog.ZoomView(), c.view);
    }
}

} // namespace
