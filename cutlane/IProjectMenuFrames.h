#pragma once

// What the project commands ask of the disc-menu frames (the video-menu frame, the work areas and
// the chapters) when a project is saved, opened or closed. Without them the disc-menu part of a
// project keeps what the file held and no menu is saved, restored or reset.

#include "foundation/xml/XMLNodeWrapper.h"

namespace TimeLineEditing {
class TimeLine;
}

class IProjectMenuFrames
{
public:
    // One update batch of the video-menu and work-areas frames; pairs nest, and the frames
    // refresh when the outermost ends.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // The work areas' disc-menu switch.
    virtual bool IsMenuEnabled() = 0;
    virtual void SetMenuEnabled(bool enabled) = 0;
    // Writes the menu into the project's "VideoMenu" element; false when it could not.
    virtual bool SaveToProject(XML::XMLNodeWrapper videoMenu) = 0;
    // The menu standard from the timeline's output format.
    virtual void SetMenuStandard(TimeLineEditing::TimeLine* timeline) = 0;
    // The menu of the element; the first style preset when the element holds no menu.
    virtual void LoadFromProject(XML::XMLNodeWrapper videoMenu) = 0;
    // Whether the menu has changes that no save has written yet.
    virtual bool GetProjectState() = 0;
    virtual void ApplyDefaultPreset() = 0;
    virtual void ShowFirstPage() = 0;
    // The chapters frame draws its chapter pictures anew.
    virtual void UpdateChapterImages() = 0;

protected:
    ~IProjectMenuFrames() = default;
};
