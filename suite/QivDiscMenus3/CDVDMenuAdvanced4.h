#pragma once

// The DVD menu control object (QivDiscMenus3.h describes what it offers).

#include "suite/QivDiscMenus3/QivDiscMenus3.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <mutex>
#include <string>
#include <vector>

class CDVDMenuAdvanced4 : public Com::ComObject<Com::DispatchImpl<IDVDMenuAdvanced4>>
{
public:
    CDVDMenuAdvanced4() = default;

    HRESULT STDMETHODCALLTYPE PageRemoveAll() override;
    HRESULT STDMETHODCALLTYPE PageAdd(BSTR pageXml) override;
    HRESULT STDMETHODCALLTYPE get_PageCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_AutoRefresh(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_AutoRefresh(VARIANT_BOOL value) override;

protected:
    ~CDVDMenuAdvanced4() override = default;
    std::span<const Com::DispatchName> DispatchNames() const override;
    // The AutoRefresh property (DISPID 2403) late-bound; other members are not offered.
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    // Pages are added from the XML component's loading thread.
    std::mutex lock_;
    std::vector<std::u16string> pages_;
    VARIANT_BOOL autoRefresh_ = VARIANT_TRUE;
};
