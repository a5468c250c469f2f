#pragma once

// The scenes of the multi-trim dialog and its editing commands, without the windows: the ranges
// of the position bar (ordered, milliseconds of the source file) with their thumbnails, the
// list selection, the pending start mark, and the undo steps each command records. The dialog
// shows what this holds; every command is one undo step of the dialog's own undo manager.

#include "cutlane/transitions/MultiTrimSceneDetect.h"
#include "cutlane/transitions/MultiTrimUndo.h"

#include "editor/UndoManager.h"

#include <functional>
#include <string>
#include <vector>

// 1000 / frame rate; 45 ms when the rate is 0 or less.
double MultiTrimFrameDuration(double frameRate);

// The transforms text that draws a W x H picture onto the 64 x 48 thumbnail, scaled to fill it
// and cropped, centred; empty for a size that is not above 0.
std::string MultiTrimThumbnailTransforms(int width, int height);

class MultiTrimScenes : public UndoFormMultiTrim::IMultiTrimScenes
{
public:
    struct Range
    {
        int start = 0;
        int end = 0;
        std::string png; // the thumbnail as a PNG file; empty without one
        bool operator==(const Range&) const = default;
    };

    // A bar over [0, maximum] of a source with the given frame duration.
    MultiTrimScenes(int maximum, double frameDuration);

    // Starts over on another source: no scene, no selection, no pending mark, an empty undo stack.
    void Reset(int maximum, double frameDuration);
    double FrameDuration() const { return frame_; }

    const std::vector<Range>& Ranges() const { return ranges_; }
    void SetRanges(std::vector<Range> ranges) { ranges_ = std::move(ranges); }
    Undo::UndoManager& UndoManager() { return undo_; }
    int Maximum() const { return maximum_; }

    // The first range from index 0 up (forward) or from the last down holding t; -1 for none.
    int RangeAt(int t, bool forward = true) const;
    // Split is offered at the cursor: at least one frame duration from both ends of the scene
    // under it, or from both neighbours of the gap it lies in.
    bool SplitEnabled(int cursor) const;
    // Splits the scene under the cursor, or fills the gap around it with [e, cursor] and
    // [cursor, d]; one undo step.
    void Split(int cursor);
    // Mark in begins a new range at the cursor (refused at the maximum) or cancels the pending one.
    void MarkIn(int cursor);
    int PendingMark() const { return mark_; }
    bool MarkOutEnabled(int cursor) const;
    // Ends the new range at the cursor: every scene overlapping [mark, cursor] makes way for it.
    void MarkOut(int cursor);
    // Joins the selected run of scenes into the first one; one scene selected does nothing.
    void MergeSelected();
    // Deletes the selected scenes; the forced scene (which the cursor selection then takes) is
    // the first deleted index when scenes follow the deleted run, else -1.
    int DeleteSelected();
    void DeleteAll();
    // A drag of range index to [start, end]: false (refused, nothing recorded) when the scene
    // would be shorter than one frame duration.
    bool Drag(int index, int start, int end);
    // Replaces every scene by those the detection run finds (kept also when it is stopped), as
    // one undo step whose undo restores the scenes from before the run. thumbnail, when given,
    // turns the picture that starts a scene into its PNG thumbnail, which the step records.
    using ThumbnailMaker = std::function<std::string(IUnknown* frame)>;
    void DetectScenes(MultiTrimSceneDetect& run, double endOfClip, const ThumbnailMaker& thumbnail = {});
    // Where seeking to the end of the selected scenes lands: the end of the last selected one, one
    // frame duration earlier when that is within a frame of the file's end; -1 without a selection.
    int SeekToSelectionEndTime(int endOfClip) const;

    std::vector<int>& Selection() { return selection_; }
    const std::vector<int>& Selection() const { return selection_; }

    // The undo steps' view of the list.
    int SceneCount() override { return static_cast<int>(ranges_.size()); }
    bool SceneRange(int index, int* start, int* end) override;
    std::string ScenePng(int index) override;
    void DeleteScene(int index) override;
    void InsertScene(int index) override;
    void SetSceneRange(int index, int start, int end) override;
    void SetSceneThumbnail(int index, const std::string& png) override;
    void BeginScenesUpdate() override {}
    void EndScenesUpdate() override {}
    void RenumberScenes() override {}
    int FocusedScene() override { return focused_; }
    void ClearSelection() override { selection_.clear(); }
    void SelectScenes(int start, int count) override;
    void FocusScene(int index) override { focused_ = index; }
    void PositionBarChanged() override {}

private:
    // End of the nearest range before t (0 when none) and start of the nearest after (the maximum).
    int GapStart(int t) const;
    int GapEnd(int t) const;
    void Insert(Range range);
    void Hand(UndoFormMultiTrim::BaseMultiTrimAction* step);

    std::vector<Range> ranges_;
    std::vector<int> selection_;
    int focused_ = -1;
    int mark_ = -1;
    int maximum_;
    double frame_;
    Undo::UndoManager undo_;
};
