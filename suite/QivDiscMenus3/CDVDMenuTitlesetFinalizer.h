#pragma once

// The DVD title-set finalizer object (QivDiscMenus3.h describes what it offers).

#include "suite/QivDiscMenus3/QivDiscMenus3.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <string>

class CDVDMenuTitlesetFinalizer : public Com::ComObject<Com::DispatchImpl<IDVDMenuTitlesetFinalizer>>
{
public:
    CDVDMenuTitlesetFinalizer() = default;

    HRESULT STDMETHODCALLTYPE OpenDVDFolder(BSTR folder) override;
    HRESULT STDMETHODCALLTYPE get_TitlesetsCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE Initialize(BSTR text, LONG titleset) override;
    HRESULT STDMETHODCALLTYPE get_TitlesetVideoFrameRate(double* rate) override;
    HRESULT STDMETHODCALLTYPE get_TitlesetVideoFramesCount(LONG* frames) override;

protected:
    ~CDVDMenuTitlesetFinalizer() override = default;
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    std::string folder_; // the VIDEO_TS folder opened, empty before
    int titlesets_ = 0;
    double frameRate_ = 0;
    long frames_ = 0;
};
