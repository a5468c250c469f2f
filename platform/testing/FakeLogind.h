#pragma once
// A stand-in for systemd-logind on a private bus, for tests of the end of the session: a
// dbus-daemon of the test's own, and on it "org.freedesktop.login1" whose Manager's Inhibit hands
// out the write end of a new pipe for each call (its read end tells whether the caller still holds
// it), and which announces PrepareForShutdown and PrepareForSleep. A program started with
// ORBELLE_LOGIND_BUS=Address() takes it for the system's logind. Its calls are answered by the
// test process's event loop (TestSupport::PumpUntil).

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class FakeLogind
{
public:
    FakeLogind();
    ~FakeLogind();
    FakeLogind(const FakeLogind&) = delete;
    FakeLogind& operator=(const FakeLogind&) = delete;

    // False when dbus-daemon did not start or the name could not be taken; Error() says why.
    bool Ready() const;
    const std::string& Error() const;
    // The bus's address, for ORBELLE_LOGIND_BUS.
    const std::string& Address() const;

    // The Inhibit calls so far, each as what, who, why and mode.
    std::vector<std::vector<std::string>> Calls() const;
    // Whether the caller of Inhibit call `index` still holds what it was handed.
    bool Held(size_t index) const;
    // Sends the Manager's signal ("PrepareForShutdown", "PrepareForSleep") with its argument.
    bool Announce(const std::string& signal, bool starting);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace TestSupport
