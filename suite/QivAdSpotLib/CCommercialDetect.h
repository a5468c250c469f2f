#pragma once

// The scene detector object (QivAdSpotLib.h describes what it does).

#include "suite/QivAdSpotLib/QivAdSpotLib.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <cstdint>
#include <vector>

class CCommercialDetect
    : public Com::ComObject<Com::DispatchImpl<ICommercialDetect3>, Com::ConnectionPointContainer>
{
public:
    CCommercialDetect();

    HRESULT STDMETHODCALLTYPE Initialize(IUnknown* videoFormat, IUnknown* audioFormat) override;
    HRESULT STDMETHODCALLTYPE get_videoSensitivity(FLOAT* pVal) override;
    HRESULT STDMETHODCALLTYPE set_videoSensitivity(FLOAT newVal) override;
    HRESULT STDMETHODCALLTYPE get_scenedetectMode(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE set_scenedetectMode(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE StartDetection(LONG mode, BSTR text) override;
    HRESULT STDMETHODCALLTYPE VideoInput(IUnknown* frame, DOUBLE timeMs) override;
    HRESULT STDMETHODCALLTYPE get_CutFrame(IUnknown** frame) override;

protected:
    ~CCommercialDetect() override = default;
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    // The samples of a picture compared from one picture to the next, plane after plane.
    HRESULT Samples(IUnknown* frame, std::vector<uint8_t>* samples, LONG* width, LONG* height) const;

    Com::ConnectionPoint events_;
    bool initialized_ = false;
    bool running_ = false;
    FLOAT sensitivity_ = 0.5f;
    LONG sceneMode_ = QivSceneDetectModeScenes;
    LONG width_ = 0;
    LONG height_ = 0;
    std::vector<uint8_t> previous_;
    std::vector<uint8_t> current_;
    double previousDifference_ = 0.0;
    bool havePrevious_ = false;
    Com::ComPtr<IUnknown> cutFrame_;
};
