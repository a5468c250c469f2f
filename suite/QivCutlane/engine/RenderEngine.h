#pragma once

// Renders one render-job document at a time into its destination file, on a worker thread of
// its own. The caller gets progress (whole percent, rising), an error (a code and a text) for
// every failure, which ends the job, and finished when the file is complete. A stopped job
// reports neither. The file is written under a temporary name in the destination's folder and
// takes the destination's name only once it is complete, so a stop or failure never leaves a
// half-written file under that name.
//
// The callbacks run on the worker thread. They may call Stop, Suspend and Resume, but not Start.

#include "suite/QivCutlane/engine/SourceReader.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Qiv {

struct RenderJob;

class RenderEngine
{
public:
    enum ErrorCode : int
    {
        kErrorJobDocument = 1, // the job text is not a readable job document
        kErrorDestination = 2, // no destination, or a file type that cannot be written
        kErrorSource = 3,      // a source file cannot be opened or decoded
        kErrorOutput = 4,      // the output file cannot be created
        kErrorEncoding = 5,    // encoding or writing the output failed
    };

    struct Callbacks
    {
        std::function<void(int percent)> progress;
        std::function<void(int code, const std::u16string& text)> error;
        std::function<void()> finished;
    };

    explicit RenderEngine(Callbacks callbacks);
    ~RenderEngine(); // stops a running job and waits for it
    RenderEngine(const RenderEngine&) = delete;
    RenderEngine& operator=(const RenderEngine&) = delete;

    // Starts rendering the job text. False (nothing started) while a job is running or when
    // called from a callback; everything wrong with the job itself arrives as an error.
    bool Start(const std::u16string& jobXml);
    // Ends the running job (also a suspended one) and waits until its worker is done; the
    // temporary file is removed. No effect when idle.
    void Stop();
    // Pauses between two frames; false when no job runs.
    bool Suspend();
    // Goes on after Suspend; false when no job runs.
    bool Resume();

    // How the following jobs open their media files (see SourceResolver); set while idle.
    void SetSourceResolver(SourceResolver resolve);

    bool IsRunning() const { return running_.load(); }
    bool IsSuspended() const;

private:
    void Run(std::u16string jobXml);
    bool Render(const RenderJob& job, std::u16string& error, int& code);
    bool WaitWhileSuspended();
    void Join();

    Callbacks callbacks_;
    SourceResolver resolve_;
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool suspended_ = false;
};

} // namespace Qiv
