#pragma once

// The recording recut component (see QivCutlane.h). A worker thread, started with the object
// and joined by its destructor, delivers the queued events through the connection point.

#include "suite/QivCutlane/QivCutlane.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "suite/QivCutlane/engine/RenderEngine.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CQivCutlane : public Com::ComObject<Com::DispatchImpl<IQivCutlane>, IQivCutlaneRecording,
                                          Com::ConnectionPointContainer>
{
public:
    CQivCutlane();

    HRESULT STDMETHODCALLTYPE get_Status(LONG* status) override;
    HRESULT STDMETHODCALLTYPE set_VideoFilesCache(IUnknown* cache) override;
    HRESULT STDMETHODCALLTYPE Start(BSTR xml) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Suspend() override;
    HRESULT STDMETHODCALLTYPE Resume() override;

    HRESULT STDMETHODCALLTYPE GetJobCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetJob(LONG index, BSTR* xml) override;
    HRESULT STDMETHODCALLTYPE GetVideoFilesCache(IUnknown** cache) override;
    HRESULT STDMETHODCALLTYPE GetCalls(BSTR* calls) override;
    HRESULT STDMETHODCALLTYPE QueueProgress(LONG percent) override;
    HRESULT STDMETHODCALLTYPE QueueNotify(LONG a, LONG b) override;
    HRESULT STDMETHODCALLTYPE QueueError(LONG code) override;
    HRESULT STDMETHODCALLTYPE QueueFinished() override;
    HRESULT STDMETHODCALLTYPE Flush() override;
    HRESULT STDMETHODCALLTYPE GetWorkerThreadId(DWORD* id) override;

protected:
    ~CQivCutlane() override;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    struct Event
    {
        DISPID id;
        LONG a;
        LONG b;
    };

    HRESULT Queue(Event event);
    void Run();
    void Deliver(const Event& event);

    Com::ConnectionPoint events_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<Event> queue_;
    bool delivering_ = false;
    bool quit_ = false;
    LONG status_ = 0;
    std::vector<std::u16string> jobs_;
    std::u16string calls_;
    Com::ComPtr<IUnknown> cache_;
    DWORD workerId_ = 0;
    std::thread worker_;
    // Renders the jobs outside recording mode; its callbacks only queue events for the worker.
    std::unique_ptr<Qiv::RenderEngine> engine_;
};
