#pragma once

// What the main window asks of its disc-menu frames (the menu presets, the menu editor, the work
// areas and the chapters). The window works without them: then these calls are not made. The
// frames' own events reach the window through its OnMenuChapterChosen, OnChaptersMenuBusy,
// OnChapterSelectionChange, OnChapterChange and OnDiscMenuSwitch.

#include "platform/vcl/UnicodeString.h"

class IRecutMenuEditor;
class TPanel;
class TWinControl;

namespace TimeLineEditing {
class TimeLine;
}
namespace Undo {
class UndoManager;
}

// The window's panels the frames are placed in.
struct DiscMenuPanels
{
    TPanel* presets = nullptr;   // the menu styles
    TPanel* preview = nullptr;   // the menu preview
    TPanel* workAreas = nullptr; // the menu's work areas
    TPanel* chapters = nullptr;  // the chapters frame
};

class IDiscMenuFrames
{
public:
    // The video format index of the disc-menu project (held by the menu editor's builder).
    virtual void SetMenuVideoFormat(int index) = 0;
    // Places the frames and binds them: the presets gallery initialised (a chosen preset stops the
    // menu preview and applies the style), inside one menu change the menu editor initialised with
    // the gallery and the timeline (its menu standard taken from it), the work areas bound to the
    // menu editor, and the chapters frame attached to the timeline and the undo manager with its
    // controls panel hidden. The frames may put off what the first paint does not show until a
    // call needs it or CompleteSetUp.
    virtual void SetUp(const DiscMenuPanels& panels, TimeLineEditing::TimeLine* timeline,
                       Undo::UndoManager* undo) = 0;
    // The presets gallery: emptied, a folder of presets loaded, a preset selected.
    virtual void ClearPresets() = 0;
    virtual void LoadPresetFolder(const UnicodeString& folder) = 0;
    virtual void SelectPreset(int index) = 0;
    // The menu editor.
    virtual void StopMenuPreview() = 0;
    virtual bool IsMenuBusy() = 0;
    virtual void BeginMenuChange() = 0;
    virtual void EndMenuChange() = 0;
    // Whether the work areas report the disc menu on.
    virtual bool IsMenuEnabled() = 0;
    // The chapters frame: the cursor time, its chapters, its selection (-1 none) and its remove
    // command.
    virtual void SetChaptersCurrentTime(double time) = 0;
    virtual int ChapterCount() = 0;
    virtual int SelectedChapter() = 0;
    virtual bool CanRemoveChapter() = 0;
    virtual void RemoveChapter() = 0;
    // When the window goes: the chapters frame leaves the timeline's events and the presets
    // gallery its preset collection.
    virtual void DetachFrames() = 0;
    // The editing commands' calls. The work areas' disc-menu switch (its event then reaches
    // OnDiscMenuSwitch).
    virtual void SetMenuEnabled(bool) {}
    // A file put into work area 0, 1 or 2, and the menu's background music.
    virtual void SetWorkAreaFile(int, const UnicodeString&) {}
    virtual void SetBackgroundMusic(const UnicodeString&) {}
    // The style preset stored at the path applied by the menu editor's builder, with the work
    // areas and the menu viewer holding their redraws meanwhile.
    virtual void ApplyMenuStyle(const UnicodeString&) {}
    // The controls files are dropped on: work areas 0 to 2, then the background-music field;
    // null for none.
    virtual TWinControl* DropTarget(int) { return nullptr; }
    // The menu editor the output dialog builds the disc menu with; null for none.
    virtual IRecutMenuEditor* MenuEditor() { return nullptr; }
    // Once the window shows: the menu preview gets the program's video and image files caches,
    // whose components load the media libraries (made now if they were not).
    virtual void ShareFilesCaches() {}
    // Once the window has painted (its start timer): whatever of SetUp the frames put off until
    // a call needed it runs now.
    virtual void CompleteSetUp() {}

protected:
    ~IDiscMenuFrames() = default;
};
