/*
 * Keeps the state around a build, namely the serializer's mode and the compiler's folder and
 * running flag, while derived classes do the work through StartBuild, RequestStop and
 * RequestPause.
 */
#include "discmenu/model/MenuCompiler.h"

namespace MenuBase {

MenuSerializer::MenuSerializer() : events(std::make_unique<MenuSerializerEventsDispatcher>()) {}

MenuSerializer::~MenuSerializer() = default;

void MenuSerializer::SetMode(int value)
{
    if (value == mode) {
        return;
    }
    mode = value;
    if (events) {
        events->OnSerializerStateChanged(this);
    }
}

MenuCompiler::MenuCompiler() : events(std::make_unique<EventsDispatcher>()) {}

MenuCompiler::~MenuCompiler() = default;

void MenuCompiler::Reset()
{
    outputFolder = UnicodeString();
    running = false;
}

bool MenuCompiler::Build(MenuProject* project, const UnicodeString& folder)
{
    // During StartBuild the running flag is still false and the folder still the previous one; a
    // failed start changes neither.
    if (running || !StartBuild(project, folder)) {
        return false;
    }
    outputFolder = folder;
    running = true;
    return true;
}

void MenuCompiler::Stop()
{
    if (!running) {
        return;
    }
    RequestStop();
    outputFolder = UnicodeString();
    running = false;
}

void MenuCompiler::Pause()
{
    if (running) {
        RequestPause();
    }
}

} // namespace MenuBase
