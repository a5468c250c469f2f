// The menu control hosted on a form as the main program places it: created by class identifier,
// active in place in its own window, drawing its page only while auto refresh is on, and
// reporting the pointer over its window.

#include "components/bdmenu/Discscape.h"
#include "components/bdmenu/MenuEvents.h"

#include "MenuFixtures.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchSink.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/OleCtrls.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace BluRayMenu;
using TestSupport::PumpUntil;

namespace {

// The form's menu control, recording the events it raises.
class HostedMenu : public TOleControl
{
public:
    explicit HostedMenu(TComponent* owner) : TOleControl(owner, CLSID_CBluRayMenu, DIID_IBluRayMenuEvents) {}
    std::vector<DISPID> events;

protected:
    void InvokeEvent(DISPID id, const DISPPARAMS&) override { events.push_back(id); }
};

class DiscscapeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        form_ = new TForm(nullptr);
        form_->SetBounds(0, 0, 400, 300);
        menu_ = new HostedMenu(form_);
        menu_->SetParent(form_);
        menu_->SetBounds(0, 0, 320, 180);
        form_->Show();
        control_ = menu_->ControlInterface<IBluRayMenu>();
    }
    void TearDown() override
    {
        control_ = nullptr;
        delete form_;
        CoUninitialize();
    }

    // The control drawn into a white bitmap of its size: the colour at (x, y).
    COLORREF Pixel(int x, int y)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 320;
        info.bmiHeader.biHeight = -180;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        std::fill_n(static_cast<uint32_t*>(bits), 320 * 180, 0xFFFFFFFFu);
        const RECTL bounds{0, 0, 320, 180};
        auto view = menu_->TOleControl::ControlInterface<IViewObjectEx>();
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        const COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return c;
    }
    static bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }

    TForm* form_ = nullptr;
    HostedMenu* menu_ = nullptr;
    Com::ComPtr<IBluRayMenu> control_;
};

} // namespace

TEST_F(DiscscapeWindowTest, PaintsOnlyWhileAutoRefreshIsOn)
{
    ASSERT_TRUE(control_);
    ASSERT_TRUE(PumpUntil([&] { return menu_->ControlWindow() != nullptr; }, 30000));
    VARIANT_BOOL success = 0;
    ASSERT_EQ(control_->OpenXml(Com::Bstr(MenuXml(Page(Mask(0, 100, 100, 400, 400, kPageAction)))).Get(), 0,
                                &success),
              S_OK);

    ASSERT_EQ(control_->put_EnableAutoRefresh(VARIANT_FALSE), S_OK);
    VARIANT_BOOL value = VARIANT_TRUE;
    control_->get_EnableAutoRefresh(&value);
    EXPECT_EQ(value, VARIANT_FALSE);
    EXPECT_TRUE(IsWhite(Pixel(5, 5))) << "drawn while auto refresh is off";
    EXPECT_TRUE(IsWhite(Pixel(160, 90)));

    ASSERT_EQ(control_->put_EnableAutoRefresh(VARIANT_TRUE), S_OK);
    // The page shows on the display's black, fitted into the window.
    EXPECT_TRUE(PumpUntil([&] { return !IsWhite(Pixel(5, 5)); }, 30000))
        << "not drawn once auto refresh is on";
}

TEST_F(DiscscapeWindowTest, ThePointerOverTheWindowIsReported)
{
    ASSERT_TRUE(control_);
    ASSERT_TRUE(PumpUntil([&] { return menu_->ControlWindow() != nullptr; }, 30000));
    VARIANT_BOOL success = 0;
    ASSERT_EQ(
        control_->OpenXml(Com::Bstr(MenuXml(Page(Mask(0, 0, 0, 1280, 720, kPageAction)))).Get(), 0, &success),
        S_OK);
    menu_->events.clear();
    HWND window = menu_->ControlWindow();
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(160, 90));
    SendMessageW(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(160, 90));
    ASSERT_TRUE(PumpUntil([&] { return menu_->events.size() >= 2; }, 30000));
    EXPECT_EQ(menu_->events[0], DISPID_EventMouseMove);
    EXPECT_EQ(menu_->events[1], DISPID_EventCommand);
}

TEST_F(DiscscapeWindowTest, ThePreviewControllerFiresTheElementJobsEvents)
{
    ASSERT_TRUE(control_);
    ASSERT_TRUE(PumpUntil([&] { return menu_->ControlWindow() != nullptr; }, 30000));
    VARIANT_BOOL success = 0;
    ASSERT_EQ(control_->OpenXml(Com::Bstr(MenuXml(Page(Mask(0, 100, 100, 300, 200, kPageAction)))).Get(), 0,
                                &success),
              S_OK);
    Com::Variant value;
    control_->GetAdditionalParam(Com::Bstr(u"GetMenuPreviewController").Get(), &value);
    ASSERT_EQ(value.vt, VT_UNKNOWN);
    Com::ComPtr<IBluRayMenuPreviewController> controller;
    ASSERT_EQ(value.punkVal->QueryInterface(__uuidof(IBluRayMenuPreviewController), controller.PutVoid()),
              S_OK);

    std::mutex lock;
    std::vector<std::vector<LONG>> fired;
    auto sink = Com::DispatchSink::Create(DIID_IBluRayMenuPreviewControllerEvents,
                                          [&](DISPID id, const DISPPARAMS& params) {
                                              std::vector<LONG> event{static_cast<LONG>(id)};
                                              for (UINT i = params.cArgs; i-- > 0;) {
                                                  event.push_back(params.rgvarg[i].lVal);
                                              }
                                              std::lock_guard<std::mutex> guard(lock);
                                              fired.push_back(event);
                                              return S_OK;
                                          });
    DWORD cookie = 0;
    ASSERT_EQ(Com::Advise(controller.Get(), DIID_IBluRayMenuPreviewControllerEvents, sink.Get(), &cookie),
              S_OK);
    TestSupport::ScratchFolder folder("discscape-previews");
    controller->Start(Com::Bstr(Platform::Utf8ToUtf16(folder.Path().string())).Get(), 200, 25, &success);
    ASSERT_EQ(success, VARIANT_TRUE);
    controller->BuildElement(0, 0, &success);
    EXPECT_EQ(success, VARIANT_TRUE);
    auto ended = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return std::any_of(fired.begin(), fired.end(),
                           [](const std::vector<LONG>& e) { return e[0] == DISPID_BuildElementEnd; });
    };
    ASSERT_TRUE(PumpUntil(ended, 30000));
    controller->StopBuildElement(0, 0, &success);
    Com::Unadvise(controller.Get(), DIID_IBluRayMenuPreviewControllerEvents, cookie);
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.front(), (std::vector<LONG>{DISPID_BuildElementBegin, 1, 0, 0}));
    EXPECT_EQ(fired.back(), (std::vector<LONG>{DISPID_BuildElementEnd, 1, 0, 0}));
    for (size_t i = 1; i + 1 < fired.size(); ++i) {
        EXPECT_EQ(fired[i][0], DISPID_BuildElementProgress);
    }
}

namespace {

// A DVD-sized menu (720 x 480, 4:3) of pages whose background shows a text.
Com::Bstr TextMenu(int pageCount)
{
    const std::string text =
        "<state load=\"sync\"><transforms><ImagePaint-DrawAnimatedText metric=\"3\" "
        "text=\"Chapter 1\" font-name=\"Tahoma\" font-size=\"0.4\" left=\"0\" top=\"0\" "
        "right=\"1\" bottom=\"1\" pen-color=\"16777215\"/><ImagePaint-DrawRectangle "
        "metric=\"3\" solid=\"-1\" brush-color1=\"255\" left=\"0\" top=\"0\" right=\"0.5\" "
        "bottom=\"0.5\"/></transforms></state>";
    std::string pages;
    for (int page = 0; page < pageCount; ++page) {
        std::string buttons =
            "<button type=\"static\">" + BluRayMenu::Rect(0, 0, 720, 480) + text + "</button>";
        for (int b = 0; b < 4; ++b) {
            buttons += Mask(b, 40 + 160 * b, 300, 180 + 160 * b, 360, kPageAction, 1);
        }
        pages += Page(buttons);
    }
    return Com::Bstr(Platform::Utf8ToUtf16(
        "<menu width=\"720\" height=\"480\" framerate=\"29.97\" aspectx=\"4\" aspecty=\"3\">" + pages +
        "</menu>"));
}

} // namespace

// A threaded load in a process whose application object exists but has drawn nothing yet (no
// window, no widget): the load's worker draws its pages' pictures while the main thread waits
// for its end, and each load runs to its end.
TEST(DiscscapeThreadedLoad, LoadsDrawOnTheWorkerBeforeTheWindowsThreadDrawsAnything)
{
    ASSERT_NE(static_cast<TApplication*>(Application), nullptr);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        Com::ComPtr<IBluRayMenu> control;
        ASSERT_EQ(CoCreateInstance(CLSID_CBluRayMenu, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IBluRayMenu),
                                   control.PutVoid()),
                  S_OK);
        const Com::Bstr xml = TextMenu(4);
        for (int run = 0; run < 5; ++run) {
            VARIANT_BOOL success = 0;
            ASSERT_EQ(control->OpenXml(xml.Get(), 1, &success), S_OK);
            VARIANT_BOOL unused = 0;
            control->Stop(&unused);
        }
    }
    CoUninitialize();
}

// Threaded loads of a DVD-sized menu whose pages show texts, in a control hosted on a shown form:
// each load draws its pictures on the control's worker and runs to its end.
TEST_F(DiscscapeWindowTest, ThreadedLoadsOfATextMenuInAHostedControlRunToTheirEnd)
{
    ASSERT_TRUE(control_);
    ASSERT_TRUE(PumpUntil([&] { return menu_->ControlWindow() != nullptr; }, 30000));
    const Com::Bstr xml = TextMenu(3);
    for (int run = 0; run < 12; ++run) {
        menu_->events.clear();
        VARIANT_BOOL success = 0;
        ASSERT_EQ(control_->OpenXml(xml.Get(), 1, &success), S_OK);
        // The host receives the events on its own thread (the worker waits for that): pumping
        // delivers them.
        EXPECT_TRUE(PumpUntil(
            [&] { return std::count(menu_->events.begin(), menu_->events.end(), DISPID_OpenXMLEnd) > 0; },
            60000))
            << "run " << run;
        VARIANT_BOOL unused = 0;
        control_->Stop(&unused);
    }
}

// A stop right after a threaded load started, in a hosted control: the worker waits on the host's
// thread for each event it fires while that thread waits in Stop for the worker's end, so the
// stop keeps delivering the events meanwhile. Each stop ends, answers S_OK without writing
// Success, and returns once the load has ended, its end already reported to the host.
TEST_F(DiscscapeWindowTest, AStopDuringAThreadedLoadEndsTheLoad)
{
    ASSERT_TRUE(control_);
    ASSERT_TRUE(PumpUntil([&] { return menu_->ControlWindow() != nullptr; }, 30000));
    // A stop that never returns would hang the test until its time limit: it fails at once here.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> guard(lock);
        if (!finished.wait_for(guard, std::chrono::seconds(60), [&] { return done; })) {
            std::fputs("a stop during a threaded load did not end\n", stderr);
            std::_Exit(1);
        }
    });
    const Com::Bstr xml = TextMenu(3);
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        menu_->events.clear();
        VARIANT_BOOL success = 0;
        ASSERT_EQ(control_->OpenXml(xml.Get(), 1, &success), S_OK);
        VARIANT_BOOL unwritten = 7;
        EXPECT_EQ(control_->Stop(&unwritten), S_OK);
        EXPECT_EQ(unwritten, 7);
        EXPECT_EQ(std::count(menu_->events.begin(), menu_->events.end(), DISPID_OpenXMLBegin), 1);
        EXPECT_EQ(std::count(menu_->events.begin(), menu_->events.end(), DISPID_OpenXMLEnd), 1);
        // Nothing of the stopped load is left to arrive.
        const size_t seen = menu_->events.size();
        Application->ProcessMessages();
        EXPECT_EQ(menu_->events.size(), seen);
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
}
