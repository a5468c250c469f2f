#pragma once

// The image transform object: holds one source picture and makes scaled BGRA copies of it with
// the frame transform of the media-data component. One caller at a time.

#include "suite/QivPictureWarp3/QivPictureWarp3.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

class CImageTransform3 : public Com::ComObject<Com::DispatchImpl<IImageTransform3>>
{
public:
    CImageTransform3() = default;

    HRESULT STDMETHODCALLTYPE SetSourceFrame(IUnknown* frame, IUnknown** held) override;
    HRESULT STDMETHODCALLTYPE ResizeFrame(LONG width, LONG height, IUnknown** frame, LONG backColor,
                                          LONG flags) override;

    HRESULT STDMETHODCALLTYPE Reserved08() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved09() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved11() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved14() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved15() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved16() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved17() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved18() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved22() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved23() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved24() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved25() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved26() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved27() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved28() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved29() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved30() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved31() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved32() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved33() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved34() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved35() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved36() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved37() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved38() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved39() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved40() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved41() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved42() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved43() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved44() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved45() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved46() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved47() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved48() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved49() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved50() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved51() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved52() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved53() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved54() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved55() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved56() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved57() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved58() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved59() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved60() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved61() override { return E_NOTIMPL; }

protected:
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    Com::ComPtr<IUnknown> source_;
};
