/*
 * Edits a sorted list of scene ranges, in milliseconds, together with a selection, a focused index
 * and a pending mark. The editing commands record the affected scenes in an action, with false
 * before the change and true after it, and pass it to the undo list through Hand. Insert and the
 * gap searches rely on the ranges being ordered by start. The index-based methods at the end
 * change or read the ranges without recording a step. Two free functions supply the frame length,
 * which serves as the shortest allowed piece, and the thumbnail transform.
 */
#include "cutlane/transitions/MultiTrimScenes.h"

#include <algorithm>
#include <cmath>

using UndoFormMultiTrim::BaseMultiTrimAction;

// Milliseconds per frame: 25 frames a second give 40. A rate of zero or below falls back to 45
// instead of dividing by it.
double MultiTrimFrameDuration(double frameRate)
{
    return frameRate > 0 ? 1000.0 / frameRate : 45.0;
}

std::string MultiTrimThumbnailTransforms(int width, int height)
{
    // Both sizes are divisors below, so an empty string is returned when either is not positive.
    if (width <= 0 || height <= 0) {
        return {};
    }
    // The larger factor, so the picture fills the thumbnail and its overhang is cropped.
    const double s = std::max(48.0 / height, 64.0 / width);
    const int w = static_cast<int>(std::floor(width * s));
    const int h = static_cast<int>(std::floor(height * s));
    // Negative when the picture overhangs: 1920 x 1080 scales to a width of 85, so x is -10 and
    // both sides are cropped about equally.
    const int x = (64 - w) / 2;
    const int y = (48 - h) / 2;
    return "<transforms><ImagePaint-DrawImageFromFileEx src-metric=\"0\" src-x=\"0\" src-y=\"0\" "
           "src-width=\"0\" src-height=\"0\" src-colorkey=\"-1\" src-buffer=\"1\" filepath=\"\" "
           "dst-metric=\"0\" "
           "dst-x=\"" +
           std::to_string(x) + "\" dst-y=\"" + std::to_string(y) + "\" dst-width=\"" + std::to_string(w) +
           "\" dst-height=\"" + std::to_string(h) +
           "\" angle=\"0\" alpha=\"255\" cropscale=\"1\" scaletype=\"4353\"></ImagePaint-DrawImageFromFileEx>"
           "</transforms>";
}

MultiTrimScenes::MultiTrimScenes(int maximum, double frameDuration) : maximum_(maximum), frame_(frameDuration)
{
}

void MultiTrimScenes::Reset(int maximum, double frameDuration)
{
    ranges_.clear();
    selection_.clear();
    focused_ = -1;
    mark_ = -1;
    maximum_ = maximum;
    frame_ = frameDuration;
    // The recorded steps refer to scenes by index and mean nothing once the ranges are replaced.
    undo_.Clear();
}

// Both ends count as inside, so a boundary shared by two ranges matches both and the direction
// decides. With [0, 1000] and [1000, 2000], t = 1000 gives 0 going forward and 1 going backward;
// -1 means t lies in a gap.
int MultiTrimScenes::RangeAt(int t, bool forward) const
{
    const int count = static_cast<int>(ranges_.size());
    for (int k = 0; k < count; ++k) {
        const int i = forward ? k : count - 1 - k;
        if (ranges_[i].start <= t && t <= ranges_[i].end) {
            return i;
        }
    }
    return -1;
}

// The end of the last range that starts before t, or 0 when there is none. No early exit: later
// matches overwrite earlier ones, which is right only in sorted order.
int MultiTrimScenes::GapStart(int t) const
{
    int e = 0;
    for (const Range& r : ranges_) {
        if (r.start < t) { // overlaps [minimum, t]
            e = r.end;
        }
    }
    return e;
}

// The start of the first range that ends after t, or the maximum when nothing follows.
int MultiTrimScenes::GapEnd(int t) const
{
    for (const Range& r : ranges_) {
        if (t < r.end) { // overlaps [t, maximum]
            return r.start;
        }
    }
    return maximum_;
}

// Both pieces must last at least one frame. With 40 ms frames, a cursor at 980 in [0, 1000] leaves
// 20 ms and is refused. Split does not repeat this test.
bool MultiTrimScenes::SplitEnabled(int cursor) const
{
    const int m = RangeAt(cursor);
    if (m >= 0) {
        return std::abs(ranges_[m].end - cursor) >= frame_ && std::abs(cursor - ranges_[m].start) >= frame_;
    }
    return std::abs(cursor - GapStart(cursor)) >= frame_ && std::abs(GapEnd(cursor) - cursor) >= frame_;
}

// Goes after ranges with an equal start, and becomes the sole selection and the focus.
void MultiTrimScenes::Insert(Range range)
{
    auto at = std::upper_bound(ranges_.begin(), ranges_.end(), range.start,
                               [](int start, const Range& r) { return start < r.start; });
    const int index = static_cast<int>(at - ranges_.begin());
    ranges_.insert(at, std::move(range));
    selection_ = {index};
    focused_ = index;
}

// Takes over the step: one the undo list does not accept is deleted here, so callers must not use
// it afterwards. The focus has to be final before the call, as it is stored in the step.
void MultiTrimScenes::Hand(BaseMultiTrimAction* step)
{
    step->SetFocusAfter(focused_);
    if (!undo_.AddAction(step)) {
        delete step;
    }
}

void MultiTrimScenes::Split(int cursor)
{
    const int i = RangeAt(cursor);
    auto* step = new BaseMultiTrimAction(this, 0);
    if (i >= 0) {
        step->AddItem(i, false);
        // The second half starts without a thumbnail; the first keeps its own.
        Range second{cursor, ranges_[i].end, {}};
        ranges_[i].end = cursor;
        ranges_.insert(ranges_.begin() + i + 1, second);
        step->AddItem(i, true);
        step->AddItem(i + 1, true);
        selection_ = {i + 1};
        focused_ = i + 1;
    } else {
        // In a gap the cursor makes two scenes that fill it: between [0, 1000] and [3000, 4000], a
        // cursor at 2000 adds [1000, 2000] and [2000, 3000].
        const int e = GapStart(cursor);
        const int d = GapEnd(cursor);
        if (e == d) {
            delete step;
            return;
        }
        Insert({e, cursor, {}});
        step->AddItem(focused_, true);
        Insert({cursor, d, {}});
        step->AddItem(focused_, true);
    }
    Hand(step);
}

// Works as a toggle: with a mark pending, the call only removes it, wherever the cursor is.
void MultiTrimScenes::MarkIn(int cursor)
{
    if (mark_ >= 0) {
        mark_ = -1;
    } else if (cursor < maximum_) {
        mark_ = cursor;
    }
}

bool MultiTrimScenes::MarkOutEnabled(int cursor) const
{
    return mark_ >= 0 && mark_ < cursor && cursor - mark_ >= frame_;
}

void MultiTrimScenes::MarkOut(int cursor)
{
    if (mark_ < 0) {
        return;
    }
    const int s = mark_;
    mark_ = -1;
    auto* step = new BaseMultiTrimAction(this, 0);
    std::vector<int> overlapping;
    for (int i = 0; i < SceneCount(); ++i) {
        // Strict comparisons spare ranges that merely touch the new one. Marking 1000 to 3000
        // removes [500, 1500] whole but keeps [3000, 4000].
        if (ranges_[i].start < cursor && s < ranges_[i].end) {
            overlapping.push_back(i);
            step->AddItem(i, false);
        }
    }
    // Erasing from the back keeps the remaining collected indexes valid.
    for (auto it = overlapping.rbegin(); it != overlapping.rend(); ++it) {
        ranges_.erase(ranges_.begin() + *it);
    }
    Insert({s, cursor, {}});
    // One less than the cursor, because a following range may start exactly at the cursor.
    const int made = RangeAt(cursor - 1);
    if (made >= 0) {
        focused_ = made;
        step->AddItem(made, true);
    }
    Hand(step);
}

void MultiTrimScenes::MergeSelected()
{
    if (selection_.empty()) {
        return;
    }
    std::vector<int> sorted = selection_;
    std::sort(sorted.begin(), sorted.end());
    const int f = sorted.front();
    const int l = sorted.back();
    if (l == f || l >= SceneCount()) {
        return;
    }
    auto* step = new BaseMultiTrimAction(this, 0);
    for (int i : sorted) {
        step->AddItem(i, false);
    }
    // Read before the erase, which removes the range holding it.
    const int end = ranges_[l].end;
    ranges_.erase(ranges_.begin() + f + 1, ranges_.begin() + l + 1);
    ranges_[f].end = end;
    selection_ = {f};
    focused_ = f;
    step->AddItem(f, true);
    Hand(step);
}

int MultiTrimScenes::DeleteSelected()
{
    if (selection_.empty()) {
        return -1;
    }
    std::vector<int> sorted = selection_;
    std::sort(sorted.begin(), sorted.end());
    const int n = static_cast<int>(sorted.size());
    const int c = SceneCount();
    // When scenes remain and the last one is not deleted, the selection moves to the scene that
    // slides into the first freed place: deleting 1 and 2 of five selects index 1, formerly 3.
    // Otherwise the result is -1 and nothing stays selected.
    const int forced = n < c && sorted.front() < c - 1 && sorted.back() < c - 1 ? sorted.front() : -1;
    auto* step = new BaseMultiTrimAction(this, 0);
    for (int i : sorted) {
        step->AddItem(i, false);
    }
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        ranges_.erase(ranges_.begin() + *it);
    }
    selection_.clear();
    if (forced >= 0) {
        selection_ = {forced};
        focused_ = forced;
    } else {
        focused_ = -1;
    }
    Hand(step);
    return forced;
}

void MultiTrimScenes::DeleteAll()
{
    if (ranges_.empty()) {
        return;
    }
    auto* step = new BaseMultiTrimAction(this, 0);
    step->AddAllItems(false);
    Hand(step);
    ranges_.clear();
    selection_.clear();
    focused_ = -1;
}

// Refuses a bad index or a length under one frame before any step is created. The thumbnail is
// left as it was.
bool MultiTrimScenes::Drag(int index, int start, int end)
{
    if (index < 0 || index >= SceneCount() || end - start < frame_) {
        return false;
    }
    auto* step = new BaseMultiTrimAction(this, 1);
    step->AddItem(index, false);
    ranges_[index].start = start;
    ranges_[index].end = end;
    step->AddItem(index, true);
    Hand(step);
    return true;
}

void MultiTrimScenes::DetectScenes(MultiTrimSceneDetect& run, double endOfClip,
                                   const ThumbnailMaker& thumbnail)
{
    auto* step = new BaseMultiTrimAction(this, 0);
    step->AddAllItems(false);
    selection_.clear();
    // The old ranges stay in place until the run returns; then whatever it found replaces them,
    // even after an early stop.
    run.DetectScenes(endOfClip);
    ranges_.clear();
    for (const DetectedScene& scene : run.Scenes()) {
        ranges_.push_back({scene.begin, scene.end,
                           thumbnail && scene.thumbnail ? thumbnail(scene.thumbnail.Get()) : std::string()});
    }
    step->AddAllItems(true);
    Hand(step);
}

int MultiTrimScenes::SeekToSelectionEndTime(int endOfClip) const
{
    if (selection_.empty()) {
        return -1;
    }
    const int i = *std::max_element(selection_.begin(), selection_.end());
    if (i >= static_cast<int>(ranges_.size())) {
        return -1;
    }
    int t = ranges_[i].end;
    // An end within the clip's last frame is moved back by one frame: with 40 ms frames and a clip
    // of 10000, an end of 10000 gives 9960.
    if (t > endOfClip - frame_) {
        t = static_cast<int>(t - frame_);
    }
    return t;
}

bool MultiTrimScenes::SceneRange(int index, int* start, int* end)
{
    if (index < 0 || index >= SceneCount()) {
        return false;
    }
    *start = ranges_[index].start;
    *end = ranges_[index].end;
    return true;
}

std::string MultiTrimScenes::ScenePng(int index)
{
    return index >= 0 && index < SceneCount() ? ranges_[index].png : std::string();
}

void MultiTrimScenes::DeleteScene(int index)
{
    if (index >= 0 && index < SceneCount()) {
        ranges_.erase(ranges_.begin() + index);
    }
}

// An index equal to the count appends. The new range is blank until SetSceneRange and
// SetSceneThumbnail fill it, and the caller answers for the sort order.
void MultiTrimScenes::InsertScene(int index)
{
    if (index >= 0 && index <= SceneCount()) {
        ranges_.insert(ranges_.begin() + index, Range{});
    }
}

void MultiTrimScenes::SetSceneRange(int index, int start, int end)
{
    if (index >= 0 && index < SceneCount() && end >= start) {
        ranges_[index].start = start;
        ranges_[index].end = end;
    }
}

void MultiTrimScenes::SetSceneThumbnail(int index, const std::string& png)
{
    if (index >= 0 && index < SceneCount()) {
        ranges_[index].png = png;
    }
}

// Adds to the existing selection instead of replacing it: start 2 and count 3 append 2, 3 and 4.
void MultiTrimScenes::SelectScenes(int start, int count)
{
    for (int i = start; i < start + count; ++i) {
        selection_.push_back(i);
    }
}
