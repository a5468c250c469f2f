// Parses the input (UTF-8) as an XML command of the image-processing component, as SetXml does
// with each command its callers send. Any input gives a command or none; a command's sizes are
// usable and its chain holds only loads and resizes.

#include "suite/QivPictureLab3/ImageCommandParser.h"

#include "platform/win/WinString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(const ImageCommand& command, int depth)
{
    if (command.kind == ImageCommand::Resize && (command.width <= 0 || command.height <= 0)) {
        std::abort();
    }
    if (command.kind == ImageCommand::Chain) {
        if (depth > 0) {
            std::abort();
        }
        for (const ImageCommand& step : command.steps) {
            if (step.kind != ImageCommand::LoadImage && step.kind != ImageCommand::Resize) {
                std::abort();
            }
            Check(step, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string xml =
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const std::optional<ImageCommand> command = ParseImageCommand(xml)) {
        Check(*command, 0);
    }
    return 0;
}
