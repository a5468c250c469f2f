#pragma once

// The one dispatcher of the model's global events, made and freed by the global initialisation.

#include "timeline/model/EventsDispatcher.h"
#include "timeline/model/IGlobalEventsReceiver.h"

namespace TimeLineEditing {

class GlobalEventsDispatcher : public EventsDispatcher<IGlobalEventsReceiver>, public IGlobalEventsReceiver
{
public:
    void OnResolveSourceFile(BSTR* fileName, const std::type_info& sourceType) override;
};

// Null outside the lifetime of the global initialisation (Init).
extern GlobalEventsDispatcher* gGlobalEventsDispatcher;

} // namespace TimeLineEditing
