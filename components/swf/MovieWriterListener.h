#pragma once

// What the writer's owner is told: an event log (kept empty here) and the error notification.

#include <string>

namespace Core::Reelmint {

class MovieWriterListener
{
public:
    virtual void LogEvent(const std::string&) {}
    virtual void OnMovieWriterError(int error) = 0;

protected:
    ~MovieWriterListener() = default;
};

} // namespace Core::Reelmint
