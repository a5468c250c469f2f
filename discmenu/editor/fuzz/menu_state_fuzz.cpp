// Restores a simple menu from the input as the menu element of a project file and as a
// "MenuState" file: the builder reads the preset path, the chapters per page, the page states,
// the user menu and the style, paginates and rebuilds over a title set of its own, saves the
// result and reads that back again. Every input must end without a crash, a leak or a hang.

#include "discmenu/editor/SimpleMenuBuilder.h"
#include "discmenu/editor/SimpleMenuFactory.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"
#include "timeline/model/Init.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

UnicodeString StateFile()
{
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/menu_state_fuzz.xml";
    return UnicodeString(Platform::Utf8ToUtf16(path).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
    if (!initialised) {
        return 0;
    }
    static TimeLineEditing::Init* const init = new TimeLineEditing::Init;
    (void)init;
    static EditorBase::NodeFactory* const factory = new SimpleMenu::Factory;
    // Eleven chapters: three chapters pages with the built-in layouts.
    static TimeLineEditing::TimeLine* const timeline = [] {
        auto* made = new TimeLineEditing::TimeLine;
        for (int i = 0; i < 11; ++i) {
            made->GetMarkers()->Add()->SetTime(1000.0 * i);
        }
        return made;
    }();
    const UnicodeString text(
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    XML::XMLDocumentWrapper document;
    if (!document.LoadXML(text.c_str())) {
        return 0;
    }
    const UnicodeString file = StateFile();
    {
        SimpleMenu::Builder builder(factory);
        if (!builder.Initialize() || builder.AddTitleSet(timeline) < 0) {
            __builtin_trap();
        }
        if (builder.LoadFromProject(document.GetRootNode(), nullptr)) {
            builder.SetTimeRange(2000, 5000, false);
            builder.SetTimeRange(-1, -1, false);
        }
        if (!builder.SaveToFile(file, nullptr)) {
            __builtin_trap();
        }
    }
    SimpleMenu::Builder again(factory);
    if (!again.Initialize() || again.AddTitleSet(timeline) < 0) {
        __builtin_trap();
    }
    again.LoadFromFile(file);
    return 0;
}
