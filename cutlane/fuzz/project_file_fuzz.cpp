// Opens the input as a project file the way the window does: the summary alone (as the recent
// list reads it) and then the whole file into a timeline, with the stored clip pictures decoded
// and handed to a thumbnail store, the disc-menu part and the media library taken over. Every
// input must end without a crash, a leak or a hang. (Saving is left out: its durable write with
// fsync would make every run a hundred times slower; the tests save and reopen.)

#include "cutlane/ProjectInfo.h"

#include "editor/TimeLineFrames.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "timeline/model/Init.h"
#include "timeline/model/TimeLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

// The font library's caches, filled when the class library first sets up its fonts, live until
// the process ends; the leak check at exit is not about them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        (void)Application;
        return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }();
    static TimeLineEditing::Init init;
    static TimeLineFrames frames;
    static const std::string folder = [] {
        const char* temp = std::getenv("TMPDIR");
        std::string made = std::string(temp ? temp : "/tmp") + "/project-fuzz-" + std::to_string(getpid());
        ForceDirectories(UnicodeString(made));
        return made;
    }();
    if (!initialised || size > (1u << 20)) {
        return 0;
    }
    const std::string file = folder + "/input.ctp";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    TimeLineEditing::TimeLine timeline;
    {
        KE::ProjectInfo summary;
        summary.SetPath(UnicodeString(file));
        summary.Load(static_cast<TFrameEditor*>(nullptr), true);
        summary.LoadFrom(&timeline, &frames, UnicodeString(file), true);
    }
    KE::ProjectInfo project;
    project.SetPath(UnicodeString(file));
    if (project.LoadFrom(&timeline, &frames, UnicodeString(file), false)) {
        // What a following save would take over.
        project.GetMediaLibrary();
        project.GetVideoMenu()->Reset(false);
    }
    KE::ProjectInfo::ForgetPictures(&timeline, &frames);
    return 0;
}
