#pragma once

// The progress sink the movie reports to while it is read and written (on the worker thread).

#include <string>

namespace Core::Reelmint {

class EventsMessenger
{
public:
    virtual void SendProgress(int percent) = 0;
    virtual void SetStage(const std::u16string& name) = 0;
    // Called between steps of the build; blocks while the build is paused.
    virtual void Checkpoint() {}

protected:
    ~EventsMessenger() = default;
};

} // namespace Core::Reelmint
