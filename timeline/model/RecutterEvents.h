#pragma once

// The event sink a recut job connects to its component's _IQivCutlaneEvents. Counted like a COM
// object (the count starts at 0; the release that reaches 0 deletes the sink). The component
// fires on its worker thread, so the sink may be called while its job is being destroyed: the
// job detaches itself (Detach) under the sink's lock before it goes, and an event already under
// way finishes before Detach returns. After Detach, events are dropped.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"

#include <atomic>
#include <mutex>

namespace TimeLineEditing {

class Recutter;

class RecutterEvents : public IDispatch
{
public:
    explicit RecutterEvents(Recutter* job) : job_(job) {}

    // Waits for an event under way, then forgets the job.
    void Detach();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    // DISPID 10 progress (percent), 11 notice (a, b), 20 error (code), 30 finished; the
    // arguments are read as 32-bit integers from DISPPARAMS, whose first entry is the last
    // argument. Answers E_NOTIMPL in every case, also after handling an event.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

private:
    virtual ~RecutterEvents() = default;

    std::mutex mutex_;
    Recutter* job_; // not owned; null once detached
    std::atomic<ULONG> refs_{0};
};

} // namespace TimeLineEditing
