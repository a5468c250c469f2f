#include "timeline/model/VideoFilesCacheEvents.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"

#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"

namespace TimeLineEditing {

HRESULT VideoFilesCacheEvents::QueryInterface(REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    if (riid == DIID__IQivVideoFilesCacheEvents || riid == __uuidof(IDispatch) ||
        riid == __uuidof(IUnknown)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG VideoFilesCacheEvents::AddRef()
{
    return ++refs_;
}

ULONG VideoFilesCacheEvents::Release()
{
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT VideoFilesCacheEvents::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT VideoFilesCacheEvents::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT VideoFilesCacheEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT VideoFilesCacheEvents::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                      EXCEPINFO*, UINT*)
{
    if (!dispatcher_ || member != DISPID_QivVideoFilesCacheOnProgress) {
        return E_NOTIMPL;
    }
    DISPPARAMS none{};
    Com::DispatchParams args(params ? params : &none);
    // A missing or unconvertible parameter reads as 0.
    auto read = [&](UINT position, VARTYPE vt) -> LONG {
        Com::Variant value;
        if (SUCCEEDED(args.Get(position, vt, &value))) {
            return vt == VT_I2 ? value.iVal : value.lVal;
        }
        return 0;
    };
    const int item = read(0, VT_I4);
    const int percent = read(1, VT_I4);
    SHORT flag = static_cast<SHORT>(read(2, VT_I2));
    dispatcher_->OnProgress(item, percent, &flag);

    // The flag is the third argument, which DISPPARAMS holds first.
    if (params && params->cArgs >= 3 && params->rgvarg) {
        VARIANT& slot = params->rgvarg[0];
        if ((slot.vt & VT_BYREF) != 0 && slot.byref) {
            switch (slot.vt & ~VT_BYREF) {
            case VT_I2:
                *slot.piVal = flag;
                break;
            case VT_I4:
                *slot.plVal = flag;
                break;
            case VT_BOOL:
                *slot.pboolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            default:
                break;
            }
        }
    }
    return S_OK;
}

} // namespace TimeLineEditing
