#pragma once

// TApplicationEvents: a component that receives the application's events (exceptions escaping
// event handlers, messages before they are dispatched). Several may exist; each event goes to
// them newest first, until one calls CancelDispatch.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

class PLATFORM_API TApplicationEvents : public TComponent
{
public:
    explicit TApplicationEvents(TComponent* AOwner);
    ~TApplicationEvents() override;
    // The event in progress goes to no further TApplicationEvents.
    void CancelDispatch() { cancelled_ = true; }

    TExceptionEvent OnException;
    TMessageEvent OnMessage;

private:
    friend struct ApplicationEventsAccess;
    bool cancelled_ = false;
};

namespace Platform {
// What the application object asks of the TApplicationEvents components: whether one of them
// has a handler for exceptions (and ran it), and whether one took the message.
bool ApplicationEventsException(TObject* Sender, Exception* E);
bool ApplicationEventsMessage(MSG& Msg);
} // namespace Platform
