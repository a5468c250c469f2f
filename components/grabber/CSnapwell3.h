#pragma once

// The screen and sound recorder object of the screen grabber library: single pictures of the
// screen with the cursor, and recordings forwarded to its recording engine. It also answers the
// click-animation surface's interface, whose SetOptions sets the shapes of the recording's click
// marks; everything else of that interface does nothing here.
//
// Apartment threaded: the creator's thread makes every call; the recording runs on the engine's
// threads, and the mouse hook on the thread that installed it (which must pump messages).

#include "components/grabber/CScreenVideoGrabber.h"
#include "components/grabber/ScreenFrameCapture.h"
#include "components/grabber/Snapwell.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComAggregation.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <memory>
#include <string>

class CSnapwell3 : public Com::AggregatableObject<Com::DispatchImpl<ISnapwell3>,
                                                  Com::ConnectionPointContainer, IProvideClassInfo2>
{
public:
    explicit CSnapwell3(IUnknown* outer = nullptr);
    ~CSnapwell3() override;

    HRESULT STDMETHODCALLTYPE CaptureScreenImage(IUnknown** pUnknown) override;
    HRESULT STDMETHODCALLTYPE CaptureScreenImage2(LONG Left, LONG Top, LONG Right, LONG Bottom,
                                                  IUnknown** pUnknown) override;
    HRESULT STDMETHODCALLTYPE StartCaptureVideo(VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE StartCaptureVideo2(LONG Left, LONG Top, LONG Right, LONG Bottom,
                                                 VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE StopCaptureVideo(VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE StartCaptureWindow(LONG WindowHandle, VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE StopCaptureWindow(VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE get_GrabCursor(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_GrabCursor(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_GrabSound(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_GrabSound(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_MouseHighLight(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_MouseHighLight(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE put_MouseHighLightImage(IUnknown* newVal) override;
    HRESULT STDMETHODCALLTYPE get_MouseEventsHighLight(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_MouseEventsHighLight(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_RecordPause(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_RecordPause(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE SetHighLightHotSpot(LONG X, LONG Y) override;
    HRESULT STDMETHODCALLTYPE SetAudioAction(LONG ID, IUnknown* pSound) override;
    HRESULT STDMETHODCALLTYPE get_SilentAudio(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SilentAudio(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE SetOutput(IUnknown* pUnknown, VARIANT_BOOL* Success) override;
    HRESULT STDMETHODCALLTYPE get_DevicesCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE get_SourcesCount(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE SourceName(LONG Index, BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE DeviceName(LONG Index, BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE get_SelectDevice(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SelectDevice(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_SelectSource(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SelectSource(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    // The engine (for tests in this process).
    Grabber::CScreenVideoGrabber& Engine() { return *engine_; }

protected:
    std::span<const Com::DispatchName> DispatchNames() const override;
    HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argError) override;
    void* FindInterface(REFIID riid) override;

private:
    // The click-animation surface's interface on this object: its unknown is the object's.
    class Surface : public Com::DispatchImpl<ISurfaceAnimate>
    {
    public:
        explicit Surface(CSnapwell3& owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE Play() override { return S_FALSE; }
        HRESULT STDMETHODCALLTYPE Pause() override { return S_FALSE; }
        HRESULT STDMETHODCALLTYPE Stop() override { return S_FALSE; }
        HRESULT STDMETHODCALLTYPE Refresh() override { return S_OK; }
        HRESULT STDMETHODCALLTYPE SetOptions(LONG ID, LONG Animation, LONG Color, DOUBLE MaxSize,
                                             LONG HotSpotX, LONG HotSpotY) override;
        HRESULT STDMETHODCALLTYPE put_Select(LONG) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) override;
        HRESULT STDMETHODCALLTYPE put_WidowHandle(LONGLONG) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR, VARIANT) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR, VARIANT*) override { return S_OK; }

    protected:
        HRESULT OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result,
                         UINT* argError) override;

    private:
        CSnapwell3& owner_;
    };

    void UseMouseHook();

    CGdiPlusInit gdiPlus_;
    Grabber::CScreenShotGrabber shot_{true};
    std::unique_ptr<Grabber::CScreenVideoGrabber> engine_;
    bool reinitWaveFormat_ = false;
    bool createLog_ = true;
    std::u16string logDirectory_;
    bool usesHook_ = false;
    Surface surface_{*this};
    Com::ConnectionPoint propertyNotify_;
    Com::ConnectionPoint events_;
};
