#pragma once

// The tape transport of a DV camcorder on IEEE 1394, through AV/C commands to its tape
// recorder subunit (libavc1394 over libraw1394): the first node of the first bus that has one.

#include "platform/win/WinTypes.h"

#include <memory>
#include <string>

namespace DxCapture {

class AvcTransport
{
public:
    // Null with a reason when the machine has no IEEE 1394 bus or no tape recorder on it.
    static std::unique_ptr<AvcTransport> Open(std::string& error);
    ~AvcTransport();
    AvcTransport(const AvcTransport&) = delete;
    AvcTransport& operator=(const AvcTransport&) = delete;

    // A command of the DV transport's numbering (QivDvPlay ...); false for one it has not.
    bool Command(LONG code);
    // The transport status in that numbering (0 when the deck tells none).
    LONG Status();
    // A tape is in and the deck answers as a tape recorder (not in camera mode).
    bool Cassette();
    bool TimeCode(ULONG& hour, ULONG& minute, ULONG& second);

private:
    AvcTransport() = default;
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace DxCapture
