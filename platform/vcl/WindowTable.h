#pragma once

// The window table behind WinUser.h, for the class library's controls (platform-internal).

#include "platform/vcl/Messages.h"
#include "platform/win/WinTypes.h"

#include <functional>

namespace Platform {

// Runs a handler entered from the event loop (an event, a window message, a timer): an exception
// goes to the application's HandleException (OnException, else ShowException) instead of
// unwinding through Qt or being lost.
PLATFORM_API void GuardEvent(const std::function<void()>& handler);

// Whether Application->OnMessage (and the TApplicationEvents components) took a message before
// it is dispatched; set by the application object.
using MessageFilter = bool (*)(MSG& message);
PLATFORM_API void SetMessageFilter(MessageFilter filter);
PLATFORM_API bool FilterMessage(HWND handle, const TMessage& message);

// Runs on the thread that allocated the window; returns the message's result.
using WindowHandler = std::function<void(TMessage& Message)>;

enum class WindowKind
{
    Child,    // a control inside a form: reached by its handle only
    TopLevel, // a message-only window: also reached by HWND_BROADCAST
    Form,     // a form's window: a top-level window that also tells WaitForInputIdle in the
              // process that started this one that a window exists
};

// A new handle owned by the calling thread; messages reach handler on that thread's event loop.
PLATFORM_API HWND AllocateWindow(WindowHandler handler, WindowKind kind);
// Pending messages of the handle are dropped; the handle stays unused until the counter wraps.
PLATFORM_API void ReleaseWindow(HWND handle);
// Runs the messages other threads sent (SendMessage) to the calling thread's windows and wait
// for; a thread that blocks waiting for another calls it, as Windows does in such waits.
PLATFORM_API void DeliverSentMessages();
// Starts receiving messages from other processes (on the user-interface thread; idempotent).
// The application object calls it when it is created.
PLATFORM_API void StartWindowMessages();

} // namespace Platform
