// Watches for capture devices coming and going.

#include "suite/QivDxGrab4/DeviceWatch.h"

#include "suite/QivDxGrab4/CaptureDeviceTable.h"

#include <libudev.h>

#include <atomic>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace DxCapture {

struct DeviceWatch::State
{
    std::function<void()> changed;
    std::atomic<bool> stop{false};
    std::thread thread;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::string table;
    struct timespec tableTime
    {
    };
    off_t tableSize = -1;

    // Compares the file's size and modification time with those of the previous call and stores
    // the new ones, so one replacement is reported once.
    bool TableChanged()
    {
        struct stat st
        {
        };
        // -2 marks a file that stat can't reach. It equals neither a real size nor the initial -1,
        // so deleting a 120-byte table differs once (120 to -2) and then stays equal until a file
        // is back.
        off_t size = -2;
        struct timespec time
        {
        };
        if (stat(table.c_str(), &st) == 0) {
            size = st.st_size;
            time = st.st_mtim;
        }
        bool differs =
            size != tableSize || time.tv_sec != tableTime.tv_sec || time.tv_nsec != tableTime.tv_nsec;
        tableSize = size;
        tableTime = time;
        return differs;
    }

    void Run()
    {
        int fd = monitor ? udev_monitor_get_fd(monitor) : -1;
        while (!stop) {
            bool fire = false;
            if (fd >= 0) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
                    // Empties the queue, so a burst of events ends in a single callback.
                    while (udev_device* dev = udev_monitor_receive_device(monitor)) {
                        udev_device_unref(dev);
                        fire = true;
                    }
                }
            } else {
                // With no descriptor to wait on, this poll is a plain 100 ms sleep that keeps the
                // loop from spinning.
                pollfd none{-1, 0, 0};
                poll(&none, 0, 100);
            }
            if (!table.empty() && TableChanged()) {
                fire = true;
            }
            if (fire && !stop && changed) {
                changed();
            }
        }
    }
};

DeviceWatch::DeviceWatch(std::function<void()> changed) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.changed = std::move(changed);
    s.table = DeviceTablePath();
    if (!s.table.empty()) {
        // Takes the table's present state as the baseline; otherwise the initial size of -1 would
        // make the thread report a change at once.
        s.TableChanged();
    } else if ((s.context = udev_new())) {
        // Without udev (a container, say) arrivals are seen only at the next detection.
        s.monitor = udev_monitor_new_from_netlink(s.context, "udev");
        if (s.monitor) {
            udev_monitor_filter_add_match_subsystem_devtype(s.monitor, "video4linux", nullptr);
            udev_monitor_filter_add_match_subsystem_devtype(s.monitor, "firewire", nullptr);
            if (udev_monitor_enable_receiving(s.monitor) < 0) {
                udev_monitor_unref(s.monitor);
                s.monitor = nullptr;
            }
        }
    }
    // Started last, because Run reads the callback, path and monitor without a lock.
    s.thread = std::thread([&s] { s.Run(); });
}

DeviceWatch::~DeviceWatch()
{
    State& s = *state_;
    // The thread uses the monitor, so it is joined before the unref calls below. The join also
    // waits for a callback in progress: never destroy the watch from inside `changed`, or while
    // holding a lock it needs.
    s.stop = true;
    if (s.thread.joinable()) {
        s.thread.join();
    }
    if (s.monitor) {
        udev_monitor_unref(s.monitor);
    }
    if (s.context) {
        udev_unref(s.context);
    }
}

} // namespace DxCapture
