#pragma once

// The event sink the video files cache connects to its component's _IQivVideoFilesCacheEvents:
// turns the component's progress calls into OnProgress of the cache's dispatcher. Counted like a
// COM object (the count starts at 0; the release that reaches 0 deletes the sink).

#include "timeline/model/IVideoFilesCacheEventsReceiver.h"

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"

#include <atomic>

namespace TimeLineEditing {

class VideoFilesCacheEvents : public IDispatch
{
public:
    // The dispatcher is not owned; null makes every event E_NOTIMPL.
    explicit VideoFilesCacheEvents(IVideoFilesCacheEventsReceiver* dispatcher) : dispatcher_(dispatcher) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    // DISPID 1 OnProgress(item, percent, flag): delivered to the dispatcher; a flag passed by
    // reference gets back what the receivers left in it. Other ids are E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

private:
    virtual ~VideoFilesCacheEvents() = default;

    IVideoFilesCacheEventsReceiver* dispatcher_;
    std::atomic<ULONG> refs_{0};
};

} // namespace TimeLineEditing
