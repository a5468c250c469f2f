#pragma once

// The error-polling thread of the capture engine: asks the capture control for its last error
// every 20 ms under the engine lock and hands each new error to the user-interface thread. An
// error that stays set is handed over once, not at every poll: again only when a poll reads a
// different error or none in between.

#include "suite/QivDxGrab4/TCVideoDxCapture4.h"

#include "platform/vcl/Classes.h"

#include <atomic>
#include <cstdint>
#include <functional>

class TCaptureExecuteThread : public TThread
{
public:
    TCaptureExecuteThread(bool CreateSuspended, TCVideoDxCapture4* Control);

    UnicodeString ErrorText;
    int32_t ErrorCode = 0;
    // Runs on the user-interface thread (synchronised) for each error; ErrorCode and ErrorText
    // stay as read while it runs.
    std::function<void()> OnError;

    // Polls made so far (for callers that wait for the thread to be at work).
    int Polls() const { return polls_.load(); }

protected:
    void Execute() override;

private:
    TCVideoDxCapture4* control_;
    std::atomic<int> polls_{0};
};
