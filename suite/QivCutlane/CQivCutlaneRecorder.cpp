#include "suite/QivCutlane/CQivCutlaneRecorder.h"

#include "suite/QivCutlane/CQivCutlane.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct Live
{
    std::mutex mutex;
    std::vector<CQivCutlane*> components; // oldest first; not counted
};

Live& LiveComponents()
{
    static Live live;
    return live;
}

std::atomic<bool>& RecordingSwitch()
{
    static std::atomic<bool> on{false};
    return on;
}

} // namespace

HRESULT CQivCutlaneRecorder::SetRecording(BOOL on)
{
    RecordingSwitch() = on != FALSE;
    return S_OK;
}

HRESULT CQivCutlaneRecorder::GetLatest(IQivCutlaneRecording** component)
{
    if (!component) {
        return E_POINTER;
    }
    Live& live = LiveComponents();
    std::lock_guard lock(live.mutex);
    *component = nullptr;
    if (live.components.empty()) {
        return S_FALSE;
    }
    *component = live.components.back();
    (*component)->AddRef();
    return S_OK;
}

HRESULT CQivCutlaneRecorder::GetLiveCount(LONG* count)
{
    if (!count) {
        return E_POINTER;
    }
    Live& live = LiveComponents();
    std::lock_guard lock(live.mutex);
    *count = static_cast<LONG>(live.components.size());
    return S_OK;
}

bool CQivCutlaneRecorder::IsRecording()
{
    return RecordingSwitch();
}

void CQivCutlaneRecorder::Register(CQivCutlane* component)
{
    Live& live = LiveComponents();
    std::lock_guard lock(live.mutex);
    live.components.push_back(component);
}

void CQivCutlaneRecorder::Unregister(CQivCutlane* component)
{
    Live& live = LiveComponents();
    std::lock_guard lock(live.mutex);
    std::erase(live.components, component);
}
