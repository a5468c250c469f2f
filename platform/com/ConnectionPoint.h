#pragma once

// One outgoing (event) interface of a server object, embedded as a member of the object that
// offers it, which is its container (see ConnectionPointContainer). AddRef and Release go to the
// container, so the connection point lives exactly as long as its object.
//
// The outgoing interface is a dispinterface (or a dual interface): Advise asks the sink for the
// interface's IID, and for IDispatch when it does not know that IID; Fire calls IDispatch::Invoke
// on every sink with the DISPID and the arguments in DISPPARAMS order (last argument first).
//
// Thread-safety: Advise, Unadvise, EnumConnections and Fire may be called from any thread, also
// from a worker thread of the server while clients connect and disconnect. Fire calls the sinks
// without holding a lock, so a sink may Advise or Unadvise (itself or others) during delivery; a
// sink unadvised during a delivery, by itself or an earlier sink, is not called afterwards (an
// Unadvise from another thread may still cross a call already under way). The caller of Fire
// keeps the container alive for the duration of the call.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchArguments.h"

#include <mutex>
#include <vector>

namespace Com {

class PLATFORM_API ConnectionPoint : public IConnectionPoint
{
public:
    ConnectionPoint(IConnectionPointContainer* container, REFIID events);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
    // Cookies start at 1 and are never reused by this connection point.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

    // Delivers one event to every connected sink. Returns S_OK when every sink accepted it, else
    // the last failing result (the other sinks are still called).
    template <class... Args> HRESULT Fire(DISPID member, const Args&... args)
    {
        DispatchArguments arguments(args...);
        if (FAILED(arguments.Status())) {
            return arguments.Status();
        }
        return FireParams(member, arguments.Params());
    }
    HRESULT FireParams(DISPID member, DISPPARAMS* params);

    const IID& Events() const { return events_; }
    size_t ConnectionCount() const;

private:
    struct Connection
    {
        DWORD cookie;
        ComPtr<IUnknown> sink;      // as given to Advise
        ComPtr<IDispatch> dispatch; // the sink's events interface
    };

    bool IsConnected(DWORD cookie) const;

    IConnectionPointContainer* container_; // the owner; not counted
    IID events_;
    mutable std::mutex mutex_;
    std::vector<Connection> connections_;
    DWORD nextCookie_ = 1;
};

// Client side: connects `sink` to the connection point of `events` on `source` (its
// IConnectionPointContainer), as a client's event sink does.
PLATFORM_API HRESULT Advise(IUnknown* source, REFIID events, IUnknown* sink, DWORD* cookie);
PLATFORM_API HRESULT Unadvise(IUnknown* source, REFIID events, DWORD cookie);

} // namespace Com
