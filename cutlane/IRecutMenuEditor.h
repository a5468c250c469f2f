#pragma once

// What the recut progress frame asks of the disc-menu editor after each finished part: build the
// menu into the part's output, limited to the part's stretch of the timeline, and finish a
// Blu-ray output folder. The menu editor lives above the editor shell, so it plugs in through this
// interface; without one no menu is built and output folders are left as the recut wrote them.

#include "platform/vcl/UnicodeString.h"

// The menu editor's events, in the editor's slot order (1 to 8).
class IRecutMenuEditorEventsReceiver
{
public:
    virtual void OnMenuChanged() = 0;
    virtual void OnPageChanged() = 0;
    virtual void OnSelectionChanged() = 0;
    virtual void OnBuildStarted() = 0;
    virtual void OnBuildProgress(int percent) = 0;
    // The three ends of a build: finished, cancelled, failed.
    virtual void OnBuildFinished() = 0;
    virtual void OnBuildCancelled() = 0;
    virtual void OnBuildFailed() = 0;

protected:
    ~IRecutMenuEditorEventsReceiver() = default;
};

class IRecutMenuEditor
{
public:
    // Appends the receiver to the editor's list; false for one already listed.
    virtual bool AddReceiver(IRecutMenuEditorEventsReceiver* receiver) = 0;
    virtual void RemoveReceiver(IRecutMenuEditorEventsReceiver* receiver) = 0;
    // Limits the menu to a stretch of the timeline (begin -1.0: the whole timeline; -1.0, -1.0
    // lifts the limit).
    virtual void SetSourceRange(double begin, double duration, int flags) = 0;
    // Starts building the menu into the output; true when a build started, whose end the editor
    // then reports by one of its three end events.
    virtual bool BuildMenu(const UnicodeString& path) = 0;
    // Finishes a Blu-ray output folder; other outputs are left alone.
    virtual void ClearBluRayFolder(const UnicodeString& path) = 0;

protected:
    ~IRecutMenuEditor() = default;
};
