#pragma once

// The disc-menu frames as the project commands see them: the video menu frame's project load and
// save, change state and default style, with the parts of the work areas and chapters panels
// plugged in through hooks. Update batches nest; the video menu frame rebuilds its page buttons
// when the outermost batch ends. Without a work areas hook the menu switch is kept here (on by
// default) and the menu standard is left as it is; without a chapters hook the frame refreshes
// the chapter images itself.

#include "discmenu/editor/Framevideomenu.h"

#include "cutlane/IProjectMenuFrames.h"

#include <functional>

class TVideoMenuProjectFrames : public IProjectMenuFrames
{
public:
    // What the work areas and chapters panels add; an empty hook does nothing.
    struct Hooks
    {
        std::function<void()> beginUpdate;
        std::function<void()> endUpdate;
        std::function<bool()> isMenuEnabled;
        std::function<void(bool)> setMenuEnabled;
        std::function<void(TimeLineEditing::TimeLine*)> setMenuStandard;
        std::function<void()> updateChapterImages;
    };

    // frame: not owned; it outlives this object.
    explicit TVideoMenuProjectFrames(TFrameVideoMenu* frame, Hooks hooks = {});
    TVideoMenuProjectFrames(const TVideoMenuProjectFrames&) = delete;
    TVideoMenuProjectFrames& operator=(const TVideoMenuProjectFrames&) = delete;
    virtual ~TVideoMenuProjectFrames() = default;

    void BeginUpdate() override;
    void EndUpdate() override;
    bool IsMenuEnabled() override;
    void SetMenuEnabled(bool enabled) override;
    bool SaveToProject(XML::XMLNodeWrapper videoMenu) override;
    void SetMenuStandard(TimeLineEditing::TimeLine* timeline) override;
    void LoadFromProject(XML::XMLNodeWrapper videoMenu) override;
    bool GetProjectState() override;
    void ApplyDefaultPreset() override;
    void ShowFirstPage() override;
    void UpdateChapterImages() override;

    int GetUpdateDepth() const { return depth; }

private:
    TFrameVideoMenu* frame;
    Hooks hooks;
    int depth = 0;
    // The frame's own batch was opened by the outermost BeginUpdate.
    bool frameInBatch = false;
    bool menuEnabled = true;
};
