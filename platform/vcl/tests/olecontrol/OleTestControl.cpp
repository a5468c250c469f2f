// A COM server for the control-hosting tests: a control that paints its window and counts the
// clicks it receives.

#include "platform/vcl/tests/olecontrol/OleTestControl.h"

#include "platform/com/ComServer.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/vcl/OleControl.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/gdi/WinGdi.h"

#include <thread>

namespace {

class COleTestControl : public Platform::OleControl<IOleTestControl, Com::ConnectionPointContainer>
{
public:
    COleTestControl() : events_(this, DIID_OleTestControlEvents) { AddConnectionPoint(&events_); }

    HRESULT STDMETHODCALLTYPE FireFromWorker() override
    {
        if (worker_.joinable()) {
            worker_.join();
        }
        // Not joined here: the event waits for the host's thread, which is this caller.
        worker_ = std::thread([this] { events_.Fire(DISPID_OleTestControlEvents_Clicked, -1, -1); });
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetClicks(LONG* clicks) override
    {
        if (!clicks) {
            return E_POINTER;
        }
        *clicks = clicks_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLastClick(POINT* at) override
    {
        if (!at) {
            return E_POINTER;
        }
        *at = last_;
        return clicks_ > 0 ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetControlWindow(HWND* window) override
    {
        if (!window) {
            return E_POINTER;
        }
        *window = Window();
        return S_OK;
    }

protected:
    ~COleTestControl() override
    {
        if (worker_.joinable()) {
            worker_.join();
        }
    }

    const CLSID& ClassId() const override { return CLSID_OleTestControl; }

    void OnDraw(HDC dc, const RECT& bounds) override
    {
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &bounds, blue);
        DeleteObject(blue);
        if (clicks_ > 0) {
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            const RECT mark{last_.x - 10, last_.y - 10, last_.x + 10, last_.y + 10};
            FillRect(dc, &mark, red);
            DeleteObject(red);
        }
    }

    bool OnMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT& result) override
    {
        if (msg != WM_LBUTTONDOWN) {
            return false;
        }
        ++clicks_;
        last_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Redraw();
        events_.Fire(DISPID_OleTestControlEvents_Clicked, last_.x, last_.y);
        result = 0;
        return true;
    }

private:
    Com::ConnectionPoint events_;
    std::thread worker_;
    LONG clicks_ = 0;
    POINT last_{0, 0};
};

} // namespace

COM_SERVER_CLASSES({&CLSID_OleTestControl, u"Orbelle.OleTestControl", u"Orbelle test control", u"Apartment",
                    &Com::CreateObject<COleTestControl>})
