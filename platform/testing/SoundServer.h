#pragma once

// A private sound server for tests of sound capture, playback and the mixer: PulseAudio with a
// null sink "orbelle_null" (its monitor "orbelle_null.monitor" records what the sink plays), in
// a runtime folder of its own, stopped when the object goes away. Starting it points this
// process's sound back end at it, so it must exist before the first sound call of the process.

#include "platform/testing/ToolRun.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace TestSupport {

class SoundServer
{
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool Running() const { return reason_.empty(); }
    // Why no server runs (for the skip message); empty while it runs.
    const std::string& Reason() const { return reason_; }
    // Runs pactl against this server.
    ToolResult Pactl(const std::vector<std::string>& arguments) const;
    // Runs a tool of the server's clients (pacat, paplay ...) against this server.
    ToolResult Client(const std::vector<std::string>& argv, const ToolOptions& options = {}) const;
    const std::string& ServerAddress() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string folder_;
    std::string address_;
    std::string reason_;
};

} // namespace TestSupport

// Skips the test, naming the reason, when the server did not start.
#define ORBELLE_REQUIRE_SOUND_SERVER(server)                                                                 \
    do {                                                                                                     \
        if (!(server).Running()) {                                                                           \
            GTEST_SKIP() << "no private sound server: " << (server).Reason();                                \
        }                                                                                                    \
    } while (0)
