/*
 * Keeps the sinks connected to one event interface and delivers events to them. Advise stores a
 * sink and its IDispatch under a cookie, Unadvise removes the entry with that cookie, and
 * FireParams works through a copy of the list so that Invoke runs without mutex_. That mutex
 * guards connections_ and nextCookie_. The free functions Advise and Unadvise reach the same
 * methods from the client side, going from source to container to point.
 */
#include "platform/com/ConnectionPoint.h"

#include "platform/com/ComObject.h"
#include "platform/com/SnapshotEnum.h"

#include <algorithm>

namespace Com {

namespace {

using CEnumConnections = Detail::CSnapshotEnum<IEnumConnections, CONNECTDATA, Detail::HeldConnection>;

} // namespace

// The container is not AddRef'ed: the point is a member of that object, and a counted pointer back
// would keep the object alive forever.
ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID events)
    : container_(container), events_(events)
{
}

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    // The point has its own identity, apart from its container's. Other interfaces of the object
    // are not found here; GetConnectionPointContainer leads back to it.
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef()
{
    return container_->AddRef();
}

ULONG ConnectionPoint::Release()
{
    // This may destroy the object and this point with it, so no member may be touched after the
    // call.
    return container_->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid) {
        return E_POINTER;
    }
    *iid = events_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container) {
        return E_POINTER;
    }
    *container = container_;
    container_->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (cookie) {
        *cookie = 0;
    }
    if (!sink || !cookie) {
        return E_POINTER;
    }
    ComPtr<IDispatch> dispatch;
    // The sink's code runs here before mutex_ is taken, so it may call back into this point.
    if (FAILED(sink->QueryInterface(events_, dispatch.PutVoid())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, dispatch.PutVoid()))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    std::lock_guard lock(mutex_);
    DWORD assigned = nextCookie_++;
    // Nothing checks for duplicates: a sink advised twice has two entries and two cookies,
    // receives each event twice and needs two Unadvise calls.
    connections_.push_back({assigned, ComPtr<IUnknown>(sink), std::move(dispatch)});
    *cookie = assigned;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    Connection gone;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(connections_.begin(), connections_.end(),
                               [&](const Connection& c) { return c.cookie == cookie; });
        if (it == connections_.end()) {
            return CONNECT_E_NOCONNECTION;
        }
        gone = std::move(*it);
        connections_.erase(it);
    }
    // The sink's references go outside the lock: its Release may call back into this point.
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (!connections) {
        return E_POINTER;
    }
    std::vector<Detail::HeldConnection> snapshot;
    {
        // The enumerator gets a copy, so later Advise and Unadvise calls do not disturb a client
        // that is still walking it.
        std::lock_guard lock(mutex_);
        snapshot.reserve(connections_.size());
        for (const Connection& c : connections_) {
            snapshot.emplace_back(c.sink.Get(), c.cookie);
        }
    }
    auto* enumerator = new (std::nothrow) CEnumConnections(std::move(snapshot));
    *connections = enumerator;
    return enumerator ? S_OK : E_OUTOFMEMORY;
}

bool ConnectionPoint::IsConnected(DWORD cookie) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(connections_.begin(), connections_.end(),
                       [&](const Connection& c) { return c.cookie == cookie; });
}

size_t ConnectionPoint::ConnectionCount() const
{
    std::lock_guard lock(mutex_);
    return connections_.size();
}

HRESULT ConnectionPoint::FireParams(DISPID member, DISPPARAMS* params)
{
    // The copied pointers keep each sink's IDispatch alive even if it is unadvised meanwhile. A
    // sink that connects during the delivery is not in the copy and first hears the next event.
    std::vector<std::pair<DWORD, ComPtr<IDispatch>>> targets;
    {
        std::lock_guard lock(mutex_);
        targets.reserve(connections_.size());
        for (const Connection& c : connections_) {
            targets.emplace_back(c.cookie, c.dispatch);
        }
    }
    HRESULT result = S_OK;
    for (auto& [cookie, dispatch] : targets) {
        // Takes and releases mutex_ anew for each sink. If sink 1 of 1, 2 and 3 unadvises 2, the
        // lookup of cookie 2 fails and 3 is called next.
        if (!IsConnected(cookie)) {
            continue; // unadvised by an earlier sink of this delivery
        }
        HRESULT hr = InvokeWithParams(dispatch.Get(), member, DISPATCH_METHOD, params, nullptr);
        if (FAILED(hr)) {
            result = hr;
        }
    }
    return result;
}

// Failures before the point is reached leave *cookie untouched; only the point's own Advise resets
// it. Keep the cookie together with source and events, since Unadvise needs all three.
HRESULT Advise(IUnknown* source, REFIID events, IUnknown* sink, DWORD* cookie)
{
    if (!source) {
        return E_POINTER;
    }
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(events, point.Put());
    if (FAILED(hr)) {
        return hr;
    }
    return point->Advise(sink, cookie);
}

HRESULT Unadvise(IUnknown* source, REFIID events, DWORD cookie)
{
    if (!source) {
        return E_POINTER;
    }
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    if (FAILED(hr)) {
        return hr;
    }
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(events, point.Put());
    if (FAILED(hr)) {
        return hr;
    }
    return point->Unadvise(cookie);
}

} // namespace Com
