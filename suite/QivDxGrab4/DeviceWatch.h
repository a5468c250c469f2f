#pragma once

// Watches for capture devices coming and going: udev's video4linux and firewire events, and the
// scripted device table's file when one is in use. `changed` runs on the watch's own thread
// whenever the machine's devices may have changed; the owner enumerates again and compares.

#include <functional>
#include <memory>

namespace DxCapture {

class DeviceWatch
{
public:
    explicit DeviceWatch(std::function<void()> changed);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace DxCapture
