#pragma once

// The renderer's one creatable class. It opens an effect document, moves to a time and hands out
// the composed frame. Every method runs under the object's own mutex and answers S_OK or
// S_FALSE; a rendering failure gives a null frame. Nothing is ever fired on the two connection
// points. The object can be aggregated.

#include "components/effects/Effectdesk.h"
#include "components/effects/SourceLayer.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComAggregation.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/TypeLib.h"

#include <string>

class CQivVideoEffectEditor
    : public Com::AggregatableObject<Com::DispatchImpl<IQivVideoEffectEditor>, ISupportErrorInfo,
                                     Com::ConnectionPointContainer, IProvideClassInfo2>
{
public:
    explicit CQivVideoEffectEditor(IUnknown* outer = nullptr,
                                   std::shared_ptr<Effectdesk::LayerObjects> objects = nullptr);
    ~CQivVideoEffectEditor() override;

    HRESULT STDMETHODCALLTYPE Open(BSTR XMLString) override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE Seek(DOUBLE dVal) override;
    HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** ppunkVideo) override;
    HRESULT STDMETHODCALLTYPE ReadCurrentLayer(IUnknown** ppunkVal) override;
    HRESULT STDMETHODCALLTYPE get_VideoFilesCache(IUnknown** ppunkVal) override;
    HRESULT STDMETHODCALLTYPE put_VideoFilesCache(IUnknown* ppunkVal) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;

    // IDispatch: the type information of the registered library.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    const Effectdesk::CSourceLayer& RootLayer() const { return root_; }

protected:
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    class Lock;

    Effectdesk::CSourceLayer root_;
    std::u16string xml_;
    CGdiPlusInit gdiPlus_;
    HANDLE mutex_ = nullptr;
    Com::ConnectionPoint propertyNotify_;
    Com::ConnectionPoint events_;
};

// The type library the module exports and registers.
const Com::TypeLibraryDescription& EffectdeskTypeLibrary();
