#pragma once

// The preview manager's dispatcher of preview-file job events: holds the jobs' cancel flag and
// one receiver (the preview controller), to which it forwards Begin, Progress and End when set.
// Jobs report from their own threads; the receiver is read and replaced atomically.

#include "components/bdmenu/MenuEvents.h"

#include <atomic>
#include <cstdint>

namespace BluRayMenu {

class CBuildElementDispatch : public IEventsBuildElement
{
public:
    void SetReceiver(IEventsBuildElement* receiver) { receiver_.store(receiver); }

    void Begin(int result, int page, int element) override
    {
        if (IEventsBuildElement* receiver = receiver_.load()) {
            receiver->Begin(result, page, element);
        }
    }
    void Progress(int percent, int page, int element) override
    {
        if (IEventsBuildElement* receiver = receiver_.load()) {
            receiver->Progress(percent, page, element);
        }
    }
    void End(int result, int page, int element) override
    {
        if (IEventsBuildElement* receiver = receiver_.load()) {
            receiver->End(result, page, element);
        }
    }

    // 1 asks running preview jobs to give up; read by each job once per frame.
    std::atomic<int32_t>& CancelFlag() { return cancel_; }

private:
    std::atomic<int32_t> cancel_{0};
    std::atomic<IEventsBuildElement*> receiver_{nullptr};
};

} // namespace BluRayMenu
