// Reads the input (UTF-8) as a recut job document, as the recut component does with the job it
// is started on. Any input must give a job or a reason, never a crash, a hang or a leak.

#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string xml =
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    Qiv::RenderJob job;
    std::u16string error;
    if (!Qiv::ReadRenderJob(xml, job, error)) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    (void)job.DurationMs();
    return 0;
}
