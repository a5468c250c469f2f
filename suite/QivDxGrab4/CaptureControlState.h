#pragma once

// What the capture control and the interfaces it hands out share: the device list, the chosen
// device and its settings, the opened capture graph, the error queue. The control and every
// handed-out interface hold it by shared pointer, so an interface the caller keeps stays safe
// after the control is gone.
//
// Two locks: `mutex` for the settings and the graph (taken by the COM methods; a method may
// open, close or cut the graph while holding it), and `eventsMutex` for what the graph's and the
// watch's threads touch (the error queue, the devices present, the lost flag). The graph's
// threads never take `mutex`, so closing the graph under it cannot deadlock.

#include "suite/QivDxGrab4/AvcTransport.h"
#include "suite/QivDxGrab4/CaptureDeviceTable.h"
#include "suite/QivDxGrab4/CaptureGraph.h"

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace DxCapture {

struct TapeState
{
    LONG status = 2;     // stopped
    double position = 0; // seconds into the tape
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
};

struct ControlState
{
    std::mutex mutex;
    std::vector<CaptureDeviceInfo> devices;
    LONG deviceNum = -1;
    LONG startedNum = -1; // the device the graph has open, -1 none
    LONG outputNum = 0;   // named by deviceOutputNum
    LONG selectedOutput = 0;
    LONG inputNum = 0;
    LONG selectedInput = 0;
    LONG standardChosen = -1;
    LONG standardApplied = -1;
    // The device StopDevice closed last: a standard chosen for it while stopped (and taken by
    // ApplyDeviceSettings) is the one its next start opens.
    std::string stoppedKey;
    // Sound of the started device.
    std::vector<std::pair<std::string, std::string>> soundInputs; // (name, back end id)
    LONG devInputNum = 0;
    LONG devSelected = -1;
    LONG srcInputNum = 0;
    LONG sampleRate = 44100;
    LONG channels = 2;
    LONG appliedRate = 44100;
    LONG appliedChannels = 2;
    bool previewOn = false;
    bool captureOn = false;
    std::u16string captureFileName;
    bool native = true;
    bool useDeinterlace = false;
    bool doNotSyncAudio = false;
    bool resampleAudio = false;
    bool logEnabled = false;
    std::u16string logFolder;
    bool mute = false;
    TapeState tape;
    std::unique_ptr<AvcTransport> avc; // a camcorder's transport on IEEE 1394, opened at first use
    std::unique_ptr<CaptureGraph> graph;
    // The control's window while it is active in place (the graph posts redraws to it).
    std::atomic<HWND> window{nullptr};

    std::mutex eventsMutex;
    std::deque<std::pair<LONG, std::u16string>> errors;
    std::set<std::string> present; // keys of the devices the machine has now
    bool lost = false;             // the started device failed or went away
    // Reads of `operation` still to answer busy (a scripted slow device).
    LONG operationReads = 0;
    // Snapshot: the picture serial at the request, 0 when none was asked for.
    uint64_t snapshotAfter = 0;
    bool snapshotWanted = false;

    // Under `eventsMutex`.
    void QueueErrorLocked(LONG code, const std::u16string& text) { errors.emplace_back(code, text); }
    void QueueError(LONG code, const std::u16string& text)
    {
        std::lock_guard lock(eventsMutex);
        QueueErrorLocked(code, text);
    }
    // Under `mutex`: a scripted slow device answers `operation` busy for a while after a call.
    void BeginOperationLocked()
    {
        const CaptureDeviceInfo* dev = Selected();
        std::lock_guard lock(eventsMutex);
        operationReads = dev ? dev->operationReads : 0;
    }
    // Under `mutex`: the selected device, or null.
    const CaptureDeviceInfo* Selected() const
    {
        return deviceNum >= 0 && deviceNum < LONG(devices.size()) ? &devices[size_t(deviceNum)] : nullptr;
    }
    const CaptureDeviceInfo* Started() const
    {
        return startedNum >= 0 && startedNum < LONG(devices.size()) ? &devices[size_t(startedNum)] : nullptr;
    }
    // Appends a line to the component's log when it is on. Under `mutex`.
    void Log(const std::string& line);
};

// The answer of a property getter: E_POINTER without a place for it, else `*value` set to `fixed`.
template <class T, class V> HRESULT Answer(T* value, V fixed)
{
    if (!value) {
        return E_POINTER;
    }
    *value = fixed;
    return S_OK;
}

// The answer of a property getter that reads the shared state: `*value` set to what `read` gives
// of it, read under `mutex`.
template <class T, class Read> HRESULT AnswerLocked(ControlState& state, T* value, Read read)
{
    if (!value) {
        return E_POINTER;
    }
    std::lock_guard lock(state.mutex);
    *value = read(state);
    return S_OK;
}

} // namespace DxCapture
