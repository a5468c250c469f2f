#pragma once

// Capstow's main window while a capture runs: what it does with each code of the scheduler (the
// capturing information with the disk chart, the stop when the drive is nearly full, the stops
// by time and size and the splits into numbered files), the final action after a stop the
// scheduler caused (shutting down or sleeping, asked first with a countdown), the restart of the
// scheduler's clock when a camcorder's tape moves again, and the disk chart with its legend,
// made at the first capture start.
//
// The window reaches these through CapstowMainFormHooks; InstallCapstowSchedulerHooks sets them.
// User-interface thread only.

#include "capstow/CapstowMainFormHooks.h"
#include "capture/Scheduler.h"

#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <functional>

class TCapstowMainForm;

// Where the scheduler's step reads the drive's space; without a function the drive itself
// answers. Tests put their own in.
struct CapstowSchedulerSeams
{
    std::function<int64_t(const UnicodeString& drive)> DiskFreeBytes;
    std::function<int64_t(const UnicodeString& drive)> DiskTotalBytes;
};

CapstowSchedulerSeams& GetCapstowSchedulerSeams();

namespace CapstowScheduler {

// Colours of the disk display and the space below which the capture stops or shows the low
// colour.
inline constexpr uint32_t kFreeSpaceColor = 0xFF65CF53;
inline constexpr uint32_t kLowFreeSpaceColor = 0xFFEC6E30;
inline constexpr uint32_t kUsedSpaceColor = 0xFF5C8AD8;
inline constexpr int64_t kStopFreeBytes = 52428800;
inline constexpr int64_t kLowFreeBytes = 209715200;

// The scheduler's operation callback; raises a split's error again after the capture stopped.
void SchedulerOperateMessage(TCapstowMainForm& form, TSchedulerOperationType operation);
// After a stop the scheduler caused: the question of the chosen final action, and the action.
void RunFinalAction(TCapstowMainForm& form);
// The tape's time code moved after a restart: the current file's clock counts from one second.
void RestartSchedulerClock(TCapstowMainForm& form);
// The disk chart in PanelForChart and the legend swatches, once.
void MakeDiskChart(TCapstowMainForm& form);
// The drive part of a file's path: the server and share of a network path, else the mount point
// that holds an absolute path; empty for a relative path.
UnicodeString DriveOf(const UnicodeString& file);

} // namespace CapstowScheduler

// Sets the hooks of the scheduler's operations, the final action and the clock restart.
void InstallCapstowSchedulerHooks(CapstowMainFormHooks& hooks);
