#pragma once

// Renders one menu element, or one whole page, frame by frame into an uncompressed 32-bit AVI file
// through the AVI file component, reporting Begin, Progress and End to the events receiver. Runs
// on the preview job thread that owns it, which has initialised COM; the cancel flag (1 cancels)
// is the only shared state it reads, once per frame.
//
// Outcomes: a file that cannot be created is Begin(0) and nothing else; a cancelled job is
// Begin(-1); a job whose frames cannot be drawn or written is End(0); a finished one is End(1).
// Only a finished job replaces the file at its path; after the others the path is as it was (a
// new file never appears, an earlier preview stays), and nothing is ever deleted by path, so a
// path that names a device is never removed.

#include "components/bdmenu/BluRayMenuInterfaces.h"
#include "components/bdmenu/MenuEvents.h"

#include "suite/QivRiffClip3/QivRiffClip3.h"

#include "platform/com/ComPtr.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace BluRayMenu {

class CreatorPreviewFile
{
public:
    CreatorPreviewFile() = default;
    CreatorPreviewFile(const CreatorPreviewFile&) = delete;
    CreatorPreviewFile& operator=(const CreatorPreviewFile&) = delete;
    virtual ~CreatorPreviewFile();

    void SetEvents(IEventsBuildElement* events) { events_ = events; }

    // Opens a new output file of that size and rate; false when any step fails.
    bool CreateFile(const std::u16string& path, double frameRate, int width, int height);
    // The element drawn into 352 x 240 pixels for durationMs at frameRate.
    bool WriteElementPreview(const std::u16string& path, double durationMs, double frameRate, int page,
                             int element, IBluRayMenuElement* object, const std::atomic<int32_t>* cancel);
    // The page rendered at half the menu's width and height.
    bool WritePagePreview(const std::u16string& path, double durationMs, double frameRate,
                          IBluRayMenuImp* menu, int page, const std::atomic<int32_t>* cancel);

    int page = -1;
    int element = -1;
    int width = 352;
    int height = 240;

private:
    enum class Job
    {
        Element,
        Page,
    };
    bool WriteFrames(const std::u16string& path, double durationMs, double frameRate, Job job,
                     IBluRayMenuElement* object, IBluRayMenuImp* menu, const std::atomic<int32_t>* cancel);
    // Closes the output without keeping it: the path stays as it was before the job.
    void Abandon();

    IEventsBuildElement* events_ = nullptr; // not owned
    Com::ComPtr<IQivRiffVideoFile> writer_;
};

} // namespace BluRayMenu
