/*
 * Gives a format class its shared COM methods by forwarding them to one FormatCore member, which
 * holds the properties and the named options. A derived class passes in its class information and
 * property set and adds its own getters and putters. State() exposes the same core to the rest of
 * the component through IQivFormatState.
 */
#pragma once

// The COM object behind every format class: the IQivMediaFormat methods over a FormatCore.
// `Interface` is the class's most derived interface; `Bases` are the interfaces it derives
// from, which QueryInterface answers too.

#include "suite/QivEncodeProfiles3/FormatCore.h"
#include "suite/QivEncodeProfiles3/IQivFormatState.h"
#include "suite/QivEncodeProfiles3/QivDispatchObject.h"

namespace Qiv {

template <class Interface, class... Bases>
class MediaFormatObject : public DispatchObject<Interface, IQivFormatState>
{
public:
    HRESULT STDMETHODCALLTYPE get_MediaType(LONG* pVal) override
    {
        if (!pVal) {
            return E_POINTER;
        }
        *pVal = core_.Class().mediaType;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDuplicate(IUnknown** copy) override { return core_.Duplicate(copy); }
    HRESULT STDMETHODCALLTYPE SetDefaultProperties() override
    {
        // Resets the declared properties only; options held by Params() are not touched by this
        // call.
        core_.Properties().SetDefaults();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPropertiesByFormat(IUnknown* format) override
    {
        return core_.TakeOver(format);
    }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override
    {
        return core_.Params().Set(name, value);
    }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override
    {
        return core_.Params().Get(name, value);
    }

    FormatCore& State() override { return core_; }

protected:
    MediaFormatObject(const FormatClassInfo& info, PropertySet properties)
        : core_(info, std::move(properties))
    {
    }

    // Tests riid against each interface in Bases, keeps the first match and returns null when none
    // fits or Bases is empty. The cast goes through Interface because IUnknown is also reachable
    // through IQivFormatState, which would make a direct cast to a shared base ambiguous. No
    // reference is added here.
    void* FindInterface(REFIID riid) override
    {
        void* found = nullptr;
        ((found = found ? found
                        : (riid == Com::InterfaceIid<Bases>::value
                               ? static_cast<Bases*>(static_cast<Interface*>(this))
                               : nullptr)),
         ...);
        return found;
    }

    FormatCore core_;
};

} // namespace Qiv
