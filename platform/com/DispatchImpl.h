#pragma once

// IDispatch for a server's dual interface or dispinterface, without type information:
// GetTypeInfoCount answers 0, GetTypeInfo E_NOTIMPL, GetIDsOfNames looks member names up in the
// class's name table (without regard to case, as Automation does) and Invoke hands the call to
// OnInvoke. List it in ComObject in place of the interface:
//
//   class CThing : public Com::ComObject<Com::DispatchImpl<IThing>> {
//       std::span<const Com::DispatchName> DispatchNames() const override { return kNames; }
//       HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result,
//                        UINT* argError) override;   // DISP_E_MEMBERNOTFOUND for unknown ids
//   };
//
// No exception leaves Invoke: one thrown by OnInvoke becomes DISP_E_EXCEPTION with its text in
// EXCEPINFO.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"

#include <exception>
#include <span>

namespace Com {

struct DispatchName
{
    const char16_t* name;
    DISPID id;
};

namespace Detail {
PLATFORM_API HRESULT LookUpDispatchNames(std::span<const DispatchName> table, LPOLESTR* names, UINT count,
                                         DISPID* ids);
PLATFORM_API void FillExceptionInfo(EXCEPINFO* info, const char* what);
} // namespace Detail

template <class I> class DispatchImpl : public I
{
    static_assert(std::is_base_of_v<IDispatch, I>);

public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info) {
            *info = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override
    {
        if (riid != GUID_NULL) {
            return DISP_E_UNKNOWNINTERFACE;
        }
        return Detail::LookUpDispatchNames(DispatchNames(), names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override
    {
        if (riid != GUID_NULL) {
            return DISP_E_UNKNOWNINTERFACE;
        }
        DISPPARAMS none{};
        if (result) {
            VariantInit(result);
        }
        try {
            return OnInvoke(member, flags, params ? *params : none, result, argError);
        } catch (const std::exception& e) {
            Detail::FillExceptionInfo(exception, e.what());
        } catch (...) {
            Detail::FillExceptionInfo(exception, nullptr);
        }
        return DISP_E_EXCEPTION;
    }

protected:
    virtual std::span<const DispatchName> DispatchNames() const { return {}; }
    virtual HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result,
                             UINT* argError) = 0;
};

// QueryInterface finds DispatchImpl<I> under I's IID.
template <class I> struct InterfaceIid<DispatchImpl<I>> : InterfaceIid<I>
{
};

} // namespace Com
