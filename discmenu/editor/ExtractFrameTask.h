#pragma once

// A background task that takes one picture of a timeline's source description at a time and
// scales it down into a square box (a chapter's thumbnail). It runs on the task processor's
// worker thread, which has COM initialised; the consumer takes the frame once the processor
// reports the task done. A shared source is used only between its shell's Lock and Unlock, so
// several tasks can share one opened source one after another; the global files caches are
// handed to a source of the task's own each under the cache's own lock.

#include "discmenu/editor/InterfaceSafeShell.h"
#include "discmenu/model/TaskList.h"

#include "platform/com/ComInterfaces.h"
#include "platform/vcl/UnicodeString.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

namespace MenuBase {

class ExtractFrameTask : public Tasks::Task
{
public:
    using SharedSource = EditorBase::InterfaceSafeShell<IQivXMLVideoSource>;

    // time: milliseconds of the source's time (a negative time reads no frame); thumbnailSize:
    // the side of the box, below 1 for no scaling.
    ExtractFrameTask(double time, int thumbnailSize, const UnicodeString& sourceXml);
    // Takes a reference of the shell (null allowed); sourceXml may be empty to use the source as
    // it was last loaded.
    ExtractFrameTask(double time, int thumbnailSize, SharedSource* sharedSource,
                     const UnicodeString& sourceXml);

    // True when a frame was produced (scaled, or as read when only the scaling failed).
    bool Execute() override;

    // The frame of QivFrameKit3, without a reference of its own; null until the task produced one.
    IUnknown* GetFrame() const { return frame; }
    double GetTime() const { return time; }
    int GetThumbnailSize() const { return thumbnailSize; }
    const UnicodeString& GetSourceXml() const { return sourceXml; }
    SharedSource* GetSharedSource() const { return sharedSource; }

protected:
    // Releases the frame and the reference of the shell.
    ~ExtractFrameTask() override;

private:
    // Reads the frame at time from the source, loading sourceXml first when it is not empty.
    void ReadFrame(IQivXMLVideoSource* source);
    void ScaleFrame();

    double time;
    UnicodeString sourceXml;
    IUnknown* frame = nullptr;
    int thumbnailSize;
    SharedSource* sharedSource = nullptr;
};

} // namespace MenuBase
