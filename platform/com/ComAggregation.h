#pragma once

// Aggregation: a server object that an outer object can hold as part of itself. When aggregated,
// the object's interfaces delegate QueryInterface, AddRef and Release to the outer (controlling)
// unknown, and the outer holds the object through its own, non-delegating IUnknown, which alone
// counts the object's references. Without an outer it behaves as a ComObject.
//
//   class CThing : public Com::AggregatableObject<IThing> {
//   public:
//       explicit CThing(IUnknown* outer) : AggregatableObject(outer) {}
//   };
//
//   COM_SERVER_CLASSES({&CLSID_Thing, u"Orbelle.Thing", u"Thing object", u"Both",
//                       &Com::CreateObject<CThing>, &Com::CreateAggregatable<CThing>})

#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"

#include <new>

namespace Com {

template <class... Interfaces> class AggregatableObject : public ComObject<Interfaces...>
{
    using Base = ComObject<Interfaces...>;

public:
    explicit AggregatableObject(IUnknown* outer = nullptr) : outer_(outer), inner_(this) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return outer_ ? outer_->QueryInterface(riid, object) : Base::QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return outer_ ? outer_->AddRef() : Base::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return outer_ ? outer_->Release() : Base::Release(); }

    // The unknown the outer object keeps: its QueryInterface answers IUnknown with itself and
    // every other interface as the object does; its count is the object's own.
    IUnknown* NonDelegatingUnknown() { return &inner_; }

protected:
    // The outer unknown, or null when the object stands alone. An object must not keep a counted
    // reference to it (the outer's lifetime already holds the object).
    IUnknown* OuterUnknown() const { return outer_; }

private:
    struct Inner : IUnknown
    {
        explicit Inner(AggregatableObject* self) : self_(self) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
        {
            if (!object) {
                return E_POINTER;
            }
            if (riid == InterfaceIid<IUnknown>::value) {
                *object = static_cast<IUnknown*>(this);
                AddRef();
                return S_OK;
            }
            // The interface found is counted through itself, that is on the outer unknown, as
            // the outer expects of every interface it hands out.
            return self_->Base::QueryInterface(riid, object);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return self_->Base::AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return self_->Base::Release(); }
        AggregatableObject* self_;
    };

    IUnknown* outer_;
    Inner inner_;
};

// The aggregated creation of T (constructed from the outer unknown): the outer must ask for
// IUnknown and receives the non-delegating unknown, otherwise CLASS_E_NOAGGREGATION. Without an
// outer it is CreateObject.
template <class T> HRESULT CreateAggregatable(IUnknown* outer, REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer && riid != InterfaceIid<IUnknown>::value) {
        return CLASS_E_NOAGGREGATION;
    }
    T* p = new (std::nothrow) T(outer);
    if (!p) {
        return E_OUTOFMEMORY;
    }
    if (outer) {
        // The count of 1 the object starts with is the outer's reference.
        *object = p->NonDelegatingUnknown();
        return S_OK;
    }
    HRESULT hr = p->QueryInterface(riid, object);
    p->Release();
    return hr;
}

} // namespace Com
