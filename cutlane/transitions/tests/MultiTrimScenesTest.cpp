// The multi-trim dialog's scene editing over its list of ranges: when Split is offered, splits in
// scenes, in gaps and with no scene, Mark out over scenes, merge and delete of the selection, a
// drag below one frame refused, the seek to a scene's end at the file's end, each edit one undo
// step, the list always ordered and without overlaps; the frame duration and the thumbnail's
// drawing request.

#include "cutlane/transitions/MultiTrimScenes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using Range = MultiTrimScenes::Range;

namespace {

// Exercises MultiTrimScenes as a plain list of millisecond ranges, without any video. The tests
// put a list in with SetRanges, which records no undo step, then run a command by cursor position,
// index or selection and compare the whole list with the expected one. Undo and Redo on the
// scenes' own manager show that an edit is one step and that a refused one leaves none. Two free
// functions, for the frame duration and the thumbnail's drawing request, are checked with values
// alone.
std::ostream& operator<<(std::ostream& out, const Range& r)
{
    return out << "[" << r.start << ", " << r.end << "]";
}

// One picture at 25 per second. The limits in the tests lie on either side of it, such as 1039 and
// 1040 for a scene starting at 1000.
constexpr double kFrame = 40.0;

// The third member of each range stays empty, so expected lists are written as bare pairs of start
// and end.
std::vector<Range> Ranges(std::initializer_list<std::pair<int, int>> bounds)
{
    std::vector<Range> out;
    for (auto [start, end] : bounds) {
        out.push_back({start, end, {}});
    }
    return out;
}

// Ranges may touch, as they do after a split, and an empty range passes as well; only a start
// before the previous end fails.
void ExpectOrderedWithoutOverlaps(const std::vector<Range>& ranges)
{
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_LE(ranges[i].start, ranges[i].end) << i;
        if (i > 0) {
            EXPECT_LE(ranges[i - 1].end, ranges[i].start) << i;
        }
    }
}

TEST(MultiTrimScenesTest, FrameDurationFollowsTheRateOr45Ms)
{
    // 1000 / 25 gives 40; a rate of zero or below cannot be divided by and gives the fixed 45.
    EXPECT_DOUBLE_EQ(MultiTrimFrameDuration(25), 40.0);
    EXPECT_DOUBLE_EQ(MultiTrimFrameDuration(0), 45.0);
    EXPECT_DOUBLE_EQ(MultiTrimFrameDuration(-3), 45.0);
}

TEST(MultiTrimScenesTest, SplitIsOfferedAtLeastOneFrameFromEitherEdge)
{
    struct Case
    {
        std::vector<Range> ranges;
        int cursor;
        bool enabled;
    };
    const auto two = Ranges({{1000, 3000}, {5000, 8000}});
    // The distance is measured to the edges of the scene or gap that holds the cursor. In the
    // scene from 1000 to 3000, 2960 leaves 40 and is allowed, 2961 leaves 39 and is not. The gap
    // after 8000 ends at the file's length, so 9960 is the last position there, and an empty list
    // is one gap from 0 to 10000.
    const Case cases[] = {
        {two, 1039, false}, {two, 1040, true},  {two, 2960, true}, {two, 2961, false}, // in a scene
        {two, 3020, false}, {two, 3040, true},  {two, 4960, true}, {two, 4961, false}, // in the gap
        {two, 9960, true},  {two, 9961, false}, {{}, 39, false},   {{}, 40, true},     // after all, none
    };
    for (const Case& c : cases) {
        MultiTrimScenes scenes(10000, kFrame);
        scenes.SetRanges(c.ranges);
        EXPECT_EQ(scenes.SplitEnabled(c.cursor), c.enabled) << "cursor " << c.cursor;
    }
}

TEST(MultiTrimScenesTest, SplitsScenesAndFillsGapsAsOneStepEach)
{
    struct Case
    {
        const char* name;
        std::vector<Range> before;
        int cursor;
        std::vector<Range> after;
    };
    // A split in a gap creates two scenes that fill it from neighbour to neighbour: the gap from
    // 1000 to 5000, cut at 3000, becomes 1000 to 3000 and 3000 to 5000. At the edges of the file,
    // 0 and 10000 stand in for a missing neighbour.
    const Case cases[] = {
        {"in a scene", Ranges({{1000, 3000}}), 2000, Ranges({{1000, 2000}, {2000, 3000}})},
        {"gap after the last", Ranges({{1000, 3000}}), 6000,
         Ranges({{1000, 3000}, {3000, 6000}, {6000, 10000}})},
        {"gap between", Ranges({{0, 1000}, {5000, 6000}}), 3000,
         Ranges({{0, 1000}, {1000, 3000}, {3000, 5000}, {5000, 6000}})},
        {"no scene", {}, 4000, Ranges({{0, 4000}, {4000, 10000}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiTrimScenes scenes(10000, kFrame);
        scenes.SetRanges(c.before);
        scenes.Split(c.cursor);
        EXPECT_EQ(scenes.Ranges(), c.after);
        ExpectOrderedWithoutOverlaps(scenes.Ranges());
        ASSERT_TRUE(scenes.UndoManager().Undo());
        EXPECT_EQ(scenes.Ranges(), c.before);
        // Nothing is left to undo after one Undo, so both new scenes of a filled gap belong to the
        // same step.
        EXPECT_FALSE(scenes.UndoManager().CanUndo());
        ASSERT_TRUE(scenes.UndoManager().Redo());
        EXPECT_EQ(scenes.Ranges(), c.after);
    }
}

TEST(MultiTrimScenesTest, MarkOutReplacesEveryOverlappedSceneInOneStep)
{
    const auto before = Ranges({{0, 1000}, {1000, 2000}, {2000, 3000}, {5000, 6000}});
    MultiTrimScenes scenes(10000, kFrame);
    scenes.SetRanges(before);
    // No mark is pending yet, so Mark out has no start to work from.
    EXPECT_FALSE(scenes.MarkOutEnabled(2500));
    scenes.MarkIn(500);
    EXPECT_EQ(scenes.PendingMark(), 500);
    EXPECT_FALSE(scenes.MarkOutEnabled(539));
    EXPECT_TRUE(scenes.MarkOutEnabled(2500));
    scenes.MarkOut(2500);
    // Scenes that are only partly covered go as a whole and are not trimmed: 0 to 500 and 2500 to
    // 3000 belong to no scene afterwards.
    EXPECT_EQ(scenes.Ranges(), Ranges({{500, 2500}, {5000, 6000}}));
    EXPECT_EQ(scenes.PendingMark(), -1);
    ASSERT_TRUE(scenes.UndoManager().Undo());
    EXPECT_EQ(scenes.Ranges(), before);
    EXPECT_FALSE(scenes.UndoManager().CanUndo());

    // Mark in at the bar's maximum is refused; a second Mark in cancels the mark.
    scenes.MarkIn(10000);
    EXPECT_EQ(scenes.PendingMark(), -1);
    scenes.MarkIn(100);
    scenes.MarkIn(200);
    EXPECT_EQ(scenes.PendingMark(), -1);
}

TEST(MultiTrimScenesTest, MergeAndDeleteWorkOnTheSelectedRun)
{
    const auto before = Ranges({{0, 1000}, {1000, 2000}, {2000, 3000}, {3000, 4000}});
    MultiTrimScenes scenes(10000, kFrame);
    scenes.SetRanges(before);
    scenes.Selection() = {1, 2, 3};
    scenes.MergeSelected();
    EXPECT_EQ(scenes.Ranges(), Ranges({{0, 1000}, {1000, 4000}}));
    ASSERT_TRUE(scenes.UndoManager().Undo());
    EXPECT_EQ(scenes.Ranges(), before);

    // One scene selected: nothing happens and nothing is recorded.
    scenes.Selection() = {2};
    scenes.MergeSelected();
    EXPECT_EQ(scenes.Ranges(), before);
    // The count is 1 and not 0 because the merge undone above is still held for a redo.
    EXPECT_EQ(scenes.UndoManager().GetCount(), 1);

    // Deleting a run with scenes after it forces the selection onto the scene that follows.
    scenes.Selection() = {1, 2};
    // Two scenes leave from index 1, so the one from 3000 to 4000 moves down from index 3 to index
    // 1, the value returned.
    EXPECT_EQ(scenes.DeleteSelected(), 1);
    EXPECT_EQ(scenes.Ranges(), Ranges({{0, 1000}, {3000, 4000}}));
    // Deleting the last scene leaves the cursor to decide.
    scenes.Selection() = {1};
    EXPECT_EQ(scenes.DeleteSelected(), -1);
    EXPECT_EQ(scenes.Ranges(), Ranges({{0, 1000}}));
    ASSERT_TRUE(scenes.UndoManager().Undo());
    ASSERT_TRUE(scenes.UndoManager().Undo());
    EXPECT_EQ(scenes.Ranges(), before);

    scenes.DeleteAll();
    EXPECT_TRUE(scenes.Ranges().empty());
    ASSERT_TRUE(scenes.UndoManager().Undo());
    EXPECT_EQ(scenes.Ranges(), before);
}

TEST(MultiTrimScenesTest, ADragBelowOneFrameIsRefusedAndRecordsNothing)
{
    MultiTrimScenes scenes(10000, kFrame);
    scenes.SetRanges(Ranges({{1000, 3000}, {3000, 5000}}));
    // 1039 - 1000 is 39, one short of a frame; 1040 gives exactly one frame and is accepted.
    EXPECT_FALSE(scenes.Drag(0, 1000, 1039));
    EXPECT_EQ(scenes.Ranges(), Ranges({{1000, 3000}, {3000, 5000}}));
    EXPECT_FALSE(scenes.UndoManager().CanUndo());
    EXPECT_TRUE(scenes.Drag(0, 1000, 1040));
    EXPECT_EQ(scenes.Ranges()[0], (Range{1000, 1040, {}}));
    ASSERT_TRUE(scenes.UndoManager().Undo());
    EXPECT_EQ(scenes.Ranges()[0], (Range{1000, 3000, {}}));
}

TEST(MultiTrimScenesTest, SeekingToTheEndOfASceneAtTheFilesEndShowsItsLastFrame)
{
    MultiTrimScenes scenes(10000, kFrame);
    scenes.SetRanges(Ranges({{1000, 3000}, {6000, 10000}}));
    // Without a selection there is no end to seek to, and the answer is -1.
    EXPECT_EQ(scenes.SeekToSelectionEndTime(10000), -1);
    scenes.Selection() = {0};
    EXPECT_EQ(scenes.SeekToSelectionEndTime(10000), 3000);
    scenes.Selection() = {0, 1};
    // The end of the last selected scene counts. No picture starts at 10000, the file's end, so
    // the position steps back one frame to 9960; the end at 3000 above needs no such step.
    EXPECT_EQ(scenes.SeekToSelectionEndTime(10000), 9960);
}

TEST(MultiTrimScenesTest, ThumbnailsFillTheirCellAndAreCropped)
{
    struct Case
    {
        int width;
        int height;
        const char* placement;
    };
    // The picture is scaled by the larger of the two ratios to a cell of 64 by 48, and the excess
    // is split between both sides. For 1920 by 1080 the height decides: 48 / 1080 makes the width
    // 85, and (64 - 85) / 2 cuts to -10. For 100 by 200 the width decides: the height becomes 128
    // and (48 - 128) / 2 is -40.
    const Case cases[] = {
        {160, 120, "dst-x=\"0\" dst-y=\"0\" dst-width=\"64\" dst-height=\"48\""},
        {1920, 1080, "dst-x=\"-10\" dst-y=\"0\" dst-width=\"85\" dst-height=\"48\""},
        {100, 200, "dst-x=\"0\" dst-y=\"-40\" dst-width=\"64\" dst-height=\"128\""},
    };
    for (const Case& c : cases) {
        const std::string xml = MultiTrimThumbnailTransforms(c.width, c.height);
        EXPECT_NE(xml.find(c.placement), std::string::npos) << xml;
        // Position 0 means that the text begins with this element, not merely that it contains it.
        EXPECT_EQ(xml.find("<transforms><ImagePaint-DrawImageFromFileEx src-metric=\"0\""), 0u);
    }
    EXPECT_TRUE(MultiTrimThumbnailTransforms(0, 48).empty());
}

} // namespace
