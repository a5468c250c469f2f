#pragma once

// A receiver of the multi-part recut driver's events. Every event arrives on the user-interface
// thread (the driver brings the recut component's events over before it raises its own).

#include "platform/vcl/UnicodeString.h"

class RecutterEx;

class IRecutterExEventsReceiver
{
public:
    virtual ~IRecutterExEventsReceiver() = default;
    // The whole sequence's percentage, 0 to 100.
    virtual void OnProgress(RecutterEx* sender, int percent) = 0;
    // Never raised.
    virtual void OnReserved(RecutterEx* sender, int a, int b) = 0;
    // The recut component's error code as it came.
    virtual void OnError(RecutterEx* sender, int code) = 0;
    // No further part will run.
    virtual void OnAllDone(RecutterEx* sender) = 0;
    // A part's job finished: its destination, its clip's begin (-1.0 for the whole timeline) and
    // its output duration, in milliseconds.
    virtual void OnFileDone(RecutterEx* sender, const UnicodeString& path, double begin, double duration) = 0;
};
