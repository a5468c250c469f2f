// Reads the input as a help file, as the help viewer does with the file it is started on, and
// looks up every page it names; the input is also taken as the viewer's argument ("<file>::/page").
// A file that loads lists only pages it holds, and the start page is one of them.

#include "platform/helpview/HelpFile.h"
#include "platform/testing/FuzzInputFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = TestSupport::WriteFuzzInput("help_file_fuzz", data, size);
    HelpView::HelpFile file;
    if (file.Load(path)) {
        for (const std::string& name : file.PageNames()) {
            if (!file.Page(name)) {
                std::abort();
            }
        }
        const std::string start = file.StartPage();
        if (!start.empty() && !file.Page(start)) {
            std::abort();
        }
    } else if (!file.PageNames().empty() || !file.Title().empty()) {
        std::abort();
    }
    const HelpView::HelpTarget target =
        HelpView::ParseHelpTarget(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!target.page.empty() && target.page.front() == '/') {
        std::abort();
    }
    return 0;
}
