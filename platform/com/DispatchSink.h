#pragma once

// A client's event sink for a dispinterface: answers QueryInterface for IUnknown, IDispatch and
// the events' IID, and hands every Invoke to a handler. Events arrive on the thread that fires
// them (a server's worker thread, say); the handler takes care of getting them where they belong.
//
//   auto sink = Com::DispatchSink::Create(DIID_IThingEvents,
//       [&](DISPID id, const DISPPARAMS& params) { ...; return S_OK; });
//   Com::Advise(thing.Get(), DIID_IThingEvents, sink.Get(), &cookie);

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <functional>
#include <utility>

namespace Com {

class DispatchSink : public ComObject<DispatchImpl<IDispatch>>
{
public:
    using Handler = std::function<HRESULT(DISPID member, const DISPPARAMS& params)>;

    static ComPtr<DispatchSink> Create(REFIID events, Handler handler)
    {
        return ComPtr<DispatchSink>::Adopt(new DispatchSink(events, std::move(handler)));
    }

protected:
    DispatchSink(REFIID events, Handler handler) : events_(events), handler_(std::move(handler)) {}

    void* FindInterface(REFIID riid) override
    {
        return riid == events_ ? static_cast<IDispatch*>(this) : nullptr;
    }
    HRESULT OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT*, UINT*) override
    {
        return handler_ ? handler_(member, params) : S_OK;
    }

private:
    IID events_;
    Handler handler_;
};

} // namespace Com
