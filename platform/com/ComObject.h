#pragma once

// The base of the objects a server implements: reference counting (thread-safe) and
// QueryInterface over the listed interfaces. IUnknown is answered with the first interface;
// IDispatch with the first listed interface derived from it. A derived class adds further
// interfaces (the bases of a listed interface, say) by overriding FindInterface.
//
//   class CThing : public Com::ComObject<IThing, IConnectionPointContainer> { ... };
//   IThing* thing = new CThing();   // count 1, owned by the caller

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComServer.h"

#include <atomic>
#include <tuple>
#include <type_traits>

namespace Com {

template <class... Interfaces> class ComObject : public Interfaces...
{
    static_assert(sizeof...(Interfaces) > 0);
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

public:
    ComObject() { ServerLock::ObjectCreated(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        void* found = nullptr;
        if (riid == InterfaceIid<IUnknown>::value) {
            found = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (riid == InterfaceIid<IDispatch>::value) {
            found = FindDispatch<Interfaces...>();
        }
        if (!found) {
            ((found = found ? found
                            : (riid == InterfaceIid<Interfaces>::value ? static_cast<Interfaces*>(this)
                                                                       : nullptr)),
             ...);
        }
        if (!found) {
            found = FindInterface(riid);
        }
        if (!found) {
            return E_NOINTERFACE;
        }
        AddRef();
        *object = found;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~ComObject() { ServerLock::ObjectDestroyed(); }
    // Further interfaces; the returned pointer must be of the interface riid names. No AddRef.
    virtual void* FindInterface(REFIID) { return nullptr; }

private:
    template <class I, class... Rest> void* FindDispatch()
    {
        if constexpr (std::is_base_of_v<IDispatch, I>) {
            return static_cast<IDispatch*>(static_cast<I*>(this));
        } else if constexpr (sizeof...(Rest) > 0) {
            return FindDispatch<Rest...>();
        } else {
            return nullptr;
        }
    }

    std::atomic<ULONG> refs_{1};
};

} // namespace Com
