#pragma once

// The menu finalizer object: loads the stream descriptions of a finalizer XML text and writes
// each stream to its file, or reads one written stream back. It fires no events; its event
// interface exists for callers that connect to it.
//
// A load keeps the pages before the first one it cannot assemble and still succeeds; only a
// text that does not load, or has no page list, fails. The loaded flag is set by the first
// successful load and never cleared: after a later failed load the list is empty, and Build
// writes nothing and succeeds. The dump of ParseFile is a diagnostic: it is written only in the
// component's debugging mode, into a new private file of the user's temporary folder.

#include "components/bdmenu/CMenuFinalizer.h"
#include "components/bdmenu/Discscape.h"

#include "platform/com/ComAggregation.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <string>

namespace BluRayMenu {

class CBluRayMenuFinalizer
    : public Com::AggregatableObject<Com::DispatchImpl<IBluRayMenuFinalizer>, Com::ConnectionPointContainer,
                                     IProvideClassInfo2, ISupportErrorInfo>
{
public:
    explicit CBluRayMenuFinalizer(IUnknown* outer = nullptr);

    HRESULT STDMETHODCALLTYPE LoadXml(BSTR path, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE Build(VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE BuildFromXML(BSTR path, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE ParseFile(BSTR path, VARIANT_BOOL* success) override;
    HRESULT STDMETHODCALLTYPE ReceiveCancel(VARIANT_BOOL cancel) override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    // The file the last ParseFile dumped into; empty when it wrote none.
    const std::u16string& LastDumpPath() const { return dumpPath_; }

protected:
    ~CBluRayMenuFinalizer() override = default;
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    Com::ConnectionPoint events_;
    CMenuFinalizer finalizer_;
    bool loaded_ = false;
    std::u16string dumpPath_;
};

// The component's debugging mode (the menu control's option "EnableDebugingMode" sets it):
// diagnostic files are written only while it is on.
bool DiscscapeDebugMode();
void SetDiscscapeDebugMode(bool value);

} // namespace BluRayMenu
