#pragma once

// The overlay painter stand-in: places and blends one frame over another with Qt's images.

#include "suite/QivOverlayPainter/QivOverlayPainter.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

class CQivOverlayPainter : public Com::ComObject<Com::DispatchImpl<IQivOverlayPainter>>
{
public:
    HRESULT STDMETHODCALLTYPE Configure(BSTR xml) override;
    HRESULT STDMETHODCALLTYPE SetTime(DOUBLE time) override;
    HRESULT STDMETHODCALLTYPE Draw(IUnknown* destination, IUnknown* overlay) override;

    double Time() const { return time_; }

protected:
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;

private:
    bool bgra_ = false;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    double opacity_ = 100;
    double time_ = 0;
};
